// Signals, reference transforms and an in-memory engine stream for the DSP tests.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/EngineIO.h"
#include "tests/support/PcmFormat.h"

namespace dsptest {

constexpr double kPi = 3.141592653589793;

inline WAVEFORMATEX Format(int nRate, int nChannels, int nBits)
{
  return MakePcmFormat(nChannels, nRate, nBits);
}

inline std::vector<int16_t> Sine(int nFrames, double dFreq, double dRate, double dAmp, double dPhase = 0)
{
  std::vector<int16_t> v(static_cast<size_t>(nFrames));
  for (int i = 0; i < nFrames; ++i)
    v[size_t(i)] = int16_t(std::lround(dAmp * std::sin(2 * kPi * dFreq * i / dRate + dPhase)));
  return v;
}

// Deterministic pseudo-random 16-bit noise.
inline std::vector<int16_t> Noise(int nSamples, int nAmp, uint32_t nSeed = 1)
{
  std::vector<int16_t> v(static_cast<size_t>(nSamples));
  uint32_t s = nSeed;
  for (auto& x : v) {
    s = s * 1664525u + 1013904223u;
    x = int16_t(int((s >> 8) % uint32_t(2 * nAmp + 1)) - nAmp);
  }
  return v;
}

// Amplitude of the component at dFreq in samples [first, first + count) by projection.
template <typename T>
double ToneAmplitude(const std::vector<T>& x, double dFreq, double dRate, size_t nFirst, size_t nCount,
                     size_t nStride = 1, size_t nOffset = 0)
{
  double a = 0, b = 0;
  for (size_t i = 0; i < nCount; ++i) {
    const double v = double(x[(nFirst + i) * nStride + nOffset]);
    const double ph = 2 * kPi * dFreq * double(nFirst + i) / dRate;
    a += v * std::cos(ph);
    b += v * std::sin(ph);
  }
  return 2.0 * std::sqrt(a * a + b * b) / double(nCount);
}

// Frequency from interpolated rising zero crossings over a stretch.
template <typename T>
double ZeroCrossingFrequency(const std::vector<T>& x, double dRate, size_t nFirst, size_t nCount)
{
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = nFirst + 1; i < nFirst + nCount; ++i) {
    const double a = x[i - 1], b = x[i];
    if (a < 0 && b >= 0) {
      const double t = double(i - 1) + (-a) / (b - a);
      if (first < 0)
        first = t;
      else
        ++crossings;
      last = t;
    }
  }
  return crossings > 0 ? dRate * crossings / (last - first) : 0.0;
}

inline double ToDb(double v)
{
  return 20.0 * std::log10(v);
}

// An engine stream over memory: input frames delivered in pieces of a repeating size
// pattern, output collected; optional limits to make reads fail or writes fall short.
class CMemoryIO : public CEngineIO {
 public:
  CMemoryIO(const WAVEFORMATEX& format, const void* pInput, size_t nBytes) : m_format(format)
  {
    const BYTE* p = static_cast<const BYTE*>(pInput);
    m_input.assign(p, p + nBytes);
  }
  template <typename T>
  CMemoryIO(const WAVEFORMATEX& format, const std::vector<T>& input)
      : CMemoryIO(format, input.data(), input.size() * sizeof(T))
  {
  }

  int Read(void* pBuffer, int nFrames) override
  {
    const size_t nFrame = m_format.nBlockAlign;
    if (m_nFailAfterFrames >= 0 && m_nReadPos / nFrame >= size_t(m_nFailAfterFrames)) return -1;
    size_t n = std::min<size_t>(size_t(nFrames), (m_input.size() - m_nReadPos) / nFrame);
    if (!m_pieces.empty()) n = std::min<size_t>(n, size_t(m_pieces[m_nPiece++ % m_pieces.size()]));
    if (n > 0) std::memcpy(pBuffer, m_input.data() + m_nReadPos, n * nFrame);
    m_nReadPos += n * nFrame;
    ++m_nReads;
    return int(n);
  }
  int Write(const void* pBuffer, int nFrames) override
  {
    const size_t nFrame = m_nOutFrameBytes ? m_nOutFrameBytes : m_format.nBlockAlign;
    int n = nFrames;
    if (m_nWriteLimit >= 0) n = std::min(n, std::max(0, m_nWriteLimit - int(m_output.size() / nFrame)));
    const BYTE* p = static_cast<const BYTE*>(pBuffer);
    m_output.insert(m_output.end(), p, p + size_t(n) * nFrame);
    return n;
  }
  void GetInputFormat(WAVEFORMATEX& format) override { format = m_format; }
  void LockBlock() override { ++m_nLocks; }
  void UnlockBlock() override { --m_nLocks; }

  template <typename T>
  std::vector<T> Output() const
  {
    std::vector<T> v(m_output.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), m_output.data(), v.size() * sizeof(T));
    return v;
  }

  WAVEFORMATEX m_format;
  std::vector<BYTE> m_input, m_output;
  std::vector<int> m_pieces;    // sizes of successive reads (repeating); empty: as asked
  size_t m_nOutFrameBytes = 0;  // output frame size when it differs from the input's
  int m_nFailAfterFrames = -1;  // reads fail once this many frames were delivered
  int m_nWriteLimit = -1;       // total output frames accepted
  size_t m_nReadPos = 0;
  size_t m_nPiece = 0;
  int m_nReads = 0;
  int m_nLocks = 0;
};

}  // namespace dsptest
