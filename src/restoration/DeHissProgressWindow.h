// The progress and messages of a DeHiss/DeNoise run or a noiseprint take on the screen: the
// "Processing" dialog over a parent window (the timed one for result runs), message boxes.
#pragma once

#include "restoration/DeHissIO.h"

class CWnd;
class CProgressDlg;

class CDeHissProgressWindow : public CDeHissProgress {
 public:
  explicit CDeHissProgressWindow(CWnd* pParent = nullptr) : m_pParent(pParent) {}
  ~CDeHissProgressWindow() override;

  void SetParent(CWnd* pParent) { m_pParent = pParent; }
  void OpenProgress(BOOL bTimed) override;
  // Draws the bar (pumping messages when asked); non-zero when the user stopped the run.
  int SetPercent(int nPercent, BOOL bPump) override;
  void CloseProgress() override;

 private:
  CWnd* m_pParent;
  CProgressDlg* m_pDlg = nullptr;
};
