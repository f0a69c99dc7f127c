// CProgressDlg: the "Processing" dialog (template 246) with a percent bar and an Abort button. Long
// loops call SetPercent after each block: it draws the bar, keeps the program alive when asked to pump
// (repaints, the dialog's own controls, restoring the main window from a minimised progress), drops
// the user's input to the other windows, and returns whether the user asked to stop (Abort or Esc).
// While the user keeps the dialog minimised, the main window is minimised too and its caption shows
// the progress.
#pragma once

#include "ui/OwnerDialog.h"
#include "ui/ProgressSink.h"

class CProgressDlg : public COwnerDialog, public CProgressSink {
 public:
  CProgressDlg();
  // Creates the dialog centred over the parent and shows it.
  explicit CProgressDlg(CWnd* pParent);
  ~CProgressDlg() override;

  BOOL Create(CWnd* pParent);
  BOOL SetPercent(int nPercent, BOOL bPump) override;
  void SetCancelled(BOOL bCancelled) override { m_bCancelled = bCancelled; }
  BOOL IsCancelled() const { return m_bCancelled; }
  int GetPercent() const { return m_nPercent; }
  // Ends the dialog at the end of a run (no cancel is posted).
  void Close();

  BOOL PreTranslateMessage(MSG* pMsg) override { return FALSE; }
  void OnCancel() override;
  void OnOK() override;

  BOOL m_bCancelled = FALSE;
  enum { kPumpInterval = 40 };
  BOOL m_bPumped = FALSE;  // messages were taken at m_dwPumpedAt
  DWORD m_dwPumpedAt = 0;  // OrvaCoarseTickCount
  BOOL m_bMinimised = FALSE;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnDestroy();
  // The bar's rectangle in the dialog's client coordinates (empty without item 101).
  RECT BarRect();
  void EndMinimisedMode();
  DECLARE_MESSAGE_MAP()

 protected:
  int m_nPercent = 0;
  DWORD m_dwMinimisedAt = 0;  // OrvaCoarseTickCount
};

// The program's progress dialog as a CProgressSink (caption string, Abort enabled or not).
CProgressSink* CreateProgressDialog(UINT nCaptionId, BOOL bAbortEnabled);
