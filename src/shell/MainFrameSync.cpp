// View synchronisation: the frame copies the changed part of one chart's view into every other
// chart, by sample numbers or, with time sync, by times.
#include "shell/MainFrame.h"
#include "shell/SynchronizationDlg.h"
#include "windows/ChartWnd.h"
#include "windows/WaveWnd.h"

#include <cmath>
#include <climits>

namespace {

// Turns a chart's synchronisation switch off for the time the frame changes it.
class CSyncSwitchOff {
 public:
  explicit CSyncSwitchOff(CChartWnd* pChart) : m_pChart(pChart), m_bSaved(pChart->IsSyncOn())
  {
    pChart->SetSyncOn(FALSE);
  }
  ~CSyncSwitchOff() { m_pChart->SetSyncOn(m_bSaved); }
  CSyncSwitchOff(const CSyncSwitchOff&) = delete;
  CSyncSwitchOff& operator=(const CSyncSwitchOff&) = delete;

 private:
  CChartWnd* m_pChart;
  BOOL m_bSaved;
};

// A sample of one chart carried to another through its time (rates compared in double, so that
// 44100 and 22050 give exactly one half).
int ConvertSample(int nSample, CChartWnd* pFrom, CChartWnd* pTo)
{
  int nFromRate = pFrom->GetSampleRate(), nToRate = pTo->GetSampleRate();
  if (nFromRate <= 0 || nToRate <= 0 || nFromRate == nToRate) return nSample;
  double v = double(nSample) * double(nToRate) / double(nFromRate);
  return int(std::max<double>(INT_MIN, std::min<double>(INT_MAX, std::floor(v))));
}

// Puts the chart's cursor on the sample and, when it got there, scrolls it to the first visible
// sample (nFirst < 0: no scrolling); the cursor line is drawn with the window's next update.
void CopyCursor(CChartWnd* pChart, int nTarget, int nFirst)
{
  BOOL bImmediate = pChart->IsImmediateLineUpdate();
  pChart->SetImmediateLineUpdate(FALSE);
  if (pChart->GetCursor() != nTarget) pChart->SetCursor(nTarget, CursorMove::all);
  if (nFirst >= 0 && pChart->GetCursor() == nTarget && pChart->GetFirstVisible() != nFirst) {
    pChart->ScrollToSample(nFirst, 0);
    pChart->Invalidate();
  }
  pChart->SetImmediateLineUpdate(bImmediate);
}

// The chart whose view changed and the charts that follow it.
struct SyncSource {
  CChartWnd* pChart;
  std::vector<CChartWnd*> others;
  BOOL bTime;
  // The sample of the source chart carried to another chart (through its time with time sync).
  int To(int nSample, CChartWnd* q) const { return bTime ? ConvertSample(nSample, pChart, q) : nSample; }
};

// The cursor (and the first visible sample); with time sync, when one chart would have its cursor
// out of view, every chart is centred on the time.
void SyncCursor(const SyncSource& src, const std::vector<CChartWnd*>& all)
{
  CChartWnd* pChart = src.pChart;
  const int c = pChart->GetCursor(), f = pChart->GetFirstVisible();
  if (src.bTime) {
    BOOL bOutside = FALSE;
    for (CChartWnd* q : src.others) {
      int s = ConvertSample(c, pChart, q);
      if (!q->IsSampleVisible(s) && s < q->GetLength()) {
        bOutside = TRUE;
        break;
      }
    }
    if (bOutside)
      for (CChartWnd* q : all) {
        CSyncSwitchOff off(q);
        q->SetCursor(ConvertSample(c, pChart, q), CursorMove::snap);
        q->CenterOnCursor();
        q->UpdateInfoField(1);
        q->UpdateInfoField(3);
      }
  }
  for (CChartWnd* q : src.others) {
    CSyncSwitchOff off(q);
    q->SetSynchronising(TRUE);
    CopyCursor(q, src.To(c, q), src.bTime ? -1 : f);
    q->UpdateWindow();
    q->SetSynchronising(FALSE);
  }
}

// Scrolling with time sync: the centres of the views meet at the same time.
void SyncScrollByTime(const SyncSource& src)
{
  CChartWnd* pChart = src.pChart;
  const int nHalf = pChart->GetVisibleWidth() / 2;
  const double m = double(pChart->GetFirstVisible()) + double(nHalf) * pChart->GetResolution();
  for (CChartWnd* q : src.others) {
    double ratio = pChart->GetSampleRate() > 0 ? double(q->GetSampleRate()) / pChart->GetSampleRate() : 1.0;
    double target = ratio * m - double(q->GetVisibleWidth() / 2) * q->GetResolution();
    int nTarget = int(std::max<double>(INT_MIN, std::min<double>(INT_MAX, target)));
    if (nTarget == q->GetFirstVisible()) continue;
    CSyncSwitchOff off(q);
    BOOL bImmediate = q->IsImmediateLineUpdate();
    q->SetImmediateLineUpdate(FALSE);
    q->ScrollToSample(nTarget, 0);
    q->Invalidate();
    q->SetImmediateLineUpdate(bImmediate);
  }
}

// The resolution; bCentre centres every chart on its cursor, bCursor carries the cursor along.
void SyncResolution(const SyncSource& src, BOOL bCentre, BOOL bCursor)
{
  CChartWnd* pChart = src.pChart;
  const int r = pChart->GetResolution(), c = pChart->GetCursor(), f = pChart->GetFirstVisible();
  if (bCentre) pChart->CenterOnCursor();
  for (CChartWnd* q : src.others) {
    if (q->GetResolution() == r) continue;
    CSyncSwitchOff off(q);
    q->ApplyResolution(r);
    if (bCursor) {
      if (bCentre) {
        q->CenterOnCursor();
      } else if (!src.bTime) {
        q->SetSynchronising(TRUE);
        CopyCursor(q, c, f);
        q->SetSynchronising(FALSE);
      }
    }
    q->UpdateWindow();
  }
}

// The vertical view of the wave charts: a value read from each and the change that sets it.
template <class Get, class Set>
void SyncWaveValue(const SyncSource& src, CWaveWnd* pWave, Get get, Set set)
{
  const int v = get(pWave);
  for (CChartWnd* q : src.others)
    if (auto* qw = dynamic_cast<CWaveWnd*>(q))
      if (get(qw) != v) {
        CSyncSwitchOff off(q);
        set(qw, v);
      }
}

void SyncBlock(const SyncSource& src)
{
  int a, b;
  src.pChart->GetBlock(a, b);
  for (CChartWnd* q : src.others) {
    CSyncSwitchOff off(q);
    if (a == -1) {
      if (q->HasBlock()) {
        CRect rect;
        BOOL bRect = q->GetBlockRect(rect);
        q->ClearBlock();
        if (bRect) q->InvalidateRect(&rect, TRUE);
      }
      continue;
    }
    int qa = src.To(a, q), qb = src.To(b, q);
    int ca, cb;
    q->GetBlock(ca, cb);
    if (ca != qa || cb != qb) q->SetBlock(qa, qb, Redraw::yes);
  }
}

void SyncInfoBar(const SyncSource& src)
{
  for (CChartWnd* q : src.others)
    if (q->IsInfoBarShown() != src.pChart->IsInfoBarShown()) {
      CSyncSwitchOff off(q);
      q->SetInfoBarShown(src.pChart->IsInfoBarShown());
    }
}

void SyncChannelView(const SyncSource& src)
{
  const WORD view = WORD(src.pChart->GetChannelView());
  for (CChartWnd* q : src.others)
    if (WORD(q->GetChannelView()) != view) {
      CSyncSwitchOff off(q);
      q->SetChannelView(view, FALSE);
    }
}

// The numbered markers of the wave charts.
void SyncMarkers(const SyncSource& src, CWaveWnd* pWave)
{
  const std::vector<int> markers = pWave->GetNumberedMarkers();
  for (CChartWnd* q : src.others) {
    auto* qw = dynamic_cast<CWaveWnd*>(q);
    if (!qw) continue;
    CSyncSwitchOff off(q);
    for (size_t i = 0; i < markers.size(); ++i) {
      int m = markers[i] >= 0 ? src.To(markers[i], q) : markers[i];
      int qm = qw->GetMarker(int(i), FALSE);
      // A marker at sample 0 is a marker like any other and goes too.
      if (m < 0 && qm >= 0)
        qw->RemoveMarker(int(i), FALSE);
      else if (m >= 0 && m != qm)
        qw->SetMarker(m, 0, int(i), FALSE);
    }
    std::vector<int>& own = qw->GetNumberedMarkers();
    if (own.size() != markers.size()) {
      own.resize(markers.size(), -1);
      qw->Invalidate();
      qw->UpdateOverview();
    }
  }
}

}  // namespace

