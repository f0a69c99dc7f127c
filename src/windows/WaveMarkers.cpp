// Markers of the wave window: click markers A..P with their amplitudes, numbered markers, their
// drawing, Next / Previous marker and the commands that open the markers dialog.
#include "platform/afxwin/CmdUI.h"
#include "platform/gdi/Gdi.h"
#include "ui/ProgramState.h"
#include "ui/SharedFonts.h"
#include "windows/MarkersDlg.h"
#include "windows/WaveWnd.h"
#include "platform/gdi/SelectedObjects.h"

#include <climits>

namespace {
// Slots 0..15 carry the letters A..P.
const int kClickSlots = 16;
}  // namespace

// Stores any negative position as -1, the value for an unset marker. Only numbered markers are
// synchronized; a change to a click marker just repaints this window.
void CWaveWnd::SetMarker(int nPosition, int nValue, int nIndex, BOOL bClick)
{
  // This test must precede the casts to size_t, where -1 would turn into a huge index.
  if (nIndex < 0) return;
  if (bClick) {
    if (nIndex >= kClickSlots) return;
    m_markerPos[nIndex] = nPosition < 0 ? -1 : nPosition;
    // 1..32768 in 16 bits: 32768 is kept as the pattern 0x8000 and read back as its magnitude.
    m_markerValue[nIndex] = short(WORD(nValue));
    if (m_nHighestClickMarker < nIndex) m_nHighestClickMarker = nIndex;
  } else {
    // Setting index 4 in an empty list makes five entries, the first four of them -1, so skipped
    // numbers read as unset.
    if (size_t(nIndex) >= m_numberedMarkers.size()) m_numberedMarkers.resize(size_t(nIndex) + 1, -1);
    m_numberedMarkers[size_t(nIndex)] = nPosition < 0 ? -1 : nPosition;
  }
  if (m_hWnd) Invalidate();
  if (!bClick) Synchronize(syncMarkers);
}

int CWaveWnd::GetMarker(int nIndex, BOOL bClick)
{
  if (nIndex < 0) return -1;
  if (bClick) return nIndex < kClickSlots ? m_markerPos[nIndex] : -1;
  if (size_t(nIndex) >= m_numberedMarkers.size()) return -1;
  return m_numberedMarkers[size_t(nIndex)] < 0 ? -1 : m_numberedMarkers[size_t(nIndex)];
}

int CWaveWnd::GetMarkerValue(int nIndex, BOOL bClick)
{
  if (!bClick || nIndex < 0 || nIndex >= kClickSlots) return 0;
  // Widening to int comes first because 32768, stored as -32768, has no positive counterpart in a
  // short.
  int v = m_markerValue[nIndex];
  return v < 0 ? -v : v;
}

void CWaveWnd::RemoveMarker(int nIndex, BOOL bClick)
{
  if (nIndex < 0) return;
  if (bClick) {
    if (nIndex >= kClickSlots) return;
    m_markerPos[nIndex] = -1;
    m_nHighestClickMarker = -1;
    // The removed slot may have been the highest, so the search runs down from the top: with 0, 2
    // and 5 set, removing 5 leaves 2, and removing the last marker leaves -1.
    for (int i = kClickSlots - 1; i >= 0; --i)
      if (m_markerPos[i] != -1) {
        m_nHighestClickMarker = i;
        break;
      }
  } else {
    // The entry is blanked, not erased, so later markers keep their numbers. Only unset entries at
    // the end are dropped: {100, -1, 300} without its third marker shrinks to {100}.
    if (size_t(nIndex) < m_numberedMarkers.size()) {
      m_numberedMarkers[size_t(nIndex)] = -1;
      while (!m_numberedMarkers.empty() && m_numberedMarkers.back() == -1) m_numberedMarkers.pop_back();
    }
    m_nHighestSecondBank = -1;
    for (int i = 31; i >= kClickSlots; --i)
      if (m_markerPos[i] != -1) {
        m_nHighestSecondBank = i;
        break;
      }
    Synchronize(syncMarkers);
  }
  if (m_hWnd) Invalidate();
  UpdateOverview();
}

