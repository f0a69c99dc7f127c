// The main frame's window arrangement: Tile, Cascade, Arrange icons and the program's own Strip
// layout (detection charts stacked at the bottom, wave charts sharing the rest), with its fallback
// to columns.
#include "shell/MainFrame.h"
#include "ui/MessagePump.h"
#include "windows/ChartWnd.h"
#include "windows/WaveWnd.h"

#include <algorithm>

namespace {

enum { maxArranged = 99 };

// Replaces the last three characters, so names that differ only there share one key: "song.raw"
// and "song.wav" both give "song.WAV". Shorter names stay as they are.
CString WaveSortKey(CChartWnd* pChart)
{
  CString s = pChart->GetPathName();
  if (s.GetLength() >= 3) s = s.Left(s.GetLength() - 3) + "WAV";
  return s;
}

BOOL IsRaw(CChartWnd* pChart)
{
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);
  return pWave && pWave->IsRawFile();
}

// Negative when a comes first.
int CompareCharts(CChartWnd* a, CChartWnd* b, BOOL bForStrip)
{
  BOOL aMin = a->IsIconic(), bMin = b->IsIconic();
  // Icons sort behind every open chart, whatever their kind or name.
  if (aMin != bMin) return aMin ? 1 : -1;
  char ka = a->GetKind(), kb = b->GetKind();
  if (ka != kb) return ka == 'W' ? -1 : 1;
  if (ka != 'W') {
    // Reversed because StripWindows stacks detection charts from the bottom up: "b.det" sorts
    // before "a.det", takes the lowest place, and the names then read downwards in order.
    if (bForStrip) return -a->GetPathName().CompareNoCase(b->GetPathName());
    return a->GetPathName().Compare(b->GetPathName());
  }
  int n = WaveSortKey(a).CompareNoCase(WaveSortKey(b));
  if (n != 0) return n;
  // With equal keys the raw file follows the other one: 0 - 1 is negative when only b is raw.
  return int(IsRaw(a)) - int(IsRaw(b));
}

}  // namespace

