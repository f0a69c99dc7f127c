/*
 * Lets the user pick, edit and run filters held in one document, which each form loads from the
 * store on construction and, except in the browser, writes back before it closes. Clicks arrive in
 * OnCommand, which uses kCommands or handles them itself; FillFilterCombo and UpdateInfo then
 * bring the controls into line with the document. A run goes through PrepareRun, then the filter,
 * which gets this dialog as its owner for progress and stopping, then EndRun. A TRUE from
 * PrepareRun must be followed by EndRun, or the controls stay disabled. Forms replace one another
 * through g_forms and commands posted to the main window.
 */
#include "filterbuilder/FilterBuilderDlg.h"

#include <algorithm>
#include <map>

#include "filterbuilder/BuilderControl.h"
#include "filterbuilder/FilterBuilderView.h"
#include "filterbuilder/FilterKinds.h"
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/GdiObject.h"
#include "platform/afxwin/WinApp.h"
#include "shell/MainFrame.h"
#include "ui/EqPresetNameDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

namespace {

// Kept outside the dialog because a form pushes itself here while closing, and a later form, a
// different object, pops it.
std::vector<int> g_forms;  // the back stack of forms

struct MODEBUTTON {
  int nId;
  int nNormal;
  int nChecked;
};
// The index is the mode number held in m_nToolMode: 0 Modify, 1 Insert, 2 Remove. OnCommand maps
// the button ids to the same numbers, so the rows must keep this order.
const MODEBUTTON kModes[3] = {
  {IDC_FB_MODIFY, 333, 337}, {IDC_FB_INSERT, 334, 336}, {IDC_FB_REMOVE_MODE, 335, 338}};

// Controls a run disables; besides those of the run forms, every control that edits a filter.
const int kRunDisabled[] = {IDC_FB_INFO,
                            IDC_FB_FILTERS,
                            IDC_FB_WINDOW,
                            IDC_FB_BLOCK,
                            IDC_FB_CHANGE,
                            IDC_FB_TEST,
                            IDC_FB_FILTER_BUILDER,
                            IDOK,
                            IDC_AUDITION_SECONDS,
                            IDC_OVERVIEW_STRIP,
                            IDC_PLAY_SOURCE,
                            IDC_PLAY_RESULT,
                            IDC_FB_ALL,
                            IDC_FB_NEW,
                            IDC_FB_COPY,
                            IDC_FB_RENAME,
                            IDC_FB_REMOVE,
                            IDC_FB_INSERT_MYFILTER,
                            IDC_FB_MODIFY,
                            IDC_FB_INSERT,
                            IDC_FB_TOOLS,
                            IDC_FB_MYFILTER,
                            IDC_FB_CANVAS};

// nCount frames of lpszSource from nFirst on into the new file lpszNew; 0 done.
int CopyRangeToNewFile(LPCSTR lpszSource, LPCSTR lpszNew, int nFirst, int nCount)
{
  CWaveFile source, target;
  if (!source.Open(lpszSource, DISKFILE_MODE_READ) ||
      !target.Open(lpszNew, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
    return 1;
  return CopySampleRangeAny(source, target, nFirst, nCount, 0, FALSE, 0, 100, nullptr);
}

}  // namespace

void ComputeRunMargins(int a, int b, int nLength, int& nFirst, int& nEnd)
{
  // With a = 4000, b = 50000 and nLength = 200000 the first limits are 0 and 60000; the left
  // margin is only 4000, so nEnd shrinks to 54000. With a = 50000, b = 97000 and nLength = 100000
  // the right margin is 3000, so nFirst moves from 40000 up to 47000.
  nFirst = std::max(0, a - 10000);
  nEnd = std::min(nLength, b + 10000);
  if (a - nFirst > nEnd - b)
    nFirst = a - (nEnd - b);
  else if (a - nFirst < nEnd - b)
    nEnd = b + (a - nFirst);
}

int CFilterBuilderDlg::PopForm()
{
  if (g_forms.empty()) return 0;
  const int n = g_forms.back();
  g_forms.pop_back();
  return n;
}

void CFilterBuilderDlg::ClearForms()
{
  g_forms.clear();
}

void CFilterBuilderDlg::PushForm(int nTemplate)
{
  g_forms.push_back(nTemplate);
}

BEGIN_MESSAGE_MAP(CFilterBuilderDlg, CProcessDlg)
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_WM_ACTIVATEAPP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The buttons and lists that call one handler on one notification.
const CFilterBuilderDlg::COMMANDROW CFilterBuilderDlg::kCommands[] = {
  {IDC_FB_NEW, BN_CLICKED, &CFilterBuilderDlg::OnNewFilter},
  {IDC_FB_COPY, BN_CLICKED, &CFilterBuilderDlg::OnCopyFilter},
  {IDC_FB_RENAME, BN_CLICKED, &CFilterBuilderDlg::OnRenameFilter},
  {IDC_FB_REMOVE, BN_CLICKED, &CFilterBuilderDlg::OnRemoveFilter},
  {IDC_FB_FILTERS, CBN_SELCHANGE, &CFilterBuilderDlg::OnSelChangeFilter},
  {IDC_FB_TOOLS, LBN_SELCHANGE, &CFilterBuilderDlg::OnSelChangeTools},
  {IDC_FB_INSERT_MYFILTER, BN_CLICKED, &CFilterBuilderDlg::OnInsertMyFilter},
  {IDC_FB_TEST, BN_CLICKED, &CFilterBuilderDlg::OnTest},
  {IDC_FB_FILTER_BUILDER, BN_CLICKED, &CFilterBuilderDlg::OnFilterBuilder},
  {IDC_FB_MYFILTER, BN_CLICKED, &CFilterBuilderDlg::OnMyFilter},
};

// Every form starts from the store on disk, not from the document of the form before it, so a form
// must save before the next one is opened. The scope starts at the block (2) when the source has
// one, otherwise at the whole file (0).
CFilterBuilderDlg::CFilterBuilderDlg(UINT nTemplate, CWaveWnd* pSource, CWaveWnd* pDestination)
    : CProcessDlg(nTemplate, pSource),
      m_pDoc(new CFilterBuilderDoc),
      m_pDestinationWnd(pDestination),
      m_nTemplate(nTemplate),
      m_strStorePath(GetFilterStorePath())
{
  m_pDoc->LoadStore(m_strStorePath);
  m_nScope = pSource && pSource->HasBlock() ? 2 : 0;
}

CFilterBuilderDlg::~CFilterBuilderDlg()
{
  delete m_pDoc;
}

HBITMAP CFilterBuilderDlg::ModeBitmap(int nId)
{
  // The index operator adds an empty bitmap for an id seen for the first time, which the next line
  // then loads. Later calls find the handle set and return the same one.
  CBitmap& bitmap = m_modeBitmaps[nId];
  if (!bitmap.GetSafeHandle()) bitmap.LoadBitmap(UINT(nId));
  return HBITMAP(bitmap.GetSafeHandle());
}

BOOL CFilterBuilderDlg::OnInitDialog()
{
  CProcessDlg::OnInitDialog();
  SetHelpContext(m_nTemplate == IDD_MYFILTER_TEST ? 20170 : m_nTemplate == IDD_MYFILTER ? 20167 : 20166);
  GetWindowRect(&m_initialRect);

  if (CWnd* pPlace = GetDlgItem(IDC_FB_CANVAS)) {
    CRect rect;
    pPlace->GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.DeflateRect(2, 2);
    // The canvas takes the place of a control in the template, which only supplies its position
    // and is hidden afterwards. Forms without that control leave m_pView null, so its users test
    // it first.
    m_pView = new CFilterBuilderView;
    m_pView->m_pDialog = this;
    m_pView->m_bEditingAllowed = m_nTemplate != IDD_MYFILTER_TEST && m_nTemplate != IDD_MYFILTER;
    m_pView->m_bPropertiesAllowed = m_nTemplate != IDD_FILTER_BROWSER;
    CCreateContext context;
    // The canvas is bound to the document m_pDoc points to at this moment. OnInsertMyFilter relies
    // on that when it exchanges the document before DoModal.
    context.m_pCurrentDoc = m_pDoc;
    m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect, this,
                    IDC_FILTER_CANVAS, &context);
    // Tab reaches the canvas where its placeholder stands in the template.
    ::SetWindowPos(m_pView->m_hWnd, pPlace->m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_pView->OnInitialUpdate();
    pPlace->ShowWindow(SW_HIDE);
  }

  if (HWND hTools = ::GetDlgItem(m_hWnd, IDC_FB_TOOLS)) {
    int nCount = 0;
    const FILTERKIND* pKinds = GetFilterKinds(nCount);
    // The rows must follow the order of GetFilterKinds, because SetToolMode uses the selected row
    // as an index into that same table.
    for (int i = 0; i < nCount; ++i) ::SendMessageA(hTools, LB_ADDSTRING, 0, LPARAM(pKinds[i].lpszToolText));
    ::SendMessageA(hTools, LB_SETCURSEL, 0, 0);
  }
  for (const MODEBUTTON& mode : kModes)
    ::SendDlgItemMessageA(m_hWnd, mode.nId, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(ModeBitmap(mode.nNormal)));
  if (CWnd* pRemove = GetDlgItem(IDC_FB_REMOVE_MODE)) pRemove->ShowWindow(SW_HIDE);
  // The mode is still 0 here, so this call gives the Modify button its checked picture over the
  // normal one set above.
  SetToolMode(m_nToolMode);

  if (m_toolTip.Create(this)) {
    m_toolTip.Activate(TRUE);
    static const struct {
      int nId;
      LPCSTR lpszTip;
    } tips[] = {{IDC_FB_MODIFY, "Modify"}, {IDC_FB_INSERT, "Insert"}, {IDC_FB_REMOVE_MODE, "Remove"}};
    for (const auto& tip : tips)
      if (CWnd* pButton = GetDlgItem(tip.nId)) m_toolTip.AddTool(pButton, tip.lpszTip);
  }

  FillFilterCombo();
  UpdateInfo(FALSE);
  if (m_pSource && m_pSource->IsRegistered())
    if (CWnd* pChange = GetDlgItem(IDC_FB_CHANGE)) pChange->ShowWindow(SW_HIDE);
  // Comes after UpdateInfo, which may have put the scope back to the whole file.
  CheckScope();
  if (CBuilderControl<CProgressCtrl> pProgressItem(this, IDC_FB_PROGRESS);
      CProgressCtrl* pProgress = pProgressItem.Get())
    pProgress->SetPos(0);
  return TRUE;
}

void CFilterBuilderDlg::CheckScope()
{
  if (GetDlgItem(IDC_FB_ALL))
    CheckRadioButton(IDC_FB_ALL, IDC_FB_BLOCK,
                     m_nScope == 2   ? IDC_FB_BLOCK
                     : m_nScope == 1 ? IDC_FB_WINDOW
                                     : IDC_FB_ALL);
}

void CFilterBuilderDlg::FillFilterCombo()
{
  CBuilderControl<CComboBox> pComboItem(this, IDC_FB_FILTERS);
  CComboBox* pCombo = pComboItem.Get();
  if (!pCombo) return;
  pCombo->ResetContent();
  for (const CString& strName : m_pDoc->m_names) pCombo->AddString(strName);
  // Rows are matched to filters by position, so the list has to show the names in the order of
  // m_names.
  pCombo->SetCurSel(m_pDoc->m_nCurrent);
}

// Window and Block are offered only when the filter keeps the source's format.
void CFilterBuilderDlg::UpdateInfo(BOOL bSave)
{
  CFilter* pFilter = m_pDoc->GetFilter();
  if (!pFilter) return;
  // TRUE copies the edited description from the control into the current filter and changes
  // nothing else. It must run before another filter becomes current, or the text would be stored
  // in the wrong one.
  if (bSave) {
    if (GetDlgItem(IDC_FB_INFO)) GetDlgItemText(IDC_FB_INFO, pFilter->m_strDescription);
    return;
  }
  SetDlgItemText(IDC_FB_INFO, pFilter->m_strDescription);
  m_bFormatsCompatible = 1;
  if (!m_pSource) return;
  CWaveHeader source;
  if (!m_pSource->GetWaveFile().GetHeader(source)) return;
  CWaveHeader format = source;
  // The filter rewrites a copy of the source's header into the format it would put out. That
  // result is compared with the source and, if there is one, with the open destination; one
  // mismatch is enough to rule out a partial run.
  const BOOL bPassed = pFilter->PropagateFormat(&format, FALSE);
  m_bFormatsCompatible = bPassed && SameSampleFormat(format, source);
  if (m_pDestinationWnd) {
    CWaveHeader destination;
    if (m_pDestinationWnd->GetWaveFile().GetHeader(destination) && !SameSampleFormat(format, destination))
      m_bFormatsCompatible = 0;
  }
  if (CWnd* pBlock = GetDlgItem(IDC_FB_BLOCK))
    pBlock->EnableWindow(m_pSource->HasBlock() && m_bFormatsCompatible);
  if (CWnd* pWindow = GetDlgItem(IDC_FB_WINDOW)) pWindow->EnableWindow(m_bFormatsCompatible);
  // A scope chosen earlier may no longer be possible with this filter, so the choice falls back to
  // the whole file and the radio buttons follow.
  if (!m_bFormatsCompatible) {
    m_nScope = 0;
    CheckScope();
  }
}

int CFilterBuilderDlg::SetToolMode(int nMode)
{
  // A call that arrives while a mode change is under way is dropped. Both ways out below must
  // clear the flag, or the mode could not be changed again.
  if (m_bInToolMode) return 0;
  m_bInToolMode = TRUE;
  // The old button is reset before the new one is set, so choosing the mode already active still
  // ends with its button checked.
  if (CBuilderControl<CButton> pOldItem(this, kModes[m_nToolMode].nId); CButton* pOld = pOldItem.Get()) {
    pOld->SetCheck(0);
    pOld->SetBitmap(ModeBitmap(kModes[m_nToolMode].nNormal));
  }
  if (CBuilderControl<CButton> pNewItem(this, kModes[nMode].nId); CButton* pNew = pNewItem.Get()) {
    pNew->SetCheck(1);
    pNew->SetBitmap(ModeBitmap(kModes[nMode].nChecked));
  }
  m_nToolMode = nMode;
  int nResult = 0;
  if (m_pView) {
    if (nMode == 1) {
      CBuilderControl<CListBox> pToolsItem(this, IDC_FB_TOOLS);
      CListBox* pTools = pToolsItem.Get();
      const int nSel = pTools ? pTools->GetCurSel() : -1;
      int nCount = 0;
      const FILTERKIND* pKinds = GetFilterKinds(nCount);
      // Insert mode hands the canvas the class of the selected tool; without a valid selection the
      // button is checked but no insertion begins.
      if (nSel >= 0 && nSel < nCount) m_pView->BeginInsert(pKinds[nSel].pClass);
    } else {
      m_pView->SetHotConnector(-1);
      m_bInToolMode = FALSE;
      return m_pView->EndInsert();
    }
  }
  m_bInToolMode = FALSE;
  return nResult;
}

BOOL CFilterBuilderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int nId = LOWORD(wParam), nCode = HIWORD(wParam);
  // Handled ahead of the running test below, because during a run this same button is Break and
  // has to reach OnProcess.
  if (nId == IDC_FB_PROCESS && nCode == BN_CLICKED) {
    OnProcess();
    return TRUE;
  }
  if (m_bRunning && nId != IDCANCEL && nId != IDC_FB_PROCESS) {
    // A run pumps messages: nothing that edits or leaves the dialog may act now.
    if (nId != IDC_PLAY_SOURCE && nId != IDC_PLAY_RESULT) return TRUE;
  }
  for (const COMMANDROW& row : kCommands) {
    if (row.nId != nId) continue;
    // Other notifications of a listed control end here as handled and do not reach the base class.
    if (row.nCode == nCode) (this->*row.pHandler)();
    return TRUE;
  }
  switch (nId) {
    case IDC_FB_MODIFY:
    case IDC_FB_INSERT:
    case IDC_FB_REMOVE_MODE:
      if (nCode == BN_CLICKED) {
        const int nMode = nId == IDC_FB_MODIFY ? 0 : nId == IDC_FB_INSERT ? 1 : 2;
        SetToolMode(nMode);
      }
      return TRUE;
    case IDC_FB_ALL:
    case IDC_FB_WINDOW:
    case IDC_FB_BLOCK:
      // The scope is noted here, yet the command still goes on to the base class.
      m_nScope = nId == IDC_FB_BLOCK ? 2 : nId == IDC_FB_WINDOW ? 1 : 0;
      return CProcessDlg::OnCommand(wParam, lParam);
    default:
      return CProcessDlg::OnCommand(wParam, lParam);
  }
}

void CFilterBuilderDlg::OnNewFilter()
{
  // Saves the description of the filter that is still current; the next line makes the new one
  // current.
  UpdateInfo(TRUE);
  m_pDoc->SelectFilter(m_pDoc->AddFilter(m_pDoc->MakeNewName()));
  // The selection is an item index within the former filter and means nothing in the new one.
  if (m_pView) m_pView->m_nSelected = -1;
  FillFilterCombo();
  UpdateInfo(FALSE);
}

void CFilterBuilderDlg::OnCopyFilter()
{
  // Taken before OnNewFilter changes the current filter. The pointer stays good, since adding a
  // filter only extends the list of pointers.
  CFilter* pOld = m_pDoc->GetFilter();
  OnNewFilter();
  CFilter* pNew = m_pDoc->GetFilter();
  if (pOld && pNew && pOld != pNew) pNew->CopyFrom(*pOld);
  m_pDoc->UpdateAllViews(nullptr);
  UpdateInfo(FALSE);
}

void CFilterBuilderDlg::OnRenameFilter()
{
  UpdateInfo(TRUE);
  CBuilderControl<CComboBox> pComboItem(this, IDC_FB_FILTERS);
  CComboBox* pCombo = pComboItem.Get();
  const int nSel = pCombo ? pCombo->GetCurSel() : -1;
  if (nSel < 0 || nSel >= m_pDoc->GetCount()) return;
  char name[CEqPresetNameDlg::NAME_BUFFER_SIZE] = {};
  // The name dialog edits this buffer in place, and a name that does not fit is cut here.
  std::snprintf(name, sizeof(name), "%s", (LPCSTR)m_pDoc->m_names[size_t(nSel)]);
  CEqPresetNameDlg dialog(name, this, TRUE);
  if (dialog.DoModal() != IDOK) return;
  // The name is kept twice, in the document's list and in the filter itself, and both must change
  // together.
  m_pDoc->m_names[size_t(nSel)] = name;
  m_pDoc->m_filters[size_t(nSel)]->m_strName = name;
  FillFilterCombo();
}

void CFilterBuilderDlg::OnRemoveFilter()
{
  if (QuestionBoxId(5348, 0) != IDYES) return;
  CBuilderControl<CComboBox> pComboItem(this, IDC_FB_FILTERS);
  CComboBox* pCombo = pComboItem.Get();
  m_pDoc->RemoveFilter(pCombo ? pCombo->GetCurSel() : m_pDoc->m_nCurrent);
  FillFilterCombo();
  UpdateInfo(FALSE);
}

void CFilterBuilderDlg::OnSelChangeFilter()
{
  // The combo box already shows the new choice, but the document still has the old filter current,
  // so its description can be saved now.
  UpdateInfo(TRUE);
  CBuilderControl<CComboBox> pComboItem(this, IDC_FB_FILTERS);
  CComboBox* pCombo = pComboItem.Get();
  const int nSel = pCombo ? pCombo->GetCurSel() : -1;
  // By place, not by name: a rename may give two filters one name.
  if (nSel >= 0 && nSel < m_pDoc->GetCount()) m_pDoc->SelectFilter(nSel);
  UpdateInfo(FALSE);
}

void CFilterBuilderDlg::OnSelChangeTools()
{
  CBuilderControl<CListBox> pToolsItem(this, IDC_FB_TOOLS);
  CListBox* pTools = pToolsItem.Get();
  m_nToolIndex = pTools ? pTools->GetCurSel() : 0;
  // Leaving insert mode and entering it again makes the canvas start over with the newly selected
  // tool class.
  if (m_nToolMode == 1) {
    SetToolMode(0);
    SetToolMode(1);
  }
}

void CFilterBuilderDlg::OnInsertMyFilter()
{
  SetToolMode(0);
  const int nCurrent = m_pDoc->m_nCurrent;
  CFilterBuilderDlg browser(IDD_FILTER_BROWSER, m_pSource);
  browser.m_pParentWnd = this;
  // The browser works on this dialog's document, so the canvas it creates shows these filters. Its
  // own document is kept aside, as the browser's destructor deletes whatever m_pDoc points to.
  CFilterBuilderDoc* pOwn = browser.m_pDoc;
  browser.m_pDoc = m_pDoc;
  const INT_PTR nAnswer = browser.DoModal();
  // Must be put back before the browser goes out of scope, or its destructor would delete the
  // document still used here.
  browser.m_pDoc = pOwn;
  // The browser's choice is simply the filter it left current. It is read first, then the filter
  // being edited becomes current again.
  const int nChosen = m_pDoc->m_nCurrent;
  m_pDoc->m_nCurrent = nCurrent;
  m_pDoc->UpdateAllViews(nullptr);
  FillFilterCombo();
  CFilter* pChosen = m_pDoc->GetFilter(nChosen);
  if (nAnswer == IDOK && pChosen && m_pView) {
    // The canvas receives a copy of the chosen filter, which it then inserts as a single item of
    // class CFilter.
    m_pView->m_insertFilter.CopyFrom(*pChosen);
    m_pView->BeginInsert(RUNTIME_CLASS(CFilter));
  }
}

// Does all its checks before it touches a control, so a FALSE leaves the dialog as it was and
// needs no EndRun.
BOOL CFilterBuilderDlg::PrepareRun()
{
  CFilter* pFilter = m_pDoc->GetFilter();
  if (!pFilter || !m_pSource) return FALSE;
  CWaveHeader source;
  if (!m_pSource->GetWaveFile().GetHeader(source)) return FALSE;
  CWaveHeader format = source;
  if (!pFilter->PropagateFormat(&format, TRUE)) return FALSE;
  // Follows the chain from its head through GetNext until the index leaves the list. Bypassed
  // items are not prepared; one other item that fails stops the run.
  for (int n = pFilter->m_nHead; n >= 0 && n < pFilter->GetCount(); n = pFilter->GetNext(n))
    if (!pFilter->GetItem(n)->m_bBypass && !pFilter->GetItem(n)->Prepare()) return FALSE;
  m_nActiveSteps = pFilter->NumberItems(-1, 1) - 1;
  if (m_nScope != 0) {
    // A range is copied back into a file of the source's format.
    CWaveHeader destination;
    BOOL bSame = SameSampleFormat(format, source);
    if (bSame && FileExists(GetDestination())) {
      // The destination's header is only probed here, so file error messages are held back and the
      // former setting is restored afterwards. A header that cannot be read leaves the verdict
      // unchanged.
      const BOOL bShow = g_bShowFileErrors;
      g_bShowFileErrors = FALSE;
      if (ReadWaveFileHeader(GetDestination(), destination)) bSame = SameSampleFormat(format, destination);
      g_bShowFileErrors = bShow;
    }
    if (!bSame) {
      ErrorBoxId(5365);
      return FALSE;
    }
  }
  if (CBuilderControl<CProgressCtrl> pProgressItem(this, IDC_FB_PROGRESS);
      CProgressCtrl* pProgress = pProgressItem.Get())
    pProgress->SetPos(0);
  SetDlgItemText(IDC_FB_PROCESS, "#@&Break");
  m_disabled.clear();
  for (int nId : kRunDisabled) {
    // The canvas has to come from m_pView, because GetDlgItem with this id would find the hidden
    // placeholder.
    CWnd* pControl = nId == IDC_FB_CANVAS ? static_cast<CWnd*>(m_pView) : GetDlgItem(nId);
    if (pControl && pControl->m_hWnd && pControl->IsWindowVisible() && pControl->IsWindowEnabled()) {
      pControl->EnableWindow(FALSE);
      // Only controls this loop has disabled are noted. Those already greyed, such as Block for a
      // filter that changes the format, are therefore not enabled by EndRun.
      m_disabled.push_back(nId);
    }
  }
  m_bRunning = 1;
  m_bStop = 0;
  m_resultFiles.clear();
  return TRUE;
}

void CFilterBuilderDlg::EndRun()
{
  for (int nId : m_disabled) {
    CWnd* pControl = nId == IDC_FB_CANVAS ? static_cast<CWnd*>(m_pView) : GetDlgItem(nId);
    if (pControl) pControl->EnableWindow(TRUE);
  }
  m_disabled.clear();
  if (CBuilderControl<CProgressCtrl> pProgressItem(this, IDC_FB_PROGRESS);
      CProgressCtrl* pProgress = pProgressItem.Get())
    pProgress->SetPos(0);
  SetDlgItemText(IDC_FB_PROCESS, "#@&Process");
  if (m_pView) m_pView->EnsureItemVisible(-1, 0, FALSE);
  m_bRunning = 0;
  m_pRunningItem = nullptr;
}

void CFilterBuilderDlg::ShowCurrentTool(CFilterItem* pItem)
{
  m_pRunningItem = pItem;
  SetDlgItemText(IDC_FB_TOOL_NAME, pItem->GetName());
  if (CBuilderControl<CProgressCtrl> pProgressItem(this, IDC_FB_PROGRESS);
      CProgressCtrl* pProgress = pProgressItem.Get()) {
    pProgress->SetRange(0, 100);
    pProgress->SetStep(10);
    pProgress->SetPos(0);
  }
  if (m_pView) m_pView->EnsureItemVisible(pItem->m_nIndex, 0, TRUE);
  // Lets the tool name be drawn and a click on Break be handled before the step starts.
  PumpMessages();
}

// Called by the running filter with the fraction of the current step. The messages pumped here are
// what lets Break or Cancel set m_bStop, which is then returned to the filter.
int CFilterBuilderDlg::OnProgress(double dFraction)
{
  if (CBuilderControl<CProgressCtrl> pProgressItem(this, IDC_FB_PROGRESS);
      CProgressCtrl* pProgress = pProgressItem.Get())
    pProgress->SetPos(int(dFraction * 100));
  PumpMessages();
  // The program ends: the run stops as at Break, and leaves the former result as it was.
  if (IsQuitPending()) m_bStop = 1;
  if (m_bMinimisedProcessing) {
    const int nPosition = int(dFraction * 100);
    int nOverall = nPosition;
    // Finished steps count in full and the current one in part, in whole numbers. With
    // m_nRunNumber 2, m_nActiveSteps 4 and the step half done, this is 100 / 4 + 50 / 4 = 25 + 12
    // = 37 percent.
    if (m_pRunningItem && m_nActiveSteps > 0)
      nOverall = (m_pRunningItem->m_nRunNumber * 100 - 100) / m_nActiveSteps + nPosition / m_nActiveSteps;
    CString strCaption;
    if (nOverall >= 100)
      strCaption = LoadProgramString(5433);
    else
      strCaption.Format(LoadProgramString(5432), nOverall);
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd) {
      CString strNow;
      pMain->GetWindowText(strNow);
      // The caption is set only when its text changes, since many progress calls give the same
      // percentage.
      if (strNow != strCaption) pMain->SetWindowText(strCaption);
    }
  }
  return m_bStop;
}

