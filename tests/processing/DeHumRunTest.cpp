// The DeHum runs of a wave window: the notcher over the whole file in one pass or in two (linear
// phase), over a block with its run-in and run-out margins, and the Toolbox notch's single notch;
// each against the processor run file to file or an in-memory run of the notch bank.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/restore/DeHumRun.h"
#include "dsp/NotchBank.h"
#include "processors/NotcherSoundProcessor.h"
#include "tests/support/ToneLevel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

const double kPi = 3.14159265358979323846;
const int kRate = 22050;

// Hum at 50, 150 and 250 Hz (and, with bTone, a 1 kHz tone) of the test's files.
std::vector<SHORT> Hummy(int nFrames, BOOL bTone)
{
  std::vector<SHORT> s(static_cast<size_t>(nFrames));
  for (int i = 0; i < nFrames; ++i) {
    const double t = double(i) / kRate;
    double x = 3000 * std::sin(2 * kPi * 50 * t) + 2000 * std::sin(2 * kPi * 150 * t + 1) +
               1500 * std::sin(2 * kPi * 250 * t + 2);
    if (bTone) x += 4000 * std::sin(2 * kPi * 1000 * t);
    s[size_t(i)] = SHORT(std::lround(x));
  }
  return s;
}

void WriteMono(const std::string& path, const std::vector<SHORT>& s)
{
  WriteWav(path, 1, 16, kRate, int(s.size()), [&](int f, int) { return int(s[size_t(f)]); });
}

std::vector<SHORT> Samples(const std::string& path)
{
  const std::vector<uint8_t> d = DataOf(path);
  std::vector<SHORT> s(d.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = SHORT(d[2 * i] | (d[2 * i + 1] << 8));
  return s;
}

// Amplitude of the component at dHz over frames a..b.
double Level(const std::vector<SHORT>& s, double dHz, size_t a, size_t b)
{
  return ToneLevel(s, dHz, kRate, a, b);
}

double Db(double x)
{
  return 20 * std::log10(x);
}

// The notch bank over the samples as the processor of a DeHum run runs it: forwards, or (linear
// phase, the bandwidth halved) forwards, reversed, forwards with a fresh bank, reversed; each pass
// starts its notches from its first seconds, or with bFromSilence from silence.
std::vector<SHORT> BankRun(std::vector<SHORT> s, const CNotcherParams& params, bool bFromSilence = false,
                           int nRate = kRate)
{
  const WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, DWORD(nRate), DWORD(2 * nRate), 2, 16, 0};
  const double dBandwidth = params.m_nLinearPhase ? params.m_dBandwidth / 2 : params.m_dBandwidth;
  const int nPasses = params.m_nLinearPhase ? 2 : 1;
  for (int pass = 0; pass < nPasses; ++pass) {
    CNotchBank bank(format, UINT(params.m_nMultiplicity), UINT(params.m_dFrequency), dBandwidth);
    bank.SetHarmonicSet(params.m_nHarmonicSet);
    bank.Design();
    if (!bFromSilence) {
      const size_t nLead = std::min<size_t>(s.size(), size_t(CNotcherSoundProcessor::LEAD_SECONDS * nRate));
      bank.StartFromSignal(s.data(), int(2 * nLead));
    }
    std::vector<SHORT> out(s.size());
    for (size_t i = 0; i < s.size(); i += 2048) {
      const size_t n = std::min<size_t>(2048, s.size() - i);
      bank.Process(&s[i], int(2 * n), &out[i]);
    }
    s = out;
    if (params.m_nLinearPhase) std::reverse(s.begin(), s.end());
  }
  return s;
}

CNotcherParams HumParams(BOOL bLinear)
{
  CNotcherParams p;
  p.m_nMultiplicity = 3;
  p.m_dFrequency = 50.0;
  p.m_dBandwidth = 10.0;
  p.m_nHarmonicSet = CNotchBank::HARMONICS_ODD;
  p.m_nLinearPhase = bLinear;
  return p;
}

size_t WaveFilesIn(const CString& folder)
{
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator((LPCSTR)folder))
    if (e.path().extension() == ".wav" || e.path().extension() == ".WAV") ++n;
  return n;
}

}  // namespace

