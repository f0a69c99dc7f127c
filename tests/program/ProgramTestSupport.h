// The program as its entry point builds it (every command target linked), driven only by the
// injected mouse and keys: the frame's menus opened by clicks on the bar, items chosen by clicks,
// and the files on disk hashed before and after.
#pragma once

#include "dialogs/DialogCommands.h"
#include "filterbuilder/FilterBuilderCommands.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Menu.h"
#include "tests/filterbuilder/CanvasSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tools/ToolCommands.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace program_test {

// The control with the focus (a drop-down combo box for its edit field), and its id.
inline HWND FocusControl()
{
  HWND hFocus = ::GetFocus();
  char cls[32] = "";
  if (HWND hParent = ::GetParent(hFocus);
      hParent && ::GetClassNameA(hParent, cls, sizeof cls) && strcasecmp(cls, WC_COMBOBOX) == 0)
    hFocus = hParent;
  return hFocus;
}

inline int FocusId()
{
  return ::GetDlgCtrlID(FocusControl());
}

// The wait status of a child process once it has ended; -1 when it has not ended within nTenths
// tenths of a second (it is killed then).
inline int WaitForChild(pid_t child, int nTenths)
{
  int status = -1;
  for (int n = 0; n < nTenths; ++n) {
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    ::usleep(100000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

// A hash of a file's bytes (0 when it cannot be read).
inline uint64_t HashOf(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  uint64_t h = 1469598103934665603ULL;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ uint8_t(buf[i])) * 1099511628211ULL;
    if (!in) break;
  }
  return h;
}

// A click on the upper (bUp) or the lower arrow of an up-down control.
inline void ClickSpinArrow(HWND hSpin, BOOL bUp)
{
  RECT rc;
  ::GetClientRect(hSpin, &rc);
  POINT pt{rc.right / 2, bUp ? rc.bottom / 4 : 3 * rc.bottom / 4};
  ::ClientToScreen(hSpin, &pt);
  OrvaClick(pt.x, pt.y);
}

// Drives one item of a menu: the path holds the positions from the bar down to the item. While the
// menu waits for input, the next pop-up on the path is opened by a click on its row; the item's
// state is read as the user sees it, and it is clicked when enabled, else the menu is left with
// Escape.
struct MenuDrive {
  static inline std::vector<int> path;
  static inline UINT nID = 0;  // when set, the item is found by its id in the open pop-up (the
                               // File menu inserts its recent files only when it opens)
  static inline HMENU hBar = nullptr;
  static inline int nState = -1;  // -1: not reached; else the item's MF_ flags
  static inline int nSteps = 0;
  static inline BOOL bDone = FALSE;
  static inline BOOL bPopupOnly = FALSE;  // only read the state, never click

  static void Escape()
  {
    for (size_t i = 0; i <= path.size(); ++i) OrvaPressKey(VK_ESCAPE);
  }
  static void ClickItem(HMENU hMenu, int nPos)
  {
    RECT rc;
    if (!GetMenuItemRect(nullptr, hMenu, UINT(nPos), &rc)) return;
    OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  static void Idle(int nKind, HWND)
  {
    if (nKind != MSGF_MENU || bDone) return;
    if (++nSteps > 20) {
      bDone = TRUE;
      Escape();
      return;
    }
    // The deepest pop-up on the path that is open.
    HMENU hMenu = ::GetSubMenu(hBar, path[0]);
    size_t level = 1;
    if (!hMenu || !OrvaFindMenuWindow(hMenu)) return;
    while (level < path.size()) {
      HMENU hSub = ::GetSubMenu(hMenu, path[level]);
      if (!hSub || !OrvaFindMenuWindow(hSub)) break;
      hMenu = hSub;
      ++level;
    }
    if (level < path.size() && ::GetSubMenu(hMenu, path[level])) {
      ClickItem(hMenu, path[level]);
      return;
    }
    if (level != path.size() - 1) return;
    bDone = TRUE;
    for (int i = 0; nID && i < ::GetMenuItemCount(hMenu); ++i)
      if (::GetMenuItemID(hMenu, i) == nID) path.back() = i;
    nState = int(::GetMenuState(hMenu, UINT(path.back()), MF_BYPOSITION));
    if ((nState & (MF_GRAYED | MF_DISABLED)) || bPopupOnly)
      Escape();
    else
      ClickItem(hMenu, path.back());
  }
};

// Drives a chart's context menu: while it waits for input its items (id and MF_ state) are read,
// the item at nClick is clicked when enabled, else the menu is left with Escape.
struct ContextDrive {
  static inline int nClick = -1;
  static inline std::vector<std::pair<UINT, int>> items;  // id, MF_ state
  static inline BOOL bDone = FALSE;

  static void Idle(int nKind, HWND hWnd)
  {
    if (nKind != MSGF_MENU || bDone) return;
    bDone = TRUE;
    HMENU hMenu = HMENU(::SendMessageA(hWnd, MN_GETHMENU, 0, 0));
    for (int i = 0; hMenu && i < ::GetMenuItemCount(hMenu); ++i)
      items.push_back({::GetMenuItemID(hMenu, i), int(::GetMenuState(hMenu, UINT(i), MF_BYPOSITION))});
    if (hMenu && nClick >= 0 && nClick < int(items.size()) &&
        !(items[size_t(nClick)].second & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
      MenuDrive::ClickItem(hMenu, nClick);
    else
      OrvaPressKey(VK_ESCAPE);
  }
};

// Closes (Cancel) whatever modal dialog or tool window comes up while a command runs and notes its
// template id and its rectangle on the screen; a dialog whose template gave it no items is noted too.
struct DialogWatch {
  static inline std::vector<int> seen;
  static inline std::vector<RECT> rects;
  static inline std::vector<int> incomplete;
  static inline HWND hFrame = nullptr;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    HWND hActive = ::GetActiveWindow();
    if (!hActive || hActive == hFrame) return;
    int nId = OrvaDialogTemplateId(hActive);
    if (std::find(seen.begin(), seen.end(), nId) == seen.end() && nId != 0 && !HasItems(hActive))
      incomplete.push_back(nId);
    seen.push_back(nId);
    RECT rc = {};
    ::GetWindowRect(hActive, &rc);
    rects.push_back(rc);
    ::PostMessageA(hActive, WM_COMMAND, IDCANCEL, 0);
  }
  static BOOL HasItems(HWND hDlg) { return ::GetWindow(hDlg, GW_CHILD) != nullptr; }
};

// An item of a menu: its positions from the bar down, its command id and its texts joined by " > ".
struct MenuItem {
  std::vector<int> path;
  UINT nID;
  std::string text;
};

class ProgramTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetDialogCommands());
    app.AddCommandTarget(GetFilterBuilderCommands());
    app.AddCommandTarget(GetToolCommands());
    // The file dialogs are windows, as a user sees them.
    m_pfnFileDialog = OrvaSetFileDialogProc(OrvaFileDialogWindow);
  }
  void TearDown() override
  {
    OrvaSetFileDialogProc(m_pfnFileDialog);
    OrvaSetModalIdleProc(nullptr);
    ShellTest::TearDown();
  }
  // Starts the program without files in the test's folder.
  void StartEmpty()
  {
    ASSERT_TRUE(Start());
    std::filesystem::current_path(dir);
    Frame()->m_bPromptToRegister = FALSE;
  }
  // The program ended as a user ends it (its frame closed, when still there), so that the test can
  // start it afresh.
  void StopProgram()
  {
    if (Frame() && ::IsWindow(Frame()->m_hWnd)) Frame()->SendMessage(WM_CLOSE);
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    OrvaRunUntilIdle();
    DropQuit();
    bStarted = FALSE;
  }
  CWaveWnd* Open(const std::string& path)
  {
    auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(path.c_str(), FALSE));
    OrvaRunUntilIdle();
    return pWave;
  }
  // Two 16-bit files of nFrames each written and opened in that order.
  std::pair<CWaveWnd*, CWaveWnd*> OpenTwo(const char* first, int nFirstChannels, const char* second,
                                          int nSecondChannels, int nFrames = 44100)
  {
    WriteWav(Path(first), nFirstChannels, nFrames);
    WriteWav(Path(second), nSecondChannels, nFrames);
    CWaveWnd* pFirst = Open(Path(first));
    return {pFirst, Open(Path(second))};
  }
  // FIRST.WAV and SECOND.WAV (16-bit, nChannels, nFrames each) written and opened in that order.
  std::pair<CWaveWnd*, CWaveWnd*> OpenTwo(int nChannels = 2, int nFrames = 44100)
  {
    return OpenTwo("FIRST.WAV", nChannels, "SECOND.WAV", nChannels, nFrames);
  }
  // NEAR.WAV and DEEP.WAV (mono, 10000 frames) written and opened in that order; DEEP.WAV lies in
  // folders deep enough for its path to pass the 143 characters a group file holds. Its path.
  std::string OpenNearAndDeep()
  {
    const std::string deep = dir.string() + "/" + std::string(70, 'd') + "/" + std::string(70, 'e');
    std::filesystem::create_directories(deep);
    const std::string strLong = deep + "/DEEP.WAV";
    WriteWav(Path("NEAR.WAV"), 1, 10000);
    WriteWav(strLong, 1, 10000);
    EXPECT_NE(Open(Path("NEAR.WAV")), nullptr);
    EXPECT_NE(Open(strLong), nullptr);
    return strLong;
  }
  CChartWnd* Active() { return Frame()->GetActiveChart(); }
  ORVA_FILE_DIALOG_PROC m_pfnFileDialog = nullptr;

  // The position of the bar's pop-up with that text (mnemonic ampersands ignored), -1 when none.
  int BarIndex(const char* text)
  {
    HMENU hBar = ::GetMenu(Frame()->m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(hBar); ++i)
      if (ItemText(hBar, i) == text) return i;
    return -1;
  }
  static std::string ItemText(HMENU hMenu, int nPos)
  {
    char text[128] = "";
    ::GetMenuStringA(hMenu, UINT(nPos), text, sizeof text, MF_BYPOSITION);
    std::string s;
    for (const char* p = text; *p && *p != '\t' && *p != '\a'; ++p)
      if (*p != '&') s += *p;
    return s;
  }

  // The items below the menu, depth first, that keep(menu, position, id) accepts.
  static void CollectItems(HMENU hMenu, std::vector<int>& path, const std::string& prefix,
                           const std::function<bool(HMENU, int, UINT)>& keep, std::vector<MenuItem>& items)
  {
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
      path.push_back(i);
      std::string text = prefix + ItemText(hMenu, i);
      if (HMENU hSub = ::GetSubMenu(hMenu, i))
        CollectItems(hSub, path, text + " > ", keep, items);
      else if (keep(hMenu, i, ::GetMenuItemID(hMenu, i)))
        items.push_back({path, ::GetMenuItemID(hMenu, i), text});
      path.pop_back();
    }
  }

  // The positions from the bar down to the item with that command id in the menu shown (empty when
  // it is not there).
  std::vector<int> PathOf(UINT nID)
  {
    std::vector<int> path;
    FindPath(::GetMenu(Frame()->m_hWnd), nID, path);
    return path;
  }
  static BOOL FindPath(HMENU hMenu, UINT nID, std::vector<int>& path)
  {
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
      path.push_back(i);
      HMENU hSub = ::GetSubMenu(hMenu, i);
      if (hSub ? FindPath(hSub, nID, path) : ::GetMenuItemID(hMenu, i) == nID) return TRUE;
      path.pop_back();
    }
    return FALSE;
  }
  int ChooseCommand(UINT nID, BOOL bReadOnly = FALSE, BOOL bCancelDialogs = TRUE)
  {
    std::vector<int> path = PathOf(nID);
    if (path.empty()) return -1;
    return ChooseMenu(path, bReadOnly, bCancelDialogs, nID);
  }

  // Chooses the item on the path with the mouse; returns its MF_ state (-1 when not reached). Boxes
  // are answered with their default button; dialogs are cancelled and their templates kept in
  // DialogWatch::seen.
  int ChooseMenu(const std::vector<int>& path, BOOL bReadOnly = FALSE, BOOL bCancelDialogs = TRUE,
                 UINT nID = 0)
  {
    MenuDrive::path = path;
    MenuDrive::nID = nID;
    MenuDrive::hBar = ::GetMenu(Frame()->m_hWnd);
    MenuDrive::nState = -1;
    MenuDrive::nSteps = 0;
    MenuDrive::bDone = FALSE;
    MenuDrive::bPopupOnly = bReadOnly;
    DialogWatch::seen.clear();
    DialogWatch::rects.clear();
    DialogWatch::incomplete.clear();
    DialogWatch::hFrame = Frame()->m_hWnd;
    UINT_PTR nTimer = bCancelDialogs ? ::SetTimer(nullptr, 0, 5, &DialogWatch::Tick) : 0;
    ORVA_MODAL_IDLE_PROC pfnOld = OrvaSetModalIdleProc(MenuDrive::Idle);
    RECT rc;
    if (GetMenuItemRect(Frame()->m_hWnd, MenuDrive::hBar, UINT(path[0]), &rc))
      OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Pump();
    OrvaSetModalIdleProc(pfnOld);
    if (nTimer) ::KillTimer(nullptr, nTimer);
    return MenuDrive::nState;
  }
  // A right click in the middle of a chart: its context menu's items, and the one at nClick chosen
  // (dialogs cancelled as by ChooseMenu).
  std::vector<std::pair<UINT, int>> ContextMenu(CWnd* pChart, int nClick = -1)
  {
    ContextDrive::nClick = nClick;
    ContextDrive::items.clear();
    ContextDrive::bDone = FALSE;
    DialogWatch::seen.clear();
    DialogWatch::incomplete.clear();
    DialogWatch::hFrame = Frame()->m_hWnd;
    UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &DialogWatch::Tick);
    ORVA_MODAL_IDLE_PROC pfnOld = OrvaSetModalIdleProc(ContextDrive::Idle);
    RECT rc;
    ::GetClientRect(pChart->m_hWnd, &rc);
    POINT p{rc.right / 2, rc.bottom / 2};
    ::ClientToScreen(pChart->m_hWnd, &p);
    OrvaClick(p.x, p.y, VK_RBUTTON);
    Pump();
    OrvaSetModalIdleProc(pfnOld);
    ::KillTimer(nullptr, nTimer);
    return ContextDrive::items;
  }
  // A click on a row of a list box.
  static void ClickRow(HWND hDlg, int nList, int nRow)
  {
    HWND hList = ::GetDlgItem(hDlg, nList);
    RECT rc = {};
    ::SendMessageA(hList, LB_GETITEMRECT, WPARAM(nRow), LPARAM(&rc));
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(hList, &pt);
    OrvaClick(pt.x, pt.y);
  }
  // The Filter Builder's tool of that row chosen, Insert pressed and the connector before End clicked.
  static void InsertTool(HWND hDlg, int nTool)
  {
    ClickRow(hDlg, IDC_FB_TOOLS, nTool);
    CDialogScript::Press(hDlg, IDC_FB_INSERT);
    canvas_test::ClickLastConnector(hDlg);
  }
  // TRUE once the filter shown in the dialog of that template has n processing steps.
  static std::function<bool()> StepsAre(int nTemplate, int n)
  {
    return [nTemplate, n] { return canvas_test::Steps(OrvaFindDialog(nTemplate)) == n; };
  }
  // Restore > Filter Builder: the current filter gets the steps of these tool rows, then Close.
  void BuildWithTheMouse(const std::vector<int>& tools)
  {
    CDialogScript build;
    for (size_t i = 0; i < tools.size(); ++i)
      build.Then(
        IDD_FILTER_BUILDER, [nTool = tools[i]](HWND h) { InsertTool(h, nTool); },
        StepsAre(IDD_FILTER_BUILDER, int(i)));
    build.Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      StepsAre(IDD_FILTER_BUILDER, int(tools.size())));
    EXPECT_EQ(ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    EXPECT_TRUE(build.Finished()) << build.Done();
  }
  // Runs the loop as the program does (accelerators offered to the frame) until nothing is left.
  void Pump()
  {
    MSG msg;
    for (int n = 0; n < 20000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }
  // Keys through the application's loop (accelerators and Alt menus as a user meets them).
  void Keys(const std::vector<UINT>& keys, BOOL bAlt = FALSE)
  {
    if (bAlt) OrvaInjectKey(VK_MENU, TRUE);
    for (UINT vk : keys) {
      OrvaPressKey(vk);
      if (bAlt) {
        OrvaInjectKey(VK_MENU, FALSE);
        bAlt = FALSE;
      }
    }
    Pump();
  }
  // A click on a chart's caption (its window becomes the active one): at its middle, or where
  // another window in front leaves it to be seen (a cascade), short of its buttons.
  void ClickCaption(CWnd* pWnd)
  {
    RECT rc;
    ::GetWindowRect(pWnd->m_hWnd, &rc);
    POINT pt{(rc.left + rc.right) / 2, rc.top + 8};
    for (LONG x = rc.left + 8; ::WindowFromPoint(pt) != pWnd->m_hWnd && x < rc.right - 60; x += 8) pt.x = x;
    OrvaClick(pt.x, pt.y);
    Pump();
  }
  // A click on a window's source or destination toggle.
  void ClickToggle(CWaveWnd* pWnd, int nID)
  {
    ClickCaption(pWnd);
    HWND hToggle = OrvaFindControl(pWnd->m_hWnd, nID);
    ASSERT_NE(hToggle, nullptr);
    const POINT pt = OrvaClientCenter(hToggle);
    OrvaClick(pt.x, pt.y);
    Pump();
  }
  // A drag with Ctrl held across the middle third of a chart's client area (a block).
  void DragBlock(CWnd* pWnd)
  {
    RECT rc;
    ::GetClientRect(pWnd->m_hWnd, &rc);
    POINT a{rc.right / 3, rc.bottom / 2}, b{2 * rc.right / 3, rc.bottom / 2};
    ::ClientToScreen(pWnd->m_hWnd, &a);
    ::ClientToScreen(pWnd->m_hWnd, &b);
    OrvaInjectKey(VK_CONTROL, TRUE);
    OrvaDrag(a.x, a.y, b.x, b.y);
    OrvaInjectKey(VK_CONTROL, FALSE);
    Pump();
  }
};

}  // namespace program_test
