// Runs DeHiss (or DeNoise against a print taken from the first seconds) over a wave file.
//
//   dehiss_runner INPUT.wav OUTPUT.wav [--denoise] [--gain G] [--weight W] [options]
//
// Parameters are the record's defaults with the white hiss level the dialogs use; --gain sets
// the DeHiss "Gain", --weight the DeNoise "Weight". The other fields of the record:
//   --smoothing-range I (0..5)  --frame-size I (0..4)  --overlay I (0..4)
//   --carving I (0..5)          --hiss-colour I (0..5)
//   --print-seconds S           length of the noise-only lead-in the DeNoise print is taken from
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/WaveFile.h"
#include "dsp/WaveView.h"
#include "restoration/DeHissEngine.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/NoisePrintEstimate.h"
#include "support/FileView.h"

namespace {

struct CConsole : CDeHissProgress {
  void ErrorMessage(UINT nId) override
  {
    std::fprintf(stderr, "dehiss_runner: %s\n", (LPCSTR)DeHissLoadString(nId));
  }
  void InfoMessage(const char*) override {}
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: dehiss_runner INPUT.wav OUTPUT.wav [--denoise] [--gain G] [--weight W]\n");
    return 2;
  }
  BOOL bDeNoise = FALSE;
  float fGain = 1.0f, fWeight = 1.0f, fPrintSeconds = 2.0f;
  CDeHissParams p;
  p.m_nHissColour = 0;
  for (int i = 3; i < argc; ++i) {
    const bool bValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--denoise"))
      bDeNoise = TRUE;
    else if (!std::strcmp(argv[i], "--gain") && bValue)
      fGain = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--weight") && bValue)
      fWeight = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--print-seconds") && bValue)
      fPrintSeconds = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--smoothing-range") && bValue)
      p.m_nSmoothing = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--frame-size") && bValue)
      p.m_nFrameSize = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--overlay") && bValue)
      p.m_nOverlay = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--carving") && bValue)
      p.m_nCarving = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--hiss-colour") && bValue)
      p.m_nHissColour = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "dehiss_runner: unknown or incomplete option %s\n", argv[i]);
      return 2;
    }
  }
  CWaveFile source;
  if (!source.Open(argv[1], DISKFILE_MODE_READ)) return 1;
  CConsole console;
  if (bDeNoise) {
    source.SetConvert8Bit(FALSE);
    bench::CFileView view(source, LONG(fPrintSeconds * source.Header().m_nSamplesPerSec) - 1);
    if (!TakeNoisePrint(view, console)) return 1;
  }
  struct CIO : CDeHissEngineIO {
    using CDeHissEngineIO::CDeHissEngineIO;
    CConsole console;
    void ErrorMessage(UINT nId) override { console.ErrorMessage(nId); }
    void InfoMessage(const char*) override {}
  } io(&source);
  p.m_nStart = 0;
  p.m_nEnd = source.GetLength();
  p.m_strOutput = argv[2];
  p.m_bDeNoise = bDeNoise;
  p.m_fStrength = bDeNoise ? fWeight : fGain;
  CDeHissEngine engine(io, &p);
  if (!engine.IsInitialised()) return 1;
  return engine.Process(nullptr) ? 0 : 1;
}
