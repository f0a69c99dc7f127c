/*
 * Places a modeless one-line strip at the bottom of the frame and passes its text to and from a
 * single control.
 */
#include "shell/HintDlg.h"

#include "resources/resource.h"

CHintDlg::CHintDlg(CWnd* pFrame)
{
  if (!Create(IDD_HINT, pFrame)) return;
  CRect rcClient, rcHint;
  pFrame->GetClientRect(&rcClient);
  // Only the height is used: a client bottom of 400 and a strip 20 high give y 380.
  GetWindowRect(&rcHint);
  // Above the MDI client and the bars, which share the frame's client area.
  SetWindowPos(&wndTop, -2, rcClient.bottom - rcHint.Height(), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CHintDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The control does not own the font it is given, so m_font must live as long as the dialog.
  m_font.CreateFont(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  if (CWnd* pText = GetDlgItem(IDC_HINT_TEXT)) pText->SetFont(&m_font);
  return TRUE;
}

void CHintDlg::SetHint(LPCSTR lpszText)
{
  SetDlgItemText(IDC_HINT_TEXT, lpszText);
}

CString CHintDlg::GetHint()
{
  CString text;
  GetDlgItemText(IDC_HINT_TEXT, text);
  return text;
}
