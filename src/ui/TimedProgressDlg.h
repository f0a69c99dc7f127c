// CTimedProgressDlg: the progress dialog of the long restoration runs (template 152). When the
// screen-saver preference is on and two reports lie more than a minute apart, or when the user presses
// Screen Saver, it covers the screen with CProgressAnimationWnd until the user clicks or presses a key.
#pragma once

#include <ctime>

#include "ui/ProgressAnimationWnd.h"
#include "ui/ProgressDlg.h"

class CTimedProgressDlg : public CProgressDlg {
 public:
  explicit CTimedProgressDlg(CWnd* pParent);
  ~CTimedProgressDlg() override;

  BOOL SetPercent(int nPercent, BOOL bPump) override;
  void StartAnimation();
  CProgressAnimationWnd* GetAnimation() const { return m_pAnimation; }

  // The clock of the report timing (time() unless replaced).
  typedef time_t (*CLOCKPROC)();
  static CLOCKPROC s_pfnClock;

  time_t m_lastReport = 0;
  CProgressAnimationWnd* m_pAnimation = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
