#include "dsp/Butterworth.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum Kind { LOWPASS, HIGHPASS };

// d(i) = 2 sin((2i + 1) pi / 2N), stored in reverse so the first section has the lowest Q.
void DesignDampings(int nOrder, int nSections, float* d)
{
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int i = 0; i < nSections; ++i)
    d[nSections - 1 - i] = float(2.0L * std::sin((2 * i + 1) * pi / (2.0L * nOrder)));
}

void DesignChain(Kind kind, int nSections, const float* d, float w, BUTTERWORTHCHAIN& chain)
{
  const long double sw = std::sin((long double)w), cw = std::cos((long double)w);
  for (int j = 0; j < nSections; ++j) {
    const long double h = (long double)d[j] / 2.0L * sw;
    const long double beta = 0.5L * (1.0L - h) / (1.0L + h);
    const long double gamma = (0.5L + beta) * cw;
    const long double alpha = kind == LOWPASS ? (0.5L + beta - gamma) / 4.0L : (0.5L + beta + gamma) / 4.0L;
    chain.alpha[j] = float(alpha);
    chain.beta[j] = float(beta);
    chain.gamma[j] = float(gamma);
  }
}

// One sample through the cascade; every section's output feeds the next.
template <Kind K>
inline float RunChain(const BUTTERWORTHCHAIN& c, BUTTERWORTHSTATE& s, int n, float x)
{
  const float two = K == LOWPASS ? 2.0f : -2.0f;
  float x1 = s.x1, x2 = s.x2;
  s.x2 = x1;
  s.x1 = x;
  for (int j = 0; j < n; ++j) {
    const float y = 2.0f * (c.alpha[j] * (x + two * x1 + x2) + c.gamma[j] * s.y1[j] - c.beta[j] * s.y2[j]);
    x1 = s.y1[j];
    x2 = s.y2[j];
    s.y2[j] = s.y1[j];
    s.y1[j] = y;
    x = y;
  }
  return x;
}

template <Kind K, int N>
inline float RunChainFixed(const BUTTERWORTHCHAIN& c, BUTTERWORTHSTATE& s, float x)
{
  return RunChain<K>(c, s, N, x);
}

inline float ReadSample(BOOL b16Bit, const void* p, int i)
{
  return b16Bit ? float(static_cast<const int16_t*>(p)[i])
                : float(int(static_cast<const uint8_t*>(p)[i]) - 128);
}

// Clamps to the format's range (reporting it), truncates toward zero and stores.
inline int WriteSample(BOOL b16Bit, void* p, int i, float v)
{
  int clipped = 0;
  if (b16Bit) {
    if (v > 32767.0f)
      v = 32767.0f, clipped = 1;
    else if (!(v >= -32768.0f))  // also NaN
      v = -32768.0f, clipped = 1;
    static_cast<int16_t*>(p)[i] = int16_t(int(v));
  } else {
    if (v > 127.0f)
      v = 127.0f, clipped = 1;
    else if (!(v >= -128.0f))
      v = -128.0f, clipped = 1;
    static_cast<uint8_t*>(p)[i] = uint8_t(int(v + 128.0f));
  }
  return clipped;
}

template <bool B16, typename Step>
int RunFrames(const CFilterChannel& ch, const void* pIn, int nInOffset, int nFrames, void* pOut,
              int nOutOffset, Step step)
{
  int clipped = 0;
  for (int k = 0, idx = ch.m_nStart; k < nFrames; ++k, idx += ch.m_nStride)
    clipped |= WriteSample(B16, pOut, nOutOffset + idx, step(ReadSample(B16, pIn, nInOffset + idx)));
  return clipped;
}

template <typename Step>
int RunFramesAny(BOOL b16Bit, const CFilterChannel& ch, const void* pIn, int nInOffset, int nFrames,
                 void* pOut, int nOutOffset, Step step)
{
  return b16Bit ? RunFrames<true>(ch, pIn, nInOffset, nFrames, pOut, nOutOffset, step)
                : RunFrames<false>(ch, pIn, nInOffset, nFrames, pOut, nOutOffset, step);
}

template <Kind K>
int FilterChain(BOOL b16Bit, const CFilterChannel& ch, const BUTTERWORTHCHAIN& c, BUTTERWORTHSTATE& s,
                const void* pIn, int nInOffset, int nFrames, void* pOut, int nOutOffset)
{
  switch (ch.m_nSections) {
    case 1:
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChainFixed<K, 1>(c, s, x); });
    case 2:
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChainFixed<K, 2>(c, s, x); });
    case 4:
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChainFixed<K, 4>(c, s, x); });
    case 7:
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChainFixed<K, 7>(c, s, x); });
    default: {
      const int n = ch.m_nSections;
      return RunFramesAny(b16Bit, ch, pIn, nInOffset, nFrames, pOut, nOutOffset,
                          [&](float x) { return RunChain<K>(c, s, n, x); });
    }
  }
}

}  // namespace

void CFilterChannel::SetChannelMode(int nMode)
{
  m_nStride = nMode == 0 ? 1 : 2;
  m_nStart = nMode == 2 ? 1 : 0;
}

int CFilterChannel::SectionCount(int nOrder, int nMax)
{
  const int n = nOrder / 2;
  return n < 1 ? 1 : (n > nMax ? nMax : n);
}

// Low-pass

CButterworthLP* CButterworthLP::Init(int nChannelMode, int nOrder, float w)
{
  SetChannelMode(nChannelMode);
  m_nOrder = nOrder;
  m_w = w;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthLP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(LOWPASS, m_nSections, m_d, m_w, m_chain);
}