// Over the whole file: one pass is the processor run file to file with the same record, takes the
// three planted harmonics down by 30 dB or more and leaves a 1 kHz tone within 0.1 dB; two passes
// are the bank's forward, reverse, forward, reverse run of the halved bandwidth (no delay) and
// leave no temporary file.
TEST_F(ProcessingTest, DeHumOverTheWholeFileRemovesTheHumAndKeepsTheTone)
{
  const int kFrames = 3 * kRate;
  const std::string source = Path("HUM__00.WAV");
  const std::vector<SHORT> in = Hummy(kFrames, TRUE);
  WriteMono(source, in);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::string result = Path("HUM__01.WAV"), reference = Path("reference.wav");

  ASSERT_TRUE(RunDeHum(pWave, HumParams(FALSE), -1, -1, result.c_str(), FALSE).IsDone());
  CNotcherParams record = HumParams(FALSE);
  ASSERT_EQ(
    RunProcessorFileToFile(StartFileNotcherProcessor(), &record, source.c_str(), reference.c_str(), nullptr),
    0);
  const std::vector<SHORT> out = Samples(result);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out, Samples(reference));
  const size_t a = kRate, b = size_t(kFrames);
  for (double f : {50.0, 150.0, 250.0}) {
    const double drop = Db(Level(in, f, a, b) / Level(out, f, a, b));
    std::printf("DeHum one pass: %.0f Hz down %.1f dB\n", f, drop);
    EXPECT_GE(drop, 30.0) << f;
  }
  const double tone = Db(Level(out, 1000, a, b) / Level(in, 1000, a, b));
  std::printf("DeHum one pass: 1 kHz %+.3f dB\n", tone);
  EXPECT_LE(std::fabs(tone), 0.1);

  const size_t nTemp = WaveFilesIn(g_strTempFolder);
  ASSERT_TRUE(RunDeHum(pWave, HumParams(TRUE), -1, -1, result.c_str(), FALSE).IsDone());
  EXPECT_EQ(Samples(result), BankRun(in, HumParams(TRUE)));
  EXPECT_EQ(WaveFilesIn(g_strTempFolder), nTemp);
}

// A block far from the ends, one near the start and one near the end, in one pass and in two: the
// frames outside the block are the source's; inside it the result is the bank's run over the block
// with 40000 frames either side where the file has them.
TEST_F(ProcessingTest, DeHumOverABlockReadsItsMarginsAndWritesOnlyTheBlock)
{
  const int kFrames = 10 * kRate;
  const std::string source = Path("HUM__00.WAV");
  const std::vector<SHORT> in = Hummy(kFrames, FALSE);
  WriteMono(source, in);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::string result = Path("HUM__01.WAV");
  struct Case {
    int nFirst, nLast;
  } cases[] = {{90000, 120000}, {10000, 60000}, {kFrames - 60000, kFrames - 20000}};
  for (BOOL bLinear : {FALSE, TRUE})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "linear " << bLinear << " block " << c.nFirst << ".." << c.nLast);
      std::filesystem::remove(result);
      ASSERT_TRUE(RunDeHum(pWave, HumParams(bLinear), c.nFirst, c.nLast, result.c_str(), FALSE).IsDone());
      const std::vector<SHORT> out = Samples(result);
      ASSERT_EQ(out.size(), in.size());
      EXPECT_TRUE(std::equal(in.begin(), in.begin() + c.nFirst, out.begin()));
      EXPECT_TRUE(std::equal(in.begin() + c.nLast + 1, in.end(), out.begin() + c.nLast + 1));
      const int nFrom = std::max(0, c.nFirst - DEHUM_MARGIN),
                nTo = std::min(kFrames, c.nLast + 1 + DEHUM_MARGIN);
      const std::vector<SHORT> stretch =
        BankRun(std::vector<SHORT>(in.begin() + nFrom, in.begin() + nTo), HumParams(bLinear));
      EXPECT_TRUE(std::equal(stretch.begin() + (c.nFirst - nFrom), stretch.begin() + (c.nLast + 1 - nFrom),
                             out.begin() + c.nFirst));
    }
}

