// The engine I/O of a block engine built on the I/O base: in file mode it reads the source
// wave file and writes the destination, in port mode it goes through the port's call-backs
// and holds the port's engine lock (when lent) around each block.
#pragma once

#include "core/SoundEngineBase.h"
#include "dsp/EngineIO.h"

class CSoundEngineIO : public CEngineIO {
 public:
  explicit CSoundEngineIO(CSoundEngineBase& base) : m_base(base) {}
  CSoundEngineIO(const CSoundEngineIO&) = delete;
  CSoundEngineIO& operator=(const CSoundEngineIO&) = delete;

  int Read(void* pBuffer, int nFrames) override { return m_base.Read(pBuffer, nFrames); }
  int Write(const void* pBuffer, int nFrames) override { return m_base.Write(pBuffer, nFrames); }
  int Transform(int nFrames, ENGINE_FRAMES_PROC pfnFrames, void* pContext) override
  {
    return m_base.Transform(nFrames, pfnFrames, pContext);
  }
  // The format of the frames that Read delivers: a source file that widens 8-bit samples
  // reports 16 bits.
  void GetInputFormat(WAVEFORMATEX& format) override;
  void LockBlock() override;
  void UnlockBlock() override;

 private:
  CSoundEngineBase& m_base;
  CCountedLock* m_pLocked = nullptr;
};

// In file mode, for the length of a run: the source's read-ahead and both files' parking are
// switched off and the source is placed at a frame; the destructor restores both settings.
class CEngineFileSetup {
 public:
  CEngineFileSetup(CSoundEngineBase& base, int nFirstFrame);
  ~CEngineFileSetup();
  CEngineFileSetup(const CEngineFileSetup&) = delete;
  CEngineFileSetup& operator=(const CEngineFileSetup&) = delete;

 private:
  CWaveFile* m_pSource = nullptr;
  CWaveFile* m_pDest = nullptr;
  BOOL m_bSourceReadAhead = FALSE;
  BOOL m_bSourceParking = FALSE;
  BOOL m_bDestParking = FALSE;
};
