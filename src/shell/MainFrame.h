// CMainFrame: the program's MDI main window. It owns the chart windows (one CWaveWnd per open sound
// file, one detection window per detection file), the program-wide settings, the paste buffers, the
// default result names, the list of open files and the four most recent files. It opens files into
// charts, keeps its bookkeeping in step when charts are activated or closed, marks the processing
// source and destination and closes everything in order at the end.
//
// The button bar sits at the top of the client area with the overview strip under it; the MDI client
// takes the rest.
#pragma once

#include "core/DetFile.h"
#include "core/WaveFile.h"
#include "platform/afxwin/MdiFrameWnd.h"
#include "restoration/DeClickParams.h"
#include "restoration/NoiseReductionParams.h"
#include "restoration/NoisePrintEstimate.h"
#include "resources/resource.h"
#include "shell/RecentCommands.h"
#include "filerecords/SoundFileManager.h"
#include "windows/ChartHost.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

class CButtonBar;
class CChartWnd;
class COverviewStrip;
class CHintDlg;
class CGroupHeader;
class CGroupRecentBlock;
struct CGroupImage;
class CWaveWnd;

// A file a processing run wrote: the run's own result, or a file a conversion made for the user to keep.
enum class ERunFile { result, kept };
// The chart a file opens in.
enum class EChartKind { wave, detection };
struct CRuntimeClass;

// Posted to the registered modeless tools with the newly active chart (wParam).
#define WM_ACTIVE_CHILD_CHANGED (WM_USER + 0x300)

// Problem bits of the name checks; a caller's skip mask uses the same bits (0x1 all same-name checks).
enum {
  PROBLEM_SAME_NAME = 0x1,
  PROBLEM_NOT_WAV = 0x2,
  PROBLEM_SOURCE_ONLY_REGISTERED = 0x4,
  PROBLEM_DESTINATION_ONLY_REGISTERED = 0x8,
  PROBLEM_PART_OF_TREE = 0x10,
  PROBLEM_LOOKS_LIKE_TREE = 0x20,
  PROBLEM_DIFFERENT_TREES = 0x40,
  PROBLEM_OTHER_SOURCE = 0x80,
  PROBLEM_NOT_BRANCH_END = 0x100,
  PROBLEM_SAME_INPUTS = 0x200,
  PROBLEM_SAME_OUTPUTS = 0x400,
  PROBLEM_NOT_OVERWRITTEN = 0x800
};

class CMainFrame : public CMDIFrameWnd, public CChartHost, public CTreeWindows {
 public:
  // The active child, then the application's command targets, then the frame.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  CMainFrame();
  ~CMainFrame() override;

  // Creates the window and sets everything up; called once by the application after construction.
  // The frame has no window (m_hWnd NULL) when it could not be created.
  void Init();
  using CMDIFrameWnd::Create;
  virtual BOOL Create(LPCSTR lpszTitle, DWORD dwStyle, const RECT& rect, CWnd* pParent, LPCSTR lpszMenuName);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The frame lays out its client area itself (OnSize).
  void RecalcLayout(BOOL bNotify = TRUE) override {}
  HMENU GetWindowMenuPopup(HMENU hMenuBar) override;

