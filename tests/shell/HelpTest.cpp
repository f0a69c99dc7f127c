// Help and hints through the real program: F1 in dialogs and menus, the hint strip, the help commands,
// the About boxes, ORVA-Eye, the guided tour and the preset-name dialog.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "resources/ProgramResources.h"
#include "resources/resource.h"
#include "shell/ButtonBar.h"
#include "shell/HardwareInfoDlg.h"
#include "shell/HelpTables.h"
#include "shell/HelpTopics.h"
#include "shell/HelpWnd.h"
#include "shell/HintDlg.h"
#include "shell/OrvaEyeDlg.h"
#include "shell/SplashDlg.h"
#include "filerecords/InfoFile.h"
#include "tests/support/DialogScript.h"
#include "ui/EqPresetNameDlg.h"
#include "ui/ProgramState.h"
#include "windows/ChartWnd.h"
#include "windows/WaveWnd.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

std::string WindowText(HWND hWnd)
{
  char text[4096] = "";
  if (hWnd) ::GetWindowTextA(hWnd, text, sizeof text);
  return text;
}

// The help window's caption and the first line of its text, "" when it is not open.
struct HelpShown {
  std::string caption, firstLine;
};
HelpShown ShownHelp()
{
  HWND hHelp = OrvaFindWindow(nullptr, "OrvaHelpWnd", nullptr);
  if (!hHelp || !::IsWindowVisible(hHelp)) return {};
  std::string text = WindowText(::GetWindow(hHelp, GW_CHILD));
  return {WindowText(hHelp), text.substr(0, text.find('\r'))};
}

void CloseHelp()
{
  CHelpWnd::Show(HELP_QUIT, 0);
  OrvaRunUntilIdle();
}

// The title the topics give a context.
std::string TopicTitle(DWORD dwContext)
{
  const CHelpTopic* pTopic = CHelpTopics::GetProgramTopics().FindContext(dwContext);
  return pTopic ? std::string(pTopic->strTitle) : "(no topic)";
}

// Waits for the help window while a dialog runs, notes what it shows and cancels the dialog.
struct HelpWatch {
  static inline int nTemplate = 0;
  static inline HelpShown shown;
  static inline BOOL bPicture = FALSE;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    HWND hDlg = OrvaFindDialog(nTemplate);
    if (!hDlg || !shown.caption.empty()) return;
    shown = ShownHelp();
    if (shown.caption.empty()) return;
    if (bPicture) OrvaSaveScreen((::testing::TempDir() + "help_window.png").c_str());
    ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  }
};

// What to do once a menu of the frame waits for input (then both Escapes close it: popup and bar).
struct MenuRun {
  static inline std::function<void()> onIdle;
  static inline BOOL bDone = FALSE;
  static void Idle(int nKind, HWND)
  {
    if (nKind != MSGF_MENU || bDone) return;
    bDone = TRUE;
    if (onIdle) onIdle();
    OrvaPressKey(VK_ESCAPE);
    OrvaPressKey(VK_ESCAPE);
  }
};

// Alt with a menu's mnemonic (0: Alt alone, the bar's first menu highlighted), then the keys, then
// onIdle while the menu is still open.
void InMenu(char chMnemonic, std::vector<UINT> keys, std::function<void()> onIdle)
{
  MenuRun::onIdle = std::move(onIdle);
  MenuRun::bDone = FALSE;
  ORVA_MODAL_IDLE_PROC pfnOld = OrvaSetModalIdleProc(MenuRun::Idle);
  OrvaInjectKey(VK_MENU, TRUE);
  if (chMnemonic) OrvaPressKey(UINT(chMnemonic));
  OrvaInjectKey(VK_MENU, FALSE);
  for (UINT vk : keys) OrvaPressKey(vk);
  OrvaRunUntilIdle();
  OrvaSetModalIdleProc(pfnOld);
  MenuRun::onIdle = nullptr;
}

