// A scene of the classic look: a dialog with the standard and common controls, and an MDI frame with
// two children and an open menu. Written to classic-scene.png in the test's temporary folder.
#include "UiTest.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/Dialog.h"
#include "platform/user/Mdi.h"
#include "platform/user/Menu.h"

#include <cstdio>
#include <string>

using ClassicSceneTest = UiTest;

namespace {

// The order of the items matters for the up-down control: UDS_AUTOBUDDY takes the window just
// before it as its buddy, so item 108 must directly follow edit 107. Its size is zero because
// UDS_ALIGNRIGHT places it against the right edge of that edit. The test fills the controls
// through ids 102 to 111; the label has -1 because nothing looks it up.
OrvaDialogTemplate SceneDialog()
{
  OrvaDialogTemplate t = TemplateDialog(200, 150, "Controls");
  t.items = {
    TemplateItem("Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 143, 7, 50, 14),
    TemplateItem("Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 143, 24, 50, 14),
    TemplateItem("Static", "&Name:", SS_LEFT, -1, 7, 9, 30, 8),
    TemplateItem("Edit", "RESULT.WAV", ES_AUTOHSCROLL | WS_TABSTOP, 101, 40, 7, 95, 14, WS_EX_CLIENTEDGE),
    TemplateItem("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 102, 7, 26, 60, 60),
    TemplateItem("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 103, 75, 26, 60, 60),
    TemplateItem("ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 104, 7, 44, 60, 40, WS_EX_CLIENTEDGE),
    TemplateItem("Button", "Check", BS_AUTOCHECKBOX | WS_TABSTOP, 105, 75, 44, 60, 10),
    TemplateItem("Button", "Radio", BS_AUTORADIOBUTTON | WS_TABSTOP, 106, 75, 56, 60, 10),
    TemplateItem("Edit", "5", ES_AUTOHSCROLL | WS_TABSTOP, 107, 75, 70, 30, 14, WS_EX_CLIENTEDGE),
    TemplateItem(UPDOWN_CLASS, "", UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 108, 0, 0, 0, 0),
    TemplateItem("ScrollBar", "", SBS_HORZ, 109, 7, 90, 128, 10),
    TemplateItem(TRACKBAR_CLASS, "", TBS_AUTOTICKS | WS_TABSTOP, 110, 7, 104, 128, 20),
    TemplateItem(PROGRESS_CLASS, "", 0, 111, 7, 128, 128, 10),
  };
  return t;
}

// DefFrameProcA needs the MDI client beside the frame, and the test stores it as the "client"
// property once the client exists. Messages sent while the frame is still being created find no
// property and pass null.
LRESULT CALLBACK SceneFrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  HWND client = GetPropA(h, "client") ? (HWND)GetPropA(h, "client") : nullptr;
  return DefFrameProcA(h, client, msg, wParam, lParam);
}

LRESULT CALLBACK SceneChildProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return DefMDIChildProcA(h, msg, wParam, lParam);
}

// Called when a modal loop, here the menu's, runs out of input. It saves the screen while the menu
// is still open, then queues the keys that let the loop end. A failed save prints nothing and does
// not fail the test.
void IdleSavesAndCloses(int, HWND)
{
  std::string path = ::testing::TempDir() + "classic-scene.png";
  if (OrvaSaveScreen(path.c_str())) std::printf("The scene is in %s\n", path.c_str());
  // The hook removes itself first, so that it does not save and press the keys again at the next
  // idle moment.
  OrvaSetModalIdleProc(nullptr);
  // Two presses are needed: the first closes the File popup and leaves its title selected on the
  // bar, the second leaves the menu bar.
  OrvaPressKey(VK_ESCAPE);
  OrvaPressKey(VK_ESCAPE);
}

}  // namespace

TEST_F(ClassicSceneTest, DialogAndMdiFrameWithAnOpenMenu)
{
  // The dialog goes on the left from x 10; the frame covers x 420 to 980 and y 10 to 430, which
  // fits the 1000 x 520 screen.
  OrvaStartHeadless(1000, 520);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SceneFrameProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour stands in for a brush as its index plus one, so that index 0 is not taken for
  // a null brush.
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.lpszClassName = "SceneFrame";
  RegisterClassA(&wc);
  // The same structure serves the second class, so the children keep the cursor and the icon set
  // above.
  wc.lpfnWndProc = SceneChildProc;
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
  wc.lpszClassName = "SceneChild";
  RegisterClassA(&wc);

  HMENU bar = CreateMenu(), file = CreatePopupMenu(), window = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 1, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_STRING | MF_CHECKED, 2, "&Auto group");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 3, "&Save");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "&Recent");
  AppendMenuA(file, MF_STRING, 4, "E&xit");
  AppendMenuA(window, MF_STRING, 5, "&Cascade");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "&Edit");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)window, "&Window");
  HWND frame = CreateWindowExA(0, "SceneFrame", "OrvaPro 98", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 420, 10, 560,
                               420, nullptr, bar, nullptr, nullptr);
  ASSERT_TRUE(frame);
  // The client lists its children at the end of the Window menu, with command ids counting up from
  // 0xFF00. These must stay clear of the menu's own commands, 1 to 5.
  CLIENTCREATESTRUCT ccs = {window, 0xFF00};
  RECT rc;
  GetClientRect(frame, &rc);
  HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0,
                                rc.right, rc.bottom, frame, nullptr, nullptr, &ccs);
  ASSERT_TRUE(client);
  SetPropA(frame, "client", client);
  HWND take1 = CreateMDIWindowA("SceneChild", "TAKE1.WAV", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                                10, 10, 300, 200, client, nullptr, 0);
  ASSERT_TRUE(take1);
  // A page of 25 in the 100 positions 0 to 99 gives a thumb of a quarter of the track. The highest
  // reachable position is 99 - 25 + 1 = 75, so 30 is kept as it is.
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 30, 0};
  SetScrollInfo(take1, SB_VERT, &si, TRUE);
  SetScrollInfo(take1, SB_HORZ, &si, TRUE);
  HWND take2 = CreateMDIWindowA("SceneChild", "TAKE2.WAV", WS_CHILD | WS_VISIBLE, 180, 120, 300, 200, client,
                                nullptr, 0);
  ASSERT_TRUE(take2);

  HWND dlg = OrvaCreateDialogFromTemplate(nullptr, SceneDialog(), nullptr, nullptr, 0, FALSE);
  ASSERT_TRUE(dlg);
  // SWP_NOSIZE keeps the size that came from the template; the two zeros are ignored.
  SetWindowPos(dlg, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND list = GetDlgItem(dlg, 104);
  for (const char* s : {"Hiss", "Crackle", "Clicks", "Hum", "Rumble", "Wow", "Flutter"})
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  for (int id : {102, 103}) {
    SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM) "Hiss");
    SendDlgItemMessageA(dlg, id, CB_SETCURSEL, 0, 0);
  }
  CheckDlgButton(dlg, 105, BST_CHECKED);
  CheckDlgButton(dlg, 106, BST_CHECKED);
  SendDlgItemMessageA(dlg, 109, SBM_SETRANGE, 0, 100);
  // A scroll bar takes the position in wParam and the redraw flag in lParam; the trackbar below
  // takes them the other way round.
  SendDlgItemMessageA(dlg, 109, SBM_SETPOS, 30, TRUE);
  SendDlgItemMessageA(dlg, 110, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendDlgItemMessageA(dlg, 110, TBM_SETPOS, TRUE, 4);
  // The progress bar keeps its default range of 0 to 100, so this fills 60 percent.
  SendDlgItemMessageA(dlg, 111, PBM_SETPOS, 60, 0);
  OrvaRunUntilIdle();

  // The File menu of the frame, opened by a click; the picture is taken while it waits for input.
  SetActiveWindow(frame);
  OrvaRunUntilIdle();
  RECT item;
  // For a menu bar the rectangle is in screen coordinates, so its centre can be clicked without
  // conversion.
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &item));
  // Set just before the click, so that the earlier idle runs cannot trigger the picture.
  OrvaSetModalIdleProc(IdleSavesAndCloses);
  OrvaClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  OrvaRunUntilIdle();
  // Clears the hook even if the menu did not open and the hook never ran, so that it cannot fire
  // in a later test.
  OrvaSetModalIdleProc(nullptr);
  DestroyWindow(dlg);
  // Takes the MDI client, both children and the attached menu bar with its popups along.
  DestroyWindow(frame);
}
