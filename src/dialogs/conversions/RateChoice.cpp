/*
 * Keeps the rate list, its "Other" entry and the edit for a typed rate consistent for any dialog
 * that has these controls. The functions are static and hold no state: the selection is read from
 * the dialog on each call.
 */
#include "dialogs/conversions/RateChoice.h"

#include "platform/afxwin/Wnd.h"

#include <cstdio>

namespace {

// The order is that of the list box entries, so a position in one is a position in the other.
const int kRates[CRateChoice::RATE_COUNT] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};

}  // namespace

int CRateChoice::RateAt(int nIndex)
{
  return nIndex >= 0 && nIndex < RATE_COUNT ? kRates[nIndex] : 0;
}

int CRateChoice::IndexOf(int nRate)
{
  for (int i = 0; i < RATE_COUNT; ++i)
    if (kRates[i] == nRate) return i;
  // 22050 gives 3, and an unlisted rate such as 12345 gives 8, the position of "Other".
  return OTHER_INDEX;
}

BOOL CRateChoice::IsAcceptable(int nRate, int nSourceRate)
{
  // A source of 44100 Hz allows 2205 to 100000. The 64-bit product keeps 20 times a large source
  // rate from overflowing.
  return nRate >= 100 && nRate >= nSourceRate / 20 && LONGLONG(nRate) <= 20LL * nSourceRate &&
         nRate <= 100000;
}

void CRateChoice::Fill(CWnd* pDlg)
{
  HWND hList = ::GetDlgItem(pDlg->GetSafeHwnd(), IDC_RATE_LIST);
  if (!hList) return;
  ::SendMessageA(hList, CB_RESETCONTENT, 0, 0);
  char text[32];
  // "Other" is added after the eight rates to land at OTHER_INDEX, which requires a list that does
  // not sort its entries.
  for (int nRate : kRates) {
    std::snprintf(text, sizeof text, "%d Hz", nRate);
    ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM(text));
  }
  ::SendMessageA(hList, CB_ADDSTRING, 0, LPARAM("Other"));
}

void CRateChoice::ShowOther(CWnd* pDlg, BOOL bFocus)
{
  HWND hDlg = pDlg->GetSafeHwnd();
  const BOOL bOther = ::SendDlgItemMessageA(hDlg, IDC_RATE_LIST, CB_GETCURSEL, 0, 0) == OTHER_INDEX;
  HWND hEdit = ::GetDlgItem(hDlg, IDC_RATE_OTHER);
  if (hEdit) ::ShowWindow(hEdit, bOther ? SW_SHOW : SW_HIDE);
  if (HWND hHz = ::GetDlgItem(hDlg, IDC_RATE_OTHER_HZ)) ::ShowWindow(hHz, bOther ? SW_SHOW : SW_HIDE);
  if (bOther && bFocus && hEdit) {
    ::SetFocus(hEdit);
    ::SendMessageA(hEdit, EM_SETSEL, 0, -1);
  }
}

BOOL CRateChoice::IsOtherShown(CWnd* pDlg)
{
  HWND hDlg = pDlg->GetSafeHwnd();
  HWND hEdit = ::GetDlgItem(hDlg, IDC_RATE_OTHER);
  return hEdit && ::IsWindowVisible(hEdit) &&
         ::SendDlgItemMessageA(hDlg, IDC_RATE_LIST, CB_GETCURSEL, 0, 0) == OTHER_INDEX;
}

BOOL CRateChoice::ReadOther(CWnd* pDlg, int& nRate)
{
  char text[64] = "";
  ::GetDlgItemTextA(pDlg->GetSafeHwnd(), IDC_RATE_OTHER, text, sizeof text);
  // Leading blanks and anything after the number are accepted, so "8000 Hz" gives 8000. Without a
  // number nRate keeps its value, and no range is checked here.
  return std::sscanf(text, "%d", &nRate) == 1;
}
