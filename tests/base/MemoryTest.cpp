#include "platform/base/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Small and large blocks come zeroed and writable to their last byte; a large one starts on a 2 MB
// boundary. Only a whole block VirtualAlloc gave is released, once.
TEST(Memory, VirtualBlocksAreZeroedWholeAndReleasedOnce)
{
  for (SIZE_T size : {SIZE_T(1), SIZE_T(4097), SIZE_T(1) << 20, (SIZE_T(5) << 20) + 3}) {
    SCOPED_TRACE(size);
    BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size - 1], 0);
    std::memset(p, 0x5A, size);
    if (size >= (SIZE_T(1) << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (SIZE_T(2) << 20), 0u);
    }
    EXPECT_FALSE(VirtualFree(p + 1, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
  }
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
