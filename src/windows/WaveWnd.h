// CWaveWnd: the chart of one sound file (WAVE or RAW) drawn as a waveform from the minimum and
// maximum of each pixel column, with a vertical view (zoom and offset of the value range), a channel
// view for stereo files and the playback commands.
#pragma once

#include "dsp/WaveView.h"

#include "core/WaveFile.h"
#include "platform/afx/File.h"
#include "ui/MyCheckBox.h"
#include "windows/ChartWnd.h"

#include <vector>

// Commands of the wave window that no menu item has (the menu commands are in resources/resource.h).
#define ID_PLAY_REPEAT 209
#define ID_VIEW_RIGHT_CHANNEL 820
#define ID_VIEW_LEFT_CHANNEL 821

// The processing marks: toggles in the window's top left corner and the keys S and D.
#define IDC_SOURCE_TOGGLE 10001
#define IDC_DESTINATION_TOGGLE 10002
#define ID_TOGGLE_SOURCE 40066
#define ID_TOGGLE_DESTINATION 40067

// The play indicator in the window's left margin.
#define IDC_PLAY_INDICATOR 11111

class CInfoFile;
class CMonitorSourceBar;
class CWaveWnd;
// Called with every block before it is queued for playback: the block's bytes (the file's format),
// its first frame, the frame after its last and the caller's context. It may change the bytes.
typedef void (*PlayFilterProc)(CWaveWnd* pWnd, BYTE* pBlock, int nFirst, int nEnd, void* pContext);

class CWaveWnd : public CChartWnd, public CWaveView {
  DECLARE_DYNAMIC(CWaveWnd)
 public:
  // A wave window object without a file.
  CWaveWnd();
  // Opens the file; bNewUnnamed: the program has just made this file (File > New, recording) and
  // it is created anew and deleted with the window unless saved. Check IsOpened() afterwards.
  CWaveWnd(LPCSTR lpszPath, const CWaveHeader* pRawFormat, BOOL bNewUnnamed = FALSE);
  ~CWaveWnd() override;

  // Opens a file and shows it in a new window; NULL (after the file layer's message) when the file
  // cannot be opened or shown.
  static CWaveWnd* OpenWindow(LPCSTR lpszPath, const CWaveHeader* pRawFormat, CWnd* pParent,
                              const RECT& rect);
  // Creates the window (after construction) and shows the file.
  virtual BOOL CreateChart(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent);
  virtual BOOL IsRawFile() { return m_bRaw; }
  virtual int GetVisibleRange(int& nFirst, int& nLast);
  virtual void CenterOnValue(int nValue);
  virtual int GetCenterValue();
  virtual void GetSamplesAtCursor(int& nLeft, int& nRight);
  virtual void GetSamplesAt(int nFrame, int& nLeft, int& nRight);