std::string HintShown(CMainFrame* pFrame)
{
  CHintDlg* pHint = pFrame->GetHintDlg();
  return pHint && pHint->m_hWnd && pHint->IsWindowVisible() ? std::string(pHint->GetHint()) : "(none)";
}

}  // namespace

TEST_F(ShellTest, EveryHelpContextOfTheMenusAndDialogsHasATopic)
{
  OrvaLoadProgramResources();
  const CHelpTopics& topics = CHelpTopics::GetProgramTopics();
  std::set<DWORD> contexts = {1,     2,     7,     20036, 20037, 20044, 20049, 20050, 20051, 20101,
                              20102, 20103, 20109, 20114, 20115, 20116, 20117, 20118, 20119, 20120,
                              20122, 20131, 20134, 20147, 20155, 20157, 20168, 20170, 20176};
  for (int nId = 0; nId < 65536; ++nId)
    if (DWORD dwContext = GetMenuHelpContext(nId)) contexts.insert(dwContext);
  EXPECT_GT(contexts.size(), 100u);
  for (DWORD dwContext : contexts) {
    const CHelpTopic* pTopic = topics.FindContext(dwContext);
    ASSERT_NE(pTopic, nullptr) << dwContext;
    EXPECT_FALSE(pTopic->strTitle.IsEmpty()) << dwContext;
    EXPECT_FALSE(pTopic->strText.IsEmpty()) << dwContext;
  }
  EXPECT_NE(topics.FindName("contents"), nullptr);
  EXPECT_NE(topics.FindName("usinghelp"), nullptr);
  EXPECT_NE(topics.FindKeyword("restoring"), nullptr);
}

TEST_F(ShellTest, F1InADialogOpensTheHelpWindowOnTheDialogsTopic)
{
  ASSERT_TRUE(Start({}));
  struct {
    const char* name;
    int nTemplate;
    std::function<void()> open;
    DWORD dwContext;
  } cases[] = {
    {"ORVA-Eye", IDD_ORVA_EYE, [&] { Frame()->SendMessage(WM_COMMAND, ID_WINDOW_ORVA_EYE); }, 20157},
    {"Hardware", IDD_HARDWARE_INFO,
     [&] {
       int nPlay = -1, nRecord = -1;
       CString strFolder = "/tmp/";
       CHardwareInfoDlg dialog(Frame(), "/:", "1 MB", 1, &nPlay, &nRecord, strFolder);
       dialog.DoModal();
     },
     20102},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDialogScript script;
    script.Then(c.nTemplate, [](HWND) { OrvaPressKey(VK_F1); });
    // The help window comes up in front of the dialog; then the dialog is closed by its Cancel.
    HelpWatch::nTemplate = c.nTemplate;
    HelpWatch::shown = {};
    HelpWatch::bPicture = c.dwContext == 20157;
    UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, HelpWatch::Tick);
    c.open();
    ::KillTimer(nullptr, nTimer);
    HelpShown shown = HelpWatch::shown;
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(shown.caption, "ORVA Help - " + TopicTitle(c.dwContext));
    EXPECT_EQ(shown.firstLine, TopicTitle(c.dwContext));
    CloseHelp();
  }
}

TEST_F(ShellTest, F1OnAHighlightedMenuOrMenuItemOpensItsTopic)
{
  ASSERT_TRUE(Start({}));
  struct {
    const char* name;
    char chMnemonic;
    DWORD dwContext;
  } cases[] = {
    {"Record > Record highlighted", 'R', 20105},
    {"File menu highlighted on the bar", 0, 20013},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    InMenu(c.chMnemonic, {VK_F1}, nullptr);
    HelpShown shown = ShownHelp();
    EXPECT_EQ(shown.caption, "ORVA Help - " + TopicTitle(c.dwContext));
    EXPECT_EQ(shown.firstLine, TopicTitle(c.dwContext));
    CloseHelp();
  }
  // The menus closed and no dialog active: the help command opens nothing.
  EXPECT_EQ(g_nHelpKind, 0);
  Frame()->SendMessage(WM_COMMAND, ID_HELP);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().caption, "");
}

