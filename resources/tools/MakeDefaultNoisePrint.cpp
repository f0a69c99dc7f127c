// Build-time generator of the built-in default noiseprint (resource "Noiseprints" 362).
//
// The print is taken the way a user takes one: from 4 seconds of synthetic tape hiss at 22050 Hz,
// 16 bits, mono. The hiss is Gaussian white noise of RMS 30 LSB (about -61 dBFS) from a fixed
// seed, shaped by y[i] = w[i] - 0.5 w[i-1] so that it rises by about 9.5 dB from the low end to
// the top, as tape hiss does. The AR(20) models of the five FFT sizes are estimated from it and
// the model curves rebuilt from them; the spectrum curves stay empty. The print is named
// "Default" and has no audition sample.
//
// Usage: MakeDefaultNoisePrint OUTPUT.npt
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "platform/afx/File.h"
#include "restoration/DeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"

namespace {

class CQuietProgress : public CDeHissProgress {
 public:
  void ErrorMessage(UINT nId) override { std::fprintf(stderr, "MakeDefaultNoisePrint: message %u\n", nId); }
};

std::vector<SHORT> MakeHiss(int nFrames)
{
  uint64_t state = 0x5DEECE66DULL;
  auto uniform = [&state]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (double((state >> 11) & ((1ULL << 53) - 1)) + 0.5) / double(1ULL << 53);
  };
  std::vector<SHORT> v(static_cast<size_t>(nFrames));
  double previous = 0.0;
  for (int i = 0; i < nFrames; ++i) {
    const double w =
      30.0 * std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * 3.141592653589793 * uniform());
    v[size_t(i)] = SHORT(std::lround(w - 0.5 * previous));
    previous = w;
  }
  return v;
}

}  // namespace

// The program's string table is made from this generator's output, so the generator has none:
// its messages go to stderr by id.
CString DeHissLoadString(UINT nId)
{
  return CString();
}
void DeHissErrorBox(UINT nId)
{
  std::fprintf(stderr, "MakeDefaultNoisePrint: message %u\n", nId);
}
void DeHissErrorText(const char* pszText)
{
  std::fprintf(stderr, "MakeDefaultNoisePrint: %s\n", pszText);
}
void DeHissInfoText(const char* pszText)
{
  std::fprintf(stderr, "MakeDefaultNoisePrint: %s\n", pszText);
}

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeDefaultNoisePrint OUTPUT.npt\n");
    return 2;
  }
  const int rate = 22050, frames = 4 * rate;
  CMemoryWaveView view(1, rate, 16);
  view.SetFrames16(MakeHiss(frames));
  CNoiseEstimateRequest request;
  request.m_pSource = &view;
  request.m_nStart = 0;
  request.m_nEnd = frames - 1;
  CQuietProgress progress;
  if (EstimateNoisePrintFromBlock(request, progress) != 0) return 1;
  CNoisePrint print;
  print.LoadSettings(&view);
  print.Rebuild(-1);
  print.m_spectrum[0].assign(NOISEPRINT_SIZES, CGraphCurve());
  print.SetName("Default");
  print.m_raw.nRangeStart = 0;
  print.m_raw.nRangeEnd = frames - 1;
  print.m_bDefaultOrigin = 1;
  try {
    CFile file(argv[1], CFile::modeCreate | CFile::modeWrite);
    if (!print.WriteExportFile(file)) return 1;
    file.Close();
  } catch (CException* e) {
    e->Delete();
    std::fprintf(stderr, "MakeDefaultNoisePrint: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
