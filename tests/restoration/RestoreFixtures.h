#pragma once

// The recordings of tests/restoration/data (see the README there).

#include "core/WaveFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace restore_test {

// The interleaved samples of a recording; empty if it cannot be read.
inline std::vector<SHORT> ReadFixture(const char* pszName)
{
  CWaveFile file;
  const std::string path = std::string(ORVA_SOURCE_DIR) + "/tests/restoration/data/" + pszName;
  std::vector<SHORT> samples;
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return samples;
  samples.resize((size_t)file.GetLength() * file.Header().m_nChannels);
  samples.resize((size_t)std::max(0, file.Read(samples.data(), file.GetLength())) *
                 file.Header().m_nChannels);
  return samples;
}

}  // namespace restore_test
