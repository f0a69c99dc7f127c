#include "ui/FitText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A fixed-width font: 6 pixels a character.
int Measure(LPCSTR s)
{
  return 6 * (int)std::strlen(s);
}

}  // namespace

TEST(FitText, PathsGiveUpFoldersNearestTheNameFirst)
{
  const char* path = "/home/user/waves/old/take.wav";
  struct Case {
    int width;
    const char* fitted;
  } cases[] = {
    {6 * 40, "[/home/user/waves/old/take.wav]"},  // fits: unchanged
    {6 * 31, "[/home/user/waves/old/take.wav]"},  // exactly as wide: unchanged
    {6 * 30, "[/home/user/.../take.wav]"},        // the two folders nearest the name go first
    {6 * 25, "[/home/.../take.wav]"},             // a candidate must be narrower than the width
    {6 * 20, "[.../take.wav]"},
    {6 * 14, "[.../take.wav]"},  // then cut from the right while wider
    {6 * 12, "[.../tak...]"},
    {6 * 5, "[...]"},
    {1, "[...]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPathToWidth(path, "[", "]", c.width, Measure), c.fitted) << c.width;
}

TEST(FitText, EmptyTextAndMissingAffixes)
{
  EXPECT_EQ(FitPathToWidth("", "File: ", nullptr, 1, Measure), "File: ");
  EXPECT_EQ(FitPathToWidth("a.wav", nullptr, nullptr, 100, Measure), "a.wav");
  EXPECT_EQ(FitPathToWidth("/x/verylongname.wav", nullptr, nullptr, 6 * 10, Measure), ".../ver...");
}
