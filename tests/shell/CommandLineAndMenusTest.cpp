// What a new user meets through the real program: names on the command line that cannot be opened,
// files of other programs, commands that would do nothing, Shift+L, and the end on a signal.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "resources/resource.h"
#include "shell/SplashDlg.h"
#include "windows/WaveWnd.h"

#include <csignal>

namespace {

// The message boxes that open while a test runs: each is checked to be the window a user sees at its
// centre (above the splash screen), then answered with OK.
struct BoxWatcher {
  static inline std::vector<std::string> texts;
  static inline std::vector<bool> onTop;
  static inline HWND hLast = nullptr;
  static void CALLBACK Check(HWND, UINT, UINT_PTR, DWORD)
  {
    HWND hBox = ::GetActiveWindow();
    char cls[64] = "";
    if (!hBox || hBox == hLast || !::GetClassNameA(hBox, cls, sizeof cls) || std::string(cls) != "#32770")
      return;
    HWND hText = ::GetDlgItem(hBox, 0xFFFF);  // the text of a message box (the splash has none)
    if (!hText) return;
    hLast = hBox;
    RECT r;
    ::GetWindowRect(hBox, &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND hAt = ::WindowFromPoint(centre);
    onTop.push_back(hAt == hBox || ::IsChild(hBox, hAt));
    char text[1024] = "";
    ::GetWindowTextA(hText, text, sizeof text);
    texts.push_back(text);
    ::PostMessageA(hBox, WM_COMMAND, IDOK, 0);
  }
  UINT_PTR timer;
  BoxWatcher()
  {
    texts.clear();
    onTop.clear();
    hLast = nullptr;
    timer = ::SetTimer(nullptr, 0, 20, Check);
  }
  ~BoxWatcher() { ::KillTimer(nullptr, timer); }
};

CWaveWnd* ActiveWave(CMainFrame* pFrame)
{
  return dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
}

// The state of a command in the frame's menu after its popup was opened, as a user sees it.
UINT MenuStateWhenOpened(CMainFrame* pFrame, UINT nID)
{
  CMenu* pMenu = pFrame->GetMenu();
  pFrame->SendMessage(WM_INITMENU, (WPARAM)pMenu->m_hMenu, 0);
  for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
    CMenu* pPopup = pMenu->GetSubMenu(i);
    if (!pPopup) continue;
    std::vector<CMenu*> popups{pPopup};
    for (int j = 0; j < pPopup->GetMenuItemCount(); ++j)
      if (CMenu* pSub = pPopup->GetSubMenu(j)) popups.push_back(pSub);
    for (CMenu* p : popups)
      if (p->GetMenuState(nID, MF_BYCOMMAND) != UINT(-1)) {
        pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)p->m_hMenu, i);
        return p->GetMenuState(nID, MF_BYCOMMAND);
      }
  }
  return UINT(-1);
}

}  // namespace

