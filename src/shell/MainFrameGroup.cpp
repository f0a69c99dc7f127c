// The workspace files of the main frame: group files, the setup file and the autogroup file, and the
// Group menu.
#include "core/DiskFile.h"
#include "core/TempFolderLock.h"
#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "platform/base/Memory.h"
#include "platform/user/MessageBox.h"
#include "shell/GroupFile.h"
#include "shell/HardwareInfoDlg.h"
#include "shell/MainFrame.h"
#include "shell/ProgramSettings.h"
#include "fileui/FileCopies.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "windows/ChartWnd.h"
#include "windows/FilePrompts.h"
#include "windows/WaveWnd.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {
// Moves the workspace between memory and disk: settings at fixed offsets in a header, the recent
// files in a block, and one record for each saved chart. FillGroupHeader and ApplyGroupHeader
// mirror each other and must agree on offsets and widths. Group and autogroup files carry chart
// records, while the setup file has the settings only. Whenever windows are opened or closed in
// bulk, auto strip, synchronisation and redrawing are held back and put back afterwards, and most
// of the order in these methods serves that.
enum {
  IDS_BAD_GROUP_FILE = 5002,
  IDS_SAVE_CURRENT_GROUP = 5011,
  IDS_OVERWRITE_SETUP = 5076,
  IDS_SAVE_GROUP_CHANGES = 5084,
  IDS_GROUP_EXTENSION = 5245
};
const char kGroupFilter[] = "ORVA group files (*.dgr)|*.dgr|";
typedef CGroupHeader H;

// The record the DeClick tools start from when no file has set one.
void SetDeClickDefaults(CDeClickParams& p)
{
  p = FirstStartDeClickParams();
}

// A stored time: a positive finite number, else the value kept.
float TakeSeconds(float fStored, float fKept)
{
  return std::isfinite(fStored) && fStored > 0 ? fStored : fKept;
}
}  // namespace

// ---------------------------------------------------------------- header

