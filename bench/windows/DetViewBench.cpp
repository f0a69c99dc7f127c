// Times and peak memory of a detection window on a long stereo detection file, headless: opening, the
// columns at a million samples a column (and at 10000), a page of scrolling, and Find bits over the
// whole file (the only run sits at its end, so the search reads every flag).
//
//   det_view_bench FILE.det
//   det_view_bench make FILE.det MINUTES    (flags of a stereo 44.1 kHz take: a click every ~1000
//                                            samples on one channel or the other, and its end run)
#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "resources/ProgramResources.h"
#include "windows/BinaryWnd.h"
#include "windows/ChartHost.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Host : CChartHost {
  int GetTimeScale() override { return 1; }
  BOOL IgnoreFindBitSettings() override { return FALSE; }
};

template <class F>
double TimeMs(F f)
{
  auto t0 = std::chrono::steady_clock::now();
  f();
  OrvaRunUntilIdle();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double PeakMb()
{
  rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

int MakeFile(const char* path, int minutes)
{
  CDetFile file;
  if (!file.Open(path, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return 1;
  const int64_t frames = int64_t(minutes) * 60 * 44100;
  std::vector<BYTE> buf(1 << 20);
  uint32_t seed = 7;
  for (int64_t done = 0; done < frames; done += int64_t(buf.size())) {
    const int n = int(std::min<int64_t>(int64_t(buf.size()), frames - done));
    std::fill(buf.begin(), buf.begin() + n, 0);
    for (int i = 0; i < n;) {
      seed = seed * 1664525u + 1013904223u;
      i += 500 + int(seed >> 22);
      const int len = 3 + int((seed >> 8) % 28);
      const BYTE bits = (seed & 0x10000) ? 0x02 : 0x08;
      for (int k = i; k < std::min(n, i + len); ++k) buf[size_t(k)] = bits;
      i += len;
    }
    // Find bits looks for a run of 100 with bit 4 set: only the last one has it.
    if (done + n == frames)
      for (int k = n - 200; k < n - 100; ++k) buf[size_t(k)] |= 0x10;
    if (file.Write(buf.data(), n) != n) return 1;
  }
  return file.Close() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc == 4 && !std::strcmp(argv[1], "make")) return MakeFile(argv[2], std::atoi(argv[3]));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.det\n", argv[0]);
    return 2;
  }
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
  std::printf("peak before opening %.1f MB\n", PeakMb());

  CBinaryWnd* pWnd = nullptr;
  COrvaMessageBoxScript boxes;
  double open = TimeMs([&] {
    pWnd = new CBinaryWnd(argv[1]);
    if (!pWnd->IsOpened() || !pWnd->CreateChart(nullptr, 0, CRect(0, 0, 900, 500), frame)) {
      delete pWnd;
      pWnd = nullptr;
    }
  });
  if (!pWnd) {
    std::fprintf(stderr, "cannot open: %s\n", boxes.LastText().c_str());
    return 1;
  }
  std::printf("open %.1f ms (%d flags, %d columns)\n", open, pWnd->GetLength(), pWnd->GetVisibleWidth());
  for (int res : {10000, 1000000}) {
    double zoom = TimeMs([&] { pWnd->SetResolution(res); });
    const int read = pWnd->GetColumnsRead();
    double page = TimeMs([&] { pWnd->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0); });
    double home = TimeMs([&] { pWnd->SendMessage(WM_HSCROLL, SB_LEFT, 0); });
    std::printf("resolution %7d: columns %.1f ms, page right %.1f ms, back %.1f ms (%d columns read)\n", res,
                zoom, page, home, pWnd->GetColumnsRead() - read);
  }
  pWnd->SetResolution(1);
  pWnd->SetEditBit(4, TRUE);
  pWnd->SetVisibleBits(0x1E);
  pWnd->SetCursor(0, CursorMove::redraw);
  double find = TimeMs([&] { pWnd->FindBits(100, TRUE); });
  std::printf("find bits over the file %.1f ms, landed at %d of %d\n", find, pWnd->GetCursor(),
              pWnd->GetLength());
  std::printf("peak %.1f MB\n", PeakMb());
  pWnd->DestroyWindow();
  OrvaRunUntilIdle();
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
  OrvaRunUntilIdle();
  SetChartHost(nullptr);
  return 0;
}
