#include "shell/MainFrame.h"

#include "core/TempFolderLock.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"
#include "platform/base/Files.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/TemporaryChange.h"
#include "platform/user/DispatchDepth.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "shell/ButtonBar.h"
#include "shell/ColorsDlg.h"
#include "shell/HintDlg.h"
#include "shell/MainApp.h"
#include "shell/OverviewStrip.h"
#include "windows/GoToDlg.h"
#include "windows/MarkersDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "windows/BinaryWnd.h"
#include "windows/FindBitsDlg.h"
#include "windows/ChartWnd.h"
#include "windows/SetFrameDlg.h"
#include "windows/WaveWnd.h"
#include "windows/WindowState.h"

#include <algorithm>
#include <climits>

namespace {

CString UpperCase(LPCSTR lpszPath)
{
  CString s(lpszPath);
  s.MakeUpper();
  return s;
}

// The path with the text after its last "." replaced by the extension.
CString ReplaceExtension(const CString& strPath, LPCSTR lpszExt)
{
  int nDot = strPath.ReverseFind('.');
  int nSlash = strPath.ReverseFind('/');
  if (nDot < 0 || nDot < nSlash) return strPath + "." + lpszExt;
  return strPath.Left(nDot + 1) + lpszExt;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_DROPFILES()
ON_WM_INITMENU()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_CHILD_ACTIVATED, OnChildActivatedMsg)
ON_MESSAGE(WM_CHILD_CLOSED, OnChildClosedMsg)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_RECORD_CD_WRITER, OnRecordCdWriter)
ON_COMMAND(ID_FILE_EXIT, OnFileExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnFileMRU)
ON_COMMAND(ID_WINDOW_TILE_ROWS, OnWindowTile)
ON_COMMAND(ID_WINDOW_CASCADE_ALL, OnWindowCascade)
ON_COMMAND(ID_WINDOW_STRIP, OnWindowStrip)
ON_COMMAND(ID_WINDOW_ARRANGE_ICONS, OnWindowArrange)
ON_COMMAND(ID_PLAY_MIX, OnPlayMix)
ON_COMMAND(ID_TOOLBOX_COMPARE, OnToolboxCompare)
ON_COMMAND_RANGE(ID_SYNC_FIRST, ID_SYNC_FIRST + 7, OnSyncToggle)
ON_COMMAND(ID_SYNC_DIALOG, OnSyncDialog)
ON_COMMAND(ID_RECORD, OnRecord)
// Hints, help and About boxes (MainFrameHelp.cpp).
ON_WM_MENUSELECT()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_BUTTON_HINT, OnButtonHint)
ON_MESSAGE(WM_BUTTON_HINT_END, OnButtonHintEnd)
ON_COMMAND(ID_HELP_TOUR, OnGuidedTour)
ON_COMMAND(ID_HELP_ABOUT, OnHelpAbout)
ON_COMMAND(ID_HELP_AUTHORS, OnHelpAuthors)
ON_COMMAND(ID_WINDOW_ORVA_EYE, OnOrvaEye)
ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
ON_COMMAND(ID_HELP_KEYBOARD, OnHelpKeyboard)
ON_COMMAND(ID_HELP_USING, OnHelpUsing)
ON_COMMAND(ID_HELP_RESTORING, OnHelpRestoring)
ON_COMMAND(ID_HELP_START, OnHelpStart)
ON_COMMAND(ID_FILE_OPEN_AUDIO_TREE, OnOpenAudioTree)
ON_COMMAND(ID_GROUP_NEW, OnGroupNew)
ON_COMMAND(ID_GROUP_OPEN, OnGroupOpen)
ON_COMMAND(ID_GROUP_SAVE, OnGroupSave)
ON_COMMAND(ID_GROUP_SAVE_AS, OnGroupSaveAs)
ON_COMMAND(ID_OPTIONS_HARDWARE, OnOptionsHardware)
ON_COMMAND(ID_OPTIONS_PREFERENCES, OnOptionsPreferences)
ON_COMMAND(ID_OPTIONS_COLORS, OnOptionsColors)
END_MESSAGE_MAP()

CMainFrame* GetMainFrame()
{
  CWnd* pWnd = AfxGetMainWnd();
  return dynamic_cast<CMainFrame*>(pWnd);
}