TEST_F(ShellTest, MenuItemsShowTheirHintInTheHintStripWhileTheMenuIsOpen)
{
  ASSERT_TRUE(Start({}));
  CMainFrame* pFrame = Frame();
  std::string hint, hintOnBar;
  CRect rcHint;
  // The commands of the Help and Window menus built here are available.
  std::vector<UINT> greyed;
  auto noteGreyed = [&](std::vector<UINT> ids) {
    for (UINT nID : ids)
      if (::GetMenuState(pFrame->GetMenu()->m_hMenu, nID, MF_BYCOMMAND) & MF_GRAYED) greyed.push_back(nID);
  };
  InMenu('W', {}, [&] { noteGreyed({ID_WINDOW_ORVA_EYE}); });
  InMenu('H', {}, [&] {
    noteGreyed(
      {ID_HELP_INDEX, ID_HELP_KEYBOARD, ID_HELP_USING, ID_HELP_TOUR, ID_HELP_ABOUT, ID_HELP_AUTHORS});
    hint = HintShown(pFrame);
    OrvaSaveScreen((::testing::TempDir() + "help_hint.png").c_str());
    if (pFrame->GetHintDlg()) pFrame->GetHintDlg()->GetWindowRect(&rcHint);
  });
  EXPECT_EQ(greyed, std::vector<UINT>{});
  EXPECT_EQ(hint, "Opens the contents of the ORVA help");
  // The strip lies on the bottom of the frame's client area, from its left edge.
  CRect rcClient;
  pFrame->GetClientRect(&rcClient);
  pFrame->ClientToScreen(&rcClient);
  EXPECT_EQ(rcHint.bottom, rcClient.bottom);
  EXPECT_EQ(rcHint.left, rcClient.left - 2);
  InMenu(0, {}, [&] { hintOnBar = HintShown(pFrame); });
  EXPECT_EQ(hintOnBar, "Contains items for managing files");
  // Closing the menu removes the strip.
  EXPECT_EQ(HintShown(pFrame), "(none)");

  // What the frame is told about other kinds of items.
  HMENU hBar = pFrame->GetMenu()->m_hMenu;
  struct {
    const char* name;
    UINT nItem, nFlags;
    std::string hint;
    int nHelpId;
  } cases[] = {
    {"greyed item", 1004, MF_HILITE | MF_GRAYED, "", 1004},
    {"disabled item", 1004, MF_HILITE | MF_DISABLED, "", 1004},
    {"separator", 0, MF_HILITE | MF_SEPARATOR, "", 0},
    {"Help popup", 5, MF_HILITE | MF_POPUP, "Provides information about ORVA", 9},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(c.nItem, c.nFlags), (LPARAM)hBar);
    EXPECT_EQ(HintShown(pFrame), c.hint);
    EXPECT_EQ(g_nHelpKind, 2);
    EXPECT_EQ(g_nHelpId, c.nHelpId);
  }
  pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(HintShown(pFrame), "(none)");
  EXPECT_EQ(g_nHelpKind, 0);
}

