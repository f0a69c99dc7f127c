// The print dialog's window. The one printer is the PDF writer: the dialog takes the print range and
// the copies, and OK asks for the PDF file to write ("Print to File").
#include "platform/user/CommDlg.h"
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Controls.h"
#include "platform/user/MessageBox.h"

#include <cstdio>

namespace {

using commdlg::Item;

// The ids of the system's print dialog.
#define IDC_PRINTER 1139
// CheckRadioButton clears the ids from IDC_ALL to IDC_PAGES and checks one, so these three must
// stay consecutive with no other control between them.
#define IDC_ALL 1056
#define IDC_SELECTION 1057
#define IDC_PAGES 1058
#define IDC_FROM 1152
#define IDC_TO 1153
#define IDC_COPIES 1154
#define IDC_COLLATE 1041

// Lives on the stack of OrvaPrintDlgWindow, which holds while the modal loop runs; both pointers
// belong to the caller.
struct State {
  LPPRINTDLGA pd;
  std::string* path;
};

// Reads a number field and accepts low and high themselves. On failure it tells the user, puts the
// focus back on the field and leaves *pValue untouched.
bool InRange(HWND hDlg, int id, UINT low, UINT high, UINT* pValue)
{
  BOOL ok = FALSE;
  // An empty or unreadable field leaves ok FALSE, so it is refused like a number out of range.
  UINT v = GetDlgItemInt(hDlg, id, &ok, FALSE);
  if (ok && v >= low && v <= high) {
    *pValue = v;
    return true;
  }
  char text[128];
  std::snprintf(text, sizeof text, "This value is not in the range of %u to %u.", low, high);
  MessageBoxA(hDlg, text, "Print", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(hDlg, id));
  // 0 to -1 selects the whole text, so typing replaces the refused value.
  SendDlgItemMessageA(hDlg, id, EM_SETSEL, 0, -1);
  return false;
}

// The PDF file to print to; false when the user cancels.
bool AskFile(HWND hDlg, std::string* path)
{
  char file[4096] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hDlg;
  // Pairs of label and pattern, each ended by a zero; the literal's own ending zero supplies the
  // second one that closes the list.
  ofn.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Print to File";
  // Added when the user types a name without an extension.
  ofn.lpstrDefExt = "pdf";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
  if (!GetSaveFileNameA(&ofn)) return false;
  *path = file;
  return true;
}

// Checks the fields, then asks for the file, and only then writes to the caller's structure. Each
// early return leaves the dialog open and that structure unchanged, so cancelling the file dialog
// brings the user back here.
void Confirm(HWND hDlg, State* s)
{
  LPPRINTDLGA pd = s->pd;
  bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
  UINT from = pd->nFromPage, to = pd->nToPage, copies = 1;
  bool pages = !setup && IsDlgButtonChecked(hDlg, IDC_PAGES) == BST_CHECKED;
  if (pages) {
    // A limit of 0 counts as not given: the lowest page becomes 1 and the highest 65535, the
    // largest a WORD holds.
    UINT low = pd->nMinPage ? pd->nMinPage : 1, high = pd->nMaxPage ? pd->nMaxPage : 0xFFFF;
    // The first page, once accepted, is the lower limit for the last. With pages 1 to 20, entering
    // 5 and 3 refuses the 3 with a range of 5 to 20.
    if (!InRange(hDlg, IDC_FROM, low, high, &from) || !InRange(hDlg, IDC_TO, from, high, &to)) return;
  }
  // The limit of 9999 also makes sure the number fits the WORD it is stored in below.
  if (!setup && !InRange(hDlg, IDC_COPIES, 1, 9999, &copies)) return;
  if (!setup && !AskFile(hDlg, s->path)) return;
  if (!setup) {
    // The flags carry the caller's earlier choice in, so they are cleared before the new one is
    // set; with neither range flag, all pages are meant.
    pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE);
    if (pages) {
      pd->Flags |= PD_PAGENUMS;
      pd->nFromPage = WORD(from);
      pd->nToPage = WORD(to);
    } else if (IsDlgButtonChecked(hDlg, IDC_SELECTION) == BST_CHECKED) {
      pd->Flags |= PD_SELECTION;
    }
    if (IsDlgButtonChecked(hDlg, IDC_COLLATE) == BST_CHECKED) pd->Flags |= PD_COLLATE;
    pd->nCopies = WORD(copies);
  }
  EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* s = (State*)commdlg::DialogState(hDlg, msg, lParam);
  switch (msg) {
    case WM_INITDIALOG: {
      LPPRINTDLGA pd = s->pd;
      SendDlgItemMessageA(hDlg, IDC_PRINTER, CB_ADDSTRING, 0, (LPARAM) "PDF file");
      SendDlgItemMessageA(hDlg, IDC_PRINTER, CB_SETCURSEL, 0, 0);
      if (!(pd->Flags & PD_PRINTSETUP)) {
        // The page range wins if the caller set both flags, and with neither all pages are chosen.
        int range = (pd->Flags & PD_PAGENUMS)    ? IDC_PAGES
                    : (pd->Flags & PD_SELECTION) ? IDC_SELECTION
                                                 : IDC_ALL;
        CheckRadioButton(hDlg, IDC_ALL, IDC_PAGES, range);
        EnableWindow(GetDlgItem(hDlg, IDC_PAGES), !(pd->Flags & PD_NOPAGENUMS));
        EnableWindow(GetDlgItem(hDlg, IDC_FROM), !(pd->Flags & PD_NOPAGENUMS));
        EnableWindow(GetDlgItem(hDlg, IDC_TO), !(pd->Flags & PD_NOPAGENUMS));
        EnableWindow(GetDlgItem(hDlg, IDC_SELECTION), !(pd->Flags & PD_NOSELECTION));
        if (!(pd->Flags & PD_NOPAGENUMS)) {
          // A page number of 0 is shown as 1, and so is a copy count of 0 below.
          SetDlgItemInt(hDlg, IDC_FROM, pd->nFromPage ? pd->nFromPage : 1, FALSE);
          SetDlgItemInt(hDlg, IDC_TO, pd->nToPage ? pd->nToPage : 1, FALSE);
        }
        SetDlgItemInt(hDlg, IDC_COPIES, pd->nCopies ? pd->nCopies : 1, FALSE);
        CheckDlgButton(hDlg, IDC_COLLATE, (pd->Flags & PD_COLLATE) ? BST_CHECKED : BST_UNCHECKED);
      }
      commdlg::CentreOverOwner(hDlg);
      return TRUE;
    }
    case WM_COMMAND:
      // Controls can send WM_COMMAND while the dialog is being built, before its state is known.
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          Confirm(hDlg, s);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        // EN_CHANGE also comes when WM_INITDIALOG fills these fields. The focus test keeps that
        // from switching the range to pages.
        case IDC_FROM:
        case IDC_TO:
          // Typing a page number chooses the page range.
          if (HIWORD(wParam) == EN_CHANGE && GetFocus() == (HWND)lParam)
            CheckRadioButton(hDlg, IDC_ALL, IDC_PAGES, IDC_PAGES);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// Builds the template in code and runs it as a modal dialog. Print Setup gets just the printer box
// and the buttons, so *pPdfPath is written in print mode alone.
BOOL OrvaPrintDlgWindow(LPPRINTDLGA ppd, std::string* pPdfPath)
{
  State s{ppd, pPdfPath};
  bool setup = (ppd->Flags & PD_PRINTSETUP) != 0;
  OrvaDialogTemplate t = commdlg::Frame(setup ? "Print Setup" : "Print", 284, setup ? 98 : 170);
  t.items = {Item(ORVA_ATOM_BUTTON, "Printer", DWORD(-1), BS_GROUPBOX, 7, 4, 270, 68),
             Item(ORVA_ATOM_STATIC, "&Name:", DWORD(-1), SS_LEFT, 14, 19, 36, 8),
             Item(ORVA_ATOM_COMBOBOX, "", IDC_PRINTER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
                  52, 17, 152, 60),
             Item(ORVA_ATOM_STATIC, "Status:", DWORD(-1), SS_LEFT, 14, 36, 36, 8),
             Item(ORVA_ATOM_STATIC, "Ready", DWORD(-1), SS_LEFT, 52, 36, 150, 8),
             Item(ORVA_ATOM_STATIC, "Type:", DWORD(-1), SS_LEFT, 14, 47, 36, 8),
             Item(ORVA_ATOM_STATIC, "PDF writer", DWORD(-1), SS_LEFT, 52, 47, 150, 8),
             Item(ORVA_ATOM_STATIC, "Where:", DWORD(-1), SS_LEFT, 14, 58, 36, 8),
             Item(ORVA_ATOM_STATIC, "File", DWORD(-1), SS_LEFT, 52, 58, 150, 8)};
  if (!setup) {
    // WS_GROUP on the first radio button opens a group and the next WS_GROUP, on the first page
    // field, closes it, so the arrow keys move among the three range buttons.
    std::vector<OrvaDialogItem> more = {
      Item(ORVA_ATOM_BUTTON, "Print range", DWORD(-1), BS_GROUPBOX, 7, 76, 150, 68),
      Item(ORVA_ATOM_BUTTON, "&All", IDC_ALL, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 14, 89, 60, 10),
      Item(ORVA_ATOM_BUTTON, "Pa&ges", IDC_PAGES, BS_AUTORADIOBUTTON, 14, 105, 40, 10),
      Item(ORVA_ATOM_BUTTON, "&Selection", IDC_SELECTION, BS_AUTORADIOBUTTON, 14, 124, 60, 10),
      Item(ORVA_ATOM_STATIC, "&from:", DWORD(-1), SS_RIGHT, 54, 106, 20, 8),
      Item(ORVA_ATOM_EDIT, "", IDC_FROM, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 76, 104, 26, 14),
      Item(ORVA_ATOM_STATIC, "&to:", DWORD(-1), SS_RIGHT, 104, 106, 14, 8),
      Item(ORVA_ATOM_EDIT, "", IDC_TO, ES_NUMBER | WS_BORDER | WS_TABSTOP, 120, 104, 26, 14),
      Item(ORVA_ATOM_BUTTON, "Copies", DWORD(-1), BS_GROUPBOX, 163, 76, 114, 68),
      Item(ORVA_ATOM_STATIC, "Number of &copies:", DWORD(-1), SS_LEFT, 170, 91, 64, 8),
      Item(ORVA_ATOM_EDIT, "", IDC_COPIES, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 236, 89, 34, 14),
      Item(ORVA_ATOM_BUTTON, "C&ollate", IDC_COLLATE, BS_AUTOCHECKBOX | WS_TABSTOP, 170, 110, 60, 10)};
    t.items.insert(t.items.end(), more.begin(), more.end());
  }
  // Six units below the last box: the printer box ends at 4 + 68 = 72, the print range at 76 + 68
  // = 144.
  short y = setup ? 78 : 150;
  t.items.push_back(
    Item(ORVA_ATOM_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 173, y, 50, 14));
  t.items.push_back(Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP, 227, y, 50, 14));
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, ppd->hwndOwner, Proc, (LPARAM)&s, TRUE);
  if (!hDlg) return FALSE;
  // Cancelling and a failed creation both give FALSE to the caller.
  return OrvaRunModalDialog(hDlg, ppd->hwndOwner, nullptr) == IDOK;
}
