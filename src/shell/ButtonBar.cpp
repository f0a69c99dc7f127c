/*
 * Runs the main window's button bar: bitmap buttons with hover hints, and two number fields with
 * spins for the active chart's resolution and the wave window's vertical zoom. The frame calls
 * UpdateFromChild to load the bar from a chart; in the other direction clicks go to the frame as
 * commands or change the chart or the sync flags directly. Typed values are applied when a field
 * loses the focus or on Enter, spin steps at once. Handlers hand the focus back to the frame or
 * chart, and g_bBarEditFocus tells the rest of the bar that a field is being typed in.
 */
#include "shell/ButtonBar.h"

#include "shell/MainFrame.h"
#include "resources/resource.h"
#include "ui/SharedFonts.h"
#include "windows/ChartWnd.h"
#include "windows/WaveWnd.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>

// TRUE while one of the bar's edit fields has the focus. It holds back new hover hints and stops
// UpdateFromChild from taking the focus away from the user's typing.
BOOL g_bBarEditFocus = FALSE;

namespace {

// The order of the values matters: the message map covers runs of them with ranges, and
// UpdateFromChild disables 103 to 106 in one loop. A new id inside such a run is caught by it too.
enum {
  idSync = 101,
  idOpen = 102,
  idResolutionSpin = 103,
  idResolution = 104,
  idMultiplier = 105,
  idMultiplierSpin = 106,
  idPlay = IDC_BUTTONBAR_PLAY,
  idRecord = 108,
  idInfo = 109,
  idLeft = 110,
  idRight = 111,
  idTree = 112,
  idHelp = 113,
  idCdWriter = 114,
  idLed = IDC_BUTTONBAR_LED,
  idSpectrum = 116,
  idSpectralView = 117,
  idResolutionLabel = 1001,
  idMultiplierLabel = 1002
};

struct ButtonRow {
  UINT nID;
  LPCSTR lpszCaption;
  int x0, x1;
  UINT nCommand;  // 0: the bar handles the click itself
};

// The buttons in the order they are made; all from y 2 to 23.
const ButtonRow s_buttons[] = {
  {idOpen, "^BMP_OPENFILE", 5, 28, ID_FILE_OPEN},
  {idSync, "^BMP_BTNSYNCHRO", 28, 50, 0},
  {idPlay, "^BMP_PLAY", 57, 80, ID_PLAY_REPEAT},
  {idRecord, "^BMP_RECORD", 80, 103, ID_RECORD},
  {idLeft, "^BMP_BTNLEFT1", 113, 136, 0},
  {idRight, "^BMP_BTNRIGHT1", 136, 159, 0},
  {idLed, "*BMP_LED", 169, 192, 0},
  {idCdWriter, "^BMP_BTNT", 525, 547, ID_RECORD_CD_WRITER},
  {idTree, "^BMP_BTNTREE", 547, 570, ID_FILE_OPEN_AUDIO_TREE},
  {idInfo, "^BMP_INFO", 577, 600, ID_FILE_INFO},
  {idHelp, "^BMP_BTNHELP", 600, 623, ID_HELP_INDEX},
  {idSpectrum, "^BMP_SPECTRUM2", 470, 493, ID_TOOLBOX_SPECTRUM},
  {idSpectralView, "^BMP_SPECTRUM3DD", 493, 516, ID_TOOLBOX_SPECTRAL_VIEW},
};

// Gives 0 both for a button the bar handles itself and for an unknown id, so OnCommandButton sends
// nothing for either.
UINT CommandOf(UINT nID)
{
  for (const ButtonRow& row : s_buttons)
    if (row.nID == nID) return row.nCommand;
  return 0;
}

// The cursor is outside the window.
BOOL CursorLeft(CWnd* pWnd)
{
  POINT pt;
  CRect r;
  // Without a cursor position the cursor counts as gone, so that a hint cannot stay up.
  if (!::GetCursorPos(&pt)) return TRUE;
  pWnd->GetWindowRect(&r);
  return !r.PtInRect(pt);
}

}  // namespace