BOOL CFilterBuilderDlg::PreTranslateMessage(MSG* pMsg)
{
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(pMsg);
  return CProcessDlg::PreTranslateMessage(pMsg);
}

// Minimised during a run, the dialog takes the main window down with it.
void CFilterBuilderDlg::OnSize(UINT nType, int cx, int cy)
{
  CProcessDlg::OnSize(nType, cx, cy);
  // Showing the main window minimised can bring further size messages to this dialog; the flag
  // keeps them from starting the same work again.
  if (m_bInSize) return;
  m_bInSize = TRUE;
  if (nType == SIZE_MINIMIZED && m_bRunning) {
    m_bMinimisedProcessing = 1;
    m_nMinimisedAt = ::GetTickCount();
    if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd) pMain->ShowWindow(SW_SHOWMINIMIZED);
  }
  m_bInSize = FALSE;
}

void CFilterBuilderDlg::EndMinimisedProcessing()
{
  // Cleared first, so that an activation caused by showing the main window does not lead back here
  // through OnActivateApp.
  m_bMinimisedProcessing = 0;
  if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd) pMain->ShowWindow(SW_SHOWNORMAL);
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->UpdateCaption();
}

void CFilterBuilderDlg::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
  CProcessDlg::OnActivateApp(bActive, dwThreadID);
  // Activations in the first two seconds after minimising are ignored, so those that come with the
  // minimising itself do not undo it. The unsigned difference stays right when the tick count
  // wraps to zero.
  if (m_bMinimisedProcessing && bActive && ::GetTickCount() - m_nMinimisedAt >= 2000)
    EndMinimisedProcessing();
}

