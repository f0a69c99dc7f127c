/*
 * Runs the program from start to exit code. The constructor of the application object registers it
 * as g_pApp and as the current thread object, so it must exist before AfxWinMain looks it up.
 * AfxWinMain then checks the audio setting, opens the display, installs the dialog procedures and
 * hands over to InitInstance and Run. If InitInstance fails, Run is skipped, but ExitInstance
 * still gives the result and the display is closed.
 */
#include "platform/afxwin/WinApp.h"
#include "platform/afxwin/GdiObject.h"
#include "platform/user/Display.h"
#include "platform/backends/AudioBackend.h"
#include "platform/user/CommDlg.h"

#include <cstdio>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(lpszAppName)
{
  g_pApp = this;
  m_hInstance = OrvaGetInstanceHandle();
  m_bAutoDelete = FALSE;
  m_nThreadID = GetCurrentThreadId();
  AfxSetThread(this);
  AfxInitWindowLayer();
}

CWinApp::~CWinApp()
{
  if (g_pApp == this) g_pApp = nullptr;
  if (AfxGetThread() == this) AfxSetThread(nullptr);
}

int CWinApp::ExitInstance()
{
  AfxDeleteTempGdiObjects();
  // The wParam of WM_QUIT, which is the code given to PostQuitMessage, once the loop has ended on
  // it.
  return int(m_msgCur.wParam);
}

// Peeks without removing, so a quit posted during InitInstance stays queued with its own exit
// code, and a 0 is posted just when none waits.
int CWinApp::Run()
{
  // With no main window there is nothing to wait for.
  if (!m_pMainWnd && !::PeekMessageA(&m_msgCur, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) ::PostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
  OrvaPresentScreen();
  if (lCount <= 0) {
    if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsWindowVisible()) {
      m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    // TRUE asks for a call with count 1, which deletes the temporary GDI objects and ends the idle
    // work.
    return TRUE;
  }
  if (lCount == 1) AfxDeleteTempGdiObjects();
  return FALSE;
}

CWinApp* AfxGetApp()
{
  return g_pApp;
}

CWnd* AfxGetMainWnd()
{
  CWinThread* pThread = AfxGetThread();
  return pThread ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
  return OrvaGetInstanceHandle();
}

HINSTANCE AfxGetResourceHandle()
{
  return OrvaGetInstanceHandle();
}

LPCSTR AfxGetAppName()
{
  return g_pApp ? g_pApp->m_pszAppName : nullptr;
}

int AfxWinMain(int argc, char** argv)
{
  CWinApp* pApp = AfxGetApp();
  if (!pApp) {
    std::fprintf(stderr, "OrvaPro 98: no application object.\n");
    return 1;
  }
  pApp->m_argc = argc;
  pApp->m_argv = argv;
  std::string error;
  if (!OrvaCheckAudioSetting(std::getenv("ORVA_AUDIO"), &error)) {
    std::fprintf(stderr, "OrvaPro 98: %s.\n", error.c_str());
    return 1;
  }
  if (!OrvaStartDisplayFromEnvironment(1024, 768, &error)) {
    std::fprintf(stderr,
                 "OrvaPro 98: %s; start it where a display is open, or without one with xvfb-run "
                 "(or ORVA_DISPLAY=headless).\n",
                 error.c_str());
    return 1;
  }
  OrvaSetFileDialogProc(OrvaFileDialogWindow);
  OrvaSetFolderDialogProc(OrvaFolderDialogWindow);
  OrvaSetChooseColorProc(OrvaChooseColorWindow);
  OrvaSetPrintDlgProc(OrvaPrintDlgWindow);
  int nResult;
  if (!pApp->InitApplication() || !pApp->InitInstance()) {
    // A main window made before the failure is destroyed while the display is still open.
    if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd) pApp->m_pMainWnd->DestroyWindow();
    nResult = pApp->ExitInstance();
  } else {
    nResult = pApp->Run();
  }
  OrvaStopDisplay();
  return nResult;
}
