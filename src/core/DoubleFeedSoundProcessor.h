// CDoubleFeedSoundProcessor: a processor with a second input: a second feed, staged in a frame buffer
// of its own, read in step with the first by ReadInputs. The owner attaches the first feed with the
// second-input switch clear, then the second with it set.
#pragma once

#include "core/SoundProcessor.h"

class CDoubleFeedSoundProcessor : public CSoundProcessor {
  DECLARE_SERIAL(CDoubleFeedSoundProcessor)
 public:
  CDoubleFeedSoundProcessor();
  ~CDoubleFeedSoundProcessor() override;

  int AttachFeed(CFeed* pFeed) override;
  // Reads nFrames of both inputs; returns the frames read of the shorter one. Subclasses' Process
  // calls it instead of Read.
  virtual int ReadInputs(void* pFirst, void* pSecond, int nFrames);

  void SetSecondInputSwitch(BOOL bOn) { m_bSecondInput = bOn; }

  CWaveBuffer m_secondInput;
  BOOL m_bSecondInput = FALSE;
  CFeed* m_pSecondFeed = nullptr;
  FEEDTRANSFERPROC m_pfnSecondFeedTransfer = nullptr;
};