CMainFrame::CMainFrame()
{
  m_strGroupName = LoadProgramString(IDS_NONAME_GROUP);
}

CMainFrame::~CMainFrame()
{
  delete m_pHintDlg;
  // Only the files this frame made itself are deleted.
  if (m_wavePaste.IsOpened()) m_wavePaste.CloseAndDelete();
  if (m_detPaste.IsOpened()) m_detPaste.CloseAndDelete();
  if (!m_strTempDetName.IsEmpty()) ::DeleteFileA(m_strTempDetName);
  if (!m_strTempWaveName.IsEmpty()) ::DeleteFileA(m_strTempWaveName);
  DestroyBars();
  if (&GetChartHost() == this) SetChartHost(nullptr);
  if (GetTreeWindows() == this) SetTreeWindows(nullptr);
}

void CMainFrame::Init()
{
  m_wSyncFlags = 0x8000;
  m_nRedrawToken = 0;
  // Without its window the frame stays empty; the application then ends.
  if (!Create("OrvaWin", WS_OVERLAPPEDWINDOW, rectDefault, nullptr, "MENU_INIT")) return;
  LoadAccelTable(MAKEINTRESOURCE(IDR_MAIN_ACCEL));
  SetChartHost(this);
  SetTreeWindows(this);

  // The frame covers the desktop's work area.
  RECT area{0, 0, 0, 0};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left)
    area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};

  // Program folder: help file and autogroup file.
  m_strProgramFolder = OrvaGetProgramFolder().c_str();
  m_strHelpPath = m_strProgramFolder + "orvawin.hlp";
  if (CMainApp* pApp = GetMainApp()) pApp->m_strHelpFilePath = m_strHelpPath;
  m_strAutoGroupPath = m_strProgramFolder + LoadProgramString(IDS_AUTOGROUP_FILE);

  m_nWaveWindows = m_nBinaryWindows = 0;
  m_pLastWaveWnd = m_pLastBinaryWnd = nullptr;
  m_bAutoStrip = TRUE;
  m_bAskBeforeReopen = FALSE;
  m_bCtrlSelectsBlocks = TRUE;
  m_nDeClickExtraOutput = 0;
  m_bFullPathNames = TRUE;
  g_bScreenSaver = TRUE;
  m_nNewFileCount = 1;
  m_bWavePasteFilled = m_bDetPasteFilled = FALSE;
  m_strGroupName = LoadProgramString(IDS_NONAME_GROUP);
  m_bGroupNamed = FALSE;
  m_bAutoGroup = TRUE;
  UpdateCaption();

  m_strDefaultWaveName = "RENOV.WAV";
  m_strDefaultRawName = ReplaceExtension(m_strDefaultWaveName, "RAW");
  m_strDefaultDetName = "RENOV.DET";
  m_bClosing = FALSE;

  char szTemp[MAX_PATH];
  DWORD n = ::GetTempPathA(sizeof szTemp, szTemp);
  if (n > 0 && n < sizeof szTemp) g_strTempFolder = szTemp;
  // Temporary files that a killed copy of the program left go now, unless another copy still runs.
  CTempFolderLock::RemoveStale(g_strTempFolder);

  SetWindowPos(nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  PumpMessages();

  LoadSetup();
  // The autogroup file (also when the setup file switched the setting on) opens its windows.
  if (m_bAutoGroup) {
    if (FileExists(m_strAutoGroupPath)) ReadGroup(m_strAutoGroupPath);
  } else {
    m_nUndoSize = 40000;
  }
  CreateTemporaryFiles();
}

void CMainFrame::CreateTemporaryFiles()
{
  // A temporary folder that refuses its files is told once, not for each of them.
  BOOL bFailed = FALSE;
  DWORD dwError = ERROR_SUCCESS;
  auto made = [&](BOOL bOk) {
    if (!bOk && !bFailed) {
      bFailed = TRUE;
      dwError = GetLastError();
    }
    return bOk;
  };
  {
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    if (made(m_wavePaste.OpenTemp())) m_strWavePasteName = m_wavePaste.GetName();
    if (made(m_detPaste.OpenTemp())) m_strDetPasteName = m_detPaste.GetName();
    CDetFile det;
    if (made(det.OpenTemp())) {
      m_strTempDetName = det.GetName();
      det.Close();
    }
    CWaveFile wave;
    if (made(wave.OpenTemp())) {
      m_strTempWaveName = wave.GetName();
      wave.Close();
    }
  }
  if (!bFailed) return;
  SetLastError(dwError);
  CDiskFile::ReportTempFolderFailure();
}