  // ---- files and charts
  // Opens a file in a new chart (a detection chart when bDetection); an open file of that name is
  // closed first. NULL when the chart could not be made (its file reported why) or the user kept
  // the open one. With a window-state record (a group file's) the path and kind are the record's
  // and the chart takes its place and view from it.
  CChartWnd* OpenFile(LPCSTR lpszPath, BOOL bDetection, const BYTE* pRecord = nullptr);
  CChartWnd* OpenChart(LPCSTR lpszPath, BOOL bDetection) override { return OpenFile(lpszPath, bDetection); }
  // TRUE when the file is there; else the user is told which file was not found (opening it would
  // create it empty).
  BOOL FileFound(LPCSTR lpszPath);
  // Opens a file named by the user: with bWaveRule (the command line, a drop) everything but a "WAV"
  // name or a file of another wave form opens as a detection chart; else only a "DET" name does.
  void OpenDroppedOrChosen(LPCSTR lpszPath, BOOL bWaveRule);
  // The chart showing that file, or NULL.
  CChartWnd* FindChildByPath(LPCSTR lpszPath);
  CChartWnd* GetActiveChart();
  // The top-level charts in window order (at most nCapacity; the last slot is overwritten when
  // more exist); returns the number stored.
  int CollectChildren(CChartWnd** pCharts, int nCapacity);
  std::vector<CChartWnd*> GetCharts();
  std::vector<CWaveWnd*> GetWaveCharts();
  CChartWnd* FindFirstWaveWnd();
  CChartWnd* FindFirstBinaryWnd();
  void ForwardToWaveWnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL bIncludeMinimized);
  void ForwardToBinaryWnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL bIncludeMinimized);
  void AddOpenFile(LPCSTR lpszPath);
  void RemoveOpenFile(LPCSTR lpszPath);
  BOOL IsOpenFile(LPCSTR lpszPath) const;
  void RefreshOpenFiles(BOOL bReload);
  void EnsureActiveChild();

  // ---- processing source and destination (the wave charts keep the marks)
  CWaveWnd* GetSourceWnd();
  CWaveWnd* GetDestinationWnd();
  void SetSourceWnd(CWaveWnd* pWnd);
  void SetDestinationWnd(CWaveWnd* pWnd);
  void SetDefaultNames(LPCSTR lpszPath);
  CChartWnd* GetDefaultWaveWnd();
  CChartWnd* GetDefaultDetWnd();
  void ActivateDestinationWnd();

  // ---- name checks and processing preparation (MainFrameChecks.cpp). Each returns the problem
  // bits; with bShow the lowest one is reported (a lone 0x100 is a question that Yes clears).
  DWORD CheckSourceAndDestination(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShow, DWORD dwSkip);
  DWORD CheckDestination(LPCSTR lpszDestination, BOOL bShow, DWORD dwSkip);
  DWORD CheckTwoInputs(LPCSTR lpszInput1, LPCSTR lpszInput2, LPCSTR lpszOutput, BOOL bShow, DWORD dwSkip);
  DWORD CheckTwoOutputs(LPCSTR lpszInput, LPCSTR lpszOutput1, LPCSTR lpszOutput2, BOOL bShow, DWORD dwSkip);
  // 0, or 0x800 when an existing file (not the destination window's) is not to be overwritten.
  DWORD CheckOverwrite(LPCSTR lpszPath, BOOL bAsk);
  // After a processing run: the file it wrote is noted as a result of this session (only a run's own
  // result, not a file a conversion made for the user to keep), the window showing it reloads, and
  // without one the file opens.
  CChartWnd* ShowRunResult(LPCSTR lpszPath, EChartKind chart, ERunFile kind = ERunFile::result);
  BOOL IsRunResult(LPCSTR lpszPath) const;
  // The string of the lowest problem bit; nDefault for 0x800 or no bit.
  static UINT GetProblemMessageId(DWORD dwBits, UINT nDefault);
  static UINT GetProblemMessageId(DWORD dwBits, BOOL bInputOutput, UINT nDefault);
  // Finds the source, decides the destination name and window and checks them; FALSE (after a
  // message) when the processing may not start.
  BOOL PrepareProcessing(CWaveWnd*& pSource, CString& strDestination, CWaveWnd*& pDestination);
  // Asks to register an unregistered source before a processing command.
  void PromptToRegister(CWaveWnd* pSource);
  // TRUE when the destination has the source's format and length, or was made a copy of it.
  BOOL MakeDestinationCopy(LPCSTR lpszSource, LPCSTR lpszDestination);
  CString GetWindowFileName(CChartWnd* pChart);
  BOOL m_bSameFormat = TRUE;  // of the last preparation
  BOOL m_bSkipRegisterPrompt = FALSE;

  // ---- view
  // A non-zero token suspends redrawing of the charts, zero resumes it. Callers save the current
  // token, pass 1 and restore the saved one, so that brackets nest.
  void SetRedraw(INT_PTR nToken) override;
  INT_PTR GetRedrawToken() const override { return m_nRedrawToken; }
  void UpdateCaption();

  // ---- workspace files (MainFrameGroup.cpp)
  // The header and recent-file block of the frame's state (version 39, setup flag 0).
  void FillGroupHeader(CGroupHeader& header, CGroupRecentBlock& block);
  // Takes a checked header into the frame's state; bSetup (the setup file) leaves the default names
  // and the recent files alone. pBlock NULL: the file has no block.
  void ApplyGroupHeader(const CGroupHeader& header, const CGroupRecentBlock* pBlock, BOOL bSetup);
  // Writes the workspace into a group file; FALSE (after "Disk full.") when it could not be written,
  // any old file then kept. A window whose path does not fit a record is left out; pLeftOut, when
  // given, receives those paths.
  BOOL WriteGroup(LPCSTR lpszPath, std::vector<CString>* pLeftOut = nullptr);
  // WriteGroup for the Group menu and the exit: the user is told which windows the file could not
  // keep, by the message nMessageId followed by their paths.
  BOOL WriteGroupTellingLeftOut(LPCSTR lpszPath, UINT nMessageId);
  // Reads a group file and opens its windows. A file that fails the checks is refused with
  // "Incorrect setup/group file." and changes nothing; FALSE then.
  BOOL ReadGroup(LPCSTR lpszPath);
  void ReadGroup(const CGroupImage& image);
  // The setup file "orvawin.stp" of the program folder (SaveSetup asks before replacing it).
  BOOL SaveSetup();
  void LoadSetup();
  // Writes the autogroup file when the autogroup setting is on.
  void SaveAutoGroup();
  CString GetSetupPath() const { return m_strProgramFolder + "orvawin.stp"; }
  // Every chart takes the program's colours again, under one redraw bracket.
  void ApplyColorsToChildren();

  // ---- window arrangement
  void StripWindows();
  void TileWindows();

  // ---- modeless tools that follow the active chart
  void RegisterModeless(CWnd* pDialog);
  void UnregisterModeless(CWnd* pDialog);
  // The first registered tool of that class or one derived from it, or NULL.
  CWnd* FindModeless(const CRuntimeClass* pClass);
  // Posts WM_ACTIVE_CHILD_CHANGED with the chart's window handle to every registered tool, in
  // registration order.
  void BroadcastActiveChild(CChartWnd* pChart);
  // Unbinds the tools that work on the chart, which is going away.
  void UnbindModeless(CChartWnd* pChart);
  // Tells the tools that have a chart and want the feature's row bit of a view change.
  void NotifyModelessSync(int nFeature);
  // Destroys every registered tool; a tool that does not unregister itself is dropped from the list.
  void DestroyAllModeless();

  // ---- button bar and overview strip (MainFrameBar.cpp)
  CButtonBar* GetButtonBarWnd() const { return m_pButtonBar; }
  COverviewStrip* GetOverviewStrip() const { return m_pOverview; }
  CWnd* GetButtonBar() override;
  void UpdateButtonBar(CChartWnd* pChart) override;
  void LockButtonBar(BOOL bLock) override;
  void SetOverview(int nFirst, int nLast, int nPosition, int nSelA, int nSelB) override;
  void SetOverviewMarkers(const int* pClickMarkers8, int nNumbered, const int* pNumbered, int nFrameFirst,
                          int nFrameLast) override;
  void SetPlayMark(int nPosition) override;

  // ---- CChartHost
  void Synchronize(CChartWnd* pChart, int nFeature) override;
  void OnChildActivated(BOOL bActivate, CChartWnd* pChart) override;
  void OnChildClosed(char chKind, CChartWnd* pChart) override;
  void CheckArrangement() override { EnsureActiveChild(); }
  int SuspendSync() override;
  void RestoreSync(int nSaved) override { m_wSyncFlags = WORD(nSaved); }
  BOOL IsFullSync() override { return (m_wSyncFlags & 0x8000) != 0; }
  BOOL IsResolutionSynced() override;
  // TRUE when the row's own bit is set (Full not counted); rows as in the Synchronization dialog.
  BOOL IsSyncEnabled(int nRow);
  BOOL IsRedrawStopped() override { return m_nRedrawToken != 0; }
  BOOL IsPasteBufferEmpty() override { return !m_bWavePasteFilled; }
  CWaveFile* GetWavePasteBuffer() override;
  int GetWavePasteFrames() override { return m_nWavePasteFrames; }
  void SetWavePasteFilled(int nFrames) override
  {
    m_bWavePasteFilled = TRUE;
    m_nWavePasteFrames = nFrames;
  }
  void EmptyWavePaste() override
  {
    m_bWavePasteFilled = FALSE;
    m_nWavePasteFrames = 0;
  }
  BOOL HasDetectionWindows() override { return m_nBinaryWindows > 0; }
  BOOL HasWaveWindows() override { return m_nWaveWindows > 0; }
  CDiskFile* GetDetPasteBuffer() override;
  BOOL IsDetPasteFilled() override { return m_bDetPasteFilled; }
  int GetDetPasteLength() override { return m_nDetPasteLength; }
  void SetDetPasteFilled(int nLength) override
  {
    m_bDetPasteFilled = TRUE;
    m_nDetPasteLength = nLength;
  }
  void EmptyDetPaste() override
  {
    m_bDetPasteFilled = FALSE;
    m_nDetPasteLength = 0;
  }
  int GetSyncFlags() override { return m_wSyncFlags; }
  void ForwardKeyToWave(UINT nChar, UINT nRepCnt, UINT nFlags) override
  {
    ForwardToWaveWnd(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags), FALSE);
  }
  BOOL IgnoreFindBitSettings() override { return m_bIgnoreBitSettings; }
  int GetRecentCommandCount() override { return m_recentCommands.GetCount(); }
  void GetRecentCommand(int nIndex, UINT& nID, CString& text) override;
  BOOL AskGoTo(CChartWnd* pChart, int nTimeScale, CGoToTarget& target) override;
  BOOL CanAskGoTo() override { return TRUE; }
  int GetTimeScale() override { return m_bTimeScaleSeconds; }
  BOOL UseCtrlToSelect() override { return m_bCtrlSelectsBlocks; }
  BOOL ShowFullPath() override { return m_bFullPathNames; }
  int GetDefaultResolution() override { return m_nDefaultResolution; }
  BOOL IsTurboPlotting() override { return m_bTurboPlotting; }
  float GetLocalPlayTime() override { return m_fLocalPlayTime; }
  int GetPlayBuffersPerSecond() override { return m_nPlayBuffersPerSecond; }
  BOOL IsPlayAndShow() override { return m_bPlayAndShow; }
  int GetResponseDelay() override { return m_nResponseDelay; }
  int GetPlayDevice() override { return m_nPlayDevice; }
  int GetUndoLength() override { return std::max(1, m_nUndoSize); }
  // The program-wide DeClick/ReTouch record: the dialogs edit it, the group and setup files keep it.
  CDeClickParams& GetDeClickParams() { return m_deClickParams; }
  // The DeHiss and DeNoise records (MainFrameNoiseParams.cpp), made with their defaults on first
  // use; the DeNoise one also names the current noiseprint "none" while it has no name.
  CNoiseReductionParams& GetNoiseReductionParams();
  CNoiseReductionParams& GetNoiseprintHolderRecord();
  void OnPlayEnded(CChartWnd* pChart) override;
  // The close that came while a command ran a loop of its own, now that the command has returned to
  // the program's loop; nothing when none waits.
  void CloseDeferred();
  void MarkSource(CWaveWnd* pWnd) override { SetSourceWnd(pWnd); }
  void MarkDestination(CWaveWnd* pWnd) override { SetDestinationWnd(pWnd); }
  CWaveWnd* GetSourceWindow() override { return GetSourceWnd(); }
  CString GetDefaultWaveName() override { return m_strDefaultWaveName; }
  CString GetDefaultDetName() override { return m_strDefaultDetName; }
  void OnFileRenamed(LPCSTR lpszOldPath, LPCSTR lpszNewPath) override;
  void RefreshOpenFiles() override { RefreshOpenFiles(FALSE); }

  // ---- CTreeWindows
  void OnResultRegistered(LPCSTR lpszPath) override;
  void CloseWindowsShowing(LPCSTR lpszPath) override;

  // ---- paths
  CString m_strProgramFolder;
  CString m_strHelpPath;
  CString m_strAutoGroupPath;

  // ---- children
  std::deque<CString> m_openFiles;  // paths as opened, newest first
  int m_nWaveWindows = 0;
  int m_nBinaryWindows = 0;
  CChartWnd* m_pLastWaveWnd = nullptr;
  CChartWnd* m_pLastBinaryWnd = nullptr;
  std::vector<CString> m_recentFiles;  // oldest first, at most maxRecentFiles
  std::vector<CString> m_runResults;   // the files processing runs wrote in this session
  enum { maxRecentFiles = 4, maxDroppedFiles = 16 };
  std::vector<CWnd*> m_modeless;
  CRecentCommands m_recentCommands;

  // ---- view
  WORD m_wSyncFlags = 0x8000;
  WORD m_wSavedSyncFlags = 0;
  INT_PTR m_nRedrawToken = 0;
  int m_nStripTop = 0;
  int m_nStripHeight = 0;
  CButtonBar* m_pButtonBar = nullptr;
  COverviewStrip* m_pOverview = nullptr;

  // ---- settings
  BOOL m_bAutoStrip = TRUE;
  BOOL m_bAskBeforeReopen = FALSE;
  BOOL m_bCtrlSelectsBlocks = TRUE;
  int m_nDeClickExtraOutput = 0;
  BOOL m_bFullPathNames = TRUE;
  BOOL m_bAutoGroup = TRUE;
  int m_nPlayBuffersPerSecond = 16;
  int m_nRecordBuffersPerSecond = 8;
  BOOL m_bFakeVU = FALSE;
  BOOL m_bTurboPlotting = FALSE;
  BOOL m_bTimeScaleSeconds = TRUE;
  float m_fLocalPlayTime = 1.0f;
  float m_fLocalProcessingTime = 5.0f;
  BOOL m_bFastConversion = TRUE;
  BOOL m_bTimeSync = FALSE;
  BOOL m_bPlayAndShow = FALSE;
  int m_nResponseDelay = 400;
  BOOL m_bPromptToRegister = TRUE;
  BOOL m_bOnLineTuning = TRUE;
  int m_nDefaultResolution = 1;
  BOOL m_bPeakHold = TRUE;
  BOOL m_bClippingLock = TRUE;
  UINT m_nLastFilterCommand = ID_TOOLBOX_EQUALIZE;
  int m_nPlayDevice = -1;  // the wave mapper
  int m_nRecordDevice = -1;
  // The first-start record until a setup or group file sets one.
  CDeClickParams m_deClickParams = FirstStartDeClickParams();
  int m_nUndoSize = 40000;           // frames
  BOOL m_bIgnoreBitSettings = TRUE;  // Find bits finds any visible bit
  std::unique_ptr<CNoiseReductionParams> m_pDeHissParams;
  std::unique_ptr<CNoiseReductionParams> m_pDeNoiseParams;

  // ---- names
  CString m_strDefaultWaveName;
  CString m_strDefaultDetName;
  CString m_strDefaultRawName;
  CString m_strGroupName;
  BOOL m_bGroupNamed = FALSE;
  int m_nNewFileCount = 1;
  BOOL m_bNewFileCancelled = FALSE;

  // ---- paste buffers and temporary files (all made by this program)
  CWaveFile m_wavePaste;
  CString m_strWavePasteName;
  BOOL m_bWavePasteFilled = FALSE;
  int m_nWavePasteFrames = 0;
  CDetFile m_detPaste;
  CString m_strDetPasteName;
  BOOL m_bDetPasteFilled = FALSE;
  int m_nDetPasteLength = 0;
  CString m_strTempDetName;
  CString m_strTempWaveName;

  // ---- processing
  // The current noiseprint's name as the user sees it: the one the noiseprint functions set.
  CString& m_strNoisePrintName = CurrentNoisePrintName();
  BOOL m_bClosing = FALSE;
  BOOL m_bCloseAfterPlay = FALSE;  // a close waits for the playback it stopped to end
  BOOL m_bCloseDeferred = FALSE;   // a close waits for the command that was running to return
  BOOL m_bOpenFailed = FALSE;

  // ---- audio tree dialog: the tree file shown, and whether the next Open audio tree shows it again
  CString m_strAudioTreePath;
  BOOL m_bReopenAudioTree = FALSE;

 protected:
  // Makes the chart object of a file; NULL (after a message) when its file cannot be opened.
  CChartWnd* CreateChartObject(LPCSTR lpszPath, BOOL bDetection);
  BOOL CreateChartWindow(CChartWnd* pChart, const BYTE* pRecord);
  void PlaceChartInOrder(CChartWnd* pChart);
  void AddRecentFile(LPCSTR lpszPath);
  void ForwardToChart(char chKind, UINT nMessageId, UINT message, WPARAM wParam, LPARAM lParam,
                      BOOL bIncludeMinimized);
  void CreateTemporaryFiles();
  BOOL IsActiveMaximized();
  void ArrangeInColumns(int cx, int cy);
  void OrderCharts(BOOL bForStrip);
  // The active chart is put back on top of the others (no move, no activation) after an
  // arrangement, so the window a command acts on is the one the user sees in front.
  void RaiseActiveChart();
  void CloseAllCharts();
  // The button bar and the overview strip: made with the frame's window, placed across the top of
  // its client area (LayoutBars returns the height they take).
  void CreateBars();
  void DestroyBars();
  int LayoutBars(int cx);
  // The overview strip follows the newly active chart (NULL: none).
  void ShowChartInOverview(CChartWnd* pChart);
  // The sibling CD-recorder program's path in the program folder.
  CString GetCdWriterPath() const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg LRESULT OnChildActivatedMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChildClosedMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnRecordCdWriter();
  afx_msg void OnFileExit();
  afx_msg void OnFileMRU(UINT nID);
  afx_msg void OnWindowTile();
  afx_msg void OnWindowCascade();
  afx_msg void OnWindowStrip();
  afx_msg void OnWindowArrange();
  afx_msg void OnPlayMix();
  afx_msg void OnToolboxCompare();
  // Commands 501..508 toggle one synchronisation feature; 509 the Synchronization dialog.
  afx_msg void OnSyncToggle(UINT nID);
  afx_msg void OnSyncDialog();
  // Record > Record (MainFrameRecord.cpp); the recording dialog runs over the window of the file.
  afx_msg void OnRecord();
  void RecordIntoWaveWnd(CWaveWnd* pWnd, BOOL bNewFile);

  // ---- hints and help (MainFrameHelp.cpp)
 public:
  // Shows the hint strip (made when needed) with the string of that id, empty for 0.
  void ShowHintString(UINT nStringId);
  void RemoveHint();
  CHintDlg* GetHintDlg() const { return m_pHintDlg; }

 protected:
  CHintDlg* m_pHintDlg = nullptr;
  int m_nHintControl = 0;  // the bar control whose hint shows: 0 none, -1 none yet
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnButtonHint(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonHintEnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnGuidedTour();
  afx_msg void OnHelpAbout();
  afx_msg void OnHelpAuthors();
  afx_msg void OnOrvaEye();
  afx_msg void OnHelpIndex();
  afx_msg void OnHelpKeyboard();
  afx_msg void OnHelpUsing();
  afx_msg void OnHelpRestoring();
  afx_msg void OnHelpStart();
  afx_msg void OnOpenAudioTree();
  afx_msg void OnGroupNew();
  afx_msg void OnGroupOpen();
  afx_msg void OnGroupSave();
  afx_msg void OnGroupSaveAs();
  afx_msg void OnOptionsHardware();
  // Options > Preferences and Options > Colors (MainFrameOptions.cpp).
  afx_msg void OnOptionsPreferences();
  afx_msg void OnOptionsColors();
  // The Save dialog of Group > Save as; FALSE when cancelled or refused.
  BOOL SaveGroupAs();

  void OnActiveChildChanged(CChartWnd* pChart);
  void OnChildClosedWork(char chKind, CChartWnd* pChart);

  CChartWnd* m_pActiveChart = nullptr;

  DECLARE_MESSAGE_MAP()
};

CMainFrame* GetMainFrame();
