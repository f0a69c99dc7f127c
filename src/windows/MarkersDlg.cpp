/*
 * Edits the markers of one wave window at a time, either eight lettered click slots or numbered
 * markers, as m_bClick fixes at construction. Open creates the one instance held in s_pOpen,
 * SetTarget moves it to another window or to none, and PostNcDestroy deletes it. OnSet and
 * OnRemove take the index from GetSelectedIndex, change the marker in the wave window, then call
 * OnSelChangeMarker to bring position, amplitude and buttons into line. m_bFilling silences
 * OnNumberChange while the code itself writes the number, and m_bPlaying silences OnCursorMoved
 * during playback.
 */
#include "windows/MarkersDlg.h"

#include "platform/afxwin/Controls.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/Controls.h"
#include "ui/MessageBoxes.h"
#include "ui/OrvaGlyph.h"
#include "ui/RememberedChoices.h"
#include "ui/SpinControl.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"

#include <algorithm>

namespace {
const int kListedSlots = 8;
// The highest marker number; numbers count from 1 while the indexes passed to the wave window
// count from 0.
const int kMaxNumber = 1000;
const int kHelpClick = 20103;
const int kHelpNumbered = 20101;
}  // namespace

CMarkersDlg* CMarkersDlg::s_pOpen = nullptr;
// A reference into the remembered choices, so an assignment in OnVScroll changes the remembered
// value itself.
int& CMarkersDlg::s_nLastAmplitude = RememberedChoices().nLastMarkerAmplitude;

BEGIN_MESSAGE_MAP(CMarkersDlg, COwnerDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_MARKER_LIST, OnSelChangeMarker)
ON_CONTROL(EN_CHANGE, IDC_MARKER_NUMBER, OnNumberChange)
ON_BN_CLICKED(IDC_MARKER_SET, OnSet)
ON_BN_CLICKED(IDC_MARKER_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_MARKER_GO_TO, OnGoTo)
ON_BN_CLICKED(IDC_MARKER_REMOVE_ALL, OnRemoveAll)
ON_BN_CLICKED(IDC_MARKER_PLAY, OnPlay)
ON_WM_VSCROLL()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

void NotifyMarkersDlg(CWaveWnd* pWnd, int nCursor)
{
  CMarkersDlg* pDlg = CMarkersDlg::GetOpen();
  // Without the test of pWnd, a null window would match a dialog that has no target.
  if (pDlg && pWnd && pDlg->GetTarget() == pWnd) pDlg->OnCursorMoved(nCursor);
}

CMarkersDlg::CMarkersDlg(BOOL bClick, CWaveWnd* pWnd)
    : COwnerDialog(bClick ? IDD_CLICK_MARKERS : IDD_NUMBERED_MARKERS, nullptr, FALSE, 1, nullptr),
      m_bClick(bClick),
      m_pWnd(pWnd)
{
  // The size is in tenths of a point, so this is 8 point. The bold font copies the normal one's
  // LOGFONT and differs in weight alone.
  m_fontNormal.CreatePointFont(80, "MS Sans Serif");
  LOGFONTA lf{};
  m_fontNormal.GetLogFont(&lf);
  lf.lfWeight = 700;
  m_fontBold.CreateFontIndirect(&lf);
  SetHelpContext(bClick ? kHelpClick : kHelpNumbered);
}

CMarkersDlg::~CMarkersDlg()
{
  if (s_pOpen == this) s_pOpen = nullptr;
}

BOOL CMarkersDlg::Open(BOOL bClick, CWaveWnd* pWnd)
{
  if (s_pOpen) return FALSE;
  // The spin's window class has to exist before Create builds the controls of the template.
  RegisterMicroScrollClass();
  auto* pDlg = new CMarkersDlg(bClick, pWnd);
  // Set before Create, so that GetOpen already finds the dialog while OnInitDialog runs.
  s_pOpen = pDlg;
  // Owned by the main window, so that it outlives the window it was opened for.
  CWnd* pOwner = AfxGetMainWnd() ? AfxGetMainWnd() : pWnd;
  if (!pDlg->Create(bClick ? IDD_CLICK_MARKERS : IDD_NUMBERED_MARKERS, pOwner, TRUE, TRUE, nullptr)) {
    s_pOpen = nullptr;
    delete pDlg;
    return FALSE;
  }
  pDlg->ShowWindow(SW_SHOW);
  return TRUE;
}

