/*
 * Creates the shared fonts twice, then reads each one's LOGFONT back to check what was asked for.
 */
#include "ui/SharedFonts.h"

#include <gtest/gtest.h>

TEST(SharedFonts, CreatedOnceWithTheirFacesHeightsAndWeights)
{
  CreateSharedFonts();
  HGDIOBJ hSmall = g_fontSmall.m_hObject;
  CreateSharedFonts();
  // An unchanged handle shows the second call keeps the existing font, so anything already using
  // it stays valid.
  EXPECT_EQ(g_fontSmall.m_hObject, hSmall);

  struct Case {
    CFont* pFont;
    const char* face;
    LONG height;
    LONG weight;
  } cases[] = {{&g_fontSmall, "Small Fonts", -9, 0},
               {&g_fontSmallBold, "Small Fonts", -9, 700},
               {&g_fontSansBold, "MS Sans Serif", -8, 700}};
  for (const Case& c : cases) {
    LOGFONTA lf = {};
    ASSERT_NE(c.pFont->GetLogFont(&lf), 0) << c.face;
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfHeight, c.height) << c.face;
    EXPECT_EQ(lf.lfWeight, c.weight) << c.face;
    EXPECT_EQ(lf.lfItalic, 0) << c.face;
  }
}
