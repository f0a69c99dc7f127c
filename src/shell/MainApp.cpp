#include "shell/MainApp.h"

#include "core/ProcessRunner.h"
#include "core/StreamPump.h"
#include "dsp/DspMessages.h"
#include "dsp/DspProgress.h"
#include "platform/afx/Exception.h"
#include "platform/user/Dialog.h"
#include "resources/ProgramResources.h"
#include "resources/resource.h"
#include "restoration/NoisePrint.h"
#include "shell/MainFrame.h"
#include "shell/HelpTables.h"
#include "shell/HelpWnd.h"
#include "shell/MainFramePageLink.h"
#include "shell/RegistryString.h"
#include "shell/RunRecordKeeper.h"
#include "shell/SplashDlg.h"
#include "shell/TerminationSignals.h"
#include "ui/BitmapBox.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/OverViewLite.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "ui/ProgressDlg.h"
#include "ui/RememberedChoices.h"
#include "ui/SharedFonts.h"
#include "ui/SliderBar.h"
#include "ui/SpinControl.h"
#include "fileui/MiniWave.h"
#include "windows/ChartBrushes.h"
#include "windows/ChartWnd.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

namespace {

time_t SystemClock()
{
  return time(nullptr);
}

// The processing runner's percent dialog.
class CRunProgressDlg : public CProgressSink {
 public:
  explicit CRunProgressDlg(CWnd* pOwner) : m_dialog(pOwner ? pOwner : AfxGetMainWnd()) {}
  ~CRunProgressDlg() override { m_dialog.Close(); }
  BOOL SetPercent(int nPercent, BOOL bPumpMessages) override
  {
    return m_dialog.SetPercent(nPercent, bPumpMessages);
  }
  void SetCancelled(BOOL bCancelled) override { m_dialog.SetCancelled(bCancelled); }

 private:
  CProgressDlg m_dialog;
};

CProgressSink* MakeRunProgress(CWnd* pOwner)
{
  return new CRunProgressDlg(pOwner);
}

// The DSP library's errors, in the program's error box.
void ShowDspError(UINT nStringId)
{
  ErrorBoxId(nStringId);
}

// The progress window of a DSP run that has no call-back of its own.
class CDspProgressDlg : public CDspProgress {
 public:
  explicit CDspProgressDlg(CWnd* pParent) : m_dialog(pParent ? pParent : AfxGetMainWnd()) {}
  ~CDspProgressDlg() override { m_dialog.Close(); }
  int SetPercent(int nPercent) override { return m_dialog.SetPercent(nPercent, TRUE); }
  BOOL IsShown() const { return m_dialog.m_hWnd != nullptr; }

 private:
  CProgressDlg m_dialog;
};

CDspProgress* OpenDspProgressDlg(CWnd* pParent)
{
  auto* pProgress = new CDspProgressDlg(pParent);
  if (!pProgress->IsShown()) {
    delete pProgress;
    return nullptr;
  }
  PumpMessages();
  return pProgress;
}

// F1 in a message box or a property sheet: its own context, or (0) the current one.
void ShowHelpContext(HWND, DWORD dwContext)
{
  CMainApp* pApp = GetMainApp();
  if (!pApp) return;
  if (dwContext)
    pApp->WinHelp(dwContext, HELP_CONTEXT);
  else
    pApp->OnHelp();
}

void UpdateFrameCaption()
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->UpdateCaption();
}