void CMarkersDlg::CloseOpen()
{
  if (!s_pOpen) return;
  // DestroyWindow leads to PostNcDestroy, which deletes the object and clears s_pOpen through the
  // destructor, hence the local copy. An object without a window gets no such message and is
  // deleted directly.
  CMarkersDlg* pDlg = s_pOpen;
  if (pDlg->m_hWnd)
    pDlg->DestroyWindow();
  else
    delete pDlg;
  s_pOpen = nullptr;
}

void CMarkersDlg::PostNcDestroy()
{
  delete this;
}

void CMarkersDlg::OnOK()
{
  DestroyWindow();
}

void CMarkersDlg::OnCancel()
{
  // The dialog is modeless, so it is destroyed rather than ended with EndDialog; no member may be
  // touched after this call.
  DestroyWindow();
}

BOOL CMarkersDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // The low word holds the upper limit and the high word the lower one: 1 to 1000.
  if (!m_bClick) SendDlgItemMessage(IDC_MARKER_NUMBER_SPIN, UDM_SETRANGE, 0, MAKELONG(kMaxNumber, 1));
  if (m_pWnd)
    FillList();
  else
    EnableControls(FALSE);
  return TRUE;
}

void CMarkersDlg::SetTarget(CWaveWnd* pWnd)
{
  m_pWnd = pWnd;
  if (!m_hWnd) return;
  if (!pWnd) {
    EnableControls(FALSE);
    return;
  }
  // Enabling comes first because FillList ends in OnSelChangeMarker, which disables Go to and
  // Remove again for an unset marker. The other order would leave them enabled.
  EnableControls(TRUE);
  FillList();
}

int CMarkersDlg::AmplitudeDivisor()
{
  // Brings 16-bit amplitudes to the units of the window: 16384 is 64 in an 8-bit window.
  return m_pWnd && m_pWnd->Is8Bit() ? 256 : 1;
}

int CMarkersDlg::FirstUnsetNumber()
{
  // A negative entry is an unset number. Entries 100, -1, 300 give 2, while three set entries give
  // 4, the next number past the end. The caller must have checked m_pWnd.
  const std::vector<int>& markers = m_pWnd->GetNumberedMarkers();
  for (size_t i = 0; i < markers.size(); ++i)
    if (markers[i] < 0) return int(i) + 1;
  return int(markers.size()) + 1;
}

int CMarkersDlg::FirstFreeSlot()
{
  for (int i = 0; i < kListedSlots; ++i)
    if (m_pWnd->GetMarker(i, TRUE) < 0) return i;
  // All eight slots are set.
  return -1;
}

void CMarkersDlg::SetListItem(int nSlot)
{
  char text[3] = {char('A' + nSlot), m_pWnd->GetMarker(nSlot, TRUE) >= 0 ? char(ORVAGLYPH_MARK) : ' ', 0};
  // A combo box cannot change an item's text in place, so the item is deleted and inserted again.
  // Deleting the selected item drops the selection, which is why it is saved here and set again at
  // the end.
  int nSel = int(SendDlgItemMessage(IDC_MARKER_LIST, CB_GETCURSEL));
  SendDlgItemMessage(IDC_MARKER_LIST, CB_DELETESTRING, WPARAM(nSlot));
  SendDlgItemMessage(IDC_MARKER_LIST, CB_INSERTSTRING, WPARAM(nSlot), LPARAM(text));
  SendDlgItemMessage(IDC_MARKER_LIST, CB_SETCURSEL, WPARAM(nSel));
}

