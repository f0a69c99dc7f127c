// The main frame's hint strip, help commands, About boxes, ORVA-Eye and guided tour.
#include "platform/base/Process.h"
#include "platform/user/Menu.h"
#include "resources/resource.h"
#include "shell/AuthorsDlg.h"
#include "shell/HelpTables.h"
#include "shell/HintDlg.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "shell/OrvaEyeDlg.h"
#include "shell/SplashDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgramState.h"

namespace {

void OpenHelp(DWORD_PTR dwData, UINT nCmd, LPCSTR lpszKeyword = nullptr)
{
  if (CMainApp* pApp = GetMainApp()) pApp->WinHelp(dwData, nCmd, lpszKeyword);
}

}  // namespace

void CMainFrame::ShowHintString(UINT nStringId)
{
  // The strip is created by the first hint and then reused. If its window could not be made, the
  // object is deleted and the pointer cleared, so the next hint tries again. A string id of 0
  // leaves the strip up with no text.
  if (!m_pHintDlg) {
    m_pHintDlg = new CHintDlg(this);
    if (!m_pHintDlg->m_hWnd) {
      delete m_pHintDlg;
      m_pHintDlg = nullptr;
      return;
    }
  }
  m_pHintDlg->SetHint(nStringId ? LoadProgramString(nStringId) : CString());
}

void CMainFrame::RemoveHint()
{
  // The member is cleared before the window is destroyed, so a call arriving during the
  // destruction finds nothing to remove and the object is deleted just once.
  if (!m_pHintDlg) return;
  CHintDlg* pHint = m_pHintDlg;
  m_pHintDlg = nullptr;
  if (pHint->m_hWnd) pHint->DestroyWindow();
  delete pHint;
}

void CMainFrame::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
  // Windows reports a closed menu with flags 0xFFFF and a null menu handle.
  if (nFlags == 0xFFFF && !hSysMenu) {
    RemoveHint();
    g_nHelpKind = 0;
    return;
  }
  g_nHelpKind = 2;
  g_nHelpId = int(nItemID);
  UINT nString = nItemID;
  // For a popup nItemID is a position in the menu, not a command id, so the popup is recognised by
  // the command id of its first item.
  if (nFlags & MF_POPUP) {
    HMENU hPopup = ::GetSubMenu(hSysMenu, int(nItemID));
    int nHelpId = 0;
    UINT nHint = 0;
    if (hPopup && FindPopupHelp(::GetMenuItemID(hPopup, 0), nHelpId, nHint)) {
      g_nHelpId = nHelpId;
      nString = nHint;
    }
  }
  // Separators, unavailable items and the system menu have no hint (greyed items are disabled too).
  if (nFlags & (MF_SYSMENU | MF_SEPARATOR | MF_DISABLED | MF_GRAYED)) nString = 0;
  ShowHintString(nString);
  SetFocus();
}

LRESULT CMainFrame::OnButtonHint(WPARAM wParam, LPARAM)
{
  if (::GetActiveWindow() != m_hWnd) return 0;
  // The value -1 lets the first control pass the comparison below. For control 7 the first message
  // shows its hint and stores 7; a repeated message for 7 then returns early. A help kind other
  // than 0 or 4, such as the 2 set by a menu, keeps its own hint.
  if (g_nHelpKind == 0) {
    g_nHelpKind = 4;
    m_nHintControl = -1;
    ShowHintString(0);
  }
  if (g_nHelpKind != 4 || int(wParam) == m_nHintControl) return 0;
  m_nHintControl = int(wParam);
  g_nHelpId = int(wParam);
  ShowHintString(GetButtonHintString(int(wParam)));
  SetFocus();
  return 0;
}

LRESULT CMainFrame::OnButtonHintEnd(WPARAM wParam, LPARAM)
{
  // An end message counts only for the control now shown: if the hint has moved from 7 to 8, a
  // late end for 7 leaves the hint of 8 alone.
  if (::GetActiveWindow() != m_hWnd || g_nHelpKind != 4 || int(wParam) != m_nHintControl) return 0;
  RemoveHint();
  m_nHintControl = 0;
  g_nHelpKind = 0;
  return 0;
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
  CMDIFrameWnd::OnActivateApp(bActive, dwThreadID);
  if (bActive) return;
  // The button hint handlers ignore messages while the frame is not the active window, so the hint
  // state is reset here instead of waiting for an end message.
  RemoveHint();
  m_nHintControl = 0;
  g_nHelpKind = 0;
}

void CMainFrame::OnGuidedTour()
{
  // Only the program folder's own tour is started, by its full path and without a shell.
  CString strPath = m_strProgramFolder + "tour/tour.exe";
  if (OrvaStartProgram(strPath, {})) return;
  InfoBox(LoadProgramString(IDS_GUIDED_TOUR_MISSING));
}

void CMainFrame::OnHelpAbout()
{
  auto* pSplash = new CSplashDlg(this);
  PumpMessages();
  pSplash->m_bClosable = 1;
  // The box stays until a key press or a left click has been dispatched.
  MSG msg;
  while (pSplash->m_hWnd && ::IsWindowVisible(pSplash->m_hWnd)) {
    // GetMessage returns 0 for WM_QUIT, which is thereby taken off the queue; it is posted again
    // so that the outer message loop ends too.
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
    if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN) break;
  }
  if (pSplash->m_hWnd) {
    pSplash->ShowWindow(SW_HIDE);
    if (::GetCapture() == pSplash->m_hWnd) ::ReleaseCapture();
  }
  // The loop dispatches messages for the whole thread, so the frame's window may be gone by now.
  if (::IsWindow(m_hWnd)) SetFocus();
  if (pSplash->m_hWnd) pSplash->DestroyWindow();
  delete pSplash;
}

void CMainFrame::OnHelpAuthors()
{
  CAuthorsDlg dlg(this);
  dlg.DoModal();
}

void CMainFrame::OnOrvaEye()
{
  COrvaEyeDlg dlg(this);
  dlg.DoModal();
}

void CMainFrame::OnHelpIndex()
{
  OpenHelp(0, HELP_INDEX);
}

void CMainFrame::OnHelpKeyboard()
{
  OpenHelp(20051, HELP_CONTEXT);
}

void CMainFrame::OnHelpUsing()
{
  OpenHelp(0, HELP_HELPONHELP);
}

void CMainFrame::OnHelpRestoring()
{
  OpenHelp(0, HELP_KEY, "Restoring");
}

void CMainFrame::OnHelpStart()
{
  // Topic 2 is opened when at least one wave or binary window is open, otherwise topic 1; 0 wave
  // windows and 1 binary window give 2.
  OpenHelp(m_nWaveWindows > 0 || m_nBinaryWindows > 0 ? 2 : 1, HELP_CONTEXT);
}