void CFilterBuilderDlg::OnDestroy()
{
  // Without this the main window could stay minimised with a percentage in its caption after the
  // dialog is gone.
  if (m_bMinimisedProcessing) EndMinimisedProcessing();
  CProcessDlg::OnDestroy();
}

int CFilterBuilderDlg::RunRange(LPCSTR lpszSource, int a, int b)
{
  CFilter* pFilter = m_pDoc->GetFilter();
  CWaveFile& sourceFile = m_pSource->GetWaveFile();
  const CString strDestination = GetDestination();
  // Asked before any temporary file exists, so a refusal can return at once with nothing to
  // delete.
  if (!ConfirmOutputFileFormat(strDestination, sourceFile)) return 1;
  int nFirst = 0, nEnd = 0;
  ComputeRunMargins(a, b, sourceFile.GetLength(), nFirst, nEnd);
  const CString strT1 = CWaveFile::MakeTempName(), strT2 = CWaveFile::MakeTempName();
  int nResult = CopyRangeToNewFile(lpszSource, strT1, nFirst, nEnd - nFirst);
  if (nResult == 0) nResult = pFilter->Run(strT1, strT2, this);
  ::DeleteFileA(strT1);
  const CString strT2Detection = GetDetFileName(strT2);
  if (nResult == 0) {
    // Only the range goes into the destination, and only from a run that finished.
    CWaveFile t2, destination;
    // Counts as failed until the copy reports otherwise, so a file that does not open is not taken
    // for success. In the result the range begins at a - nFirst: with a = 50000 and nFirst =
    // 47000, reading starts at frame 3000 and writing at frame 50000.
    nResult = 1;
    if (t2.Open(strT2, DISKFILE_MODE_READ) && destination.Open(strDestination, DISKFILE_MODE_READWRITE))
      nResult = CopySampleRangeAny(t2, destination, a - nFirst, b - a, a, FALSE, 0, 100, nullptr);
  }
  if (nResult == 0 && pFilter->m_bDetectionPresent && FileExists(strT2Detection)) {
    const CString strDetection = GetDetFileName(strDestination);
    // The detection file must cover the whole source before a range can be written into it. A
    // missing one is created at full length; one of 60000 frames for a source of 100000 gets 40000
    // more from position 60000 on.
    const int nFrames = GetWaveFileSampleCount(lpszSource);
    const int nHave = FileExists(strDetection) ? GetDetFileLength(strDetection) : -1;
    if (nHave < 0)
      WriteZeroFile(strDetection, nFrames, -1);
    else if (nHave < nFrames)
      WriteZeroFile(strDetection, nFrames - nHave, nHave);
    CDetFile run, destination;
    if (run.Open(strT2Detection, DISKFILE_MODE_READ) &&
        destination.Open(strDetection, DISKFILE_MODE_READWRITE))
      nResult = CopySampleRangeAny(run, destination, a - nFirst, b - a, a, FALSE, 0, 100, nullptr);
  }
  ::DeleteFileA(strT2);
  ::DeleteFileA(strT2Detection);
  return nResult;
}

