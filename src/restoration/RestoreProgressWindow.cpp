#include "restoration/RestoreProgressWindow.h"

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
  m_pDlg->SetPercent(0, TRUE);
}

int CRestoreProgressWindow::SetPercent(int nPercent, BOOL bPump)
{
  if (!m_pDlg || !m_pDlg->m_hWnd) return 0;
  const BOOL bCancelled = m_pDlg->SetPercent(nPercent, bPump);
  // Runs report many times a percent: the bar is drawn at once when it moves, and other paints
  // come with the messages the dialog takes.
  if (m_pDlg->m_hWnd && nPercent != m_nDrawn) {
    m_nDrawn = nPercent;
    m_pDlg->UpdateWindow();
  }
  return bCancelled ? 1 : 0;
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
