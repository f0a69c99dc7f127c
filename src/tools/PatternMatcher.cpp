/*
 * Scores a sample stream, fed window by window, against resampled copies of one reference, and
 * returns the peak of an accepted run of votes. SetFFT must precede SetReference, which stores the
 * spectra of the copies; Search then takes the windows in stream order, with bFirst resetting the
 * stream state. Each window is joined to a kept tail, so a match may straddle two windows. Over
 * that joined buffer CrossCorrelate and SlidingDeviation supply the two parts of the normalised
 * correlation. A position is examined only when no later window can still vote for it.
 */
#include "tools/PatternMatcher.h"

#include "dsp/RealFFT.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <cmath>

void CPatternMatcher::ThresholdsOf(int nOption, float& fThreshold, int& nCopies)
{
  static const float kThresholds[5] = {0.95f, 0.90f, 0.85f, 0.80f, 0.75f};
  // An option outside 1..5 leaves both outputs as they were. Option 3 gives 0.85 and 5 copies;
  // option 5 gives 9, the size of the copy arrays.
  if (nOption >= 1 && nOption <= 5) {
    fThreshold = kThresholds[nOption - 1];
    nCopies = 2 * nOption - 1;
  }
}

BOOL CPatternMatcher::SetReference(int nDirection, int nShape, int nScale, int nLength, const SHORT* pPattern,
                                   int nCount)
{
  int nIgnored = 0;
  ThresholdsOf(nShape, m_fShape, nIgnored);
  ThresholdsOf(nScale, m_fScale, nIgnored);
  float fIgnored = 0;
  if (nLength >= 1 && nLength <= 5) ThresholdsOf(nLength, fIgnored, m_nCopies);
  // H / G + G / H is least at equal loudness and the same for a ratio and its inverse, so one
  // limit bounds both sides: 0.85 gives about 2.026 and admits ratios from 0.85 to 1.176.
  m_fScaleLimit = m_fScale + 1.0f / m_fScale;
  m_nDirection = nDirection == 2 ? 2 : 1;
  m_bPrepared = FALSE;
  m_nStreamEnd = 0;
  m_bOutside = TRUE;
  m_nPeakValue = 0;
  m_nLength = nCount;
  if (nCount > MAX_PATTERN) {
    ErrorBox("Block too long.");
    return FALSE;
  }
  m_nStep = nCount <= 200 ? 1 : nCount <= 400 ? 2 : 3;
  m_reference.assign(pPattern, pPattern + std::max(0, nCount));
  if (nCount < MIN_PATTERN) return TRUE;  // Search refuses it
  PrepareStretchedCopies();
  return m_bPrepared;
}

void CPatternMatcher::PrepareStretchedCopies()
{
  const int L = m_nLength;
  const float* r = m_reference.data() - 1;  // r[1..L]
  for (int j = 1; j <= m_nCopies; ++j) {
    int w = 0;
    // The shifts alternate outwards as 0, 1, -1, 2, -2 and so on, times the step. With L = 100 and
    // step 1, five copies have the sizes 100, 102, 98, 104 and 96.
    if (j > 1) w = j % 2 == 0 ? m_shift[j - 2] + (j - 1) * m_nStep : m_shift[j - 2] - (j - 1) * m_nStep;
    m_shift[j - 1] = w;
    const int M = L + 2 * w;
    m_size[j - 1] = M;
    std::vector<float> c(M + 1);
    c[1] = r[1];
    c[M] = r[L];
    for (int i = 2; i <= M - 1; ++i) {
      double x = double(i) * L / M;
      int n = int(std::floor(x));
      double f = x - n;
      // Keeps both r[n] and r[n + 1] within 1..L.
      n = std::clamp(n, 1, L - 1);
      c[i] = float(r[n] * (1 - f) + r[n + 1] * f);
    }
    double sum = 0, sum2 = 0;
    for (int i = 1; i <= M; ++i) {
      sum += c[i];
      sum2 += double(c[i]) * c[i];
    }
    double m = sum / M, v = sum2 / M - m * m;
    // A constant pattern has no variance, and the kernel below divides by the deviation.
    if (!(v > 0)) {
      ErrorBox("select a nonzero reference pattern.");
      m_bPrepared = FALSE;
      return;
    }
    double d = std::sqrt(v);
    m_fDeviation = float(d);
    // The kernel in the FFT's packed layout (positions 1 .. 1024): reversed for a forward search, so
    // that the convolution compares the pattern in file order.
    std::vector<float>& s = m_spectrum[j - 1];
    s.assign(FFT_SIZE + 1, 0.0f);
    for (int i = 1; i <= M; ++i) {
      // The kernel sums to zero, so the mean of the stream drops out of the convolution. With d
      // and M divided out here, Search needs only to divide by the deviation of the stream to get
      // a correlation.
      float v1 = float((c[i] - m) / (d * M));
      // A backward stream arrives already reversed, so its kernel keeps the pattern's order: the
      // newest sample, the earliest in the file, meets c[1].
      s[m_nDirection == 1 ? M - i + 1 : i] = v1;
    }
    m_pFFT->Forward(s.data());
  }
  m_bPrepared = TRUE;
}

