// TrackPopupMenu: returning the chosen item, posting it, and cancelling.
#include "MenuTestSupport.h"

#include <unistd.h>

using namespace menutest;

namespace {

// Supplies an owner window and a pop-up with One (command 11) at position 0, Two (12, checked) at
// 1, a separator at 2 and Three (13, greyed) at 3. TrackPopupMenu does not return until the menu
// closes, so each test sets its script first.
class PopupMenuTest : public MenuTest {
 protected:
  void SetUp() override
  {
    MenuTest::SetUp();
    owner = CreateWindowExA(0, "AfxFrameOrView", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                            nullptr, nullptr, nullptr, nullptr);
    // Creation fails while no class of that name is registered. PreCreateWindow then registers the
    // framework's class and, as cs starts out zeroed, fills in lpszClass, which the second attempt
    // uses. The probe itself never gets a window.
    if (!owner) {
      CFrameWnd probe;  // registers the framework's frame class
      CREATESTRUCT cs = {};
      probe.PreCreateWindow(cs);
      owner = CreateWindowExA(0, cs.lpszClass, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    }
    ASSERT_TRUE(owner);
    popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 11, "&One");
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 12, "&Two");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 13, "T&hree");
  }
  void TearDown() override
  {
    // The pop-up is attached to no window, so destroying the owner would not free it. The owner is
    // not the application's main window either, so the inherited TearDown would leave it open.
    DestroyMenu(popup);
    DestroyWindow(owner);
    MenuTest::TearDown();
  }

  HWND owner = nullptr;
  HMENU popup = nullptr;
};

TEST_F(PopupMenuTest, ReturnCmdGivesTheClickedItemAndSendsNothing)
{
  SetMenuScript([&](int step) {
    // Position 1 is Two, whose command 12 becomes the return value because of TPM_RETURNCMD.
    if (step == 0) ClickPopupItem(popup, 1);
  });
  BOOL r = TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner, nullptr);
  EXPECT_EQ(12, r);
  MSG msg;
  // PM_NOREMOVE only looks: no WM_COMMAND may be waiting for the owner, since the choice was
  // already returned.
  EXPECT_FALSE(PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  EXPECT_EQ(nullptr, OrvaFindMenuWindow(popup));
}

TEST_F(PopupMenuTest, WithoutReturnCmdTheCommandIsPosted)
{
  SetMenuScript([&](int step) {
    if (step == 0) ClickPopupItem(popup, 0);
  });
  // Without TPM_RETURNCMD the result only tells success; the command itself waits in the owner's
  // queue.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 100, 100, 0, owner, nullptr));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // The low word holds the command, 11 for One. The high word is 0 for a menu; an accelerator
  // would put 1 there.
  EXPECT_EQ(11u, LOWORD(msg.wParam));
  EXPECT_EQ(0u, HIWORD(msg.wParam));
}

TEST_F(PopupMenuTest, CancelAndGreyedItemsReturnZero)
{
  // Ways to leave the menu without a choice. With TPM_RETURNCMD they all give 0.
  struct Case {
    const char* name;
    std::function<void(int)> script;
  } cases[] = {
    {"Escape", [](int) { OrvaPressKey(VK_ESCAPE); }},
    {"click outside", [](int) { OrvaClick(700, 550); }},
    {"greyed item, then Escape",
     [&](int step) {
       // Clicking the greyed item leaves the menu waiting, so the script is called again with step
       // 1 and Escape closes it.
       if (step == 0)
         ClickPopupItem(popup, 3);
       else
         OrvaPressKey(VK_ESCAPE);
     }},
    {"right button without TPM_RIGHTBUTTON, then Escape",
     [&](int step) {
       if (step == 0) {
         RECT rc;
         GetMenuItemRect(nullptr, popup, 0, &rc);
         // The flags in the loop below lack TPM_RIGHTBUTTON, so the right button cannot choose
         // One, though One is enabled.
         OrvaClick(Center(rc).x, Center(rc).y, VK_RBUTTON);
       } else {
         OrvaPressKey(VK_ESCAPE);
       }
     }},
    {"no input on a headless screen", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also sets the step counter back to 0, so each case starts at its first step. The last case
    // passes an empty script, which removes the idle hook, and the menu has to end by itself.
    SetMenuScript(c.script);
    EXPECT_EQ(0, TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr));
    EXPECT_EQ(nullptr, OrvaFindMenuWindow(popup));
  }
}