void CMarkersDlg::FillList()
{
  if (!m_pWnd || !m_hWnd) return;
  if (m_bClick) {
    SendDlgItemMessage(IDC_MARKER_LIST, CB_RESETCONTENT);
    for (int i = 0; i < kListedSlots; ++i) {
      char text[3] = {char('A' + i), m_pWnd->GetMarker(i, TRUE) >= 0 ? char(ORVAGLYPH_MARK) : ' ', 0};
      SendDlgItemMessage(IDC_MARKER_LIST, CB_ADDSTRING, 0, LPARAM(text));
    }
    // With all slots set, FirstFreeSlot gives -1, which would clear the selection; slot A is
    // selected instead.
    SendDlgItemMessage(IDC_MARKER_LIST, CB_SETCURSEL, WPARAM(std::max(0, FirstFreeSlot())));
  } else {
    // Writing the number sends EN_CHANGE at once, and OnNumberChange would refresh the dialog a
    // second time.
    m_bFilling = TRUE;
    SetDlgItemInt(IDC_MARKER_NUMBER, UINT(FirstUnsetNumber()), FALSE);
    m_bFilling = FALSE;
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the fields are refreshed by hand.
  OnSelChangeMarker();
}

int CMarkersDlg::GetSelectedIndex()
{
  if (m_bClick) {
    int n = int(SendDlgItemMessage(IDC_MARKER_LIST, CB_GETCURSEL));
    return n >= 0 && n < kListedSlots ? n : -1;
  }
  BOOL bOk = FALSE;
  int n = int(GetDlgItemInt(IDC_MARKER_NUMBER, &bOk, FALSE));
  if (!bOk) n = 1;
  // Numbers outside the range are pulled in: 0 gives index 0 and 1001 gives index 999. An empty
  // edit counts as 1.
  return std::max(1, std::min(n, kMaxNumber)) - 1;
}

void CMarkersDlg::ShowPosition(int nPosition, BOOL bBold)
{
  CWnd* pEdit = GetDlgItem(IDC_MARKER_POSITION);
  // Bold marks the position of a set marker, normal weight that of the cursor.
  if (pEdit) pEdit->SetFont(bBold ? &m_fontBold : &m_fontNormal, TRUE);
  SetDlgItemText(IDC_MARKER_POSITION, m_pWnd->FormatTime(nPosition));
  // OnGoTo and OnPlay use this number rather than reading the formatted time back.
  m_nShownPosition = nPosition;
}

void CMarkersDlg::OnNumberChange()
{
  if (!m_bFilling) OnSelChangeMarker();
}

void CMarkersDlg::OnSelChangeMarker()
{
  if (!m_pWnd) return;
  int nIndex = GetSelectedIndex();
  if (nIndex < 0) return;
  // A negative position means the marker is unset. The dialog then shows the cursor, where a new
  // marker would go, and for a click slot the last amplitude.
  int nPosition = m_pWnd->GetMarker(nIndex, m_bClick);
  m_bMarkerSet = nPosition >= 0;
  if (!m_bMarkerSet) {
    ShowPosition(m_pWnd->GetCursor(), FALSE);
    if (m_bClick)
      SetDlgItemInt(IDC_MARKER_AMPLITUDE, UINT(s_nLastAmplitude / AmplitudeDivisor()), FALSE);
    else
      SetDlgItemText(IDC_MARKER_SET, "#@&Add");
  } else {
    ShowPosition(nPosition, TRUE);
    if (m_bClick)
      SetDlgItemInt(IDC_MARKER_AMPLITUDE, UINT(m_pWnd->GetMarkerValue(nIndex, TRUE)), FALSE);
    else
      SetDlgItemText(IDC_MARKER_SET, "#@&Set");
  }
  if (CWnd* p = GetDlgItem(IDC_MARKER_GO_TO)) p->EnableWindow(m_bMarkerSet);
  if (CWnd* p = GetDlgItem(IDC_MARKER_REMOVE)) p->EnableWindow(m_bMarkerSet);
  if (CWnd* p = GetDlgItem(IDC_MARKER_SET)) p->Invalidate();
}

void CMarkersDlg::OnCursorMoved(int nCursor)
{
  if (!m_pWnd || !m_hWnd || m_bPlaying) return;
  int nIndex = GetSelectedIndex();
  // A set marker keeps its own position on show while the cursor moves.
  if (nIndex >= 0 && m_pWnd->GetMarker(nIndex, m_bClick) >= 0) return;
  SetDlgItemText(IDC_MARKER_POSITION, m_pWnd->FormatTime(nCursor));
  m_nShownPosition = nCursor;
}

void CMarkersDlg::OnSet()
{
  if (!m_pWnd) return;
  int nIndex = GetSelectedIndex();
  if (nIndex < 0) return;
  if (m_bClick) {
    // The slot takes the last amplitude in the window's units, whatever the edit showed before.
    SetDlgItemInt(IDC_MARKER_AMPLITUDE, UINT(s_nLastAmplitude / AmplitudeDivisor()), FALSE);
    int nValue = int(GetDlgItemInt(IDC_MARKER_AMPLITUDE, nullptr, FALSE));
    m_pWnd->SetMarker(m_pWnd->GetCursor(), nValue, nIndex, TRUE);
    SetListItem(nIndex);
    int nFree = FirstFreeSlot();
    // Moving on to the next free slot lets repeated clicks fill A, B, C in turn. When none is free
    // the selection stays on the slot just set.
    if (nFree >= 0) SendDlgItemMessage(IDC_MARKER_LIST, CB_SETCURSEL, WPARAM(nFree));
  } else {
    m_pWnd->SetMarker(m_pWnd->GetCursor(), 0, nIndex, FALSE);
    m_bFilling = TRUE;
    SetDlgItemInt(IDC_MARKER_NUMBER, UINT(FirstUnsetNumber()), FALSE);
    m_bFilling = FALSE;
  }
  OnSelChangeMarker();
  m_pWnd->UpdateOverview();
}

void CMarkersDlg::OnRemove()
{
  if (!m_pWnd) return;
  int nIndex = GetSelectedIndex();
  if (nIndex < 0) return;
  m_pWnd->RemoveMarker(nIndex, m_bClick);
  if (m_bClick) {
    SetDlgItemText(IDC_MARKER_AMPLITUDE, "");
    // The item is rebuilt after the removal because SetListItem asks the window whether the slot
    // is set.
    SetListItem(nIndex);
  } else {
    m_bFilling = TRUE;
    SetDlgItemInt(IDC_MARKER_NUMBER, UINT(FirstUnsetNumber()), FALSE);
    m_bFilling = FALSE;
  }
  OnSelChangeMarker();
  m_pWnd->UpdateOverview();
}

void CMarkersDlg::OnGoTo()
{
  if (m_pWnd) m_pWnd->SetCursor(m_nShownPosition, CursorMove::all);
}

void CMarkersDlg::OnRemoveAll()
{
  if (!m_pWnd) return;
  // The question box runs its own message loop, and the target may have been taken away by the
  // time it returns.
  if (QuestionBoxId(IDS_REMOVE_ALL_MARKERS, 0) != IDYES || !m_pWnd) return;
  if (m_bClick) {
    for (int i = 0; i < kListedSlots; ++i) m_pWnd->RemoveMarker(i, TRUE);
  } else {
    // The list is emptied directly instead of marker by marker, so synchronizing and repainting
    // are done here.
    m_pWnd->GetNumberedMarkers().clear();
    m_pWnd->Synchronize(syncMarkers);
    m_pWnd->Invalidate();
    m_pWnd->UpdateOverview();
  }
  {
    TemporaryChange<BOOL> kept(m_bMarkerSet, m_bMarkerSet);
    FillList();
  }
  OnSelChangeMarker();
}

void CMarkersDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  // Only the amplitude spin of the click kind is handled; scroll messages of other controls are
  // dropped.
  if (!m_bClick || !m_pWnd || !pScrollBar || pScrollBar->GetDlgCtrlID() != int(IDC_MARKER_SPIN)) return;
  int nIndex = GetSelectedIndex();
  if (nIndex < 0) return;
  BOOL bOk = FALSE;
  int nValue = int(GetDlgItemInt(IDC_MARKER_AMPLITUDE, &bOk, FALSE));
  if (!bOk) return;
  const int nDivisor = AmplitudeDivisor();
  // Full scale is 32768, or 128 for an 8-bit window. Up doubles the value and stops there, so
  // 20000 becomes 32768; down halves it with rounding, so 5 becomes 2, and stops at 1.
  const int nTop = 32768 / nDivisor;
  if (nSBCode == SB_LINEUP && nValue < nTop) nValue = std::min(nTop, nValue * 2);
  if (nSBCode == SB_LINEDOWN && nValue > 1) nValue /= 2;
  SetDlgItemInt(IDC_MARKER_AMPLITUDE, UINT(nValue), FALSE);
  // The marker is written back at its own position with the new amplitude.
  m_pWnd->SetMarker(m_pWnd->GetMarker(nIndex, TRUE), nValue, nIndex, TRUE);
  // Stored in 16-bit units, so 64 from an 8-bit window is kept as 16384 and fits a window of
  // either kind.
  s_nLastAmplitude = nValue * nDivisor;
}

