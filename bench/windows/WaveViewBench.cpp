// Times of a wave window on a long stereo file, headless: opening, Fit to size, the zoom steps
// around it (Page Down in, Page Up out), and a page of scrolling, with the file's pages in the cache
// (warm) or dropped from it before each step (cold).
//
//   wave_view_bench FILE.wav [cold] [nosummary | nostore]
//   wave_view_bench make FILE.wav MINUTES    (a stereo 16-bit 44.1 kHz file of tones and noise)
//
// The window's peak summary is used once it is built or read from the store of an earlier opening;
// "nostore" deletes the stored one first, "nosummary" reads the samples only. ORVA_BENCH_ROUNDS sets
// the rounds (3), ORVA_BENCH_STEPS=1 prints each step with the window's resolution as well, and
// ORVA_BENCH_SHOT=PREFIX saves the screen after the first Fit and a zoom in as PREFIX-fit/-in.png.
// ORVA_BENCH_FILL=1 runs the window after the first Fit until the summary is built and the window has
// drawn the columns left for it, and prints the window thread's CPU time meanwhile and its longest
// message.
#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/Automation.h"
#include "resources/ProgramResources.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <algorithm>
#include <string>
#include <vector>

#if __has_include("core/PeakSummary.h")
#define HAVE_SUMMARY 1
#endif
#if __has_include("core/PeakStore.h")
#include "core/PeakStore.h"
#define HAVE_STORE 1
#endif

