// Synthetic material with known truth for the restoration tests.
#pragma once

#include "platform/base/WinTypes.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace restore_test {

inline SHORT ToSample(double v)
{
  if (v > 32767.0) v = 32767.0;
  if (v < -32767.0) v = -32767.0;
  return (SHORT)std::lround(v);
}

// Music-like: five partials with slow envelopes and attacks every half second,
// an AR(8)-coloured bed at -40 dBFS and a white floor of 4 LSB.
inline std::vector<double> MusicLike(int nFrames, unsigned seed, double rate = 44100.0)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const double freq[5] = {220.0, 330.0, 495.0, 880.0, 1320.0};
  const double amp[5] = {3000.0, 2000.0, 1400.0, 900.0, 500.0};
  const double env[5] = {0.5, 0.9, 1.7, 2.3, 3.0};
  std::vector<double> phase(5);
  for (double& p : phase) p = std::uniform_real_distribution<double>(0.0, 6.28)(rng);
  const double ar[8] = {0.9, -0.3, 0.2, -0.1, 0.05, -0.02, 0.01, -0.005};
  double hist[8] = {};
  std::vector<double> out(nFrames);
  for (int n = 0; n < nFrames; n++) {
    const double t = n / rate;
    // Attacks of 10 ms every half second, decaying back without a jump.
    const double since = std::fmod(t, 0.5);
    const double tail = std::exp(-0.49 / 0.15);
    const double g = since < 0.01 ? since / 0.01 : (std::exp(-(since - 0.01) / 0.15) - tail) / (1.0 - tail);
    const double attack = 0.3 + 0.7 * g;
    double s = 0.0;
    for (int k = 0; k < 5; k++)
      s += amp[k] * attack * (0.75 + 0.25 * std::sin(2 * M_PI * env[k] * t)) *
           std::sin(2 * M_PI * freq[k] * t + phase[k]);
    double bed = 40.0 * gauss(rng);
    for (int k = 0; k < 8; k++) bed += ar[k] * hist[k];
    for (int k = 7; k > 0; k--) hist[k] = hist[k - 1];
    hist[0] = bed;
    out[n] = s + bed + 4.0 * gauss(rng);
  }
  return out;
}

struct Click {
  int pos;
  int len;
  double amp;
};

// Clicks of 1 to 30 samples at least 600 frames apart, kept out of the first
// 2400 frames and of the last 2051, with amplitudes from 400 to 4000.
inline std::vector<Click> PlantClicks(std::vector<double>& x, unsigned seed, int nMaxLen = 30)
{
  std::mt19937 rng(seed);
  std::vector<Click> clicks;
  const int n = (int)x.size();
  int pos = 2400 + (int)(rng() % 600);
  while (pos + 40 < n - 2051 - 600) {
    Click c;
    c.pos = pos;
    c.len = 1 + (int)(rng() % nMaxLen);
    c.amp = 400.0 + (double)(rng() % 3600);
    const double sign = (rng() & 1) ? 1.0 : -1.0;
    for (int t = 0; t < c.len; t++) {
      // A decaying burst with random signs, as crackle.
      const double s = (t == 0 || (rng() & 3)) ? sign : -sign;
      x[pos + t] += s * c.amp * std::exp(-t / 12.0);
    }
    clicks.push_back(c);
    pos += 600 + (int)(rng() % 1400);
  }
  return clicks;
}

inline std::vector<SHORT> ToSamples(const std::vector<double>& x)
{
  std::vector<SHORT> s(x.size());
  for (size_t i = 0; i < x.size(); i++) s[i] = ToSample(x[i]);
  return s;
}

}  // namespace restore_test
