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
  if (pChart->GetCursor() != nTarget) pChart->SetCursor(nTarget, TRUE, TRUE, TRUE);
  if (nFirst >= 0 && pChart->GetCursor() == nTarget && pChart->GetFirstVisible() != nFirst) {
    pChart->ScrollToSample(nFirst, 0);
    pChart->Invalidate();
  }
  pChart->SetImmediateLineUpdate(bImmediate);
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
  const BOOL bTime = m_bTimeSync;
  std::vector<CChartWnd*> others;
  for (CChartWnd* p : GetCharts())
    if (p != pChart) others.push_back(p);
  CSyncSwitchOff own(pChart);
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);

  // Cursor (and the first visible sample).
  if ((is(syncCursor) || nFeature == syncScroll) && active(syncCursor) &&
      !(bTime && nFeature == syncScroll)) {
    const int c = pChart->GetCursor(), f = pChart->GetFirstVisible();
    if (bTime) {
      // When one chart would have its cursor out of view, every chart is centred on the time.
      BOOL bOutside = FALSE;
      for (CChartWnd* q : others) {
        int s = ConvertSample(c, pChart, q);
        if (!q->IsSampleVisible(s) && s < q->GetLength()) {
          bOutside = TRUE;
          break;
        }
      }
      if (bOutside)
        for (CChartWnd* q : GetCharts()) {
          CSyncSwitchOff off(q);
          q->SetCursor(ConvertSample(c, pChart, q), FALSE, FALSE, TRUE);
          q->CenterOnCursor();
          q->UpdateInfoField(1);
          q->UpdateInfoField(3);
        }
    }
    for (CChartWnd* q : others) {
      CSyncSwitchOff off(q);
      q->SetSynchronising(TRUE);
      CopyCursor(q, bTime ? ConvertSample(c, pChart, q) : c, bTime ? -1 : f);
      q->UpdateWindow();
      q->SetSynchronising(FALSE);
    }
  }

  // Scrolling with time sync: the centres of the views meet at the same time.
  if (nFeature == syncScroll && bTime) {
    if (active(syncCursor)) {
      const int nHalf = pChart->GetVisibleWidth() / 2;
      const double m = double(pChart->GetFirstVisible()) + double(nHalf) * pChart->GetResolution();
      for (CChartWnd* q : others) {
        double ratio =
          pChart->GetSampleRate() > 0 ? double(q->GetSampleRate()) / pChart->GetSampleRate() : 1.0;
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
    return;
  }

  // Resolution.
  if (is(syncResolution) && active(syncResolution)) {
    const int r = pChart->GetResolution(), c = pChart->GetCursor(), f = pChart->GetFirstVisible();
    const BOOL bCentre = bTime && nFeature == syncResolution;
    if (bCentre) pChart->CenterOnCursor();
    for (CChartWnd* q : others) {
      if (q->GetResolution() == r) continue;
      CSyncSwitchOff off(q);
      q->ApplyResolution(r);
      if (active(syncCursor)) {
        if (bCentre) {
          q->CenterOnCursor();
        } else if (!bTime) {
          q->SetSynchronising(TRUE);
          CopyCursor(q, c, f);
          q->SetSynchronising(FALSE);
        }
      }
      q->UpdateWindow();
    }
  }

  // Offset and multiplier: the vertical view of the wave charts.
  if (pWave && is(syncOffset) && active(syncOffset)) {
    const int v = pWave->GetCenterValue();
    for (CChartWnd* q : others)
      if (auto* qw = dynamic_cast<CWaveWnd*>(q))
        if (qw->GetCenterValue() != v) {
          CSyncSwitchOff off(q);
          qw->CenterOnValue(v);
        }
  }
  if (pWave && is(syncMultiplier) && active(syncMultiplier)) {
    const int z = pWave->GetVerticalZoom();
    for (CChartWnd* q : others)
      if (auto* qw = dynamic_cast<CWaveWnd*>(q))
        if (qw->GetVerticalZoom() != z) {
          CSyncSwitchOff off(q);
          qw->SetVerticalZoom(z);
        }
  }

  // Block.
  if (is(syncBlock) && active(syncBlock)) {
    int a, b;
    pChart->GetBlock(a, b);
    for (CChartWnd* q : others) {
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
      int qa = bTime ? ConvertSample(a, pChart, q) : a, qb = bTime ? ConvertSample(b, pChart, q) : b;
      int ca, cb;
      q->GetBlock(ca, cb);
      if (ca != qa || cb != qb) q->SetBlock(qa, qb, TRUE, TRUE);
    }
  }

  // Info bar.
  if (is(syncInfoBar) && active(syncInfoBar))
    for (CChartWnd* q : others)
      if (q->IsInfoBarShown() != pChart->IsInfoBarShown()) {
        CSyncSwitchOff off(q);
        q->SetInfoBarShown(pChart->IsInfoBarShown());
      }

  // Channel view.
  if (is(syncChannelView) && active(syncChannelView)) {
    const WORD view = WORD(pChart->GetChannelView());
    for (CChartWnd* q : others)
      if (WORD(q->GetChannelView()) != view) {
        CSyncSwitchOff off(q);
        q->SetChannelView(view, FALSE);
      }
  }

  // Numbered markers of the wave charts.
  if (pWave && is(syncMarkers) && active(syncMarkers)) {
    const std::vector<int> markers = pWave->GetNumberedMarkers();
    for (CChartWnd* q : others) {
      auto* qw = dynamic_cast<CWaveWnd*>(q);
      if (!qw) continue;
      CSyncSwitchOff off(q);
      for (size_t i = 0; i < markers.size(); ++i) {
        int m = markers[i] >= 0 && bTime ? ConvertSample(markers[i], pChart, q) : markers[i];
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