  // CChartWnd
  void UpdateScrollRange() override;
  void OnHScrollPosChanged() override;
  void OnVScrollPosChanged() override;
  // The vertical scroll position that shows the view's top value.
  int VScrollPosOfTop() const;
  int GetLength() override;
  void UpdateOverview() override;
  CMenu* GetContextMenu(CMenu** ppOwner) override;
  void UpdateMenuChecks(CMenu* pMenu) override;
  CString GetMenuName() override { return "MENU_WAVE"; }
  int GetWindowMenuPos() override { return 8; }
  HMENU GetSharedMenu() override;
  CString GetIconName() override { return "ICON_WAVE"; }
  int GetMinTrackHeight() override;
  BOOL QueryKeepOpen() override { return FALSE; }
  void UpdateMenu(CMenu* pMenu) override;
  CString GetWndClassName() override { return s_strClassName; }
  void SetWndClassName(LPCSTR lpszName) override { s_strClassName = lpszName; }
  CString GetPathName() override { return m_strPath; }
  int SetCursor(int nSample, BOOL bRedraw, BOOL bEnsureVisible, BOOL bSnap) override;
  using CChartWnd::SetCursor;
  // Also asks before a root file goes, and takes the file's detection file and its tree entry along.
  void DeleteFile() override;
  // Compare: this window's samples minus the other window's, into a new file asked for (as long as
  // the shorter file), opened in a window of its own.
  void ToolboxSubtract(CWaveWnd* pOther);
  void ApplyColors() override;
  void ScrollToSample(int nSample, int nMode) override;
  void Reload() override;
  UINT GetInfoBarTemplate() override;
  void UpdateInfoField(int nField) override;
  char GetKind() override { return 'W'; }
  void UpdateTitle() override;
  CDiskFile* GetFile() override { return &m_file; }
  int GetGridStep() override { return m_nGridSpacing * m_nResolution; }
  int GetSampleRate() override { return m_nSampleRate; }
  void DrawChart(CDC* pDC) override;
  void OnSizeChart(UINT nType, int cx, int cy) override;
  void HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL IsStereo() override { return m_bStereo; }
  int GetChannelView() override { return m_bStereo ? m_nChannelView : 0; }
  void SetChannelView(int nView, BOOL bPropagate) override;
  void ToggleRightChannelView() override;
  void ToggleLeftChannelView() override;
  // Also tells the tools that follow the wave windows (WaveToolHooks.h).
  int ApplyResolution(int nResolution) override;
  // Set to keep the next activation from reporting the cursor to the tools.
  BOOL m_bSkipToolCursorOnActivate = FALSE;
  int GetChartWidth() override { return m_nClientWidth - m_nLeftMargin - 1; }
  void OnAfterOpen() override;
  CDiskFile* CreateFileObject() override;
  int GetMarkerPosition(LPCSTR lpszName) override;
  int Cut(int nFirst, int nLast) override;
  int Copy() override;
  int Paste(int nMode) override;
  void RestoreFormat(const CWaveHeader& format) override;
  // Silence over nCount frames from nFirst, behind a progress dialog.
  void MuteRange(int nFirst, int nCount);

  // ---- CWaveView (WaveWndView.cpp): the file, block and cursor for the noiseprint, the spectrum
  // and the DeHiss engine.
  WORD GetChannels() const override;
  WORD GetBitsPerSample() const override;
  DWORD GetSampleRate() const override { return DWORD(m_nSampleRate); }
  LONG GetLength() const override;
  int ReadFrames(LONG nFirst, int nFrames, void* pBuffer) override;
  void GetBlock(LONG& nStart, LONG& nEnd) const override;
  LONG GetCursor() const override { return m_nCursor; }
  CString GetPathName() const override { return m_strPath; }
  CWaveFile* GetWaveFile() const override { return const_cast<CWaveFile*>(&m_file); }
  using CChartWnd::GetBlock;
  using CChartWnd::GetCursor;

  // The noiseprint studio: the DeNoise test run with the noiseprint manager on top, over pParent
  // (the window itself when NULL). The processing dialogs install it; FALSE without it.
  typedef BOOL (*NOISESTUDIOPROC)(CWaveWnd* pSource, CWnd* pParent);
  static void SetNoiseStudioProc(NOISESTUDIOPROC pProc) { s_pfnNoiseStudio = pProc; }
  static BOOL CanRunNoiseStudio() { return s_pfnNoiseStudio != nullptr; }
  static NOISESTUDIOPROC GetNoiseStudioProc() { return s_pfnNoiseStudio; }
  BOOL RunNoiseStudio(CWnd* pParent);
  void OnNoiseStudio() { RunNoiseStudio(this); }

  // Vertical view.
  int SetVerticalZoom(int nFactor);
  int GetVerticalZoom() const { return m_nSpan > 0 ? m_nFullSpan / m_nSpan : 1; }
  int GetVisibleBottom() const { return m_nBottom; }
  int GetVisibleTop() const { return m_nTop; }
  int GetVerticalScrollPos() const { return m_nVScrollPos; }

