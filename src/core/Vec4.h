// Four floats side by side in one vector, for loops whose lanes each do exactly the scalar
// operations of one element (so results do not change with the vector width).
#pragma once

#include <cstring>

typedef float v4sf __attribute__((vector_size(16)));
typedef int v4si __attribute__((vector_size(16)));

inline v4sf Load4(const float* p)
{
  v4sf v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(float* p, v4sf v)
{
  std::memcpy(p, &v, sizeof v);
}
// Lanes picked from a (0..3) and b (4..7), with the same result under either compiler.
template <int I0, int I1, int I2, int I3>
inline v4sf Shuffle4(v4sf a, v4sf b)
{
#if defined(__clang__)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
  return __builtin_shuffle(a, b, v4si{I0, I1, I2, I3});
#endif
}
// Four floats from p[3], p[2], p[1], p[0].
inline v4sf Load4Reversed(const float* p)
{
  const v4sf v = Load4(p);
  return Shuffle4<3, 2, 1, 0>(v, v);
}
inline void Store4Reversed(float* p, v4sf v)
{
  Store4(p, Shuffle4<3, 2, 1, 0>(v, v));
}
inline v4sf Splat4(float f)
{
  return v4sf{f, f, f, f};
}

// Integer lanes for sample scans: eight 16-bit samples, sixteen unsigned bytes.
typedef short v8hi __attribute__((vector_size(16)));
typedef unsigned char v16qu __attribute__((vector_size(16)));

template <class V>
inline V LoadVec(const void* p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
inline V MinVec(V a, V b)
{
  return a < b ? a : b;
}
template <class V>
inline V MaxVec(V a, V b)
{
  return a > b ? a : b;
}
// Any 16-byte vector with its four 32-bit lanes picked as Shuffle4 picks them.
template <int I0, int I1, int I2, int I3, class V>
inline V ShuffleWords(V v)
{
  v4sf f;
  std::memcpy(&f, &v, sizeof f);
  f = Shuffle4<I0, I1, I2, I3>(f, f);
  std::memcpy(&v, &f, sizeof v);
  return v;
}
