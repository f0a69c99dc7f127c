/*
 * Keeps a single modeless search bar in s_pBar and moves it from one detection window to the next.
 * OpenFor creates and places the bar and gives it its window; the other static calls retarget,
 * release or destroy it and do nothing when no bar is open. The count typed in the edit passes
 * through ReadCount into s_nBitsToFind, which Find hands to the target and which outlives the bar.
 * Destroying the window ends in PostNcDestroy, and the destructor run from there clears s_pBar.
 */
#include "windows/FindBitsDlg.h"

#include "platform/afxwin/WinApp.h"
#include "ui/MessageBoxes.h"
#include "ui/SpinControl.h"
#include "windows/BinaryWnd.h"

#include <cstdlib>

CFindBitsDlg* CFindBitsDlg::s_pBar = nullptr;
int CFindBitsDlg::s_nBitsToFind = 10;

BEGIN_MESSAGE_MAP(CFindBitsDlg, COwnerDialog)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

void CFindBitsDlg::OpenFor(CBinaryWnd* pTarget)
{
  if (s_pBar) {
    ErrorBoxId(5003);
    return;
  }
  auto* pBar = new CFindBitsDlg;
  s_pBar = pBar;
  // The frame owns the bar: it outlives the window it searches.
  CWnd* pOwner = AfxGetMainWnd();
  if (!pBar->Create(IDD_FIND_BITS, pOwner && pOwner->m_hWnd ? pOwner : pTarget, FALSE, FALSE, nullptr)) {
    s_pBar = nullptr;
    delete pBar;
    return;
  }
  CRect rect;
  pBar->GetWindowRect(&rect);
  POINT origin{0, 0};
  if (CWnd* pParent = pTarget->GetParent()) pParent->ClientToScreen(&origin);
  // Only the left edge moves, to 5 pixels inside the parent's client area; the top stays where
  // Create put it.
  pBar->SetWindowPos(nullptr, origin.x + 5, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pBar->SetTarget(pTarget);
  pBar->ShowWindow(SW_SHOW);
}

CFindBitsDlg::~CFindBitsDlg()
{
  if (s_pBar == this) s_pBar = nullptr;
}

void CFindBitsDlg::SetTargetOfOpenBar(CBinaryWnd* pTarget)
{
  if (s_pBar) s_pBar->SetTarget(pTarget);
}

void CFindBitsDlg::ForgetTarget(CBinaryWnd* pWnd)
{
  // Another window's closing must not take the target away from the bar.
  if (s_pBar && s_pBar->m_pTarget == pWnd) s_pBar->SetTarget(nullptr);
}

void CFindBitsDlg::Detach()
{
  if (s_pBar) s_pBar->SetTarget(nullptr);
}

void CFindBitsDlg::DestroyBar()
{
  if (s_pBar && s_pBar->m_hWnd) s_pBar->DestroyWindow();
}

BOOL CFindBitsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetItemInt(IDC_FIND_COUNT, s_nBitsToFind);
  return TRUE;
}

void CFindBitsDlg::SetTarget(CBinaryWnd* pTarget)
{
  m_pTarget = pTarget;
  // The pointer is stored even without a window. The Close button is missing from the list below,
  // so a bar without a target can still be closed.
  if (!m_hWnd) return;
  for (int id : {IDC_FIND_COUNT, IDC_FIND_SPIN, IDC_FIND_PREVIOUS, IDC_FIND_NEXT})
    if (HWND hItem = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(hItem, pTarget != nullptr);
}

void CFindBitsDlg::ReadCount()
{
  BOOL bTextFollows = FALSE;
  int n = GetItemInt(IDC_FIND_COUNT, &bTextFollows);
  // With 10 stored, typing 25 stores 25; typing 0 keeps 10 and writes it back into the edit.
  if (n > 0) s_nBitsToFind = n;
  SetItemInt(IDC_FIND_COUNT, s_nBitsToFind);
}

void CFindBitsDlg::Find(BOOL bForward)
{
  if (!m_pTarget) return;
  ReadCount();
  CBinaryWnd* pTarget = m_pTarget;
  pTarget->FindBits(s_nBitsToFind, bForward);
  // The member is read again because the target may have been let go during the search.
  if (m_pTarget && m_pTarget->m_hWnd && m_pTarget->GetParent()) m_pTarget->GetParent()->SetFocus();
}

void CFindBitsDlg::Close()
{
  // The edit must be read before DestroyWindow, which ends in the deletion of this object.
  ReadCount();
  CBinaryWnd* pTarget = m_pTarget;
  if (pTarget && pTarget->m_hWnd) pTarget->SetFocus();
  DestroyWindow();
}

BOOL CFindBitsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  switch (LOWORD(wParam)) {
    case IDC_FIND_PREVIOUS:
      Find(FALSE);
      return TRUE;
    case IDC_FIND_NEXT:
      Find(TRUE);
      return TRUE;
    case IDC_FIND_CLOSE:
      Close();
      return TRUE;
    default:
      return COwnerDialog::OnCommand(wParam, lParam);
  }
}

void CFindBitsDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  BOOL bTextFollows = FALSE;
  int n = GetItemInt(IDC_FIND_COUNT, &bTextFollows);
  // An edit without a positive number counts from the stored one. The result stays within 1 to
  // 32767 and reaches s_nBitsToFind only at the next ReadCount.
  if (n <= 0) n = s_nBitsToFind;
  if (nSBCode == SB_LINEUP) ++n;
  if (nSBCode == SB_LINEDOWN) --n;
  n = std::max(1, std::min(n, 32767));
  SetItemInt(IDC_FIND_COUNT, n);
  if (HWND hSpin = ::GetDlgItem(m_hWnd, IDC_FIND_SPIN)) ::SendMessage(hSpin, WM_MICROSCROLL_REFRESH, 1, 0);
}
