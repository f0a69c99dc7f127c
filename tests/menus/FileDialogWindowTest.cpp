// The windows of the common dialogs: the Open dialog's entries and layout, moving between folders,
// its hook and template, the folder picker, the colour and the print dialogs.
#include "MenuTestSupport.h"
#include "data/menus_ids.h"
#include "platform/afxwin/ColorDialog.h"
#include "platform/afxwin/FileDialog.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Controls.h"
#include "platform/user/Dialog.h"
#include "platform/user/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <string>

using namespace menutest;

namespace {

// Drives the common dialogs from inside their own modal loops and compares what they show and
// return. While a dialog is idle, its owner window receives WM_ENTERIDLE and hands the dialog to
// the test's script together with a rising step number; the script reads controls, then clicks,
// types or posts a command that leads to the next step. Scene supplies the owner, resets the step
// and cleans up, while DialogWindows installs the real window procedure round the modal call. The
// last branch of a script usually cancels, so a dialog that stays open unexpectedly fails the test
// instead of hanging it.
std::function<void(HWND hDlg, int step)> g_onIdle;
// Counts on across dialogs; only a new Scene puts it back to 0. A second dialog in the same Scene
// therefore does not start at step 0.
int g_idleStep = 0;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // The step is incremented before the script is entered, so an idle report that arrives while the
  // script is still running already carries the next number.
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && g_onIdle) g_onIdle((HWND)lParam, g_idleStep++);
  return DefWindowProcA(h, msg, wParam, lParam);
}

std::string ListItem(HWND hDlg, int i)
{
  // Starts empty, so an entry that cannot be read comes back as an empty string and shows up as a
  // mismatch in the comparison.
  char text[256] = "";
  SendDlgItemMessageA(hDlg, lst2, LB_GETTEXT, WPARAM(i), (LPARAM)text);
  return text;
}

HWND MakeOwner()
{
  // Runs again for each owner. The result of the registration is ignored, so the window creation
  // below relies on the class name being known from this call or an earlier one.
  WNDCLASSA wc = {0,       OwnerProc,      0, 0, nullptr, nullptr, nullptr, (HBRUSH)(COLOR_BTNFACE + 1),
                  nullptr, "OrvaOpenOwner"};
  RegisterClassA(&wc);
  return CreateWindowExA(0, "OrvaOpenOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700, 500,
                         nullptr, nullptr, nullptr, nullptr);
}

// A fresh folder of the test with the given sub-folders and empty files; returns its canonical path.
std::string MakeFolder(const char* name, std::initializer_list<const char*> folders,
                       std::initializer_list<const char*> files)
{
  std::string folder = ::testing::TempDir() + name;
  // Clears what an aborted run may have left behind; a stale file would otherwise turn up in the
  // listings that the tests compare entry by entry.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Missing parents are created too, so "sub/deep" makes both levels. Folders come before files
  // because a file such as "sub/c.wav" needs its folder to exist.
  for (const char* sub : folders) std::filesystem::create_directories(folder + "/" + sub);
  for (const char* file : files) std::fclose(std::fopen((folder + "/" + file).c_str(), "wb"));
  // Links in the temporary path are resolved here, because the tests compare this string as text
  // with the paths the dialogs report.
  return std::filesystem::canonical(folder).string();
}

// An Open request for wave files in the folder into the buffer.
OPENFILENAME WaveFilesRequest(HWND owner, char (&file)[260], const std::string& folder)
{
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // Pairs of label and pattern, each ended by a null. The literal's own terminator adds the second
  // null that closes the list.
  ofn.lpstrFilter = "Wave files (*.WAV)\0*.wav\0All files (*.*)\0*.*\0";
  // Filters count from 1, so 1 means the wave files and 2 all files.
  ofn.nFilterIndex = 1;
  // The request keeps plain pointers to the buffer and, below, to the text of the folder. Both
  // must outlive the dialog call, which is why they come in by reference.
  ofn.lpstrFile = file;
  // The parameter is a reference to an array, so this is 260 and not the size of a pointer.
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  // Lets a test type just "a" and expect "a.wav".
  ofn.lpstrDefExt = "wav";
  return ofn;
}

// Dialogs of one kind show as real dialog windows while one of these lives; set is the kind's
// OrvaSet...Proc.
template <class Proc>
class DialogWindows {
 public:
  // Installing the new procedure returns the one it replaces, which is kept for the destructor.
  // Scopes that nest therefore unwind in the right order.
  DialogWindows(Proc (*set)(Proc), Proc window) : m_set(set), m_old(set(window)) {}
  ~DialogWindows() { m_set(m_old); }

 private:
  Proc (*m_set)(Proc);
  Proc m_old;
};

