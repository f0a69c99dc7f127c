// CBinaryWnd: the chart of one detection file (one byte of eight flag bits per sample), drawn as a
// row per visible bit with a tick in every pixel column where the bit is set. Each row has an
// edit-bit box on the left (the bit takes part in bit editing and Find bits) and an indicator box on
// the right (the bit is set in the column under the cursor). The companion wave file (the same path
// ending in "WAV") gives the sampling rate and whether the flags are a stereo file's.
#pragma once

#include "core/DetFile.h"
#include "ui/MyCheckBox.h"
#include "windows/ChartWnd.h"

#include <memory>
#include <vector>

class CWaveWnd;

// Commands of the detection window (the menu commands are in resources/resource.h).
#define ID_BINARY_VISIBLE_BITS 810
// The boxes: edit-bit boxes 10201 + bit, indicator boxes 10101 + bit.
#define IDC_BINARY_EDIT_BIT 10201
#define IDC_BINARY_INDICATOR 10101

class CBinaryWnd : public CChartWnd {
  DECLARE_DYNAMIC(CBinaryWnd)
 public:
  // Opens the detection file; check IsOpened() afterwards.
  explicit CBinaryWnd(LPCSTR lpszPath);
  ~CBinaryWnd() override;

  // Creates the window (after construction) and shows the file.
  virtual BOOL CreateChart(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent);
  virtual void SetPendingResult(BOOL bPending);
  virtual BOOL IsPendingResult() { return m_bPendingResult; }
  // nOperation 1 sets, 2 clears, 3 toggles the chosen bits of the samples a .. b (either order).
  virtual void PaintBits(int nOperation, int a, int b);

  void SetVisibleBits(int nMask);
  int GetVisibleBits() const { return m_nVisibleMask; }
  int GetRowCount() const { return int(m_rows.size()); }
  int GetRowBit(int nRow) const { return m_rows[size_t(nRow)]; }
  // The bits whose row has its edit-bit box checked.
  int GetChosenBits();
  // Checks or clears the edit-bit box of a bit.
  void SetEditBit(int nBit, BOOL bOn);
  int GetBitMode() const { return m_nBitMode; }
  void SetBitModePermission(BOOL bAllow) { m_bBitModeAllowed = bAllow; }
  // Back to the normal mode, in which the mouse selects (F8).
  afx_msg void OnNormalMode() { SetBitMode(0); }
  // The flags of a column of the view (the OR of its samples); 0 outside the view.
  int GetColumnFlags(int nColumn) const;
  // Columns read from the file since construction (a scroll reads only the new ones).
  int GetColumnsRead() const { return m_nColumnsRead; }
  int GetCacheColumns() const { return int(m_columns.size()); }
  CDetFile& GetDetFile() { return m_file; }
  // The companion wave file's path and window (NULL when it is not open).
  CString GetCompanionPath() const;
  // The companion wave file as it is named on disk (the exact name, else one that differs only in
  // case); the exact name when neither exists.
  CString FindCompanionFile() const;
  CWaveWnd* FindCompanionWnd();

  // Searches a run of nCount samples with the chosen bits; see FindBits in BinaryFind.cpp.
  void FindBits(int nCount, BOOL bForward);

  // Copies the file to a new name and goes on with the copy; FALSE when nothing changed.
  BOOL SaveAs(LPCSTR lpszNewPath);
  // Moves the file to a new name; FALSE when refused or failed (the window stays on its file).
  BOOL RenameFile(LPCSTR lpszNewPath);

