#include "core/BlockFlags.h"

#include <gtest/gtest.h>

// Flags all set (their words let go) answer as set; a clear, or a growth, brings back every other
// flag as it was, and the new ones clear. Sizes on and off a word's edge.
TEST(BlockFlags, AllSetFlagsComeBackWhenOneIsClearedOrTheyGrow)
{
  for (size_t n : {size_t(64), size_t(1000003)}) {
    SCOPED_TRACE(n);
    CBlockFlags flags;
    flags.Resize(n);
    EXPECT_EQ(flags.FirstClear(0, n), 0u);
    flags.SetAll();
    EXPECT_TRUE(flags.AllSet(0, n));
    EXPECT_TRUE(flags.Get(n - 1));
    EXPECT_EQ(flags.FirstClear(5, n + 10), n);
    flags.Set(3);
    flags.Clear(n / 2);
    EXPECT_EQ(flags.FirstClear(0, n), n / 2);
    EXPECT_EQ(flags.FirstClear(n / 2 + 1, n), n);
    EXPECT_TRUE(flags.Get(n - 1));

    // Shrunk while all set, then grown: only the flags past the shorter end are clear.
    flags.SetAll();
    flags.Resize(n - 1);
    EXPECT_TRUE(flags.AllSet(0, n - 1));
    flags.Resize(n + 70);
    EXPECT_EQ(flags.size(), n + 70);
    EXPECT_TRUE(flags.AllSet(0, n - 1));
    EXPECT_EQ(flags.FirstClear(0, n + 70), n - 1);
    EXPECT_FALSE(flags.Get(n + 69));
  }
}
