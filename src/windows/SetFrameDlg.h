// CSetFrameDlg: the modeless Set/Remove Frame dialog (template 222). Two views show the same stretch
// of the active wave window around its cursor, four frames long; each holds one frame of the window's
// local play time. The user moves the frames with the arrows, listens to each, to both and to their
// common part, and stores the common part as the window's analysis frame (Set) or clears it (Remove).
// One dialog exists at a time; it follows the active wave window.
#pragma once

#include "resources/resource.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

enum {
  IDD_SET_FRAME = 222,
  IDC_FRAME_UPPER_LEFT = 1063,
  IDC_FRAME_UPPER_VIEW = 1064,
  IDC_FRAME_UPPER_RIGHT = 1056,
  IDC_FRAME_UPPER_PLAY = 1058,
  IDC_FRAME_PLAY_BOTH = 1060,
  IDC_FRAME_LOWER_LEFT = 1055,
  IDC_FRAME_LOWER_VIEW = 1065,
  IDC_FRAME_LOWER_RIGHT = 1057,
  IDC_FRAME_LOWER_PLAY = 1059,
  IDC_FRAME_PLAY_COMMON = 1061,
  IDC_FRAME_SET = 1062,
  IDC_FRAME_REMOVE = 1066,
  IDC_FRAME_CENTER = 1067,
};

class CSetFrameDlg : public COwnerDialog {
 public:
  // The layout of the two frames around a cursor (all in frames of the file).
  struct Layout {
    int nLength = 0;  // L
    int nView = 0;    // V
    int nViewStart = 0;
    int nFirst = 0;        // A
    int nSecond = 0;       // B
    BOOL bUsable = FALSE;  // the file holds at least three frames
  };
  // L = rate x play time (single precision), V = 4L (at most the file), the pair overlapping by
  // r x L and centred on the cursor where the file allows.
  static Layout ComputeLayout(int nRate, float fPlayTime, int nFileLength, int nCursor, float fOverlap);

  // The command: a refusal for a file shorter than four seconds, else the dialog over the window.
  static void Open(CWaveWnd* pWnd);
  static CSetFrameDlg* GetOpen() { return s_pOpen; }
  // Closes the open dialog (the frame's end).
  static void CloseOpen();
  // Hooks of the wave windows.
  static void NotifyCursorMoved(CWaveWnd* pWnd, int nCursor);
  static void NotifyActivated(CWaveWnd* pWnd);
  static void NotifyDestroyed(CWaveWnd* pWnd);

  void SetTarget(CWaveWnd* pWnd, BOOL bTakeCursor);
  void SetCursorPos(int nCursor);
  CWaveWnd* GetTarget() const { return m_pTarget; }
  const Layout& GetLayout() const { return m_layout; }

  void DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis) override;

 protected:
  CSetFrameDlg();
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;

  // The view's inner rectangle in client coordinates.
  CRect ViewRect(int nID);
  int SampleToX(const CRect& rcInner, int nSample) const;
  void DrawFrameView(CDC* pDC, const CRect& rc, int xCursor, int xStart, int xEnd);
  void DrawFrameCursor(CDC* pDC, const CRect& rc, int xStart, int xEnd);
  void RepaintViews();
  void EnableControls();
  void MoveFrame(int nID);
  int ArrowIndex(int nID) const;
  float CurrentOverlap() const;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPlayLeft();
  afx_msg void OnPlayRight();
  afx_msg void OnPlayBoth();
  afx_msg void OnPlayCommon();
  afx_msg void OnSet();
  afx_msg void OnRemove();
  afx_msg void OnCenter();

  static CSetFrameDlg* s_pOpen;
  CWaveWnd* m_pTarget = nullptr;
  int m_nCursor = 0;
  Layout m_layout;
  UINT_PTR m_nRepeatTimer[4] = {0, 0, 0, 0};
  BOOL m_bArrowPressed[4] = {FALSE, FALSE, FALSE, FALSE};
  int m_nLayoutCounter = -1;
  float m_fOverlap = 0.5f;

  DECLARE_MESSAGE_MAP()
};