  // The processing marks; the caption and the toggles show them. Each sets or clears one mark of
  // this window only (the frame keeps one source and one destination); a RAW file is first converted
  // to WAVE, a ROOT file asks before it becomes a destination. A refused mark changes nothing.
  BOOL IsSource() const { return m_bSource; }
  BOOL IsDestination() const { return m_bDestination; }
  void SetSource(BOOL bSource);
  void SetDestination(BOOL bDestination);
  // Turns a RAW file into a WAVE file (a registered one under its tree's next name, any other
  // through File > Save as); TRUE when the window's file is no longer a RAW file.
  BOOL ConvertToWave();
  // The window's path with the file name in the audio tree's form: the first six characters, two
  // digits (the tree's first free entry with bFromTree, else "00") and ".WAV".
  CString MakeTreeFileName(BOOL bFromTree);

  // ---- information file and registration
  CString GetInfoFileName();
  BOOL HasInfo();
  BOOL IsRegistered() const { return m_bRegistered; }
  void SetRegistered()
  {
    m_bRegistered = TRUE;
    m_bHasInfo = HasInfo();
  }
  // FALSE when the information file cannot be read (the record is then unchanged).
  BOOL ReadInfo(CInfoFile& info);
  // Nothing is written for a RAW file.
  BOOL WriteInfo(CInfoFile& info);
  // Makes the file the root of a new audio tree under a short name the user may change; TRUE when
  // it was registered.
  BOOL RegisterResult(BOOL bAsk);
  void RegisterFile(BOOL bAsk);
  // File info (bFileInfo: its dialog offers Register for a file without a record) and Register: the
  // record is made or read, shown in its own dialog and written when new or changed.
  void EditInfo(BOOL bFileInfo, BOOL bAsk);
  // Copies the file to a new name and goes on with the copy (a RAW file becomes a WAVE file); the
  // old file stays. FALSE when the copy failed.
  BOOL SaveAs(LPCSTR lpszNewPath);
  // Renames the file, to a name asked for when none is given (a registered one leaves its tree
  // after bAsk's question; a RAW file given a WAVE name takes a header); FALSE when refused.
  BOOL RenameFile(LPCSTR lpszNewPath, BOOL bAsk);

  void UpdateFormat();
  // The companion detection file: the path with its last three characters replaced by "DET".
  void GetDetName(CString& name);
  // The window that shows the companion detection file, NULL when none does.
  CChartWnd* FindDetectionWnd();
  // The detection window of the same name shows this window's channels.
  void ShowChannelViewInDetectionWnd();
  CWaveFile& GetWaveFile() { return m_file; }
  BOOL IsNamed() const { return m_bNamed; }
  BOOL Is8Bit();
  // Columns the cache holds (the client width).
  int GetCacheColumns() const { return m_nCacheColumns; }
  // Columns read from the file since construction (each scroll reads only the new ones).
  int GetColumnsRead() const { return m_nColumnsRead; }

