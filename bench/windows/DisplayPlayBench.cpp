// The program's CPU time while it plays a file with the whole file in view, on the display that
// ORVA_DISPLAY names (sdl under an X server: run it through display_play.sh) and the audio device of
// ORVA_AUDIO. The program is started in this process as a user starts it on the file; Fit to size
// puts the whole file in view (a window opens at resolution 1, a few hundredths of a second), Play >
// Play all is chosen, and after a second of playing the process's CPU time is taken over the seconds
// given.
//
//   display_play_bench FILE.wav [SECONDS]
#include "dialogs/DialogCommands.h"
#include "platform/user/Automation.h"
#include "platform/user/Display.h"
#include "resources/resource.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

CMainApp theApp;

namespace {

double ProcessSeconds()
{
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: display_play_bench FILE.wav [SECONDS]\n");
    return 2;
  }
  const std::string source = std::filesystem::absolute(argv[1]).string();
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::string home =
    (std::filesystem::temp_directory_path() / ("display_play_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(home);
  ::setenv("ORVA_HOME", home.c_str(), 1);
  std::string error;
  if (!OrvaStartDisplayFromEnvironment(1280, 1000, &error)) {
    std::fprintf(stderr, "no display: %s\n", error.c_str());
    return 1;
  }
  theApp.AddCommandTarget(GetDialogCommands());
  static std::string arg0 = "orvapro", arg1 = source;
  static char* args[] = {arg0.data(), arg1.data(), nullptr};
  theApp.m_argc = 2;
  theApp.m_argv = args;
  if (!theApp.InitInstance()) return 1;
  OrvaRunUntilIdle();
  CMainFrame* pFrame = theApp.GetMainFrame();
  CWnd* pWave = pFrame ? pFrame->FindChildByPath(source.c_str()) : nullptr;
  if (!pWave) {
    std::fprintf(stderr, "the file's window did not open\n");
    return 1;
  }
  pWave->SendMessage(WM_COMMAND, ID_CHART_FIT_TO_SIZE);
  OrvaRunFor(1000);
  // The play loop runs inside the command; this thread measures it and ends the process.
  std::thread meter([seconds, home] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double t0 = ProcessSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = ProcessSeconds() - t0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    std::printf("playing: CPU %.2f %% of a core over %.1f s\n", 100.0 * cpu / wall, wall);
    std::fflush(stdout);
    std::filesystem::remove_all(home);
    _exit(0);
  });
  meter.detach();
  pWave->SendMessage(WM_COMMAND, ID_PLAY_ALL);
  std::fprintf(stderr, "the play ended before the measurement did\n");
  return 1;
}
