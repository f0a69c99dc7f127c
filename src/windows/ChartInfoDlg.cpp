/*
 * Keeps the texts of the info bar in a map by control id, so they can be set before the dialog
 * exists. OnInitDialog copies the stored texts into the controls, and SetField afterwards updates
 * map and control together.
 */
#include "windows/ChartInfoDlg.h"

CChartInfoDlg::CChartInfoDlg(UINT nTemplate) : m_nTemplate(nTemplate)
{
  m_bDragInParent = TRUE;
}

BOOL CChartInfoDlg::Create(CWnd* pParent)
{
  return COwnerDialog::Create(m_nTemplate, pParent, FALSE, TRUE, nullptr);
}

BOOL CChartInfoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  for (const auto& field : m_fields) SetDlgItemText(field.first, field.second);
  return FALSE;  // the chart keeps the focus
}

void CChartInfoDlg::SetField(int nID, LPCSTR lpszText)
{
  CString& field = m_fields[nID];
  if (field == lpszText && m_hWnd) return;
  field = lpszText;
  if (m_hWnd) SetDlgItemText(nID, field);
}

CString CChartInfoDlg::GetField(int nID) const
{
  auto it = m_fields.find(nID);
  return it == m_fields.end() ? CString() : it->second;
}

CSize CChartInfoDlg::GetFrameSize(BOOL bWithBlock)
{
  // Without a window or the frame control the size is (0, 0).
  CWnd* pFrame = m_hWnd ? GetDlgItem(bWithBlock ? IDC_INFOBAR_FRAME_FULL : IDC_INFOBAR_FRAME_SHORT) : nullptr;
  if (!pFrame) return CSize(0, 0);
  CRect rect;
  pFrame->GetWindowRect(&rect);
  return CSize(rect.Width(), rect.Height() + (bWithBlock ? 1 : 0));
}
