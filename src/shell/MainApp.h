// CMainApp: the program's application object. It starts the program (window classes, the registry
// state value, shared fonts, the main frame, the splash screen, the file named on the command line,
// dropped files), saves the workspace into the autogroup file when the program has been idle for a
// while, captions every framework message box and undoes the start-up at exit.
#pragma once

#include <string>
#include <vector>

#include "platform/afxwin/WinApp.h"

#include <ctime>

class CMainFrame;
class CSplashDlg;

class CMainApp : public CWinApp {
 public:
  CMainApp();

  BOOL InitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  // One message of the program's loop; a close of the frame that had to wait for the command
  // running under a nested loop is done after it.
  BOOL PumpMessage() override;
  int ExitInstance() override;
  int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

  CMainFrame* GetMainFrame() const;

  // Command targets of the libraries above the shell, asked in this order by the main frame.
  void AddCommandTarget(CCmdTarget* pTarget) { m_commandTargets.push_back(pTarget); }
  const std::vector<CCmdTarget*>& GetCommandTargets() const { return m_commandTargets; }

  // The splash wait: removes waiting messages until a key or a click (not dispatched) or until more
  // than nSeconds whole seconds have passed. TRUE when input ended it.
  BOOL WaitForSplash(int nSeconds);

  // The time source of the splash wait and the autosave (whole seconds); tests replace it.
  typedef time_t (*CLOCKPROC)();
  CLOCKPROC m_pfnClock;
  // How long the splash stays without input, in whole seconds.
  int m_nSplashSeconds = 3;
  // The spin-control class is ours; TRUE once it is registered.
  BOOL m_bSpinLibrary = FALSE;
  // Time of the last autosave (or of the end of start-up).
  time_t m_lastAutoSave = 0;
  // Made the help file by the main frame.
  CString m_strHelpFilePath;
  // The last help context opened.
  DWORD m_dwLastHelpContext = 0;

  // The help file's requests (HELP_CONTEXT, HELP_INDEX, HELP_KEY with lpszKeyword, HELP_HELPONHELP,
  // HELP_QUIT) open the program's help window.
  void WinHelp(DWORD_PTR dwData, UINT nCmd, LPCSTR lpszKeyword = nullptr);
  // F1 (the framework's help command): the help context of the active dialog or of the menu item or
  // menu last selected.
  afx_msg void OnHelp();

 protected:
  std::vector<CCmdTarget*> m_commandTargets;
  void RegisterClasses();
  void UnregisterClasses();
  void InstallServices();
  // A run begins as a new program does: the records of what an earlier run in this process
  // remembered (the shell's, the libraries' above it) are made anew, and the noise print forgotten.
  void StartRun();
  void RemoveServices();
  // Opens the file named on the command line; a relative name is taken from the folder the program
  // started in (before the automatic group moved the current folder). A file the workspace already
  // brought back is only made the active window.
  void OpenCommandLineFile(const std::string& strStartFolder);
  // Hides the splash screen while it shows (before a message box opens).
  static void HideSplash();
  static CSplashDlg* s_pSplash;

  DECLARE_MESSAGE_MAP()
};

CMainApp* GetMainApp();
