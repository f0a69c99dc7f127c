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
// Four floats from p[3], p[2], p[1], p[0].
inline v4sf Load4Reversed(const float* p)
{
  return __builtin_shuffle(Load4(p), v4si{3, 2, 1, 0});
}
inline void Store4Reversed(float* p, v4sf v)
{
  Store4(p, __builtin_shuffle(v, v4si{3, 2, 1, 0}));
}
inline v4sf Splat4(float f)
{
  return v4sf{f, f, f, f};
}
