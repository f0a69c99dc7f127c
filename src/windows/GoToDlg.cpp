/*
 * Turns the text typed into the dialog into a CGoToTarget. ParseTarget tries a trailing percent
 * sign first, then a leading m for a marker, and last a sample number or a time, as nTimeMode
 * says. OnOK ends the dialog only when the text gave a target.
 */
#include "windows/GoToDlg.h"

#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"
#include "windows/ChartWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

CGoToDlg::CGoToDlg(CChartWnd* pChart) : COwnerDialog(IDD_GOTO, pChart, TRUE, 0, nullptr), m_pChart(pChart) {}

BOOL CGoToDlg::ParseTarget(LPCSTR lpszText, int nTimeMode, CChartWnd* pChart, CGoToTarget& target,
                           UINT& nMessage)
{
  CString strText = CString(lpszText ? lpszText : "").Left(16);
  nMessage = 0;
  int n = strText.GetLength();
  if (n > 0 && strText[n - 1] == '%') {
    float f = 0;
    if (std::sscanf(strText.Left(n - 1), "%f", &f) != 1) {
      nMessage = 5309;
      return FALSE;
    }
    // "-5%" becomes 0 and "250%" becomes 100.
    if (!(f >= 0)) f = 0;  // also a value that does not compare
    target.kind = CGoToTarget::percent;
    target.value = std::min(f, 100.0f);
    return TRUE;
  }
  strText.MakeLower();
  if (n > 0 && strText[0] == 'm') {
    int nPosition = pChart ? pChart->GetMarkerPosition(strText.Mid(1)) : -1;
    // An unknown marker, or no chart, fails with nMessage still 0, so OnOK leaves the dialog open
    // without a word.
    if (nPosition < 0) return FALSE;
    target.kind = CGoToTarget::sample;
    target.value = nPosition;
    return TRUE;
  }
  if (nTimeMode == 0) {
    int nSample = 0;
    // Reading stops at the first character that is no digit: "12abc" gives sample 12.
    if (std::sscanf(strText, "%d", &nSample) != 1) {
      nMessage = 5310;
      return FALSE;
    }
    target.kind = CGoToTarget::sample;
    target.value = nSample;
    return TRUE;
  }
  target.kind = CGoToTarget::milliseconds;
  target.value = ParseTimeMs(strText);
  return TRUE;
}

void CGoToDlg::OnOK()
{
  char text[64] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_GOTO_TEXT, text, sizeof text);
  UINT nMessage = 0;
  if (ParseTarget(text, m_nTimeMode, m_pChart, m_target, nMessage)) {
    EndDialog(IDOK);
    return;
  }
  if (nMessage) ErrorBoxId(nMessage);
}
