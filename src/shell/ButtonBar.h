// CButtonBar: the strip of controls at the top of the main frame's client area: bitmap buttons for
// the most used commands (each sends the frame the command of its menu item), the Resolution and
// Multiplier edits with their spins, the synchronisation toggle, the two channel toggles of a stereo
// window and the place of the playback LED. Every button and edit tells the frame when the mouse
// enters it (WM_BUTTON_HINT) and leaves it (WM_BUTTON_HINT_END), so that the frame can show a hint.
//
// UI thread only. The frame creates the bar once, right after its own window, and refreshes it on
// every change of the active chart (UpdateFromChild).
#pragma once

#include "platform/afxwin/Controls.h"
#include "ui/OwnerDialog.h"
#include "ui/SpinControl.h"

class CChartWnd;
class CMainFrame;

// To the frame, wParam the control id, lParam 0.
#define WM_BUTTON_HINT (WM_USER + 10)
#define WM_BUTTON_HINT_END (WM_USER + 11)

// The bar's template (empty: the controls are made in code).
#define IDD_BUTTON_BAR 10000

// Set while an edit of the bar has the focus: hover hints are silent while the user types.
extern BOOL g_bBarEditFocus;

// Starts a 100 ms hover timer on a window (ids tried from 1 upwards); 0 when none was granted.
UINT_PTR StartHoverTimer(CWnd* pWnd);

// An owner-drawn button that reports hover to a window and keeps its hint while disabled: a disabled
// button only records that it is (logically) disabled and stays enabled for the mouse, so it still
// reports hover but ignores presses.
class CHoverBitmapButton : public CButton {
 public:
  ~CHoverBitmapButton() override;
  BOOL IsLogicallyEnabled() const { return m_bLogicallyEnabled; }

  CWnd* m_pNotify = nullptr;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnEnable(BOOL bEnable);
  DECLARE_MESSAGE_MAP()

 private:
  UINT_PTR m_nHoverTimer = 0;
  BOOL m_bLogicallyEnabled = TRUE;
  BOOL m_bReentry = FALSE;
};

// An edit that reports hover like the button (not while it or another bar edit has the focus).
class CHoverEdit : public CEdit {
 public:
  ~CHoverEdit() override;

  CWnd* m_pNotify = nullptr;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  UINT_PTR m_nHoverTimer = 0;
};

class CButtonBar : public COwnerDialog {
 public:
  CButtonBar();
  ~CButtonBar() override;

  // Creates the bar (modeless, not centred) and its controls on the frame, then gives the focus back
  // to the frame.
  virtual BOOL Create(UINT nIDTemplate, CMainFrame* pFrame);
  // Refreshes every control from the active chart (NULL: none).
  void UpdateFromChild(CChartWnd* pChild);
  // Non-zero raises the busy counter, zero lowers it while it is above 0. While the bar is busy the
  // synchronisation button keeps its look.
  void LockCount(BOOL bRaise);
  int GetBusyCount() const { return m_nBusy; }

  CString m_strText = "Just fine.";

 protected:
  void OnOK() override;
  void OnCancel() override {}

  afx_msg void OnCommandButton(UINT nID);
  afx_msg void OnSyncButton();
  afx_msg void OnLeftButton();
  afx_msg void OnRightButton();
  afx_msg void OnResolutionKillFocus();
  afx_msg void OnMultiplierKillFocus();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  void ApplyResolution();
  void ApplyMultiplier();
  // The window the Multiplier field edits: the frame's last opened wave window when the field follows
  // it, else the active chart.
  CChartWnd* MultiplierTarget();
  // A number read from an edit; FALSE (after a beep) when it is 0 or less or no number.
  BOOL ReadPositive(int nID, int& nValue);
  void Redraw(int nID);
  void FocusFrame();

  CMainFrame* m_pFrame = nullptr;
  CHoverBitmapButton m_buttons[13];
  CHoverEdit m_editResolution, m_editMultiplier;
  CStatic m_labelResolution, m_labelMultiplier;
  CSpinControl m_spinResolution, m_spinMultiplier;

  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bMultiplierFollows = FALSE;
  int m_nBusy = 0;
};
