/*
 * Edits a working copy of the chart colours and passes it to the program's settings after each
 * change, so the charts serve as the preview; Cancel puts back the copy taken when the dialog was
 * built. The list box position is the index into the colour arrays, and the combo box position is
 * the index into the scheme list. That list is shared by all objects of the class and loaded by
 * the first one. Adding, removing and renaming therefore change it for the whole run, whatever
 * button closes the dialog, but only OK writes it to disk.
 */
#include "shell/ColorsDlg.h"

#include "platform/afxwin/ColorDialog.h"
#include "platform/afxwin/Dc.h"
#include "resources/resource.h"
#include "shell/ColorSchemes.h"
#include "shell/GroupFile.h"
#include "shell/MainFrame.h"
#include "shell/ProgramSettings.h"
#include "ui/EqPresetNameDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/RefusedFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

enum { IDS_PRESET_EXISTS = 5043, IDS_SCHEMES_DAMAGED = 5961 };

// The order must match s_defaults and the order of the colour settings, since the selected row is
// used directly as an index into m_working.
const char* const s_elementNames[CHART_COLOR_COUNT] = {
  "Window background", "Window foreground", "Grid", "Axis", "Selection", "Cursor", "Marker", "Click marker"};
const COLORREF s_defaults[CHART_COLOR_COUNT] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(128, 128, 128),
                                                RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 0),
                                                RGB(0, 255, 0),     RGB(255, 0, 0)};
const COLORREF s_palette[CColorsDlg::PALETTE_SIZE] = {
  RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
  RGB(0, 0, 255),     RGB(255, 255, 0),   RGB(255, 0, 255), RGB(0, 255, 255),
  RGB(128, 128, 128), RGB(192, 192, 192), RGB(128, 0, 0),   RGB(0, 128, 0),
  RGB(0, 0, 128),     RGB(128, 128, 0),   RGB(128, 0, 128), RGB(0, 128, 128)};

// The combo box has to show the schemes in exactly this order, as its selection is used as an
// index here.
std::vector<CColorScheme> s_schemes;
BOOL s_bSchemesLoaded = FALSE;
// A damaged scheme file that could not be kept aside is never replaced.
BOOL s_bLeaveSchemeFile = FALSE;

// Gives the first exact match. The -1 for no match can go straight to CB_SETCURSEL, which then
// clears the selection.
int FindScheme(const CString& strName)
{
  for (size_t i = 0; i < s_schemes.size(); ++i)
    if (s_schemes[i].strName == strName) return int(i);
  return -1;
}

}  // namespace

// The map is searched from the top, and the palette range 1200 to 1217 also covers IDC_COLOR_OTHER
// (1208). The entry for that button must stay above the range; below it, the click would reach
// OnPalette, which finds no palette index for 1208 and does nothing.
BEGIN_MESSAGE_MAP(CColorsDlg, COwnerDialog)
ON_CONTROL(LBN_SELCHANGE, IDC_COLOR_ELEMENTS, OnElement)
ON_BN_CLICKED(IDC_COLOR_OTHER, OnOther)
ON_CONTROL_RANGE(BN_CLICKED, 1200, 1217, OnPalette)
ON_BN_CLICKED(IDC_COLOR_DEFAULT, OnDefault)
ON_BN_CLICKED(IDC_COLOR_APPLY, OnApply)
ON_CONTROL(CBN_SELCHANGE, IDC_COLOR_SCHEMES, OnScheme)
ON_BN_CLICKED(IDC_COLOR_ADD, OnAdd)
ON_BN_CLICKED(IDC_COLOR_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_COLOR_RENAME, OnRename)
END_MESSAGE_MAP()

CColorsDlg::CColorsDlg(CWnd* pParent) : COwnerDialog(IDD_COLORS, pParent, TRUE, 1, nullptr)
{
  GetColorSettings(m_working);
  std::copy(std::begin(m_working), std::end(m_working), m_opening);
  if (!s_bSchemesLoaded) {
    // Set before loading, so that a missing or damaged file is dealt with once and not again for
    // each new dialog.
    s_bSchemesLoaded = TRUE;
    LoadSchemes();
  }
}

CString CColorsDlg::GetColorFilePath()
{
  CMainFrame* pFrame = GetMainFrame();
  // The folder is joined as it stands, with no separator added. Without a main frame the bare name
  // is left, which resolves against the current directory.
  return (pFrame ? pFrame->m_strProgramFolder : CString()) + "orvawin.clr";
}

