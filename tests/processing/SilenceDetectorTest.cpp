// The track-gap detector on tones with gaps of known length: a cut in the middle of every gap at
// least as long as the separation, none near the file's ends, in stereo only where both channels
// are quiet; learning a threshold from a quiet start.
#include "dialogs/toolbox/SilenceDetector.h"

#include "tests/support/TestFolder.h"
#include "tests/support/WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

const int kRate = 44100;

// Pieces of tone (true) or silence (false), each so many seconds long.
struct Piece {
  bool bTone;
  double dSeconds;
};

int Frames(const std::vector<Piece>& pieces)
{
  int n = 0;
  for (const Piece& p : pieces) n += int(p.dSeconds * kRate);
  return n;
}

bool ToneAt(const std::vector<Piece>& pieces, int f)
{
  for (const Piece& p : pieces) {
    const int n = int(p.dSeconds * kRate);
    if (f < n) return p.bTone;
    f -= n;
  }
  return false;
}

void WritePieces(const std::string& path, const std::vector<Piece>& left, const std::vector<Piece>& right)
{
  const bool bStereo = !right.empty();
  WriteWav(path, bStereo ? 2 : 1, 16, kRate, Frames(left), [&](int f, int c) {
    const bool bTone = ToneAt(c ? right : left, f);
    return bTone ? int(8000 * std::sin(2 * 3.14159265358979 * 440 * f / kRate)) : (f % 7) - 3;
  });
}

}  // namespace

TEST(SilenceDetector, CutsFallInTheMiddleOfLongEnoughGaps)
{
  const auto dir = MakeTestFolder("orva_silence_");
  GetUnpackSettings() = CUnpackSettings();
  // Tone 10 s, gap 1.5 s, tone 10 s, gap 0.5 s, tone 10 s.
  const std::vector<Piece> pieces = {{true, 10}, {false, 1.5}, {true, 10}, {false, 0.5}, {true, 10}};
  const std::string mono = (dir / "mono.wav").string();
  WritePieces(mono, pieces, {});
  CSilenceDetector detector;
  ASSERT_TRUE(detector.Open(mono.c_str()));
  ASSERT_EQ(detector.FindGaps(-1, -1, FALSE), 1);
  ASSERT_EQ(detector.m_cuts.size(), 1u);
  const double middle = 10.75 * kRate;
  EXPECT_NEAR(double(detector.m_cuts[0]), middle, 0.1 * kRate);

  // Stereo: the right channel's tone runs on through the first half of the long gap, so the common
  // silence is its second half; the short gap of the left channel alone gives nothing.
  const std::vector<Piece> right = {{true, 10.75}, {false, 0.75}, {true, 10}, {false, 0.5}, {true, 10}};
  const std::string stereo = (dir / "stereo.wav").string();
  WritePieces(stereo, pieces, right);
  GetUnpackSettings().m_dSeparation = 0.5;
  CSilenceDetector both;
  ASSERT_TRUE(both.Open(stereo.c_str()));
  ASSERT_EQ(both.FindGaps(-1, -1, FALSE), 1);
  ASSERT_FALSE(both.m_cuts.empty());
  EXPECT_NEAR(double(both.m_cuts[0]), 11.125 * kRate, 0.1 * kRate);
  for (DWORD cut : both.m_cuts) EXPECT_GT(double(cut), 10.75 * kRate) << "the left channel's silence alone";

  // Gaps within five seconds of the ends give no cut.
  GetUnpackSettings() = CUnpackSettings();
  const std::string edges = (dir / "edges.wav").string();
  WritePieces(edges, {{true, 2}, {false, 1.5}, {true, 10}, {false, 1.5}, {true, 2}}, {});
  CSilenceDetector atEnds;
  ASSERT_TRUE(atEnds.Open(edges.c_str()));
  ASSERT_EQ(atEnds.FindGaps(-1, -1, FALSE), 1);
  EXPECT_TRUE(atEnds.m_cuts.empty());
  std::filesystem::remove_all(dir);
}

TEST(SilenceDetector, WindowsByRateAndALearnedThreshold)
{
  struct Case {
    int nRate, nWindow;
  } cases[] = {{11025, 6}, {22050, 11}, {44100, 22}, {48000, 23}, {8000, 3}, {96000, 25}, {4000, 3}};
  for (const Case& c : cases) EXPECT_EQ(CSilenceDetector::WindowFor(c.nRate), c.nWindow) << c.nRate;

  const auto dir = MakeTestFolder("orva_silence_");
  const std::string path = (dir / "quiet.wav").string();
  WritePieces(path, {{false, 2}, {true, 10}}, {});
  CSilenceDetector detector;
  ASSERT_TRUE(detector.Open(path.c_str()));
  ASSERT_EQ(detector.Run(0, 1101), 1);
  EXPECT_GE(detector.m_nThreshold, 0);
  EXPECT_LT(detector.m_nThreshold, 10) << "about 1.5 times the quiet level";
  std::filesystem::remove_all(dir);
}
