// The audition stretch around the cursor: the clipped form is cut at the file's ends, the shifted
// form keeps its length inside the file, the form shifted at the start keeps its length there and is
// cut at the end; seconds of 0 or less give no range.
#include "dialogs/AuditionRange.h"

#include <gtest/gtest.h>

TEST(AuditionRange, EachFormAtTheEndsOfTheFile)
{
  const int kLength = 441000;
  struct {
    CAuditionRange::EForm form;
    int cursor;
    float seconds;
    int first, last;
  } cases[] = {
    {CAuditionRange::clipped, 0, 2.0f, 0, 44100},
    {CAuditionRange::shifted, 0, 2.0f, 0, 88200},
    {CAuditionRange::shiftedAtStart, 0, 2.0f, 0, 88200},
    {CAuditionRange::clipped, kLength - 1, 2.0f, kLength - 1 - 44100, kLength - 1},
    {CAuditionRange::shifted, kLength - 1, 2.0f, kLength - 1 - 88200, kLength - 1},
    {CAuditionRange::shiftedAtStart, kLength - 1, 2.0f, kLength - 1 - 44100, kLength - 1},
    {CAuditionRange::clipped, 200000, 1.0f, 200000 - 22050, 200000 + 22050},
    {CAuditionRange::shifted, 200000, 1.0f, 200000 - 22050, 200000 + 22050},
    {CAuditionRange::shiftedAtStart, 200000, 1.0f, 200000 - 22050, 200000 + 22050},
    // Longer than the file: each form covers it whole.
    {CAuditionRange::clipped, 1000, 20.0f, 0, kLength - 1},
    {CAuditionRange::shifted, 1000, 20.0f, 0, kLength - 1},
    {CAuditionRange::shiftedAtStart, 1000, 20.0f, 0, kLength - 1},
  };
  for (const auto& c : cases) {
    CAuditionRange range;
    ASSERT_TRUE(range.Compute(c.form, c.cursor, 44100, c.seconds, kLength)) << c.cursor;
    EXPECT_EQ(range.m_nFirst, c.first) << c.form << " " << c.cursor << " " << c.seconds;
    EXPECT_EQ(range.m_nLast, c.last) << c.form << " " << c.cursor << " " << c.seconds;
  }
  for (float seconds : {0.0f, -1.0f}) {
    CAuditionRange range;
    range.m_nFirst = 7;
    EXPECT_FALSE(range.Compute(CAuditionRange::clipped, 100, 44100, seconds, kLength));
    EXPECT_EQ(range.m_nFirst, 7);
  }
  CAuditionRange empty;
  EXPECT_FALSE(empty.Compute(CAuditionRange::shifted, 0, 44100, 1.0f, 0));
}
