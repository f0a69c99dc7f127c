/*
 * Draws a small waveform in a child window from arrays of minimums and maximums, filled in one of
 * two ways. SetSamples reads a stretch of a wave file, one entry per pixel column and channel, and
 * OnPaint then adds a cursor line at the current step. SetEnvelope condenses an array of samples
 * and shows a scroll bar when the result is wider than the window. m_nDataCount tells the two
 * apart: 0 for a file, above 0 for an array. The setters store state and invalidate, OnPaint does
 * the drawing, and a click that changes the step is sent to the parent as WM_MINIWAVE_POSITION.
 */
#include "fileui/MiniWave.h"

#include <algorithm>

#include "core/WaveFile.h"
#include "platform/user/Controls.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"

CString g_strMiniWaveClass;

namespace {

HBRUSH s_hbrBackground = nullptr;

CMiniWave* MakeMiniWave()
{
  return new CMiniWave;
}

}  // namespace

LRESULT CALLBACK MiniWaveWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<CMiniWave>(hWnd, nMsg, wParam, lParam, MakeMiniWave);
}

BOOL CMiniWave::RegisterClass()
{
  // A name that is not empty marks the class as registered, so repeated calls from Create cost
  // nothing.
  if (!g_strMiniWaveClass.IsEmpty()) return TRUE;
  if (!s_hbrBackground) s_hbrBackground = CreateSolidBrush(ChartColors[CHART_BACKGROUND]);
  return RegisterCustomClass(g_strMiniWaveClass, IDS_CLASS_MINIWAVE, CS_OWNDC | CS_HREDRAW | CS_VREDRAW,
                             MiniWaveWndProc, IDC_IBEAM, s_hbrBackground);
}

void CMiniWave::UnregisterClass()
{
  UnregisterCustomClass(g_strMiniWaveClass);
  if (s_hbrBackground) {
    DeleteObject(s_hbrBackground);
    // Cleared so that a later RegisterClass makes a new brush instead of using a deleted one.
    s_hbrBackground = nullptr;
  }
}

