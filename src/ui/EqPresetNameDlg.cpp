/*
 * Edits a preset name in the caller's buffer, which is changed only when OK accepts a nonempty
 * text.
 */
#include "ui/EqPresetNameDlg.h"

#include "platform/user/Controls.h"
#include "resources/resource.h"

#include <cstring>

CEqPresetNameDlg::CEqPresetNameDlg(char* pszBuffer, CWnd* pParent, BOOL bRename)
    : COwnerDialog(bRename ? IDD_RENAME_PRESET : IDD_ADD_PRESET, pParent, TRUE, 1, nullptr),
      m_pszBuffer(pszBuffer)
{
}

BOOL CEqPresetNameDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Leaves room for the terminating null.
  SendDlgItemMessage(IDC_PRESET_NAME, EM_LIMITTEXT, NAME_BUFFER_SIZE - 1, 0);
  SetDlgItemText(IDC_PRESET_NAME, m_pszBuffer ? m_pszBuffer : "");
  return TRUE;
}

void CEqPresetNameDlg::OnOK()
{
  char text[NAME_BUFFER_SIZE] = "";
  GetDlgItemText(IDC_PRESET_NAME, text, NAME_BUFFER_SIZE);
  if (!text[0]) return;
  // Copies all 128 bytes whatever the text's length, so a smaller buffer would be overrun.
  if (m_pszBuffer) std::memcpy(m_pszBuffer, text, NAME_BUFFER_SIZE);
  EndDialog(IDOK);
}