  // ---- the detection part of the window-state record (WINDOWSTATE_SIZE bytes, little-endian)
  enum { WINDOWSTATE_SIZE = 7110, WINDOWSTATE_PATH_SIZE = 144 };
  // Writes size, kind, path, row count and the two masks over a record whose common part is written;
  // FALSE (nothing written) for a path that does not fit the record.
  BOOL SaveBinaryState(BYTE* pRecord);
  // The masks of a record: the visible mask is held to bits 0..7 (an empty one falls back to the
  // companion's default) and the rows always come from it.
  void LoadBinaryState(const BYTE* pRecord);
  // Creates the boxes of a window restored from a record and checks the edit bits it stored.
  void OnStateLoaded();
  // The whole record: the common part, then the detection part; LoadState takes the masks first.
  void SaveState(BYTE* pRecord) override;
  BOOL LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent) override;

  // CChartWnd
  void OnHScrollPosChanged() override;
  void OnVScrollPosChanged() override {}
  int GetLength() override;
  CMenu* GetContextMenu(CMenu** ppOwner) override;
  void UpdateMenuChecks(CMenu* pMenu) override;
  CString GetMenuName() override;
  int GetWindowMenuPos() override;
  HMENU GetSharedMenu() override;
  CString GetWndClassName() override { return s_strClassName; }
  void SetWndClassName(LPCSTR lpszName) override { s_strClassName = lpszName; }
  CString GetIconName() override { return "ICON_BINWAVE"; }
  CString GetPathName() override { return m_strPath; }
  void ApplyColors() override;
  int GetVisibleWidth() override { return m_nClientWidth - m_nLeftMargin; }
  void ScrollToSample(int nSample, int nMode) override;
  void Reload() override;
  UINT GetInfoBarTemplate() override { return IDD_INFOBAR_BINARY; }
  void UpdateInfoField(int nField) override;
  int GetMinTrackHeight() override;
  char GetKind() override { return 'B'; }
  BOOL QueryKeepOpen() override { return FALSE; }
  void UpdateTitle() override;
  CDiskFile* GetFile() override { return &m_file; }
  CDiskFile* CreateFileObject() override { return new CDetFile; }
  int GetGridStep() override { return m_nGridSpacing * m_nResolution; }
  int GetSampleRate() override { return m_nSampleRate; }
  void DrawChart(CDC* pDC) override;
  void OnChildActivated() override;
  void OnSizeChart(UINT nType, int cx, int cy) override;
  void HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void UpdateMenu(CMenu* pMenu) override;
  BOOL IsStereo() override { return m_bStereo; }
  int GetChannelView() override { return m_nChannelView; }
  void SetChannelView(int nView, BOOL bPropagate) override;
  void ToggleRightChannelView() override;
  void ToggleLeftChannelView() override;
  int Cut(int nFirst, int nLast) override;
  int Copy() override;
  int Paste(int nMode) override;

  // The shared menus, loaded by the first window.
  static HMENU s_hMenu;
  static HMENU s_hMenuSync;

 protected:
  BOOL CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent) override;
  void InitView();
  void Open(LPCSTR lpszPath);
  // Reads the companion's header; TRUE when it was read.
  BOOL ReadCompanion(BOOL& bStereo, int& nRate);
  void RebuildRows();
  void CreateBoxes(int nEditMask);
  void DestroyBoxes();
  void LayoutBitBoxes();
  void ShowBitsAtCursor();
  // The column buffer covers the client width.
  void EnsureColumnBuffer();
  void ReadColumns(int nFirstSample, int nCount, int nResolution, BYTE* pDest);
  // Repaints the columns of the chart between two samples at once.
  void RepaintStrip(int a, int b, int nBottomInset);
  void SetBitMode(int nMode);
  // A detection file beside this one under a name no file has; empty when none could be made.
  CString MakeTempPath();
  // Closes the file, puts the temporary file in its place and opens it again; FALSE when the move
  // failed (the old file is kept and opened again, the temporary file removed).
  BOOL ReplaceWithTemp(CDetFile& temp, LPCSTR lpszTemp);
  void ReopenFile(LPCSTR lpszPath);
  // The save dialog for a detection name; FALSE on Cancel or a name that is not a DET name (told).
  BOOL AskDetName(LPCSTR lpszInitial, CString& strPath);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg void OnDestroy();
  afx_msg void OnFindBits();
  afx_msg void OnSetBitsInBlock();
  afx_msg void OnClearBitsInBlock();
  afx_msg void OnToggleBitsInBlock();
  afx_msg void OnSelectModifiedArea();
  afx_msg void OnSetMode() { SetBitMode(1); }
  afx_msg void OnClearMode() { SetBitMode(2); }
  afx_msg void OnVisibleBits();
  afx_msg void OnEditCut() { Cut(-1, -1); }
  afx_msg void OnEditPasteOver() { Paste(1); }
  afx_msg void OnEditPasteInsert() { Paste(2); }
  afx_msg void OnEditPasteFill() { Paste(3); }
  afx_msg void OnSavePasteBuffer();
  afx_msg void OnFileSaveAs();
  afx_msg void OnFileRename();
  afx_msg void OnCreateUndoFile();
  afx_msg void OnOpenUndoFile();
  afx_msg void OnViewRightChannel() { ToggleRightChannelView(); }
  afx_msg void OnViewLeftChannel() { ToggleLeftChannelView(); }
  void GroupCommand(int nOperation);
  void PaintStep(CPoint point);

  // rows and boxes
  int m_nVisibleMask = 6;
  std::vector<int> m_rows;
  std::unique_ptr<CMyCheckBox> m_editBoxes[8];
  std::unique_ptr<CMyCheckBox> m_indicators[8];
  BOOL m_bBoxesCreated = FALSE;
  int m_nLoadedEditMask = 0;
  // column buffer: the OR of the flags of each column of the view
  std::vector<BYTE> m_columns;
  BYTE m_nCursorFlags = 0;
  int m_nColumnsRead = 0;
  // file
  CDetFile m_file;
  CString m_strPath;
  // painting
  int m_nPaintAnchor = -1;
  int m_nPreviousPaint = -1;
  BOOL m_bDragSelects = FALSE;
  BOOL m_bPaintingStarted = FALSE;
  int m_nBitMode = 0;
  BOOL m_bBitModeAllowed = TRUE;
  BOOL m_bPendingResult = FALSE;
  // companion
  BOOL m_bStereo = FALSE;
  int m_nChannelView = 0;
  int m_nSampleRate = 11025;

  static CString s_strClassName;

  DECLARE_MESSAGE_MAP()
};
