/*
 * Builds a settings page at run time from a plug-in's list of control inputs, keeps its edits,
 * sliders and check boxes in step with the plug-in, and previews the result. BuildPage makes the
 * controls once; after that ReadPage carries the page into the plug-in and ShowValue carries the
 * plug-in's value back. The plug-in object itself holds the settings, so the caller finds them
 * there after OK. A preview runs the start of the source through that same object into a temporary
 * file. The page's change handlers do nothing until OnInitDialog has set m_bInitialised as its
 * last step.
 */
#include "dialogs/plugins/DirectXPlugInDlg.h"

#include "core/WaveFile.h"
#include "dialogs/plugins/PlugInRunner.h"
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/FileDialog.h"
#include "platform/base/Files.h"
#include "platform/plugins/PlugIns.h"
#include "platform/user/CommCtrl.h"
#include "shell/MainFrame.h"
#include "ui/FitText.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

enum { kRowHeight = 26, kPageMargin = 6, kSliderSteps = 1000, kLabelWidth = 150, kEditWidth = 70 };

// Four identifiers are set aside per control input, so the slider of input 3 is 2000 + 3 * 4 + 2 =
// 2014. The handlers undo this with % 4 and / 4. The range up to 2999 has room for 250 inputs.
int PageId(size_t nControl, int nPart)
{
  return IDC_PLUGIN_FIRST_CONTROL + int(nControl) * 4 + nPart;
}

// The rectangle is in client coordinates of the dialog, as MoveItem expects it. A missing control
// gives an empty rectangle, and MoveItem then does nothing for it.
RECT ItemRect(CWnd* pDlg, int nID)
{
  RECT rc{0, 0, 0, 0};
  if (HWND h = ::GetDlgItem(pDlg->m_hWnd, nID)) {
    ::GetWindowRect(h, &rc);
    pDlg->ScreenToClient(&rc);
  }
  return rc;
}