void CMarkersDlg::OnPlay()
{
  if (!m_bClick || !m_pWnd) return;
  int nIndex = GetSelectedIndex();
  if (nIndex < 0) return;
  CWaveWnd* pWnd = m_pWnd;
  // The handle is copied because this object may be deleted before OnPlayLocal returns.
  HWND hSelf = m_hWnd;
  const int nSavedPos = pWnd->GetMarker(nIndex, TRUE);
  const int nSavedValue = pWnd->GetMarkerValue(nIndex, TRUE);
  const BOOL bWasFree = nSavedPos < 0;
  // A free slot borrows a marker at the shown position for the length of the play; its saved
  // negative position is put back at the end.
  if (bWasFree)
    pWnd->SetMarker(m_nShownPosition, int(GetDlgItemInt(IDC_MARKER_AMPLITUDE, nullptr, FALSE)), nIndex, TRUE);
  // Kept so that this trial play does not replace the window's last play command.
  const int nSavedCommand = pWnd->m_nLastPlayCommand;
  m_bPlaying = TRUE;
  pWnd->OnPlayLocal();
  // The dialog may have been closed while the sound played.
  if (!::IsWindow(hSelf) || s_pOpen != this) return;
  m_bPlaying = FALSE;
  // The window is touched again only while it is still the target, since a window that was let go
  // may no longer exist.
  if (m_pWnd != pWnd) return;
  pWnd->m_nLastPlayCommand = nSavedCommand;
  if (bWasFree) pWnd->SetMarker(nSavedPos, nSavedValue, nIndex, TRUE);
}

