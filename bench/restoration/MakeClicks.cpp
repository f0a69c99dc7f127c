// make_clicks SECONDS SEED CLEAN.wav DIRTY.wav CLICKS.txt: music-like mono
// material at 44.1 kHz, and the same with clicks of 1 to 30 samples at known
// positions (one "position length" line per click).

#include "RestoreSignals.h"
#include "core/WaveFile.h"

#include <cstdio>
#include <cstdlib>

using namespace restore_test;

namespace {

bool Write(const char* pszName, const std::vector<SHORT>& samples)
{
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  CWaveFile f;
  if (!f.Open(pszName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) || !f.SetHeader(CWaveHeader(format)))
    return false;
  const bool bOk =
    f.Write(samples.data(), (int)samples.size()) == (int)samples.size() && f.FlushHeader() == 44;
  return f.Close() && bOk;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 6) {
    std::fprintf(stderr, "usage: make_clicks SECONDS SEED CLEAN.wav DIRTY.wav CLICKS.txt\n");
    return 2;
  }
  const int nFrames = (int)(std::atof(argv[1]) * 44100);
  const unsigned seed = (unsigned)std::atoi(argv[2]);
  std::vector<double> x = MusicLike(nFrames, seed);
  const std::vector<SHORT> clean = ToSamples(x);
  const std::vector<Click> clicks = PlantClicks(x, seed + 1, 30);
  if (!Write(argv[3], clean) || !Write(argv[4], ToSamples(x))) return 1;
  FILE* f = std::fopen(argv[5], "w");
  if (!f) return 1;
  for (const Click& c : clicks) std::fprintf(f, "%d %d\n", c.pos, c.len);
  std::fclose(f);
  std::printf("%d frames, %zu clicks\n", nFrames, clicks.size());
  return 0;
}
