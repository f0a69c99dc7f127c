// The colour dialog's window: 48 basic colours and the caller's 16 custom colours as swatches, and
// the panel that defines custom colours (red, green and blue values, a preview and "Add to Custom
// Colors"), opened by "Define Custom Colors >>" or at once with CC_FULLOPEN.
#include "platform/user/CommDlg.h"
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Controls.h"

#include <algorithm>

namespace {

using commdlg::Item;

#define IDC_MIX 719
// Red, green and blue must stay consecutive, because the template builds the edit fields with
// IDC_RED + i.
#define IDC_RED 706
#define IDC_GREEN 707
#define IDC_BLUE 708
#define IDC_ADD 712
#define IDC_PREVIEW 709
#define IDC_BASIC 0x1000   // + 0..47
// Must stay above the ids of the basic swatches: the Add command takes any selection from here up
// as a custom box.
#define IDC_CUSTOM 0x1100  // + 0..15

// The basic colours, row by row (0xRRGGBB).
const DWORD kBasic[48] = {0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
                          0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
                          0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
                          0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
                          0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
                          0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF};

COLORREF BasicColor(int i)
{
  DWORD v = kBasic[i];
  // The table holds red in the high byte but a COLORREF holds it in the low one: 0xFF8000 becomes
  // RGB(255, 128, 0), which is 0x000080FF.
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// In dialog units. The panel's controls start at x = 156, beyond the collapsed width, so they stay
// out of view until OpenPanel widens the window.
const short kCollapsedWidth = 150, kFullWidth = 300, kHeight = 176;

// Lives on the stack of OrvaChooseColorWindow for as long as the modal dialog runs. The colours
// here are working copies that reach the caller only on OK.
struct State {
  LPCHOOSECOLORA cc;
  COLORREF color;
  COLORREF custom[16];
  int selected;  // the swatch's control id, 0 for none
  int nextCustom;
  // True while ShowValues writes the edit fields, so their EN_CHANGE is not taken for typing.
  bool updating;
};

// Takes swatch ids only: whatever is not a custom id is used as an index into the basic table
// without a range check.
COLORREF SwatchColor(State* s, int id)
{
  if (id >= IDC_CUSTOM && id < IDC_CUSTOM + 16) return s->custom[id - IDC_CUSTOM];
  return BasicColor(id - IDC_BASIC);
}

void ShowValues(HWND hDlg, State* s)
{
  // Without this, going from 10, 20, 30 to 200, 100, 50 would fail after the first field: its
  // EN_CHANGE would set the colour to 200, 20, 30, and the old green and blue would be written
  // back.
  s->updating = true;
  SetDlgItemInt(hDlg, IDC_RED, GetRValue(s->color), FALSE);
  SetDlgItemInt(hDlg, IDC_GREEN, GetGValue(s->color), FALSE);
  SetDlgItemInt(hDlg, IDC_BLUE, GetBValue(s->color), FALSE);
  s->updating = false;
  InvalidateRect(GetDlgItem(hDlg, IDC_PREVIEW), nullptr, TRUE);
}

void Select(HWND hDlg, State* s, int id)
{
  int old = s->selected;
  s->selected = id;
  // The old swatch is repainted to lose its black frame.
  if (old) InvalidateRect(GetDlgItem(hDlg, old), nullptr, TRUE);
  if (id) {
    InvalidateRect(GetDlgItem(hDlg, id), nullptr, TRUE);
    s->color = SwatchColor(s, id);
  }
  ShowValues(hDlg, s);
}

void OpenPanel(HWND hDlg)
{
  RECT rc = {0, 0, kFullWidth, kHeight};
  MapDialogRect(hDlg, &rc);
  // Turns the client size into a window size with caption and borders; left and top become
  // negative, so the size below is taken as a difference.
  AdjustWindowRectEx(&rc, GetWindowLongA(hDlg, GWL_STYLE), FALSE, GetWindowLongA(hDlg, GWL_EXSTYLE));
  SetWindowPos(hDlg, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);
  // The panel only opens; nothing here closes it again, so its button has no more use.
  EnableWindow(GetDlgItem(hDlg, IDC_MIX), FALSE);
}

void DrawSwatch(State* s, const DRAWITEMSTRUCT* di)
{
  RECT rc = di->rcItem;
  // Clearing the whole cell first removes a frame or focus rectangle left from an earlier state.
  FillRect(di->hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
  bool selected = int(di->CtlID) == s->selected;
  if (selected) FrameRect(di->hDC, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&rc, -2, -2);
  DrawEdge(di->hDC, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // The preview shows the working colour and must be singled out here, since its id is no swatch
  // id.
  COLORREF c = int(di->CtlID) == IDC_PREVIEW ? s->color : SwatchColor(s, int(di->CtlID));
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(di->hDC, &rc, brush);
  DeleteObject(brush);
  if (di->itemState & ODS_FOCUS) {
    RECT focus = di->rcItem;
    DrawFocusRect(di->hDC, &focus);
  }
}

INT_PTR CALLBACK Proc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto* s = (State*)commdlg::DialogState(hDlg, msg, lParam);
  switch (msg) {
    case WM_INITDIALOG: {
      // The loops stop at the first match, basic before custom. 0x400040 stands in the table
      // twice, at 38 and 46, and 38 is selected.
      for (int id = IDC_BASIC; id < IDC_BASIC + 48 && !s->selected; ++id)
        if (SwatchColor(s, id) == s->color) s->selected = id;
      for (int id = IDC_CUSTOM; id < IDC_CUSTOM + 16 && !s->selected; ++id)
        if (SwatchColor(s, id) == s->color) s->selected = id;
      ShowValues(hDlg, s);
      if (s->cc->Flags & CC_PREVENTFULLOPEN) EnableWindow(GetDlgItem(hDlg, IDC_MIX), FALSE);
      // CC_PREVENTFULLOPEN wins when both flags are set.
      if ((s->cc->Flags & CC_FULLOPEN) && !(s->cc->Flags & CC_PREVENTFULLOPEN)) OpenPanel(hDlg);
      // Comes after the possible widening, so the final size is centred.
      commdlg::CentreOverOwner(hDlg);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (s) DrawSwatch(s, (const DRAWITEMSTRUCT*)lParam);
      return TRUE;
    case WM_COMMAND: {
      if (!s) return FALSE;
      int id = LOWORD(wParam);
      if ((id >= IDC_BASIC && id < IDC_BASIC + 48) || (id >= IDC_CUSTOM && id < IDC_CUSTOM + 16)) {
        Select(hDlg, s, id);
        // Posted, not handled here, so the button's notification finishes before the dialog ends.
        if (HIWORD(wParam) == BN_DOUBLECLICKED) PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        return TRUE;
      }
      switch (id) {
        case IDC_RED:
        case IDC_GREEN:
        case IDC_BLUE:
          if (HIWORD(wParam) == EN_CHANGE && !s->updating) {
            auto value = [&](int item) {
              // Limited before the cast, which would otherwise turn 300 into 44; an empty field
              // reads as 0.
              return BYTE(std::min<UINT>(255, GetDlgItemInt(hDlg, item, nullptr, FALSE)));
            };
            s->color = RGB(value(IDC_RED), value(IDC_GREEN), value(IDC_BLUE));
            int old = s->selected;
            // A typed colour belongs to no swatch, so the next Add goes to the box in turn.
            s->selected = 0;
            if (old) InvalidateRect(GetDlgItem(hDlg, old), nullptr, TRUE);
            InvalidateRect(GetDlgItem(hDlg, IDC_PREVIEW), nullptr, TRUE);
          }
          return TRUE;
        case IDC_MIX:
          OpenPanel(hDlg);
          return TRUE;
        case IDC_ADD: {
          // Into the selected custom box, else the next one in turn.
          int box = s->selected >= IDC_CUSTOM ? s->selected - IDC_CUSTOM : s->nextCustom;
          s->custom[box] = s->color;
          // Wraps after the last box: 15 is followed by 0.
          s->nextCustom = (box + 1) % 16;
          // The filled box becomes the selection, so pressing Add again overwrites it until
          // another swatch is chosen or a value is typed.
          Select(hDlg, s, IDC_CUSTOM + box);
          return TRUE;
        }
        case IDOK:
          EndDialog(hDlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(hDlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL OrvaChooseColorWindow(LPCHOOSECOLORA pcc, COLORREF* pColor)
{
  State s = {pcc, *pColor, {}, 0, 0, false};
  // Without a caller's array the custom boxes start out white.
  for (int i = 0; i < 16; ++i) s.custom[i] = pcc->lpCustColors ? pcc->lpCustColors[i] : RGB(255, 255, 255);
  OrvaDialogTemplate t = commdlg::Frame("Color", kCollapsedWidth, kHeight);
  t.items.push_back(Item(ORVA_ATOM_STATIC, "&Basic colors:", DWORD(-1), SS_LEFT, 4, 4, 140, 8));
  // Eight swatches a row, 18 units apart and 14 down: number 13 is column 5, row 1, at x = 94, y =
  // 28. Only the first has WS_GROUP and WS_TABSTOP, so the arrow keys move within the grid as one
  // group.
  for (int i = 0; i < 48; ++i)
    t.items.push_back(Item(ORVA_ATOM_BUTTON, "", IDC_BASIC + i,
                           BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0), short(4 + (i % 8) * 18),
                           short(14 + (i / 8) * 14), 16, 13));
  t.items.push_back(Item(ORVA_ATOM_STATIC, "&Custom colors:", DWORD(-1), SS_LEFT, 4, 100, 140, 8));
  for (int i = 0; i < 16; ++i)
    t.items.push_back(Item(ORVA_ATOM_BUTTON, "", IDC_CUSTOM + i,
                           BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0), short(4 + (i % 8) * 18),
                           short(110 + (i / 8) * 14), 16, 13));
  t.items.push_back(
    Item(ORVA_ATOM_BUTTON, "&Define Custom Colors >>", IDC_MIX, WS_TABSTOP | WS_GROUP, 4, 140, 140, 14));
  t.items.push_back(
    Item(ORVA_ATOM_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 4, 158, 50, 14));
  t.items.push_back(Item(ORVA_ATOM_BUTTON, "Cancel", IDCANCEL, WS_TABSTOP, 58, 158, 50, 14));
  // The panel that defines custom colours, shown when the dialog opens out.
  t.items.push_back(Item(ORVA_ATOM_BUTTON, "", IDC_PREVIEW, BS_OWNERDRAW | WS_DISABLED, 156, 14, 60, 42));
  t.items.push_back(Item(ORVA_ATOM_STATIC, "Color|Solid", DWORD(-1), SS_LEFT, 156, 58, 60, 8));
  const char* labels[3] = {"&Red:", "&Green:", "Bl&ue:"};
  for (int i = 0; i < 3; ++i) {
    // Each label comes right before its edit field, because a static's mnemonic moves the focus to
    // the next control.
    t.items.push_back(Item(ORVA_ATOM_STATIC, labels[i], DWORD(-1), SS_RIGHT, 222, short(16 + i * 18), 30, 8));
    t.items.push_back(Item(ORVA_ATOM_EDIT, "", DWORD(IDC_RED + i),
                           ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 256, short(14 + i * 18), 36, 14));
  }
  t.items.push_back(
    Item(ORVA_ATOM_BUTTON, "&Add to Custom Colors", IDC_ADD, WS_TABSTOP | WS_GROUP, 156, 140, 136, 14));
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, pcc->hwndOwner, Proc, (LPARAM)&s, TRUE);
  if (!hDlg) return FALSE;
  // Any other result returns before the caller's colour and custom array are written, so Cancel
  // also drops custom colours added in the dialog.
  if (OrvaRunModalDialog(hDlg, pcc->hwndOwner, nullptr) != IDOK) return FALSE;
  *pColor = s.color;
  if (pcc->lpCustColors)
    for (int i = 0; i < 16; ++i) pcc->lpCustColors[i] = s.custom[i];
  return TRUE;
}