// Tries ids from 1 to 999 until the system accepts one, and ticks every 100 ms. 0 means that no
// timer could be had; the callers store it as "no timer", so the next mouse move tries again.
UINT_PTR StartHoverTimer(CWnd* pWnd)
{
  for (UINT_PTR id = 1; id < 1000; ++id)
    if (::SetTimer(pWnd->m_hWnd, id, 100, nullptr)) return id;
  return 0;
}

// ---------------------------------------------------------------- hover button

BEGIN_MESSAGE_MAP(CHoverBitmapButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_ENABLE()
END_MESSAGE_MAP()

CHoverBitmapButton::~CHoverBitmapButton()
{
  if (m_nHoverTimer && m_hWnd) KillTimer(m_nHoverTimer);
}

void CHoverBitmapButton::OnMouseMove(UINT nFlags, CPoint point)
{
  // A running timer means that the hint has been announced, so further moves over the button do
  // not repeat it. Nothing new is shown while a field is being typed in.
  if (!m_nHoverTimer && !g_bBarEditFocus) {
    if (m_pNotify && m_pNotify->m_hWnd) m_pNotify->SendMessage(WM_BUTTON_HINT, GetDlgCtrlID(), 0);
    m_nHoverTimer = StartHoverTimer(this);
  }
  Default();
}

void CHoverBitmapButton::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nHoverTimer) return;
  // The cursor is polled on each tick, and the hint ends at the first tick that finds it outside
  // the button.
  if (!CursorLeft(this)) return;
  KillTimer(m_nHoverTimer);
  m_nHoverTimer = 0;
  if (m_pNotify && m_pNotify->m_hWnd) m_pNotify->SendMessage(WM_BUTTON_HINT_END, GetDlgCtrlID(), 0);
}

void CHoverBitmapButton::OnLButtonUp(UINT nFlags, CPoint point)
{
  // A click on a logically disabled button keeps its hint, and the hover timer that ends it.
  if (m_bLogicallyEnabled) {
    // The hint ends before Default, because Default is what makes the button report its click, and
    // the command behind it may run for long.
    if (m_nHoverTimer) KillTimer(m_nHoverTimer);
    m_nHoverTimer = 0;
    if (m_pNotify && m_pNotify->m_hWnd) m_pNotify->SendMessage(WM_BUTTON_HINT_END, GetDlgCtrlID(), 0);
  }
  Default();
}

void CHoverBitmapButton::OnLButtonDown(UINT nFlags, CPoint point)
{
  // A press that is swallowed here never reaches the button control, so a logically disabled
  // button neither sinks in nor reports a click.
  if (m_bLogicallyEnabled) Default();
}

void CHoverBitmapButton::OnLButtonDblClk(UINT, CPoint)
{
  // A quick second press (the bar takes it as a press) on a disabled button is ignored as the first.
  if (m_bLogicallyEnabled) Default();
}

void CHoverBitmapButton::OnEnable(BOOL bEnable)
{
  // EnableWindow(TRUE) below sends WM_ENABLE straight back here. Without this test that inner call
  // would set m_bLogicallyEnabled to TRUE again and undo the disabling.
  if (m_bReentry) return;
  m_bLogicallyEnabled = bEnable;
  if (!bEnable) {
    // The window stays enabled for the mouse, so that the hint still shows.
    m_bReentry = TRUE;
    EnableWindow(TRUE);
    m_bReentry = FALSE;
  }
  Invalidate();
}

// ---------------------------------------------------------------- hover edit

BEGIN_MESSAGE_MAP(CHoverEdit, CEdit)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CHoverEdit::~CHoverEdit()
{
  if (m_nHoverTimer && m_hWnd) KillTimer(m_nHoverTimer);
}

void CHoverEdit::OnMouseMove(UINT nFlags, CPoint point)
{
  // No hint starts over a field that has the focus or while another is being typed in.
  if (::GetFocus() != m_hWnd && !g_bBarEditFocus && !m_nHoverTimer) {
    if (m_pNotify && m_pNotify->m_hWnd) m_pNotify->SendMessage(WM_BUTTON_HINT, GetDlgCtrlID(), 0);
    m_nHoverTimer = StartHoverTimer(this);
  }
  Default();
}

