/*
 * Adds a full-screen animation to the progress dialog. Each SetPercent goes to the base dialog
 * while no animation exists, and to the animation while one does. The time between two reports, or
 * the button, starts the animation; a nonzero answer from it ends it and brings the dialog's bar
 * up to date.
 */
#include "ui/TimedProgressDlg.h"

#include "resources/resource.h"
#include "ui/MessagePump.h"
#include "ui/ProgramState.h"

namespace {
time_t SystemClock()
{
  return time(nullptr);
}
}  // namespace

CTimedProgressDlg::CLOCKPROC CTimedProgressDlg::s_pfnClock = SystemClock;

CTimedProgressDlg::CTimedProgressDlg(CWnd* pParent)
{
  if (COwnerDialog::Create(IDD_TIMED_PROGRESS, pParent, TRUE, FALSE, nullptr)) ShowWindow(SW_SHOW);
}

CTimedProgressDlg::~CTimedProgressDlg()
{
  delete m_pAnimation;
  m_pAnimation = nullptr;
}

BOOL CTimedProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == IDC_SCREEN_SAVER && HIWORD(wParam) == BN_CLICKED) {
    StartAnimation();
    return TRUE;
  }
  return CProgressDlg::OnCommand(wParam, lParam);
}

void CTimedProgressDlg::StartAnimation()
{
  // A second request while an animation is up changes nothing.
  if (!m_pAnimation) m_pAnimation = new CProgressAnimationWnd(this, 500);
}

BOOL CTimedProgressDlg::SetPercent(int p, BOOL bPump)
{
  if (!m_pAnimation) {
    time_t now = s_pfnClock();
    // 0 stands for no report yet, so the first one can't trigger the animation.
    if (m_lastReport == 0) m_lastReport = now;
    if (difftime(now, m_lastReport) > 60.0 && g_bScreenSaver && !m_bMinimised) {
      StartAnimation();
      m_lastReport = 0;
      // m_pAnimation is now set, so this second pass takes the animation branch below.
      return SetPercent(p, bPump);
    }
    m_lastReport = now;
    return CProgressDlg::SetPercent(p, bPump);
  }

  m_nPercent = p > 101 ? 101 : (p < 0 ? 0 : p);
  int result;
  if (p == 101) {
    ShowWindow(SW_HIDE);
    while (!(result = m_pAnimation->SetPercent(101))) PumpMessages();
    result = 1;
  } else {
    result = m_pAnimation->SetPercent(p);
    // 0 means the animation goes on, so the dialog beneath is left alone.
    if (result == 0) return FALSE;
  }
  RECT bar = BarRect();
  InvalidateRect(&bar, TRUE);
  SetFocus();
  delete m_pAnimation;
  m_pAnimation = nullptr;
  PumpMessages();
  // An answer of -1 ends the animation too but is passed on as 0.
  return result == -1 ? 0 : result;
}