void CMainFrame::FillGroupHeader(CGroupHeader& header, CGroupRecentBlock& block)
{
  // Both start as fresh objects, so nothing from an earlier use gets into the file.
  header = CGroupHeader();
  block = CGroupRecentBlock();
  header.Put16(H::offVersion, H::currentVersion);
  header.Put16(H::offSetupFlag, 0);
  header.Put16(H::offSyncFlags, m_wSyncFlags);
  header.Put16(H::offAutoStrip, m_bAutoStrip);
  header.Put16(H::offAskBeforeReopen, m_bAskBeforeReopen);
  header.Put16(H::offCtrlSelects, m_bCtrlSelectsBlocks);
  header.Put16(H::offFullPathNames, m_bFullPathNames);
  header.Put16(H::offDeClickExtraOutput, m_nDeClickExtraOutput);
  header.Put16(H::offIgnoreBitSettings, m_bIgnoreBitSettings);
  header.Put16(H::offAutoGroup, m_bAutoGroup);
  header.PutText(H::offDefaultWaveName, m_strDefaultWaveName);
  header.PutText(H::offDefaultDetName, m_strDefaultDetName);
  // The structure goes into the file as it lies in memory. Its member order and sizes are
  // therefore part of the file format, and changing them changes how older files are read.
  std::memcpy(header.m_bytes + H::offDeClickParams, &m_deClickParams, sizeof m_deClickParams);
  // At least 1 is written, because the reader refuses a size that is not above 0.
  header.Put32(H::offUndoSize, std::max(1, m_nUndoSize));
  header.Put16(H::offScreenSaver, g_bScreenSaver);
  CChartWnd* pActive = GetActiveChart();
  header.PutText(H::offActiveFile, pActive ? (LPCSTR)pActive->GetPathName() : "");
  // An empty name is how the file says that the group has never been named; ApplyGroupHeader
  // relies on that.
  header.PutText(H::offGroupName, m_bGroupNamed ? (LPCSTR)m_strGroupName : "");
  // No drives on this system.
  header.Put16(H::offDrive, 0);
  char szFolder[MAX_PATH] = "";
  // When the folder cannot be found out, an empty text is stored, and reading it back leaves the
  // current folder alone.
  if (!::getcwd(szFolder, sizeof szFolder)) szFolder[0] = 0;
  header.PutText(H::offFolder, szFolder);
  // The device numbers are stored twice, here in 16 bits and further down in 32. Versions 17 to 31
  // are read from this place, later ones from the wider fields.
  header.Put16(H::offPlayDevice16, m_nPlayDevice);
  header.Put16(H::offRecordDevice16, m_nRecordDevice);
  header.Put16(H::offPlayBuffers, m_nPlayBuffersPerSecond);
  header.Put16(H::offRecordBuffers, m_nRecordBuffersPerSecond);
  header.Put16(H::offFakeVU, m_bFakeVU);
  short gains[EQUALIZER_DEFAULT_COUNT];
  GetEqualizerDefaults(gains);
  // Each gain takes two bytes, so gain 3 lies 6 bytes after the first. The colours below take four
  // bytes each.
  for (int i = 0; i < EQUALIZER_DEFAULT_COUNT; ++i) header.Put16(H::offEqualizerGains + 2 * i, gains[i]);
  header.PutFloat(H::offLocalPlayTime, m_fLocalPlayTime);
  header.PutFloat(H::offLocalProcessingTime, m_fLocalProcessingTime);
  header.Put16(H::offTurboPlotting, m_bTurboPlotting);
  header.Put16(H::offTimeScale, m_bTimeScaleSeconds);
  header.Put16(H::offFastConversion, m_bFastConversion);
  header.Put32(H::offTimeSync, m_bTimeSync);
  header.Put32(H::offPlayAndShow, m_bPlayAndShow);
  COLORREF colors[CHART_COLOR_COUNT];
  GetColorSettings(colors);
  for (int i = 0; i < CHART_COLOR_COUNT; ++i) header.Put32(H::offColors + 4 * i, int(colors[i]));
  const CFindPatternSettings& pattern = GetFindPatternSettings();
  for (int i = 0; i < 4; ++i) header.Put32(H::offFindPattern + 4 * i, pattern.m_values[i]);
  header.Put32(H::offResponseDelay, m_nResponseDelay);
  header.Put32(H::offPlayDevice, m_nPlayDevice);
  header.Put32(H::offRecordDevice, m_nRecordDevice);
  header.PutText(H::offTempFolder, g_strTempFolder);
  header.Put32(H::offPromptToRegister, m_bPromptToRegister);
  header.Put32(H::offOnLineTuning, m_bOnLineTuning);
  header.Put32(H::offDefaultResolution, m_nDefaultResolution);
  header.Put32(H::offBlockSize, CGroupRecentBlock::size);
  // Recent files beyond the block's capacity are dropped, and unused places stay as the fresh
  // block has them.
  for (size_t i = 0; i < m_recentFiles.size() && i < size_t(CGroupRecentBlock::entries); ++i)
    block.PutEntry(int(i), m_recentFiles[i]);
  WINDOWSTATE::Put32(block.m_bytes + CGroupRecentBlock::offPeakHold, m_bPeakHold);
  WINDOWSTATE::Put32(block.m_bytes + CGroupRecentBlock::offClippingLock, m_bClippingLock);
}

