// The frames a two-pass run filters: the interleaved 16-bit frames continued at both ends by the
// run's predicted extensions (core/EdgeExtension.h), for the references of two-pass results.
#pragma once

#include "core/EdgeExtension.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<int16_t> WithEdgeExtensions(const std::vector<int16_t>& in, int nChannels, int nRate)
{
  const int nFrames = int(in.size()) / nChannels;
  if (nFrames == 0) return in;
  const int nExtension = EdgeExtensionFrames(DWORD(nRate)), nFit = std::min(nFrames, 2048);
  std::vector<int16_t> before(size_t(nExtension) * nChannels), after(before.size());
  ExtendEdge(reinterpret_cast<const BYTE*>(in.data()), nFit, nChannels, 16, EdgeSide::before, nExtension,
             reinterpret_cast<BYTE*>(before.data()));
  ExtendEdge(reinterpret_cast<const BYTE*>(in.data() + size_t(nFrames - nFit) * nChannels), nFit, nChannels,
             16, EdgeSide::after, nExtension, reinterpret_cast<BYTE*>(after.data()));
  std::vector<int16_t> out = before;
  out.insert(out.end(), in.begin(), in.end());
  out.insert(out.end(), after.begin(), after.end());
  return out;
}
