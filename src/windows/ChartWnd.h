// CChartWnd: the child window that shows a file as a row of samples. It keeps the horizontal view
// (first visible sample, samples per pixel column, cursor, block), the info bar, the modified range,
// paints frame, grid and labels and handles keys and mouse; everything that depends on the file is
// a virtual operation of the subclasses (CWaveWnd, the detection window).
#pragma once

#include "core/EditWatcher.h"
#include "platform/afx/String.h"
#include "platform/base/Files.h"
#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/user/Controls.h"
#include "resources/resource.h"
#include "windows/ChartHost.h"

#include <algorithm>
#include <climits>

class CChartInfoDlg;
class CDiskFile;
class CWaveHeader;
class CFile;

#include <memory>

// Commands of every chart.
#define ID_CHART_CLOSE 57602
#define ID_CHART_DETECTION_OFF 103
#define ID_CHART_DELETE_FILE 140

// Synchronisation features.
enum {
  syncCursor = 0,
  syncResolution = 1,
  syncMultiplier = 2,
  syncOffset = 3,
  syncBlock = 4,
  syncMarkers = 5,
  syncChannelView = 6,
  syncInfoBar = 7,
  syncAll = 9,
  syncScroll = 1024
};

// How SetCursor moves the cursor, as flags: draw its line at once, scroll it into view, round it
// down to the view's resolution.
enum class CursorMove : unsigned { none = 0, redraw = 1, ensureVisible = 2, snap = 4, all = 7 };
constexpr CursorMove operator|(CursorMove a, CursorMove b)
{
  return CursorMove(unsigned(a) | unsigned(b));
}
constexpr BOOL HasCursorMove(CursorMove set, CursorMove flag)
{
  return (unsigned(set) & unsigned(flag)) != 0;
}

// Whether SetBlock draws the changed block at once (no: the caller redraws).
enum class Redraw { no, yes };

class CChartWnd : public CMDIChildWnd {
  DECLARE_DYNAMIC(CChartWnd)
 public:
  CChartWnd();
  ~CChartWnd() override;

  enum { maxResolution = 1000000 };