int ReportException(LPCSTR lpszText, UINT nType)
{
  return AfxMessageBox(lpszText, nType ? nType : MB_ICONSTOP);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

void CMainApp::WinHelp(DWORD_PTR dwData, UINT nCmd, LPCSTR lpszKeyword)
{
  if (nCmd == HELP_CONTEXT) m_dwLastHelpContext = DWORD(dwData);
  CHelpWnd::Show(nCmd, dwData, lpszKeyword);
}

void CMainApp::OnHelp()
{
  DWORD dwContext = 0;
  if (g_nHelpKind == 1)
    dwContext = DWORD(g_nHelpId);
  else if (g_nHelpKind == 2)
    dwContext = GetMenuHelpContext(g_nHelpId);
  if (dwContext) WinHelp(dwContext, HELP_CONTEXT);
}

CMainApp::CMainApp() : CWinApp(nullptr), m_pfnClock(SystemClock) {}

CMainApp* GetMainApp()
{
  return dynamic_cast<CMainApp*>(AfxGetApp());
}

CMainFrame* CMainApp::GetMainFrame() const
{
  return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

void CMainApp::InstallServices()
{
  OrvaLoadProgramResources();
  SetStreamPump(PumpMessages);
  SetRunProgressFactory(MakeRunProgress);
  SetDspMessageProc(ShowDspError);
  SetDspProgressProc(OpenDspProgressDlg);
  OrvaSetHelpProc(ShowHelpContext);
  SetMainCaptionProc(UpdateFrameCaption);
  AfxSetReportErrorProc(ReportException);
}

void CMainApp::RemoveServices()
{
  SetStreamPump(nullptr);
  SetRunProgressFactory(nullptr);
  SetDspMessageProc(nullptr);
  SetDspProgressProc(nullptr);
  OrvaSetHelpProc(nullptr);
  SetMainCaptionProc(nullptr);
  AfxSetReportErrorProc(nullptr);
}

void CMainApp::RegisterClasses()
{
  RegisterSliderBarClasses();
  RegisterDrawAreaClass();
  COverViewLite::RegisterClass();
  CBitmapBox::RegisterClass();
  CMiniWave::RegisterClass();
}

void CMainApp::UnregisterClasses()
{
  UnregisterSliderBarClasses();
  UnregisterDrawAreaClass();
  COverViewLite::UnregisterClass();
  CBitmapBox::UnregisterClass();
  CMiniWave::UnregisterClass();
}

void CMainApp::StartRun()
{
  RememberedChoices() = CRememberedChoices();
  ForgetCurrentNoisePrint();
  for (CCmdTarget* pTarget : m_commandTargets)
    if (auto* pKeeper = dynamic_cast<CRunRecordKeeper*>(pTarget)) pKeeper->StartRun();
}

BOOL CMainApp::InitInstance()
{
  StartRun();
  InstallServices();
  // The spin buttons' class takes the place of their library.
  m_bSpinLibrary = RegisterMicroScrollClass();
  if (!m_bSpinLibrary) ErrorBoxId(IDS_NO_SPIN_LIBRARY);
  RegisterClasses();
  WriteRegistryString("State", "Running", "Off");
  if (!m_bSpinLibrary) return FALSE;

  CreateSharedFonts();

  std::error_code error;
  const std::string strStartFolder = std::filesystem::current_path(error).string();
  // Keys and clicks that come before the file named on the command line is open wait for it.
  std::optional<CHeldInputScope> heldInput(std::in_place);
  auto* pFrame = new CMainFrame;
  m_pMainWnd = pFrame;
  InstallMainFramePageLink();
  pFrame->Init();
  if (!pFrame->m_hWnd) {
    m_pMainWnd = nullptr;
    delete pFrame;
    return FALSE;
  }

  CTerminationSignals::Install(pFrame->m_hWnd);

  CSplashDlg* pSplash = new CSplashDlg(pFrame);
  // A message while the splash shows (a file on the command line that cannot be opened) would
  // open behind it: the splash steps aside first.
  s_pSplash = pSplash;
  SetBeforeMessageBoxProc(HideSplash);
  // Keys and clicks wait for the splash wait, which ends on them.
  PumpMessages(PumpInput::leave);
  pFrame->ShowWindow(m_nCmdShow);
  pFrame->UpdateWindow();

  // A termination signal may end the frame while a start-up box waits (the frame deletes itself).
  const HWND hFrame = pFrame->m_hWnd;
  OpenCommandLineFile(strStartFolder);
  heldInput.reset();
  if (::IsWindow(hFrame)) pFrame->DragAcceptFiles(TRUE);
  // COM is not needed on this platform.

  if (pSplash->m_hWnd && pSplash->IsWindowVisible()) {
    pSplash->SetFocus();
    PumpMessages(PumpInput::leave);
    WaitForSplash(m_nSplashSeconds);
  }
  SetBeforeMessageBoxProc(nullptr);
  s_pSplash = nullptr;
  if (pSplash->m_hWnd) pSplash->ShowWindow(SW_HIDE);
  if (::IsWindow(hFrame)) pFrame->SetFocus();
  pSplash->m_bClosable = 1;
  m_lastAutoSave = m_pfnClock();
  if (::GetCapture() == pSplash->m_hWnd) ::ReleaseCapture();
  delete pSplash;
  return TRUE;
}

CSplashDlg* CMainApp::s_pSplash = nullptr;

void CMainApp::HideSplash()
{
  if (!s_pSplash || !s_pSplash->m_hWnd || !s_pSplash->IsWindowVisible()) return;
  s_pSplash->ShowWindow(SW_HIDE);
  if (::GetCapture() == s_pSplash->m_hWnd) ::ReleaseCapture();
}

void CMainApp::OpenCommandLineFile(const std::string& strStartFolder)
{
  if (m_argc < 2) return;
  CCommandLineInfo info;
  ParseCommandLine(info);
  if (info.m_nShellCommand != CCommandLineInfo::FileOpen) return;
  std::filesystem::path name((LPCSTR)info.m_strFileName);
  if (name.is_relative() && !strStartFolder.empty())
    info.m_strFileName = (std::filesystem::path(strStartFolder) / name).lexically_normal().string().c_str();
  // A name that does not exist is refused as the Open dialog refuses it; nothing is created.
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pFrame->FileFound(info.m_strFileName)) return;
  // A file that the workspace brought back is open already, with its marks and its place: it comes
  // to the front as it is rather than being opened anew without them.
  if (CChartWnd* pOpen = pFrame->FindChildByPath(info.m_strFileName)) {
    pFrame->MDIActivate(pOpen);
    return;
  }
  pFrame->OpenDroppedOrChosen(info.m_strFileName, TRUE);
}

namespace {

// Whether a key pressed during the splash belongs to the frame's accelerators (with any of its
// modifiers), or is the Shift or Ctrl that may begin one.
BOOL IsFrameAcceleratorKey(CWnd* pMainWnd, UINT nVirtKey)
{
  if (nVirtKey == VK_SHIFT || nVirtKey == VK_CONTROL) return TRUE;
  CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pMainWnd);
  if (!pFrame || !pFrame->m_hAccelTable) return FALSE;
  std::vector<ACCEL> entries(size_t(::CopyAcceleratorTableA(pFrame->m_hAccelTable, nullptr, 0)));
  ::CopyAcceleratorTableA(pFrame->m_hAccelTable, entries.data(), int(entries.size()));
  for (const ACCEL& a : entries)
    if ((a.fVirt & FVIRTKEY) && a.key == nVirtKey) return TRUE;
  return FALSE;
}

}  // namespace

