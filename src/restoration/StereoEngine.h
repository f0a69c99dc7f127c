// The stereo DeClick/ReTouch engines: a pair of channel engines over interleaved frames.
#pragma once

#include "restoration/ReTouchEngine.h"

// A channel of a stereo pair: a complete ReTouch engine restoring one channel
// of interleaved frames into its pair's blocks, resumable every half block.
class CReTouchChannelEngine : public CReTouchEngine {
 public:
  explicit CReTouchChannelEngine(int nChannel);
  int GetKind() const override { return 2; }
  int AllocateBuffers() override;
  void SetPartner(CReTouchChannelEngine* pPartner) { m_pPartner = pPartner; }
  void SetBlocks(CRestoreBlocks* pBlocks) { m_pBlocks = pBlocks; }
  int GetChannel() const { return m_nChannel; }
  void ClearInterrupted()
  {
    m_bInterrupted = FALSE;
    m_bFailed = FALSE;
    m_bStarted = FALSE;
  }
  LONG GetRangeStart() const { return m_nRangeStart; }
  LONG GetRangeEnd() const { return m_nRangeEnd; }
  BOOL GetReportFlag() const { return m_bReport; }
  BOOL HasCallback() const { return (bool)m_callback; }
};

// The DeClick channel: the DeClick loop and pulse-analysis variant.
class CDeClickChannelEngine : public CReTouchChannelEngine {
 public:
  explicit CDeClickChannelEngine(int nChannel);
};

// A stereo ReTouch pair: two channel engines run alternately, half a block at
// a time, into blocks that belong to this pair alone.
class CReTouchStereoEngine : public CRestoreEngine {
 public:
  CReTouchStereoEngine();
  ~CReTouchStereoEngine() override;

  int Run(CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource, const char* pszOutput,
          const char* pszDetection) override;
  int CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection) override;
  void SetProgressCallback(RestoreProgressCallback callback) override;
  void SetIO(CRestoreIO* pIO) override;

  CReTouchChannelEngine* GetChannel(int nChannel) { return m_pChannels[nChannel]; }
  const CRestoreBlocks& GetBlocks() const { return m_blocks; }

  int m_nAllocBudget = -1;  // allocations left before one fails (tests)

 protected:
  explicit CReTouchStereoEngine(BOOL bDeClick);

  CReTouchChannelEngine* m_pChannels[2] = {};
  CRestoreBlocks m_blocks;
  CRestoreIO* m_pIO = nullptr;
};

// A stereo DeClick pair.
class CDeClickStereoEngine : public CReTouchStereoEngine {
 public:
  CDeClickStereoEngine();
};