TEST_F(ShellTest, ButtonBarHintsShowOnlyFromRestAndGoWithThePointerOrTheProgram)
{
  ASSERT_TRUE(Start({}));
  CMainFrame* pFrame = Frame();
  ASSERT_EQ(::GetActiveWindow(), pFrame->m_hWnd);
  // The record button's hint is its command's menu hint; a control of its own has its own string.
  pFrame->SendMessage(WM_BUTTON_HINT, 108);
  EXPECT_EQ(HintShown(pFrame), "Records a new soundfile or into an existing one");
  // The strip is in front at the bottom of the frame.
  OrvaRunUntilIdle();
  CRect rcHint;
  pFrame->GetHintDlg()->GetWindowRect(&rcHint);
  HWND hAt = ::WindowFromPoint(rcHint.CenterPoint());
  EXPECT_TRUE(hAt == pFrame->GetHintDlg()->m_hWnd || ::IsChild(pFrame->GetHintDlg()->m_hWnd, hAt));
  OrvaSaveScreen((::testing::TempDir() + "help_hint_bar.png").c_str());
  EXPECT_EQ(g_nHelpKind, 4);
  pFrame->SendMessage(WM_BUTTON_HINT, 115);
  EXPECT_EQ(HintShown(pFrame), "Flashes when the material on the screen is played back");
  pFrame->SendMessage(WM_BUTTON_HINT_END, 108);  // not the shown control
  EXPECT_EQ(HintShown(pFrame), "Flashes when the material on the screen is played back");
  pFrame->SendMessage(WM_BUTTON_HINT_END, 115);
  EXPECT_EQ(HintShown(pFrame), "(none)");
  EXPECT_EQ(g_nHelpKind, 0);

  // While a menu holds the help state, pointing at the bar shows nothing.
  pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(1004, MF_HILITE), (LPARAM)pFrame->GetMenu()->m_hMenu);
  pFrame->SendMessage(WM_BUTTON_HINT, 113);
  EXPECT_EQ(HintShown(pFrame), "Records a new soundfile or into an existing one");
  EXPECT_EQ(g_nHelpKind, 2);
  pFrame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);

  // Switching to another program removes the strip at once.
  pFrame->SendMessage(WM_BUTTON_HINT, 113);
  EXPECT_EQ(HintShown(pFrame), "Opens the contents of the ORVA help");
  pFrame->SendMessage(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(HintShown(pFrame), "(none)");
  EXPECT_EQ(g_nHelpKind, 0);
}

TEST_F(ShellTest, HelpCommandsOpenTheirTopics)
{
  ASSERT_TRUE(Start({}));
  OrvaLoadProgramResources();
  const CHelpTopics& topics = CHelpTopics::GetProgramTopics();
  struct {
    UINT nCommand;
    std::string title;
  } cases[] = {
    {ID_HELP_INDEX, std::string(topics.FindName("contents")->strTitle)},
    {ID_HELP_KEYBOARD, TopicTitle(20051)},
    {ID_HELP_USING, std::string(topics.FindName("usinghelp")->strTitle)},
    {ID_HELP_RESTORING, std::string(topics.FindKeyword("Restoring")->strTitle)},
    {ID_HELP_START, TopicTitle(1)},  // no window opened yet
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.nCommand);
    Frame()->SendMessage(WM_COMMAND, c.nCommand);
    OrvaRunUntilIdle();
    EXPECT_EQ(ShownHelp().caption, "ORVA Help - " + c.title);
    CloseHelp();
  }
  // F1 in the main window is Help > ORVA help.
  Frame()->SetFocus();
  OrvaPressKey(VK_F1);
  MSG msg;
  for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++n)
    app.PumpMessage();
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().firstLine, std::string(topics.FindName("contents")->strTitle));
  CloseHelp();
}