// The Toolbox notch: 50 Hz and 5 Hz wide is a single notch of 10 percent, halved for each of the two
// passes with linear phase; the settings are kept for the notch dialog.
TEST_F(ProcessingTest, SingleNotchIsTheNotcherWithItsWidthInPercent)
{
  const std::string source = Path("HUM__00.WAV");
  WriteMono(source, Hummy(2 * kRate, TRUE));
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::string result = Path("HUM__01.WAV"), reference = Path("reference.wav");
  for (int nLinear : {0, 1}) {
    const NOTCHRECORD notch = {50.0f, 5.0f, nLinear};
    CRunResult::EOutcome outcome = CRunResult::failed;
    EXPECT_EQ(RunDeHumWithParams(pWave, notch, -1, -1, result.c_str(), &outcome), 0);
    EXPECT_EQ(outcome, CRunResult::done);
    CNotcherParams record;
    record.m_nMultiplicity = 1;
    record.m_dFrequency = 50.0;
    record.m_dBandwidth = 10.0;
    record.m_nLinearPhase = nLinear;
    ASSERT_EQ(RunProcessorFileToFile(StartFileNotcherProcessor(), &record, source.c_str(), reference.c_str(),
                                     nullptr),
              0);
    EXPECT_EQ(Samples(result), Samples(reference)) << nLinear;
    EXPECT_EQ(g_notchSettings.nLinearPhase, nLinear);
  }
  // The whole-file run shows its result.
  EXPECT_NE(Frame()->FindChildByPath(result.c_str()), nullptr);
}

