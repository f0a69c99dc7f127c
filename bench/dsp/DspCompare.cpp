// Runs one DSP unit over a raw 16-bit stereo 44100 Hz file and prints the processing time,
// for side-by-side runs with peer programs (compare.sh). Usage:
//   dsp_compare EFFECT INPUT.raw OUTPUT.raw
// EFFECT: lowpass, highpass, equalizer, dehum, rate
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/Denormals.h"
#include "dsp/EngineIO.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/NotchBank.h"
#include "dsp/Resampler.h"

namespace {

WAVEFORMATEX Stereo(int nRate)
{
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, DWORD(nRate), DWORD(nRate * 4), 4, 16, 0};
}

class CArrayIO : public CEngineIO {
 public:
  CArrayIO(const std::vector<int16_t>& in, std::vector<int16_t>& out) : m_in(in), m_out(out) {}
  int Read(void* p, int n) override
  {
    n = std::min(n, int((m_in.size() - m_pos) / 2));
    std::memcpy(p, m_in.data() + m_pos, size_t(n) * 4);
    m_pos += size_t(n) * 2;
    return n;
  }
  int Write(const void* p, int n) override
  {
    const int16_t* s = static_cast<const int16_t*>(p);
    m_out.insert(m_out.end(), s, s + size_t(n) * 2);
    return n;
  }
  void GetInputFormat(WAVEFORMATEX& f) override { f = Stereo(44100); }
  const std::vector<int16_t>& m_in;
  std::vector<int16_t>& m_out;
  size_t m_pos = 0;
};

void FilterRun(int kind, float f, const std::vector<int16_t>& in, std::vector<int16_t>& out)
{
  BYTE params[12] = {};
  std::memcpy(params, &f, 4);
  CFilterEngine e;
  e.SetKind(kind);
  e.Start(params, Stereo(44100));
  out.resize(in.size());
  const int frames = int(in.size() / 2);
  for (int done = 0; done < frames; done += CFilterEngine::BLOCK_FRAMES) {
    const int n = std::min(int(CFilterEngine::BLOCK_FRAMES), frames - done);
    e.ProcessFrames(in.data() + 2 * done, out.data() + 2 * done, n);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s lowpass|highpass|equalizer|dehum|rate INPUT.raw OUTPUT.raw\n", argv[0]);
    return 2;
  }
  const std::string effect = argv[1];
  FILE* fin = std::fopen(argv[2], "rb");
  if (!fin) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  std::vector<int16_t> in;
  int16_t buf[8192];
  size_t n;
  while ((n = std::fread(buf, 2, 8192, fin)) > 0) in.insert(in.end(), buf, buf + n);
  std::fclose(fin);
  in.resize(in.size() / 2 * 2);

  CDenormalGuard guard;
  std::vector<int16_t> out;
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    out.clear();
    const auto t0 = std::chrono::steady_clock::now();
    if (effect == "lowpass") {
      FilterRun(FILTER_KIND_LOWPASS, 1000.0f, in, out);
    } else if (effect == "highpass") {
      FilterRun(FILTER_KIND_HIGHPASS, 1000.0f, in, out);
    } else if (effect == "equalizer") {
      EQUALIZERSETTINGS s;
      for (int k = 0; k < 10; ++k) s.nBand[k] = SHORT(k % 2 ? 3 : -3);
      CEqualizerEngine eq;
      eq.Init(s, Stereo(44100));
      out.resize(in.size());
      const int frames = int(in.size() / 2);
      for (int done = 0; done < frames; done += CEqualizerEngine::BLOCK_FRAMES) {
        const int k = std::min(int(CEqualizerEngine::BLOCK_FRAMES), frames - done);
        eq.ProcessFrames(in.data() + 2 * done, out.data() + 2 * done, k);
      }
    } else if (effect == "dehum") {
      CNotchBank bank(Stereo(44100), 8, 50, 10.0);
      bank.SetHarmonicSet(CNotchBank::HARMONICS_ALL);
      bank.Design();
      out.resize(in.size());
      const int frames = int(in.size() / 2);
      for (int done = 0; done < frames; done += 1024) {
        const int k = std::min(1024, frames - done);
        bank.Process(in.data() + 2 * done, 4 * k, out.data() + 2 * done);
      }
    } else if (effect == "rate") {
      out.reserve(in.size() * 48000 / 44100 + 16);
      CArrayIO io(in, out);
      CResampler r(44100, 48000, 8, TRUE);
      r.m_nEndFrame = INT_MAX;
      r.Run(io, nullptr);
    } else {
      std::fprintf(stderr, "unknown effect %s\n", effect.c_str());
      return 2;
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, t);
  }
  FILE* fout = std::fopen(argv[3], "wb");
  if (fout) {
    std::fwrite(out.data(), 2, out.size(), fout);
    std::fclose(fout);
  }
  std::printf("%.6f\n", best);
  return 0;
}