  // ---- the wave part of the window-state record (WINDOWSTATE_SIZE bytes, little-endian)
  enum { WINDOWSTATE_SIZE = 4796, WINDOWSTATE_PATH_SIZE = 144 };
  // Writes size, kind, path and the wave fields over a record whose common part is written; FALSE
  // (nothing written) for a path that does not fit the record's path field.
  BOOL SaveWaveState(BYTE* pRecord);
  // Takes the wave fields of a record of that version, each held within its limits.
  void LoadWaveState(const BYTE* pRecord, int nVersion);
  // The numbered markers after the record: as many 4-byte positions as the record's count.
  BOOL WriteExtraState(CFile& file) override;
  BOOL ReadExtraState(const BYTE* pRecord, CFile& file) override;
  // The whole record: the common part, then the wave part; LoadState takes the wave part first.
  void SaveState(BYTE* pRecord) override;
  BOOL LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent) override;
  std::vector<int>& GetNumberedMarkers() { return m_numberedMarkers; }
  int GetAnalysisFirst() const { return m_nFrameFirst; }
  int GetAnalysisLast() const { return m_nFrameLast; }
  // The analysis frame (the Set/Remove frame dialog sets it); -1, -1 for none.
  void SetAnalysisFrame(int nFirst, int nLast, int nFlag);

  // ---- markers: click markers A..P (bClick, index 0..15, with an amplitude) and numbered markers
  // (index = number - 1). Negative indices are ignored; a negative position unsets a numbered one.
  void SetMarker(int nPosition, int nValue, int nIndex, BOOL bClick);
  int GetMarker(int nIndex, BOOL bClick);
  // The amplitude of a click marker (1..32768).
  int GetMarkerValue(int nIndex, BOOL bClick);
  void RemoveMarker(int nIndex, BOOL bClick);
  int GetHighestClickMarker() const { return m_nHighestClickMarker; }
  int GetHighestSecondBank() const { return m_nHighestSecondBank; }
  void DrawMarkers(CDC* pDC) override;
  // The markers dialog follows this window (NULL: no window).
  static void AttachMarkersDlg(CWaveWnd* pWnd);
  friend class CMarkersDlg;
  friend class CWavePlayer;
  friend class CWavePlayUse;

  // ---- playback
  // Plays the frames first .. last - 1; a negative last, or one past the end, plays to the end.
  void Play(int nFirst, int nLast, LPCSTR lpszPath = nullptr, CWnd* pOwner = nullptr,
            const POINT* pPosition = nullptr, BOOL bShowName = FALSE, BOOL bLoopable = TRUE,
            const CWaveHeader* pRawFormat = nullptr, BOOL bFollow = FALSE, const int* pRangeList = nullptr);
  void PlayRange(int nFirst, int nLast);
  // Play mix (the frame calls it on the source window with the destination window): both files
  // from the cursor, Tab switching between them while they play.
  void PlayMix(CWaveWnd* pDestination);
  int GetLastPlayCommand() const { return m_nLastPlayCommand; }
  void SetLastPlayCommand(int nCommand);
  void ApplyClickMarkers(BYTE* pBlock, int nFrames, int nFirst, int nBytesPerFrame);
  void AddPlayFilter(PlayFilterProc pfn, void* pContext);
  void RemovePlayFilter(PlayFilterProc pfn, void* pContext);
  // Cleared by other tools to end a playback early (the queued blocks still play out).
  BOOL m_bPlayFlag = FALSE;
  // While the window plays (its own file, or as the other window of a Play mix) it must not be
  // destroyed: a close then stops the sound and comes again once the playback has ended.
  BOOL IsPlaying() const { return m_nPlayUse > 0; }
  // Ends the playback at once (the queued sound is dropped, no loop follows).
  void StopPlaying();

  static int& s_nLastPlayCommand;
  static BOOL s_bLoop;

  // ---- processing runs (the run commands set them)
  int m_nRunKind = 0;   // 1 DeClick, 2 ReTouch, bit 0x10 a test run
  int m_nRunScope = 0;  // 0 All, 1 Window, 2 Block: the last choice of the DeClick dialog

  // ---- related files (WaveRelated.cpp): after a block process the window shows, over the block from
  // nStart, the block before processing or a result, chosen on its "Select source" bar, until the
  // user accepts, re-edits or rejects the result. The files are the process's temporary files: the
  // window deletes them when the view closes. lpszFirst is the source's copy of the block (its length
  // is the block's), lpszBefore the result's block before processing; a missing left or right result
  // is NULL. FALSE (after the file's message, the files deleted) when one cannot be opened.
  virtual BOOL OpenRelatedFiles(int nStart, LPCSTR lpszFirst, LPCSTR lpszBefore, LPCSTR lpszLeft,
                                LPCSTR lpszRight, BOOL bCompact);
  // Related file n (1-based, at most the count) over the block.
  virtual void CopyToRelated(int n);
  virtual int CloseRelatedFiles();
  // The bar's codes: 202 to 204 show, 107 plays the block, 110 plays it in the source window, 104
  // Accept, 105 ReEdit, 106 Reject.
  virtual LRESULT OnMonitorSource(WPARAM nCode, LPARAM lParam);
  BOOL HasRelatedFiles() const { return m_pMonitorBar != nullptr || m_nRelatedCount > 0; }
  CMonitorSourceBar* GetMonitorSourceBar() const { return m_pMonitorBar; }

 protected:
  BOOL CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent) override;
  void Init();
  void OpenFile(LPCSTR lpszPath, const CWaveHeader* pRawFormat, BOOL bNewUnnamed);
  // Sizes the column arrays for the current client width; FALSE when they were re-made.
  BOOL EnsureCacheSize();
  void FillSilence(int nFirstColumn, int nCount);
  int MergeCachedColumns(int nColumns, int nLength);
  int ValueToY(int nValue, int nBandTop, int nBandHeight, BOOL bClamp);
  void DrawAnalysisFrame(CDC* pDC);
  void DrawBand(CDC* pDC, int nChannel, int nBandTop, int nBandHeight, int nFromColumn, int nToColumn);
  void SetPlayCommandCheck(int nCommand);
  // Message 5990 with the file's format named; the window gives the file up.
  void RefuseFormat(LPCSTR lpszPath);
  // Says that a file shows no sound because its data is missing or its header does not count it.
  void WarnOfMissingData(LPCSTR lpszPath);
  void LocalHalf(int& h, int& w);
  void PlayLocalStep(int nStart, int nWidth);

  afx_msg void OnPlayAll();
  afx_msg void OnPlayBlock();
  afx_msg void OnPlayWindow();
  afx_msg void OnPlayLocal();
  afx_msg void OnPlayFromCursor();
  afx_msg void OnPlayNextLocal();
  afx_msg void OnPlayPreviousLocal();
  afx_msg void OnLoop();
  afx_msg void OnRepeatPlay();
  afx_msg void OnPlayPasteBuffer();
  afx_msg void OnUpdatePlayPasteBuffer(CCmdUI* pCmdUI);  // also the paste commands
  afx_msg void OnUpdatePasteFill(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSetFrame(CCmdUI* pCmdUI);
  afx_msg void OnUpdateFindBits(CCmdUI* pCmdUI);
  // Edit commands (WaveEdit.cpp).
  afx_msg void OnEditCut() { Cut(-1, -1); }
  afx_msg void OnEditPasteOver() { Paste(1); }
  afx_msg void OnEditPasteInsert() { Paste(2); }
  afx_msg void OnEditPasteFill() { Paste(3); }
  afx_msg void OnFileSaveAs();
  afx_msg void OnToolboxScale();
  afx_msg void OnFileRename() { RenameFile(nullptr, TRUE); }
  afx_msg void OnSavePasteBuffer();
  afx_msg void OnEditMute();
  // Reverse and the undo files (WaveFileEdits.cpp).
  afx_msg void OnToolboxReverse();
  afx_msg void OnToolboxMaximize();
  afx_msg void OnCreateUndoFile();
  afx_msg void OnOpenUndoFile();
  BOOL GetEditRange(UINT nAskId, int& nFirst, int& nLast);
  afx_msg void OnSelectLocalBlock();
  // Marks (WaveMarks.cpp) and registration (WaveRegister.cpp).
  afx_msg void OnToggleSource();
  afx_msg void OnToggleDestination();
  afx_msg void OnFileInfo();
  afx_msg void OnFileRegister() { RegisterFile(FALSE); }
  afx_msg void OnUpdateFileRegister(CCmdUI* pCmdUI);
  void CreateToggles();
  // The file is reopened under its (new) path after a copy or rename.
  BOOL ReopenAs(LPCSTR lpszPath);
  afx_msg void OnViewRightChannel() { ToggleRightChannelView(); }
  afx_msg void OnViewLeftChannel() { ToggleLeftChannelView(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg void OnClose();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  // Reads the pending columns whose summary blocks are built now and redraws them.
  void ReadPendingColumns();
  // The envelope of columns as the view holds it (8-bit data raw when shown in 8 bits): with pDone,
  // columns the summary has not built are read only within nDirectFrames (ReadEnvelopeBuilt).
  int ReadColumns(int nFirst, int nColumns, int nPerColumn, BYTE* pMin, BYTE* pMax, BOOL bFast, BYTE* pDone,
                  LONGLONG nDirectFrames);
  // Markers (WaveMarkers.cpp).
  afx_msg void OnSetRemoveMarkers();
  afx_msg void OnSetRemoveClickMarkers();
  afx_msg void OnUpdateMarkersDlg(CCmdUI* pCmdUI);
  afx_msg void OnNextMarker();
  afx_msg void OnPreviousMarker();
  afx_msg void OnSetRemoveFrame();

  // column cache: per column bytes-per-frame bytes in each array
  std::vector<BYTE> m_min;
  std::vector<BYTE> m_max;
  int m_nCacheColumns = 0;
  int m_nColumnsRead = 0;
  // Per column: not read yet, left for the peak summary being built (drawn empty until then).
  std::vector<BYTE> m_pending;
  int m_nPending = 0;
  UINT_PTR m_nPendingTimer = 0;
  // vertical view
  int m_nBottom = -32768;
  int m_nTop = 32767;
  int m_nSpan = 65536;
  int m_nFullSpan = 65536;
  int m_nLowest = -32768;
  int m_nHighest = 32767;
  int m_nVUnit = 0;
  // file
  CWaveFile m_file;
  CString m_strPath;
  BOOL m_bNamed = TRUE;
  BOOL m_bRaw = FALSE;
  BOOL m_bStereo = FALSE;
  BOOL m_b8Bit = FALSE;
  int m_nChannelView = 0;
  int m_nBytesPerFrame = 2;
  int m_nSampleRate = 11025;
  BOOL m_bFitOnFirstPaint = FALSE;
  // playback
  int m_nLastPlayCommand = ID_PLAY_ALL;
  int m_nLastLocalStart = -1;
  HWAVEOUT m_hWaveOut = nullptr;
  int m_nPlayUse = 0;
  BOOL m_bStopRequested = FALSE;
  BOOL m_bCloseAfterPlay = FALSE;
  BOOL m_bMixMode = FALSE;
  WORD m_nMixIndex = 0;
  CWaveFile* m_pMixFiles[2] = {nullptr, nullptr};
  CWaveWnd* m_pMixWnds[2] = {nullptr, nullptr};
  std::vector<std::pair<PlayFilterProc, void*>> m_playFilters;
  // click markers A..P (slot positions and values); -1 when unset
  int m_nHighestClickMarker = -1;
  int m_markerPos[32];
  short m_markerValue[32];

  // analysis frame and numbered markers
  int m_nFrameFirst = -1;
  int m_nFrameLast = -1;
  int m_nFrameFlag = 0;
  int m_nHighestSecondBank = -1;
  BOOL m_bSource = FALSE;
  BOOL m_bDestination = FALSE;
  CBitmapToggle m_sourceToggle;
  CBitmapToggle m_destinationToggle;
  BOOL m_bHasInfo = FALSE;
  BOOL m_bRegistered = FALSE;
  std::vector<int> m_numberedMarkers;
  int m_nStateVersion = INT_MAX;  // of the record last loaded
  // related files
  CWaveFile m_related[4];
  int m_nRelatedCount = 0;
  int m_nRelatedLength = 0;
  int m_nRelatedStart = 0;
  CMonitorSourceBar* m_pMonitorBar = nullptr;
  // Destroys the bar and deletes the related files; TRUE when the view was shown.
  BOOL DropRelatedFiles();
  void PlayRelatedBlock(CWaveWnd* pPlayer);
  void EndTrial(int nCode);

  static CString s_strClassName;
  static NOISESTUDIOPROC s_pfnNoiseStudio;
  // The window menus of the kind: the second serves under Full synchronisation with detection
  // windows open.
  static HMENU s_hMenu;
  static HMENU s_hMenuSync;

  DECLARE_MESSAGE_MAP()
};