void MoveItem(CWnd* pDlg, int nID, const RECT& rc)
{
  if (HWND h = ::GetDlgItem(pDlg->m_hWnd, nID))
    ::MoveWindow(h, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void OffsetItem(CWnd* pDlg, int nID, int dx, int dy)
{
  RECT rc = ItemRect(pDlg, nID);
  ::OffsetRect(&rc, dx, dy);
  MoveItem(pDlg, nID, rc);
}

}  // namespace

CDirectXPlugInDlg::CDirectXPlugInDlg(CWnd* pParent)
    : COwnerDialog(IDD_DIRECTX_PLUGIN, pParent, TRUE, 0, nullptr)
{
}

// Rounds to a tenth against the direction of the step, then moves half a second per unit of
// nDelta. From 5.04 a step up gives 5.0 + 0.5 = 5.5 and a step down gives 5.1 - 0.5 = 4.6. The
// result is at least 0.5, so 0.8 stepped down gives 0.5 and not 0.3.
double CDirectXPlugInDlg::StepPreviewTime(double dTime, int nDelta)
{
  const double t10 = dTime * 10;
  const double dStep = std::abs(nDelta) * 0.5;
  double d = nDelta <= 0 ? std::ceil(t10) / 10 - dStep : std::floor(t10) / 10 + dStep;
  return d > 0.5 ? d : 0.5;
}

SIZE CDirectXPlugInDlg::PageSize(int nRows, int nWidth)
{
  // Three rows need 3 * 26 + 2 * 6 = 90 pixels.
  return SIZE{nWidth, nRows * kRowHeight + 2 * kPageMargin};
}

BOOL CDirectXPlugInDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Everything below reads the plug-in, so without one the dialog reports the error and closes as
  // cancelled.
  if (!m_pFilter) {
    ErrorBoxId(5396);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  BuildPage();
  UpdateDestination();
  SetWindowText(m_strPlugInName);
  SendDlgItemMessage(IDC_PREVIEW_TIME_SPIN, UDM_SETRANGE, 0, MAKELPARAM(10000, 0));
  // The position itself is not used as the time. It starts midway in 0 to 10000 so that both
  // arrows have room to move and keep sending their notification.
  SendDlgItemMessage(IDC_PREVIEW_TIME_SPIN, UDM_SETPOS, 0, MAKELPARAM(5000, 0));
  CString strTime;
  strTime.Format("%.1f", g_dPlugInPreviewTime);
  SetDlgItemText(IDC_PREVIEW_TIME, strTime);
  // Set last because filling the preview time sends EN_CHANGE. Handled too early, that would read
  // the text rounded to one decimal back into g_dPlugInPreviewTime.
  m_bInitialised = TRUE;
  return TRUE;
}

void CDirectXPlugInDlg::BuildPage()
{
  const OrvaPlugInInfo& info = m_pFilter->GetInfo();
  const RECT rcPlace = ItemRect(this, IDC_PLUGIN_PAGE);
  const int nPlaceWidth = rcPlace.right - rcPlace.left, nPlaceHeight = rcPlace.bottom - rcPlace.top;
  // The page is at least 150 + 70 + 160 = 380 pixels wide, which leaves the slider a usable length
  // when the placeholder is narrow.
  const SIZE page =
    PageSize(int(info.controls.size()), std::max<int>(nPlaceWidth, kLabelWidth + kEditWidth + 160));
  SetDlgItemText(IDC_PLUGIN_GROUP, m_strPlugInName);

  // A larger page grows the dialog; the controls below it move down, the buttons at the right edge
  // follow the group box.
  const int dw = std::max<int>(0, page.cx - nPlaceWidth), dh = std::max<int>(0, page.cy - nPlaceHeight);
  // Taken before anything moves: the old left edge of the Preview button sets the new right edge
  // of the destination text.
  const RECT rcPreviewBefore = ItemRect(this, IDC_PLUGIN_PREVIEW);
  if (dw || dh) {
    RECT rcWnd;
    GetWindowRect(&rcWnd);
    MoveWindow(rcWnd.left, rcWnd.top, rcWnd.right - rcWnd.left + dw, rcWnd.bottom - rcWnd.top + dh, FALSE);
    const int below[] = {IDC_PLUGIN_DESTINATION_LABEL,
                         IDC_PLUGIN_DESTINATION,
                         IDC_PLUGIN_CHANGE,
                         IDC_PLUGIN_PREVIEW,
                         IDC_PREVIEW_TIME,
                         IDC_PREVIEW_TIME_LABEL,
                         IDC_PREVIEW_TIME_SPIN,
                         IDC_PLUGIN_HELP,
                         IDOK,
                         IDCANCEL};
    // The downward move comes first for the whole lower part. The sideways moves that follow read
    // the rectangles again and change x alone.
    for (int nID : below) OffsetItem(this, nID, 0, dh);
    // The group box must have its new size before the buttons are lined up, since its right edge
    // is what they are aligned to.
    RECT rcGroup = ItemRect(this, IDC_PLUGIN_GROUP);
    rcGroup.right += dw;
    rcGroup.bottom += dh;
    MoveItem(this, IDC_PLUGIN_GROUP, rcGroup);
    for (int nID : {int(IDCANCEL), int(IDC_PLUGIN_CHANGE), int(IDC_PLUGIN_PREVIEW)}) {
      RECT rc = ItemRect(this, nID);
      OffsetItem(this, nID, rcGroup.right - rc.right, 0);
    }
    RECT rcDest = ItemRect(this, IDC_PLUGIN_DESTINATION);
    rcDest.right = rcPreviewBefore.left - 3;
    MoveItem(this, IDC_PLUGIN_DESTINATION, rcDest);
    RECT rcOk = ItemRect(this, IDOK);
    // The Process button is centred under the widened group box by moving it from its present left
    // edge to the centred one.
    OffsetItem(this, IDOK,
               rcGroup.left + (rcGroup.right - rcGroup.left - (rcOk.right - rcOk.left)) / 2 - rcOk.left, 0);
  }

  // The page: one row per control input.
  HFONT hFont = (HFONT)SendMessage(WM_GETFONT);
  // Makes one child control at a position relative to the placeholder's top left corner. For a
  // child window the menu argument carries the control identifier, which the message map and
  // PageId rely on.
  auto make = [&](LPCSTR lpszClass, LPCSTR lpszText, DWORD dwStyle, int nID, int x, int y, int cx, int cy) {
    HWND h = ::CreateWindowExA(lpszClass == std::string("Edit") ? WS_EX_CLIENTEDGE : 0, lpszClass, lpszText,
                               WS_CHILD | WS_VISIBLE | dwStyle, rcPlace.left + x, rcPlace.top + y, cx, cy,
                               m_hWnd, (HMENU)(INT_PTR)nID, nullptr, nullptr);
    // A window made directly starts with the system font, so it is given the dialog's font to
    // match the template's controls.
    if (h && hFont) ::SendMessageA(h, WM_SETFONT, (WPARAM)hFont, FALSE);
    return h;
  };
  for (size_t i = 0; i < info.controls.size(); i++) {
    const OrvaPlugInControl& c = info.controls[i];
    const int y = kPageMargin + int(i) * kRowHeight;
    if (c.bToggled) {
      // The check box takes part 2, the slider's place in the numbering. Its own text serves as
      // the label, so parts 0 and 1 stay unused for a switch.
      make("Button", c.strName.c_str(), BS_AUTOCHECKBOX | WS_TABSTOP, PageId(i, 2), 0, y + 3, page.cx, 18);
    } else {
      CString strLabel;
      strLabel.Format("%s:", c.strName.c_str());
      make("Static", strLabel, SS_NOPREFIX, PageId(i, 0), 0, y + 5, kLabelWidth - 4, 16);
      make("Edit", "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, PageId(i, 1), kLabelWidth, y + 1, kEditWidth,
           22);
      HWND hSlider = make(TRACKBAR_CLASS, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, PageId(i, 2),
                          kLabelWidth + kEditWidth + 6, y, page.cx - kLabelWidth - kEditWidth - 6, 24);
      // Each slider has the same 0 to 1000 scale whatever the value's range; ToSliderPos and
      // FromSliderPos convert.
      if (hSlider) ::SendMessageA(hSlider, TBM_SETRANGE, FALSE, MAKELPARAM(0, kSliderSteps));
    }
    ShowValue(i);
  }
}

// Maps a value to 0 to 1000, by ratio for a logarithmic control and by distance otherwise. With
// bounds 20 and 20000 the value 200 gives log(10) / log(1000) = 1/3, so position 333. A lower
// bound of zero or less has no logarithm and falls back to the linear scale.
int CDirectXPlugInDlg::ToSliderPos(size_t nControl, float fValue) const
{
  const OrvaPlugInControl& c = m_pFilter->GetInfo().controls[nControl];
  const double dRate = m_pFilter->GetRate();
  const double lo = c.LowerAt(dRate), hi = c.UpperAt(dRate);
  // An empty range would divide by zero below. Written this way the test also catches a bound that
  // is not a number.
  if (!(hi > lo)) return 0;
  double t = c.bLogarithmic && lo > 0 ? std::log(fValue / lo) / std::log(hi / lo) : (fValue - lo) / (hi - lo);
  return int(std::lround(std::clamp(t, 0.0, 1.0) * double(kSliderSteps)));
}

// The inverse of ToSliderPos. Position 500 between 20 and 20000 on the logarithmic scale gives 20
// * sqrt(1000), about 632.5. The last step passes through the control's own Clamp.
float CDirectXPlugInDlg::FromSliderPos(size_t nControl, int nPos) const
{
  const OrvaPlugInControl& c = m_pFilter->GetInfo().controls[nControl];
  const double dRate = m_pFilter->GetRate();
  const double lo = c.LowerAt(dRate), hi = c.UpperAt(dRate);
  const double t = std::clamp(nPos, 0, int(kSliderSteps)) / double(kSliderSteps);
  double v = c.bLogarithmic && lo > 0 && hi > lo ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t;
  return c.Clamp(float(v), dRate);
}

// Shows what the plug-in holds, not what was typed. The text has six significant digits, so
// 12345.678 appears as 12345.7, and ReadPage later takes the value from that text.
void CDirectXPlugInDlg::ShowValue(size_t nControl)
{
  const OrvaPlugInControl& c = m_pFilter->GetInfo().controls[nControl];
  const float f = m_pFilter->GetControl(nControl);
  if (c.bToggled) {
    CheckDlgButton(PageId(nControl, 2), f > 0 ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  char szText[64];
  std::snprintf(szText, sizeof szText, "%g", double(f));
  SetDlgItemText(PageId(nControl, 1), szText);
  SendDlgItemMessage(PageId(nControl, 2), TBM_SETPOS, TRUE, ToSliderPos(nControl, f));
}

void CDirectXPlugInDlg::ReadPage()
{
  const auto& controls = m_pFilter->GetInfo().controls;
  for (size_t i = 0; i < controls.size(); i++) {
    if (controls[i].bToggled) {
      m_pFilter->SetControl(i, IsDlgButtonChecked(PageId(i, 2)) == BST_CHECKED ? 1.0f : 0.0f);
      continue;
    }
    CString strText;
    GetDlgItemText(PageId(i, 1), strText);
    double d;
    // Text that does not start with a number leaves the plug-in's value alone, and ShowValue then
    // puts that value back in the edit. A number followed by other characters counts as the
    // number.
    if (std::sscanf(strText, "%lf", &d) == 1) m_pFilter->SetControl(i, float(d));
    ShowValue(i);
  }
}

void CDirectXPlugInDlg::OnPageEditDone(UINT nID)
{
  // The message map covers the whole identifier range, so the remainder picks out the edits, which
  // are part 1.
  if (!m_bInitialised || (nID - IDC_PLUGIN_FIRST_CONTROL) % 4 != 1) return;
  ReadPage();
}

void CDirectXPlugInDlg::OnPageCheck(UINT nID)
{
  if (m_bInitialised) ReadPage();
}

void CDirectXPlugInDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  // The dialog's own scroll bar would come with a null pointer; a slider comes with its window.
  if (!pScrollBar || !m_bInitialised) return;
  int nID = ::GetDlgCtrlID(pScrollBar->m_hWnd);
  if (nID < IDC_PLUGIN_FIRST_CONTROL || nID > IDC_PLUGIN_LAST_CONTROL ||
      (nID - IDC_PLUGIN_FIRST_CONTROL) % 4 != 2)
    return;
  size_t nControl = size_t(nID - IDC_PLUGIN_FIRST_CONTROL) / 4;
  if (nControl >= m_pFilter->GetInfo().controls.size()) return;
  // The position is asked from the slider because nPos is filled in for thumb drags alone, not for
  // the keys or a click beside the thumb.
  int nSlider = int(SendDlgItemMessage(nID, TBM_GETPOS, 0, 0));
  m_pFilter->SetControl(nControl, FromSliderPos(nControl, nSlider));
  char szText[64];
  std::snprintf(szText, sizeof szText, "%g", double(m_pFilter->GetControl(nControl)));
  // The edit is the one thing refreshed here. Going through ShowValue would also set the slider
  // while the user is dragging it.
  SetDlgItemText(PageId(nControl, 1), szText);
}

void CDirectXPlugInDlg::UpdateDestination()
{
  CString strPath = m_strDestination;
  // The slashes are changed in the displayed copy; m_strDestination keeps its own form.
  strPath.Replace('\\', '/');
  HWND hText = ::GetDlgItem(m_hWnd, IDC_PLUGIN_DESTINATION);
  if (!hText) return;
  RECT rc;
  ::GetClientRect(hText, &rc);
  HDC hdc = ::GetDC(hText);
  // The text is measured in the font the control draws with, otherwise the shortened path could
  // overrun or waste the width.
  HGDIOBJ hOld = ::SelectObject(hdc, (HGDIOBJ)::SendMessageA(hText, WM_GETFONT, 0, 0));
  CString strShown = FitPathToWidth(strPath, nullptr, nullptr, rc.right - rc.left, [hdc](LPCSTR lpsz) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(hdc, lpsz, int(std::strlen(lpsz)), &size);
    return int(size.cx);
  });
  ::SelectObject(hdc, hOld);
  ::ReleaseDC(hText, hdc);
  ::SetWindowTextA(hText, strShown);
}

void CDirectXPlugInDlg::OnChangeDestination()
{
  CFileDialog dialog(FALSE, "wav", m_strDestination, OFN_HIDEREADONLY, "Wave files (*.wav)|*.wav||", this);
  dialog.m_ofn.lpstrTitle = "Select new file name";
  if (dialog.DoModal() != IDOK) return;
  CString strPath = dialog.GetPathName();
  CMainFrame* pFrame = GetMainFrame();
  // A non-zero answer rejects the new name, and the earlier destination stays in force.
  if (pFrame && pFrame->CheckSourceAndDestination(m_strSource, strPath, TRUE, 0) != 0) return;
  m_strDestination = strPath;
  UpdateDestination();
  Invalidate();
}

void CDirectXPlugInDlg::OnPreview()
{
  // An edit that still has the focus has not passed its value on yet, so the page is read before
  // the run.
  ReadPage();
  char szTemp[MAX_PATH] = "", szFolder[MAX_PATH] = "";
  ::GetTempPathA(sizeof szFolder, szFolder);
  // With 0 as the number Windows creates the file as well as naming it. That is why it is deleted
  // at the end even when nothing was processed.
  if (!::GetTempFileNameA(szFolder, "discwrite", 0, szTemp)) return;
  CWaveHeader header;
  if (ReadWaveFileHeader(m_strSource, header)) {
    // Seconds become a frame count: 5.0 s at 44100 Hz is 220500. DirectXProcess cuts the range to
    // the file when the source is shorter.
    const int nLast = int(header.m_nSamplesPerSec * g_dPlugInPreviewTime);
    CPlugInRunner runner(this);
    if (runner.ProcessRange(m_pFilter, m_strSource, szTemp, 0, nLast)) PlayPlugInPreview(szTemp, this);
  }
  ::DeleteFileA(szTemp);
}

void CDirectXPlugInDlg::OnHelp()
{
  // Generated pages come without a help file.
  InfoBox("No help available.");
}

void CDirectXPlugInDlg::OnChangePreviewTime()
{
  if (!m_bInitialised) return;
  CString strText;
  GetDlgItemText(IDC_PREVIEW_TIME, strText);
  double d;
  // An empty or half-typed text, or zero, keeps the last good time. The 0.5 second minimum of the
  // arrows does not apply to typed values.
  if (std::sscanf(strText, "%lf", &d) == 1 && d > 0) g_dPlugInPreviewTime = d;
}

void CDirectXPlugInDlg::OnDeltaPosPreviewTime(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  CString strText;
  GetDlgItemText(IDC_PREVIEW_TIME, strText);
  // The stored time stands in when the edit has no readable number, since sscanf then leaves d as
  // it was.
  double d = g_dPlugInPreviewTime;
  std::sscanf(strText, "%lf", &d);
  g_dPlugInPreviewTime = StepPreviewTime(d, pUpDown->iDelta);
  CString strTime;
  strTime.Format("%.1f", g_dPlugInPreviewTime);
  // This sends EN_CHANGE in turn, so OnChangePreviewTime reads the same time back from the text.
  SetDlgItemText(IDC_PREVIEW_TIME, strTime);
  *pResult = 0;
}

void CDirectXPlugInDlg::OnOK()
{
  // Enter can press Process while an edit still has the focus, so its value is fetched here.
  ReadPage();
  // The two refusals below return without closing, which leaves the user in the dialog to choose
  // another destination.
  if (OrvaSameFile(m_strSource, m_strDestination)) {
    ErrorBoxId(5399);
    return;
  }
  if (FileExists(m_strDestination) && NamedQuestionBoxId(5398, m_strDestination, 0) != IDYES) return;
  COwnerDialog::OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CDirectXPlugInDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_PLUGIN_CHANGE, OnChangeDestination)
  ON_BN_CLICKED(IDC_PLUGIN_PREVIEW, OnPreview)
  ON_BN_CLICKED(IDC_PLUGIN_HELP, OnHelp)
  ON_NOTIFY(UDN_DELTAPOS, IDC_PREVIEW_TIME_SPIN, OnDeltaPosPreviewTime)
  ON_CONTROL(EN_CHANGE, IDC_PREVIEW_TIME, OnChangePreviewTime)
  ON_WM_HSCROLL()
  ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PLUGIN_FIRST_CONTROL, IDC_PLUGIN_LAST_CONTROL, OnPageEditDone)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PLUGIN_FIRST_CONTROL, IDC_PLUGIN_LAST_CONTROL, OnPageCheck)
END_MESSAGE_MAP()
// clang-format on
