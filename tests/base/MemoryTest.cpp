#include "platform/base/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/Handle.h"

TEST(Memory, MoveableBlocksLockReallocateAndZero)
{
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE((void*)p, h);
  EXPECT_EQ(p[15], 0);
  std::memset(p, 0xAB, 16);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);

  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[0], 0xAB);
  EXPECT_EQ(p[15], 0xAB);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[99999], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(Memory, FixedBlocksAreTheirOwnPointers)
{
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(static_cast<BYTE*>(h)[7], 0);
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);  // a fixed block does not move unasked
  HGLOBAL h2 = GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(h2, nullptr);
  EXPECT_EQ(GlobalSize(h2), 64u);
  EXPECT_EQ(static_cast<BYTE*>(h2)[63], 0);
  EXPECT_EQ(LocalFree(h2), nullptr);
}
