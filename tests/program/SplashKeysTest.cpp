// Keys typed while the start-up splash waits: an Alt and the menu letters after it reach the frame
// together (the menu opens and its item runs) instead of the Alt being lost and the letters running
// as the wave window's own keys.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "windows/FileInfoDlg.h"

using namespace program_test;

namespace {

// The keys the user types, injected when the splash wait first reads the clock.
std::vector<std::pair<UINT, bool>> g_typed;
time_t TypingClock()
{
  for (auto [vk, down] : g_typed) OrvaInjectKey(vk, down);
  g_typed.clear();
  return TestClock();
}

// Toolbox > Filter > LowPass by its letters, typed once the frame shows the window of the file being
// opened, before the opening has ended.
BOOL g_bTyped = FALSE;
void CALLBACK TypeOnceTheWindowIsMade(HWND, UINT, UINT_PTR, DWORD)
{
  CMainFrame* pFrame = GetMainFrame();
  if (g_bTyped || !pFrame || pFrame->GetCharts().empty()) return;
  g_bTyped = TRUE;
  for (UINT vk : {UINT(VK_MENU), UINT('T'), UINT('F'), UINT('L')}) {
    OrvaInjectKey(vk, TRUE);
    OrvaInjectKey(vk, FALSE);
  }
}

class SplashKeysTest : public ProgramTest {
 protected:
  // Starts the program on a file and leaves what waits in the queue to the application's own loop
  // (Pump), which translates the frame's accelerators.
  BOOL StartToTheLoop(const std::string& path)
  {
    storedArgs = {"orvapro", path};
    argv = {storedArgs[0].data(), storedArgs[1].data(), nullptr};
    app.m_argc = 2;
    app.m_argv = argv.data();
    bStarted = TRUE;
    return app.InitInstance();
  }
};

TEST_F(SplashKeysTest, AnAltAndItsLettersTypedDuringTheSplashReachTheFrameTogether)
{
  WriteWav(Path("A.WAV"), 1, 20000);
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, bool>> keys;
  };
  const Case cases[] = {
    {"Alt, F, I", {{VK_MENU, true}, {VK_MENU, false}, {'F', true}, {'F', false}, {'I', true}, {'I', false}}},
    {"Alt+F, I", {{VK_MENU, true}, {'F', true}, {'F', false}, {VK_MENU, false}, {'I', true}, {'I', false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_typed = c.keys;
    app.m_pfnClock = TypingClock;
    // File > File info of the file opened.
    std::string shown;
    CDialogScript script;
    script.Then(IDD_FILE_INFO, [&shown](HWND hDlg) {
      shown = CDialogScript::GetText(hDlg, IDC_FILE_INFO_NAME);
      ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(Start({Path("A.WAV")}));
    Pump();
    EXPECT_TRUE(g_typed.empty());
    EXPECT_TRUE(script.Finished());
    EXPECT_NE(shown.find("A.WAV"), std::string::npos) << shown;
    Frame()->SendMessage(WM_CLOSE);
    OrvaRunUntilIdle();
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    bStarted = FALSE;
    DropQuit();
  }
}

// F2 (Restore > DeClick) typed while the splash waits, alone or after Shift and Ctrl pressed and let
// go, ends the wait as any key does and then runs on the file, as an Alt menu typed then does.
TEST_F(SplashKeysTest, AnAcceleratorTypedDuringTheSplashRunsOnTheFile)
{
  WriteWav(Path("A.WAV"), 1, 20000);
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, bool>> keys;
  };
  const Case cases[] = {
    {"F2", {{VK_F2, true}, {VK_F2, false}}},
    {"Shift, F2", {{VK_SHIFT, true}, {VK_SHIFT, false}, {VK_F2, true}, {VK_F2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_typed = c.keys;
    app.m_pfnClock = TypingClock;
    std::string source;
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);  // not registered
    CDialogScript script;
    script.Then(IDD_DECLICK, [&source](HWND hDlg) {
      if (CMainFrame* pFrame = GetMainFrame(); pFrame && pFrame->GetSourceWnd())
        source = pFrame->GetSourceWnd()->GetPathName();
      ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(StartToTheLoop(Path("A.WAV")));
    Pump();
    EXPECT_TRUE(g_typed.empty());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(source, Path("A.WAV"));
    StopProgram();
  }
}

// A menu command typed before the program's first turn of its loop, while the file named on the command
// line opens, acts on that file: it waits until the file is open instead of running before it is the
// source.
TEST_F(SplashKeysTest, MenuKeysTypedWhileTheCommandLineFileOpensWaitAndActOnIt)
{
  WriteWav(Path("A.WAV"), 1, 20000);
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 1, &TypeOnceTheWindowIsMade);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  std::string source;
  script.Then(154, [&source](HWND hDlg) {
    if (CMainFrame* pFrame = GetMainFrame(); pFrame && pFrame->GetSourceWnd())
      source = pFrame->GetSourceWnd()->GetPathName();
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  ASSERT_TRUE(Start({Path("A.WAV")}));
  Pump();
  ::KillTimer(nullptr, nTimer);
  EXPECT_TRUE(g_bTyped);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(source, Path("A.WAV"));
  EXPECT_EQ(Frame()->GetCharts().size(), 1u);
}

}  // namespace