TEST_F(ShellTest, KeyboardHelpNamesTheKeysOfTheWaveWindow)
{
  ASSERT_TRUE(Start({}));
  // Help > Keyboard through the menu bar: Alt+H, K.
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaPressKey('H');
  OrvaInjectKey(VK_MENU, FALSE);
  OrvaPressKey('K');
  OrvaRunUntilIdle();
  HWND hHelp = OrvaFindWindow(nullptr, "OrvaHelpWnd", nullptr);
  ASSERT_NE(hHelp, nullptr);
  std::string text = WindowText(::GetWindow(hHelp, GW_CHILD));
  // The lines are broken to the window's width: compare with single blanks.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
  for (const char* key : {"PgUp", "PgDn", "Up and Down", "Home and End", "Tab", "\".\" and \",\"",
                          "G new position", "Ctrl held", "Shift with Left, Right", "F11 and F12",
                          "Shift+click", "(Scale and Fade in the Toolbox)", "Ctrl+Tab turns the pages"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  CloseHelp();
}

namespace {

// The screen point inside the shown line of the help text that starts with the text (after blanks).
POINT HelpLinePoint(const std::string& start)
{
  HWND hText = ::GetWindow(OrvaFindWindow(nullptr, "OrvaHelpWnd", nullptr), GW_CHILD);
  std::string text = WindowText(hText);
  int nLine = 0;
  for (size_t at = 0; at <= text.size(); ++nLine) {
    size_t end = std::min(text.find("\r\n", at), text.size());
    std::string line = text.substr(at, end - at);
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')).rfind(start, 0) == 0)
      break;
    at = end + 2;
  }
  HDC hDC = ::GetDC(hText);
  HGDIOBJ hOld = ::SelectObject(hDC, (HGDIOBJ)::SendMessageA(hText, WM_GETFONT, 0, 0));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(hDC, &tm);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(hText, hDC);
  RECT rc{};
  ::SendMessageA(hText, EM_GETRECT, 0, (LPARAM)&rc);
  POINT pt{rc.left + 40, rc.top + nLine * tm.tmHeight + tm.tmHeight / 2};
  ::ClientToScreen(hText, &pt);
  return pt;
}

}  // namespace

TEST_F(ShellTest, ContentsEntriesOpenTheirTopicsByClickOrEnterAndBackspaceGoesBack)
{
  ASSERT_TRUE(Start({}));
  OrvaLoadProgramResources();
  const std::string contents(CHelpTopics::GetProgramTopics().FindName("contents")->strTitle);
  // Help > ORVA help through the menu bar: Alt+H, O.
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaPressKey('H');
  OrvaInjectKey(VK_MENU, FALSE);
  OrvaPressKey('O');
  OrvaRunUntilIdle();
  ASSERT_EQ(ShownHelp().caption, "ORVA Help - " + contents);
  // A click on a plain paragraph stays on the page; a click on an entry opens its topic.
  POINT pt = HelpLinePoint("Press F1");
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().caption, "ORVA Help - " + contents);
  OrvaSaveScreen((::testing::TempDir() + "help_contents.png").c_str());
  pt = HelpLinePoint("File menu");
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().caption, "ORVA Help - " + TopicTitle(20013));
  EXPECT_EQ(ShownHelp().firstLine, TopicTitle(20013));
  // A drag that selects within an entry does not follow it.
  OrvaPressKey(VK_BACK);
  OrvaRunUntilIdle();
  ASSERT_EQ(ShownHelp().caption, "ORVA Help - " + contents);
  pt = HelpLinePoint("Keyboard");
  OrvaDrag(pt.x - 30, pt.y, pt.x + 10, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().caption, "ORVA Help - " + contents);
  // Backspace goes back with the caret on the entry followed: two lines down and Enter open another.
  pt = HelpLinePoint("File menu");
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  ASSERT_EQ(ShownHelp().caption, "ORVA Help - " + TopicTitle(20013));
  OrvaPressKey(VK_BACK);
  OrvaRunUntilIdle();
  ASSERT_EQ(ShownHelp().caption, "ORVA Help - " + contents);
  OrvaPressKey(VK_DOWN);
  OrvaPressKey(VK_DOWN);
  OrvaPressKey(VK_RETURN);
  OrvaRunUntilIdle();
  EXPECT_EQ(ShownHelp().caption, "ORVA Help - " + TopicTitle(20106));
  CloseHelp();
}

