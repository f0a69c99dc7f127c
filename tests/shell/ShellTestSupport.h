// Helpers of the shell tests: WAV files built in the test, a headless screen, the real application
// object started in-process with a clock the test drives.
#pragma once

#include "core/DiskFile.h"
#include "platform/base/Registry.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A canonical 16-bit PCM file at 22050 Hz with a different square wave in each channel.
inline void WriteWav(const std::string& path, int channels, int frames = 4000)
{
  WriteWav(path, channels, 16, 22050, frames,
           [](int f, int c) { return int16_t((c ? 9000 : 20000) * ((f / (c ? 7 : 19)) % 2 ? 1 : -1)); });
}

// A window's horizontal scroll bar as the user sees it.
inline SCROLLINFO HorzInfo(CWnd* pWnd)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(pWnd->m_hWnd, SB_HORZ, &si);
  return si;
}

// The clock of the splash wait and the autosave: each reading advances it by g_nClockStep seconds.
inline time_t g_nNow = 1000000;
inline int g_nClockStep = 1;
inline int g_nClockReadings = 0;
inline time_t TestClock()
{
  ++g_nClockReadings;
  g_nNow += g_nClockStep;
  return g_nNow;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // A folder of its own (kept with a PNG of the screen when the test fails).
    dir = MakeTestFolder("orva_shell_");
    ASSERT_FALSE(dir.empty());
    // The file dialogs move the current folder to the file chosen; it is put back afterwards.
    std::error_code error;
    savedFolder = std::filesystem::current_path(error);
    if (error) savedFolder = std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir / "home");
    ::setenv("ORVA_HOME", (dir / "home").c_str(), 1);
    // The program's temporary files go to the test's folder, out of the way of tests run beside it.
    std::filesystem::create_directories(dir / "tmp");
    const char* tmp = std::getenv("TMPDIR");
    savedTmp = tmp ? tmp : "";
    bHadTmp = tmp != nullptr;
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    g_strTempFolder = ((dir / "tmp").string() + "/").c_str();
    OrvaRegistryForgetCache();
    ASSERT_TRUE(OrvaStartHeadless(1024, 768));
    DropQuit();
    g_nClockStep = 1;
    g_nClockReadings = 0;
    app.m_pfnClock = TestClock;
  }
  void TearDown() override
  {
    if (::testing::Test::HasFailure()) OrvaSaveScreen((dir / "failure.png").c_str());
    if (CMainFrame* pFrame = app.GetMainFrame())
      if (::IsWindow(pFrame->m_hWnd)) pFrame->SendMessage(WM_CLOSE);
    app.m_pMainWnd = nullptr;
    if (bStarted) app.ExitInstance();
    OrvaRunUntilIdle();
    DropQuit();
    std::error_code error;
    std::filesystem::current_path(savedFolder, error);
    if (bHadTmp)
      ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

  // Starts the program in-process with the arguments after the program name.
  BOOL Start(std::vector<std::string> args = {})
  {
    args.insert(args.begin(), "orvapro");
    argv.clear();
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    app.m_argc = int(args.size());
    app.m_argv = argv.data();
    storedArgs = std::move(args);
    bStarted = TRUE;
    BOOL bResult = app.InitInstance();
    OrvaRunUntilIdle();
    return bResult;
  }
  CMainFrame* Frame() { return app.GetMainFrame(); }
  void SendCommand(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  // Ends the program as File > Exit does and starts it again in the same process, without a file
  // named on its command line.
  void Restart()
  {
    Frame()->SendMessage(WM_CLOSE);
    OrvaRunUntilIdle();
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    OrvaRunUntilIdle();
    DropQuit();
    app.m_argc = 1;
    g_nClockStep = 1;
    ASSERT_TRUE(app.InitInstance());
    OrvaRunUntilIdle();
  }
  // Runs the program in a forked child: prepare() starts it and readies the edit, then edit() runs
  // until the child's nKillAtWrite-th write into a file whose path holds part ends it with SIGKILL,
  // as kill -9 would. Returns the child's wait status.
  template <class Prepare, class Edit>
  static int RunKilledAtWrite(const std::string& part, int nKillAtWrite, Prepare prepare, Edit edit)
  {
    OrvaFileFaults fault;
    fault.strPathPart = part;
    fault.nKillAtWrite = nKillAtWrite;
    return RunKilledBy(fault, prepare, edit);
  }
  // The same with the fault given (a kill at a write or at a rename).
  template <class Prepare, class Edit>
  static int RunKilledBy(const OrvaFileFaults& fault, Prepare prepare, Edit edit)
  {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (!prepare()) ::_exit(2);
      OrvaSetFileFaults(fault);
      edit();
      ::_exit(3);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
  }
  static bool KilledBySigkill(int status)
  {
    return status > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // What the next opening of a file says first when an edit of it did not finish (a question follows).
  static std::string UnfinishedEditWarning(const std::string& path)
  {
    return "The last edit of this file did not finish: its sound may be shifted or cut short.\n" + path;
  }

  // The main frame's end posts WM_QUIT; the next test starts without it.
  static void DropQuit()
  {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  CMainApp app;
  std::filesystem::path dir;
  std::filesystem::path savedFolder;
  std::string savedTmp;
  bool bHadTmp = false;
  std::vector<std::string> storedArgs;
  std::vector<char*> argv;
  BOOL bStarted = FALSE;
};