TEST_F(PopupMenuTest, KeyboardAndAlignment)
{
  // Down skips the separator and the mnemonic of a greyed item does nothing.
  SetMenuScript([&](int step) {
    if (step == 0) {
      RECT rc;
      // The window exists only while the menu is open, so its edges are measured inside the
      // script. They are compared with the point 300, 200 passed to TrackPopupMenu.
      GetWindowRect(OrvaFindMenuWindow(popup), &rc);
      EXPECT_EQ(300, rc.right) << "TPM_RIGHTALIGN puts the right edge at x";
      EXPECT_EQ(200, rc.bottom) << "TPM_BOTTOMALIGN puts the bottom edge at y";
      // The first Down selects One, the second Two, and Return chooses it, which gives 12.
      for (UINT vk : {VK_DOWN, VK_DOWN, VK_RETURN}) OrvaPressKey(vk);
    }
  });
  EXPECT_EQ(
    12, TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 200, 0, owner, nullptr));
}

// These are globals because a window procedure is a plain function and cannot capture a test's
// locals. Tests clear g_seen before they record.
std::vector<std::pair<UINT, WPARAM>> g_seen;
WNDPROC g_oldProc = nullptr;
HWND g_helpItem = nullptr;

// Records the menu, context menu and help messages in order of arrival, then passes every message
// to the procedure it replaced, so the owner behaves as before.
LRESULT CALLBACK SpyProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ENTERMENULOOP || msg == WM_EXITMENULOOP || msg == WM_INITMENU || msg == WM_INITMENUPOPUP ||
      msg == WM_MENUSELECT || msg == WM_CONTEXTMENU)
    g_seen.emplace_back(msg, msg == WM_MENUSELECT || msg == WM_CONTEXTMENU ? wParam : 0);
  if (msg == WM_HELP) {
    const HELPINFO* pInfo = (const HELPINFO*)lParam;
    g_seen.emplace_back(msg, pInfo->iContextType);
    g_helpItem = (HWND)pInfo->hItemHandle;
  }
  return CallWindowProcA(g_oldProc, h, msg, wParam, lParam);
}

TEST_F(PopupMenuTest, F1AsksForHelpOnTheMenuItemOrGoesUpFromAChildWindow)
{
  g_seen.clear();
  g_oldProc = (WNDPROC)SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)SpyProc);
  BOOL bOpenAfterF1 = FALSE;
  SetMenuScript([&](int step) {
    if (step == 0) {
      // Selects One first, so that F1 has an item to ask about.
      OrvaPressKey(VK_DOWN);
      OrvaPressKey(VK_F1);
    } else {
      // A second wait comes only if F1 left the menu open; otherwise the flag stays FALSE and the
      // check after tracking fails.
      bOpenAfterF1 = OrvaFindMenuWindow(popup) != nullptr;
      OrvaPressKey(VK_ESCAPE);
    }
  });
  EXPECT_EQ(0, TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr));
  // Picks the context types of the WM_HELP entries out of the log, so the other menu messages do
  // not disturb the comparison.
  auto helps = [] {
    std::vector<WPARAM> kinds;
    for (auto& seen : g_seen)
      if (seen.first == WM_HELP) kinds.push_back(seen.second);
    return kinds;
  };
  EXPECT_EQ(helps(), std::vector<WPARAM>{HELPINFO_MENUITEM});
  EXPECT_TRUE(bOpenAfterF1);

  // F1 in a plain child window reaches its top-level parent, naming the child.
  WNDCLASSA wc = {};
  // DefWindowProc passes WM_HELP on to the parent, which is how the help request gets from this
  // child to the owner.
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "HelpTestChild";
  RegisterClassA(&wc);
  HWND child = CreateWindowExA(0, "HelpTestChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(child);
  // Drops the menu's help request, so that the second check sees only the one from the child.
  g_seen.clear();
  SetFocus(child);
  OrvaPressKey(VK_F1);
  OrvaRunUntilIdle();
  // The old procedure goes back before the child and the owner are destroyed, so the spy is out of
  // the way by then.
  SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)g_oldProc);
  EXPECT_EQ(helps(), std::vector<WPARAM>{HELPINFO_WINDOW});
  // The owner receives the message, but hItemHandle still names the child that had the focus.
  EXPECT_EQ(g_helpItem, child);
  DestroyWindow(child);
}

