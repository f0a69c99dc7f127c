// CSmartCutMatcher: the continuation search of Smart Cut. A linear-prediction model of the fixed side
// of a cut predicts the first samples of its continuation; the candidate edges whose samples stay
// inside g standard deviations of the k-step prediction error are scored, and the best one of the
// first run of accepted candidates is chosen. Single precision, as one search step of the tool.
#pragma once

#include "platform/base/WinTypes.h"

class CSmartCutMatcher {
 public:
  enum { MAX_COEFFICIENTS = 100 };

  // History length H, model order P, bound factor g, compared samples L and the tool's channel code
  // (left 2, right 1, both 0; a stereo file is always tested on both channels).
  CSmartCutMatcher(int nHistory, int nOrder, int nBoundFactor, int nCompared, int nChannelCode);
  virtual ~CSmartCutMatcher() = default;

  void SetFormat(const WAVEFORMATEX& format) { m_format = format; }
  // H history frames and count + L candidate frames (16-bit, interleaved); the offset found, or count.
  int Match(const SHORT* pHistory, const SHORT* pCandidates, int nCount, BOOL bBackward);

  // Fits the model to x[0..H-1] into the first channel slot; FALSE (bounds all zero) when it fails.
  BOOL FitModel(const float* x);
  void ComputeBounds(const float* a);
  // y: the last P history samples followed by the L candidate samples; the channel's score is kept.
  BOOL TestLeft(const float* y) { return Test(0, y); }
  BOOL TestRight(const float* y) { return Test(1, y); }
  int ScanMono(const float* pLast, const SHORT* pCandidates, int nCount, BOOL bBackward);
  int ScanStereo(const float* pLast0, const float* pLast1, const SHORT* pCandidates, int nCount,
                 BOOL bBackward);

  float GetScore(int nChannel) const { return m_score[nChannel]; }
  const float* GetBounds(int nChannel) const { return m_bounds[nChannel]; }

 protected:
  BOOL Test(int nSlot, const float* y);
  // Prediction of the L samples that follow the last P history samples, into m_prediction[slot].
  void Predict(int nSlot, const float* pLast);
  int Scan(const float* const* pLast, int nChannels, const SHORT* pCandidates, int nCount, BOOL bBackward);

  WAVEFORMATEX m_format = {};
  float m_score[2] = {};
  WORD m_nCompared;
  DWORD m_nHistory;
  DWORD m_nOrder;
  float m_fResidual = 0.0f;
  WORD m_nBoundFactor;
  int m_nChannelCode;
  float m_coefficients[2][MAX_COEFFICIENTS] = {};
  float m_bounds[2][MAX_COEFFICIENTS] = {};
  float m_prediction[2][MAX_COEFFICIENTS] = {};
};

// Smart Cut's constants and its precision levels (0 very high, 1 high, 2 fair; any other is fair).
enum { SMARTCUT_HISTORY = 400, SMARTCUT_ORDER = 18 };
void GetSmartCutPrecision(int nPrecision, int& nCompared, int& nBoundFactor);
