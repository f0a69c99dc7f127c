/*
 * Creates and shows itself from its constructor, then routes OK, Cancel and mouse clicks to one
 * gate, CloseByUser, which ignores them while m_bClosable is 0.
 */
#include "shell/SplashDlg.h"

#include "resources/resource.h"
#include "ui/MessageBoxes.h"

BEGIN_MESSAGE_MAP(CSplashDlg, COwnerDialog)
ON_WM_LBUTTONDOWN()
ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg(CWnd* pParent) : COwnerDialog(IDD_SPLASH, pParent, FALSE, 1, nullptr)
{
  // A constructor has no result, so a failed Create simply leaves the splash unshown.
  if (!Create(IDD_SPLASH, pParent, FALSE, FALSE, nullptr)) return;
  ShowWindow(SW_SHOW);
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CSplashDlg::OnInitDialog()
{
  if (!COwnerDialog::OnInitDialog()) return FALSE;
  // A click anywhere on the screen reaches the splash.
  SetCapture();
  CString strVersion = LoadProgramString(IDS_VERSION) + "p";
  CString strFormat, strText;
  // The control's template text is the format for the version, so it must be read before the
  // finished text replaces it.
  GetDlgItemText(IDC_SPLASH_VERSION, strFormat);
  strText.Format(strFormat, (LPCSTR)strVersion);
  SetDlgItemText(IDC_SPLASH_VERSION, strText);
  return TRUE;
}

void CSplashDlg::CloseByUser(int nResult)
{
  if (m_bClosable) EndDialog(nResult);
}

void CSplashDlg::OnOK()
{
  CloseByUser(IDOK);
}

void CSplashDlg::OnCancel()
{
  CloseByUser(IDCANCEL);
}

void CSplashDlg::OnLButtonDown(UINT, CPoint)
{
  CloseByUser(IDOK);
}

void CSplashDlg::OnNcLButtonDown(UINT, CPoint)
{
  CloseByUser(IDOK);
}