void CHoverEdit::OnTimer(UINT_PTR nIDEvent)
{
  // Unlike in the hover button, other timers are passed on to the edit control.
  if (nIDEvent != m_nHoverTimer) {
    Default();
    return;
  }
  if (!CursorLeft(this)) return;
  KillTimer(m_nHoverTimer);
  m_nHoverTimer = 0;
  if (m_pNotify && m_pNotify->m_hWnd) m_pNotify->SendMessage(WM_BUTTON_HINT_END, GetDlgCtrlID(), 0);
}

void CHoverEdit::OnSetFocus(CWnd*)
{
  g_bBarEditFocus = TRUE;
  Default();
}

void CHoverEdit::OnKillFocus(CWnd*)
{
  g_bBarEditFocus = FALSE;
  Default();
}

// Up and Down step the field as its spin's arrows do (the spin is made right after the field); the
// focus stays in the field for the next key.
void CHoverEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // The next sibling window is taken for the spin when its class is MicroScroll; otherwise the key
  // goes to the edit control as usual.
  HWND hSpin = ::GetWindow(m_hWnd, GW_HWNDNEXT);
  char cls[32] = "";
  if ((nChar != VK_UP && nChar != VK_DOWN) || !hSpin || !::GetClassNameA(hSpin, cls, sizeof cls) ||
      strcasecmp(cls, "MicroScroll") != 0) {
    Default();
    return;
  }
  // Kept in a local, because handling the scroll message could destroy this window. OnVScroll
  // gives the focus to the chart, so it is brought back here if the field still exists and is
  // visible.
  const HWND hEdit = m_hWnd;
  ::SendMessageA(::GetParent(hEdit), WM_VSCROLL, MAKEWPARAM(nChar == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0),
                 LPARAM(hSpin));
  if (::IsWindow(hEdit) && ::IsWindowVisible(hEdit)) ::SetFocus(hEdit);
}

// ---------------------------------------------------------------- the bar

BEGIN_MESSAGE_MAP(CButtonBar, COwnerDialog)
ON_WM_VSCROLL()
ON_COMMAND_RANGE(idOpen, idOpen, OnCommandButton)
ON_COMMAND_RANGE(idPlay, idInfo, OnCommandButton)
ON_COMMAND_RANGE(idTree, idCdWriter, OnCommandButton)
ON_COMMAND_RANGE(idSpectrum, idSpectralView, OnCommandButton)
ON_BN_CLICKED(idSync, OnSyncButton)
ON_BN_CLICKED(idLeft, OnLeftButton)
ON_BN_CLICKED(idRight, OnRightButton)
ON_CONTROL(EN_KILLFOCUS, idResolution, OnResolutionKillFocus)
ON_CONTROL(EN_KILLFOCUS, idMultiplier, OnMultiplierKillFocus)
END_MESSAGE_MAP()

CButtonBar::CButtonBar()
{
  m_nStyle = 0;
}

CButtonBar::~CButtonBar()
{
  // Destroyed here, while the member controls still exist, since the child windows go down with
  // the bar.
  if (m_hWnd) DestroyWindow();
}

