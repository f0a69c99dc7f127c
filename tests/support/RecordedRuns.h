// The material and the stored form of the recorded DeClick/ReTouch runs (tests/restoration/recorded),
// shared by the tests that compare against them.
#pragma once

#include "tests/restoration/RestoreSignals.h"

#include "platform/base/WinTypes.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace recorded_runs {

// Music with clicks of 1 to 30 samples, a 200-sample disturbance and a stretch of same-sign pulses
// every 150 samples for the pulse analysis.
inline std::vector<double> Material(int nFrames, unsigned seed)
{
  std::vector<double> x = restore_test::MusicLike(nFrames, seed);
  restore_test::PlantClicks(x, seed + 1);
  const int d = nFrames / 2 + 123;
  for (int t = 0; t < 200; t++) x[d + t] += 1500.0 * std::sin(t * 0.9) * ((t / 7) % 2 ? 1.0 : -0.6);
  double y1 = 0.0, y2 = 0.0;
  for (int t = 4000; t < std::min(nFrames - 2100, 9000); t++) {
    const double e = (t % 150 == 0) ? 2500.0 : 0.0;
    const double y = e + 1.6 * y1 - 0.8 * y2;
    y2 = y1;
    y1 = y;
    x[t] += y;
  }
  return x;
}

inline std::string RecordingPath(const std::string& name)
{
  return std::string(ORVA_SOURCE_DIR) + "/tests/restoration/recorded/" + name + ".gz";
}

inline bool ReadGz(const std::string& path, std::string& data)
{
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof(buf))) > 0) data.append(buf, size_t(n));
  return gzclose(f) == Z_OK && n == 0;
}

// A little-endian 32-bit value at pos, which moves past it; -1 when the data ends first.
inline LONG GetLong(const std::string& s, size_t& pos)
{
  if (pos + 4 > s.size()) return -1;
  ULONG v = 0;
  for (int i = 0; i < 4; i++) v |= ULONG(BYTE(s[pos + i])) << (8 * i);
  pos += 4;
  return LONG(v);
}

// A stored stream: its length, then its differences from the source as low bytes, then high bytes.
inline bool GetStream(const std::string& s, size_t& pos, std::vector<SHORT>& v,
                      const std::vector<SHORT>& source)
{
  const LONG n = GetLong(s, pos);
  if (n < 0 || pos + 2 * size_t(n) > s.size()) return false;
  v.resize(size_t(n));
  for (LONG i = 0; i < n; i++) {
    const int d = SHORT(BYTE(s[pos + i]) | (BYTE(s[pos + n + i]) << 8));
    v[i] = SHORT(d + (size_t(i) < source.size() ? source[i] : 0));
  }
  pos += 2 * size_t(n);
  return true;
}

}  // namespace recorded_runs