TEST_F(ShellTest, OrvaEyeOnAnEmptyFileReportsZeroPercentAndNoSamples)
{
  const std::string path = Path("empty.wav");
  WriteWav(path, 1, 0);
  const std::string stereo = Path("stereo.wav");
  WriteWav(stereo, 2, 4000);
  ASSERT_TRUE(Start({}));
  COrvaEyeDlg::s_nLastKey = 'F';  // as at the program's start
  // Without a window the report says so.
  std::string noFile;
  {
    CDialogScript script;
    script.Then(IDD_ORVA_EYE, [&](HWND hDlg) {
      noFile = CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT);
      OrvaPressKey(VK_ESCAPE);
    });
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_ORVA_EYE);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(noFile, "No file.");

  ASSERT_NE(Frame()->OpenFile(path.c_str(), FALSE), nullptr);
  OrvaRunUntilIdle();
  const std::string shownPath = std::string(Frame()->GetActiveChart()->GetPathName());
  auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  const std::string source = pWave->IsSource() ? "active" : "inactive";
  struct {
    UINT nKey;
    std::string report;
  } keys[] = {
    {'3', "0 %"},
    {'4', "No samples"},
    {'C',
     "Cursor position:\r\nSample number: 0\r\nTime: 0.000\r\nRelative cursor position: 0 %\r\nNo samples"},
    {'L', "File length:\r\nNumber of samples: 0\r\nTime: 0.000"},
    {'6', "No block selected."},
    {'T', "File type:\r\nmono\r\nSampling frequency: 22050 Hz\r\nSampling resolution: 16 bits"},
    {'S', "Source status: " + source},
    {'P', "Soundfile is not registered."},
  };
  std::vector<std::string> reports;
  std::string first;
  {
    CDialogScript script;
    script.Then(IDD_ORVA_EYE, [&](HWND hDlg) {
      first = CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT);
      OrvaPressKey(keys[0].nKey);
    });
    for (size_t i = 0; i < std::size(keys); ++i)
      script.Then(IDD_ORVA_EYE, [&, i](HWND hDlg) {
        reports.push_back(CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT));
        if (i == 2) OrvaSaveScreen((::testing::TempDir() + "help_orva_eye.png").c_str());
        OrvaPressKey(i + 1 < std::size(keys) ? keys[i + 1].nKey : VK_ESCAPE);
      });
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_ORVA_EYE);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(first, "Soundfile: " + shownPath);
  ASSERT_EQ(reports.size(), std::size(keys));
  for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(reports[i], keys[i].report) << char(keys[i].nKey);

  // The next opening, on a stereo file, starts with the last key's report; key 4 reads both channels.
  ASSERT_NE(Frame()->OpenFile(stereo.c_str(), FALSE), nullptr);
  OrvaRunUntilIdle();
  std::string again, values;
  {
    CDialogScript script;
    script
      .Then(IDD_ORVA_EYE,
            [&](HWND hDlg) {
              again = CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT);
              OrvaPressKey('4');
            })
      .Then(IDD_ORVA_EYE, [&](HWND hDlg) {
        values = CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT);
        OrvaPressKey(VK_ESCAPE);
      });
    // This time by its key, E, through the program's own message loop.
    OrvaPressKey('E');
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(again, "Soundfile is not registered.");
  EXPECT_EQ(values, "-20000, -9000");
}