void CMainFrame::OrderCharts(BOOL bForStrip)
{
  std::vector<CChartWnd*> charts = GetCharts();
  // Charts past the limit are not sorted; they end up behind the arranged ones.
  if (charts.size() > maxArranged) charts.resize(maxArranged);
  std::stable_sort(charts.begin(), charts.end(),
                   [&](CChartWnd* a, CChartWnd* b) { return CompareCharts(a, b, bForStrip) < 0; });
  const CWnd* pAfter = &wndTop;
  // Each chart goes directly behind the previous one, so the window order becomes the sorted
  // order.
  for (CChartWnd* pChart : charts) {
    pChart->SetWindowPos(pAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    pAfter = pChart;
  }
  PumpMessages();
}

void CMainFrame::RaiseActiveChart()
{
  CChartWnd* pActive = GetActiveChart();
  if (pActive && ::IsWindow(pActive->m_hWnd) && !pActive->IsIconic())
    pActive->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CMainFrame::OnWindowTile()
{
  TileWindows();
}

void CMainFrame::TileWindows()
{
  INT_PTR nSaved = m_nRedrawToken;
  SetRedraw(1);
  OrderCharts(FALSE);
  MDITile(MDITILE_HORIZONTAL);
  // Must follow the tiling: raised earlier, the active chart would break the order OrderCharts has
  // just set.
  RaiseActiveChart();
  SetRedraw(nSaved);
}

void CMainFrame::OnWindowCascade()
{
  INT_PTR nSaved = m_nRedrawToken;
  SetRedraw(1);
  MDICascade(MDITILE_SKIPDISABLED);
  RaiseActiveChart();
  SetRedraw(nSaved);
}

void CMainFrame::OnWindowArrange()
{
  INT_PTR nSaved = m_nRedrawToken;
  SetRedraw(1);
  MDIIconArrange();
  SetRedraw(nSaved);
}

void CMainFrame::OnWindowStrip()
{
  StripWindows();
}

void CMainFrame::StripWindows()
{
  if (!m_hWndMDIClient) return;
  CChartWnd* pActive = GetActiveChart();
  if (pActive && pActive->IsZoomed()) MDIRestore(pActive);
  INT_PTR nSaved = m_nRedrawToken;
  SetRedraw(1);
  CRect client;
  ::GetClientRect(m_hWndMDIClient, &client);
  std::vector<CChartWnd*> charts = GetCharts();
  // Icons keep their row at the bottom free, as Tile leaves it.
  const BOOL bIcons = std::any_of(charts.begin(), charts.end(), [](CChartWnd* p) { return p->IsIconic(); });
  const int W = client.Width(), H = client.Height() - (bIcons ? ::GetSystemMetrics(SM_CYMINIMIZED) + 2 : 0);
  OrderCharts(TRUE);
  // Read again, since OrderCharts changed the window order that the placing below follows.
  charts = GetCharts();

  int nSum = 0;
  for (CChartWnd* pChart : charts)
    if (!pChart->IsIconic()) nSum += pChart->GetMinTrackHeight();
  PumpMessages();

  // Strips need every open chart's minimum height to fit with room to spare; an exact fit already
  // goes to columns.
  BOOL bColumns = nSum >= H;
  int nLeft = H;
  const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  if (!bColumns) {
    for (CChartWnd* pChart : charts) {
      if (pChart->GetKind() != 'B') continue;
      if (nLeft <= 0) {
        bColumns = TRUE;
        break;
      }
      if (pChart->IsIconic()) continue;
      int h = pChart->GetMinTrackHeight();
      nLeft -= h;
      pChart->SetWindowPos(nullptr, 0, nLeft, W, h, nFlags);
    }
  }
  if (!bColumns) {
    std::vector<CChartWnd*> waves;
    for (CChartWnd* pChart : charts)
      if (pChart->GetKind() == 'W' && !pChart->IsIconic()) waves.push_back(pChart);
    if (!waves.empty()) {
      // With H 600 and one detection chart 100 high, nLeft is 500; three wave charts get 166 each,
      // at 0, 166 and 332, and the remainder of 2 stays empty.
      int nShare = nLeft / int(waves.size());
      if (waves.front()->GetMinTrackHeight() > nShare) {
        bColumns = TRUE;
      } else {
        int y = 0;
        for (CChartWnd* pChart : waves) {
          pChart->SetWindowPos(nullptr, 0, y, W, nShare, nFlags);
          y += nShare;
        }
      }
    }
  }
  // Detection charts may already have been moved by now; the column layout places every open chart
  // afresh.
  if (bColumns) ArrangeInColumns(W, H);
  m_nStripTop = 0;
  // -99 records that the strip layout gave way to columns; otherwise this is the height used,
  // without the icon row.
  m_nStripHeight = bColumns ? -99 : H;
  RaiseActiveChart();
  SetRedraw(nSaved);
}

void CMainFrame::ArrangeInColumns(int W, int H)
{
  OrderCharts(FALSE);
  std::vector<CChartWnd*> shown;
  for (CChartWnd* pChart : GetCharts())
    if (!pChart->IsIconic()) shown.push_back(pChart);
  int n = int(shown.size());
  if (n == 0) return;
  int hWave = 0, hDet = 0;
  if (CChartWnd* p = FindFirstWaveWnd()) hWave = p->GetMinTrackHeight();
  if (CChartWnd* p = FindFirstBinaryWnd()) hDet = p->GetMinTrackHeight();
  int hMin = std::max(hWave, hDet);
  // Too little to make columns of: the system's vertical tiling.
  int nRows = hMin > 0 ? H / hMin : 0;
  // The last test below catches a single row, where nPerRow equals n; a zero nPerRow means the
  // charts don't fill one column.
  int nPerRow = nRows > 0 ? n / nRows : 0;
  if (nRows < 1 || nPerRow == 0 || W / nPerRow < 200 || n < nPerRow + 1) {
    MDITile(MDITILE_VERTICAL);
    return;
  }
  int nColumns = nPerRow + 1;
  int nWidth = W / nColumns;
  int k = 0;
  for (int j = 0; j < nColumns && k < n; ++j) {
    // The first n % nColumns columns take one chart more. With H 600, hMin 150 and 7 charts there
    // are 4 rows and 2 columns: 4 charts of height 150, then 3 of height 200.
    int nInColumn = std::max(1, n / nColumns + (j < n % nColumns ? 1 : 0));
    int h = H / nInColumn;
    for (int i = 0; i < nInColumn && k < n; ++i, ++k)
      shown[k]->SetWindowPos(nullptr, j * nWidth, i * h, nWidth, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