// Fields read without a version test are taken from every file. The others are guarded by the
// version that brought them, and for an older file the program's present value stays, so a new
// field needs a guard of its own. With bSetup the default names and the recent files are left
// alone.
void CMainFrame::ApplyGroupHeader(const CGroupHeader& header, const CGroupRecentBlock* pBlock, BOOL bSetup)
{
  const int nVersion = header.GetVersion();
  m_wSyncFlags = WORD(header.Get16(H::offSyncFlags));
  m_bAutoStrip = header.Get16(H::offAutoStrip) != 0;
  m_bAskBeforeReopen = header.Get16(H::offAskBeforeReopen) != 0;
  m_bCtrlSelectsBlocks = header.Get16(H::offCtrlSelects) != 0;
  m_bFullPathNames = header.Get16(H::offFullPathNames) != 0;
  m_nDeClickExtraOutput = header.Get16(H::offDeClickExtraOutput);
  m_bIgnoreBitSettings = header.Get16(H::offIgnoreBitSettings) != 0;
  m_bAutoGroup = header.Get16(H::offAutoGroup) != 0;
  // The reader has refused sizes that are not above 0.
  m_nUndoSize = std::max(1, header.Get32(H::offUndoSize));
  g_bScreenSaver = header.Get16(H::offScreenSaver) != 0;

  if (nVersion >= 17) {
    m_nPlayDevice = header.Get16(H::offPlayDevice16);
    m_nRecordDevice = header.Get16(H::offRecordDevice16);
    // A stored rate of 0 or less becomes 1.
    m_nPlayBuffersPerSecond = std::max(1, header.Get16(H::offPlayBuffers));
    m_nRecordBuffersPerSecond = std::max(1, header.Get16(H::offRecordBuffers));
    m_bFakeVU = header.Get16(H::offFakeVU) != 0;
    short gains[EQUALIZER_DEFAULT_COUNT];
    for (int i = 0; i < EQUALIZER_DEFAULT_COUNT; ++i)
      gains[i] = short(header.Get16(H::offEqualizerGains + 2 * i));
    SetEqualizerDefaults(gains);
  }
  if (nVersion >= 18) m_fLocalPlayTime = TakeSeconds(header.GetFloat(H::offLocalPlayTime), m_fLocalPlayTime);
  if (nVersion >= 20)
    m_fLocalProcessingTime = TakeSeconds(header.GetFloat(H::offLocalProcessingTime), m_fLocalProcessingTime);
  if (nVersion >= 21) m_bTurboPlotting = header.Get16(H::offTurboPlotting) != 0;
  if (nVersion >= 23) m_bTimeScaleSeconds = header.Get16(H::offTimeScale) != 0;
  if (nVersion >= 24) m_bFastConversion = header.Get16(H::offFastConversion) != 0;
  if (nVersion >= 25) m_bTimeSync = header.Get32(H::offTimeSync) != 0;
  if (nVersion >= 26) m_bPlayAndShow = header.Get32(H::offPlayAndShow) != 0;
  if (nVersion >= 28) {
    COLORREF colors[CHART_COLOR_COUNT];
    for (int i = 0; i < CHART_COLOR_COUNT; ++i) colors[i] = COLORREF(header.Get32(H::offColors + 4 * i));
    SetColorSettings(colors);
  }
  if (nVersion >= 29) {
    CFindPatternSettings& pattern = GetFindPatternSettings();
    for (int i = 0; i < 4; ++i) pattern.m_values[i] = header.Get32(H::offFindPattern + 4 * i);
  }
  if (nVersion >= 30) m_nResponseDelay = std::max(0, header.Get32(H::offResponseDelay));
  // Replaces the 16-bit device numbers taken above, so this test has to come after the one for
  // version 17.
  if (nVersion >= 32) {
    m_nPlayDevice = header.Get32(H::offPlayDevice);
    m_nRecordDevice = header.Get32(H::offRecordDevice);
  }
  // An empty folder name keeps the temporary folder now in use.
  if (nVersion >= 33 && !header.GetText(H::offTempFolder).IsEmpty()) {
    g_strTempFolder = header.GetText(H::offTempFolder);
    // Before any file of this copy goes there: what a killed copy left goes, unless a copy still runs.
    CTempFolderLock::RemoveStale(g_strTempFolder);
  }
  if (nVersion >= 37) {
    m_bPromptToRegister = header.Get32(H::offPromptToRegister) != 0;
    m_bOnLineTuning = header.Get32(H::offOnLineTuning) != 0;
    m_nDefaultResolution = header.Get32(H::offDefaultResolution);
  }

  if (!bSetup) {
    m_strDefaultWaveName = header.GetText(H::offDefaultWaveName);
    m_strDefaultDetName = header.GetText(H::offDefaultDetName);
    // The extension is cut only if the last dot lies behind the last slash. "/a/TAKE.WAV" gives
    // "/a/TAKE.RAW", while in "/a.b/TAKE" the dot at 2 lies before the slash at 4, so the whole
    // name is kept and becomes "/a.b/TAKE.RAW".
    int nDot = m_strDefaultWaveName.ReverseFind('.');
    m_strDefaultRawName = (nDot > m_strDefaultWaveName.ReverseFind('/') ? m_strDefaultWaveName.Left(nDot)
                                                                        : m_strDefaultWaveName) +
                          ".RAW";
  }

  std::memcpy(&m_deClickParams, header.m_bytes + H::offDeClickParams, sizeof m_deClickParams);
  // Files before version 31 get 60 here, whatever bytes stand in that place. The defaults come
  // last, so for a record that was never initialised they replace this value too.
  if (nVersion < 31) m_deClickParams.m_nMaxAlarmLength = 60;
  if (m_deClickParams.m_nInitialised == 0) SetDeClickDefaults(m_deClickParams);

  m_strGroupName = header.GetText(H::offGroupName);
  m_bGroupNamed = !m_strGroupName.IsEmpty();
  if (!m_bGroupNamed) m_strGroupName = LoadProgramString(IDS_NONAME_GROUP);
  CString strFolder = header.GetText(H::offFolder);
  // The current folder belongs to the whole process, so relative names are resolved against it
  // from here on.
  if (!strFolder.IsEmpty()) ::SetCurrentDirectoryA(strFolder);
  UpdateCaption();

  // Empty entries are passed over, so the list has no gaps. An older file leaves the present list
  // untouched.
  if (pBlock && nVersion >= 38 && !bSetup) {
    m_recentFiles.clear();
    for (int i = 0; i < CGroupRecentBlock::entries; ++i) {
      CString strEntry = pBlock->GetEntry(i);
      if (!strEntry.IsEmpty()) m_recentFiles.push_back(strEntry);
    }
  }
  // Unlike the recent files, these two switches are taken from a setup file as well.
  if (pBlock && nVersion >= 39) {
    m_bPeakHold = WINDOWSTATE::Get32(pBlock->m_bytes + CGroupRecentBlock::offPeakHold) != 0;
    m_bClippingLock = WINDOWSTATE::Get32(pBlock->m_bytes + CGroupRecentBlock::offClippingLock) != 0;
  }
}