TEST_F(ShellTest, NamesOnTheCommandLineThatCannotBeOpenedGiveAMessageAboveTheSplash)
{
  const std::string fixtures = std::string(ORVA_FIXTURES_DIR) + "/";
  std::filesystem::create_directories(dir / "folder.wav");
  {
    std::ofstream out(Path("damaged.wav"), std::ios::binary);
    out << "RIFF\x10\0\0\0WAVEjunk";
  }
  struct Case {
    std::string path;
    std::string message;  // the start of the text
  } cases[] = {
    // Nothing is created for a name that does not exist.
    {Path("missing.wav"),
     Path("missing.wav") + "\nFile not found.\nPlease verify the correct file name was given."},
    {Path("damaged.wav"), "Couldn't read the header of the file\n" + Path("damaged.wav")},
    {Path("folder.wav"), ""},
    {fixtures + "ffmpeg_s24_mono_48000.wav",
     "The file " + fixtures + "ffmpeg_s24_mono_48000.wav" +
       " cannot be shown: it is extensible 24-bit PCM mono, 48000 Hz; "
       "only mono and stereo files of 8 or 16 bits are supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BoxWatcher watcher;
    ASSERT_TRUE(Start({c.path}));
    ASSERT_EQ(BoxWatcher::texts.size(), 1u) << BoxWatcher::texts[0] << "|" << BoxWatcher::texts.back();
    EXPECT_TRUE(BoxWatcher::onTop[0]);
    EXPECT_EQ(BoxWatcher::texts[0].rfind(c.message, 0), 0u) << BoxWatcher::texts[0];
    EXPECT_TRUE(Frame()->GetCharts().empty());
    EXPECT_TRUE(::IsWindowVisible(Frame()->m_hWnd));
    if (c.path == Path("missing.wav")) {
      EXPECT_FALSE(std::filesystem::exists(c.path));
    }
    Frame()->SendMessage(WM_CLOSE);
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    bStarted = FALSE;
    OrvaRunUntilIdle();
    DropQuit();
  }
}

TEST_F(ShellTest, ShiftLSelectsTheLocalBlockAndCommandsThatWouldDoNothingAreGreyed)
{
  WriteWav(Path("take.wav"), 2, 60000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);

  // Go to > New position runs its dialog; the paste buffer is empty.
  EXPECT_FALSE(MenuStateWhenOpened(pFrame, ID_CHART_GO_TO) & MF_GRAYED);
  EXPECT_TRUE(MenuStateWhenOpened(pFrame, ID_PLAY_PASTE_BUFFER) & MF_GRAYED);
  EXPECT_TRUE(MenuStateWhenOpened(pFrame, ID_CHART_BLOCK_START) & MF_GRAYED);
  EXPECT_FALSE(MenuStateWhenOpened(pFrame, ID_PLAY_SELECT_LOCAL) & MF_GRAYED);

  // Shift+L: the block of the local play time (1 s) around the cursor.
  pWave->SetCursor(30000, CursorMove::redraw | CursorMove::ensureVisible);
  OrvaPressKey('L', TRUE);
  MSG msg;
  for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++n)
    app.PumpMessage();
  OrvaRunUntilIdle();
  ASSERT_TRUE(pWave->HasBlock());
  EXPECT_EQ(pWave->GetBlockStart(), 30000 - 22050 / 2);
  EXPECT_EQ(pWave->GetBlockEnd(), 30000 + 22050 / 2);
  EXPECT_FALSE(MenuStateWhenOpened(pFrame, ID_CHART_BLOCK_START) & MF_GRAYED);
}

TEST_F(ShellTest, TerminationSignalsCloseAsFileExitAndRemoveTheTemporaryFiles)
{
  for (int nSignal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(nSignal);
    WriteWav(Path("take.wav"), 1, 3000);
    ASSERT_TRUE(Start({Path("take.wav")}));
    CMainFrame* pFrame = Frame();
    // A modified window is closed without a question.
    CWaveWnd* pWave = ActiveWave(pFrame);
    ASSERT_NE(pWave, nullptr);
    pWave->ExtendModifiedRange(10, 20);
    std::vector<std::string> temps = {(LPCSTR)pFrame->m_strWavePasteName, (LPCSTR)pFrame->m_strDetPasteName,
                                      (LPCSTR)pFrame->m_strTempWaveName, (LPCSTR)pFrame->m_strTempDetName};
    for (const std::string& name : temps) ASSERT_TRUE(std::filesystem::exists(name)) << name;
    HWND hFrame = pFrame->m_hWnd;
    COrvaMessageBoxScript boxes;
    ::raise(nSignal);
    // The watcher thread posts the quit; the program's loop ends on it and closes the frame.
    EXPECT_EQ(app.Run(), 0);
    bStarted = FALSE;
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    for (const std::string& name : temps) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    EXPECT_TRUE(std::filesystem::exists(Path("take.wav")));
    DropQuit();
  }
}
