#include "ui/ProgressDlg.h"

#include "platform/afxwin/WinApp.h"
#include "platform/base/CoarseClock.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgramState.h"

namespace {

// One flag for all progress dialogs: a size change being handled.
bool s_bInSize = false;

bool IsUserInput(UINT message)
{
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_COMMAND ||
         message == WM_SYSCOMMAND;
}

}  // namespace

CProgressSink* CreateProgressDialog(UINT nCaptionId, BOOL bAbortEnabled)
{
  CProgressDlg* pDlg = new CProgressDlg;
  if (!pDlg->Create(nullptr)) {
    delete pDlg;
    return nullptr;
  }
  if (nCaptionId) pDlg->SetWindowText(LoadProgramString(nCaptionId));
  pDlg->ShowWindow(SW_SHOW);
  if (!bAbortEnabled) {
    CWnd* pAbort = pDlg->GetDlgItem(1);
    if (pAbort) pAbort->EnableWindow(FALSE);
  }
  pDlg->UpdateWindow();
  return pDlg;
}

BEGIN_MESSAGE_MAP(CProgressDlg, COwnerDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_ACTIVATEAPP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : COwnerDialog(IDD_PROGRESS, nullptr, TRUE, 0, nullptr) {}

CProgressDlg::CProgressDlg(CWnd* pParent) : COwnerDialog(IDD_PROGRESS, pParent, TRUE, 0, nullptr)
{
  if (Create(pParent)) ShowWindow(SW_SHOW);
}

CProgressDlg::~CProgressDlg()
{
  if (m_hWnd) DestroyWindow();
}

BOOL CProgressDlg::Create(CWnd* pParent)
{
  return COwnerDialog::Create(IDD_PROGRESS, pParent, TRUE, FALSE, nullptr);
}

void CProgressDlg::Close()
{
  if (m_hWnd) DestroyWindow();
}

void CProgressDlg::OnCancel()
{
  CWnd* pOwner = GetParent();
  if (pOwner && pOwner->m_hWnd) {
    pOwner->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    pOwner->PostMessage(WM_KEYUP, VK_ESCAPE, 0);
  }
  m_bCancelled = TRUE;
}

void CProgressDlg::OnOK()
{
  // The Abort button is item 1: it cancels and leaves the dialog open.
  OnCancel();
}

RECT CProgressDlg::BarRect()
{
  RECT rc = {0, 0, 0, 0};
  CWnd* pBar = GetDlgItem(IDC_PROGRESS_BAR);
  if (pBar && pBar->m_hWnd) {
    pBar->GetWindowRect(&rc);
    ScreenToClient(&rc);
  }
  return rc;
}

void CProgressDlg::OnPaint()
{
  Default();
  CWnd* pBar = GetDlgItem(IDC_PROGRESS_BAR);
  if (!pBar || !pBar->m_hWnd) return;
  pBar->UpdateWindow();
  CRect rc;
  pBar->GetClientRect(&rc);
  CClientDC dc(pBar);
  int x = std::min(m_nPercent, 100) * (rc.Width() - 2) / 100 + 2;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush brush(RGB(0, 0, 255));
  CPen* pOldPen = dc.SelectObject(&pen);
  CBrush* pOldBrush = dc.SelectObject(&brush);
  if (x > rc.left) dc.Rectangle(rc.left, rc.top, x, rc.bottom);
  dc.SelectObject(pOldPen);
  dc.SelectObject(pOldBrush);
}

BOOL CProgressDlg::SetPercent(int p, BOOL bPump)
{
  int old = m_nPercent;
  m_nPercent = p > 101 ? 101 : (p < 0 ? 0 : p);
  if (m_hWnd && m_nPercent != old) {
    RECT bar = BarRect();
    int w = bar.right - bar.left - 2;
    if (w * p / 100 != w * old / 100) InvalidateRect(&bar, old > p);
  }
  // Runs report after every block, often thousands of times a percent: the messages are taken when
  // the bar moves on, when a key waits (an Esc is never left for after the run) and at least every
  // kPumpInterval ms between (by the cheap clock, read each time).
  const DWORD dwNow = ::OrvaCoarseTickCount();
  MSG key;
  if (bPump && m_nPercent == old && m_bPumped && dwNow - m_dwPumpedAt < kPumpInterval &&
      !PeekMessageA(&key, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
    bPump = FALSE;
  if (bPump && m_hWnd) {
    m_bPumped = TRUE;
    m_dwPumpedAt = dwNow;
    CWnd* pMain = AfxGetMainWnd();
    HWND hMain = pMain ? pMain->m_hWnd : nullptr;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The program quits: the run is cancelled and the quit left for the loops outside.
      if (msg.message == WM_QUIT) {
        RepostQuit(msg);
        m_bCancelled = TRUE;
        break;
      }
      if (msg.message == WM_PAINT) {
        DispatchMessageA(&msg);
        continue;
      }
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        m_bCancelled = TRUE;
        break;
      }
      if (msg.hwnd == m_hWnd || ::IsChild(m_hWnd, msg.hwnd)) {
        if (msg.message == WM_CLOSE) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        continue;
      }
      if (m_bMinimised && msg.hwnd && msg.hwnd == hMain) {
        if (msg.message == WM_COMMAND || (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE))
          continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        continue;
      }
      // The user's input to the other windows and their timers are dropped, so nothing the user
      // or a timer starts runs inside the run (a timer comes again afterwards). Posted notices are
      // still handled: dropped, one would be lost for good.
      if (IsUserInput(msg.message) || msg.message == WM_TIMER) continue;
      DispatchMessageA(&msg);
    }
  }

  if (m_bMinimised) {
    CWnd* pMain = AfxGetMainWnd();
    CString text;
    if (m_nPercent < 100) {
      text.Format(LoadProgramString(IDS_PROGRESS_CAPTION), m_nPercent);
    } else {
      text = LoadProgramString(IDS_PROGRESS_FINISHED);
      if (pMain) pMain->ShowWindow(SW_SHOWNORMAL);
      UpdateMainCaption();
      m_bMinimised = FALSE;
    }
    if (pMain && pMain->m_hWnd) {
      CString current;
      pMain->GetWindowText(current);
      if (current != text) pMain->SetWindowText(text);
    }
  }
  return m_bCancelled;
}

void CProgressDlg::EndMinimisedMode()
{
  m_bMinimised = FALSE;
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->m_hWnd) return;
  pMain->ShowWindow(SW_SHOWNORMAL);
  UpdateMainCaption();
}

