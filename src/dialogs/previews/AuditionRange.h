// CAuditionRange: the stretch of a sound file that a processing dialog auditions around the cursor.
// Three forms are in use: the clipped one is cut at the file's ends (shorter near an end), the
// shifted one keeps its length and moves inside the file near an end, and the one shifted at the
// start moves to begin at the file's start but is cut at its end.
#pragma once

#include "platform/base/WinTypes.h"

class COverViewLite;

class CAuditionRange {
 public:
  enum EForm { clipped, shifted, shiftedAtStart };

  // Frames nFirst..nLast (both included) of seconds × rate around nCursor in a file of nLength
  // frames. FALSE (the range untouched) when the seconds are not above 0 or the file is empty.
  BOOL Compute(EForm form, int nCursor, int nRate, float fSeconds, int nLength);
  int Count() const { return m_nLast - m_nFirst + 1; }
  // The shifted window on a dialog's overview strip, from nFirst / nLength to nLast / nLength of
  // the file; seconds not above 0 leave the strip as it is, an empty file shows no window.
  static void ShowOnStrip(COverViewLite* pStrip, int nCursor, int nRate, float fSeconds, int nLength);

  int m_nFirst = 0;
  int m_nLast = -1;
};
