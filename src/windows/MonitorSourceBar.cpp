/*
 * Shows the choice of sources for a wave window and reports clicks to it. CreateBar makes the
 * window, OnInitDialog applies the selection and the disabled radios given to the constructor, and
 * OnCommand passes the handled clicks to Tell. The bar itself neither plays nor changes sound.
 */
#include "windows/MonitorSourceBar.h"

#include "platform/afxwin/WinApp.h"

// The object must come from new, because PostNcDestroy deletes it.
CMonitorSourceBar::CMonitorSourceBar(CWnd* pOwner, int nSelected, int nDisabled, BOOL bCompact)
    : m_pOwner(pOwner), m_nSelected(nSelected), m_nDisabled(nDisabled), m_bCompact(bCompact)
{
}

BOOL CMonitorSourceBar::CreateBar()
{
  const UINT nTemplate = m_bCompact ? IDD_MONITOR_SOURCE_COMPACT : IDD_MONITOR_SOURCE;
  // A popup belongs to the top-level window of its owner, and stays above it.
  CWnd* pMain = AfxGetMainWnd();
  if (!Create(nTemplate, pMain && pMain->m_hWnd ? pMain : m_pOwner, FALSE, FALSE, nullptr)) return FALSE;
  SetHelpContext(m_bCompact ? 20036 : 20037);
  return TRUE;
}

BOOL CMonitorSourceBar::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  const int nLast = m_bCompact ? IDC_SOURCE_AFTER_LEFT : IDC_SOURCE_AFTER_RIGHT;
  // Selection 3 checks radio 203, the last one of the compact bar.
  CheckRadioButton(IDC_SOURCE_ORIGINAL, nLast, 200 + m_nSelected);
  // Bit 0 stands for radio 201, so a mask of 2 disables 202.
  for (int nId = IDC_SOURCE_ORIGINAL; nId <= nLast; ++nId)
    if (m_nDisabled & (1 << (nId - IDC_SOURCE_ORIGINAL)))
      if (CWnd* pItem = GetDlgItem(nId)) pItem->EnableWindow(FALSE);
  if (CWnd* pAccept = GetDlgItem(IDC_SOURCE_ACCEPT)) pAccept->EnableWindow(TRUE);
  return TRUE;
}

void CMonitorSourceBar::Tell(int nCode)
{
  if (!m_pOwner || !m_pOwner->m_hWnd) return;
  if (CWnd* pParent = m_pOwner->GetParent()) pParent->SetFocus();
  // Posted, not sent: the click handler returns before the window acts on the code, even if it
  // then destroys the bar.
  m_pOwner->PostMessage(WM_MONITOR_SOURCE, WPARAM(nCode), 0);
}

BOOL CMonitorSourceBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int nId = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED) return COwnerDialog::OnCommand(wParam, lParam);
  switch (nId) {
    case IDC_SOURCE_ORIGINAL:
    case IDC_SOURCE_BEFORE:
    case IDC_SOURCE_AFTER_LEFT:
    case IDC_SOURCE_AFTER_RIGHT:
      // Only a result can be accepted.
      if (CWnd* pAccept = GetDlgItem(IDC_SOURCE_ACCEPT)) pAccept->EnableWindow(nId >= IDC_SOURCE_AFTER_LEFT);
      Tell(nId);
      return TRUE;
    case IDC_SOURCE_ACCEPT:
    case IDC_SOURCE_REEDIT:
    case IDC_SOURCE_REJECT:
      Tell(nId);
      return TRUE;
    case IDC_SOURCE_PLAY:
      // Play reports 110 while Original is checked and its own id, 107, otherwise.
      Tell(IsDlgButtonChecked(IDC_SOURCE_ORIGINAL) ? MONITOR_PLAY_ORIGINAL : IDC_SOURCE_PLAY);
      return TRUE;
    default:
      break;
  }
  return COwnerDialog::OnCommand(wParam, lParam);
}