BOOL CButtonBar::Create(UINT nIDTemplate, CMainFrame* pFrame)
{
  m_pFrame = pFrame;
  if (!COwnerDialog::Create(nIDTemplate, pFrame, FALSE, FALSE, nullptr)) return FALSE;
  // The fonts have to exist before g_fontSmall is given to the labels and fields at the end.
  CreateSharedFonts();
  const DWORD dwButton = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  int i = 0;
  for (const ButtonRow& row : s_buttons) {
    // m_buttons is filled in step with s_buttons and needs at least as many elements as that table
    // has rows.
    CHoverBitmapButton& button = m_buttons[i++];
    button.m_pNotify = pFrame;
    button.Create(row.lpszCaption, dwButton, CRect(row.x0, 2, row.x1, 23), this, row.nID);
  }
  const DWORD dwEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  m_labelResolution.Create("Resolution:", WS_CHILD | WS_VISIBLE, CRect(199, 5, 264, 22), this,
                           idResolutionLabel);
  m_editResolution.m_pNotify = pFrame;
  m_editResolution.Create(dwEdit, CRect(266, 2, 323, 23), this, idResolution);
  m_spinResolution.Create(WS_CHILD | WS_VISIBLE | 0x0D, CRect(325, 2, 343, 23), this, idResolutionSpin);
  m_labelMultiplier.Create("Multiplier:", WS_CHILD | WS_VISIBLE, CRect(348, 5, 406, 22), this,
                           idMultiplierLabel);
  m_editMultiplier.m_pNotify = pFrame;
  m_editMultiplier.Create(dwEdit, CRect(407, 2, 435, 23), this, idMultiplier);
  m_spinMultiplier.Create(WS_CHILD | WS_VISIBLE | 0x0D, CRect(437, 2, 455, 23), this, idMultiplierSpin);
  for (CWnd* pWnd : {(CWnd*)&m_labelResolution, (CWnd*)&m_editResolution, (CWnd*)&m_labelMultiplier,
                     (CWnd*)&m_editMultiplier})
    if (pWnd->m_hWnd) pWnd->SetFont(&g_fontSmall, FALSE);
  FocusFrame();
  return TRUE;
}

void CButtonBar::FocusFrame()
{
  // Only the bar gives the focus away: a frame that has it would pass it on to the active chart and
  // activate it again.
  HWND hFocus = ::GetFocus();
  if (!hFocus || !m_hWnd || (hFocus != m_hWnd && !::IsChild(m_hWnd, hFocus))) return;
  if (m_pFrame && m_pFrame->m_hWnd) m_pFrame->SetFocus();
}

void CButtonBar::Redraw(int nID)
{
  if (CWnd* pItem = GetDlgItem(nID)) pItem->Invalidate(FALSE);
}

// Calls may nest, and a surplus release leaves the count at 0. While it is above 0,
// UpdateFromChild does not touch the sync button.
void CButtonBar::LockCount(BOOL bRaise)
{
  if (bRaise)
    ++m_nBusy;
  else if (m_nBusy > 0)
    --m_nBusy;
}

// Without a chart both number fields are emptied and switched off together with their spins.
void CButtonBar::UpdateFromChild(CChartWnd* pChild)
{
  if (!m_hWnd || !m_pFrame) return;
  auto enable = [&](int nID, BOOL bOn) {
    CWnd* pItem = GetDlgItem(nID);
    if (!pItem) return;
    pItem->EnableWindow(bOn);
    // A hover button that was disabled kept its window enabled: it is told that it is enabled again.
    if (bOn) pItem->SendMessage(WM_ENABLE, TRUE, 0);
  };
  if (pChild) {
    if (auto* pWave = dynamic_cast<CWaveWnd*>(pChild)) {
      SetItemInt(idMultiplier, pWave->GetVerticalZoom());
      enable(idMultiplier, TRUE);
      enable(idMultiplierSpin, TRUE);
      m_bMultiplierFollows = FALSE;
    } else {
      SetDlgItemText(idMultiplier, "");
      const WORD wFlags = m_pFrame->m_wSyncFlags;
      auto* pLast = dynamic_cast<CWaveWnd*>(m_pFrame->m_pLastWaveWnd);
      // With a chart other than a wave window active, the multiplier can still act on the last
      // wave window. This needs bit 0x8000 or 0x0004, at least one wave window and a last one to
      // use. With 0x8000 set and a last zoom of 4 the field shows 4; with 0x4000 alone it is empty
      // and disabled.
      m_bMultiplierFollows = (wFlags & 0x8000 || wFlags & 0x0004) && m_pFrame->m_nWaveWindows > 0 && pLast;
      if (m_bMultiplierFollows) SetItemInt(idMultiplier, pLast->GetVerticalZoom());
      enable(idMultiplier, m_bMultiplierFollows);
      enable(idMultiplierSpin, m_bMultiplierFollows);
      SetButtonFlat(idLeft, FALSE);
      SetButtonFlat(idRight, FALSE);
      enable(idLeft, FALSE);
      enable(idRight, FALSE);
      Redraw(idLeft);
      Redraw(idRight);
    }
    // Both buttons are first raised, then the view flattens at most one: 1 the left, 2 the right,
    // other values neither. Mono charts get both buttons disabled.
    SetButtonFlat(idLeft, FALSE);
    SetButtonFlat(idRight, FALSE);
    if (pChild->IsStereo()) {
      const int nView = pChild->GetChannelView();
      if (nView == 1) SetButtonFlat(idLeft, TRUE);
      if (nView == 2) SetButtonFlat(idRight, TRUE);
      enable(idLeft, TRUE);
      enable(idRight, TRUE);
    } else {
      enable(idLeft, FALSE);
      enable(idRight, FALSE);
    }
    Redraw(idLeft);
    Redraw(idRight);
    enable(idResolutionSpin, TRUE);
    enable(idResolution, TRUE);
    SetItemInt(idResolution, pChild->GetResolution());
  } else {
    SetDlgItemText(idResolution, "");
    SetDlgItemText(idMultiplier, "");
    // Runs over ids 103 to 106: the resolution's spin and field, then the multiplier's field and
    // spin.
    for (int nID = idResolutionSpin; nID <= idMultiplierSpin; ++nID) enable(nID, FALSE);
  }
  enable(idLed, FALSE);
  if (m_nBusy == 0) {
    // The button is flat while bit 0x8000 is clear, matching what OnSyncButton shows after a
    // click.
    SetButtonFlat(idSync, !(m_pFrame->m_wSyncFlags & 0x8000));
    Redraw(idSync);
  }
  // A field being typed in keeps the focus: refreshes come also from clicks into it.
  if (!g_bBarEditFocus) FocusFrame();
}

