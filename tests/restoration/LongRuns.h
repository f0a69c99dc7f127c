#pragma once

// Long disturbances planted on real recordings, and how much of them a run left.

#include "platform/base/WinTypes.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace restore_test {

// clean with a burst of noise, each sample 6000 to 12000 of random sign, over
// nLength samples from at.
inline std::vector<SHORT> WithBurst(const std::vector<SHORT>& clean, int at, int nLength, unsigned nSeed)
{
  std::mt19937 rng(nSeed);
  std::uniform_real_distribution<double> size(6000.0, 12000.0);
  std::vector<SHORT> x = clean;
  for (int t = at; t < at + nLength; t++) {
    const double v = clean[t] + ((rng() & 1) ? size(rng) : -size(rng));
    x[t] = (SHORT)std::clamp(v, -32768.0, 32767.0);
  }
  return x;
}

// The RMS error against clean over nLength samples from at, before (source)
// over after (output), in dB: how far a repair lowered it.
inline double ErrorDrop(const std::vector<SHORT>& clean, const std::vector<SHORT>& source,
                        const std::vector<SHORT>& output, int at, int nLength)
{
  double before = 0.0, after = 0.0;
  for (int t = at; t < at + nLength; t++) {
    before += std::pow((double)source[t] - clean[t], 2.0);
    after += std::pow((double)output[t] - clean[t], 2.0);
  }
  return 10.0 * std::log10(before / std::max(after, 1e-9));
}

// The SNR of output against clean over nLength samples from at, in dB.
inline double BlockSnr(const std::vector<SHORT>& clean, const std::vector<SHORT>& output, int at, int nLength)
{
  double signal = 0.0, error = 0.0;
  for (int t = at; t < at + nLength; t++) {
    signal += (double)clean[t] * clean[t];
    error += std::pow((double)output[t] - clean[t], 2.0);
  }
  return 10.0 * std::log10(std::max(signal, 1e-9) / std::max(error, 1e-9));
}

// ReTouch (detect anew off) of io's source with the frames first .. first +
// count - 1 marked by hand with mark; the engine's result.
inline int ReTouchMarkedRun(CMemoryRestoreIO& io, CReTouchEngine& engine, CDeClickParams& params, int first,
                            int count, CDeClickResults* pResults = nullptr, BYTE mark = 0x02)
{
  io.m_detection.assign(io.m_source.size(), 0);
  io.m_bDetectionExists = TRUE;
  std::fill_n(io.m_detection.begin() + first, count, mark);
  engine.SetIO(&io);
  params.m_bDetectAnew = 0;
  return engine.Run(&params, pResults, "in.wav", "out.wav", "in.det");
}

}  // namespace restore_test
