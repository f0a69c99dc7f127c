// Taking a noiseprint from a block of a recording that holds noise only: the AR(20) noise models
// of the five FFT sizes, the measured spectra and the command that makes the current noiseprint.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWaveView;
class CDeHissProgress;

struct CNoiseEstimateRequest {
  CWaveView* m_pSource = nullptr;
  HWND m_hParent = nullptr;
  int m_bMono = 0;     // out
  int m_nChannel = 1;  // 1: left (or only) channel, 0: right
  LONG m_nStart = 0;
  LONG m_nEnd = 0;  // included
  int m_nSpectrumSize = 512;
  float m_fLevel = 0.0f;         // out
  float* m_pSpectrum = nullptr;  // receives the model spectrum at positions 1 .. N/2 + 1
};

// Estimates the models of the requested channel into the current noise models.
// 0 done; 1 refused, failed or cancelled.
int EstimateNoisePrintFromBlock(CNoiseEstimateRequest& request, CDeHissProgress& progress);

// Makes the current noiseprint from the view's block; FALSE when nothing usable was taken.
BOOL TakeNoisePrint(CWaveView& view, CDeHissProgress& progress);

// The name of the current noiseprint as the user sees it ("Anonymous", "none" or a library name).
CString& CurrentNoisePrintName();
