// The DeClick processor in port mode against the recorded outputs of the engine's runs
// (tests/restoration/recorded), mono and stereo: every whole block the processor delivers is
// the recorded output, both channels from the first frame.
#include "ProcessorTestSupport.h"

#include "../restoration/RestoreSignals.h"
#include "processors/DeClickSoundProcessor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

using namespace proc_test;
using namespace restore_test;

namespace {

// The material of the recorded runs: music with clicks, a 200-sample disturbance and a stretch
// of same-sign pulses.
std::vector<double> Material(int nFrames, unsigned seed)
{
  std::vector<double> x = MusicLike(nFrames, seed);
  PlantClicks(x, seed + 1);
  const int d = nFrames / 2 + 123;
  for (int t = 0; t < 200; t++) x[d + t] += 1500.0 * std::sin(t * 0.9) * ((t / 7) % 2 ? 1.0 : -0.6);
  double y1 = 0.0, y2 = 0.0;
  for (int t = 4000; t < std::min(nFrames - 2100, 9000); t++) {
    const double e = (t % 150 == 0) ? 2500.0 : 0.0;
    const double y = e + 1.6 * y1 - 0.8 * y2;
    y2 = y1;
    y1 = y;
    x[t] += y;
  }
  return x;
}

bool ReadGz(const std::string& path, std::string& data)
{
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof(buf))) > 0) data.append(buf, size_t(n));
  return gzclose(f) == Z_OK && n == 0;
}

LONG GetLong(const std::string& s, size_t& pos)
{
  ULONG v = 0;
  for (int i = 0; i < 4; i++) v |= ULONG(BYTE(s[pos + i])) << (8 * i);
  pos += 4;
  return LONG(v);
}

// The recorded output: result, interventions, then the output as differences from the source
// (low bytes, then high bytes).
std::vector<SHORT> RecordedOutput(const std::string& name, const std::vector<SHORT>& source)
{
  std::string s;
  if (!ReadGz(std::string(ORVA_SOURCE_DIR) + "/tests/restoration/recorded/" + name + ".gz", s) || s.size() < 12)
    return {};
  size_t pos = 8;
  LONG n = GetLong(s, pos);
  if (n < 0 || pos + 2 * size_t(n) > s.size()) return {};
  std::vector<SHORT> out(static_cast<size_t>(n));
  for (LONG i = 0; i < n; i++) {
    int d = SHORT(BYTE(s[pos + i]) | (BYTE(s[pos + n + i]) << 8));
    out[i] = SHORT(d + (size_t(i) < source.size() ? source[i] : 0));
  }
  return out;
}

}  // namespace

class DeClickRecordedTest : public ProcessorTest {};

TEST_F(DeClickRecordedTest, PortModeGivesTheRecordedOutput)
{
  struct Case {
    const char* name;
    int nChannels;
    int nFrames;
    SHORT nMaxAlarm;
  } cases[] = {{"declick_plain", 1, 40000, 20}, {"declick_stereo", 2, 20000, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> ch[2];
    for (int k = 0; k < c.nChannels; k++) ch[k] = Material(c.nFrames, 100 + 10 * k);
    Wave source;
    source.nChannels = c.nChannels;
    source.nRate = 44100;
    for (int t = 0; t < c.nFrames; t++)
      for (int k = 0; k < c.nChannels; k++) source.samples.push_back(ToSample(ch[k][t]));
    std::vector<SHORT> recorded = RecordedOutput(c.name, source.samples);
    ASSERT_EQ(source.samples.size(), recorded.size());
    WriteWave(Path("in.wav"), source);

    CDeClickProcessParams params;
    params.m_params = CDeClickParams();  // the recorded runs' record
    params.m_params.m_bPostFilterOff = 1;
    params.m_params.m_bSmoothingOff = 1;
    params.m_params.m_nMaxAlarmLength = c.nMaxAlarm;
    FileRun run = RunFileToFile(StartDeClickProcessor(), &params, Path("in.wav"), Path("out.wav"));
    ASSERT_EQ(0, run.nResult);
    // The whole blocks before the end of the input.
    size_t nWhole = size_t(c.nFrames / 16384 * 16384) * c.nChannels;
    ASSERT_EQ(nWhole, run.output.samples.size());
    EXPECT_TRUE(std::equal(run.output.samples.begin(), run.output.samples.end(), recorded.begin()));
  }
}