void CPatternMatcher::TakeSamples(const SHORT* pWindow, int N, float* pOut)
{
  for (int i = 0; i < N; ++i) pOut[i] = pWindow[i];
}

void CStereoPatternMatcher::TakeSamples(const SHORT* pWindow, int N, float* pOut)
{
  for (int i = 0; i < N; ++i) pOut[i] = pWindow[2 * i + m_nChannel];
}

namespace {

// Multiplies two spectra in the packed layout (Re 1 .. n/2 + 1, Im(k) at n - k + 1).
void MultiplyPacked(float* a, const float* b, int n)
{
  // The first and the middle term are purely real and multiply alone; the others are complex
  // pairs, for n = 1024 from a[2] with a[1024] onwards.
  a[1] *= b[1];
  a[n / 2 + 1] *= b[n / 2 + 1];
  for (int k = 1; k < n / 2; ++k) {
    float ar = a[k + 1], ai = a[n - k + 1], br = b[k + 1], bi = b[n - k + 1];
    a[k + 1] = ar * br - ai * bi;
    a[n - k + 1] = ar * bi + ai * br;
  }
}

}  // namespace

void CPatternMatcher::CrossCorrelate(int j, const float* x, int nExtended, int N, float* pOut)
{
  // Overlap-save: each block of 1024 stream samples gives 1025 - M outputs.
  const int M = m_size[j];
  // The first M - 1 outputs of a block are spoilt by circular wrap-around. With M = 100, the 925
  // good ones lie at m_buffer[100] to m_buffer[1024], hence the copy from m_buffer[M] below.
  const int nNew = FFT_SIZE - (M - 1);
  const int nFirst = nExtended - N;  // index in x of the window's first sample
  m_buffer.resize(FFT_SIZE + 1);
  for (int o = 0; o < N; o += nNew) {
    int n = std::min(nNew, N - o);
    // Outputs o .. o + n - 1 need the samples from o - (M - 1).
    const int base = nFirst + o - (M - 1);
    for (int i = 0; i < FFT_SIZE; ++i) {
      int k = base + i;
      m_buffer[i + 1] = k >= 0 && k < nExtended && i < n + M - 1 ? x[k] : 0.0f;
    }
    m_pFFT->Forward(m_buffer.data());
    MultiplyPacked(m_buffer.data(), m_spectrum[j].data(), FFT_SIZE);
    m_pFFT->Inverse(m_buffer.data());
    for (int i = 0; i < n; ++i) pOut[o + i] = m_buffer[M + i];
  }
}

void CPatternMatcher::SlidingDeviation(int M, const float* x, int nExtended, int N, float* pOut)
{
  const int nFirst = nExtended - N;
  double s = 0, s2 = 0;
  auto at = [&](int k) { return k >= 0 ? double(x[k]) : 0.0; };
  // The first sums cover the M samples ending at the window's first sample; each later position
  // adds one sample and drops the one M back.
  for (int k = nFirst - M + 1; k <= nFirst; ++k) {
    s += at(k);
    s2 += at(k) * at(k);
  }
  for (int i = 0; i < N; ++i) {
    if (i > 0) {
      double in = at(nFirst + i), out = at(nFirst + i - M);
      s += in - out;
      s2 += in * in - out * out;
    }
    double v = s2 / M - (s / M) * (s / M);
    // Silence, or a variance rounded below zero, gives 0, which Search skips before dividing.
    pOut[i] = v > 0 ? float(std::sqrt(v)) : 0.0f;
  }
}

