// The pattern search over a file: a pattern planted three times in noise (once across the edge of two
// windows of 10000 frames) is found by steps forward and backward, and scaled copies by the Scale option.
#include "core/WaveFile.h"
#include "platform/afx/File.h"
#include "platform/user/MessageBox.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavFixture.h"
#include "tools/PatternSearch.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct PlantedFile {
  std::vector<int16_t> x;
  std::vector<int16_t> pattern;
  PlantedFile(int nFrames, int nPattern, const std::vector<std::pair<int, double>>& places)
  {
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 1500.0);
    x.resize(nFrames);
    for (int16_t& v : x) v = int16_t(std::clamp(noise(random), -32000.0, 32000.0));
    // A chirp under a smooth envelope.
    for (int i = 0; i < nPattern; ++i) {
      double t = double(i) / nPattern;
      pattern.push_back(int16_t(9000 * std::sin(M_PI * t) * std::sin(2 * M_PI * (3 + 25 * t) * t)));
    }
    for (auto [at, scale] : places)
      for (int i = 0; i < nPattern; ++i) x[at + i] = int16_t(std::lround(pattern[i] * scale));
  }
};

class PatternSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = MakeTestFolder("orva_pattern_"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Opens the file of the samples for a search.
  std::unique_ptr<CWaveFile> Open(const std::vector<int16_t>& x)
  {
    std::string path = (dir / "noise.wav").string();
    WriteWav(path, 1, 16, 44100, int(x.size()), [&](int f, int) { return x[f]; });
    auto pFile = std::make_unique<CWaveFile>();
    EXPECT_TRUE(pFile->Open(path.c_str(), CFile::modeRead));
    return pFile;
  }
  int Find(CWaveFile& file, const std::vector<int16_t>& pattern, int nStart, int nDirection, int nBound,
           int nScale = 3)
  {
    CPatternSearch search(nullptr, &file);
    search.m_bShowProgress = FALSE;
    EXPECT_EQ(search.SetPattern(pattern.data(), int(pattern.size())), 0);
    return search.Find(nStart, nDirection, 3, nScale, 3, nBound);
  }
  std::filesystem::path dir;
};

}  // namespace

TEST_F(PatternSearchTest, NextAndPreviousWalkThroughThePlantedCopies)
{
  // The second copy straddles the edge between the first two windows from frame 500.
  const std::vector<int> places = {3000, 500 + 10000 - 150, 27000};
  PlantedFile f(40000, 300, {{places[0], 1.0}, {places[1], 1.0}, {places[2], 1.0}});
  auto pFile = Open(f.x);
  COrvaMessageBoxScript boxes;
  // Forward steps as the tool makes them: from the cursor at a hit, start 500 before, bound 10 after.
  int c = 0;
  for (int at : places) {
    int h = Find(*pFile, f.pattern, std::max(0, c - 500), 1, c + 10);
    EXPECT_EQ(h, at - 1) << "after " << c;
    c = h;
  }
  EXPECT_EQ(Find(*pFile, f.pattern, c - 500, 1, c + 10), -1);
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  // Backward from there: the same copies in reverse order.
  for (int k = 1; k >= 0; --k) {
    int h = Find(*pFile, f.pattern, std::min(c + 500, 39999), 2, c - 10);
    EXPECT_EQ(h, places[k] - 1) << "before " << c;
    c = h;
  }
  EXPECT_EQ(Find(*pFile, f.pattern, c + 500, 2, c - 10), -1);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(PatternSearchTest, ScaledCopiesPassOnlyWithinTheScaleFactor)
{
  // The reference's level is that of its most squeezed copy, which the interpolation makes a little
  // quieter than the pattern: a copy at 0.8 passes "Good" (0.85), one at 0.5 passes nothing but
  // "Fair" does not take it either.
  PlantedFile f(30000, 120, {{4000, 0.8}, {15000, 0.5}});
  auto pFile = Open(f.x);
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(Find(*pFile, f.pattern, 0, 1, -1, 3), 3999);
  EXPECT_EQ(Find(*pFile, f.pattern, 5000, 1, 4500, 3), -1);
  EXPECT_EQ(Find(*pFile, f.pattern, 5000, 1, 4500, 5), -1);
  // A reference at half level finds the 0.5 copy with "Fair".
  std::vector<int16_t> half(f.pattern.size());
  for (size_t i = 0; i < half.size(); ++i) half[i] = int16_t(std::lround(f.pattern[i] * 0.5));
  EXPECT_EQ(Find(*pFile, half, 5000, 1, 4500, 5), 14999);
}

TEST_F(PatternSearchTest, RefusedPatternsAndTheEndOfTheFile)
{
  PlantedFile f(25000, 200, {{9000, 1.0}});
  auto pFile = Open(f.x);
  COrvaMessageBoxScript boxes;
  struct Case {
    int nCount;
    const char* text;
  } cases[] = {{49, "Block too short."}, {501, "Block too long."}};
  for (const Case& c : cases) {
    std::vector<int16_t> p(c.nCount, 0);
    for (int i = 0; i < c.nCount; ++i) p[i] = int16_t(i * 37 % 1000);
    EXPECT_EQ(Find(*pFile, p, 0, 1, -1), -1);
    ASSERT_GE(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[boxes.Boxes().size() - 2].text, c.text) << c.nCount;
    EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  }
  EXPECT_EQ(Find(*pFile, std::vector<int16_t>(100, 7), 0, 1, -1), -1);
  EXPECT_EQ(boxes.Boxes()[boxes.Boxes().size() - 2].text, "select a nonzero reference pattern.");
  // 50 samples are enough; forward from the last frame finds nothing.
  std::vector<int16_t> p50(f.pattern.begin(), f.pattern.begin() + 50);
  EXPECT_EQ(Find(*pFile, p50, 8000, 1, 8010), 8999);
  EXPECT_EQ(Find(*pFile, f.pattern, 24999, 1, 25009), -1);
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
}