// A paste buffer that could not be made at the start is made when it is first needed (the user may
// have chosen another temporary folder since); a folder that still refuses it is told.
CWaveFile* CMainFrame::GetWavePasteBuffer()
{
  if (!m_wavePaste.IsOpened() && m_wavePaste.OpenTemp()) m_strWavePasteName = m_wavePaste.GetName();
  return m_wavePaste.IsOpened() ? &m_wavePaste : nullptr;
}

CDiskFile* CMainFrame::GetDetPasteBuffer()
{
  if (!m_detPaste.IsOpened() && m_detPaste.OpenTemp()) m_strDetPasteName = m_detPaste.GetName();
  return m_detPaste.IsOpened() ? &m_detPaste : nullptr;
}

BOOL CMainFrame::Create(LPCSTR lpszTitle, DWORD dwStyle, const RECT& rect, CWnd* pParent, LPCSTR lpszMenuName)
{
  // The class is registered once per process; its brush and icon live as long as it does.
  static CString s_strClass;
  static HBRUSH s_hBrush = nullptr;
  static HICON s_hIcon = nullptr;
  if (s_strClass.IsEmpty()) {
    s_hBrush = ::CreateSolidBrush(RGB(192, 192, 192));
    s_hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_MAIN));
    s_strClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, s_hBrush, s_hIcon);
  }
  BOOL bResult = CMDIFrameWnd::Create(s_strClass, lpszTitle, dwStyle, rect, pParent, lpszMenuName);
  if (bResult) {
    CreateBars();
    SetFocus();
  }
  return bResult;
}

HMENU CMainFrame::GetWindowMenuPopup(HMENU hMenuBar)
{
  int n = ::GetMenuItemCount(hMenuBar);
  return n >= 2 ? ::GetSubMenu(hMenuBar, n - 2) : nullptr;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // A menu or accelerator command the gate drops never ran: it is not recorded.
  if (lParam != 0 || IsCommandEnabled(LOWORD(wParam))) m_recentCommands.Add(LOWORD(wParam));
  return CMDIFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::GetRecentCommand(int nIndex, UINT& nID, CString& text)
{
  CRecentCommands::Entry entry = m_recentCommands.GetAt(nIndex);
  nID = UINT(entry.nID);
  text = entry.strText;
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
  if (nType == SIZE_MINIMIZED) return;
  if (m_hWndMDIClient) {
    int y = LayoutBars(cx);
    ::SetWindowPos(m_hWndMDIClient, nullptr, -1, y, cx + 2, cy + ::GetSystemMetrics(SM_CYBORDER) - y,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_bAutoStrip && !IsActiveMaximized()) StripWindows();
}

void CMainFrame::UpdateCaption()
{
  CString strName = m_strGroupName;
  int nSlash = strName.ReverseFind('/');
  if (!m_bFullPathNames && nSlash >= 0) strName = strName.Mid(nSlash + 1);
  CString strCaption;
  strCaption.Format(LoadProgramString(IDS_FRAME_CAPTION), (LPCSTR)strName);
  SetWindowText(strCaption);
}

// ---------------------------------------------------------------- charts

std::vector<CWaveWnd*> CMainFrame::GetWaveCharts()
{
  std::vector<CWaveWnd*> charts;
  for (CChartWnd* pChart : GetCharts())
    if (auto* pWave = dynamic_cast<CWaveWnd*>(pChart)) charts.push_back(pWave);
  return charts;
}

std::vector<CChartWnd*> CMainFrame::GetCharts()
{
  std::vector<CChartWnd*> charts;
  if (!m_hWndMDIClient) return charts;
  for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetWindow(h, GW_OWNER)) continue;
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (auto* pChart = dynamic_cast<CChartWnd*>(pWnd)) charts.push_back(pChart);
  }
  return charts;
}

