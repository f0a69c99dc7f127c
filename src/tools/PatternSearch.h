// CPatternSearch: one step of Find pattern over a wave file: windows of 10000 frames read forward or
// backward from the start frame behind a progress window, handed to one matcher (mono) or one per
// channel (stereo); the hit nearest to the start wins.
#pragma once

#include "dsp/RealFFT.h"
#include "tools/PatternMatcher.h"

#include <memory>
#include <vector>

class CWaveFile;
class CWnd;

class CPatternSearch {
 public:
  enum { WINDOW = 10000 };

  CPatternSearch(CWnd* pParent, CWaveFile* pFile, int nOption = 0);
  ~CPatternSearch();

  // -1 when memory cannot be had, else 0.
  int SetPattern(const SHORT* pPattern, int nCount);
  void FreePattern();
  // Direction 1 forward, 2 backward; the hit frame (the frame before the matching stretch) or -1.
  // Forward hits lie after nBound; a backward hit h has h + count < nBound.
  int Find(int nStart, int nDirection, int nShape, int nScale, int nLength, int nBound);

  // Tests: the search without a progress window.
  BOOL m_bShowProgress = TRUE;

 protected:
  std::vector<std::unique_ptr<CPatternMatcher>> m_matchers;
  CWaveFile* m_pFile;
  CWnd* m_pParent;
  std::vector<SHORT> m_pattern;
  std::unique_ptr<CRealFFT> m_pFFT;
};