BOOL CMiniWave::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext*)
{
  if (!RegisterClass()) return FALSE;
  return CreateEx(0, g_strMiniWaveClass, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BEGIN_MESSAGE_MAP(CMiniWave, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CMiniWave::ShowScroll(BOOL bShow, int nMax)
{
  m_bScrollShown = bShow;
  // A hidden bar has the range 0 to 0, which makes OnHScroll hold the position at 0.
  m_nScrollMax = bShow ? nMax : 0;
  m_nScrollPos = 0;
  if (!m_hWnd) return;
  ::ShowScrollBar(m_hWnd, SB_HORZ, bShow);
  if (bShow) {
    ::SetScrollRange(m_hWnd, SB_HORZ, 0, nMax, FALSE);
    ::SetScrollPos(m_hWnd, SB_HORZ, 0, TRUE);
  }
}

int CMiniWave::OnCreate(LPCREATESTRUCT)
{
  if (Default() == -1) return -1;
  ShowScroll(FALSE, 0);
  return 0;
}

void CMiniWave::OnSize(UINT nType, int cx, int cy)
{
  m_nWidth = cx;
  m_nHeight = cy;
  Default();
}

// Both loaders need the current width, since the number of columns is the width less the two
// margins.
void CMiniWave::KeepSize()
{
  CRect rc;
  GetClientRect(&rc);
  m_nWidth = rc.Width();
  m_nHeight = rc.Height();
}

// Fits the frames a to b into the columns between the margins. A false before the arrays are
// assigned leaves the earlier picture in place; a failed read leaves nothing to draw.
bool CMiniWave::SetSamples(LPCSTR lpszPath, int a, int b)
{
  if (!m_hWnd) return false;
  KeepSize();
  const int c = m_nWidth - 2 * m_nHMargin;
  if (c < 1) return false;  // no room for a column
  // Opening for reading would create a missing file.
  CWaveFile file;
  if (!lpszPath || !FileExists(lpszPath) || !file.Open(lpszPath, DISKFILE_MODE_READ)) return false;
  const int nChannels = std::max<int>(1, file.Header().m_nChannels);
  // Entries are interleaved by channel. The zeros stand for silence in columns the read does not
  // fill.
  m_min.assign(size_t(m_nWidth) * size_t(std::max(2, nChannels)), 0);
  m_max.assign(m_min.size(), 0);
  if (b < a) b = a;
  // Frames per column, at least one (an empty stretch still draws).
  int t = int(std::max<long long>(1, ((long long)b - a + c - 1) / c));
  // Rounding t up makes the columns cover more than the stretch, and half the excess goes before
  // it. With a 1000, b 3000 and c 300, t is 7, the columns cover 2100 frames and u is 950; the
  // stretch then runs from column 7 to column 292.
  int u = int(a - ((long long)t * c + a - b) / 2);
  if (u < 0) u = 0;
  m_nFirstColumn = (a - u) / t;
  m_nLastColumn = (b - u) / t;
  int nDone = file.ReadEnvelope(u, c, t, m_min.data(), m_max.data(), FALSE);
  // With one frame per column the minimum and the maximum are the same sample.
  if (t == 1) m_max = m_min;
  file.Close();
  if (nDone < 0) {
    m_bHasData = FALSE;
    return false;
  }
  m_nStride = nChannels;
  m_nDataCount = 0;
  m_bHasData = TRUE;
  Invalidate(TRUE);
  return true;
}

// Each group of nFactor samples becomes one minimum and maximum pair; the last group may be
// shorter. Ten samples with a factor of 4 give the groups 0-3, 4-7 and 8-9, so m_nDataCount is 9 /
// 4 + 1 = 3.
int CMiniWave::SetEnvelope(const short* pSamples, int nCount, int nFactor)
{
  if (nFactor < 1) nFactor = 1;
  if (nCount < 0 || !pSamples) nCount = 0;
  m_min.assign(size_t(nCount), 0);
  m_max.assign(size_t(nCount), 0);
  if (nFactor == 1) {
    std::copy(pSamples, pSamples + nCount, m_min.begin());
    std::copy(pSamples, pSamples + nCount, m_max.begin());
    m_nDataCount = nCount;
  } else {
    for (int start = 0; start < nCount; start += nFactor) {
      short lo = 32767, hi = -32768;
      for (int i = start; i < std::min(nCount, start + nFactor); i++) {
        lo = std::min(lo, pSamples[i]);
        hi = std::max(hi, pSamples[i]);
      }
      m_min[size_t(start / nFactor)] = lo;
      m_max[size_t(start / nFactor)] = hi;
    }
    m_nDataCount = nCount > 0 ? (nCount - 1) / nFactor + 1 : 0;
  }
  if (m_hWnd) KeepSize();
  int cols = m_nWidth - 2 * m_nHMargin;
  if (cols > 0 && m_nDataCount > cols)
    ShowScroll(TRUE, m_nDataCount / cols);
  else
    ShowScroll(FALSE, 0);
  m_bHasData = nCount > 0;
  if (m_hWnd) Invalidate(TRUE);
  return 1;
}

// Spreads the steps evenly so that the first and the last fall on the edges of the stretch. With
// columns 7 to 292 and 11 steps, step 5 lies 7 + 285 * 5 / 10 = 149 pixels right of the margin.
int CMiniWave::LineX(int nStep) const
{
  int span = m_nLastColumn - m_nFirstColumn;
  int x = m_nHMargin + m_nFirstColumn;
  if (m_nSteps > 1) x += span * nStep / (m_nSteps - 1);
  return x;
}

void CMiniWave::InvalidateLine(int nStep, BOOL bErase)
{
  int x = LineX(nStep);
  // The right edge is exclusive, so the strip is three pixels wide with the line in the middle.
  RECT strip = {x - 1, m_nVMargin, x + 2, m_nHeight - m_nVMargin};
  InvalidateRect(&strip, bErase);
}

void CMiniWave::SetPosition(int nStep)
{
  if (!m_hWnd) {
    m_nPosition = nStep;
    return;
  }
  // The old strip must be invalidated before m_nPosition changes, because LineX finds it from the
  // step.
  InvalidateLine(m_nPosition, TRUE);
  m_nPosition = std::clamp(nStep, 0, std::max(0, m_nSteps - 1));
  InvalidateLine(m_nPosition, FALSE);
}

void CMiniWave::SetSteps(int nSteps)
{
  m_nSteps = nSteps;
  if (m_hWnd) Invalidate(FALSE);
}

// The gain is applied while painting, so the stored arrays stay as they were and need no
// reloading.
void CMiniWave::SetGain(int nGain)
{
  m_nGain = nGain;
  if (m_hWnd) Invalidate(TRUE);
}

void CMiniWave::OnPaint()
{
  CPaintDC dc(this);
  if (!m_bHasData) return;
  const int m = m_nHMargin, v = m_nVMargin, W = m_nWidth, H = m_nHeight;
  CPen fore(PS_SOLID, 0, ChartColors[CHART_FOREGROUND]);
  CBrush back(ChartColors[CHART_BACKGROUND]);
  CPen* pOldPen = dc.SelectObject(&fore);
  CBrush* pOldBrush = dc.SelectObject(&back);
  dc.Rectangle(0, 0, W, H);
  // Maps the 65536 sample values to the height between the margins. With H 110 and v 5, the sample
  // 32767 lands on row 5 and -32768 on row 105.
  const double s = double(H - 2 * v) / 65536.0;
  const int y0 = H / 2;
  const bool arrayMode = m_nDataCount > 0;
  const int cols = W - 2 * m;
  int nColumns = 0, start = 0, e = 0;
  if (arrayMode) {
    e = (cols - m_nDataCount) / 2;
    if (e >= 0) {
      nColumns = m_nDataCount;
    } else {
      e = 0;
      nColumns = std::max(0, cols);
      // The last position shows the final full screenful: 1000 entries in 300 columns start at 600
      // for position 2, but at 700 for position 3, where 900 would run past the end.
      start =
        (m_bScrollShown && m_nScrollPos >= m_nScrollMax) ? m_nDataCount - nColumns : m_nScrollPos * nColumns;
      start = std::clamp(start, 0, std::max(0, m_nDataCount - nColumns));
    }
  } else {
    nColumns = std::max(0, cols);
  }
  auto index = [&](int i) { return size_t(m_nChannel) + size_t(start + i) * size_t(std::max(1, m_nStride)); };
  const size_t size = std::min(m_min.size(), m_max.size());
  long long d = 0;
  // Shifts the middle of the value range to zero: -100 to 300 gives d = -100 and so -200 to 200.
  // An array is measured as a whole, not just its visible part, so scrolling does not move the
  // trace up or down.
  if (m_bCentred) {
    int lo = 32767, hi = -32768;
    int count = arrayMode ? m_nDataCount : nColumns;
    for (int i = 0; i < count; i++) {
      size_t k = size_t(m_nChannel) + size_t(i) * size_t(std::max(1, m_nStride));
      if (k >= size) break;
      lo = std::min<int>(lo, m_min[k]);
      hi = std::max<int>(hi, m_max[k]);
    }
    if (lo <= hi) d = -((long long)lo + hi) / 2;
  }
  if (arrayMode) {
    CPen grid(PS_SOLID, 0, ChartColors[CHART_GRID]);
    dc.SelectObject(&grid);
    dc.MoveTo(m + e, H / 2);
    dc.LineTo(m + e + nColumns, H / 2);
    dc.SelectObject(&fore);
  }
  auto toY = [&](int sample) {
    long long g = (long long)m_nGain * (d + sample);
    // Limits an amplified sample to the 16-bit range, which keeps the trace between the margins.
    g = std::clamp<long long>(g, -32768, 32767);
    return int(y0 - g * s);
  };
  int prevTop = 0, prevBottom = 0;
  for (int i = 0; i < nColumns; i++) {
    size_t k = index(i);
    if (k >= size) break;
    int x = m + e + i;
    int y1 = toY(m_min[k]), y2 = toY(m_max[k]);
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Joins neighbouring columns whose vertical strokes do not overlap, so that the trace has no
    // gaps. Rows grow downwards: after 20-30, a column at 40-50 is linked from row 30 to row 40.
    if (i > 0) {
      if (prevBottom < top) {
        dc.MoveTo(x - 1, prevBottom);
        dc.LineTo(x, top);
      } else if (bottom < prevTop) {
        dc.MoveTo(x - 1, prevTop);
        dc.LineTo(x, bottom);
      }
    }
    if (y1 != y2) {
      dc.SetPixel(x, y1, ChartColors[CHART_FOREGROUND]);
      dc.MoveTo(x, y1);
      dc.LineTo(x, y2);
    }
    // LineTo leaves out its end point, and a column with equal values has no line at all.
    dc.SetPixel(x, y2, ChartColors[CHART_FOREGROUND]);
    prevTop = top;
    prevBottom = bottom;
  }
  if (!arrayMode) {
    CPen cursor(PS_SOLID, 0, ChartColors[CHART_CURSOR]);
    dc.SelectObject(&cursor);
    int x = LineX(m_nPosition);
    dc.MoveTo(x, v);
    dc.LineTo(x, H - v);
    // A pen still selected when it goes out of scope could not be deleted.
    dc.SelectObject(pOldPen);
  }
  dc.SelectObject(pOldPen);
  dc.SelectObject(pOldBrush);
}

void CMiniWave::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_bClickable && m_bHasData) {
    int span = m_nLastColumn - m_nFirstColumn;
    // A stretch within one column has no steps to choose from.
    if (span > 0) {
      // Divides the stretch into m_nSteps equal zones: with 10 steps over 285 pixels, a click 100
      // pixels in gives 1000 / 285 = 3. A click on the right edge gives 10, which the clamp turns
      // into 9.
      int step = int((long long)m_nSteps * (point.x - m_nHMargin - m_nFirstColumn) / span);
      step = std::clamp(step, 0, std::max(0, m_nSteps - 1));
      int old = m_nPosition;
      SetPosition(step);
      // The parent hears only of a real change, compared after SetPosition has limited the step.
      if (m_nPosition != old) {
        PumpMessages();
        CWnd* pParent = GetParent();
        if (pParent) pParent->SendMessage(WM_MINIWAVE_POSITION, WPARAM(m_nPosition), 0);
      }
    }
  }
  Default();
}

void CMiniWave::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // SetPosition stops the step at either end. Unlike a click, this handler sends the parent no
  // WM_MINIWAVE_POSITION.
  if (nChar == VK_LEFT || nChar == VK_UP)
    SetPosition(m_nPosition - 1);
  else if (nChar == VK_RIGHT || nChar == VK_DOWN)
    SetPosition(m_nPosition + 1);
  else if (nChar == 'P')
    InfoBox("Play");
  Default();
}

void CMiniWave::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  // Positions are screenfuls, so an arrow moves by one whole width and a page by four.
  int pos = m_nScrollPos;
  switch (nSBCode) {
    case SB_LINELEFT:
      pos -= 1;
      break;
    case SB_LINERIGHT:
      pos += 1;
      break;
    case SB_PAGELEFT:
      pos -= 4;
      break;
    case SB_PAGERIGHT:
      pos += 4;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      pos = int(nPos);
      break;
    case SB_LEFT:
      pos = 0;
      break;
    case SB_RIGHT:
      pos = m_nScrollMax;
      break;
    default:
      break;
  }
  m_nScrollPos = std::clamp(pos, 0, m_nScrollMax);
  ::SetScrollPos(m_hWnd, SB_HORZ, m_nScrollPos, TRUE);
  Invalidate(TRUE);
  Default();
}