int CMainFrame::CollectChildren(CChartWnd** pCharts, int nCapacity)
{
  if (nCapacity <= 0) return 0;
  int n = 0;
  for (CChartWnd* pChart : GetCharts()) {
    if (n == nCapacity) --n;
    pCharts[n++] = pChart;
  }
  return n;
}

CChartWnd* CMainFrame::GetActiveChart()
{
  if (m_hWndMDIClient) {
    HWND h = (HWND)::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0);
    if (auto* pChart = dynamic_cast<CChartWnd*>(CWnd::FromHandlePermanent(h))) return pChart;
  }
  return m_pActiveChart && ::IsWindow(m_pActiveChart->m_hWnd) ? m_pActiveChart : nullptr;
}

BOOL CMainFrame::IsActiveMaximized()
{
  CChartWnd* pActive = GetActiveChart();
  return pActive && pActive->IsZoomed();
}

CChartWnd* CMainFrame::FindChildByPath(LPCSTR lpszPath)
{
  // The same file under any of its names ("dir/../dir/SONG.WAV", a link); "song.wav" is another file.
  for (CChartWnd* pChart : GetCharts())
    if (SamePath(pChart->GetPathName(), lpszPath)) return pChart;
  return nullptr;
}

CChartWnd* CMainFrame::FindFirstWaveWnd()
{
  for (CChartWnd* pChart : GetCharts())
    if (pChart->GetKind() == 'W') return pChart;
  return nullptr;
}

CChartWnd* CMainFrame::FindFirstBinaryWnd()
{
  for (CChartWnd* pChart : GetCharts())
    if (pChart->GetKind() == 'B') return pChart;
  return nullptr;
}

void CMainFrame::AddOpenFile(LPCSTR lpszPath)
{
  if (!IsOpenFile(lpszPath)) m_openFiles.push_front(lpszPath);
}

void CMainFrame::RemoveOpenFile(LPCSTR lpszPath)
{
  for (auto it = m_openFiles.begin(); it != m_openFiles.end(); ++it)
    if (SamePath(*it, lpszPath)) {
      m_openFiles.erase(it);
      return;
    }
}

BOOL CMainFrame::IsOpenFile(LPCSTR lpszPath) const
{
  for (const CString& s : m_openFiles)
    if (SamePath(s, lpszPath)) return TRUE;
  return FALSE;
}

CChartWnd* CMainFrame::CreateChartObject(LPCSTR lpszPath, BOOL bDetection)
{
  if (bDetection) {
    auto* pBinary = new CBinaryWnd(lpszPath);
    if (!pBinary->IsOpened()) {
      delete pBinary;
      return nullptr;
    }
    return pBinary;
  }
  // A user's file is opened as it is, whatever its name: only files the program makes are temporary.
  auto* pChart = new CWaveWnd(lpszPath, nullptr, FALSE);
  if (!pChart->IsOpened()) {
    delete pChart;
    return nullptr;
  }
  return pChart;
}

BOOL CMainFrame::CreateChartWindow(CChartWnd* pChart, const BYTE* pRecord)
{
  if (pRecord) return pChart->LoadState(pRecord, 0, this);
  if (auto* pBinary = dynamic_cast<CBinaryWnd*>(pChart))
    return pBinary->CreateChart(nullptr, 0, rectDefault, this);
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);
  return pWave && pWave->CreateChart(nullptr, 0, rectDefault, this);
}

