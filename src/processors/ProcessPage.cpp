// CProcessPage: the base of the parameter pages that a host embeds.
#include "processors/ProcessPage.h"

#include <algorithm>

// clang-format off
BEGIN_MESSAGE_MAP(CProcessPage, COwnerDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
// clang-format on

CProcessPage::CProcessPage(UINT nIDTemplate, CWnd* pParent)
    : COwnerDialog(nIDTemplate, pParent, FALSE, 1, nullptr)
{
  // 44100 frames of 4 bytes make 176400 bytes a second. Until SetFormatInfo brings another format,
  // GetHalfRate gives 22050.
  m_format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
}

CProcessPage::~CProcessPage() = default;

BOOL CProcessPage::CreateModeless(CWnd* pParent)
{
  return CreateNamed(m_lpszTemplateName, pParent, FALSE, FALSE, nullptr);
}

BOOL CProcessPage::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Until this is set NotifyChanged stays silent, so control messages raised during the base's
  // set-up post nothing to the host.
  m_bInitialised = TRUE;
  return TRUE;
}

void CProcessPage::NotifyChanged()
{
  if (!m_bInitialised || !m_hWnd) return;
  HWND hParent = ::GetParent(m_hWnd);
  // Posted, not sent: the control's handler finishes before the host reads the record.
  if (hParent) ::PostMessageA(hParent, WM_PAGE_CHANGED, 0, 0);
}

void CProcessPage::OnAnyChange()
{
  NotifyChanged();
}

void CProcessPage::AddHighlight(int nID)
{
  // Keeps each id in the list at most once, so the single erase in RemoveHighlight clears it, and
  // spares a redraw on every further invalid keystroke.
  if (IsHighlighted(nID)) return;
  m_highlighted.push_back(nID);
  if (m_hWnd) {
    if (HWND hItem = ::GetDlgItem(m_hWnd, nID))
      ::RedrawWindow(hItem, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void CProcessPage::RemoveHighlight(int nID)
{
  auto it = std::find(m_highlighted.begin(), m_highlighted.end(), nID);
  if (it == m_highlighted.end()) return;
  m_highlighted.erase(it);
  if (m_hWnd) {
    // The colour is chosen in OnCtlColor while painting, so the control must be repainted after
    // the list changes; RDW_ALLCHILDREN also reaches the edit inside a combo box.
    if (HWND hItem = ::GetDlgItem(m_hWnd, nID))
      ::RedrawWindow(hItem, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

BOOL CProcessPage::IsHighlighted(int nID) const
{
  return std::find(m_highlighted.begin(), m_highlighted.end(), nID) != m_highlighted.end();
}

BOOL CProcessPage::MarkValid(int nID, BOOL bValid)
{
  if (bValid)
    RemoveHighlight(nID);
  else
    AddHighlight(nID);
  return bValid;
}

CString CProcessPage::ItemText(int nID) const
{
  // A longer text is cut to fit, with its terminating zero.
  char buf[64] = "";
  ::GetDlgItemTextA(m_hWnd, nID, buf, sizeof buf);
  return CString(buf);
}

void CProcessPage::EnableItem(int nID, BOOL bEnable)
{
  if (HWND hItem = ::GetDlgItem(m_hWnd, nID)) ::EnableWindow(hItem, bEnable);
}

void CProcessPage::FillCombo(int nID, std::initializer_list<const char*> items)
{
  ::SendDlgItemMessageA(m_hWnd, nID, CB_RESETCONTENT, 0, 0);
  for (const char* item : items) ::SendDlgItemMessageA(m_hWnd, nID, CB_ADDSTRING, 0, LPARAM(item));
}

int CProcessPage::ScrolledPosition(int nPos, UINT nSBCode, UINT nThumb)
{
  // The left and right codes have the same values as the up and down ones, so vertical bars work
  // too.
  switch (nSBCode) {
    case SB_LINELEFT:
      return nPos - 1;
    case SB_LINERIGHT:
      return nPos + 1;
    case SB_PAGELEFT:
      return nPos - 5;
    case SB_PAGERIGHT:
      return nPos + 5;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      return int(nThumb);
    default:
      return nPos;
  }
}

HBRUSH CProcessPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // The base runs first so that the text colour set below is the one that stays.
  HBRUSH hBrush = COwnerDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  BOOL bRed = FALSE;
  if (pWnd && pWnd->m_hWnd) {
    bRed = IsHighlighted(::GetDlgCtrlID(pWnd->m_hWnd));
    // The edit of a combo box stands for its combo.
    HWND hParent = ::GetParent(pWnd->m_hWnd);
    // An ordinary control's parent is the page itself, whose own id must not be looked up.
    if (!bRed && hParent && hParent != m_hWnd) bRed = IsHighlighted(::GetDlgCtrlID(hParent));
  }
  pDC->SetTextColor(bRed ? RGB(255, 0, 0) : ::GetSysColor(COLOR_WINDOWTEXT));
  return hBrush;
}