TEST_F(ShellTest, AboutBoxClosesOnAKeyAndTheAuthorsBoxLeadsToItsBoxes)
{
  ASSERT_TRUE(Start({}));
  {
    // The box ignores keys until the command has let it close (after a first pump of the messages
    // that wait, where the script's timer may already fire on a loaded machine).
    CDialogScript script;
    script.Then(
      IDD_SPLASH,
      [](HWND) {
        OrvaSaveScreen((::testing::TempDir() + "help_about.png").c_str());
        OrvaPressKey('A');
      },
      [] {
        auto* pSplash = dynamic_cast<CSplashDlg*>(CWnd::FromHandlePermanent(OrvaFindDialog(IDD_SPLASH)));
        return pSplash && pSplash->m_bClosable;
      });
    Frame()->SendMessage(WM_COMMAND, ID_HELP_ABOUT);
    EXPECT_TRUE(script.Finished());
  }
  OrvaRunUntilIdle();
  EXPECT_EQ(OrvaFindDialog(IDD_SPLASH), nullptr);
  EXPECT_EQ(::GetActiveWindow(), Frame()->m_hWnd);

  std::string version;
  CDialogScript script;
  script.Then(IDD_AUTHORS, [&](HWND hDlg) {
    version = CDialogScript::GetText(hDlg, IDC_AUTHORS_VERSION);
    CDialogScript::Press(hDlg, IDC_AUTHORS_TOWN);
  });
  script.Then(IDD_TOWN_PICTURES, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_TOWN_INFO); });
  script.Then(IDD_TOWN_TEXT, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(IDD_TOWN_PICTURES, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(IDD_AUTHORS, [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDC_AUTHORS_CREDITS, 0); });
  script.Then(IDD_CREDITS, [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDC_CREDITS_PICTURE, 0); });
  script.Then(IDD_PROGRAMMER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(IDD_CREDITS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(IDD_AUTHORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  Frame()->SendMessage(WM_COMMAND, ID_HELP_AUTHORS);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(version, "Version 1.1.08p");
}

// Help > Authors opens with the focus on Close, the button with the default frame: Enter closes the
// box instead of opening "Home town".
TEST_F(ShellTest, EnterClosesTheAuthorsBox)
{
  ASSERT_TRUE(Start({}));
  CDialogScript script;
  script.Then(IDD_AUTHORS, [](HWND) { OrvaPressKey(VK_RETURN); });
  script.Then(IDD_TOWN_PICTURES, [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); });
  script.Then(IDD_AUTHORS, [](HWND hDlg) { ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0); });
  Frame()->SendMessage(WM_COMMAND, ID_HELP_AUTHORS);
  EXPECT_EQ(script.Seen(), std::vector<int>{IDD_AUTHORS});
  EXPECT_EQ(OrvaFindDialog(IDD_AUTHORS), nullptr);
}

TEST_F(ShellTest, GuidedTourStartsTheProgramFoldersTourByItsPathOrSaysItIsMissing)
{
  ASSERT_TRUE(Start({}));
  // Missing: the tour is a program of its own, not part of this one.
  static std::string message;
  message.clear();
  UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND hBox = ::GetActiveWindow();
    HWND hText = hBox ? ::GetDlgItem(hBox, 0xFFFF) : nullptr;
    if (!hText || !message.empty()) return;
    message = WindowText(hText);
    ::PostMessageA(hBox, WM_COMMAND, IDOK, 0);
  });
  Frame()->SendMessage(WM_COMMAND, ID_HELP_TOUR);
  ::KillTimer(nullptr, nTimer);
  const std::string tour = (dir / "home" / "tour" / "tour.exe").string();
  EXPECT_EQ(message,
            "The guided tour is a separate tutorial program and is not part of OrvaPro 98 for Linux.");

  // Present: it runs, with its own path as its name and no arguments, whatever the current folder.
  std::filesystem::create_directories(dir / "home" / "tour");
  const std::string ran = Path("ran.txt");
  {
    std::ofstream script(tour);
    script << "#!/bin/sh\necho \"$0|$#\" > '" << ran << "'\n";
  }
  std::filesystem::permissions(tour, std::filesystem::perms::owner_all);
  std::filesystem::current_path(dir);
  Frame()->SendMessage(WM_COMMAND, ID_HELP_TOUR);
  for (int i = 0; i < 200 && !std::filesystem::exists(ran); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(ran);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, tour + "|0");
}

