// Windows-1252, the code page of the program's byte strings, to and from UTF-16 code units.
#pragma once

#include "platform/base/WinTypes.h"

namespace orva1252 {

// UTF-16 units of the bytes 0x80..0x9F; the five bytes that 1252 leaves undefined map to themselves.
inline constexpr WORD kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline WORD ToUnicode(BYTE b)
{
  return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b;
}

// '?' for a unit that the code page cannot show.
inline char FromUnicode(WORD unit)
{
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return (char)unit;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == unit) return (char)(0x80 + i);
  return '?';
}

}  // namespace orva1252