void CMarkersDlg::EnableControls(BOOL bEnable)
{
  static const int common[] = {IDC_MARKER_SET, IDC_MARKER_REMOVE, IDC_MARKER_REMOVE_ALL, IDC_MARKER_GO_TO};
  static const int click[] = {IDC_MARKER_LIST, IDC_MARKER_SPIN, IDC_MARKER_PLAY};
  static const int numbered[] = {IDC_MARKER_NUMBER, IDC_MARKER_NUMBER_SPIN};
  auto enable = [&](int nID) {
    if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(bEnable);
  };
  for (int id : common) enable(id);
  if (m_bClick)
    for (int id : click) enable(id);
  else
    for (int id : numbered) enable(id);
  // Enabling fills nothing in; SetTarget calls FillList for that. Disabling also empties the
  // fields, so no values of the former window stay on show.
  if (bEnable) return;
  SetDlgItemText(IDC_MARKER_POSITION, "");
  if (m_bClick) {
    SetDlgItemText(IDC_MARKER_AMPLITUDE, "");
    SendDlgItemMessage(IDC_MARKER_LIST, CB_RESETCONTENT);
  } else {
    m_bFilling = TRUE;
    SetDlgItemText(IDC_MARKER_NUMBER, "");
    m_bFilling = FALSE;
  }
}

void CMarkersDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT pDis)
{
  if (nIDCtl != int(IDC_MARKER_LIST)) {
    COwnerDialog::OnDrawItem(nIDCtl, pDis);
    return;
  }
  // The marker list: the letter and, for a set marker, the mark glyph.
  HDC hdc = pDis->hDC;
  const BOOL bSelected = (pDis->itemState & ODS_SELECTED) != 0;
  const BOOL bDisabled = (pDis->itemState & ODS_DISABLED) != 0;
  ::FillRect(hdc, &pDis->rcItem, ::GetSysColorBrush(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item number of -1 asks for the drawing of an empty box, which the background above already
  // covers.
  if (int(pDis->itemID) < 0) return;
  char text[16] = "";
  ::SendMessageA(pDis->hwndItem, CB_GETLBTEXT, pDis->itemID, LPARAM(text));
  // Disabled wins over selected, so a selected item of a disabled list has gray text.
  COLORREF crText = ::GetSysColor(bDisabled   ? COLOR_GRAYTEXT
                                  : bSelected ? COLOR_HIGHLIGHTTEXT
                                              : COLOR_WINDOWTEXT);
  COLORREF crOld = ::SetTextColor(hdc, crText);
  int nOldMode = ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ hOldFont = ::SelectObject(hdc, HFONT(SendMessage(WM_GETFONT)));
  RECT r = pDis->rcItem;
  DrawOrvaText(hdc, r.left + 2, r, text);
  ::SelectObject(hdc, hOldFont);
  ::SetBkMode(hdc, nOldMode);
  ::SetTextColor(hdc, crOld);
}