void CButterworthLP::Reset()
{
  std::memset(&m_state, 0, sizeof m_state);
}

int CButterworthLP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  m_b16Bit = b16Bit;
  return FilterChain<LOWPASS>(b16Bit, *this, m_chain, m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
}

int CButterworthLP::FilterWithGain(float fGain, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames,
                                   void* pOut, float* pAcc, int nAccOffset, int nMode, float fDivisor)
{
  if (fGain == 0.0f) fGain = 0.00001f;
  m_b16Bit = b16Bit;
  int clipped = 0;
  for (int k = 0, idx = m_nStart; k < nFrames; ++k, idx += m_nStride) {
    const float y =
      RunChainFixed<LOWPASS, 4>(m_chain, m_state, ReadSample(b16Bit, pIn, nInOffset + idx) * fGain);
    float& acc = pAcc[nAccOffset + idx];
    if (nMode == 0)
      acc = y;
    else if (nMode == 1)
      acc += y;
    else
      clipped |= WriteSample(b16Bit, pOut, nInOffset + idx, (y + acc) / fDivisor);
  }
  return clipped;
}

// High-pass

CButterworthHP* CButterworthHP::Init(int nChannelMode, int nOrder, float w)
{
  SetChannelMode(nChannelMode);
  m_nOrder = nOrder;
  m_w = w;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthHP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w, m_chain);
}

void CButterworthHP::Reset()
{
  std::memset(&m_state, 0, sizeof m_state);
}

int CButterworthHP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  return FilterChain<HIGHPASS>(b16Bit, *this, m_chain, m_state, pIn, nInOffset, nFrames, pOut, nOutOffset);
}

// Band-pass

CButterworthBP* CButterworthBP::Init(int nChannelMode, int nOrder, float w1, float w2)
{
  SetChannelMode(nChannelMode);
  m_nOrder = nOrder;
  m_w1 = w1;
  m_w2 = w2;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthBP::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(LOWPASS, m_nSections, m_d, m_w2, m_lowChain);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w1, m_highChain);
}

void CButterworthBP::Reset()
{
  std::memset(&m_lowState, 0, sizeof m_lowState);
  std::memset(&m_highState, 0, sizeof m_highState);
}

int CButterworthBP::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  const int n = m_nSections;
  return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float x) {
    return RunChain<HIGHPASS>(m_highChain, m_highState, n, RunChain<LOWPASS>(m_lowChain, m_lowState, n, x));
  });
}

// Band-stop

CButterworthBS* CButterworthBS::Init(int nChannelMode, int nOrder, float w1, float w2)
{
  SetChannelMode(nChannelMode);
  m_nOrder = nOrder;
  m_w1 = w1;
  m_w2 = w2;
  ComputeSections();
  Reset();
  return this;
}

void CButterworthBS::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, FILTER_MAX_SECTIONS);
  DesignDampings(2 * m_nSections, m_nSections, m_d);
  DesignChain(LOWPASS, m_nSections, m_d, m_w1, m_lowChain);
  DesignChain(HIGHPASS, m_nSections, m_d, m_w2, m_highChain);
}

int CButterworthBS::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           int nOutOffset)
{
  const int n = m_nSections;
  return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float x) {
    const float low = RunChain<LOWPASS>(m_lowChain, m_lowState, n, x);
    const float high = RunChain<HIGHPASS>(m_highChain, m_highState, n, x);
    return low + high;
  });
}

// Notch

CNotchSection* CNotchSection::Init(int nChannelMode, int nOrder, double w, double q)
{
  SetChannelMode(nChannelMode);
  m_nOrder = nOrder;
  m_w = float(w);
  m_q = float(q);
  ComputeSections();
  Reset();
  return this;
}

void CNotchSection::ComputeSections()
{
  m_nSections = SectionCount(m_nOrder, NOTCH_MAX_SECTIONS);
  const double w = m_w, q = m_q;
  const double d = 2.0 * std::tan(w / (2.0 * q));
  const double beta = 0.5 * (1.0 - d / 2.0 * std::sin(w)) / (1.0 + d / 2.0 * std::sin(w));
  const double gamma = (0.5 + beta) * std::cos(w);
  for (int j = 0; j < m_nSections; ++j) {
    m_d[j] = d;
    m_beta[j] = beta;
    m_gamma[j] = gamma;
    m_alpha[j] = (0.5 + beta) / 2.0;
    m_delta[j] = -2.0 * std::cos(w);
  }
}

void CNotchSection::Reset()
{
  m_x1 = m_x2 = 0;
  std::memset(m_y1, 0, sizeof m_y1);
  std::memset(m_y2, 0, sizeof m_y2);
}

int CNotchSection::Filter(BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                          int nOutOffset)
{
  const int n = m_nSections;
  return RunFramesAny(b16Bit, *this, pIn, nInOffset, nFrames, pOut, nOutOffset, [&](float xf) {
    double x = xf, x1 = m_x1, x2 = m_x2;
    m_x2 = x1;
    m_x1 = x;
    for (int j = 0; j < n; ++j) {
      const double y =
        2.0 * (m_alpha[j] * (x + m_delta[j] * x1 + x2) + m_gamma[j] * m_y1[j] - m_beta[j] * m_y2[j]);
      x1 = m_y1[j];
      x2 = m_y2[j];
      m_y2[j] = m_y1[j];
      m_y1[j] = y;
      x = y;
    }
    return float(x);
  });
}