void CFilterBuilderDlg::OnProcess()
{
  // A second click during a run arrives through the message pump, inside the first call. It only
  // sets the flag, and the first call does the rest.
  if (m_bRunning) {
    m_bStop = 1;
    return;
  }
  CFilter* pFilter = m_pDoc->GetFilter();
  m_resultFiles.clear();
  if (!pFilter || !m_pSource) return;
  UpdateInfo(TRUE);
  const CString strSource = m_pSource->GetPathName();
  const CString strDestination = GetDestination();
  // The radio buttons are read afresh, because PrepareRun checks formats according to m_nScope.
  if (IsDlgButtonChecked(IDC_FB_BLOCK))
    m_nScope = 2;
  else if (IsDlgButtonChecked(IDC_FB_WINDOW))
    m_nScope = 1;
  else
    m_nScope = 0;
  if (!PrepareRun()) return;
  int nResult;
  if (m_nScope == 0) {
    nResult = pFilter->Run(strSource, strDestination, this);
  } else {
    int a = 0, b = 0;
    if (m_nScope == 1) {
      int nLast = 0;
      // The visible range and the block both give their last frame, while RunRange expects the end
      // after it, hence the + 1.
      m_pSource->GetVisibleRange(a, nLast);
      b = nLast + 1;
    } else {
      a = m_pSource->GetBlockStart();
      b = m_pSource->GetBlockEnd() + 1;
    }
    nResult = RunRange(strSource, a, b);
  }
  if (nResult == 0) {
    if (m_pSource->IsRegistered()) pFilter->RegisterResult(strSource, strDestination, m_nScope == 0);
    m_resultFiles.push_back(strDestination);
    const CString strDetection = GetDetFileName(strDestination);
    // A detection file left from before is removed only after a whole run. After a partial run it
    // stays, as it may still describe frames outside the range.
    if (pFilter->m_bDetectionPresent && FileExists(strDetection))
      m_resultFiles.push_back(strDetection);
    else if (m_nScope == 0)
      RemoveEarlierDetection(strDetection);
  }
  // Runs for failed and stopped runs too, so the controls come back; the next line then keeps the
  // dialog open in those cases.
  EndRun();
  if (nResult != 0 || m_bStop) return;
  if (m_pDestinationWnd) m_pDestinationWnd->Reload();
  SaveFilters();
  EndDialog(IDC_FB_PROCESS);
  ReturnToPreviousForm();
}