  // ---- the virtual interface
  virtual void UpdateScrollRange();
  virtual void OnHScrollPosChanged() = 0;
  virtual void OnVScrollPosChanged() = 0;
  virtual int GetLength() = 0;
  // The popup of the right button; *ppOwner, when set, is deleted after tracking.
  virtual CMenu* GetContextMenu(CMenu** ppOwner) = 0;
  // Check marks of the window's shared menu.
  virtual void UpdateMenuChecks(CMenu* pMenu) = 0;
  virtual CString GetMenuName() = 0;
  virtual int GetWindowMenuPos() = 0;
  // The loaded menu shared by the windows of the kind (NULL when there is none).
  virtual HMENU GetSharedMenu() = 0;
  virtual CString GetWndClassName() = 0;
  virtual void SetWndClassName(LPCSTR lpszName) = 0;
  virtual CString GetIconName() { return "ICON_CHART"; }
  virtual CString GetPathName() = 0;
  // A hook that does nothing in every chart class.
  virtual void SetDetection(BOOL bOn) {}
  virtual int SetCursor(int nSample, BOOL bRedraw, BOOL bEnsureVisible, BOOL bSnap);
  int SetCursor(int nSample, CursorMove move)
  {
    return SetCursor(nSample, HasCursorMove(move, CursorMove::redraw),
                     HasCursorMove(move, CursorMove::ensureVisible), HasCursorMove(move, CursorMove::snap));
  }
  virtual BOOL IsSampleVisible(int nSample);
  virtual void UpdateCursorLine();
  virtual void EnsureCursorVisible();
  virtual void CenterOnCursor();
  virtual void ApplyColors() = 0;
  virtual int GetVisibleWidth();
  virtual void MoveCursorLine(int x, BOOL bRedraw);
  virtual void ShowCursorLine();
  virtual void HideCursorLine();
  virtual void DrawCursorLine(CDC* pDC);
  virtual BOOL IsCursorLineInView();
  // nMode 0: absolute, 1: relative to the first visible sample, 2: before the end of the file.
  virtual void ScrollToSample(int nSample, int nMode) = 0;
  virtual int GetCursor() { return m_nCursor; }
  virtual int GetFirstVisible() { return m_nFirstVisible; }
  virtual void Reload();
  virtual UINT GetInfoBarTemplate() = 0;
  // Makes the info bar from the chart's template, its controls laid out in the small font.
  virtual void CreateInfoBar();
  virtual void UpdateInfoField(int nField);
  virtual void LayoutInfoBar();
  virtual int PixelToSample(int x);
  virtual int SampleToPixel(int nSample);
  virtual int GetMinTrackHeight() = 0;
  virtual int GetFirstSample() { return 0; }
  virtual int GetLastSample() { return GetLength() > 0 ? GetLength() - 1 : 0; }
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect,
                      CWnd* pParent);
  virtual CString RegisterWndClass();
  virtual void SetResolution(int nResolution);
  virtual int ApplyResolution(int nResolution);
  virtual int GetResolution() { return m_nResolution; }
  virtual char GetKind() = 0;
  // Non-zero keeps a modified window open on close.
  virtual BOOL QueryKeepOpen() = 0;
  virtual void UpdateTitle() = 0;
  virtual CDiskFile* GetFile() = 0;
  virtual void ExtendModifiedRange(int a, int b);
  virtual void SetBlock(int a, int b, Redraw redraw);
  virtual void GetBlock(int& nStart, int& nEnd);
  virtual void InvertBlock(CDC* pDC);
  virtual BOOL GetBlockRect(CRect& rect);
  virtual void ClearBlock();
  virtual void UpdateOverview();
  virtual CString FormatTime(int nSample);
  virtual int GetGridStep() = 0;
  virtual int GetSampleRate() = 0;
  virtual void DrawChart(CDC* pDC);
  virtual void DrawMarkers(CDC* pDC) {}
  virtual void OnChildActivated() {}
  virtual void OnSizeChart(UINT nType, int cx, int cy);
  virtual void HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void GoToPosition();
  virtual void GoToBlockEdge(int nEdge);
  virtual void DetectionOff() { SetDetection(TRUE); }
  // WM_INITMENU: greys the block commands while there is no block.
  virtual void UpdateMenu(CMenu* pMenu);
  virtual BOOL IsStereo() = 0;
  virtual int GetChannelView() = 0;  // 0 both, 1 right, 2 left
  virtual void SetChannelView(int nView, BOOL bPropagate) = 0;
  virtual void ToggleRightChannelView();
  virtual void ToggleLeftChannelView();
  virtual int GetChartWidth();
  virtual void OnAfterOpen() {}
  // The frame of a marker named after its "m" ("a".."h" or a number from 1); -1 when there is none.
  virtual int GetMarkerPosition(LPCSTR lpszName) { return -1; }
  // File > Delete: asks (unless Yes to all is in force), deletes the file and closes the window.
  virtual void DeleteFile();

  // ---- the window-state record (WindowState.h) of the group, setup and autogroup files
  // Fills the common part of a zeroed record of WINDOWSTATE::sizeMax bytes. Each chart class
  // overrides it: the common part first, then its record size, kind letter, path and own part.
  virtual void SaveState(BYTE* pRecord);
  // Restores the view from a checked record and creates the window at the recorded place (the
  // subclasses take their own part around it); FALSE when the window could not be made.
  virtual BOOL LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent);
  // The data after the record in a group file; the chart has none.
  virtual BOOL WriteExtraState(CFile& file) { return TRUE; }
  virtual BOOL ReadExtraState(const BYTE* pRecord, CFile& file) { return TRUE; }

  // ---- one-level undo (ChartUndo.cpp). Ranges: first and last included; the saved window's end is
  // excluded. Kinds: 0 overwrite, 1 deletion, 2 insertion.
  enum { undoNothing = -1, undoOverwrite = 0, undoDeletion = 1, undoInsertion = 2 };
  // A new, unopened file object of the window's file class.
  virtual CDiskFile* CreateFileObject() = 0;
  // Removes samples: (-1, -1) the block, upper - lower + 1 frames; otherwise first .. last - 1.
  // 0 done, 1 nothing done.
  virtual int Cut(int nFirst, int nLast) { return 1; }
  // The block into the paste buffer: 0 done or no block, 1 failed.
  virtual int Copy() { return 0; }
  // nMode 1 over, 2 insert, 3 fill: 0 ran or nothing to paste, 1 formats did not fit.
  virtual int Paste(int nMode) { return 0; }
  // 0 prepared; 1 the undo copy could not be written (the user has seen why): the edit must not be
  // made, and the record from before stays the one to undo. A record made anew is kept only once the
  // file's next edit has changed the file: an edit that changed nothing (it failed or was cancelled)
  // leaves the record from before, and one that left a move half done leaves nothing to undo.
  virtual int PrepareUndo(int nFirst, int nLast, int nKind);
  // PrepareUndo with a copy of its own, even inside the saved window (DiscardUndo, then PrepareUndo),
  // but the record it replaces comes back when the edit fails as above.
  int PrepareNewUndo(int nFirst, int nLast, int nKind);
  // The record just prepared waits for the end of the next edit of pFile instead of this window's own
  // file: the edit it was made for changes another file (a companion's), at once, while both are open.
  void SettleUndoWithEditOf(CDiskFile* pFile);
  // FALSE when the copy could not be written.
  virtual BOOL SaveUndoRange(int nFirst, int nEnd);
  virtual void RestoreUndo(int nFirst, int nLast, BOOL bDiscard);
  virtual void DiscardUndo();
  virtual void Undo();
  // Takes back the last edit, of the kind given, by its record.
  void UndoEdit(int nKind);
  // Each FALSE when the undo could not begin (its record stays).
  BOOL UndoOverwrite();
  BOOL UndoDeletion();
  BOOL UndoInsertion();
  // Writes the saved frames nFirst .. nLast - 1 (-1, -1: all) back into the file.
  void WriteBackUndo(int nFirst, int nLast);
  BOOL HasUndoCopy() const { return m_undo.pFile != nullptr; }
  // The next PrepareUndo also keeps frames nFirst .. nEnd - 1 of the file as it is now, and the undo of
  // that edit puts them back too: an edit that rewrites frames beside a cut is undone in one step.
  void KeepInNextUndo(int nFirst, int nEnd)
  {
    m_nKeepFirst = nFirst;
    m_nKeepEnd = nEnd;
  }
  int GetUndoKind() const { return m_undo.nKind; }
  // The edit just prepared gives an empty file another format: its undo puts this one back.
  void NoteFormatBeforeEdit(const CWaveHeader& format);
  // Puts back the format an undone edit replaced.
  virtual void RestoreFormat(const CWaveHeader&) {}

  // ---- non-virtual operations
  int GetBlockStart() const { return m_bBlock ? std::min(m_nBlockA, m_nBlockB) : -1; }
  int GetBlockEnd() const { return m_bBlock ? std::max(m_nBlockA, m_nBlockB) : -1; }
  BOOL HasBlock() const { return m_bBlock; }
  void GetModifiedRange(int& nLowest, int& nHighest) const
  {
    nLowest = m_nLowestModified;
    nHighest = m_nHighestModified;
  }
  void ResetModifiedRange();
  BOOL IsModified() const { return m_bModified; }
  BOOL IsOpened() const { return m_bOpened; }
  BOOL IsActive() const { return m_bActive; }
  // From the moment its close is decided (WM_CLOSE carried out or waiting for the end of play, the
  // file deleted, WM_DESTROY) to the end of the window.
  BOOL IsClosing() const { return m_bClosing; }
  // The chart of a window named by its handle while that window exists, is a chart and is not
  // closing; NULL otherwise. Handles are never reused, so a handle kept across the queue is safe.
  static CChartWnd* FromOpenHandle(HWND hWnd);
  // The switch of the chart's reports to the frame (synchronisation, overview strip, button bar);
  // returns the previous state.
  BOOL SetSyncSwitch(BOOL bOn)
  {
    BOOL bOld = m_bSyncOn;
    m_bSyncOn = bOn;
    return bOld;
  }
  // Turns the window's notifications to the frame (synchronisation, overview) on or off; returns
  // the previous setting.
  BOOL EnableNotifications(BOOL bOn)
  {
    BOOL bWas = m_bSyncOn;
    m_bSyncOn = bOn;
    return bWas;
  }
  void MarkModified() { m_bModified = TRUE; }
  double SamplesToSeconds(int nSample);
  int SecondsToSamples(double dSeconds);
  void OnFitToSize();
  // The view shows the file from its first frame to its last.
  BOOL ShowsWholeFile()
  {
    return m_nFirstVisible == 0 && LONGLONG(GetLength()) <= LONGLONG(GetChartWidth()) * m_nResolution;
  }
  int GetMaxScrollPos() const { return m_nMaxScrollPos; }
  int GetSamplesPerScrollUnit() const { return m_nSamplesPerUnit; }
  int GetHScrollPos() const { return m_nHScrollPos; }
  CChartInfoDlg* GetInfoBar() const { return m_pInfoBar; }
  BOOL IsInfoBarShown() const { return m_bInfoBarShown; }
  void SetInfoBarShown(BOOL bShown)
  {
    m_bInfoBarShown = bShown;
    LayoutInfoBar();
  }
  // Switches the frame sets while it copies a view into the chart: the synchronisation switch (the
  // chart reports its changes only while it is on), the synchronising flag and the immediate
  // cursor-line update.
  BOOL IsSyncOn() const { return m_bSyncOn; }
  void SetSyncOn(BOOL bOn) { m_bSyncOn = bOn; }
  BOOL IsSynchronising() const { return m_bSynchronising; }
  void SetSynchronising(BOOL bOn) { m_bSynchronising = bOn; }
  BOOL IsImmediateLineUpdate() const { return m_bImmediateLineUpdate; }
  void SetImmediateLineUpdate(BOOL bOn) { m_bImmediateLineUpdate = bOn; }
  // WM_MDIACTIVATE; also called directly when a new chart takes over as the active one.
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

  // Drawing configuration.
  void SetValueRange(int nBottom, int nTop)
  {
    m_nBottomValue = nBottom;
    m_nTopValue = nTop;
  }
  void SetDrawRange(int nFirst, int nLast)
  {
    m_nFirstDrawn = nFirst;
    m_nLastDrawn = nLast;
  }
  void ShowZeroLine(BOOL b) { m_bZeroLine = b; }
  void ShowLeftAxis(BOOL b) { m_bLeftAxis = b; }
  void ShowRangeLabels(BOOL bTime, BOOL bValue)
  {
    m_bRangeTimeLabels = bTime;
    m_bRangeValueLabels = bValue;
  }
  void SetGrid(WORD nSpacing, WORD nDivisions)
  {
    m_nGridSpacing = nSpacing;
    m_nDivisions = nDivisions;
  }
  void ShowGridLabels(BOOL bTime, BOOL bValue)
  {
    m_bGridTimeLabels = bTime;
    m_bGridValueLabels = bValue;
  }

 protected:
  // Shows the warning of an in-place edit of the file that did not finish, and marks the next ones.
  // A file whose last edit did not finish is given back as it was before it or kept, as the user
  // chooses; FALSE when it is to stay unopened.
  static BOOL SettleUnfinishedEdit(LPCSTR lpszPath);
  // Scroll bars of the window (positions and ranges in scroll units).
  void SetHScroll(int nMax, int nPos);
  void SetHScrollPos(int nPos);
  void SetVScroll(int nMax, int nPos);
  void SetVScrollPos(int nPos);
  void Synchronize(int nFeature);
  // The visible width, at least 1 (a chart narrower than its margin has one column).
  int VisibleColumns() { return std::max(1, GetVisibleWidth()); }
  void StartDragStep(UINT nFlags, CPoint point);
  // Block areas are invalidated with erase: the block is inverted with XOR, so a paint over pixels
  // that are already inverted would turn them back.
  void InvalidateBlockChange(const CRect& oldRect, BOOL bHadOld, BOOL bValidateCommon);
  // The window's creation for LoadState: the chart's own Create with the recorded caption and place.
  virtual BOOL CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnInitMenu(CMenu* pMenu) { UpdateMenu(pMenu); }
  afx_msg void OnInfo();
  afx_msg void OnResolution(UINT nID);
  afx_msg void OnFitToSizeCmd() { OnFitToSize(); }
  afx_msg void OnGoTo() { GoToPosition(); }
  // The menu states of commands that need a block or the Go to dialog, asked when a menu opens.
  afx_msg void OnUpdateNeedsBlock(CCmdUI* pCmdUI);
  afx_msg void OnUpdateGoTo(CCmdUI* pCmdUI);
  afx_msg void OnBlockStart() { GoToBlockEdge(0); }
  afx_msg void OnBlockEnd() { GoToBlockEdge(1); }
  afx_msg void OnEditUndo() { Undo(); }
  afx_msg void OnEditCopy();
  afx_msg void OnFileDelete() { DeleteFile(); }
  void PostNcDestroy() override { delete this; }

  // identity
  char m_chKind = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bOpened = TRUE;
  BOOL m_bQuietClose = FALSE;
  BOOL m_bClosing = FALSE;
  int m_nLastSizeType = -1;
  // info bar
  CChartInfoDlg* m_pInfoBar = nullptr;
  BOOL m_bInfoBarShown = TRUE;
  // layout
  WORD m_nLeftMargin = 80;
  WORD m_nBottomMargin = 12;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
  // view
  int m_nFirstVisible = 0;
  int m_nResolution = 1;
  int m_nCursor = 0;
  BOOL m_bCursorInView = FALSE;
  int m_nAnchor = 0;
  // block
  int m_nBlockA = 0;
  int m_nBlockB = 0;
  BOOL m_bBlock = FALSE;
  BOOL m_bForward = FALSE;
  // scrolling
  int m_nMaxScrollPos = 0;
  int m_nScrolledLength = -1;  // the length the scroll range was last set for (-1: not yet)
  int m_nSamplesPerUnit = 1;
  int m_nHScrollPos = 0;
  int m_nVScrollMax = 0;
  int m_nVScrollPos = 0;
  // cursor line
  BOOL m_bCursorLineShown = TRUE;
  int m_nCursorLineX = 80;
  BOOL m_bImmediateLineUpdate = TRUE;
  // switches
  BOOL m_bSyncOn = TRUE;
  BOOL m_bPaintingOn = FALSE;
  BOOL m_bSynchronising = FALSE;
  BOOL m_bSizing = FALSE;  // a resize scrolls without moving the other windows' cursors
  // modified
  int m_nLowestModified = INT_MAX;
  int m_nHighestModified = -1;
  BOOL m_bModified = FALSE;
  // one-level undo: the saved window nSavedFirst .. nSavedEnd - 1 of the file, in the undo file
  struct UndoRecord {
    std::unique_ptr<CDiskFile> pFile;
    int nSavedFirst = INT_MAX;
    int nSavedEnd = -1;
    int nKind = undoNothing;
    int nEditFirst = -1;
    int nEditLast = -1;
    int nLength = 0;  // the file's length when the edit was prepared
    // KeepInNextUndo's range that the undo restores too.
    int nRestoreFirst = 0, nRestoreEnd = 0;
    // The format of an empty file that the edit gave another one.
    std::shared_ptr<const CWaveHeader> pFormatBefore;
  };
  UndoRecord m_undo;
  // While the edit of a record made anew is under way: the record it replaced, and the file whose
  // edit decides between them.
  UndoRecord m_replaced;
  CDiskFile* m_pPendingFile = nullptr;
  struct UndoWatch final : CEditWatcher {
    explicit UndoWatch(CChartWnd* pChart) : pChart(pChart) {}
    void OnEditEnded(EditOutcome outcome) override { pChart->SettleUndo(outcome); }
    CChartWnd* pChart;
  } m_undoWatch{this};
  // Keeps the record made anew or the one it replaced, as the edit ended.
  void SettleUndo(EditOutcome outcome);
  // A record whose edit never told its end (it made no in-place edit of the file) is kept.
  void SettleStaleUndo() { SettleUndo(EditOutcome::changed); }
  // Drops the record made anew: the one it replaced comes back.
  void CancelUndo();
  static void DropUndoRecord(UndoRecord& record);
  // Tells the file of the edit prepared what gives it back as it was, for the mark of that edit.
  void NoteEditRecovery();
  // Tells the file what gives it back during an edit of kind nKind by the undo record, with its copy
  // when bWithCopy: the undo's own edits are marked by it too.
  void NoteRecovery(CDiskFile& file, int nKind, BOOL bWithCopy);
  // KeepInNextUndo's range until the next PrepareUndo takes it.
  int m_nKeepFirst = 0, m_nKeepEnd = 0;
  // column cache key
  int m_nCachedFirst = -1;
  int m_nCachedResolution = -1;
  int m_nCachedWidth = -1;
  // drawing configuration
  int m_nVerticalOffset = 0;
  int m_nBottomValue = 0;
  int m_nTopValue = 0;
  int m_nFirstDrawn = 0;
  int m_nLastDrawn = 0;
  BOOL m_bZeroLine = FALSE;
  BOOL m_bLeftAxis = FALSE;
  BOOL m_bRangeValueLabels = FALSE;
  BOOL m_bRangeTimeLabels = FALSE;
  WORD m_nGridSpacing = 100;
  WORD m_nDivisions = 0;
  BOOL m_bGridTimeLabels = FALSE;
  BOOL m_bGridValueLabels = FALSE;
  // keyboard and mouse
  BOOL m_bDragging = FALSE;
  BOOL m_bKeyExtension = FALSE;
  CPoint m_lastMouse{0, 0};
  int m_nEdgeHover = 0;
  HCURSOR m_hSavedCursor = nullptr;
  UINT_PTR m_nAutoScrollTimer = 0;

  static HPEN s_hCursorPen;
  static HBRUSH s_hBackground;
  // Makes the class background brush anew from the background colour.
  HBRUSH RenewBackgroundBrush();

  DECLARE_MESSAGE_MAP()
};
