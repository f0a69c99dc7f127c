// CPU time of the spectrum tools: one Spectrum dialog update (FFT of a 2048-sample frame and the
// AR model at 512 points, both channels), the Spectral view's 61 x 64 surface (61 spectrum runs and
// the projection), and one hidden-line redraw of that surface in a 640 x 480 control (headless).
//
//   tools_bench [--benchmark_...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/SpectrumJob.h"
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/Automation.h"
#include "resources/ProgramResources.h"
#include "restoration/MemoryWaveView.h"
#include "tools/3DGraphCtrl.h"

namespace {

const int kRate = 44100;
CWinApp g_app("tools_bench");

CMemoryWaveView& Music()
{
  static CMemoryWaveView view(2, kRate, 16);
  if (view.m_frames.empty()) {
    std::vector<SHORT> s(size_t(kRate) * 4 * 2);
    uint32_t r = 1;
    for (size_t i = 0; i < s.size(); ++i) {
      r = r * 1664525u + 1013904223u;
      const double t = double(i / 2) / kRate;
      s[i] = SHORT(6000 * std::sin(2 * 3.14159265 * (440 + 200 * t) * t) +
                   2000 * std::sin(2 * 3.14159265 * 3000 * t) + int((r >> 16) % 1001) - 500);
    }
    view.SetFrames16(s);
  }
  return view;
}

void BM_SpectrumUpdate(benchmark::State& state)
{
  CMemoryWaveView& view = Music();
  std::vector<double> out[4];
  for (auto& o : out) o.assign(512, 0.0);
  CSpectrumRequest r;
  r.m_nCentre = kRate;
  r.m_nFFTFrameLength = 2048;
  r.m_nARFrameLength = 256;
  r.m_nPoints = 512;
  r.m_bFFT = r.m_bAR = r.m_bWindowing = TRUE;
  r.m_bCheckBothFrames = TRUE;
  r.m_pFFTLeft = out[0].data();
  r.m_pFFTRight = out[1].data();
  r.m_pARLeft = out[2].data();
  r.m_pARRight = out[3].data();
  for (auto _ : state) {
    CSpectrumJob job(view, r);
    if (!job.Run()) state.SkipWithError("the spectrum job failed");
    // Frames along the file's middle second, as cursor moves give them.
    r.m_nCentre = r.m_nCentre + 441 < 2 * kRate ? r.m_nCentre + 441 : kRate;
  }
}
BENCHMARK(BM_SpectrumUpdate)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

struct Surface {
  CFrameWnd* pParent = new CFrameWnd;
  C3DGraphCtrl graph;
  Surface()
  {
    static bool bStarted = false;
    if (!bStarted) {
      OrvaStartHeadless(1024, 768);
      OrvaLoadProgramResources();
      bStarted = true;
    }
    pParent->Create(nullptr, "Surface", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 560));
    graph.Create("", WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, CRect(10, 10, 650, 490), pParent, 1126);
  }
  ~Surface()
  {
    graph.DestroyWindow();
    pParent->DestroyWindow();
  }
  // The 61 spectra of the view at 64 points, as the view computes them, into the grid.
  void Compute()
  {
    CMemoryWaveView& view = Music();
    graph.SetGridSize(61, 64);
    double out[4][64];
    CSpectrumRequest r;
    r.m_nFFTFrameLength = 1024;
    r.m_nPoints = 64;
    r.m_bWindowing = TRUE;
    r.m_pFFTLeft = out[0];
    r.m_pFFTRight = out[1];
    r.m_pARLeft = out[2];
    r.m_pARRight = out[3];
    for (int i = 0; i < 61; ++i) {
      r.m_nCentre = 20000 + i * 1411;
      CSpectrumJob job(view, r);
      job.Run();
      for (int j = 0; j < 64; ++j)
        graph.SetPoint(i, 63 - j,
                       std::fmin(300.0, std::fmax(0.0, (std::log10(out[0][j] * 1e-9) + 7) * 300 / 7)));
    }
    graph.Recalculate(TRUE);
  }
};

void BM_Surface61x64(benchmark::State& state)
{
  Surface s;
  for (auto _ : state) s.Compute();
}
BENCHMARK(BM_Surface61x64)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_HiddenLineRedraw640x480(benchmark::State& state)
{
  Surface s;
  s.Compute();
  for (auto _ : state) {
    s.graph.Invalidate(FALSE);
    s.graph.UpdateWindow();
  }
}
BENCHMARK(BM_HiddenLineRedraw640x480)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
