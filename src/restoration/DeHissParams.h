// The parameter record of the DeHiss/DeNoise engine: what to read, where to write, which part of
// the file, the analysis settings and the strength. Copied by value; the engine keeps a pointer to
// the caller's record during a run and writes its out fields into it.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CWaveView;
class CWaveFile;

typedef int (*DEHISSPROGRESSPROC)(double dFraction);

struct CDeHissParams {
  CWaveView* m_pSourceWindow = nullptr;  // receives the timing report; NULL without a window
  HWND m_hProgressParent = nullptr;
  CWaveFile* m_pSourceFile = nullptr;        // NULL: the source window's file
  DEHISSPROGRESSPROC m_pProgress = nullptr;  // non-zero answer stops the run
  CString m_strOutput;
  CString m_strTempName;  // out
  BOOL m_bTempOutput = FALSE;
  BOOL m_bTempCreated = FALSE;    // out
  BOOL m_bResultShown = FALSE;    // leave the result file open at the end
  int m_nFramesWritten = 0;       // out, temporary runs
  BOOL m_bWriteExisting = FALSE;  // overwrite the range of an existing copy of the source
  int m_nStart = -1;
  int m_nEnd = -1;
  int m_nSmoothing = 2;   // 3, 9, 15, 21, 27, 33 frames
  int m_nFrameSize = 2;   // 128, 256, 512, 1024, 2048 points
  int m_nOverlay = 2;     // N/8, 3N/16, N/4, 3N/8, N/2
  int m_nCarving = 2;     // none, cos^(1/4), cos^(1/2), cos, cos^2, cos^4
  int m_nHissColour = 3;  // 0, -0.1, -0.3, -0.5, -0.7, -0.9
  BOOL m_bDeNoise = FALSE;
  float m_fStrength = 1.0f;  // "Gain" (DeHiss) or "Weight" (DeNoise)
  int m_nWeightChoice = 2;   // the dialogs' preset entry; not read by the engine
};

// Values of the record's indexes, with the fall-backs for indexes out of range.
inline int DeHissFrameSize(int nIndex)
{
  static const int sizes[5] = {128, 256, 512, 1024, 2048};
  return nIndex >= 0 && nIndex < 5 ? sizes[nIndex] : 256;
}
inline int DeHissModelLength(int nIndex)
{
  static const int lengths[5] = {256, 256, 512, 1024, 2048};
  return nIndex >= 0 && nIndex < 5 ? lengths[nIndex] : 256;
}
inline int DeHissSmoothingFrames(int nIndex)
{
  return nIndex >= 0 && nIndex <= 5 ? 3 + 6 * nIndex : 9;
}
inline int DeHissOverlap(int nIndex, int N)
{
  switch (nIndex) {
    case 0:
      return N / 8;
    case 1:
      return 3 * N / 16;
    case 3:
      return 3 * N / 8;
    case 4:
      return N / 2;
    default:
      return N / 4;
  }
}
inline float DeHissColourValue(int nIndex)
{
  static const float values[6] = {0.0f, -0.1f, -0.3f, -0.5f, -0.7f, -0.9f};
  return nIndex >= 0 && nIndex < 6 ? values[nIndex] : -0.5f;
}