void CFilterBuilderDlg::RemoveEarlierDetection(LPCSTR lpszDetection)
{
  std::string found;
  if (!OrvaFindCompanionFile(lpszDetection, found)) return;
  CMainFrame* pFrame = GetMainFrame();
  // SendMessage returns only once the window has dealt with WM_CLOSE, so the delete comes after
  // it.
  if (CChartWnd* pShown = pFrame ? pFrame->FindChildByPath(found.c_str()) : nullptr)
    pShown->SendMessage(WM_CLOSE);
  ::DeleteFileA(found.c_str());
}

// The audition stretch first..last (both included) into the temporary result.
int CFilterBuilderDlg::RunProcess(int nFirst, int nLast)
{
  CFilter* pFilter = m_pDoc->GetFilter();
  if (!pFilter || !m_pSource) return 1;
  const int nScope = m_nScope;
  // The audition result is written as a new file, so the format check for partial runs does not
  // apply. The user's scope is put back straight after PrepareRun, whether it succeeded or not.
  m_nScope = 0;
  const BOOL bPrepared = PrepareRun();
  m_nScope = nScope;
  if (!bPrepared) return 1;
  const CString strResult = m_result.GetName();
  // The result file is closed so the filter can write to its name, and must not vanish in doing
  // so. Once it is open again, deletion on close is switched back on.
  m_result.SetDeleteOnClose(FALSE);
  m_result.Close();
  const CString strTemp = CWaveFile::MakeTempName();
  int nResult = CopyRangeToNewFile(m_pSource->GetPathName(), strTemp, nFirst, nLast - nFirst + 1);
  if (nResult == 0) nResult = pFilter->Run(strTemp, strResult, this);
  ::DeleteFileA(strTemp);
  const CString strDetection = GetDetFileName(strResult);
  if (FileExists(strDetection)) ::DeleteFileA(strDetection);
  m_result.Open(strResult, DISKFILE_MODE_READWRITE);
  m_result.SetDeleteOnClose(TRUE);
  EndRun();
  return nResult;
}

