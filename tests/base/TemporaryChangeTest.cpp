#include "platform/base/TemporaryChange.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The old value comes back however the scope is left, also from nested changes of one variable.
TEST(TemporaryChange, RestoresTheOldValueOnEveryWayOut)
{
  int flag = 1;
  {
    TemporaryChange<int> outer(flag, 2);
    {
      TemporaryChange<int> inner(flag, 3);
      EXPECT_EQ(flag, 3);
    }
    EXPECT_EQ(flag, 2);
  }
  EXPECT_EQ(flag, 1);

  std::string text = "kept";
  try {
    TemporaryChange<std::string> change(text, "changed");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(text, "kept");
}
