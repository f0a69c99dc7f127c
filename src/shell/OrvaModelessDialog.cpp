/*
 * Binds tool windows to a chart by its window handle and keeps the main frame's list of them.
 * BroadcastActiveChild posts the new chart's handle, and OnActiveChildChanged turns it back into a
 * chart for SetActiveChild. UnbindModeless releases a chart from the tools that hold it, and
 * NotifyModelessSync calls OnSync where the mask has the feature's bit. The list holds plain
 * pointers and owns none of the tools.
 */
#include "shell/OrvaModelessDialog.h"

#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COrvaModelessDialog, CDialog)

BEGIN_MESSAGE_MAP(COrvaModelessDialog, COwnerDialog)
ON_MESSAGE(WM_ACTIVE_CHILD_CHANGED, OnActiveChildChanged)
END_MESSAGE_MAP()

int SyncRowBit(int nFeature)
{
  // Features 0 to 7 map straight to bits 0x1 to 0x80, so feature 4 gives 0x10.
  if (nFeature >= 0 && nFeature <= 7) return 1 << nFeature;
  if (nFeature == 8) return 0x4000;
  if (nFeature == syncAll) return 0x8000;
  return 0;
}

// A parent that is a chart is bound at once; with any other parent the tool starts without a
// chart.
COrvaModelessDialog::COrvaModelessDialog(UINT nIDTemplate, CWnd* pParent)
    : COwnerDialog(nIDTemplate, pParent, FALSE, 1, nullptr),
      m_hChart(dynamic_cast<CChartWnd*>(pParent) ? pParent->m_hWnd : nullptr),
      m_nTemplateId(nIDTemplate)
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->RegisterModeless(this);
}

COrvaModelessDialog::~COrvaModelessDialog()
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->UnregisterModeless(this);
}

void COrvaModelessDialog::SetActiveChild(CChartWnd* pChart)
{
  m_hChart = pChart ? pChart->m_hWnd : nullptr;
}

CChartWnd* COrvaModelessDialog::GetChart() const
{
  // The handle is looked up on every call, so no chart pointer is kept that could outlive its
  // chart.
  return CChartWnd::FromOpenHandle(m_hChart);
}

CWaveWnd* COrvaModelessDialog::GetWaveChart() const
{
  return dynamic_cast<CWaveWnd*>(GetChart());
}

void COrvaModelessDialog::OnOK()
{
  // Destroying the window ends in PostNcDestroy, which deletes this object: nothing may touch a
  // member after this call.
  DestroyWindow();
}

void COrvaModelessDialog::OnCancel()
{
  DestroyWindow();
}

LRESULT COrvaModelessDialog::OnActiveChildChanged(WPARAM wParam, LPARAM)
{
  // A later activation is already waiting: that one rebinds the tool.
  MSG msg;
  // The message being handled has already left the queue, so only a later one is found. Of three
  // waiting activations the first two return here and the third binds.
  if (::PeekMessageA(&msg, m_hWnd, WM_ACTIVE_CHILD_CHANGED, WM_ACTIVE_CHILD_CHANGED, PM_NOREMOVE)) return 0;
  // The chart is named by its handle: it may have gone, or be closing, by now.
  SetActiveChild(CChartWnd::FromOpenHandle(HWND(wParam)));
  return 0;
}

// ---------------------------------------------------------------- the frame's list

void CMainFrame::RegisterModeless(CWnd* pDialog)
{
  // A tool is listed once, however often it is registered.
  if (std::find(m_modeless.begin(), m_modeless.end(), pDialog) == m_modeless.end())
    m_modeless.push_back(pDialog);
}

void CMainFrame::UnregisterModeless(CWnd* pDialog)
{
  m_modeless.erase(std::remove(m_modeless.begin(), m_modeless.end(), pDialog), m_modeless.end());
}

CWnd* CMainFrame::FindModeless(const CRuntimeClass* pClass)
{
  for (CWnd* pTool : m_modeless)
    if (pTool->IsKindOf(pClass)) return pTool;
  return nullptr;
}

void CMainFrame::BroadcastActiveChild(CChartWnd* pChart)
{
  // The message is posted, not sent: no tool runs during the loop, so the list can be walked
  // without a copy. A tool registers in its constructor, before it has a window, hence the test of
  // m_hWnd.
  for (CWnd* pTool : m_modeless)
    if (pTool->m_hWnd)
      pTool->PostMessage(WM_ACTIVE_CHILD_CHANGED, WPARAM(pChart ? pChart->m_hWnd : nullptr), 0);
}

void CMainFrame::UnbindModeless(CChartWnd* pChart)
{
  // A tool may close itself while it is told.
  std::vector<CWnd*> tools = m_modeless;
  for (CWnd* pWnd : tools) {
    // A pointer in the copy may belong to a tool deleted meanwhile. Only its value is compared
    // here, before anything is read through it.
    if (std::find(m_modeless.begin(), m_modeless.end(), pWnd) == m_modeless.end()) continue;
    auto* pTool = dynamic_cast<COrvaModelessDialog*>(pWnd);
    if (pTool && pChart && pTool->GetChart() == pChart) pTool->SetActiveChild(nullptr);
  }
}

void CMainFrame::NotifyModelessSync(int nFeature)
{
  const int nBit = SyncRowBit(nFeature);
  if (!nBit) return;
  // A tool may close itself while it is told.
  std::vector<CWnd*> tools = m_modeless;
  for (CWnd* pWnd : tools) {
    if (std::find(m_modeless.begin(), m_modeless.end(), pWnd) == m_modeless.end()) continue;
    auto* pTool = dynamic_cast<COrvaModelessDialog*>(pWnd);
    // OnSync is called only with a live chart bound, so an override may count on GetChart at its
    // start.
    if (pTool && (pTool->GetSyncMask() & nBit) && pTool->GetChart()) pTool->OnSync(nFeature);
  }
}

void CMainFrame::DestroyAllModeless()
{
  while (!m_modeless.empty()) {
    // Destroying a tool normally deletes it, and its destructor shortens the list. The old size
    // shows whether that happened.
    const size_t nBefore = m_modeless.size();
    CWnd* pFirst = m_modeless.front();
    if (pFirst->m_hWnd) pFirst->DestroyWindow();
    // A tool that did not unregister itself must not keep the loop going.
    if (m_modeless.size() >= nBefore && !m_modeless.empty() && m_modeless.front() == pFirst)
      m_modeless.erase(m_modeless.begin());
  }
}