TEST_F(PopupMenuTest, OwnerIsToldOfTheMenuAndTheSelection)
{
  g_seen.clear();
  g_oldProc = (WNDPROC)SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)SpyProc);
  SetMenuScript([&](int step) {
    if (step == 0) {
      RECT rc;
      GetMenuItemRect(nullptr, popup, 1, &rc);
      // Only moves the mouse, which highlights Two without choosing it, so the menu waits again
      // and Escape can close it.
      OrvaInjectMouseMove(Center(rc).x, Center(rc).y);
    } else {
      OrvaPressKey(VK_ESCAPE);
    }
  });
  TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
  SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)g_oldProc);
  // The first WM_MENUSELECT carries command 12 with the flags of a highlighted, checked item. The
  // second, with item 0 and flags 0xFFFF, says that the menu has closed.
  std::vector<std::pair<UINT, WPARAM>> expected = {{WM_INITMENU, 0},
                                                   {WM_INITMENUPOPUP, 0},
                                                   {WM_ENTERMENULOOP, 0},
                                                   {WM_MENUSELECT, MAKEWPARAM(12, MF_HILITE | MF_CHECKED)},
                                                   {WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF)},
                                                   {WM_EXITMENULOOP, 0}};
  EXPECT_EQ(expected, g_seen);
}

TEST_F(PopupMenuTest, RightClickInAChildAsksItsParentForAContextMenu)
{
  HWND child =
    CreateWindowExA(0, "#32768", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  g_seen.clear();
  g_oldProc = (WNDPROC)SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)SpyProc);
  POINT p = OrvaClientCenter(child);
  OrvaClick(p.x, p.y, VK_RBUTTON);
  OrvaRunUntilIdle();
  SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)g_oldProc);
  // Exactly one message may arrive. The owner gets it as the parent, and wParam holds the window
  // that was clicked, the child.
  ASSERT_EQ(1u, g_seen.size());
  EXPECT_EQ(UINT(WM_CONTEXTMENU), g_seen[0].first);
  EXPECT_EQ((WPARAM)child, g_seen[0].second);
}

TEST(MenuItems, ChangesByCommandAndPosition)
{
  HMENU bar = CreateMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 5, "Five");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)sub, "&Sub");
  AppendMenuA(bar, MF_STRING, 7, "Seven");
  // By command, the search goes into pop-ups.
  EXPECT_EQ(DWORD(MF_UNCHECKED), CheckMenuItem(bar, 5, MF_BYCOMMAND | MF_CHECKED));
  // The item was named through the bar, but the mark is on the entry inside the pop-up.
  EXPECT_EQ(UINT(MF_CHECKED), GetMenuState(sub, 0, MF_BYPOSITION));
  // EnableMenuItem returns the state before the call, so greying reports enabled and enabling
  // again reports greyed.
  EXPECT_EQ(MF_ENABLED, EnableMenuItem(bar, 5, MF_BYCOMMAND | MF_GRAYED));
  EXPECT_EQ(MF_GRAYED, EnableMenuItem(bar, 5, MF_BYCOMMAND | MF_ENABLED));
  // For a pop-up the high byte of the state is its number of items; here one, hence 1 << 8.
  EXPECT_EQ(UINT(MF_POPUP | (1 << 8)), GetMenuState(bar, 0, MF_BYPOSITION));
  // A pop-up has no command ID, so -1 is returned. CheckMenuItem below uses the same value for a
  // command it cannot find.
  EXPECT_EQ(UINT(-1), GetMenuItemID(bar, 0));
  EXPECT_EQ(7u, GetMenuItemID(bar, 1));
  EXPECT_EQ(DWORD(-1), CheckMenuItem(bar, 99, MF_BYCOMMAND | MF_CHECKED));
  EXPECT_FALSE(DeleteMenu(bar, 9, MF_BYPOSITION));
  // Insert before a command, modify, remove.
  EXPECT_TRUE(InsertMenuA(bar, 7, MF_BYCOMMAND | MF_STRING, 6, "Six"));
  // Six goes in before Seven: the bar now holds Sub, Six and Seven at positions 0 to 2.
  EXPECT_EQ(6u, GetMenuItemID(bar, 1));
  // Replaces the ID as well as the text, so from here on the item is found as 66, not 6.
  EXPECT_TRUE(ModifyMenuA(bar, 6, MF_BYCOMMAND | MF_STRING, 66, "Sixty-six"));
  char text[32];
  GetMenuStringA(bar, 66, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ("Sixty-six", text);
  // Only detaches the pop-up, so the same handle can be inserted again below. DeleteMenu then
  // destroys it together with its entry.
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub)) << "RemoveMenu leaves the pop-up alive";
  EXPECT_TRUE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)sub, "&Sub"));
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub)) << "DeleteMenu destroys it";
  // Sixty-six and Seven are left.
  EXPECT_EQ(2, GetMenuItemCount(bar));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
}