void CProgressDlg::OnSize(UINT nType, int cx, int cy)
{
  if (s_bInSize) return;
  s_bInSize = true;
  CWnd* pMain = AfxGetMainWnd();
  if (nType == SIZE_MINIMIZED) {
    if (!m_bMinimised) {
      SaveMainCaption();
      m_dwMinimisedAt = ::OrvaCoarseTickCount();
    }
    m_bMinimised = TRUE;
    if (pMain && pMain->m_hWnd && pMain != this) pMain->ShowWindow(SW_SHOWMINIMIZED);
  } else if (nType == SIZE_RESTORED || nType == SIZE_MAXIMIZED) {
    if (m_bMinimised) {
      m_bMinimised = FALSE;
      UpdateMainCaption();
    }
  }
  Default();
  s_bInSize = false;
}

void CProgressDlg::OnActivateApp(BOOL bActive, DWORD)
{
  Default();
  if (!m_bMinimised || !bActive) return;
  // Within two seconds of minimising, an activation is the minimising's own (counted in
  // milliseconds: whole seconds would take one 1.001 s later for the user's).
  if (::OrvaCoarseTickCount() - m_dwMinimisedAt < 2000) return;
  EndMinimisedMode();
}

void CProgressDlg::OnDestroy()
{
  // A run that ends without a last report of 100 leaves no percentage in the main caption.
  if (m_bMinimised) EndMinimisedMode();
  Default();
}
