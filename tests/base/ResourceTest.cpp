/*
 * Registers two resources from memory and looks them up by number, by name in any case, and as
 * single strings of a string block.
 */
#include "platform/base/Resource.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A string block for ids 32..47 with id 33 = "Hi\xE9" and id 35 = "x".
const BYTE kBlock[] = {0, 0, 3, 0, 'H', 0, 'i', 0, 0xE9, 0, 0, 0, 1, 0, 'x', 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0,   0, 0,   0, 0,    0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 0};

}  // namespace

TEST(Resource, LookupByIdNameAndStringTable)
{
  static const char data[] = "abc";
  OrvaRegisterResource("Noiseprints", MAKEINTRESOURCE(362), data, 3);
  HRSRC h = FindResource(nullptr, MAKEINTRESOURCE(362), "NOISEPRINTS");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, h), 3u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, h)), "abc", 3), 0);
  // The text "#362" means the number 362.
  EXPECT_EQ(FindResource(nullptr, "#362", "Noiseprints"), h);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(363), "Noiseprints"), nullptr);

  // A block has 16 strings, so block 3 starts at id (3 - 1) * 16 = 32.
  OrvaRegisterResource(RT_STRING, MAKEINTRESOURCE(3), kBlock, sizeof(kBlock));
  char buf[16];
  EXPECT_EQ(LoadString(nullptr, 33, buf, sizeof(buf)), 3);
  EXPECT_STREQ(buf, "Hi\xE9");
  EXPECT_EQ(LoadString(nullptr, 35, buf, sizeof(buf)), 1);
  EXPECT_EQ(LoadString(nullptr, 34, buf, sizeof(buf)), 0);
  // Of 2 bytes one goes to the terminating zero, which leaves one character.
  EXPECT_EQ(LoadString(nullptr, 33, buf, 2), 1);
  EXPECT_STREQ(buf, "H");
}
