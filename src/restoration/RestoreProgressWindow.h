// The progress and messages of a restoration run or a noiseprint take on the screen: the
// "Processing" dialog over a parent window (the timed one for result runs), message boxes.
#pragma once

#include "restoration/DeHissIO.h"

class CWnd;
class CProgressDlg;

class CRestoreProgressWindow : public CDeHissProgress {
 public:
  explicit CRestoreProgressWindow(CWnd* pParent = nullptr) : m_pParent(pParent) {}
  ~CRestoreProgressWindow() override;

  void SetParent(CWnd* pParent) { m_pParent = pParent; }
  // Without a parent window no dialog opens (and SetPercent never answers Cancel).
  void OpenProgress(BOOL bTimed) override { OpenProgress(bTimed, nullptr); }
  // With a caption: the plain dialog under that caption (a scan's "Scanning file").
  void OpenProgress(BOOL bTimed, const char* pszCaption);
  // Draws the bar (pumping messages when asked); non-zero when the user stopped the run.
  int SetPercent(int nPercent, BOOL bPump) override;
  void CloseProgress() override;

 private:
  CWnd* m_pParent;
  CProgressDlg* m_pDlg = nullptr;
  int m_nDrawn = -1;  // the percent last drawn at once
  int m_nAsked = -1;  // the dialog's last call: its percent, pump flag, tick and answer
  BOOL m_bAskedPump = FALSE;
  DWORD m_dwAskedAt = 0;
  int m_nAnswer = 0;
};
