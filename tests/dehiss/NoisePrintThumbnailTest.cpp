// The noiseprint picture: bar lengths and colours of the column fill, and the mirrored tables.
#include <gtest/gtest.h>

#include <vector>

#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintThumbnail.h"

namespace {

// Length of the bar of one column below the centre line (pixels that are not black or the tip).
int LowerBar(const std::vector<BYTE>& px, int col, int cols, int rows, std::vector<int>* colours = nullptr)
{
  int len = 0;
  for (int j = 0; j < rows / 2; ++j) {
    int c = px[size_t(rows / 2 - 1 - j) * cols + col];
    if (colours) colours->push_back(c);
    if (c != 0) len = j + 1;
  }
  return len;
}

}  // namespace

TEST(NoisePrintThumbnail, BarLengthsAndColoursFollowTheValues)
{
  const int values[] = {100, 50, 0, 10};
  const int values2[] = {0, 100, 50, 10};
  std::vector<BYTE> px(4 * 50, 0xEE);
  FillNoisePrintColumns(px.data(), values, values2, 4, 50, 100);
  // 100 (-20 dB) fills the half: 25 rows, colours 9 next to the centre line down to 0 at the tip.
  std::vector<int> colours;
  LowerBar(px, 0, 4, 50, &colours);
  EXPECT_EQ(colours[21], 1);  // (int)(100 * 3 / 25) = 12: a bar of 25 (24 would give 8, black)
  EXPECT_EQ(colours.front(), 9);
  EXPECT_EQ(colours[24], 0);
  for (size_t j = 1; j < colours.size(); ++j) EXPECT_LE(colours[j], colours[j - 1]);
  // 50 gives a bar of 12 rows (12.5 truncated): row 9 is (int)(100 * 2 / 12) = 16, colour 1 (13: 2);
  // 0 still gives a 1-row bar.
  colours.clear();
  EXPECT_EQ(LowerBar(px, 1, 4, 50, &colours), 10);
  EXPECT_EQ(colours[9], 1);
  EXPECT_EQ(px[size_t(24) * 4 + 2], 0);
  // The upper half follows the second values, growing upwards from row 25.
  EXPECT_EQ(px[size_t(25) * 4 + 1], 9);
  EXPECT_EQ(px[size_t(25) * 4 + 0], 0);
  EXPECT_EQ(px[size_t(25 + 10) * 4 + 2], NoisePrintThumbColour(0.0));
  // Every pixel was written.
  for (BYTE b : px) EXPECT_LT(b, 10);
}

TEST(NoisePrintThumbnail, ColourThresholds)
{
  const struct {
    double g;
    int k;
  } cases[] = {{0.0, 0}, {0.09, 0}, {0.1, 1}, {0.5, 5}, {0.96, 9}, {1.0, 9}};
  for (const auto& c : cases) EXPECT_EQ(NoisePrintThumbColour(c.g), c.k) << c.g;
}

TEST(NoisePrintThumbnail, TablesAreMirroredAndClamped)
{
  CNoisePrint print;
  int first[128], second[128];
  EXPECT_FALSE(NoisePrintThumbColumns(print, 0, first, second));  // no curve sets

  print.m_nSets = 1;
  print.m_model[0].resize(5);
  std::vector<double> v(512);
  for (int i = 0; i < 512; ++i) v[size_t(i)] = -100.0 + i / 8;  // -100 .. -37
  v[0] = -1.0 / 0.0;                                            // a level-0 model
  print.m_model[0][2].SetValues(v.data(), 512);
  ASSERT_TRUE(NoisePrintThumbColumns(print, 0, first, second));
  EXPECT_EQ(first[63], 0);  // -inf clamped to -120
  EXPECT_EQ(first[64], 0);
  EXPECT_EQ(first[62], 21);  // a = 1: value[8] = -99
  EXPECT_EQ(first[65], 21);
  EXPECT_EQ(first[0], int(-100 + 504 / 8 + 120));
  for (int i = 0; i < 128; ++i) EXPECT_EQ(first[i], second[i]);
}
