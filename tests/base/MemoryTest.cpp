#include "platform/base/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/base/Handle.h"
#include "platform/base/MemoryFaults.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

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

namespace {

// The thread checker's shadow memory takes page faults of its own on the program's writes.
#if defined(__SANITIZE_THREAD__)
constexpr bool kShadowFaults = true;
#elif defined(__has_feature)
constexpr bool kShadowFaults = __has_feature(thread_sanitizer);
#else
constexpr bool kShadowFaults = false;
#endif

long ThreadPageFaults()
{
  rusage u;
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

// The process's anonymous memory in KiB, as the system counts it.
long AnonymousKiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  long n = 0;
  while (std::getline(status, line))
    if (std::sscanf(line.c_str(), "RssAnon: %ld", &n) == 1) return n;
  return 0;
}

}  // namespace

// Populated pages keep what they hold, and writes to them no longer stop for the system.
TEST(Memory, PopulatedPagesKeepTheirValuesAndTakeWritesWithoutAFault)
{
  for (SIZE_T size : {SIZE_T(4097), (SIZE_T(5) << 20) + 3}) {
    SCOPED_TRACE(size);
    BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    p[1] = 7;
    ASSERT_TRUE(OrvaPopulateMemory(p + 1, size - 1));
    const long before = ThreadPageFaults();
    for (SIZE_T i = 2; i < size - 1; i += 512) p[i] = 9;
    if (!kShadowFaults) EXPECT_EQ(ThreadPageFaults(), before);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(p[size - 1], 0);
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  }
  EXPECT_TRUE(OrvaPopulateMemory(nullptr, 0));
}

// A large block's last part, short of a large page, takes memory a small page at a time: a touch of its
// last byte does not take a large page's worth past the block's end.
TEST(Memory, TheLastPartOfALargeBlockTakesOnlyThePagesTouched)
{
  const SIZE_T size = (SIZE_T(4) << 20) + 4096;
  BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  const long before = AnonymousKiB();
  p[size - 1] = 1;
  EXPECT_LT(AnonymousKiB() - before, 512);
  EXPECT_EQ(p[size - 1], 1);
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

// The test hook that holds first touches of large blocks: a write or a populate waits until the hook
// is let go; smaller blocks, and blocks given before, do not.
TEST(Memory, HeldLargePagesWaitUntilLetGo)
{
  const SIZE_T size = SIZE_T(4) << 20;
  BYTE* pBefore = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  OrvaMemoryFaults faults;
  faults.nHoldBlocksFrom = SIZE_T(1) << 20;
  if (!OrvaSetMemoryFaults(faults)) GTEST_SKIP() << "no way to hold pages here";
  BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  BYTE* pSmall = static_cast<BYTE*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  pBefore[0] = 1;
  pSmall[0] = 1;
  std::thread writer([p] { p[0] = 5; });
  std::thread populate([p, size] { OrvaPopulateMemory(p + (size >> 1), size >> 1); });
  for (int i = 0; i < 5000 && OrvaHeldFirstTouches() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(OrvaHeldFirstTouches(), 2);
  EXPECT_TRUE(OrvaSetMemoryFaults(OrvaMemoryFaults()));
  writer.join();
  populate.join();
  EXPECT_EQ(OrvaHeldFirstTouches(), 0);
  EXPECT_EQ(p[0], 5);
  p[size - 1] = 6;
  EXPECT_EQ(p[size - 1], 6);
  for (BYTE* q : {p, pSmall, pBefore}) EXPECT_TRUE(VirtualFree(q, 0, MEM_RELEASE));
}
