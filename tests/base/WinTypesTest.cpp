/*
 * Checks the sizes that stored records rely on, such as WAVEFORMATEX at 18 bytes without padding,
 * and the packing macros.
 */
#include "platform/base/WinTypes.h"

#include <gtest/gtest.h>

TEST(WinTypes, StoredRecordsKeepWindowsSizes)
{
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(BOOL), 4u);
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  // -5 is packed as 0xFFFB, so the macro has to bring the sign back.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
}
