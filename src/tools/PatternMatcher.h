// CPatternMatcher: finds, in a stream of samples running away from a start frame, the stretches that
// look like a reference pattern of 50 to 500 samples. Several time-stretched copies of the pattern are
// compared by normalised cross-correlation (FFT block convolution of 1024 points), each passing
// position votes for the end of the L-long stretch with the same centre, and the first run of votes
// gives the position of its peak. CStereoPatternMatcher reads one channel of interleaved stereo.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

class CRealFFT;

class CPatternMatcher {
 public:
  enum { MAX_PATTERN = 500, MIN_PATTERN = 50, MAX_COPIES = 9, FFT_SIZE = 1024 };

  CPatternMatcher() = default;
  virtual ~CPatternMatcher() = default;

  // The FFT shared by the matchers of one search.
  void SetFFT(CRealFFT* pFFT) { m_pFFT = pFFT; }
  // Direction 1 forward, 2 backward; the options 1..5 of shape, scale and length. FALSE (after the
  // message) for a pattern longer than 500 samples or one without variance.
  BOOL SetReference(int nDirection, int nShape, int nScale, int nLength, const SHORT* pPattern, int nCount);
  // One window of the stream: N frames of the file as read (16-bit, interleaved as the matcher reads
  // them), in file order. Returns the peak's result (see CPatternSearch) of the first accepted run, or -1.
  virtual int Search(const SHORT* pWindow, int N, BOOL bFirst, BOOL bLast, int nLower, int nUpper);

  static void ThresholdsOf(int nOption, float& fThreshold, int& nCopies);

 protected:
  // The window's samples of the matcher's channel, in file order.
  virtual void TakeSamples(const SHORT* pWindow, int N, float* pOut);
  void PrepareStretchedCopies();
  // Correlations and deviations of copy j at the stream positions of the window, from the stream
  // samples (the previous window's tail first).
  void CrossCorrelate(int j, const float* pExtended, int nExtended, int N, float* pOut);
  void SlidingDeviation(int M, const float* pExtended, int nExtended, int N, float* pOut);

  float m_fShape = 0.85f, m_fScale = 0.85f, m_fScaleLimit = 0.85f + 1.0f / 0.85f;
  int m_nDirection = 1, m_nLength = 0, m_nStep = 1, m_nCopies = 5;
  std::vector<float> m_reference;
  int m_shift[MAX_COPIES] = {};
  int m_size[MAX_COPIES] = {};
  std::vector<float> m_spectrum[MAX_COPIES];
  float m_fDeviation = 0.0f;  // H
  BOOL m_bPrepared = FALSE;
  // The stream: samples kept from earlier windows, the votes by stream position from m_nVoteBase on.
  std::vector<float> m_tail;
  std::vector<float> m_votes;
  long long m_nVoteBase = 1;
  long long m_nStreamEnd = 0;  // stream positions 1 .. m_nStreamEnd have been read
  long long m_nNextPeak = 0;   // the next position the peak detection examines
  BOOL m_bOutside = TRUE;
  int m_nPeakValue = 0;
  long long m_nPeakPosition = 0;
  CRealFFT* m_pFFT = nullptr;
  std::vector<float> m_work, m_buffer, m_deviation, m_correlation;
};

class CStereoPatternMatcher : public CPatternMatcher {
 public:
  explicit CStereoPatternMatcher(int nChannel) : m_nChannel(nChannel) {}

 protected:
  void TakeSamples(const SHORT* pWindow, int N, float* pOut) override;
  int m_nChannel;
};
