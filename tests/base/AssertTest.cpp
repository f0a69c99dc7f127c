// The check itself, compiled on whatever the build says, so that a broken invariant stops the
// program with the condition and its place.
#undef ORVA_ASSERTS
#define ORVA_ASSERTS 1
#include "platform/base/Assert.h"

#include <gtest/gtest.h>

TEST(OrvaAssertDeathTest, AHeldConditionPassesABrokenOneAbortsNamingIt)
{
  int nIndex = 3;
  ORVA_ASSERT(nIndex < 4);
  EXPECT_DEATH(ORVA_ASSERT(nIndex < 3), "AssertTest.cpp:[0-9]+: ORVA_ASSERT\\(nIndex < 3\\) failed");
}