void CButtonBar::OnCommandButton(UINT nID)
{
  // SendMessage returns after the command has been handled, so the focus is passed on once that is
  // over.
  if (UINT nCommand = CommandOf(nID)) m_pFrame->SendMessage(WM_COMMAND, nCommand, 0);
  FocusFrame();
}

void CButtonBar::OnSyncButton()
{
  // A reference, so the frame's own flags change. Exactly one of 0x8000 and 0x4000 is set
  // afterwards and the other bits stay: 0x8004 becomes 0x4004, and the next click makes it 0x8004
  // again. Switching on also synchronizes the charts from the active one at once.
  WORD& wFlags = m_pFrame->m_wSyncFlags;
  if (wFlags & 0x8000) {
    wFlags = WORD((wFlags & ~0x8000) | 0x4000);
    SetButtonFlat(idSync, TRUE);
  } else {
    wFlags = WORD((wFlags & ~0x4000) | 0x8000);
    SetButtonFlat(idSync, FALSE);
    if (CChartWnd* pChild = m_pFrame->GetActiveChart()) m_pFrame->Synchronize(pChild, syncAll);
  }
  Redraw(idSync);
  FocusFrame();
}

void CButtonBar::OnLeftButton()
{
  if (CChartWnd* pChild = m_pFrame->GetActiveChart()) {
    // View 1: the left channel is off.
    pChild->ToggleRightChannelView();
    // The buttons are set from the view the chart now reports, not from the click.
    UpdateFromChild(pChild);
  }
  FocusFrame();
}

void CButtonBar::OnRightButton()
{
  if (CChartWnd* pChild = m_pFrame->GetActiveChart()) {
    pChild->ToggleLeftChannelView();
    UpdateFromChild(pChild);
  }
  FocusFrame();
}

BOOL CButtonBar::ReadPositive(int nID, int& nValue)
{
  char text[65] = {};
  ::GetDlgItemTextA(m_hWnd, nID, text, sizeof text);
  // Text without a leading number reads as 0 and is refused with a beep, leaving nValue as it was.
  // "12abc" gives 12, and 3000000000 is cut to 2147483647.
  long long v = std::strtoll(text, nullptr, 10);
  if (v <= 0) {
    ::MessageBeep(UINT(-1));
    return FALSE;
  }
  nValue = int(std::min<long long>(v, INT_MAX));
  return TRUE;
}