// ---------------------------------------------------------------- group files

BOOL CMainFrame::WriteGroup(LPCSTR lpszPath, std::vector<CString>* pLeftOut)
{
  CGroupImage image;
  FillGroupHeader(image.header, image.block);
  int nWaves = 0, nDetections = 0;
  // Two passes over the charts put the wave records before the detection records, each kind in the
  // order of GetCharts. Charts opened as detection, wave, detection are written as wave,
  // detection, detection.
  for (BOOL bDetection : {FALSE, TRUE})
    for (CChartWnd* pChart : GetCharts()) {
      if ((pChart->GetKind() == 'B') != bDetection) continue;
      CGroupRecord record;
      record.bDetection = bDetection;
      // The buffer has the largest size a state can have and is zeroed, so a chart that fills in
      // nothing leaves a size of 0 and is caught by the test below.
      record.state.assign(WINDOWSTATE::sizeMax, 0);
      pChart->SaveState(record.state.data());
      // A chart whose record could not be filled (its path too long) is left out.
      const int nSize = WINDOWSTATE::GetU16(record.state.data());
      if (nSize < WINDOWSTATE::sizeCommon || nSize > WINDOWSTATE::sizeMax) {
        if (pLeftOut) pLeftOut->push_back(pChart->GetPathName());
        continue;
      }
      if (!bDetection) {
        // The frame keeps the list of run results, not the chart, so the mark is added after the
        // chart has saved its state.
        WINDOWSTATE::Put16(record.state.data() + WINDOWSTATE::offRunResult,
                           IsRunResult(pChart->GetPathName()));
        CMemFile extra;
        if (!pChart->WriteExtraState(extra)) continue;
        const UINT nBytes = UINT(extra.GetLength());
        // Detach hands the memory over to this method, which has to free it once the bytes are
        // copied. An empty file can give null, which free accepts.
        BYTE* pBytes = extra.Detach();
        if (pBytes) record.extra.assign(pBytes, pBytes + nBytes);
        free(pBytes);
      }
      image.records.push_back(std::move(record));
      ++(bDetection ? nDetections : nWaves);
    }
  // The counts are known only after the loop, since charts that were left out must not be counted.
  image.header.Put16(H::offWaveCount, nWaves);
  image.header.Put16(H::offDetectionCount, nDetections);
  if (WriteFileReplacing(lpszPath, MakeGroupBytes(image))) return TRUE;
  ReplaceFailureBoxId(IDS_DISK_FULL, lpszPath);
  return FALSE;
}