int CPatternMatcher::Search(const SHORT* pWindow, int N, BOOL bFirst, BOOL bLast, int nLower, int nUpper)
{
  if (m_nLength < MIN_PATTERN) {
    ErrorBox("Block too short.");
    return -1;
  }
  if (!m_bPrepared || N <= 0 || !m_pFFT) return -1;
  const int L = m_nLength;
  int nMaxSize = 0, nMaxShift = 0;
  for (int j = 0; j < m_nCopies; ++j) {
    nMaxSize = std::max(nMaxSize, m_size[j]);
    nMaxShift = std::max(nMaxShift, m_shift[j]);
  }
  if (bFirst) {
    m_tail.assign(size_t(nMaxSize), 0.0f);
    m_votes.clear();
    m_nVoteBase = 1;
    m_nStreamEnd = 0;
    // Before position L the stream cannot hold a whole L-long stretch.
    m_nNextPeak = L;
    m_bOutside = TRUE;
    m_nPeakValue = 0;
  }
  // The stream: the kept tail, then this window in stream order.
  const int nTail = int(m_tail.size());
  m_work.resize(size_t(nTail + N));
  std::copy(m_tail.begin(), m_tail.end(), m_work.begin());
  TakeSamples(pWindow, N, m_work.data() + nTail);
  // Only the new samples are turned round; the tail is already in stream order.
  if (m_nDirection == 2) std::reverse(m_work.begin() + nTail, m_work.end());
  const long long P0 = m_nStreamEnd;  // the window holds positions P0 + 1 .. P0 + N
  // Copies with a negative shift vote beyond the window's end, so the votes need room past it.
  const long long nVoteEnd = P0 + N + nMaxSize;
  if ((long long)m_votes.size() < nVoteEnd - m_nVoteBase + 1)
    m_votes.resize(size_t(nVoteEnd - m_nVoteBase + 1), 0.0f);

  m_deviation.resize(size_t(N));
  m_correlation.resize(size_t(N));
  for (int j = 0; j < m_nCopies; ++j) {
    const int M = m_size[j];
    SlidingDeviation(M, m_work.data(), nTail + N, N, m_deviation.data());
    CrossCorrelate(j, m_work.data(), nTail + N, N, m_correlation.data());
    for (int i = 0; i < N; ++i) {
      float G = m_deviation[i];
      if (!(G > 0)) continue;
      float H = m_fDeviation;
      if (H / G + G / H > m_fScaleLimit) continue;
      float rho = m_correlation[i] / G;
      if (rho < m_fShape) continue;
      // A copy longer by w on each side ends w after the L-long stretch of the same centre. With w
      // = 2, an end at 302 votes for 300, so the votes of all copies pile up at one place.
      long long v = P0 + 1 + i - m_shift[j];
      if (v >= m_nVoteBase) m_votes[size_t(v - m_nVoteBase)] += rho * 3000.0f;
    }
  }
  m_nStreamEnd = P0 + N;
  // Keep the last samples for the next window.
  m_tail.assign(m_work.end() - nMaxSize, m_work.end());

  // Positions whose votes are all in: copies with a positive shift vote for positions before theirs.
  const long long nExamineEnd = bLast ? m_nStreamEnd : m_nStreamEnd - nMaxShift;
  int nResult = -1;
  // The run state lives in members, so a run of votes may begin in one window and end in the next.
  for (long long p = m_nNextPeak; p <= nExamineEnd && nResult < 0; ++p) {
    m_nNextPeak = p + 1;
    if (p < m_nVoteBase) continue;
    const long long C = p - L + 1;
    const int V = int(m_votes[size_t(p - m_nVoteBase)]);
    if (V > 0) {
      m_bOutside = FALSE;
      // The strict comparison keeps the earliest of equal peaks.
      if (V > m_nPeakValue) {
        m_nPeakValue = V;
        // Position 1 is the start frame going forward, but the frame before it going backward.
        // With L = 50 and p = 150, C is 101: forward, the stretch begins at start + 100 and the
        // result 99 names the frame before it.
        m_nPeakPosition = m_nDirection == 1 ? C - 2 : C;
      }
    } else if (!m_bOutside) {
      // A run is judged only at the first position without votes; a peak on or outside the bounds
      // is dropped and the examination goes on.
      if (nLower < m_nPeakPosition && m_nPeakPosition < nUpper) {
        nResult = int(m_nPeakPosition);
      }
      m_nPeakValue = 0;
      m_bOutside = TRUE;
    }
  }
  // Votes of examined positions are no longer needed.
  long long nDrop = std::min<long long>(m_nNextPeak - m_nVoteBase, (long long)m_votes.size());
  if (nDrop > 0) {
    m_votes.erase(m_votes.begin(), m_votes.begin() + nDrop);
    // The base moves with the erased votes, so stream positions still index the right entries.
    m_nVoteBase += nDrop;
  }
  return nResult;
}