BOOL CFilterBuilderDlg::ParamsChanged()
{
  // Without a canvas there is nothing to ask, so the parameters count as changed.
  return m_pView ? m_pView->m_bChanged : TRUE;
}

void CFilterBuilderDlg::CommitParams()
{
  if (m_pView) m_pView->m_bChanged = FALSE;
}

void CFilterBuilderDlg::SaveFilters()
{
  UpdateInfo(TRUE);
  // The browser edits the document of the dialog that opened it, and saving is left to that
  // dialog.
  if (m_nTemplate != IDD_FILTER_BROWSER) m_pDoc->SaveStore(m_strStorePath);
}

void CFilterBuilderDlg::OnOK()
{
  if (m_bRunning) return;
  SaveFilters();
  EndDialog(IDOK);
  ReturnToPreviousForm();
}

void CFilterBuilderDlg::ReturnToPreviousForm()
{
  // The browser never pushes itself, so popping here would take an entry that belongs to the
  // dialog beneath it.
  if (m_nTemplate == IDD_FILTER_BROWSER) return;
  const int nForm = PopForm();
  const int nCommand = nForm == IDD_FILTER_BUILDER  ? ID_RESTORE_FILTER_BUILDER
                       : nForm == IDD_MYFILTER_TEST ? ID_TEST_MYFILTER
                       : nForm == IDD_MYFILTER      ? ID_RESTORE_MYFILTER
                                                    : 0;
  if (nCommand) PostToFrame(nCommand);
}

