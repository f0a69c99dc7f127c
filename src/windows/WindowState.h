// WINDOWSTATE: the fixed-layout record (packed, little-endian) in which a chart keeps its file, its
// place on the screen and its view for the group, setup and autogroup files. Every chart writes the
// common part (offsets 0..2527); the wave part starts at 2528 and the detection part at 5056. Records
// of the older layout carry their type part from offset 480 instead.
#pragma once

#include "platform/base/WinTypes.h"

struct WINDOWSTATE {
  enum {
    sizeCommon = 2528,
    sizeWave = 4796,
    sizeDetection = 7110,
    sizeMax = sizeDetection,  // every record buffer holds this many bytes
    textSize = 144,           // path, caption and version text, each with its terminator
    currentVersion = 39,

    offSize = 0,
    offKind = 2,
    offPath = 4,
    offCaption = 148,
    offLeft = 292,
    offTop = 294,
    offRight = 296,
    offBottom = 298,
    offMinimized = 300,
    offFirstVisible = 302,
    offCursor = 306,
    offBlock = 310,
    offBlockStart = 312,
    offBlockEnd = 316,
    offResolution = 320,
    offInfoBar = 324,
    offLowestModified = 326,
    offHighestModified = 330,
    offVersionText = 336,
    offRecordVersion = 480,
    offMaximized = 482,
    offOldTypePart = 480,
    offDetectionPart = 5056,
    // Wave records, in bytes the wave part leaves unwritten (0 in older files): 1 when the file is a
    // result a run of the saving session wrote, so that the next session writes over it unasked too.
    offRunResult = 2764
  };

  // TRUE when the version text equals "VERSION 2.0" byte for byte up to its terminator.
  static BOOL IsCurrentVersion(const BYTE* pRecord);
  // Offsets 0..479 of an older record into a current one (record version 1, not maximised).
  static void Copy(BYTE* pDestination, const BYTE* pSource);
  // An older detection record: Copy, then its row count and two bit masks move to the detection part.
  static void CopyFrom(BYTE* pDestination, const BYTE* pSource);

  static int Get16(const BYTE* p) { return short(WORD(p[0] | (p[1] << 8))); }
  static int GetU16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
  static int Get32(const BYTE* p)
  {
    return int(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24));
  }
  static void Put16(BYTE* p, int v)
  {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
  }
  static void Put32(BYTE* p, int v)
  {
    for (int i = 0; i < 4; ++i) p[i] = BYTE(unsigned(v) >> (8 * i));
  }
};
