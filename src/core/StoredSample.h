// Samples as the wave formats store them: 8-bit unsigned with silence at 128, 16-bit signed
// little-endian; read as their value, written clamped to the format's range with a rounding of
// the caller's choice.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// How a value between two steps is stored: to the nearest step (halves away from zero), truncated
// toward zero, or with the stored code truncated (which for 8 bits is the step below the value).
enum class SampleRounding { nearest, towardZero, codeTruncated };

// The value of sample i (counted over all channels) of 8 or 16 bits.
[[gnu::always_inline]] inline double ReadSample(const void* p, size_t i, int nBits)
{
  if (nBits == 8) return double(int(static_cast<const uint8_t*>(p)[i]) - 128);
  int16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + 2 * i, 2);
  return double(v);
}

// Stores v as sample i of 8 or 16 bits. A value that is not a number stores as the lowest step.
template <SampleRounding R>
[[gnu::always_inline]] inline void WriteSample(void* p, size_t i, int nBits, double v)
{
  const double dLow = nBits == 8 ? -128.0 : -32768.0, dHigh = nBits == 8 ? 127.0 : 32767.0;
  if constexpr (R == SampleRounding::nearest) v = std::round(v);
  v = v > dHigh ? dHigh : (!(v >= dLow) ? dLow : v);
  if (nBits == 8) {
    static_cast<uint8_t*>(p)[i] =
      R == SampleRounding::codeTruncated ? uint8_t(int(v + 128.0)) : uint8_t(int(v) + 128);
  } else {
    const int16_t s = int16_t(int(v));
    std::memcpy(static_cast<uint8_t*>(p) + 2 * i, &s, 2);
  }
}
