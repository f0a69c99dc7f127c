// The Toolbox filters run over samples in memory, for comparing the runs with; and a test signal.
#pragma once

#include "core/EdgeExtension.h"
#include "dialogs/filters/FilterRun.h"
#include "dsp/FilterEngine.h"
#include "processors/FilterParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The data bytes through the engine in memory, frames nFirst..nLast read; with linear phase forwards,
// then backwards from a cleared state, over the frames continued at both ends by the run's
// extensions. The frames nFrom..nTo of the result are returned.
std::vector<uint8_t> Filtered(const std::vector<uint8_t>& data, const WAVEFORMATEX& format, int nType,
                              const FilterSettings& s, int nFirst, int nLast, int nFrom, int nTo)
{
  const int nFrameBytes = format.nBlockAlign;
  std::vector<uint8_t> x(data.begin() + size_t(nFirst) * nFrameBytes,
                         data.begin() + size_t(nLast + 1) * nFrameBytes);
  int nExtension = 0;
  if (s.nLinearPhase && x.size() > 0) {
    // The passes run over the predicted frames before and after the read ones.
    const int nRead = nLast - nFirst + 1, nFit = std::min(nRead, 2048);
    nExtension = EdgeExtensionFrames(format.nSamplesPerSec);
    std::vector<uint8_t> before(size_t(nExtension) * nFrameBytes), after(before.size());
    ExtendEdge(x.data(), nFit, format.nChannels, format.wBitsPerSample, EdgeSide::before, nExtension,
               before.data());
    ExtendEdge(x.data() + size_t(nRead - nFit) * nFrameBytes, nFit, format.nChannels, format.wBitsPerSample,
               EdgeSide::after, nExtension, after.data());
    x.insert(x.begin(), before.begin(), before.end());
    x.insert(x.end(), after.begin(), after.end());
  }
  const int nFrames = int(x.size()) / nFrameBytes;
  auto pass = [&](std::vector<uint8_t>& v) {
    CFilterEngine engine;
    engine.SetKind(nType);
    engine.SetOrder(CFilterEngine::PassOrder(s.nAttenuation, s.nLinearPhase));
    FILTERBLOCK block = {};
    if (CFilterParams::IsBandKind(nType))
      block.band = {s.fFrequency, s.fHigher, s.nAttenuation, s.nLinearPhase};
    else
      block.single = {s.fFrequency, s.nAttenuation, s.nLinearPhase};
    ASSERT_TRUE(engine.Start(&block, format));
    std::vector<uint8_t> y(v.size());
    for (int f = 0; f < nFrames; f += 1000) {
      const int n = std::min(1000, nFrames - f);
      engine.ProcessFrames(v.data() + size_t(f) * nFrameBytes, y.data() + size_t(f) * nFrameBytes, n);
    }
    v = y;
  };
  auto reverse = [&](std::vector<uint8_t>& v) {
    for (int i = 0, j = nFrames - 1; i < j; ++i, --j)
      std::swap_ranges(v.begin() + size_t(i) * nFrameBytes, v.begin() + size_t(i + 1) * nFrameBytes,
                       v.begin() + size_t(j) * nFrameBytes);
  };
  pass(x);
  if (s.nLinearPhase) {
    reverse(x);
    pass(x);
    reverse(x);
  }
  return std::vector<uint8_t>(x.begin() + size_t(nExtension + nFrom - nFirst) * nFrameBytes,
                              x.begin() + size_t(nExtension + nTo - nFirst + 1) * nFrameBytes);
}

// Music-like channels of a file.
int Sample(int f, int c, int nBits)
{
  const double v =
    0.35 * std::sin(f * (0.013 + 0.007 * c)) + 0.25 * std::sin(f * 0.41 + c) + 0.2 * std::sin(f * 2.3);
  return nBits == 8 ? 128 + int(v * 127) : int(v * 32767);
}

}  // namespace