BOOL CMainApp::WaitForSplash(int nSeconds)
{
  time_t start = m_pfnClock();
  for (;;) {
    MSG msg;
    // A key pressed with Alt (Alt itself, F10) ends the wait and is left for the frame, which has
    // the focus once the splash has gone: the menu keys that follow it reach the frame with it
    // instead of running as the window's own keys. A key of the frame's accelerators (F2, Ctrl+S)
    // and the Shift and Ctrl that begin one are left for it the same way.
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) &&
        (msg.message == WM_SYSKEYDOWN ||
         (msg.message == WM_KEYDOWN && IsFrameAcceleratorKey(m_pMainWnd, UINT(msg.wParam)))))
      return TRUE;
    if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)
        return TRUE;
      if (msg.message == WM_QUIT) {
        RepostQuit(msg);
        return FALSE;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (m_pfnClock() - start > nSeconds) return FALSE;
  }
}

BOOL CMainApp::PumpMessage()
{
  const BOOL bMore = CWinApp::PumpMessage();
  if (CMainFrame* pFrame = GetMainFrame(); bMore && pFrame) pFrame->CloseDeferred();
  return bMore;
}

BOOL CMainApp::OnIdle(LONG lCount)
{
  BOOL bMore = CWinApp::OnIdle(lCount);
  if (lCount != 0) return bMore;
  time_t now = m_pfnClock();
  long nMinutes = long((now - m_lastAutoSave) / 60);
  if (nMinutes > 5) {
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->SaveAutoGroup();
    m_lastAutoSave = now;
  }
  return TRUE;
}

int CMainApp::ExitInstance()
{
  // A quit that came while the frame was open (a termination signal, or the screen's window closed
  // while a box waited) closes it now, as File > Exit does, with no loop of the program running
  // below. A box the close would show ends at once, unanswered.
  if (CMainFrame* pFrame = GetMainFrame()) {
    const HWND hFrame = pFrame->m_hWnd;
    if (::IsWindow(hFrame)) {
      ::PostQuitMessage(int(m_msgCur.wParam));
      pFrame->SendMessage(WM_CLOSE);
      if (::IsWindow(hFrame)) pFrame->DestroyWindow();
    }
  }
  CHelpWnd::Show(HELP_QUIT, 0);
  CTerminationSignals::Remove();
  if (m_bSpinLibrary) UnregisterMicroScrollClass();
  m_bSpinLibrary = FALSE;
  UnregisterClasses();
  FreeChartBackgroundBrushes();
  DeleteSharedFonts();
  RemoveServices();
  return CWinApp::ExitInstance();
}

int CMainApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
  CString strName = LoadProgramString(IDS_APP_CAPTION);
  LPCSTR lpszSaved = m_pszAppName;
  m_pszAppName = strName;
  int nResult = CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
  m_pszAppName = lpszSaved;
  return nResult;
}
