// The amplitude of one frequency in a stretch of a signal, for tests of filters that keep or remove tones.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Amplitude of the component at dHz over samples a..b (end excluded) of a signal sampled at nRate.
template <class T>
double ToneLevel(const std::vector<T>& s, double dHz, int nRate, size_t a, size_t b)
{
  const double kTwoPi = 6.283185307179586;
  double re = 0, im = 0;
  for (size_t i = a; i < b; ++i) {
    const double w = kTwoPi * dHz * double(i) / nRate;
    re += s[i] * std::cos(w);
    im += s[i] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / double(b - a);
}