BOOL CMainFrame::IsSyncEnabled(int nRow)
{
  return nRow >= 0 && nRow < SYNC_ROWS && (m_wSyncFlags & g_syncRows[nRow].wBit) != 0;
}

BOOL CMainFrame::IsResolutionSynced()
{
  // While a file is being opened the flags are parked in the saved word.
  WORD w = m_wSyncFlags ? m_wSyncFlags : m_wSavedSyncFlags;
  if (m_nWaveWindows + m_nBinaryWindows <= 0 || (w & SYNC_NONE)) return FALSE;
  return (w & (SYNC_FULL | g_syncRows[syncResolution].wBit)) != 0;
}

void CMainFrame::Synchronize(CChartWnd* pChart, int nFeature)
{
  // The tools hear of cursor and block changes even when the charts are not synchronised.
  NotifyModelessSync(nFeature);
  const WORD w = m_wSyncFlags;
  if (w & SYNC_NONE) return;
  if (!pChart) pChart = GetActiveChart();
  if (!pChart || !pChart->m_hWnd) return;
  auto active = [w](int nRow) { return (w & (g_syncRows[nRow].wBit | SYNC_FULL)) != 0; };
  auto is = [nFeature](int nRow) { return nFeature == nRow || nFeature == syncAll; };
  SyncSource src = {pChart, {}, m_bTimeSync};
  for (CChartWnd* p : GetCharts())
    if (p != pChart) src.others.push_back(p);
  CSyncSwitchOff own(pChart);
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);

  const BOOL bScroll = nFeature == syncScroll;
  if ((is(syncCursor) || bScroll) && active(syncCursor) && !(src.bTime && bScroll))
    SyncCursor(src, GetCharts());
  if (bScroll && src.bTime) {
    if (active(syncCursor)) SyncScrollByTime(src);
    return;
  }
  if (is(syncResolution) && active(syncResolution))
    SyncResolution(src, src.bTime && nFeature == syncResolution, active(syncCursor));
  if (pWave && is(syncOffset) && active(syncOffset))
    SyncWaveValue(
      src, pWave, [](CWaveWnd* p) { return p->GetCenterValue(); },
      [](CWaveWnd* p, int v) { p->CenterOnValue(v); });
  if (pWave && is(syncMultiplier) && active(syncMultiplier))
    SyncWaveValue(
      src, pWave, [](CWaveWnd* p) { return p->GetVerticalZoom(); },
      [](CWaveWnd* p, int v) { p->SetVerticalZoom(v); });
  if (is(syncBlock) && active(syncBlock)) SyncBlock(src);
  if (is(syncInfoBar) && active(syncInfoBar)) SyncInfoBar(src);
  if (is(syncChannelView) && active(syncChannelView)) SyncChannelView(src);
  if (pWave && is(syncMarkers) && active(syncMarkers)) SyncMarkers(src, pWave);
}

void CMainFrame::OnSyncToggle(UINT nID)
{
  for (int i = 0; i < SYNC_FEATURE_ROWS; ++i)
    if (g_syncRows[i].nCommand == nID) {
      m_wSyncFlags ^= g_syncRows[i].wBit;
      Synchronize(nullptr, i);
      UpdateButtonBar(GetActiveChart());
      return;
    }
}

void CMainFrame::OnSyncDialog()
{
  CSynchronizationDlg dlg(m_wSyncFlags, this);
  if (dlg.DoModal() != IDOK) return;
  m_wSyncFlags = dlg.m_wFlags;
  Synchronize(nullptr, syncAll);
  UpdateButtonBar(GetActiveChart());
}
