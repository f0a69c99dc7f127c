#include "dialogs/previews/AuditionRange.h"

#include "ui/OverViewLite.h"

#include <algorithm>

BOOL CAuditionRange::Compute(EForm form, int nCursor, int nRate, float fSeconds, int nLength)
{
  if (!(fSeconds > 0) || nLength < 1) return FALSE;
  // (A stretch longer than twice the file covers it whole in every form: a typed length beyond any
  // count of frames is taken as that.)
  const double dFrames = std::min(double(float(nRate) * fSeconds), 2.0 * nLength + 2.0);
  if (form == clipped) {
    // Half of the stretch on each side of the cursor, cut at the ends.
    const long long nHalf = (long long)(dFrames / 2.0);
    m_nFirst = int(std::max<long long>(0, nCursor - nHalf));
    m_nLast = int(std::min<long long>(nLength - 1, nCursor + nHalf));
    return TRUE;
  }
  const long long nCount = (long long)dFrames;
  long long nFirst = std::max<long long>(0, nCursor - (long long)(dFrames / 2.0));
  long long nLast = nFirst + nCount;
  if (nLast >= nLength) {
    nLast = nLength - 1;
    if (form == shifted) nFirst = std::max<long long>(0, nLast - nCount);
  }
  m_nFirst = int(nFirst);
  m_nLast = int(nLast);
  return TRUE;
}

void CAuditionRange::ShowOnStrip(COverViewLite* pStrip, int nCursor, int nRate, float fSeconds, int nLength)
{
  if (!pStrip || !(fSeconds > 0)) return;
  CAuditionRange window;
  if (!window.Compute(shifted, nCursor, nRate, fSeconds, nLength)) {
    pStrip->SetRange(0.0, 0.0);
    return;
  }
  pStrip->SetRange(double(window.m_nFirst) / nLength, double(window.m_nLast) / nLength);
}