BOOL CMainFrame::WriteGroupTellingLeftOut(LPCSTR lpszPath, UINT nMessageId)
{
  std::vector<CString> leftOut;
  if (!WriteGroup(lpszPath, &leftOut)) return FALSE;
  // The missing charts are named only after the file was written; a failed write has already shown
  // its own message.
  if (!leftOut.empty()) {
    CString strText = LoadProgramString(nMessageId);
    for (const CString& strPath : leftOut) strText += "\n" + strPath;
    ErrorBox(strText);
  }
  return TRUE;
}

BOOL CMainFrame::ReadGroup(LPCSTR lpszPath)
{
  CGroupImage image;
  // The whole file is read before anything is applied, so a bad one leaves settings and windows as
  // they were.
  if (!ReadGroupImage(lpszPath, image, TRUE)) {
    NamedErrorBoxId(IDS_BAD_GROUP_FILE, lpszPath);
    return FALSE;
  }
  ReadGroup(image);
  return TRUE;
}

// Applies the header, opens the windows, applies the header again, then settles the active and the
// maximised window. Synchronisation stays off until the last line, because each opening and
// activation before it could move the other views.
void CMainFrame::ReadGroup(const CGroupImage& image)
{
  m_bOpenFailed = FALSE;
  BOOL bFailed = FALSE;
  const BOOL bSavedAutoStrip = m_bAutoStrip;
  const INT_PTR nSavedToken = m_nRedrawToken;
  SetRedraw(1);
  ApplyGroupHeader(image.header, image.bHasBlock ? &image.block : nullptr, FALSE);
  // This has to follow ApplyGroupHeader, which has just set the switch from the file.
  m_bAutoStrip = FALSE;
  // Each window comes back with its own view: opening and activating one must not move the others
  // (a cursor beyond the end of a shorter window would be clamped to it).
  m_wSyncFlags = 0;

  // Minimised windows first, so that the others are laid out over them.
  BOOL bMaximized = FALSE;
  const BOOL bExtra = image.header.GetVersion() >= 28;
  for (BOOL bMinimizedPass : {TRUE, FALSE})
    for (const CGroupRecord& record : image.records) {
      // Each record is handled in exactly one of the two passes.
      if (record.IsMinimized() != bMinimizedPass) continue;
      if (!bMinimizedPass && record.IsMaximized()) bMaximized = TRUE;
      // A file deleted since the group was written is named and left out, never created anew.
      if (!FileFound(record.GetPath())) {
        bFailed = TRUE;
        continue;
      }
      // The saved state goes along with the opening, so the window can come up with its old view.
      CChartWnd* pChart = OpenFile(record.GetPath(), record.bDetection, record.state.data());
      if (!pChart) {
        bFailed = TRUE;
        continue;
      }
      // The test keeps a path from entering the list twice, for instance when the same group is
      // opened again.
      if (!record.bDetection && WINDOWSTATE::Get16(record.state.data() + WINDOWSTATE::offRunResult) &&
          !IsRunResult(pChart->GetPathName()))
        m_runResults.push_back(pChart->GetPathName());
      if (bExtra && !record.bDetection) {
        // The memory file reads directly in the record's bytes, which the vector goes on owning.
        // Detach parts it from them before the file object ends, and the const_cast holds only as
        // long as the chart just reads.
        CMemFile extra(const_cast<BYTE*>(record.extra.data()), UINT(record.extra.size()));
        pChart->ReadExtraState(record.state.data(), extra);
        extra.Detach();
      }
    }

  // Minimised windows are passed over here; the window that was really active is looked for
  // further down.
  for (CChartWnd* pChart : GetCharts())
    if (!pChart->IsIconic()) MDIActivate(pChart);
  m_bAutoStrip = bSavedAutoStrip;
  // Opening the windows changed the recent files and the default names; the file's come back.
  ApplyGroupHeader(image.header, image.bHasBlock ? &image.block : nullptr, FALSE);
  // Applying the header again brought the file's flags back, too early for the activations that
  // follow.
  m_wSyncFlags = 0;

  // The active window is found by its path. If several windows show that file, the last one in the
  // list is taken.
  CChartWnd* pActive = nullptr;
  CString strActive = image.header.GetText(H::offActiveFile);
  if (!strActive.IsEmpty())
    for (CChartWnd* pChart : GetCharts())
      if (SamePath(pChart->GetPathName(), strActive)) pActive = pChart;
  if (pActive)
    MDIActivate(pActive);
  else if (CChartWnd* pChart = GetActiveChart())
    pChart->OnMDIActivate(TRUE, pChart, nullptr);
  // Either a record failed in the loop above, or opening a file raised the member flag, which is
  // cleared for the next use.
  if (bFailed || m_bOpenFailed) {
    EnsureActiveChild();
    m_bOpenFailed = FALSE;
  }
  // An MDI client passes the maximised state on to whichever child is active, so a single flag
  // serves for all the windows.
  if (bMaximized)
    if (CChartWnd* pChart = GetActiveChart()) MDIMaximize(pChart);
  // The bar shows the restored view of the active window, not the one it had while opening.
  UpdateButtonBar(GetActiveChart());
  // The earlier token comes back, not a plain "on", so a caller that had stopped redrawing keeps
  // it stopped.
  SetRedraw(nSavedToken);
  m_wSyncFlags = WORD(image.header.Get16(H::offSyncFlags));
}