void CColorsDlg::LoadSchemes()
{
  s_schemes.clear();
  s_bLeaveSchemeFile = FALSE;
  std::vector<BYTE> bytes;
  {
    // The inner block closes the stream before KeepRefusedFile has to deal with the same file.
    std::ifstream file(LPCSTR(GetColorFilePath()), std::ios::binary);
    // No file is a normal start: the list stays empty, no message appears, and a later save
    // creates the file.
    if (!file) return;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (!ParseColorSchemes(bytes.data(), bytes.size(), s_schemes)) {
    const CKeptFile kept = KeepRefusedFile(GetColorFilePath());
    s_bLeaveSchemeFile = !kept.bKept;
    CString text;
    text.Format(LoadProgramString(IDS_SCHEMES_DAMAGED), (LPCSTR)GetColorFilePath());
    ErrorBox(text + " " + kept.strSentence);
  }
}

BOOL CColorsDlg::SaveSchemes()
{
  if (s_bLeaveSchemeFile) return FALSE;
  if (WriteFileReplacing(GetColorFilePath(), MakeColorSchemeBytes(s_schemes))) return TRUE;
  ReplaceFailureBoxId(IDS_DISK_FULL, GetColorFilePath());
  return FALSE;
}

void CColorsDlg::ForgetSchemes()
{
  s_schemes.clear();
  s_bSchemesLoaded = FALSE;
  s_bLeaveSchemeFile = FALSE;
}

UINT CColorsDlg::PaletteButton(int nIndex)
{
  // The ids have a gap of two between the halves: index 7 gives 1207, index 8 gives 1210 and index
  // 15 gives 1217.
  return UINT(nIndex < 8 ? 1200 + nIndex : 1210 + nIndex - 8);
}

int CColorsDlg::PaletteIndexOf(COLORREF color)
{
  // NOT_IN_PALETTE is one past the last index, so ShowPaletteIndex finds no button equal to it and
  // unchecks them all.
  for (int i = 0; i < PALETTE_SIZE; ++i)
    if (s_palette[i] == (color & 0x00FFFFFF)) return i;
  return NOT_IN_PALETTE;
}

BOOL CColorsDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetHelpContext(20168);
  for (LPCSTR psz : s_elementNames) SendDlgItemMessage(IDC_COLOR_ELEMENTS, LB_ADDSTRING, 0, LPARAM(psz));
  SendDlgItemMessage(IDC_COLOR_ELEMENTS, LB_SETCURSEL, 0, 0);
  CClientDC screen(this);
  for (int i = 0; i < PALETTE_SIZE; ++i) {
    HWND hButton = ::GetDlgItem(m_hWnd, int(PaletteButton(i)));
    RECT rc{};
    ::GetClientRect(hButton, &rc);
    // The swatch is 6 pixels smaller than the button each way but at least 4, so a 30 by 20 button
    // gets 24 by 14. If the button is missing, rc stays zero and the bitmap can still be made.
    const int w = std::max(4, int(rc.right - rc.left) - 6), h = std::max(4, int(rc.bottom - rc.top) - 6);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give
    // a swatch without colour. The bitmaps are members since a button does not take ownership of
    // the image it is sent.
    m_palette[i].CreateCompatibleBitmap(&screen, w, h);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* pOld = dc.SelectObject(&m_palette[i]);
    dc.FillSolidRect(0, 0, w, h, s_palette[i]);
    // The swatch must be out of the memory DC before the button gets it, as a bitmap can be
    // selected into only one DC at a time.
    dc.SelectObject(pOld);
    ::SendMessageA(hButton, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(HBITMAP(m_palette[i].GetSafeHandle())));
  }
  FillSchemes();
  ShowPaletteIndex();
  return TRUE;
}

void CColorsDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  DDX_LBIndex(pDX, IDC_COLOR_ELEMENTS, m_nElement);
  DDX_CBIndex(pDX, IDC_COLOR_SCHEMES, m_nScheme);
}

