/*
 * Checks conversions between numbers and time texts in both directions, using tables of exact
 * results. Fractions finer than a millisecond are cut, not rounded, when formatting and when
 * parsing.
 */
#include "ui/TimeTexts.h"

#include <gtest/gtest.h>

TEST(TimeTexts, SampleTimes)
{
  // 60 * 44100 - 22 samples last 59.9995 seconds and show as 59.999. A rate of 0 gives "0.000"
  // instead of a division.
  struct Case {
    LONG position, rate;
    const char* text;
  } cases[] = {
    {0, 44100, "0.000"},
    {44100, 44100, "1.000"},
    {60 * 44100 - 22, 44100, "59.999"},
    {2700000, 44100, "01:01.224"},
    {52920, 44100, "1.200"},  // an exact millisecond, not one less
    {9954, 1000, "9.954"},
    {3600 * 8000, 8000, "1:00:00.000"},
    {100, 0, "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSampleTime(c.position, c.rate), c.text) << c.position;
}

TEST(TimeTexts, PackedDatesAndTimes)
{
  // The year keeps two digits: 99 * 10000 + 12 * 100 + 31 = 991231.
  EXPECT_EQ(PackDate(1999, 12, 31), 991231);
  EXPECT_EQ(PackTime(13, 5, 9, 25), 13050925);
  EXPECT_EQ(FormatPackedDate(991231), "99-12-31");
  // The number has lost its leading zero; formatting pads it back to "01".
  EXPECT_EQ(FormatPackedDate(10203), "01-02-03");
  EXPECT_EQ(FormatPackedTime(13050925, TRUE, TRUE), "13:05:09.25");
  EXPECT_EQ(FormatPackedTime(13050925, FALSE, TRUE), "13:05:09");
  EXPECT_EQ(FormatPackedTime(13050925, FALSE, FALSE), "13:05");
}

TEST(TimeTexts, TypedTimes)
{
  // Fields count from the right: 1:02:03.5 is 3600 + 120 + 3.5 seconds. Text after the number is
  // ignored.
  struct Case {
    const char* text;
    LONG ms;
  } cases[] = {
    {"1:02:03.5", 3723500},
    {"75", 75000},
    {"2:30.25", 150250},
    {".5", 500},
    {"1.2345", 1234},
    {":30", 30000},
    {"1.5 ", 1500},
    {"1.5s", 1500},
    {"abc", 0},
    // Past the LONG range (about 596 hours) a time is clipped, never wrapped.
    {"596:31:23.647", 2147483647},
    {"596:31:23.648", 2147483647},
    {"1000:00:00", 2147483647},
    {"99999999999999", 2147483647},
    {"-1000:00:00", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeMs(c.text), c.ms) << c.text;
}

TEST(TimeTexts, NumberTexts)
{
  // Zeros are trimmed only after a decimal point, so "100" keeps both of its own.
  struct Case {
    const char *in, *out;
  } cases[] = {{"2.500", "2.5"}, {"3.000", "3"}, {"100", "100"}, {"100.", "100"}, {"0.0", "0"}};
  for (const Case& c : cases) EXPECT_EQ(TrimNumberText(c.in), c.out) << c.in;
}
