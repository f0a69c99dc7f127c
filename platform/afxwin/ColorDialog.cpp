/*
 * Fills the dialog structures in the constructors and shows the system dialogs in DoModal. The
 * owner is looked up at that point: the given parent, else the main window, else none.
 */
#include "platform/afxwin/ColorDialog.h"
#include "platform/afxwin/WinApp.h"

#include <cstring>

namespace {

HWND OwnerOf(CWnd* pParentWnd)
{
  if (pParentWnd) return pParentWnd->m_hWnd;
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->m_hWnd : nullptr;
}

}  // namespace

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
  std::memset(&m_cc, 0, sizeof m_cc);
  for (COLORREF& c : m_custom) c = RGB(255, 255, 255);
  m_cc.lStructSize = sizeof m_cc;
  // Points into this object, so a copy would still refer to the original's array.
  m_cc.lpCustColors = m_custom;
  m_cc.Flags = dwFlags;
  // Black is 0, so asking for it is the same as giving no initial colour.
  if (clrInit != 0) {
    m_cc.rgbResult = clrInit;
    m_cc.Flags |= CC_RGBINIT;
  }
}

int CColorDialog::DoModal()
{
  m_cc.hwndOwner = OwnerOf(m_pParentWnd);
  return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
  std::memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() = default;

int CPrintDialog::DoModal()
{
  m_pd.hwndOwner = OwnerOf(m_pParentWnd);
  return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}