void CMainFrame::PlaceChartInOrder(CChartWnd* pChart)
{
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);
  BOOL bSource = pWave && pWave->IsSource();
  pChart->SetWindowPos(bSource ? &wndTop : &wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CChartWnd* CMainFrame::OpenFile(LPCSTR lpszPath, BOOL bDetection, const BYTE* pRecord)
{
  CString strRecordPath;
  if (pRecord) {
    bDetection = WINDOWSTATE::Get16(pRecord + WINDOWSTATE::offKind) == 'B';
    strRecordPath = reinterpret_cast<const char*>(pRecord + WINDOWSTATE::offPath);
    lpszPath = strRecordPath;
  }
  m_bOpenFailed = FALSE;
  CChartWnd* pPrevious = (m_nWaveWindows + m_nBinaryWindows) > 0 ? GetActiveChart() : nullptr;
  // Every way out restores what is saved here.
  const WORD wSavedSync = m_wSavedSyncFlags = m_wSyncFlags;
  m_wSyncFlags = 0;
  const BOOL bSavedAutoStrip = m_bAutoStrip;
  m_bAutoStrip = FALSE;
  const INT_PTR nSavedToken = m_nRedrawToken;
  SetRedraw(1);
  auto restore = [&]() {
    m_wSyncFlags = wSavedSync;
    m_bAutoStrip = bSavedAutoStrip;
    SetRedraw(nSavedToken);
  };

  CString strName = lpszPath;
  CChartWnd* pSame = FindChildByPath(lpszPath);
  if (IsOpenFile(strName) || pSame) {
    if (m_bAskBeforeReopen) {
      CString text;
      text.Format(LoadProgramString(IDS_FILE_ALREADY_OPEN), (LPCSTR)UpperCase(lpszPath));
      if (::MessageBoxA(m_hWnd, text, LoadProgramString(IDS_OPEN_CAPTION), MB_YESNO | MB_ICONQUESTION) !=
          IDYES) {
        restore();
        return nullptr;
      }
    }
    for (CChartWnd* pChart : GetCharts())
      if (pChart == pSame) {
        HWND hOld = pChart->m_hWnd;
        pChart->SendMessage(WM_CLOSE);
        // A chart that stays open keeps its file: no second window on it.
        if (::IsWindow(hOld)) {
          restore();
          return nullptr;
        }
        if (pChart == pPrevious) pPrevious = nullptr;
        break;
      }
  }
  m_bAutoStrip = bSavedAutoStrip;
  AddOpenFile(strName);

  CChartWnd* pChart = CreateChartObject(lpszPath, bDetection);
  if (!pChart) {
    RemoveOpenFile(strName);
    m_bOpenFailed = TRUE;
    restore();
    return nullptr;
  }
  if (pChart->GetKind() == 'W') {
    ++m_nWaveWindows;
    m_pLastWaveWnd = pChart;
  } else {
    ++m_nBinaryWindows;
    m_pLastBinaryWnd = pChart;
  }
  if (!CreateChartWindow(pChart, pRecord)) {
    // The window's destruction has reported the closing; a chart without a window is freed here.
    if (!pChart->m_hWnd) {
      OnChildClosedWork(pChart->GetKind(), pChart);
      delete pChart;
    }
    m_bOpenFailed = TRUE;
    restore();
    return nullptr;
  }

  if (auto* pWave = dynamic_cast<CWaveWnd*>(pChart)) {
    // A record brings its window's marks along.
    if (!pRecord) {
      if (m_nWaveWindows == 1) SetSourceWnd(pWave);
      if (!pWave->IsSource() && !GetDestinationWnd() && SamePath(pWave->GetPathName(), m_strDefaultWaveName))
        SetDestinationWnd(pWave);
    }
    PlaceChartInOrder(pChart);
  }
  pChart->UpdateTitle();

  m_wSyncFlags = wSavedSync;
  if (pPrevious && !pRecord) {
    Synchronize(pPrevious, syncAll);
    Synchronize(pPrevious, syncScroll);
    pChart->OnMDIActivate(TRUE, pChart, pPrevious);
  }
  // Automatic strip runs after every open, so that the new chart is seen beside the others. The
  // charts it resizes scroll, and none may lead the others then: a new chart that could not take
  // the view (its file is empty, or no chart was active) would move them all to its start.
  int nSync = SuspendSync();
  if (!pRecord) EnsureActiveChild();
  RestoreSync(nSync);
  RaiseActiveChart();
  for (int i = 1; i <= 4; ++i) pChart->UpdateInfoField(i);
  pChart->OnAfterOpen();
  nSync = SuspendSync();
  SetRedraw(nSavedToken);
  RestoreSync(nSync);

  // The path as given: an upper-cased name would not open again on a case-sensitive file system.
  AddRecentFile(lpszPath);
  return pChart;
}

void CMainFrame::AddRecentFile(LPCSTR lpszPath)
{
  for (const CString& s : m_recentFiles)
    if (SamePath(s, lpszPath)) return;
  if (m_recentFiles.size() >= maxRecentFiles) m_recentFiles.erase(m_recentFiles.begin());
  m_recentFiles.push_back(lpszPath);
}

void CMainFrame::EnsureActiveChild()
{
  if (m_bAutoStrip && !IsActiveMaximized()) StripWindows();
}

// ---------------------------------------------------------------- activation and closing of charts

void CMainFrame::OnChildActivated(BOOL bActivate, CChartWnd* pChart)
{
  // Deactivation is reported only when no other chart takes over.
  m_pActiveChart = bActivate ? pChart : nullptr;
  OnActiveChildChanged(m_pActiveChart);
}

LRESULT CMainFrame::OnChildActivatedMsg(WPARAM wParam, LPARAM lParam)
{
  OnChildActivated(BOOL(wParam), reinterpret_cast<CChartWnd*>(lParam));
  return 0;
}

int CMainFrame::SuspendSync()
{
  int nSaved = m_wSyncFlags;
  m_wSyncFlags = 0;
  return nSaved;
}

void CMainFrame::OnInitMenu(CMenu* pMenu)
{
  if (CChartWnd* pActive = GetActiveChart()) pActive->UpdateMenu(pMenu);
}

void CMainFrame::OnActiveChildChanged(CChartWnd* pChart)
{
  UpdateButtonBar(pChart);
  ShowChartInOverview(pChart);
  BroadcastActiveChild(pChart);
}

void CMainFrame::OnChildClosed(char chKind, CChartWnd* pChart)
{
  // The re-strip waits until the closing chart is gone.
  if (chKind == 'E')
    PostMessage(WM_CHILD_CLOSED, 'E', 0);
  else
    OnChildClosedWork(chKind, pChart);
}

LRESULT CMainFrame::OnChildClosedMsg(WPARAM wParam, LPARAM lParam)
{
  OnChildClosedWork(char(wParam), reinterpret_cast<CChartWnd*>(lParam));
  return 0;
}

void CMainFrame::OnChildClosedWork(char chKind, CChartWnd* pChart)
{
  if (chKind == 'E') {
    if (m_bAutoStrip && !m_bClosing && !IsActiveMaximized()) StripWindows();
    return;
  }
  if (pChart == m_pActiveChart) m_pActiveChart = nullptr;
  // The tools hold no pointer to a closed chart until the next activation reaches them.
  UnbindModeless(pChart);
  auto others = [&](char chWanted) {
    for (CChartWnd* p : GetCharts())
      if (p != pChart && p->GetKind() == chWanted) return p;
    return (CChartWnd*)nullptr;
  };
  if (chKind == 'W') {
    m_nWaveWindows = std::max(0, m_nWaveWindows - 1);
    if (m_nWaveWindows == 0)
      m_pLastWaveWnd = nullptr;
    else if (m_pLastWaveWnd == pChart)
      m_pLastWaveWnd = others('W');
  } else if (chKind == 'B') {
    m_nBinaryWindows = std::max(0, m_nBinaryWindows - 1);
    if (m_nBinaryWindows == 0) {
      m_pLastBinaryWnd = nullptr;
      CFindBitsDlg::Detach();
    } else if (m_pLastBinaryWnd == pChart)
      m_pLastBinaryWnd = others('B');
  }
  // The path stays listed while another chart shows the same file.
  if (pChart) {
    CString strPath = pChart->GetPathName();
    BOOL bShownElsewhere = FALSE;
    for (CChartWnd* p : GetCharts())
      if (p != pChart && SamePath(p->GetPathName(), strPath)) bShownElsewhere = TRUE;
    if (!bShownElsewhere) RemoveOpenFile(strPath);
  }
}

void CMainFrame::ForwardToWaveWnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL bIncludeMinimized)
{
  ForwardToChart('W', IDS_SELECT_WAVE_WINDOW, message, wParam, lParam, bIncludeMinimized);
}