namespace {

struct Host : CChartHost {
  void Synchronize(CChartWnd*, int) override {}
  int GetTimeScale() override { return 1; }
  int GetPlayBuffersPerSecond() override { return 10; }
  int GetDefaultResolution() override { return 1; }
};

bool g_bCold = false;
// Every step's times printed as well (ORVA_BENCH_STEPS=1).
bool g_bSteps = false;
const char* const kStepNames[] = {"fit", "zoom in", "zoom out", "scroll"};
// Rounds of which the best is kept (ORVA_BENCH_ROUNDS, 3 when unset): more on a loaded machine.
int g_nRounds = 3;
std::string g_strPath, g_strStore;

void DropCache()
{
  if (!g_bCold) return;
  for (const std::string& path : {g_strPath, g_strStore}) {
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

double ThreadCpuMs()
{
  timespec t;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of this (the window's) thread in the last step, its page faults, and the times it waited
// (for another thread or the disk; a loaded machine's preemptions are not counted).
double g_cpu = 0;
long g_nFaults = 0;
long g_nWaits = 0;
long g_nPreempted = 0;

long ThreadFaults()
{
  rusage u;
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

long ThreadWaits()
{
  rusage u;
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

// Times the thread was taken off its core for another (a loaded machine), not waiting.
long ThreadPreempted()
{
  rusage u;
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// The longest of the window thread's messages taken one by one: wall and CPU time, and which.
struct Longest {
  double ms = 0, cpu = 0;
  UINT message = 0;
};

// Takes the next message, if there is one (else sleeps a millisecond), timing it.
void TakeMessage(Longest& longest)
{
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    Sleep(1);
    return;
  }
  const auto m0 = std::chrono::steady_clock::now();
  const double mc0 = ThreadCpuMs();
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m0).count();
  if (ms > longest.ms) longest = {ms, ThreadCpuMs() - mc0, msg.message};
}

template <class F>
double TimeMs(F f)
{
  DropCache();
  const long f0 = ThreadFaults(), w0 = ThreadWaits(), p0 = ThreadPreempted();
  const double c0 = ThreadCpuMs();
  auto t0 = std::chrono::steady_clock::now();
  f();
  OrvaRunUntilIdle();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  g_cpu = ThreadCpuMs() - c0;
  g_nFaults = ThreadFaults() - f0;
  g_nWaits = ThreadWaits() - w0;
  g_nPreempted = ThreadPreempted() - p0;
  return ms;
}

void Key(CWnd* pWnd, UINT vk)
{
  pWnd->SendMessage(WM_KEYDOWN, vk, 0);
  pWnd->SendMessage(WM_KEYUP, vk, 0);
}

int MakeFile(const char* path, int minutes)
{
  FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  const uint32_t frames = uint32_t(minutes) * 60 * 44100, bytes = frames * 4;
  auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(bytes);
  std::vector<int16_t> buf(2 * 44100);
  uint32_t seed = 1, phase = 0;
  for (uint32_t done = 0; done < frames; done += 44100) {
    uint32_t n = std::min<uint32_t>(44100, frames - done);
    for (uint32_t i = 0; i < n; ++i, ++phase) {
      seed = seed * 1664525u + 1013904223u;
      // A tone whose loudness drifts over seconds, and some noise.
      int amp = 4000 + int((phase / 44100) % 7) * 3000;
      int tri = int(phase % 200) - 100;
      int v = amp * tri / 100 + int(seed >> 22) - 512;
      buf[2 * i] = int16_t(v);
      buf[2 * i + 1] = int16_t(-v / 2);
    }
    std::fwrite(buf.data(), 4, n, f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && !std::strcmp(argv[1], "make")) return MakeFile(argv[2], std::atoi(argv[3]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.wav [cold] [nosummary]\n", argv[0]);
    return 2;
  }
  g_strPath = argv[1];
  g_bSteps = getenv("ORVA_BENCH_STEPS") && std::atoi(getenv("ORVA_BENCH_STEPS")) > 0;
  if (const char* rounds = getenv("ORVA_BENCH_ROUNDS"); rounds && std::atoi(rounds) > 0)
    g_nRounds = std::atoi(rounds);
  bool bSummary = true, bStore = true;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "cold")) g_bCold = true;
    if (!std::strcmp(argv[i], "nosummary")) bSummary = false;
    if (!std::strcmp(argv[i], "nostore")) bStore = false;
  }
#ifdef HAVE_STORE
  {
    HANDLE h = CreateFileA(g_strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info))
      g_strStore = (LPCSTR)CPeakStore::PathFor(g_strPath.c_str(), info, CPeakStore::kMinFrames);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!bStore && !g_strStore.empty()) ::unlink(g_strStore.c_str());
    std::printf("stored summary %s\n",
                !g_strStore.empty() && ::access(g_strStore.c_str(), F_OK) == 0 ? "found" : "none");
  }
#endif
  static CWinApp app("bench");
  if (!OrvaStartHeadless(1024, 768)) return 1;
  OrvaLoadProgramResources();
  Host host;
  SetChartHost(&host);
  auto* frame = new CMDIFrameWnd;
  frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
  app.m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  OrvaRunUntilIdle();

  CWaveWnd* pWnd = nullptr;
  if (getenv("ORVA_BENCH_OPEN_STEPS")) {
    // The opening as the window thread lives it: the call, then each message for a second, timed
    // one by one (the longest is how long the user waited at once).
    DropCache();
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    pWnd = CWaveWnd::OpenWindow(g_strPath.c_str(), nullptr, frame, CRect(0, 0, 900, 500));
    const double call =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double callCpu = ThreadCpuMs() - c0;
    if (!pWnd) return 1;
    Longest longest;
    std::atomic<double> loaded{-1};
    std::thread waiter([&] {
      if (CPeakSummary* pSummary = pWnd->GetWaveFile().GetPeakSummary()) pSummary->WaitUntilBuilt();
      loaded = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(1)) TakeMessage(longest);
    waiter.join();
    std::printf(
      "open call %.1f ms (cpu %.1f); longest message 0x%04X %.1f ms (cpu %.1f); summary there after "
      "%.0f ms\n",
      call, callCpu, longest.message, longest.ms, longest.cpu, loaded.load());
    return 0;
  }
  double open =
    TimeMs([&] { pWnd = CWaveWnd::OpenWindow(g_strPath.c_str(), nullptr, frame, CRect(0, 0, 900, 500)); });
  if (!pWnd) return 1;
#ifdef HAVE_SUMMARY
  if (!bSummary) pWnd->GetWaveFile().KeepPeakSummary(FALSE);
#endif
  std::printf("open %.1f ms (cpu %.1f, %ld page faults, %ld waits, %ld preempted)\n", open, g_cpu, g_nFaults,
              g_nWaits, g_nPreempted);
  if (getenv("ORVA_BENCH_OPEN_ONLY")) return 0;
  // The first Fit, right after the opening (before a summary could be built).
  const double first = TimeMs([&] { pWnd->OnFitToSize(); });
  std::printf("first fit %.1f ms (cpu %.1f, %ld page faults, %ld waits, %ld preempted)\n", first, g_cpu,
              g_nFaults, g_nWaits, g_nPreempted);
#ifdef HAVE_SUMMARY
  if (getenv("ORVA_BENCH_FILL") && bSummary && pWnd->GetWaveFile().GetPeakSummary()) {
    CPeakSummary* pSummary = pWnd->GetWaveFile().GetPeakSummary();
    const double c0 = ThreadCpuMs();
    auto t0 = std::chrono::steady_clock::now();
    auto built = std::async(std::launch::async, [pSummary] { return pSummary->WaitUntilBuilt(); });
    // The window's messages (its timer's ticks among them) are taken as they come, each timed, until
    // the summary is built and 400 ms after.
    Longest longest;
    double builtAt = 0;
    for (;;) {
      const double now =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (!builtAt && built.wait_for(std::chrono::seconds(0)) == std::future_status::ready) builtAt = now;
      if (builtAt && now > builtAt + 400) break;
      TakeMessage(longest);
    }
    std::printf("filled %.0f ms (cpu %.1f); longest message 0x%04X %.1f ms (cpu %.1f)\n", builtAt,
                ThreadCpuMs() - c0, longest.message, longest.ms, longest.cpu);
  }
#endif
  if (const char* shot = getenv("ORVA_BENCH_SHOT")) {
    // The screen after the first Fit and after a zoom in, for comparing pictures.
    OrvaSaveScreen((std::string(shot) + "-fit.png").c_str());
    Key(pWnd, VK_NEXT);
    OrvaRunUntilIdle();
    OrvaSaveScreen((std::string(shot) + "-in.png").c_str());
    pWnd->OnFitToSize();
    OrvaRunUntilIdle();
  }

  auto round = [&](const char* label) {
    // Wall and CPU times of each kind of step; of the worst step of a kind in a round, the best round.
    double best[4][2];
    for (auto& b : best) b[0] = b[1] = 1e9;
    for (int rep = 0; rep < g_nRounds; ++rep) {
      double worst[4][2] = {};
      auto step = [&](int kind, auto f) {
        double ms = TimeMs(f);
        if (g_bSteps)
          std::printf("  step %s res %d first %d: %.1f ms (cpu %.1f)\n", kStepNames[kind],
                      pWnd->GetResolution(), pWnd->GetFirstVisible(), ms, g_cpu);
        worst[kind][0] = std::max(worst[kind][0], ms);
        worst[kind][1] = std::max(worst[kind][1], g_cpu);
      };
      step(0, [&] { pWnd->OnFitToSize(); });
      // Zoom in twice, a page of scrolling, out twice back to the fit and once further.
      step(1, [&] { Key(pWnd, VK_NEXT); });
      step(1, [&] { Key(pWnd, VK_NEXT); });
      step(3, [&] { pWnd->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0); });
      step(2, [&] { Key(pWnd, VK_PRIOR); });
      step(2, [&] { Key(pWnd, VK_PRIOR); });
      step(2, [&] { Key(pWnd, VK_PRIOR); });
      TimeMs([&] { pWnd->SetResolution(1); });
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 2; ++j) best[k][j] = std::min(best[k][j], worst[k][j]);
    }
    std::printf(
      "%-13s fit %6.1f (cpu %6.1f)  zoom in %6.1f (%6.1f)  zoom out %6.1f (%6.1f)  scroll %6.1f (%6.1f) ms\n",
      label, best[0][0], best[0][1], best[1][0], best[1][1], best[2][0], best[2][1], best[3][0], best[3][1]);
  };
  round("before built");
#ifdef HAVE_SUMMARY
  if (bSummary) {
    auto t0 = std::chrono::steady_clock::now();
    CPeakSummary* pSummary = pWnd->GetWaveFile().GetPeakSummary();
    if (pSummary) pSummary->WaitUntilBuilt();
    std::printf("summary built %.0f ms after the first round\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    round("built");
  }
#endif
  pWnd->DestroyWindow();
  OrvaRunUntilIdle();
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
  OrvaRunUntilIdle();
  SetChartHost(nullptr);
  return 0;
}
