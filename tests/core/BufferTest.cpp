/*
 * Checks how the plain, the growing and the cyclic buffer move position, length and capacity
 * together, and how the counted lock nests. Writes go to the position and raise the length, while
 * Discard drops bytes at the front and counts them. At the capacity the plain buffer takes no
 * more, the growing one adds room, and the cyclic one moves its head round instead of moving
 * bytes.
 */
#include "core/Buffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/afx/Exception.h"

namespace {

// Turns the exception of a refused Seek into its cause, or none if nothing was thrown. The cause
// is read before Delete, which ends the exception object.
int SeekCause(CBuffer& b, int position)
{
  try {
    b.Seek(position);
  } catch (CFileException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return CFileException::none;
}

}  // namespace

TEST(Buffer, CreatedFromTheirClassesWith64KB)
{
  for (const CRuntimeClass* pClass :
       {RUNTIME_CLASS(CBuffer), RUNTIME_CLASS(CAutosizeBuffer), RUNTIME_CLASS(CCyclicBuffer)}) {
    CBuffer* b = static_cast<CBuffer*>(pClass->CreateObject());
    EXPECT_EQ(b->GetCapacity(), 65536) << pClass->m_lpszClassName;
    EXPECT_EQ(b->GetLength(), 0);
    delete b;
  }
}

TEST(Buffer, SeekIsBoundByTheCapacityAndReadsPastTheLengthAreNegative)
{
  CBuffer b(16);
  // The capacity itself is a valid position, just past the last byte. 17 and -1 throw and leave
  // the position at 16.
  EXPECT_EQ(SeekCause(b, 16), CFileException::none);
  EXPECT_EQ(SeekCause(b, 17), CFileException::badSeek);
  EXPECT_EQ(SeekCause(b, -1), CFileException::badSeek);
  EXPECT_EQ(b.GetPosition(), 16);
  EXPECT_EQ(b.Write("x", 1), 0);  // at the capacity
  EXPECT_EQ(b.GetLength(), 16);   // a write of nothing still raises the length to the position
  b.Reset();
  b.Seek(4);
  EXPECT_EQ(b.Write("", 0), 0);
  EXPECT_EQ(b.GetLength(), 4);
  // Ten against a length of 4 gives 0, and the position stays at 4. The read that follows
  // therefore starts past the length, returns a negative count and leaves its target untouched.
  b.Truncate(10);
  EXPECT_EQ(b.GetLength(), 0);
  EXPECT_EQ(b.GetPosition(), 4);
  char out[4] = {9, 9, 9, 9};
  EXPECT_LT(b.Read(out, 4), 0);
  EXPECT_EQ(out[0], 9);
}

TEST(Buffer, DiscardMovesTheRestToTheFrontAndCountsWhatWasHeld)
{
  CBuffer b(16);
  b.Write("abcdefgh", 8);
  b.Discard(3);
  EXPECT_EQ(b.GetLength(), 5);
  EXPECT_EQ(b.GetPosition(), 5);
  EXPECT_EQ(std::string((char*)b.GetData(), 5), "defgh");
  // Only the 5 bytes still held are dropped, so the count is 3 + 5 = 8.
  b.Discard(100);
  EXPECT_EQ(b.GetDiscarded(), 8);
  EXPECT_EQ(b.GetLength(), 0);
  EXPECT_EQ(b.GetPosition(), 0);
}

TEST(Buffer, AutosizeGrowsByStepsAndShrinksBack)
{
  CAutosizeBuffer* b = static_cast<CAutosizeBuffer*>(RUNTIME_CLASS(CAutosizeBuffer)->CreateObject());
  b->Seek(65536);
  EXPECT_EQ(b->Write("z", 1), 1);
  // One byte past 65536 costs one step of 16384.
  EXPECT_EQ(b->GetCapacity(), 65536 + 16384);
  EXPECT_EQ(b->GetData()[65536], 'z');
  std::vector<char> big(100000, 'q');
  b->Seek(0);
  EXPECT_EQ(b->Write(big.data(), 100000), 100000);
  // Six steps give 98304, too few for 100000 bytes, so it takes seven.
  EXPECT_EQ(b->GetCapacity(), 16384 * 7);
  b->Discard(b->GetLength());
  // Emptied, the buffer goes back to its first 64 KB and not to nothing.
  EXPECT_EQ(b->GetCapacity(), 65536);
  delete b;
}

TEST(Buffer, CyclicBufferWrapsAroundItsHead)
{
  CCyclicBuffer b(8);
  b.Write("012345", 6);
  b.Discard(6);
  EXPECT_EQ(b.GetHead(), 6);
  b.Seek(0);
  // The head stays at 6 when the ring is emptied, so position 0 is byte 6 and the four bytes land
  // at 6, 7, 0 and 1.
  EXPECT_EQ(b.Write("ABCD", 4), 4);
  const BYTE* p = b.GetData();
  EXPECT_EQ(std::string({(char)p[6], (char)p[7], (char)p[0], (char)p[1]}), "ABCD");
  CBufferPieceList pieces;
  ASSERT_EQ(b.GetBlocks(0, 4, pieces), 2);
  EXPECT_EQ(pieces[0].pData, p + 6);
  EXPECT_EQ(pieces[0].nBytes, 2);
  EXPECT_EQ(pieces[1].pData, p);
  EXPECT_EQ(pieces[1].nBytes, 2);
  // Never more than the ring.
  ASSERT_EQ(b.GetBlocks(0, 100, pieces), 2);
  EXPECT_EQ(pieces[0].nBytes + pieces[1].nBytes, 8);
  b.Seek(0);
  char out[5] = {};
  EXPECT_EQ(b.Read(out, 4), 4);
  EXPECT_STREQ(out, "ABCD");
  b.Discard(4);
  // 6 + 4 = 10 goes round the ring of 8 to 2, while the discarded count runs on to 10.
  EXPECT_EQ(b.GetHead(), 2);
  EXPECT_EQ(b.GetDiscarded(), 10);
  b.Reset();
  EXPECT_EQ(b.GetHead(), 0);
}

TEST(Buffer, CountedLockNestsOnOneThreadAndExtraUnlocksLeaveItFree)
{
  CCriticalSection section;
  CCountedLock lock(&section);
  ASSERT_TRUE(lock.Lock());
  ASSERT_TRUE(lock.Lock());
  EXPECT_EQ(lock.GetCount(), 2);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    // A lock object of its own on the same section: the section has to keep this thread out, not
    // the count.
    CCountedLock mine(&section);
    mine.Lock();
    entered = true;
    mine.Unlock();
  });
  EXPECT_FALSE(lock.Unlock());
  // Time for the other thread to get in, had the first Unlock already let the section go.
  Sleep(20);
  EXPECT_FALSE(entered);  // still held once
  EXPECT_TRUE(lock.Unlock());
  other.join();
  EXPECT_TRUE(entered);
  // Unlock returns whether the section is free, so one call too many gives TRUE again and the
  // count stays at 0.
  EXPECT_TRUE(lock.Unlock());
  EXPECT_EQ(lock.GetCount(), 0);
  EXPECT_FALSE(lock.IsLocked());
}
