// The Smart Cut search over a wave window's file: the frames on both sides of the block edge are read
// and handed to a CSmartCutMatcher.
#pragma once

#include "platform/base/WinTypes.h"

class CWaveWnd;

// Moves one block edge (nEdge: the block end for the right edge, the start for the left edge; the
// other edge is the block's other end) by up to N frames outward or inward. Returns the offset i of
// the best continuation, or N when none was found:
//   right outward: new end e + i;      right inward: new end e - M + i - 1;
//   left outward:  new start s - i;    left inward:  new start s + M - i;
// with M = N outward and min(N, e - s) inward. The caller makes sure that the frames read (400 frames of
// history beyond the other edge, N + L candidate frames) lie inside the file.
int FindSmartCutPoint(CWaveWnd* pWnd, int nEdge, int nOtherEdge, int N, int nPrecision, BOOL bInward,
                      int nChannel);
