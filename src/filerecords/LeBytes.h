// Little-endian fields of stored records.
#pragma once

#include <cstdint>
#include <cstring>

inline int16_t LeI16(const unsigned char* p)
{
  // Joining the bytes by shifts works at any alignment and host byte order; the cast brings back
  // the sign, so FF FF reads as -1.
  return int16_t(p[0] | (p[1] << 8));
}
inline int32_t LeI32(const unsigned char* p)
{
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
inline float LeF32(const unsigned char* p)
{
  uint32_t u = uint32_t(LeI32(p));
  float f;
  // Copying the bit pattern keeps the float exact, where a numeric conversion would change it.
  std::memcpy(&f, &u, 4);
  return f;
}
inline double LeF64(const unsigned char* p)
{
  uint64_t u = uint64_t(uint32_t(LeI32(p))) | (uint64_t(uint32_t(LeI32(p + 4))) << 32);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}
inline void PutI16(unsigned char* p, int v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutI32(unsigned char* p, int32_t v)
{
  // The shift works on an unsigned copy, so a negative value also gives its plain bytes.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void PutF32(unsigned char* p, float f)
{
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutI32(p, int32_t(u));
}