void CColorsDlg::ShowPaletteIndex()
{
  m_nPalette = PaletteIndexOf(m_working[m_nElement]);
  for (int i = 0; i < PALETTE_SIZE; ++i)
    SendDlgItemMessage(int(PaletteButton(i)), BM_SETCHECK, i == m_nPalette ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CColorsDlg::Apply()
{
  SetColorSettings(m_working);
}

// Rebuilds the combo box from s_schemes and selects the same scheme again by name, because its
// position may have changed. The old name is read from the combo box itself, so callers may change
// the list first.
void CColorsDlg::FillSchemes()
{
  CString strSelected;
  HWND hCombo = ::GetDlgItem(m_hWnd, IDC_COLOR_SCHEMES);
  const int nSel = int(::SendMessageA(hCombo, CB_GETCURSEL, 0, 0));
  if (nSel >= 0) {
    char szText[512] = "";
    // The length comes without the terminator, so 511 characters are the most that fit. For a
    // longer name szText stays empty.
    if (::SendMessageA(hCombo, CB_GETLBTEXTLEN, WPARAM(nSel), 0) < LRESULT(sizeof szText))
      ::SendMessageA(hCombo, CB_GETLBTEXT, WPARAM(nSel), LPARAM(szText));
    strSelected = szText;
  }
  ::SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
  for (const CColorScheme& scheme : s_schemes)
    ::SendMessageA(hCombo, CB_ADDSTRING, 0, LPARAM(LPCSTR(scheme.strName)));
  m_nScheme = nSel >= 0 ? FindScheme(strSelected) : -1;
  ::SendMessageA(hCombo, CB_SETCURSEL, WPARAM(m_nScheme), 0);
}

void CColorsDlg::OnElement()
{
  // With no selection the message returns LB_ERR (-1), which is raised to 0 so that m_nElement
  // remains a valid index.
  m_nElement = std::max(0, int(SendDlgItemMessage(IDC_COLOR_ELEMENTS, LB_GETCURSEL, 0, 0)));
  ShowPaletteIndex();
}

void CColorsDlg::OnPalette(UINT nID)
{
  for (int i = 0; i < PALETTE_SIZE; ++i)
    if (PaletteButton(i) == nID) {
      m_working[m_nElement] = s_palette[i];
      ShowPaletteIndex();
      Apply();
    }
}

void CColorsDlg::OnOther()
{
  CColorDialog dialog(m_working[m_nElement], CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) m_working[m_nElement] = dialog.GetColor() & 0x00FFFFFF;
  ShowPaletteIndex();
  Apply();
}

void CColorsDlg::OnDefault()
{
  std::copy(std::begin(s_defaults), std::end(s_defaults), m_working);
  ShowPaletteIndex();
  Apply();
}

void CColorsDlg::OnApply()
{
  Apply();
}

void CColorsDlg::OnScheme()
{
  const int nSel = int(SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_GETCURSEL, 0, 0));
  if (nSel < 0 || nSel >= int(s_schemes.size())) return;
  m_nScheme = nSel;
  // A scheme stored with fewer colours leaves the others as they are.
  const std::vector<COLORREF>& colors = s_schemes[size_t(nSel)].colors;
  // Colours beyond the eighth are ignored, so a longer stored array cannot write past m_working.
  for (size_t i = 0; i < colors.size() && i < CHART_COLOR_COUNT; ++i) m_working[i] = colors[i];
  ShowPaletteIndex();
  Apply();
}

void CColorsDlg::OnAdd()
{
  char szName[CEqPresetNameDlg::NAME_BUFFER_SIZE] = "";
  CEqPresetNameDlg dialog(szName, this, FALSE);
  if (dialog.DoModal() != IDOK) return;
  if (FindScheme(szName) >= 0) {
    ErrorBoxId(IDS_PRESET_EXISTS);
    return;
  }
  // The new scheme takes all the working colours, not just the element now selected.
  s_schemes.push_back({szName, std::vector<COLORREF>(std::begin(m_working), std::end(m_working))});
  SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_ADDSTRING, 0, LPARAM(szName));
  // Selecting the new entry before the refill matters: FillSchemes reads its name from here and
  // keeps it selected.
  SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_SETCURSEL, s_schemes.size() - 1, 0);
  FillSchemes();
}

void CColorsDlg::OnRemove()
{
  const int nSel = int(SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_GETCURSEL, 0, 0));
  if (nSel < 0 || nSel >= int(s_schemes.size())) return;
  s_schemes.erase(s_schemes.begin() + nSel);
  // The combo box still shows the removed name at this point. FillSchemes no longer finds it in
  // the list and so clears the selection; the chart colours stay as they are.
  FillSchemes();
}

void CColorsDlg::OnRename()
{
  const int nSel = int(SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_GETCURSEL, 0, 0));
  if (nSel < 0 || nSel >= int(s_schemes.size())) return;
  char szName[CEqPresetNameDlg::NAME_BUFFER_SIZE] = "";
  // The buffer starts zeroed and its last byte is left alone, so a name too long for it is cut but
  // still terminated.
  std::strncpy(szName, s_schemes[size_t(nSel)].strName, sizeof szName - 1);
  CEqPresetNameDlg dialog(szName, this, TRUE);
  if (dialog.DoModal() != IDOK) return;
  if (FindScheme(szName) >= 0) {
    ErrorBoxId(IDS_PRESET_EXISTS);
    return;
  }
  // FillSchemes would not do here: it would search for the old name still shown in the combo box,
  // fail to find it and drop the selection.
  s_schemes[size_t(nSel)].strName = szName;
  // The renamed entry stays selected.
  SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_RESETCONTENT, 0, 0);
  for (const CColorScheme& scheme : s_schemes)
    SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_ADDSTRING, 0, LPARAM(LPCSTR(scheme.strName)));
  SendDlgItemMessage(IDC_COLOR_SCHEMES, CB_SETCURSEL, WPARAM(nSel), 0);
  m_nScheme = nSel;
}

void CColorsDlg::OnOK()
{
  Apply();
  // The result is not used: the dialog closes even if the file could not be written, and the list
  // stays in memory.
  SaveSchemes();
  EndDialog(IDOK);
}

void CColorsDlg::OnCancel()
{
  // Undoes the colours already applied during the dialog. Changes to the scheme list are not
  // rolled back.
  SetColorSettings(m_opening);
  EndDialog(IDCANCEL);
}
