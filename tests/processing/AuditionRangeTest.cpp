// The audition stretch around the cursor: the clipped form is cut at the file's ends, the shifted
// form keeps its length inside the file, the form shifted at the start keeps its length there and is
// cut at the end; seconds of 0 or less give no range. The shifted window as the strips shade it.
#include "dialogs/previews/AuditionRange.h"
#include "tests/processing/ProcessingTestSupport.h"
#include "ui/OverViewLite.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // Typed lengths beyond any count of frames (and an infinite one): the same.
    {CAuditionRange::clipped, 1000, 1e30f, 0, kLength - 1},
    {CAuditionRange::shifted, 1000, 1e30f, 0, kLength - 1},
    {CAuditionRange::shiftedAtStart, 1000, 1e30f, 0, kLength - 1},
    {CAuditionRange::clipped, 1000, INFINITY, 0, kLength - 1},
    {CAuditionRange::shifted, kLength - 1, INFINITY, 0, kLength - 1},
    {CAuditionRange::shiftedAtStart, 1000, INFINITY, 0, kLength - 1},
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

// The audition window on a dialog's overview strip: the shaded bar runs from first / length to
// last / length of the file (pixels 1 + trunc(201 × fraction) of a strip 202 wide); seconds not
// above 0 leave the bar as it was and an empty file shows none.
TEST_F(ProcessingTest, AuditionWindowShadesItsStretchOfTheStrip)
{
  ASSERT_TRUE(COverViewLite::RegisterClass());
  HWND hStrip = ::CreateWindowExA(0, "OverViewLite", "", WS_POPUP | WS_VISIBLE, 10, 10, 202, 30, nullptr,
                                  nullptr, nullptr, nullptr);
  ASSERT_TRUE(hStrip);
  auto* pStrip = dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(hStrip));
  ASSERT_NE(pStrip, nullptr);
  const COLORREF kBar = 0xFFFF00;
  struct {
    int cursor;
    float seconds;
    int length;
    int barFrom, barTo;  // the first and last shaded pixels; barTo < barFrom: no bar
  } cases[] = {
    // Frames 3..7 of 10: 0.3 .. 0.7.
    {5, 4.0f, 10, 61, 141},
    // Near the end the window keeps its length: frames 5..9.
    {9, 4.0f, 10, 101, 181},
    // Seconds of 0 leave the last bar.
    {2, 0.0f, 10, 101, 181},
    // An empty file: none.
    {0, 4.0f, 0, 1, 0},
  };
  for (const auto& c : cases) {
    CAuditionRange::ShowOnStrip(pStrip, c.cursor, 1, c.seconds, c.length);
    ::UpdateWindow(hStrip);
    OrvaRunUntilIdle();
    HDC hdc = ::GetDC(hStrip);
    for (int x = 1; x < 201; ++x)
      EXPECT_EQ(::GetPixel(hdc, x, 8) == kBar, x >= c.barFrom && x <= c.barTo)
        << "cursor " << c.cursor << " length " << c.length << " x " << x;
    ::ReleaseDC(hStrip, hdc);
  }
  ::DestroyWindow(hStrip);
}