TEST_F(ShellTest, PresetNameDialogStartsWithTheBufferAndTakesOnlyANonEmptyName)
{
  ASSERT_TRUE(Start({}));
  struct {
    const char* name;
    BOOL bRename;
    const char* initial;
    std::string typed;  // "" presses OK on an empty field first, which must stay open
    int nTemplate;
    INT_PTR nResult;
    std::string buffer;
  } cases[] = {
    {"add", FALSE, "", "Concert hall", IDD_ADD_PRESET, IDOK, "Concert hall"},
    {"rename shows the old name", TRUE, "Old name", "", IDD_RENAME_PRESET, IDCANCEL, "Old name"},
    {"long name", FALSE, "", std::string(200, 'x'), IDD_ADD_PRESET, IDOK, std::string(127, 'x')},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[CEqPresetNameDlg::NAME_BUFFER_SIZE] = "";
    std::strcpy(buffer, c.initial);
    std::string shown;
    BOOL bStayedOpen = FALSE;
    CDialogScript script;
    script.Then(c.nTemplate, [&](HWND hDlg) {
      shown = CDialogScript::GetText(hDlg, IDC_PRESET_NAME);
      CDialogScript::SetText(hDlg, IDC_PRESET_NAME, c.typed);
      CDialogScript::Press(hDlg, IDOK);
    });
    if (c.typed.empty())
      script.Then(c.nTemplate, [&](HWND hDlg) {
        bStayedOpen = TRUE;
        CDialogScript::Press(hDlg, IDCANCEL);
      });
    CEqPresetNameDlg dialog(buffer, Frame(), c.bRename);
    EXPECT_EQ(dialog.DoModal(), c.nResult);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(shown, c.initial);
    EXPECT_EQ(bStayedOpen, c.typed.empty());
    EXPECT_EQ(std::string(buffer), c.buffer);
  }
}

TEST_F(ShellTest, OrvaEyeProcessingReportOfARootAndOfAResult)
{
  // A root file and a result, each with its information file beside it.
  const std::string root = Path("root.wav"), result = Path("result.wav");
  WriteWav(root, 1, 100);
  WriteWav(result, 1, 100);
  CInfoFile rootInfo;
  rootInfo.InitFromWave(root.c_str());
  rootInfo.SetI16(INFO_ROOT, 1);
  ASSERT_TRUE(rootInfo.Write(Path("root.INF").c_str()));
  const int nProcess = 12, nLocal[] = {1, 22};
  std::unique_ptr<CHistoryItem> pProcess(CHistoryItem::Create(nProcess));
  CInfoFile resultInfo;
  resultInfo.InitFromWave(result.c_str());
  resultInfo.SetProcess(nProcess, pProcess.get());
  for (int nKind : nLocal) resultInfo.AddLocalKind(nKind);
  ASSERT_TRUE(resultInfo.Write(Path("result.INF").c_str()));
  CString strDescription;
  pProcess->Describe(strDescription);
  const std::string expected =
    "Processing parameters:\r\nProcessing tool: " + std::string(pProcess->GetName()) + "\r\n" +
    std::string(strDescription) + "\r\nLocal processing: " +
    std::string(std::unique_ptr<CHistoryItem>(CHistoryItem::Create(1))->GetName()) + ", " +
    std::string(std::unique_ptr<CHistoryItem>(CHistoryItem::Create(22))->GetName()) + ".";
  ASSERT_TRUE(Start({}));
  struct {
    std::string path, report;
  } cases[] = {{root, "This is a root file."}, {result, expected}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NE(Frame()->OpenFile(c.path.c_str(), FALSE), nullptr);
    OrvaRunUntilIdle();
    std::string report;
    CDialogScript script;
    script.Then(IDD_ORVA_EYE, [](HWND) { OrvaPressKey('P'); }).Then(IDD_ORVA_EYE, [&](HWND hDlg) {
      report = CDialogScript::GetText(hDlg, IDC_ORVA_EYE_TEXT);
      OrvaPressKey(VK_ESCAPE);
    });
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_ORVA_EYE);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(report, c.report);
  }
}
