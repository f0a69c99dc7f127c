// The main frame's button bar and overview strip: made with the frame, laid out at the top of its
// client area and fed by the charts through the chart host.
#include "shell/ButtonBar.h"
#include "shell/MainFrame.h"
#include "shell/OverviewStrip.h"
#include "windows/ChartWnd.h"

#include <algorithm>

namespace {

// Owns two child windows at the top of the frame, the button bar and the overview strip directly
// below it. CreateBars keeps a pointer only when its window could be made, so null means absent,
// and the later methods test the pointer, mostly with the window handle, before they use it.
// LayoutBars turns a client width into the height taken, at most 26 + 15 = 41 pixels. The overview
// setters hand ranges and markers straight to the strip, and the frame keeps no copy of them.
enum { kBarWidth = 630, kBarHeight = 26, kStripHeight = 15, kStripId = 0xE820 };

}  // namespace

void CMainFrame::CreateBars()
{
  auto* pBar = new CButtonBar;
  if (pBar->Create(IDD_BUTTON_BAR, this)) {
    m_pButtonBar = pBar;
    pBar->SetWindowPos(nullptr, 0, 0, kBarWidth, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    pBar->ShowWindow(SW_SHOW);
    pBar->UpdateFromChild(nullptr);
  } else {
    delete pBar;
  }
  CRect client;
  GetClientRect(&client);
  auto* pStrip = new COverviewStrip;
  // Without a bar the strip moves up to the top edge, so y is 26 or 0.
  const int y = m_pButtonBar ? kBarHeight : 0;
  if (pStrip->Create("Progress", WS_CHILD | WS_VISIBLE, CRect(0, y, client.Width(), y + kStripHeight), this,
                     kStripId))
    m_pOverview = pStrip;
  else
    delete pStrip;
  m_nStripTop = y;
  m_nStripHeight = m_pOverview ? kStripHeight : 0;
}

void CMainFrame::DestroyBars()
{
  if (m_pButtonBar) {
    // The window goes before the object that handles its messages. The handle test covers a window
    // that has already been destroyed.
    if (m_pButtonBar->m_hWnd) m_pButtonBar->DestroyWindow();
    delete m_pButtonBar;
    m_pButtonBar = nullptr;
  }
  if (m_pOverview) {
    if (m_pOverview->m_hWnd) m_pOverview->DestroyWindow();
    delete m_pOverview;
    m_pOverview = nullptr;
  }
  m_nStripHeight = 0;
}

// Returns the height left for the bars. With cx = 1000 the bar is 1000 wide; with cx = 400 it
// stays at 630 and the frame cuts it off.
int CMainFrame::LayoutBars(int cx)
{
  const int nBar = m_pButtonBar && m_pButtonBar->m_hWnd ? kBarHeight : 0;
  // The bar's face runs across the whole frame; its controls keep their places at the left.
  if (nBar)
    m_pButtonBar->SetWindowPos(nullptr, 0, 0, std::max<int>(kBarWidth, cx), kBarHeight,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pOverview && m_pOverview->m_hWnd) {
    m_pOverview->SetWindowPos(nullptr, 0, nBar, cx, kStripHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    m_nStripTop = nBar;
    m_nStripHeight = kStripHeight;
  }
  return nBar + m_nStripHeight;
}

CWnd* CMainFrame::GetButtonBar()
{
  return m_pButtonBar && m_pButtonBar->m_hWnd ? m_pButtonBar : nullptr;
}

void CMainFrame::UpdateButtonBar(CChartWnd* pChart)
{
  if (m_pButtonBar) m_pButtonBar->UpdateFromChild(pChart);
}

void CMainFrame::LockButtonBar(BOOL bLock)
{
  if (m_pButtonBar) m_pButtonBar->LockCount(bLock);
}

// A null chart empties the strip, which then shows neither range nor texts.
void CMainFrame::ShowChartInOverview(CChartWnd* pChart)
{
  COverviewStrip* pStrip = m_pOverview;
  if (!pStrip || !pStrip->m_hWnd) return;
  // The marks belong to the chart that was active; a wave window puts its own back.
  for (int i = 0; i < COverviewStrip::clickMarkerSlots; ++i) pStrip->SetClickMarkerSlot(-1, i);
  pStrip->TruncateNumberedMarkers(0);
  pStrip->SetFrameRange(-1, -1);
  if (pChart) {
    const int nFirst = pChart->GetFirstSample(), nLast = pChart->GetLastSample();
    pStrip->SetLength(nFirst, nLast);
    pStrip->SetTexts(pChart->FormatTime(nFirst), pChart->FormatTime(nLast));
  } else {
    pStrip->SetSelection(0, 0);
    pStrip->SetVisibleRange(0, 0);
    pStrip->SetTexts("", "");
    pStrip->SetLength(0, 0);
  }
}

void CMainFrame::SetOverview(int nFirst, int nLast, int nPosition, int nSelA, int nSelB)
{
  if (!m_pOverview || !m_pOverview->m_hWnd) return;
  m_pOverview->SetVisibleRange(nFirst, nLast);
  m_pOverview->SetPosition(nPosition);
  m_pOverview->SetSelection(nSelA, nSelB);
}

// A null pClickMarkers8 clears the eight slots with -1. Truncating comes first, so going from five
// numbered markers to three leaves none of the old ones beyond index 2.
void CMainFrame::SetOverviewMarkers(const int* pClickMarkers8, int nNumbered, const int* pNumbered,
                                    int nFrameFirst, int nFrameLast)
{
  if (!m_pOverview || !m_pOverview->m_hWnd) return;
  for (int i = 0; i < 8; ++i) m_pOverview->SetClickMarkerSlot(pClickMarkers8 ? pClickMarkers8[i] : -1, i);
  m_pOverview->TruncateNumberedMarkers(nNumbered);
  for (int i = 0; i < nNumbered && pNumbered; ++i) m_pOverview->SetNumberedMarker(pNumbered[i], i);
  m_pOverview->SetFrameRange(nFrameFirst, nFrameLast);
}

void CMainFrame::SetPlayMark(int nPosition)
{
  if (!m_pOverview || !m_pOverview->m_hWnd) return;
  m_pOverview->SetPosition(nPosition);
  // Paints at once instead of waiting for the message queue to run empty, so the mark keeps up
  // with the playing.
  m_pOverview->UpdateWindow();
}
