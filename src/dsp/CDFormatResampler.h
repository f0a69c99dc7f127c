// Converter to CD format (44100 Hz, two channels, 16 bits): a resampler to 44100 Hz that
// duplicates a mono source into both channels, optionally inverting the left or the right
// copy. Stereo sources are written as they come; 44100 Hz sources are not converted.
#pragma once

#include <vector>

#include "dsp/Resampler.h"

enum { CD_INVERT_NONE = 0, CD_INVERT_LEFT = 1, CD_INVERT_RIGHT = 2 };

class CCDFormatResampler : public CResampler {
 public:
  CCDFormatResampler(CWnd* pProgressParent, CWaveFile* pSource, CWaveFile* pDest, int nOrder, int nInversion,
                     BOOL bStereo);
  CCDFormatResampler(int nSourceRate, int nOrder, int nInversion, BOOL bStereo);
  ~CCDFormatResampler() override;

  // New filter order and inversion while the engine runs (the caller holds the engine lock).
  void SetParameters(int nOrder, int nInversion);
  // On the engine's files or port; without a call-back with the progress window.
  int Run(int nReserved, RESAMPLECALLBACK pCallback);
  int Run(CEngineIO& io, RESAMPLECALLBACK pCallback);

 protected:
  int WriteFrames(CEngineIO& io, const SHORT* pFrames, int nFrames) override;

 private:
  int m_nInversion;
  BOOL m_bStereoSource;
  std::vector<SHORT> m_stereo;
};