void CMainFrame::ForwardToBinaryWnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL bIncludeMinimized)
{
  ForwardToChart('B', IDS_SELECT_BINARY_WINDOW, message, wParam, lParam, bIncludeMinimized);
}

void CMainFrame::ForwardToChart(char chKind, UINT nMessageId, UINT message, WPARAM wParam, LPARAM lParam,
                                BOOL bIncludeMinimized)
{
  CChartWnd* pActive = GetActiveChart();
  if (!pActive) return;
  if (pActive->GetKind() == chKind) {
    pActive->SendMessage(message, wParam, lParam);
    return;
  }
  int nOpen = chKind == 'W' ? m_nWaveWindows : m_nBinaryWindows;
  if (nOpen == 1) {
    for (CChartWnd* pChart : GetCharts())
      if (pChart->GetKind() == chKind && (bIncludeMinimized || !pChart->IsIconic()))
        pChart->SendMessage(message, wParam, lParam);
  } else if (nOpen > 1) {
    ErrorBoxId(nMessageId);
  }
}

void CMainFrame::RefreshOpenFiles(BOOL bReload)
{
  for (CChartWnd* pChart : GetCharts())
    if (!FileExists(pChart->GetPathName())) pChart->SendMessage(WM_CLOSE);
  m_openFiles.clear();
  for (CChartWnd* pChart : GetCharts()) {
    CString strPath = pChart->GetPathName();
    if (IsOpenFile(strPath)) {
      pChart->SendMessage(WM_CLOSE);
      continue;
    }
    m_openFiles.push_back(strPath);
    if (bReload) pChart->Reload();
  }
}

