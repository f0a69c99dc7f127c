// CReTouchEngine and CDeClickEngine: the mono DeClick/ReTouch engines and the blocks they fill.
#pragma once

#include "dsp/Denormals.h"
#include "restoration/RestoreCore.h"
#include "restoration/RestoreEngine.h"

#include <ctime>
#include <string>

// Output, second-output and flag blocks of a run with the counters that go
// with them. A mono engine owns one set; a stereo pair owns one set that its
// two channel engines fill interleaved.
struct CRestoreBlocks {
  SHORT* m_pOut = nullptr;
  SHORT* m_pOut2 = nullptr;
  BYTE* m_pFlags = nullptr;
  LONG m_nOutWritten = 0;    // frames written to the output in this run
  LONG m_nMarksWritten = 0;  // detection bytes written in this run
  LONG m_nProgressTotal = 0;
  LONG m_nProgressDone = 0;
  time_t m_tStart = 0;

  BOOL Allocate(int nChannels, int& nBudget);
  void Free();
};

// Detection-file scan shared by the mono engines and the pairs.
int ScanDetectionFile(CRestoreIO* pIO, LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection,
                      int nChannels, int nChunk, int nBufferSize);

// Builds the name of the second output from the output name: the file name's
// extension becomes "raw"; a name that would equal the output gets "_f.raw".
std::string MakeSecondOutputName(const std::string& strOutput);

// The mono ReTouch engine and the base of every DeClick/ReTouch engine.
class CReTouchEngine : public CRestoreEngine {
 public:
  enum {
    IO_BLOCK = 16384,
    OUT_BLOCK = 16638,
    BLOCK_SPARE = 400,
    HALF_BLOCK = 8192,
    WARM_UP = 7000,
    END_MARGIN = 22
  };

  CReTouchEngine();
  ~CReTouchEngine() override;

  int Run(CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource, const char* pszOutput,
          const char* pszDetection) override;
  int CheckDetectionFile(LONG nFirst, LONG nLast, int nMaxAlarm, const char* pszDetection) override;
  void SetProgressCallback(RestoreProgressCallback callback) override;
  void SetIO(CRestoreIO* pIO) override { m_pIO = pIO; }

  virtual int GetKind() const { return 0; }
  virtual int AllocateBuffers();
  virtual void FreeBuffers();
  void SetParameters(const CDeClickParams* pParams, CDeClickResults* pResults, const char* pszSource,
                     const char* pszOutput, const char* pszDetection);
  // The sample loop. Mono: 0 when the run ended (done, cancelled or failed
  // with the failure flag set), 1 when it could not start or met a numerical
  // error. Channel engines return the hand-over codes of their pair.
  int Process(LONG nStart, LONG nEnd, BOOL bReport);
  // A report from inside the sample loop (bInLoop) never ends the run, even at 1.0.
  int ReportProgress(double fraction, BOOL bInLoop = FALSE);

  BOOL IsInterrupted() const { return m_bInterrupted; }
  BOOL HasFailed() const { return m_bFailed; }
  LONG GetInterventions() const { return m_core.m_nInterventions; }
  const std::string& GetSecondOutputName() const { return m_strSecond; }
  int GetMaxAlarmLength() const { return m_core.m_nMaxAlarm; }
  CRestoreCore& GetCore() { return m_core; }

  // Allocations left before one fails (tests of the out-of-memory paths); -1 no limit.
  int m_nAllocBudget = -1;

 protected:
  enum { LOOP_END, LOOP_CANCEL, LOOP_WRITE_FAILED, LOOP_NUMERICAL, LOOP_HAND_OVER, LOOP_READ_FAILED };

  BOOL StartProcessing(LONG nStart, LONG nEnd);
  int FindBlockStart();
  int RunLoop();
  BOOL WriteBlocks(int nFrames, BOOL bMoveTails);
  int EmitFullBlock(BOOL bChannel);
  int AlignChannelEnds();
  int CompleteOutputs();
  void* AllocZero(size_t nBytes);
  BOOL IsChannel() const { return GetKind() == 2; }
  BOOL IsPortMode() const;

  CRestoreIO* m_pIO = nullptr;
  RestoreProgressCallback m_callback;
  BOOL m_bReport = TRUE;
  BOOL m_bReportRun = FALSE;
  BOOL m_bInterrupted = FALSE;
  BOOL m_bFailed = FALSE;
  BOOL m_bProgressWindow = FALSE;
  CDeClickParams* m_pParams = nullptr;
  CDeClickResults* m_pResults = nullptr;

  // Values of SetParameters that the core does not hold.
  LONG m_nRangeStart = -1, m_nRangeEnd = -1;
  BOOL m_bRangeGiven = FALSE;
  BOOL m_bDetectAnew = TRUE;
  BOOL m_bSecondOutputWanted = FALSE;
  std::string m_strSource, m_strOutput, m_strSecond, m_strDetection, m_strRangeOutput;

  // Modes of the run.
  BOOL m_bDetExists = FALSE;
  BOOL m_bRangeOutput = FALSE;

  CRestoreCore m_core;
  int m_nChannels = 1;
  int m_nChannel = 0;
  int m_nBlock = IO_BLOCK;  // frames per input block and per written output block
  SHORT* m_pIn = nullptr;
  BYTE* m_pMarks = nullptr;
  float* m_pRing = nullptr;
  BYTE* m_pRingMarks = nullptr;
  CRestoreBlocks m_ownBlocks;
  CRestoreBlocks* m_pBlocks = &m_ownBlocks;

  LONG m_n = 0, m_S = 0, m_F = 0, m_E = 0;
  int m_ib = 0, m_mb = 0;
  ULONG m_nProgressStep = 1;
  time_t m_tStart = 0;

  // Hand-over state of a channel engine.
  CReTouchEngine* m_pPartner = nullptr;
  BOOL m_bStarted = FALSE;
  BOOL m_bMidIteration = FALSE;
  int m_nResume = 0;
};

// The mono DeClick engine: the DeClick loop and pulse-analysis variant.
class CDeClickEngine : public CReTouchEngine {
 public:
  CDeClickEngine();
  int GetKind() const override { return 1; }
};