// Real music (tests/dsp/data/README.md) with a steady hum, DeHum at 2 % with linear phase: the
// hum is 60 dB down from the first 100 ms to the last, where notches started from silence leave
// it fading out over seconds at the start and fading in at the end.
TEST_F(ProcessingTest, LinearPhaseDeHumTakesTheHumOutFromTheFirstToTheLastFrame)
{
  const std::vector<SHORT> music = Samples(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/journey_mono.wav");
  ASSERT_GT(music.size(), size_t(9 * 11025));
  const double w = 2 * kPi * 50 / 11025;
  std::vector<SHORT> in(music.size());
  for (size_t i = 0; i < in.size(); ++i)
    in[i] = SHORT(std::clamp(
      std::lround(music[i] + 3000 * std::sin(w * double(i) + 0.7) + 900 * std::sin(3 * w * double(i) + 2.1) +
                  400 * std::sin(5 * w * double(i) + 4.0)),
      -32768L, 32767L));
  const std::string source = Path("HUM__00.WAV"), result = Path("HUM__01.WAV");
  WriteWav(source, 1, 16, 11025, int(in.size()), [&](int f, int) { return int(in[size_t(f)]); });
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  CNotcherParams params = HumParams(TRUE);
  params.m_dBandwidth = 2.0;
  ASSERT_TRUE(RunDeHum(pWave, params, -1, -1, result.c_str(), FALSE).IsDone());
  const std::vector<SHORT> out = Samples(result);
  ASSERT_EQ(out, BankRun(in, params, false, 11025));

  // The hum left: the output less that of the music alone, over the first and the last 100 ms.
  const std::vector<SHORT> musicOut = BankRun(music, params, false, 11025);
  const std::vector<SHORT> silentOut = BankRun(in, params, true, 11025);
  const std::vector<SHORT> silentMusic = BankRun(music, params, true, 11025);
  const size_t n100ms = 1103;
  for (size_t a : {size_t(0), in.size() - n100ms}) {
    for (double f : {50.0, 150.0, 250.0}) {
      const double hum = ToneLevel(in, f, 11025, a, a + n100ms) - ToneLevel(music, f, 11025, a, a + n100ms);
      auto left = [&](const std::vector<SHORT>& x, const std::vector<SHORT>& y) {
        std::vector<double> d(in.size());
        for (size_t i = a; i < a + n100ms; ++i) d[i] = double(x[i]) - double(y[i]);
        return Db(std::max(ToneLevel(d, f, 11025, a, a + n100ms), 1e-3) / std::fabs(hum));
      };
      SCOPED_TRACE(testing::Message() << f << " Hz, 100 ms from frame " << a);
      EXPECT_LT(left(out, musicOut), -60.0);
      if (a == 0) EXPECT_GT(left(silentOut, silentMusic), -20.0);
    }
  }
}

namespace {

// Mains hums of 50 Hz with six harmonics, the fundamental at -30 dBFS: the levels and phases of
// each harmonic.
struct HUM {
  double amp[6], phase[6];
};
const HUM kHums[] = {{{1036, 520, 690, 260, 330, 140}, {0.3, 2.0, 4.1, 1.2, 5.5, 3.3}},
                     {{1036, 180, 880, 610, 90, 470}, {5.9, 0.8, 2.6, 4.7, 1.9, 0.1}}};

double SixHarmonicHum(int t, int nRate, const HUM& hum)
{
  double v = 0;
  for (int k = 0; k < 6; ++k) v += hum.amp[k] * std::sin(2 * kPi * 50 * (k + 1) * t / nRate + hum.phase[k]);
  return v;
}

// RMS in dB of x - y over frames [a, b) against the hum's over the same frames.
double HumLeftDb(const std::vector<SHORT>& x, const std::vector<SHORT>& y, int nRate, size_t a, size_t b,
                 const HUM& hum)
{
  double d = 0, h = 0;
  for (size_t i = a; i < b; ++i) {
    d += (double(x[i]) - y[i]) * (double(x[i]) - y[i]);
    h += SixHarmonicHum(int(i), nRate, hum) * SixHarmonicHum(int(i), nRate, hum);
  }
  return 10 * std::log10(std::max(d, 1e-9) / h);
}

}  // namespace

// Real recordings of four kinds (tests/dsp/data/README.md) with a steady six-harmonic hum from the
// first frame (two hums of other harmonic levels and phases): DeHum (all harmonics, 2 %) takes it 60 dB down
// from the first 100 ms of what it writes (and the last, with linear phase), over the whole file in one pass
// and in two, over a block with its run-in, and over a stretch with none, as the dialog's preview runs it.
// The hum left is the output less that of the recording alone through the same run. Past the start, one pass
// writes the same music as notches started from silence.
TEST_F(ProcessingTest, DeHumTakesASteadyHumOutFromTheFirstFrameOfRealRecordings)
{
  const int nRate = 11025, n100ms = 1103;
  const char* recordings[] = {"guitar_drone_mono", "speech_lines_mono", "piano_mono", "journey_mono"};
  enum Kind { whole, block, stretch };
  struct Case {
    const char* name;
    Kind kind;
    BOOL bLinear;
    int nFirst, nLast;  // frames written (whole: the file)
    int nHum;           // of kHums
  } cases[] = {{"whole file, one pass", whole, FALSE, 0, 0, 0},
               {"whole file, linear phase", whole, TRUE, 0, 0, 0},
               {"block 4-7 s, linear phase", block, TRUE, 4 * nRate, 7 * nRate - 1, 0},
               {"preview 1.5-5.5 s, linear phase", stretch, TRUE, 3 * nRate / 2, 11 * nRate / 2 - 1, 0},
               {"other hum, whole file, one pass", whole, FALSE, 0, 0, 1}};
  const int nHums = int(std::size(kHums));
  // Every recording alone and with each hum, all open at once.
  std::vector<SHORT> musics[4];
  std::vector<std::string> paths;
  for (int r = 0; r < 4; ++r) {
    std::vector<SHORT>& music = musics[r];
    music = Samples(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/" + recordings[r] + ".wav");
    ASSERT_GE(music.size(), size_t(8 * nRate)) << recordings[r];
    music.resize(size_t(8 * nRate));
    // Room for the hum: a recording that clips with it would leave more than hum in the difference.
    int nPeak = 1;
    for (SHORT v : music) nPeak = std::max(nPeak, std::abs(int(v)));
    const double dScale = std::min(1.0, 29000.0 / nPeak);
    for (SHORT& v : music) v = SHORT(std::lround(v * dScale));
    paths.push_back(Path((std::string("MUSIC") + char('A' + r) + ".WAV").c_str()));
    WriteWav(paths.back(), 1, 16, nRate, int(music.size()),
             [&](int f, int) { return int(music[size_t(f)]); });
    for (const HUM& hum : kHums) {
      std::vector<SHORT> hummed(music.size());
      for (size_t i = 0; i < music.size(); ++i)
        hummed[i] = SHORT(std::lround(music[i] + SixHarmonicHum(int(i), nRate, hum)));
      paths.push_back(
        Path((std::string("HUM") + char('A' + r) + char('0' + (&hum - kHums)) + ".WAV").c_str()));
      WriteWav(paths.back(), 1, 16, nRate, int(hummed.size()),
               [&](int f, int) { return int(hummed[size_t(f)]); });
    }
  }
  ASSERT_NE(StartOn(paths[0]), nullptr);
  for (size_t i = 1; i < paths.size(); ++i) ASSERT_NE(Frame()->OpenFile(paths[i].c_str(), FALSE), nullptr);
  for (int r = 0; r < 4; ++r) {
    const char* name = recordings[r];
    const std::vector<SHORT>& music = musics[r];
    const std::string alone = paths[size_t((nHums + 1) * r)];
    auto* pAlone = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(alone.c_str()));
    ASSERT_NE(pAlone, nullptr);
    auto hummedPath = [&](int nHum) { return paths[size_t((nHums + 1) * r + 1 + nHum)]; };
    for (const Case& c : cases) {
      auto* pHummed = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(hummedPath(c.nHum).c_str()));
      ASSERT_NE(pHummed, nullptr);
      SCOPED_TRACE(testing::Message() << name << ", " << c.name);
      CNotcherParams params;
      params.m_nMultiplicity = 6;
      params.m_dFrequency = 50.0;
      params.m_dBandwidth = 2.0;
      params.m_nHarmonicSet = CNotchBank::HARMONICS_ALL;
      params.m_nLinearPhase = c.bLinear;
      std::vector<SHORT> out[2];
      int i = 0;
      for (CWaveWnd* pWnd : {pHummed, pAlone}) {
        const std::string result = Path(i == 0 ? "RESULT.WAV" : "RESULT2.WAV");
        std::filesystem::remove(result);
        const CRunResult run =
          c.kind == stretch
            ? RunDeHumStretch(pWnd, params, c.nFirst, c.nLast, result.c_str())
            : RunDeHum(pWnd, params, c.kind == whole ? -1 : c.nFirst, c.nLast, result.c_str(), FALSE);
        ASSERT_TRUE(run.IsDone());
        out[i] = Samples(result);
        if (c.kind == stretch) out[i].insert(out[i].begin(), size_t(c.nFirst), 0);
        ++i;
      }
      const size_t a = c.kind == whole ? 0 : size_t(c.nFirst);
      const size_t e = c.kind == whole ? music.size() : size_t(c.nLast + 1);
      ASSERT_EQ(out[0].size(), c.kind == stretch ? e : music.size());
      const double dFirst = HumLeftDb(out[0], out[1], nRate, a, a + n100ms, kHums[c.nHum]);
      const double dLast = HumLeftDb(out[0], out[1], nRate, e - n100ms, e, kHums[c.nHum]);
      std::printf("%-18s %-32s hum left: first 100 ms %6.1f dB, last 100 ms %6.1f dB\n", name, c.name, dFirst,
                  dLast);
      EXPECT_LT(dFirst, -60.0);
      if (c.bLinear) EXPECT_LT(dLast, -60.0);
    }
    // One pass past the start: the music as from notches started from silence, but for rounding.
    CNotcherParams params;
    params.m_nMultiplicity = 6;
    params.m_dFrequency = 50.0;
    params.m_dBandwidth = 2.0;
    params.m_nHarmonicSet = CNotchBank::HARMONICS_ALL;
    const std::string source = hummedPath(0), started = Path("RESULT.WAV"), silent = Path("silent.wav");
    auto* pHummed = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(source.c_str()));
    ASSERT_NE(pHummed, nullptr);
    std::filesystem::remove(started);
    ASSERT_TRUE(RunDeHum(pHummed, params, -1, -1, started.c_str(), FALSE).IsDone());
    ASSERT_EQ(
      RunProcessorFileToFile(StartNotcherProcessor(), &params, source.c_str(), silent.c_str(), nullptr), 0);
    const std::vector<SHORT> a = Samples(started), b = Samples(silent);
    ASSERT_EQ(a.size(), b.size());
    int nLargest = 0;
    for (size_t f = size_t(3 * nRate); f < a.size(); ++f)
      nLargest = std::max(nLargest, std::abs(a[f] - b[f]));
    EXPECT_LE(nLargest, 1) << name;
  }
}