void CButtonBar::ApplyResolution()
{
  int nValue = 0;
  if (!ReadPositive(idResolution, nValue)) return;
  CChartWnd* pChild = m_pFrame->GetActiveChart();
  if (!pChild) {
    FocusFrame();
    return;
  }
  // An equal value changes nothing. That also settles the second pass after Enter: focusing the
  // chart takes the focus from the field, and OnResolutionKillFocus comes back here with the value
  // just written.
  if (pChild->GetResolution() != nValue) {
    pChild->SetSyncSwitch(TRUE);
    pChild->SetResolution(nValue);
    // Read back from the chart, so the field shows the value in force even if it differs from the
    // typed one.
    SetItemInt(idResolution, pChild->GetResolution());
  }
  pChild->SetFocus();
}

CChartWnd* CButtonBar::MultiplierTarget()
{
  // While m_bMultiplierFollows is set, the multiplier belongs to the last wave window and not to
  // the active chart.
  if (m_bMultiplierFollows && m_pFrame->m_pLastWaveWnd) return m_pFrame->m_pLastWaveWnd;
  return m_pFrame->GetActiveChart();
}

void CButtonBar::ApplyMultiplier()
{
  int nValue = 0;
  if (!ReadPositive(idMultiplier, nValue)) return;
  auto* pWave = dynamic_cast<CWaveWnd*>(MultiplierTarget());
  // The cast gives null both for no chart and for one that is not a wave window.
  if (!pWave || pWave->GetVerticalZoom() == nValue) return;
  pWave->SetVerticalZoom(nValue);
  SetItemInt(idMultiplier, pWave->GetVerticalZoom());
}

void CButtonBar::OnResolutionKillFocus()
{
  ApplyResolution();
}

void CButtonBar::OnMultiplierKillFocus()
{
  ApplyMultiplier();
}

void CButtonBar::OnOK()
{
  // Enter inside the bar.
  if (m_editMultiplier.m_hWnd && m_editMultiplier.IsWindowEnabled()) ApplyMultiplier();
  // The resolution comes last because applying it moves the focus to the chart. Disabled fields
  // are skipped; UpdateFromChild may have emptied them, and reading an empty one would beep.
  if (m_editResolution.m_hWnd && m_editResolution.IsWindowEnabled()) ApplyResolution();
}

void CButtonBar::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  if (nSBCode == SB_THUMBTRACK) return;
  CChartWnd* pChild = m_pFrame->GetActiveChart();
  if (!pChild) {
    FocusFrame();
    return;
  }
  const HWND hSpin = pScrollBar ? pScrollBar->m_hWnd : nullptr;
  const BOOL bDown = nSBCode == SB_LINEDOWN, bUp = nSBCode == SB_LINEUP;
  if (hSpin == m_spinResolution.m_hWnd && (bUp || bDown)) {
    int nRes = pChild->GetResolution();
    // Down halves and stops at 1, so 5 goes to 2, then 1, and stays there. Up doubles in 64 bits,
    // as 1500000000 times 2 would overflow an int, and is capped at INT_MAX.
    nRes = bDown ? std::max(1, nRes / 2) : int(std::min<long long>(2LL * nRes, INT_MAX));
    if (nRes != pChild->GetResolution()) pChild->SetResolution(nRes);
    SetItemInt(idResolution, pChild->GetResolution());
  } else if (hSpin == m_spinMultiplier.m_hWnd && (bUp || bDown)) {
    // Same steps as for the resolution, but on the window that MultiplierTarget picks, which need
    // not be the active chart.
    if (auto* pWave = dynamic_cast<CWaveWnd*>(MultiplierTarget())) {
      int nZoom = pWave->GetVerticalZoom();
      nZoom = bDown ? std::max(1, nZoom / 2) : int(std::min<long long>(2LL * nZoom, INT_MAX));
      pWave->SetVerticalZoom(nZoom);
      SetItemInt(idMultiplier, pWave->GetVerticalZoom());
    }
  }
  if (hSpin) ::SendMessageA(hSpin, WM_MICROSCROLL_REFRESH, 1, 0);
  // The active chart gets the focus even when the step went to another wave window.
  pChild->SetFocus();
}