// ---------------------------------------------------------------- setup and autogroup files

BOOL CMainFrame::SaveSetup()
{
  CString strPath = GetSetupPath();
  // No is the default button, so pressing Enter by habit does not overwrite the setup.
  if (FileExists(strPath) && ::MessageBoxA(m_hWnd, LoadProgramString(IDS_OVERWRITE_SETUP), "OrvaWin",
                                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return FALSE;
  CGroupImage image;
  // No chart records are added, so the image holds settings only.
  FillGroupHeader(image.header, image.block);
  if (WriteFileReplacing(strPath, MakeGroupBytes(image))) return TRUE;
  ReplaceFailureBoxId(IDS_DISK_FULL, strPath);
  return FALSE;
}

void CMainFrame::LoadSetup()
{
  CString strPath = GetSetupPath();
  // No setup file: the built-in settings stay.
  if (!FileExists(strPath)) return;
  CGroupImage image;
  if (!ReadGroupImage(strPath, image, FALSE)) {
    NamedErrorBoxId(IDS_BAD_GROUP_FILE, strPath);
    return;
  }
  image.header.Put16(H::offSetupFlag, 1);
  // TRUE keeps the default names and the recent files out of reach of the setup.
  ApplyGroupHeader(image.header, image.bHasBlock ? &image.block : nullptr, TRUE);
}

void CMainFrame::SaveAutoGroup()
{
  // No list is passed for charts that had to be left out, so the user is not told of them here.
  if (m_bAutoGroup) WriteGroup(m_strAutoGroupPath);
}

void CMainFrame::ApplyColorsToChildren()
{
  // Redrawing may already be stopped by a caller. Saving the token and giving it back lets such
  // calls nest.
  const INT_PTR nSavedToken = m_nRedrawToken;
  SetRedraw(1);
  for (CChartWnd* pChart : GetCharts()) {
    pChart->ApplyColors();
    pChart->Invalidate();
  }
  SetRedraw(nSavedToken);
}

// ---------------------------------------------------------------- Group menu

void CMainFrame::OnGroupNew()
{
  int nAnswer = ::MessageBoxA(m_hWnd, LoadProgramString(IDS_SAVE_GROUP_CHANGES),
                              LoadProgramString(IDS_APP_CAPTION), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (nAnswer == IDCANCEL) return;
  // Cancel has left the method by now, and No goes on without saving.
  if (nAnswer == IDYES) OnGroupSave();
  const BOOL bSavedAutoStrip = m_bAutoStrip;
  const WORD wSavedSync = m_wSyncFlags;
  m_bAutoStrip = FALSE;
  m_wSyncFlags = 0;
  // The closing is only posted, so the list is not changed while it is walked through.
  // PumpMessages then handles the messages, which must happen before the two settings return, or
  // the windows would close with them switched on.
  for (CChartWnd* pChart : GetCharts()) pChart->PostMessage(WM_CLOSE);
  PumpMessages();
  m_bAutoStrip = bSavedAutoStrip;
  m_wSyncFlags = wSavedSync;
  m_strGroupName = LoadProgramString(IDS_NONAME_GROUP);
  m_bGroupNamed = FALSE;
  SetDefaultNames("RENOV.WAV");
  UpdateCaption();
}

void CMainFrame::OnGroupOpen()
{
  char szPath[MAX_PATH] = "";
  if (!PromptForOpenFile(szPath, this, "Open Group", nullptr, "dgr", nullptr, kGroupFilter, 1, 0)) return;
  // The question needs both the option and at least one open chart. There is no Cancel: No opens
  // the new group without saving the old one.
  if (m_bAskBeforeReopen && !GetCharts().empty() &&
      ::MessageBoxA(m_hWnd, LoadProgramString(IDS_SAVE_CURRENT_GROUP), LoadProgramString(IDS_APP_CAPTION),
                    MB_YESNO | MB_ICONQUESTION) == IDYES)
    OnGroupSave();
  // The file is checked before the workspace is closed: a bad one changes nothing.
  CGroupImage image;
  if (!ReadGroupImage(szPath, image, TRUE)) {
    NamedErrorBoxId(IDS_BAD_GROUP_FILE, szPath);
    return;
  }
  const INT_PTR nSavedToken = m_nRedrawToken;
  SetRedraw(1);
  const BOOL bSavedAutoStrip = m_bAutoStrip;
  // Switched off only for the closing; reading the group then sets its own value.
  m_bAutoStrip = FALSE;
  CloseAllCharts();
  m_bAutoStrip = bSavedAutoStrip;
  ReadGroup(image);
  // The group is the chosen file, whatever name it stores.
  m_strGroupName = szPath;
  m_bGroupNamed = TRUE;
  UpdateCaption();
  // Laying the restored windows out again does not synchronise them.
  const int nSync = SuspendSync();
  SetRedraw(nSavedToken);
  RestoreSync(nSync);
}

void CMainFrame::OnGroupSave()
{
  // A group without a name has no file to write to, so the user is asked for one.
  if (m_bGroupNamed)
    WriteGroupTellingLeftOut(m_strGroupName, IDS_GROUP_PATH_TOO_LONG);
  else
    SaveGroupAs();
}

void CMainFrame::OnGroupSaveAs()
{
  SaveGroupAs();
}

BOOL CMainFrame::SaveGroupAs()
{
  char szPath[MAX_PATH] = "";
  if (!PromptForSaveFile(nullptr, this, nullptr, szPath, "dgr", nullptr, kGroupFilter, 1)) return FALSE;
  // The extension is tested before the name is taken over, so a wrong one leaves the current group
  // as it is.
  if (GetFileKind(szPath) != FILE_KIND_DGR) {
    ErrorBoxId(IDS_GROUP_EXTENSION);
    return FALSE;
  }
  m_strGroupName = szPath;
  m_bGroupNamed = TRUE;
  UpdateCaption();
  return WriteGroupTellingLeftOut(szPath, IDS_GROUP_PATH_TOO_LONG);
}

// ---------------------------------------------------------------- Options > Hardware

void CMainFrame::OnOptionsHardware()
{
  char szFolder[MAX_PATH] = "";
  if (!::getcwd(szFolder, sizeof szFolder)) szFolder[0] = 0;
  CString strDrive = "/:";
  CString strFree;
  // A negative size is shown as 0.0 MB. The divisor is 1024 * 1024, so 5242880 bytes read as "5.0
  // MB".
  strFree.Format("%.1f MB", double(std::max<LONGLONG>(0, GetDriveFreeBytes(0))) / 1048576.0);
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  ::GlobalMemoryStatus(&status);
  // Both parts are widened first, so that the sum is formed in 64 bits whatever the width of the
  // fields.
  const LONGLONG nFreeMemory = LONGLONG(status.dwAvailPhys) + LONGLONG(status.dwAvailPageFile);
  // The dialog gets copies, and leaving it by anything but OK changes no setting.
  int nPlay = m_nPlayDevice, nRecord = m_nRecordDevice;
  CString strTemp = g_strTempFolder;
  CHardwareInfoDlg dialog(this, strDrive, strFree, nFreeMemory, &nPlay, &nRecord, strTemp);
  if (dialog.DoModal() != IDOK) return;
  m_nPlayDevice = nPlay;
  m_nRecordDevice = nRecord;
  g_strTempFolder = strTemp;
  // SaveSetup asks before it overwrites an existing setup file. After a No the new devices and
  // folder still hold, but only in memory.
  SaveSetup();
}