void CWaveWnd::DrawMarkers(CDC* pDC)
{
  CreateSharedFonts();
  CSelectedObjects selected(*pDC);
  selected.Select(g_fontSmall);
  UINT nOldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
  COLORREF crOldText = pDC->GetTextColor();
  int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const int nLimit = GetChartWidth();
  const int yBottom = m_nClientHeight - m_nBottomMargin - 2;
  auto draw = [&](int nPosition, COLORREF color, const CString& label) {
    if (nPosition < 0) return;
    // x counts from the left margin, so one range test drops markers scrolled out on either side;
    // the margin is added back for drawing.
    int x = SampleToPixel(nPosition) - m_nLeftMargin;
    if (x < 0 || x >= nLimit) return;
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, color);
    {
      CSelectedObjects line(*pDC);
      line.Select(pen);
      pDC->MoveTo(m_nLeftMargin + x, 2);
      pDC->LineTo(m_nLeftMargin + x, yBottom);
    }
    pDC->TextOut(m_nLeftMargin + x + 1, 5, label);
  };
  // The pen colour is passed with each marker, but the label colour has to be set on the DC before
  // each group.
  pDC->SetTextColor(ChartColors[CHART_CLICK_MARKER]);
  for (int i = 0; i <= m_nHighestClickMarker && i < kClickSlots; ++i)
    draw(m_markerPos[i], ChartColors[CHART_CLICK_MARKER], CString(char('A' + i)));
  pDC->SetTextColor(ChartColors[CHART_MARKER]);
  for (size_t i = 0; i < m_numberedMarkers.size(); ++i) {
    CString number;
    // Labels are the index plus one, so an unset entry leaves a gap in the numbers shown.
    number.Format("%d", int(i) + 1);
    draw(m_numberedMarkers[i], ChartColors[CHART_MARKER], number);
  }
  pDC->SetBkMode(nOldMode);
  pDC->SetTextColor(crOldText);
  pDC->SetTextAlign(nOldAlign);
}

// Looks through the numbered markers only; they are kept by number, not by position, so the whole
// list is searched.
void CWaveWnd::OnNextMarker()
{
  // The nearest marker at cursor + resolution or beyond: the next column's first sample.
  const long long threshold = (long long)m_nCursor + m_nResolution - 1;
  long long best = LLONG_MAX;
  int nTarget = -1;
  for (int pos : m_numberedMarkers) {
    if (pos < 0) continue;
    // With the cursor at 1000 and a resolution of 10 the threshold is 1009: a marker at 1009 gives
    // 0 and is passed over, one at 1010 gives 1 and qualifies.
    long long d = pos - threshold;
    if (d > 0 && d < best) {
      best = d;
      nTarget = pos;
    }
  }
  if (nTarget < 0) {
    ::MessageBeep(0);
    return;
  }
  SetCursor(nTarget, CursorMove::all);
}

// Unlike the search forward, this one measures from the cursor itself, so a marker one sample back
// counts even within the same pixel column.
void CWaveWnd::OnPreviousMarker()
{
  long long best = LLONG_MAX;
  int nTarget = -1;
  for (int pos : m_numberedMarkers) {
    if (pos < 0) continue;
    long long d = (long long)m_nCursor - pos;
    // A marker exactly at the cursor gives 0 and is skipped; otherwise repeating the command would
    // never move on.
    if (d > 0 && d < best) {
      best = d;
      nTarget = pos;
    }
  }
  if (nTarget < 0) {
    ::MessageBeep(0);
    return;
  }
  SetCursor(nTarget, CursorMove::all);
}

void CWaveWnd::OnSetRemoveMarkers()
{
  CMarkersDlg::Open(FALSE, this);
}

void CWaveWnd::OnSetRemoveClickMarkers()
{
  CMarkersDlg::Open(TRUE, this);
}

void CWaveWnd::OnUpdateMarkersDlg(CCmdUI* pCmdUI)
{
  // Both marker commands open the same dialog class, so an open dialog disables the item.
  pCmdUI->Enable(!CMarkersDlg::GetOpen());
}

void CWaveWnd::AttachMarkersDlg(CWaveWnd* pWnd)
{
  // Without an open dialog the call has no effect.
  if (CMarkersDlg* pDlg = CMarkersDlg::GetOpen()) pDlg->SetTarget(pWnd);
}
