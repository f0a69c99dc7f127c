#include "restoration/RestoreProgressWindow.h"

#include "platform/base/CoarseClock.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"
#include "ui/TimedProgressDlg.h"

CRestoreProgressWindow::~CRestoreProgressWindow()
{
  CloseProgress();
}

void CRestoreProgressWindow::OpenProgress(BOOL bTimed, const char* pszCaption)
{
  CloseProgress();
  if (!m_pParent) return;
  m_pDlg = bTimed && !pszCaption ? new CTimedProgressDlg(m_pParent) : new CProgressDlg(m_pParent);
  if (!m_pDlg->m_hWnd) {
    delete m_pDlg;
    m_pDlg = nullptr;
    return;
  }
  if (pszCaption) m_pDlg->SetWindowText(pszCaption);
  m_nDrawn = -1;
  m_nAsked = -1;
  m_pDlg->SetPercent(0, TRUE);
}

int CRestoreProgressWindow::SetPercent(int nPercent, BOOL bPump)
{
  if (!m_pDlg || !m_pDlg->m_hWnd) return 0;
  // Runs report after every block, up to hundreds of thousands of times a second: within one tick
  // of the coarse clock the dialog is asked once a percent (it pumps on its own 40 ms clock).
  const DWORD dwNow = ::OrvaCoarseTickCount();
  if (nPercent == m_nAsked && bPump == m_bAskedPump && dwNow == m_dwAskedAt) return m_nAnswer;
  m_nAsked = nPercent;
  m_bAskedPump = bPump;
  m_dwAskedAt = dwNow;
  const BOOL bCancelled = m_pDlg->SetPercent(nPercent, bPump);
  // Runs report many times a percent: the bar is drawn at once when it moves, and other paints
  // come with the messages the dialog takes.
  if (m_pDlg->m_hWnd && nPercent != m_nDrawn) {
    m_nDrawn = nPercent;
    m_pDlg->UpdateWindow();
  }
  m_nAnswer = bCancelled ? 1 : 0;
  return m_nAnswer;
}

void CRestoreProgressWindow::CloseProgress()
{
  if (!m_pDlg) return;
  // Close, not WM_CLOSE: that would count as the user's Abort.
  m_pDlg->Close();
  PumpMessages();
  delete m_pDlg;
  m_pDlg = nullptr;
}