void CFilterBuilderDlg::PostToFrame(UINT nCommand)
{
  // Posted, not sent, so the command is not carried out inside the handler that is closing this
  // dialog.
  if (CWnd* pFrame = AfxGetMainWnd()) pFrame->PostMessage(WM_COMMAND, WPARAM(nCommand), 0);
}

void CFilterBuilderDlg::LeaveForForm(int nEnd, UINT nCommand)
{
  if (m_bRunning) return;
  // Has to come before the command is posted, because the next form reads the filters from the
  // store.
  SaveFilters();
  EndDialog(nEnd);
  PushForm(int(m_nTemplate));
  PostToFrame(nCommand);
}

void CFilterBuilderDlg::OnCancel()
{
  if (m_bRunning) {
    m_bStop = 1;
    return;
  }
  // Cancel gives up the whole way back, not just this form. In the browser the stack is left
  // alone, since the dialog beneath still needs it.
  if (m_nTemplate != IDD_FILTER_BROWSER) ClearForms();
  SaveFilters();
  EndDialog(IDCANCEL);
}

void CFilterBuilderDlg::OnTest()
{
  LeaveForForm(IDC_FB_TEST, ID_TEST_MYFILTER);
}

void CFilterBuilderDlg::OnFilterBuilder()
{
  LeaveForForm(IDOK, ID_RESTORE_FILTER_BUILDER);
}

void CFilterBuilderDlg::OnMyFilter()
{
  if (m_bRunning) return;
  // Unlike the moves through LeaveForForm, this one drops the way back and does not push the
  // current form.
  ClearForms();
  SaveFilters();
  EndDialog(IDOK);
  PostToFrame(ID_RESTORE_MYFILTER);
}

void CFilterBuilderDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
  // This message can arrive before OnInitDialog has measured the window; until then the rectangle
  // is empty and Windows' own limits stand. Afterwards the template's size is the smallest
  // allowed.
  if (!m_initialRect.IsRectEmpty()) {
    pInfo->ptMinTrackSize.x = m_initialRect.Width();
    pInfo->ptMinTrackSize.y = m_initialRect.Height();
  }
}
