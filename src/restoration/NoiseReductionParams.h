// The settings of the DeHiss and DeNoise commands that the main frame keeps for the whole run: the
// dialogs, the filter builder and the noiseprint studio edit them.
#pragma once

#include "platform/base/WinTypes.h"

struct CNoiseReductionParams {
  float m_fWeight = 5.0f;  // DeHiss gain or DeNoise weight
  int m_nPreset = -1;      // index of the strength list, written on OK
  int m_nFrameSize = 2;
  int m_nSmoothing = 2;
  int m_nCarving = 3;
  int m_nOverlay = 4;
  int m_nRange = 0;  // 0 All, 1 Window, 2 Block

  static CNoiseReductionParams DeHissDefaults() { return CNoiseReductionParams(); }
  static CNoiseReductionParams DeNoiseDefaults()
  {
    CNoiseReductionParams params;
    params.m_fWeight = 1.0f;
    return params;
  }
};
