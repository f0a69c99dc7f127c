/*
 * Walks the file in windows away from the start frame, gives each window to every matcher and
 * turns the smallest result into a file frame. SetPattern must come before Find, which prepares
 * the matchers afresh on each call. FreePattern also releases the FFT, after which Find returns
 * -1.
 */
#include "tools/PatternSearch.h"

#include "core/WaveFile.h"
#include "tools/WaveFrames.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"

#include <algorithm>
#include <climits>
#include <new>

CPatternSearch::CPatternSearch(CWnd* pParent, CWaveFile* pFile, int) : m_pFile(pFile), m_pParent(pParent)
{
  const int C = pFile ? pFile->Header().m_nChannels : 1;
  if (C == 2) {
    m_matchers.push_back(std::make_unique<CStereoPatternMatcher>(0));
    m_matchers.push_back(std::make_unique<CStereoPatternMatcher>(1));
  } else {
    m_matchers.push_back(std::make_unique<CPatternMatcher>());
  }
  m_pFFT = std::make_unique<CRealFFT>();
  m_pFFT->SetSize(CPatternMatcher::FFT_SIZE, nullptr);
}

CPatternSearch::~CPatternSearch() = default;

int CPatternSearch::SetPattern(const SHORT* pPattern, int nCount)
{
  try {
    m_pattern.assign(pPattern, pPattern + std::max(0, nCount));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

void CPatternSearch::FreePattern()
{
  m_pattern.clear();
  m_pattern.shrink_to_fit();
  m_pFFT.reset();
}

int CPatternSearch::Find(int nStart, int nDirection, int nShape, int nScale, int nLength, int nBound)
{
  if (!m_pFile || !m_pFFT) return -1;
  CProgressDlg progress;
  if (m_bShowProgress) {
    progress.Create(m_pParent);
    PumpMessages();
  }
  const int nCount = int(m_pattern.size());
  for (auto& pMatcher : m_matchers) {
    pMatcher->SetFFT(m_pFFT.get());
    pMatcher->SetReference(nDirection, nShape, nScale, nLength, m_pattern.data(), nCount);
  }
  const int C = m_matchers.size() == 2 ? 2 : 1;
  const int last = m_pFile->GetLength() - 1;
  const BOOL bForward = nDirection != 2;
  std::vector<SHORT> window(size_t(WINDOW) * C);
  int nHit = -1;
  BOOL bCancelled = FALSE;
  BOOL bFirst = TRUE;
  // Backward windows end just before the start: from 25000 they cover 15000..24999, then
  // 5000..14999, and the last is cut to 0..4999 because x has become -5000.
  for (int x = bForward ? nStart : nStart - WINDOW;;) {
    int n = WINDOW;
    BOOL bLast = FALSE;
    if (bForward) {
      if (x + n >= last) {
        // This is 0 when the start is the last frame; no window is then searched.
        n = last - x;
        bLast = TRUE;
      }
    } else if (x <= 0) {
      n += x;
      x = 0;
      bLast = TRUE;
    }
    if (m_bShowProgress) {
      // No division by zero when the start is the last frame (or the first, backward).
      long long nSpan = bForward ? (long long)last - nStart : nStart;
      long long nDone = bForward ? (long long)x - nStart : (long long)nStart - x;
      progress.SetPercent(nSpan > 0 ? int(nDone * 100 / nSpan) : 100, TRUE);
      if (progress.IsCancelled()) {
        bCancelled = TRUE;
        break;
      }
    }
    int nResult = INT_MAX;
    if (n > 0) {
      ReadFrames16(*m_pFile, x, n, window.data());
      // The bound applies to the first window only; afterwards -1 admits every result from 0 up.
      // Results count away from the start, so the backward bound is mirrored.
      const int nLower = bFirst ? (bForward ? nBound - nStart : nStart - nBound) : -1;
      for (auto& pMatcher : m_matchers) {
        int r = pMatcher->Search(window.data(), n, bFirst, bLast, nLower, INT_MAX);
        // In both directions a smaller result lies nearer to the start.
        if (r >= 0) nResult = std::min(nResult, r);
      }
      bFirst = FALSE;
    }
    if (nResult != INT_MAX) {
      // Backward, start 1000, count 50 and result 101 give 849, the frame before the stretch
      // 850..899.
      nHit = bForward ? nStart + nResult : nStart - nCount - nResult;
      break;
    }
    if (bLast) break;
    x += bForward ? WINDOW : -WINDOW;
  }
  if (m_bShowProgress) progress.Close();
  // A cancelled search ends without the message.
  if (nHit < 0 && !bCancelled) ErrorBox("Pattern not found!");
  return nHit;
}