// ---------------------------------------------------------------- source and destination

CWaveWnd* CMainFrame::GetSourceWnd()
{
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave->IsSource()) return pWave;
  return nullptr;
}

CWaveWnd* CMainFrame::GetDestinationWnd()
{
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave->IsDestination()) return pWave;
  return nullptr;
}

void CMainFrame::SetSourceWnd(CWaveWnd* pWnd)
{
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave != pWnd && pWave->IsSource()) pWave->SetSource(FALSE);
  if (pWnd) pWnd->SetSource(TRUE);
}

void CMainFrame::SetDestinationWnd(CWaveWnd* pWnd)
{
  if (pWnd && pWnd->IsSource()) return;
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave != pWnd && pWave->IsDestination()) pWave->SetDestination(FALSE);
  if (!pWnd) return;
  pWnd->SetDestination(TRUE);
  // A refused mark (a ROOT file kept, a RAW file not converted) leaves the default names.
  if (pWnd->IsDestination()) SetDefaultNames(pWnd->GetPathName());
}

void CMainFrame::SetDefaultNames(LPCSTR lpszPath)
{
  m_strDefaultWaveName = lpszPath;
  m_strDefaultDetName = ReplaceExtension(m_strDefaultWaveName, "DET");
  m_strDefaultRawName = ReplaceExtension(m_strDefaultWaveName, "RAW");
}

CChartWnd* CMainFrame::GetDefaultWaveWnd()
{
  for (CChartWnd* pChart : GetCharts())
    if (SamePath(pChart->GetPathName(), m_strDefaultWaveName)) return pChart;
  return nullptr;
}

CChartWnd* CMainFrame::GetDefaultDetWnd()
{
  if (!GetDestinationWnd()) return nullptr;
  for (CChartWnd* pChart : GetCharts())
    if (SamePath(pChart->GetPathName(), m_strDefaultDetName)) return pChart;
  return nullptr;
}

void CMainFrame::ActivateDestinationWnd()
{
  if (CWaveWnd* pDestination = GetDestinationWnd()) MDIActivate(pDestination);
}

void CMainFrame::OnPlayMix()
{
  CWaveWnd* pSource = GetSourceWnd();
  CWaveWnd* pDestination = GetDestinationWnd();
  if (!pSource || !pDestination) {
    ErrorBoxId(IDS_MIX_NEEDS_MARKS);
    return;
  }
  pSource->PlayMix(pDestination);
}

void CMainFrame::OnToolboxCompare()
{
  CWaveWnd* pSource = GetSourceWnd();
  CWaveWnd* pDestination = GetDestinationWnd();
  if (!pSource || !pDestination) {
    ErrorBoxId(5077);
    return;
  }
  MDIActivate(pSource);
  pSource->ToolboxSubtract(pDestination);
}

// ---------------------------------------------------------------- redraw bracket

