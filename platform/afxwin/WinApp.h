// CWinApp: the application object, one per program, whose thread is the user-interface thread.
//
//   class CMyApp : public CWinApp { BOOL InitInstance() override; };
//   CMyApp theApp;
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
//
// AfxWinMain starts the display (ORVA_DISPLAY), calls InitInstance (which creates the main window
// and sets m_pMainWnd), runs the message loop (Run, with OnIdle while the queue is empty) until the
// main window is destroyed, then ExitInstance, whose result is the program's exit code.
#pragma once

#include "platform/afx/String.h"
#include "platform/afx/WinThread.h"
#include "platform/afxwin/CommandLineInfo.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/MessageBox.h"

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  int m_argc = 0;
  char** m_argv = nullptr;

  virtual BOOL InitApplication() { return TRUE; }
  // Fills the record from the program's arguments.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo) { rCmdInfo.Parse(m_argc, m_argv); }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  int Run() override;
  // Count 0: command states of the main window's items are brought up to date (WM_IDLEUPDATECMDUI);
  // count 1: temporary objects are deleted. TRUE while there is more idle work.
  BOOL OnIdle(LONG lCount) override;

  // Shows AfxMessageBox's boxes: the application's name as caption, owned by the active window.
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  HCURSOR LoadCursor(LPCSTR lpszResourceName) const { return ::LoadCursorA(m_hInstance, lpszResourceName); }
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
  HICON LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIconA(m_hInstance, lpszResourceName); }
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
  HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

  DECLARE_MESSAGE_MAP()
};

// The framework's help command (F1 in a dialog or a menu reaches the main window with it).
#define ID_HELP 0xE146

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCSTR AfxGetAppName();

// A message box through the application's DoMessageBox (MB_ and help id as MessageBox takes them).
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The program's entry: see the header comment. Returns non-zero, after one line on stderr, when no
// display can be opened.
int AfxWinMain(int argc, char** argv);