TEST(MenuItems, LoadByNameOrIdAndAcceleratorTables)
{
  // This test has no fixture, so MenuTest::SetUp does not run for it and it must register the
  // resources itself. The flag is local to this test.
  static bool registered = false;
  if (!registered) {
    OrvaRegisterResources_menus();
    registered = true;
  }
  HMENU m = LoadMenuA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(129));
  ASSERT_TRUE(m);
  EXPECT_EQ(4, GetMenuItemCount(m));
  DestroyMenu(m);
  EXPECT_EQ(nullptr, LoadMenuA(OrvaGetInstanceHandle(), "NO_SUCH_MENU"));
  HACCEL a = LoadAcceleratorsA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(128));
  ASSERT_TRUE(a);
  // With no destination the function only returns the number of entries; the second call copies
  // them.
  EXPECT_EQ(4, CopyAcceleratorTableA(a, nullptr, 0));
  ACCEL entries[4];
  ASSERT_EQ(4, CopyAcceleratorTableA(a, entries, 4));
  // FNOINVERT only affects highlighting in the menu bar, so it is masked out. The fourth entry is
  // Shift+F2.
  EXPECT_EQ(FVIRTKEY | FSHIFT, entries[3].fVirt & ~FNOINVERT);
  EXPECT_EQ(VK_F2, entries[3].key);
  EXPECT_TRUE(DestroyAcceleratorTable(a));
  ACCEL own[] = {{FVIRTKEY | FCONTROL, 'Q', 77}};
  HACCEL b = CreateAcceleratorTableA(own, 1);
  EXPECT_EQ(1, CopyAcceleratorTableA(b, nullptr, 0));
  DestroyAcceleratorTable(b);
}

}  // namespace

TEST_F(PopupMenuTest, PopupIsAsWideAsTheClassicLayoutOfItsTexts)
{
  // The expected sizes depend on the metrics of this font, so the test is skipped where the file
  // cannot be read.
  if (access("/usr/share/wine/fonts/sserife.fon", R_OK) != 0) GTEST_SKIP() << "fonts-wine is not installed";
  // The wave window's restoration menu ("\a" in a script is "\b"): 125 pixels wide, rows 17 high.
  HMENU menu = CreatePopupMenu(), sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 30, "&Signal");
  // The items share an ID because none is ever chosen; only their texts matter for the layout.
  for (const char* text : {"De&Click\bF2", "Re&Touch \bF3", "De&Hiss    \bF4", "De&Noise\bF5",
                           "Noise&Print \bCtrl+F5", "DeH&um", "&Duplicate"})
    AppendMenuA(menu, MF_STRING, 20, text);
  AppendMenuA(menu, MF_POPUP, (UINT_PTR)sub, "T&est");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (const char* text : {"&MyFilter", "Filter &builder", "&Real-time"})
    AppendMenuA(menu, MF_STRING, 21, text);
  RECT box = {}, row = {};
  SetMenuScript([&](int step) {
    // Both rectangles must be read while the menu is open. Escape then ends the tracking, so they
    // are filled in by the time TrackPopupMenu returns.
    if (step != 0) return;
    GetWindowRect(OrvaFindMenuWindow(menu), &box);
    GetMenuItemRect(nullptr, menu, 0, &row);
    OrvaPressKey(VK_ESCAPE);
  });
  TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
  EXPECT_EQ(box.right - box.left, 125);
  EXPECT_EQ(row.bottom - row.top, 17);
  // Destroys the attached pop-up sub as well.
  DestroyMenu(menu);
}