// A test's owner window, whose idle script (g_onIdle) drives the dialog from step 0; at the end the
// script and the owner go, the folder is removed and the picture of the screen is named.
struct Scene {
  // The owner is the first member and has a default initializer, so the window is already created
  // before the folder and picture names are set and before the body runs.
  explicit Scene(std::string folderToRemove = {}, const char* picture = nullptr)
      : folder(std::move(folderToRemove)), png(picture ? ::testing::TempDir() + picture : std::string())
  {
    g_idleStep = 0;
  }
  ~Scene()
  {
    // The script goes first: it captures locals of the test by reference, and those declared after
    // the Scene are already destroyed here. A message sent while the owner is being destroyed must
    // not reach it.
    g_onIdle = nullptr;
    DestroyWindow(owner);
    // An empty name means that the test made no folder.
    if (!folder.empty()) std::filesystem::remove_all(folder);
    if (!png.empty()) std::printf("screen: %s\n", png.c_str());
  }
  HWND owner = MakeOwner();
  std::string folder;
  std::string png;
};

// Step 0 records the entries and enters "sub", step 1 checks the folder shown and goes back up
// with "..", and step 2 answers with "a". The two folder names must leave the dialog open; only
// the file name may end it.
TEST_F(MenuTest, OpenDialogWindowListsFoldersAndMatchingFilesAndAnswers)
{
  const std::string folder = MakeFolder("orva_open_window", {"sub"}, {"a.wav", "b.WAV", "notes.txt"});

  Scene scene(folder, "menus_open_dialog.png");
  ASSERT_TRUE(scene.owner);
  std::vector<std::string> entries;
  std::string folderShown, chainEnd;
  bool chainSelected = false;
  g_onIdle = [&](HWND hDlg, int step) {
    if (step == 0) {
      int n = int(SendDlgItemMessageA(hDlg, lst2, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) entries.push_back(ListItem(hDlg, i));
      OrvaSaveScreen(scene.png.c_str());
      SetDlgItemTextA(hDlg, 1152, "sub");  // a folder: the dialog goes there
      // Posted, not sent: the script returns first, and the dialog handles the command in its own
      // loop before it goes idle for the next step.
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 1) {
      char text[512] = "";
      CommDlg_OpenSave_GetFolderPath(hDlg, text, sizeof text);
      folderShown = text;
      HWND chain = GetDlgItem(hDlg, cmb2);
      // The index of the last entry, which is one less than the count. It is compared with the
      // current selection below, because the folder shown should be both the last entry and the
      // selected one.
      int last = int(SendMessageA(chain, CB_GETCOUNT, 0, 0)) - 1;
      SendMessageA(chain, CB_GETLBTEXT, WPARAM(last), (LPARAM)text);
      chainEnd = text;
      chainSelected = last == int(SendMessageA(chain, CB_GETCURSEL, 0, 0));
      SetDlgItemTextA(hDlg, 1152, "..");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 2) {
      SetDlgItemTextA(hDlg, 1152, "a");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  char file[260] = "";
  OPENFILENAME ofn = WaveFilesRequest(scene.owner, file, folder);
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  BOOL ok = FALSE;
  {
    // Lives only for the call, so the previous procedure is back before the expectations run, even
    // when one of them ends the test early.
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    ok = GetOpenFileNameA(&ofn);
  }

  EXPECT_EQ((std::vector<std::string>{"sub", "a.wav", "b.WAV"}), entries)
    << "folders first, then the files the filter matches without regard to case";
  EXPECT_EQ(folder + "/sub", folderShown);
  EXPECT_EQ("sub", chainEnd) << "the Look in combo ends at the folder shown, and shows it";
  EXPECT_TRUE(chainSelected);
  ASSERT_TRUE(ok);
  EXPECT_EQ(folder + "/a.wav", std::string(file));
  EXPECT_EQ(1u, ofn.nFilterIndex);
}

// The positions below are those of the bitmap face that fonts-wine installs.
bool HaveBitmapSansSerif()
{
  return access("/usr/share/wine/fonts/sserife.fon", R_OK) == 0;
}

// The first column (x) and row (y) of a colour's pixels in a screen rectangle, relative to a point;
// {-1, -1} when there are none.
POINT FirstInk(const RECT& area, DWORD color, POINT origin)
{
  // The column and the row are found independently and may belong to different pixels. With an
  // origin of 0,0 and ink at (7,2) and (5,4), row 2 sets {7,2} and row 4 lowers only x, giving
  // {5,2}. Because -1 stands for "not found yet", the origin must not lie to the right of the area
  // or below it.
  POINT first = {-1, -1};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (OrvaScreenPixel(x, y) == color) {
        if (first.x < 0 || x - origin.x < first.x) first.x = x - origin.x;
        if (first.y < 0) first.y = y - origin.y;
      }
  return first;
}

RECT ScreenRect(HWND h)
{
  RECT rc;
  GetWindowRect(h, &rc);
  return rc;
}

POINT TopLeft(const RECT& rc)
{
  return POINT{rc.left, rc.top};
}

// A rectangle relative to a point.
RECT Relative(const RECT& rc, POINT origin)
{
  return RECT{rc.left - origin.x, rc.top - origin.y, rc.right - origin.x, rc.bottom - origin.y};
}

std::string Text(const RECT& rc)
{
  // Rectangles and points both become text so that one map can hold either kind and a failure
  // prints readable numbers.
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

std::string Text(POINT p)
{
  return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Step 0 takes all the measurements and ends by clicking the folder combo; step 1 saves a picture
// with its list dropped and cancels. The measurements are compared only after the dialog has
// closed, so one wrong position does not hide the others.
TEST_F(MenuTest, OpenDialogLaysOutTheLookInRowTheIconListAndTheNameRows)
{
  const std::string folder = MakeFolder("orva_open_layout", {"sub"}, {"a.wav"});
  Scene scene(folder, "menus_open_layout.png");
  std::map<std::string, std::string> seen;
  const DWORD kInk = 0x000000, kFolderEdge = 0x808000, kViewBlue = 0x000080;
  g_onIdle = [&](HWND hDlg, int step) {
    if (step == 1) {
      OrvaSaveScreen((scene.png + ".drop.png").c_str());
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    OrvaSaveScreen(scene.png.c_str());
    RECT client;
    GetClientRect(hDlg, &client);
    // A RECT is passed as two points, its top left and bottom right corners. Mapping to a null
    // window gives screen coordinates, the same space as GetWindowRect and the pixel reads.
    MapWindowPoints(hDlg, nullptr, (POINT*)&client, 2);
    const POINT o = TopLeft(client);
    seen["look in ink"] = Text(FirstInk(ScreenRect(GetDlgItem(hDlg, stc4)), kInk, o));
    RECT combo = ScreenRect(GetDlgItem(hDlg, cmb2));
    seen["combo"] = Text(Relative(combo, o));
    seen["combo icon"] = Text(FirstInk(combo, kFolderEdge, TopLeft(combo)));
    const std::pair<const char*, int> buttons[] = {{"up", ORVA_IDC_UP_FOLDER},
                                                   {"new", ORVA_IDC_NEW_FOLDER},
                                                   {"list view", ORVA_IDC_LIST_VIEW},
                                                   {"details view", ORVA_IDC_DETAILS_VIEW}};
    for (auto [name, id] : buttons) {
      RECT rc = ScreenRect(GetDlgItem(hDlg, id));
      seen[std::string(name)] = Text(Relative(rc, o));
      // The colour searched for depends on the picture: the two folder buttons are found by their
      // folder's edge, the two view buttons by the blue in theirs.
      DWORD color = id == ORVA_IDC_UP_FOLDER || id == ORVA_IDC_NEW_FOLDER ? kFolderEdge : kViewBlue;
      seen[std::string(name) + " icon"] = Text(FirstInk(rc, color, TopLeft(rc)));
    }
    RECT list = ScreenRect(GetDlgItem(hDlg, lst2));
    seen["list"] = Text(Relative(list, o));
    RECT row;
    SendDlgItemMessageA(hDlg, lst2, LB_GETITEMRECT, 0, (LPARAM)&row);
    // The list box reports the row in its own client coordinates, so it must be mapped before
    // pixels are read from the screen.
    MapWindowPoints(GetDlgItem(hDlg, lst2), nullptr, (POINT*)&row, 2);
    seen["row icon"] = Text(FirstInk(row, kFolderEdge, TopLeft(row)));
    RECT label = row;
    // Skips the icon so that its dark pixels are not taken for text. The result is still measured
    // from the left of the row: the scan starts at 18, and the expected first ink at 24 lies 6
    // columns further in.
    label.left += 2 + 16;
    seen["row text"] = Text(FirstInk(label, kInk, TopLeft(row)));
    seen["name"] = Text(Relative(ScreenRect(GetDlgItem(hDlg, edt1)), o));
    seen["types"] = Text(Relative(ScreenRect(GetDlgItem(hDlg, cmb1)), o));
    seen["open"] = Text(Relative(ScreenRect(GetDlgItem(hDlg, IDOK)), o));
    seen["cancel"] = Text(Relative(ScreenRect(GetDlgItem(hDlg, IDCANCEL)), o));
    // The click needs a point in screen coordinates. It comes last because the dropped list could
    // cover controls measured above.
    POINT p = OrvaClientCenter(GetDlgItem(hDlg, cmb2));
    OrvaClick(p.x, p.y);
  };
  char file[260] = "";
  OPENFILENAME ofn = WaveFilesRequest(scene.owner, file, folder);
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  {
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
  }
  // Relative to the dialog's client area (rectangles) or to their control (first ink).
  std::map<std::string, std::string> expected = {
    {"combo", "69,10,294,31"},        {"combo icon", "5,5"},
    {"up", "303,8,326,31"},           {"up icon", "3,5"},
    {"new", "327,8,350,31"},          {"new icon", "3,5"},
    {"list view", "360,8,383,31"},    {"list view icon", "5,6"},  // pressed in: the view shown
    {"details view", "384,8,407,31"}, {"details view icon", "4,5"},
    {"list", "11,39,410,176"},        {"row icon", "2,2"},
    {"name", "90,184,324,207"},       {"types", "90,215,324,236"},
    {"open", "335,184,410,207"},      {"cancel", "335,213,410,236"}};
  // Where text puts its first pixel depends on the font, so these two positions are checked only
  // with the face they were measured in. The rectangles and icons are checked either way.
  if (HaveBitmapSansSerif()) {
    expected["look in ink"] = "12,15";
    expected["row text"] = "24,4";
  }
  // Walks the expected entries, so the text positions are ignored when the font is absent. A name
  // that was not recorded reads as an empty string and fails the comparison.
  for (const auto& [what, where] : expected) EXPECT_EQ(seen[what], where) << what << "; see " << scene.png;

  // The Save dialog names its folder combo "Save in".
  std::string label;
  // Ignores the step number, which goes on counting from the Open dialog above. It does the same
  // on each call: read the label, then cancel.
  g_onIdle = [&](HWND hDlg, int) {
    char text[64] = "";
    GetDlgItemTextA(hDlg, stc4, text, sizeof text);
    label = text;
    PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  };
  {
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
  }
  EXPECT_EQ(label, "Save &in:");
}

// Tab all round the Save dialog: wherever the focus is not on a push button, Save shows as the default
// (the button Enter presses), also after the focus has passed Cancel.
TEST_F(MenuTest, SaveDialogShowsItsDefaultWhereverTabGoes)
{
  // Step 0 only presses Tab. Steps 1 to 12 first check where the focus has come to rest, and all
  // but the last press Tab again, which makes twelve moves and twelve checks.
  const std::string folder = MakeFolder("orva_save_tabs", {"sub"}, {"a.wav"});
  Scene scene(folder);
  char file[260] = "";
  OPENFILENAME ofn = WaveFilesRequest(scene.owner, file, folder);
  std::vector<std::string> lost;
  g_onIdle = [&](HWND hDlg, int step) {
    if (step > 0) {
      HWND focus = GetFocus();
      // A push button answers this message with one of the two flags, depending on whether it is
      // the default at the moment. Edit boxes, lists and combos set neither.
      const bool onButton =
        (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
      // The kind of button is a number in the low bits of the style, not a flag, so it has to be
      // masked out before it is compared.
      const bool saveIsDefault =
        (GetWindowLongA(GetDlgItem(hDlg, IDOK), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      // Keeps the control's number instead of failing on the spot, so the round is completed and
      // the first offender can be named at the end.
      if (!onButton && !saveIsDefault) lost.push_back(std::to_string(GetDlgCtrlID(focus)));
    }
    if (step == 12) {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    OrvaPressKey(VK_TAB);
  };
  DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_TRUE(lost.empty()) << "no default with the focus on " << (lost.empty() ? "" : lost.front());
}

// What the hook of the next test saw, in order.
struct HookLog {
  std::vector<std::string> events;
  std::string infoPath;      // CDM_GETFILEPATH when Info was pressed
  std::string fileAtFileOk;  // the caller's buffer at CDN_FILEOK
  // Decides the hook's answer as well as counting: the first confirmation is refused, later ones
  // are accepted. It must be 0 when the dialog opens.
  int fileOks = 0;
  HWND dialog = nullptr;
} g_hook;

// Receives the messages of the child window made from the template. The file dialog itself is that
// child's parent, so the CommDlg_ queries and the check of the sender go through GetParent.
UINT_PTR CALLBACK ExtraHook(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
    case WM_INITDIALOG:
      // For this message lParam points to the caller's request; the title in the log proves that
      // it is the same one.
      g_hook.events.push_back(std::string("init ") + ((LPOPENFILENAMEA)lParam)->lpstrTitle);
      return TRUE;
    case WM_NOTIFY: {
      auto* n = (LPOFNOTIFY)lParam;
      g_hook.dialog = GetParent(hWnd);
      EXPECT_EQ(GetParent(hWnd), n->hdr.hwndFrom);
      char folder[512] = "";
      // Read at each notification, though only the folder change logs it, so the query is also
      // exercised in the other states of the dialog.
      CommDlg_OpenSave_GetFolderPath(GetParent(hWnd), folder, sizeof folder);
      switch (n->hdr.code) {
        case CDN_INITDONE:
          g_hook.events.push_back("initdone");
          break;
        case CDN_FOLDERCHANGE:
          // Only the last part of the path is logged, which keeps the expected events independent
          // of the temporary directory.
          g_hook.events.push_back("folder " + std::filesystem::path(folder).filename().string());
          break;
        case CDN_SELCHANGE: {
          char spec[256] = "";
          CommDlg_OpenSave_GetSpec(GetParent(hWnd), spec, sizeof spec);
          g_hook.events.push_back(std::string("sel ") + spec);
          break;
        }
        case CDN_TYPECHANGE:
          g_hook.events.push_back("type " + std::to_string(n->lpOFN->nFilterIndex));
          break;
        case CDN_FILEOK:
          // Copied before the answer is given, so the test can tell that the buffer is already
          // filled while the hook may still refuse.
          g_hook.fileAtFileOk = n->lpOFN->lpstrFile;
          // The first confirmation is refused: the dialog stays.
          SetWindowLongA(hWnd, DWL_MSGRESULT, g_hook.fileOks++ == 0 ? 1 : 0);
          g_hook.events.push_back("fileok");
          // TRUE tells the dialog manager to use the value stored in DWL_MSGRESULT; with FALSE the
          // refusal would not be seen.
          return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1041 && HIWORD(wParam) == BN_CLICKED) {
        char path[512] = "";
        // The size returned counts the terminating null, hence the comparison with the length plus
        // one.
        int needed = CommDlg_OpenSave_GetFilePath(GetParent(hWnd), path, sizeof path);
        g_hook.infoPath = path;
        EXPECT_EQ(int(g_hook.infoPath.size() + 1), needed);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The steps in turn: click "b.wav", press the template's button, change the filter and enter
// "sub", then confirm "c" twice, because ExtraHook refuses the first time. The log then has to
// show the notifications in exactly that order.
TEST_F(MenuTest, OpenDialogHookGetsNotificationsAndItsTemplateButtonsActOnTheSelection)
{
  const std::string folder =
    MakeFolder("orva_open_hook", {"sub"}, {"a.wav", "b.wav", "sub/c.wav", "notes.txt"});

  Scene scene(folder, "menus_open_hook.png");
  ASSERT_TRUE(scene.owner);
  // The log is global, since the hook has no other way to reach the test. Without the reset a
  // repeated run would add to the old events and no longer refuse the first confirmation.
  g_hook = HookLog{};
  RECT standardList = {}, info = {};
  g_onIdle = [&](HWND hDlg, int step) {
    HWND list = GetDlgItem(hDlg, lst2);
    if (step == 0) {
      OrvaSaveScreen(scene.png.c_str());
      GetWindowRect(list, &standardList);
      // Kept for step 1, which clicks the button at this place, and for the check of the layout
      // after the dialog has closed.
      GetWindowRect(OrvaFindControl(hDlg, 1041), &info);
      // A click on "b.wav" (after "sub" and "a.wav") selects it.
      RECT item;
      // Index 2, because folders come first and "notes.txt" is filtered out: "sub" is 0, "a.wav"
      // is 1 and "b.wav" is 2.
      SendMessageA(list, LB_GETITEMRECT, 2, (LPARAM)&item);
      MapWindowPoints(list, nullptr, (POINT*)&item, 2);
      OrvaClick(Center(item).x, Center(item).y);
    } else if (step == 1) {
      OrvaClick(Center(info).x, Center(info).y);
    } else if (step == 2) {
      // Setting the selection by message does not notify the parent, so the next line sends
      // CBN_SELCHANGE as a user's choice would. Index 1 in the combo becomes filter 2 in the
      // request.
      SendDlgItemMessageA(hDlg, cmb1, CB_SETCURSEL, 1, 0);
      SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), (LPARAM)GetDlgItem(hDlg, cmb1));
      SetDlgItemTextA(hDlg, edt1, "sub");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 3 || step == 4) {
      SetDlgItemTextA(hDlg, edt1, "c");  // refused by the hook once, then taken
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  char file[260] = "";
  OPENFILENAME ofn = WaveFilesRequest(scene.owner, file, folder);
  ofn.lpstrTitle = "Pick";
  ofn.lpfnHook = ExtraHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_OPEN_EXTRA);
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  BOOL ok = FALSE;
  {
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    ok = GetOpenFileNameA(&ofn);
  }

  EXPECT_GT(info.top, standardList.bottom) << "the template's buttons lie below the standard controls";
  // Exactly one "sel" is expected, from the click; names typed into the edit box add none. The two
  // "fileok" are the refused and the accepted confirmation of "c".
  EXPECT_EQ((std::vector<std::string>{"init Pick", "initdone", "folder orva_open_hook", "sel b.wav", "type 2",
                                      "folder sub", "fileok", "fileok"}),
            g_hook.events);
  EXPECT_EQ(folder + "/b.wav", g_hook.infoPath);
  EXPECT_EQ(folder + "/sub/c.wav", g_hook.fileAtFileOk) << "the buffer is filled before the hook is asked";
  ASSERT_TRUE(ok);
  EXPECT_EQ(folder + "/sub/c.wav", std::string(file));
  EXPECT_EQ(2u, ofn.nFilterIndex);
}

// A program's file dialog: a template with a button that acts on the selection, and a check of the
// confirmed name.
class CPickDialog : public CFileDialog {
 public:
  explicit CPickDialog(CWnd* pParent)
      : CFileDialog(TRUE, "wav", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Wave files|*.wav||", pParent)
  {
    // The template has to be known before DoModal creates the window.
    SetTemplate(IDD_OPEN_EXTRA);
  }
  std::vector<std::string> infos;
  int folderChanges = 0, initDone = 0, refusals = 0;

 protected:
  void OnInitDone() override { ++initDone; }
  void OnFolderChange() override { ++folderChanges; }
  BOOL OnFileNameOK() override
  {
    // Names starting with "x" are not taken.
    std::string name = (LPCSTR)GetFileName();
    // TRUE refuses the name and keeps the dialog open, FALSE accepts it. The comma expression
    // counts the refusal on the way.
    return name[0] == 'x' ? (++refusals, TRUE) : FALSE;
  }
  // Runs while the dialog is still open, so the path asked for is the one currently named in it,
  // not a final answer.
  afx_msg void OnInfo() { infos.push_back((LPCSTR)GetPathName()); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPickDialog, CFileDialog)
ON_BN_CLICKED(1041, OnInfo)
END_MESSAGE_MAP()

TEST_F(MenuTest, FileDialogSubclassServesItsTemplateAndChecksTheName)
{
  const std::string folder = MakeFolder("orva_open_subclass", {}, {"a.wav", "x.wav"});
  Scene scene(folder);
  CPickDialog dlg(CWnd::FromHandle(scene.owner));
  // Written straight into the request before DoModal. Only the pointer is stored, so the string
  // has to last until the dialog closes.
  dlg.m_ofn.lpstrInitialDir = folder.c_str();
  g_onIdle = [&](HWND hDlg, int step) {
    // The MFC object is attached to the child window that holds the template; the window the owner
    // reports is the parent of that child.
    EXPECT_EQ(hDlg, ::GetParent(dlg.m_hWnd));
    if (step == 0) {
      SetDlgItemTextA(hDlg, edt1, "a.wav");
      // Sent, not posted, so OnInfo has read "a.wav" before the next line replaces the text.
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1041, BN_CLICKED), (LPARAM)dlg.GetDlgItem(1041)->m_hWnd);
      // Becomes "x.wav", which exists and therefore gets as far as OnFileNameOK. The refusal there
      // keeps the dialog open, and so step 1 can come.
      SetDlgItemTextA(hDlg, edt1, "x");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 1) {
      SetDlgItemTextA(hDlg, edt1, "a");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  INT_PTR result = 0;
  {
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    result = dlg.DoModal();
  }

  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(folder + "/a.wav", std::string(dlg.GetPathName()));
  EXPECT_EQ((std::vector<std::string>{folder + "/a.wav"}), dlg.infos);
  EXPECT_EQ(1, dlg.initDone);
  // No step leaves the starting folder, so the single change is the report of that folder at the
  // opening.
  EXPECT_EQ(1, dlg.folderChanges);
  EXPECT_EQ(1, dlg.refusals);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

std::vector<std::string> g_folderEvents;

int CALLBACK BrowseCallback(HWND hWnd, UINT msg, LPARAM lParam, LPARAM lpData)
{
  if (msg == BFFM_INITIALIZED) {
    g_folderEvents.push_back("init");
    // TRUE says that the last argument is a path in text form and not an item list. It is the
    // starting folder, handed through from the request's lParam.
    SendMessageA(hWnd, BFFM_SETSELECTION, TRUE, lpData);
  } else if (msg == BFFM_SELCHANGED) {
    // Takes lParam as the path of the new selection and keeps only its last part.
    g_folderEvents.push_back(std::filesystem::path((LPCSTR)lParam).filename().string());
  }
  return 0;
}

TEST_F(MenuTest, FolderPickerOpensSubFoldersAndReturnsTheSelection)
{
  const std::string folder = MakeFolder("orva_pick_folder", {"sub/deep", "other"}, {"file.wav"});
  Scene scene(folder, "menus_folder_picker.png");
  std::vector<std::string> entries;
  char caption[64] = "";
  // Clicks a row by its place on the screen. The rectangle is asked for at each click, because the
  // rows change when a folder is opened.
  auto clickEntry = [](HWND list, int i, bool twice) {
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, WPARAM(i), (LPARAM)&item);
    MapWindowPoints(list, nullptr, (POINT*)&item, 2);
    if (twice)
      OrvaDoubleClick(Center(item).x, Center(item).y);
    else
      OrvaClick(Center(item).x, Center(item).y);
  };
  g_folderEvents.clear();
  g_onIdle = [&](HWND hDlg, int step) {
    HWND list = OrvaFindControl(hDlg, 102);
    if (step == 0) {
      GetWindowTextA(hDlg, caption, sizeof caption);
      for (int i = 0, n = int(SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
        char text[256] = "";
        SendMessageA(list, LB_GETTEXT, WPARAM(i), (LPARAM)text);
        entries.push_back(text);
      }
      OrvaSaveScreen(scene.png.c_str());
      // Row 2 follows "[..]" and "[other]". Once "sub" is open its list holds "[..]" and "[deep]",
      // which is why the next step takes row 1.
      clickEntry(list, 2, true);  // opens "[sub]"
    } else if (step == 1) {
      clickEntry(list, 1, false);  // selects "[deep]"
    } else if (step == 2) {
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  // The picker writes the display name here without being told a size; MAX_PATH is the length the
  // interface requires.
  char name[MAX_PATH] = "";
  BROWSEINFO bi = {};
  bi.hwndOwner = scene.owner;
  bi.pszDisplayName = name;
  bi.lpszTitle = "Select the temporary folder:";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = BrowseCallback;
  bi.lParam = (LPARAM)folder.c_str();
  LPITEMIDLIST pidl = nullptr;
  {
    DialogWindows windows(OrvaSetFolderDialogProc, OrvaFolderDialogWindow);
    pidl = SHBrowseForFolder(&bi);
  }

  EXPECT_STREQ("Browse for Folder", caption);
  EXPECT_EQ((std::vector<std::string>{"[..]", "[other]", "[sub]"}), entries) << "folders only";
  ASSERT_TRUE(pidl);
  char path[MAX_PATH] = "";
  ASSERT_TRUE(SHGetPathFromIDList(pidl, path));
  // The item list belongs to the caller, who releases it once the path has been read.
  CoTaskMemFree(pidl);
  EXPECT_EQ(folder + "/sub/deep", std::string(path));
  EXPECT_STREQ("deep", name);
  // Only the first and the last event are fixed; how many selections are reported in between is
  // left open.
  EXPECT_EQ("init", g_folderEvents.front());
  EXPECT_EQ("deep", g_folderEvents.back());
}

// Needs no window: the script's answers are used up in order, one for each call. The first path
// fits, the second does not, and the third call finds nothing left.
TEST(FolderPicker, ScriptAnswersAndLongPathsAreRefusedNotCut)
{
  COrvaCommonDialogScript script;
  script.AnswerFolder("/tmp");
  // 301 characters, more than the MAX_PATH of 260 that the path buffer holds.
  script.AnswerFolder("/" + std::string(300, 'a'));
  BROWSEINFO bi = {};
  LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
  char path[MAX_PATH] = "";
  ASSERT_TRUE(pidl && SHGetPathFromIDList(pidl, path));
  EXPECT_STREQ("/tmp", path);
  CoTaskMemFree(pidl);
  pidl = SHBrowseForFolder(&bi);
  ASSERT_TRUE(pidl);
  EXPECT_FALSE(SHGetPathFromIDList(pidl, path));
  // The buffer still held "/tmp" from the first call, so this shows that a refusal empties it and
  // leaves no old or shortened path.
  EXPECT_STREQ("", path);
  CoTaskMemFree(pidl);
  EXPECT_EQ(nullptr, SHBrowseForFolder(&bi)) << "an empty queue cancels";
  // The cancelled call counts as well, although no answer was left for it.
  EXPECT_EQ(3, script.FolderDialogsShown());
}

// Goes through real mouse input at the centre of the control, so the control must be visible and
// not covered at that point.
void ClickControl(HWND hDlg, int id)
{
  RECT rc;
  GetWindowRect(OrvaFindControl(hDlg, id), &rc);
  OrvaClick(Center(rc).x, Center(rc).y);
}

// The colour is built up over the steps: red at the start, cyan after the click on the basic
// colours, then red set to 10, which gives RGB(10, 255, 255). That value is expected both as the
// answer and in the first custom slot.
TEST_F(MenuTest, ColorDialogPicksABasicColourAndDefinesACustomOne)
{
  Scene scene({}, "menus_color_dialog.png");
  int narrow = 0, wide = 0;
  g_onIdle = [&](HWND hDlg, int step) {
    RECT rc;
    GetWindowRect(hDlg, &rc);
    if (step == 0) {
      // Must be measured before the click on 719, which widens the dialog.
      narrow = rc.right - rc.left;
      ClickControl(hDlg, 0x1000 + 12);  // the fifth of the second row: cyan
      ClickControl(hDlg, 719);          // Define Custom Colors >>
    } else if (step == 1) {
      wide = rc.right - rc.left;
      EXPECT_EQ(255u, GetDlgItemInt(hDlg, 707, nullptr, FALSE)) << "green of the colour chosen";
      SetDlgItemTextA(hDlg, 706, "10");
      ClickControl(hDlg, 712);  // Add to Custom Colors
    } else if (step == 2) {
      OrvaSaveScreen(scene.png.c_str());
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  CColorDialog dlg(RGB(255, 0, 0), 0, CWnd::FromHandle(scene.owner));
  INT_PTR result = 0;
  {
    DialogWindows windows(OrvaSetChooseColorProc, OrvaChooseColorWindow);
    result = dlg.DoModal();
  }

  EXPECT_GT(wide, narrow + 100) << "the dialog opened out";
  ASSERT_EQ(IDOK, result);
  EXPECT_EQ(RGB(10, 255, 255), dlg.GetColor());
  EXPECT_EQ(RGB(10, 255, 255), dlg.m_cc.lpCustColors[0]);
  // Only one colour was added, so the next slot still has its initial white.
  EXPECT_EQ(RGB(255, 255, 255), dlg.m_cc.lpCustColors[1]);
}

// Step 0 asks for pages 2 to 9 of a document with 5, which must bring a message and leave the
// dialog open; step 1 corrects the end to 3 and asks for two copies. Confirming then opens a
// second dialog for the output file, answered by the script.
TEST_F(MenuTest, PrintDialogChecksThePageRangeAndPrintsToTheFileChosen)
{
  std::string folder = ::testing::TempDir() + "orva_print_window";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Scene scene(folder, "menus_print_dialog.png");
  COrvaCommonDialogScript script;
  // Answers the message about the range and records its text, so no real box interrupts the steps.
  COrvaMessageBoxScript boxes;
  // Queued before the print dialog opens, for the "Print to File" dialog that follows its
  // confirmation.
  script.Answer(folder, {"out"});
  g_onIdle = [&](HWND hDlg, int step) {
    if (step == 0) {
      OrvaSaveScreen(scene.png.c_str());
      EXPECT_FALSE(IsWindowEnabled(OrvaFindControl(hDlg, 1057))) << "no selection to print";
      CheckRadioButton(hDlg, 1056, 1058, 1058);
      SetDlgItemTextA(hDlg, 1152, "2");
      SetDlgItemTextA(hDlg, 1153, "9");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 1) {
      // The first page still reads 2 from step 0; only the end is corrected.
      SetDlgItemTextA(hDlg, 1153, "3");
      SetDlgItemTextA(hDlg, 1154, "2");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  // PD_RETURNDC makes the dialog supply the printer DC used below; PD_NOSELECTION is what disables
  // the selection button checked in step 0.
  CPrintDialog dlg(FALSE, PD_RETURNDC | PD_NOSELECTION, CWnd::FromHandle(scene.owner));
  dlg.m_pd.nMinPage = 1;
  dlg.m_pd.nMaxPage = 5;
  INT_PTR result = 0;
  {
    DialogWindows windows(OrvaSetPrintDlgProc, OrvaPrintDlgWindow);
    result = dlg.DoModal();
  }

  ASSERT_EQ(1u, boxes.Boxes().size());
  // The lower bound named is the 2 typed as the first page, not the minimum of 1, because the last
  // page may not come before the first.
  EXPECT_EQ("This value is not in the range of 2 to 5.", boxes.LastText());
  ASSERT_EQ(1u, script.Dialogs().size());
  EXPECT_EQ("Print to File", script.Dialogs()[0].title);
  ASSERT_EQ(IDOK, result);
  EXPECT_TRUE(dlg.m_pd.Flags & PD_PAGENUMS);
  EXPECT_EQ(2, dlg.m_pd.nFromPage);
  EXPECT_EQ(3, dlg.m_pd.nToPage);
  EXPECT_EQ(2, dlg.GetCopies());
  HDC hdc = dlg.GetPrinterDC();
  ASSERT_TRUE(hdc);
  // The document names no output file, so the destination has to come from the choice made in the
  // dialog.
  DOCINFO di = {sizeof di, "test", nullptr, nullptr, 0};
  StartDocA(hdc, &di);
  StartPage(hdc);
  EndPage(hdc);
  EndDoc(hdc);
  // The DC was handed over to the caller, who deletes it.
  DeleteDC(hdc);
  // The name chosen was "out"; the extension is added on the way. This has to be checked while the
  // Scene lives, because its end removes the folder.
  EXPECT_TRUE(std::filesystem::exists(folder + "/out.pdf"));
}

}  // namespace

// One name with characters of two and three bytes has to survive the listing, the click, the edit
// box and the answer byte for byte.
TEST_F(MenuTest, OpenDialogShowsAndAnswersUtf8Names)
{
  // Written as escapes so that the bytes do not depend on the encoding of the source. A hex escape
  // runs on while hex digits follow; here a space, a backslash or the dot ends each one.
  const char* name = "\xC3\x84 \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC.wav";  // "Ä Ω 日本.wav"
  const std::string folder = MakeFolder("orva_open_utf8", {}, {name, "b.wav"});
  Scene scene(folder, "menus_open_utf8.png");
  ASSERT_TRUE(scene.owner);
  std::vector<std::string> entries;
  std::string typed;
  g_onIdle = [&](HWND hDlg, int step) {
    HWND list = GetDlgItem(hDlg, lst2);
    if (step == 0) {
      int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) entries.push_back(ListItem(hDlg, i));
      // The user clicks the name in the list.
      RECT item{};
      // The last row: the name starts with a byte above the ASCII range and is expected after
      // "b.wav".
      SendMessageA(list, LB_GETITEMRECT, WPARAM(n - 1), (LPARAM)&item);
      POINT p{item.left + 10, (item.top + item.bottom) / 2};
      ClientToScreen(list, &p);
      OrvaClick(p.x, p.y);
    } else if (step == 1) {
      char text[260] = "";
      GetDlgItemTextA(hDlg, 1152, text, sizeof text);
      typed = text;
      OrvaSaveScreen(scene.png.c_str());
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  char file[260] = "";
  OPENFILENAME ofn = WaveFilesRequest(scene.owner, file, folder);
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  BOOL ok = FALSE;
  {
    DialogWindows windows(OrvaSetFileDialogProc, OrvaFileDialogWindow);
    ok = GetOpenFileNameA(&ofn);
  }
  EXPECT_EQ((std::vector<std::string>{"b.wav", name}), entries);
  EXPECT_EQ(typed, name);
  ASSERT_TRUE(ok);
  EXPECT_EQ(folder + "/" + name, std::string(file));
}