void CMainFrame::SetRedraw(INT_PTR nToken)
{
  m_nRedrawToken = nToken;
  if (!m_hWndMDIClient) return;
  if (nToken != 0) {
    ::SendMessageA(m_hWndMDIClient, WM_SETREDRAW, FALSE, 0);
    return;
  }
  // The charts take up their frames while drawing is still off, then the client and every chart
  // are drawn once.
  for (CChartWnd* pChart : GetCharts()) {
    if (pChart->IsIconic()) {
      pChart->ShowWindow(SW_HIDE);
      pChart->ShowWindow(SW_SHOW);
    } else {
      pChart->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  ::SendMessageA(m_hWndMDIClient, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(m_hWndMDIClient, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // The command that turned drawing off is still running: a waiting key, click or timer would start
  // another one (a second Cancel of the Colors dialog inside the first) from in here.
  PumpMessages(PumpInput::postedOnly);
}

// ---------------------------------------------------------------- tools

// ---------------------------------------------------------------- closing

void CMainFrame::OnClose()
{
  // A close while a box or dialog holds the frame disabled (the screen's window closed) is a quit:
  // every loop ends as cancelled, the code that opened them finishes, and the program's own loop
  // then closes the frame (CMainApp::ExitInstance), never a nested one.
  if (!IsWindowEnabled()) {
    ::PostQuitMessage(0);
    return;
  }
  // A window that plays is still in its playback; the sound is stopped and the close comes again
  // once the playback has ended.
  BOOL bPlaying = FALSE;
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave->IsPlaying()) {
      pWave->StopPlaying();
      bPlaying = TRUE;
    }
  if (bPlaying) {
    m_bCloseAfterPlay = TRUE;
    return;
  }
  m_bCloseAfterPlay = FALSE;
  // A close taken by a loop that a command runs (a run's progress, a tool's pumping, a redraw while
  // opening) would destroy the frame under that command: the frame is closed once the command has
  // returned to the program's loop (CloseDeferred).
  if (::OrvaDispatchDepth() > 1) {
    m_bCloseDeferred = TRUE;
    return;
  }
  m_bCloseDeferred = FALSE;
  // The windows close for good here: the user is told which of them the next start cannot bring back
  // (the saves while the program waits stay silent).
  if (m_bAutoGroup) WriteGroupTellingLeftOut(m_strAutoGroupPath, IDS_AUTOGROUP_PATH_TOO_LONG);
  m_bAutoStrip = FALSE;
  m_wSyncFlags = 0;
  m_bClosing = TRUE;
  CloseAllCharts();
  DestroyWindow();
}

void CMainFrame::OnPlayEnded(CChartWnd* pChart)
{
  if (!m_bCloseAfterPlay || !m_hWnd) return;
  for (CWaveWnd* pWave : GetWaveCharts())
    if (pWave->IsPlaying()) return;
  m_bCloseAfterPlay = FALSE;
  PostMessage(WM_CLOSE);
}

void CMainFrame::CloseDeferred()
{
  if (!m_bCloseDeferred || ::OrvaDispatchDepth() > 0 || !m_hWnd) return;
  m_bCloseDeferred = FALSE;
  SendMessage(WM_CLOSE);
}

void CMainFrame::CloseAllCharts()
{
  // Each chart is asked once, so one that stays open cannot keep the loop going.
  for (CChartWnd* pChart : GetCharts())
    if (::IsWindow(pChart->m_hWnd)) pChart->SendMessage(WM_CLOSE);
}

void CMainFrame::OnFileExit()
{
  SendMessage(WM_CLOSE);
}

void CMainFrame::OnDestroy()
{
  CSetFrameDlg::CloseOpen();
  // The colour schemes are read again by the next run.
  CColorsDlg::ForgetSchemes();
  // The modeless tools go with the frame.
  CFindBitsDlg::DestroyBar();
  DestroyAllModeless();
  CMarkersDlg::CloseOpen();
  DestroyBars();
  if (&GetChartHost() == this) SetChartHost(nullptr);
  if (GetTreeWindows() == this) SetTreeWindows(nullptr);
  CMDIFrameWnd::OnDestroy();
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CMDIChildWnd* pActive = MDIGetActive())
    if (pActive->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CMainApp* pApp = dynamic_cast<CMainApp*>(AfxGetApp()))
    for (CCmdTarget* pTarget : pApp->GetCommandTargets())
      if (pTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::AskGoTo(CChartWnd* pChart, int nTimeScale, CGoToTarget& target)
{
  CGoToDlg dlg(pChart);
  dlg.m_nTimeMode = nTimeScale;
  if (dlg.DoModal() != IDOK) return FALSE;
  target = dlg.m_target;
  return TRUE;
}
