/*
 * Drives CDiskFile against real files in a scratch folder and compares the outcome with a byte
 * array kept in memory or with values worked out by hand. Message boxes are captured by a script
 * object, so a failure is checked by both its return value and its text. The tests usually close
 * the file before reading it back by other means, so that what is compared is the content on disk.
 * Offsets and lengths are ints, which is why several tests work right at 0x7FFFFFFF.
 */
#include "core/DiskFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "CoreTestSupport.h"
#include "platform/afx/Time.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"

namespace {

// Fills n bytes with a pattern that shows misplaced data. i * 7 alone repeats after 256 bytes, so
// i >> 8 shifts the pattern by one for the next 256: with seed 0, byte 0 is 0 and byte 256 is 1792
// + 1, which is 1 after the cast.
Bytes Sequence(size_t n, uint8_t seed)
{
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(i * 7 + seed + (i >> 8));
  return b;
}

}  // namespace

TEST(DiskFile, OpeningAMissingFileForReadingNeverCreatesIt)
{
  CScratchFolder dir;
  std::string path = dir / "missing.wav";
  {
    COrvaMessageBoxScript boxes;
    CDiskFile f;
    EXPECT_FALSE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    EXPECT_EQ(boxes.LastText(), "Couldn't open a file " + path + ".");
    char c;
    // A file that failed to open reads as -1, which keeps the error apart from the 0 returned at
    // the end of a file.
    EXPECT_EQ(f.Read(&c, 1), -1);
  }
  {
    COrvaMessageBoxScript boxes;
    // The flag is global, so it must be set back for the tests that expect a box. The check in
    // between is an EXPECT, which lets the restoring line run even when it fails.
    g_bShowFileErrors = FALSE;
    CDiskFile f;
    EXPECT_FALSE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    g_bShowFileErrors = TRUE;
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  // Writing creates it.
  CDiskFile f;
  // Read-write mode creates the missing file without DISKFILE_MODE_CREATE.
  EXPECT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(DiskFile, AParkedFileThatWentAwayIsNotRecreated)
{
  CScratchFolder dir;
  std::string path = dir / "parked.bin";
  WriteAll(path, Sequence(100, 1));
  COrvaMessageBoxScript boxes;
  CDiskFile f;
  f.SetParking(TRUE);
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  char buf[10];
  ASSERT_EQ(f.Read(buf, 10), 10);
  std::filesystem::remove(path);
  // The file was opened read-write, a mode that creates a missing file on Open. Going back to a
  // parked file must therefore not repeat that creating open, or an empty file would silently
  // replace the removed one.
  EXPECT_EQ(f.Read(buf, 10), -1);
  EXPECT_EQ(f.Write(buf, 10), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(DiskFile, ClosedOrParkedFileReopensAtItsPosition)
{
  CScratchFolder dir;
  std::string path = dir / "reopen.bin";
  Bytes data = Sequence(20000, 3);
  WriteAll(path, data);
  for (BOOL parking : {FALSE, TRUE}) {
    for (BOOL readAhead : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << "parking " << parking << " read-ahead " << readAhead);
      CDiskFile f;
      f.SetParking(parking);
      f.SetReadAhead(readAhead);
      ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
      uint8_t buf[100];
      ASSERT_EQ(f.Read(buf, 100), 100);
      // Close keeps the name and the logical position, so the next Read reopens the file and goes
      // on at byte 100. With read-ahead on, that position must be the one the caller has reached,
      // not how far the buffer was filled.
      EXPECT_EQ(f.Close(), 1);
      ASSERT_EQ(f.Read(buf, 100), 100);
      EXPECT_TRUE(std::equal(buf, buf + 100, data.begin() + 100));
      EXPECT_EQ(f.GetPosition(), 200);
    }
  }
}

// Reads, seeks and writes interleaved at random give the same bytes and positions with read-ahead
// on and off, and the same file as a plain byte array.
TEST(DiskFile, ReadAheadKeepsPositionsAndBytesCoherent)
{
  CScratchFolder dir;
  for (BOOL readAhead : {FALSE, TRUE}) {
    SCOPED_TRACE(readAhead);
    std::string path = dir / "coherent.bin";
    Bytes model = Sequence(50000, 9);
    WriteAll(path, model);
    // Seeding inside the loop gives both read-ahead settings the same sequence of operations.
    std::mt19937 rng(7);
    CDiskFile f;
    f.SetReadAhead(readAhead);
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    int pos = 0;
    for (int step = 0; step < 2000; ++step) {
      int op = (int)(rng() % 4), n = (int)(rng() % 300) + 1;
      if (op == 0) {
        pos = (int)(rng() % model.size());
        ASSERT_EQ(f.Seek(pos, FILE_BEGIN), pos);
      } else if (op == 1) {
        int delta = (int)(rng() % 200) - 100;
        // Keeps a relative seek from going below the start: at position 30 a delta of -80 becomes
        // -30.
        if (pos + delta < 0) delta = -pos;
        pos += delta;
        ASSERT_EQ(f.Seek(delta, FILE_CURRENT), pos);
      } else if (op == 2) {
        Bytes got(n);
        // A read is cut at the end of the file, and relative seeks may leave the position beyond
        // it. With 50000 bytes, 300 wanted at 49900 give 100, and at 50050 they give 0.
        int expected = std::max(0, std::min(n, (int)model.size() - pos));
        ASSERT_EQ(f.Read(got.data(), n), expected) << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + expected, model.begin() + pos)) << step;
        pos += expected;
      } else {
        Bytes d = Sequence(n, (uint8_t)step);
        ASSERT_EQ(f.Write(d.data(), n), n);
        // Writing beyond the end grows the model with zeros, so the gap in the file must read as
        // zeros too.
        if (model.size() < (size_t)pos + n) model.resize(pos + n);
        std::copy(d.begin(), d.end(), model.begin() + pos);
        pos += n;
      }
      ASSERT_EQ(f.GetPosition(), pos) << step;
    }
    f.Close();
    EXPECT_EQ(ReadAll(path), model);
  }
}

TEST(DiskFile, WriteWindowWritesOnlyInsideAndMovesThePositionAlways)
{
  CScratchFolder dir;
  std::string path = dir / "window.bin";
  struct Case {
    // The bytes expected to change run from firstWritten up to but not including endWritten; 0, 0
    // means none. For the window 100 to 200, 50 bytes at 80 cover 80 to 129, of which 100 to 129
    // are written.
    int at, count, firstWritten, endWritten;
  } cases[] = {{80, 50, 100, 130}, {200, 50, 0, 0}, {150, 100, 150, 200}, {90, 200, 100, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    WriteAll(path, Bytes(400, 0));
    CDiskFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    EXPECT_FALSE(f.SetWriteWindow(TRUE, 100, 200));
    f.Seek(c.at, FILE_BEGIN);
    Bytes ones(c.count, 1);
    // The full count is reported even when part or all of the data falls outside the window, so
    // callers don't take the skipped bytes for a write error.
    EXPECT_EQ(f.Write(ones.data(), c.count), c.count);
    EXPECT_EQ(f.GetPosition(), c.at + c.count);
    f.Close();
    Bytes file = ReadAll(path);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(file[i], i >= c.firstWritten && i < c.endWritten ? 1 : 0) << i;
  }
}

TEST(DiskFile, SilenceIsWrittenIn4096ByteChunks)
{
  CScratchFolder dir;
  std::string path = dir / "silence.bin";
  CDiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  EXPECT_EQ(f.WriteSilence(0), 0);
  // 5000 is one whole chunk of 4096 and a remainder of 904, so the short last chunk is covered as
  // well.
  EXPECT_EQ(f.WriteSilence(5000), 5000);
  f.Close();
  Bytes file = ReadAll(path);
  EXPECT_EQ(file.size(), 5000u);
  EXPECT_EQ(std::count(file.begin(), file.end(), 0), 5000);
}

// Byte ranges deleted and inserted in place, against a plain byte array, with ranges and tails
// larger than the 64 KB chunks, at the start and at the end of the file.
TEST(DiskFile, RangeInsertionAndDeletionMatchAByteArray)
{
  CScratchFolder dir;
  std::string path = dir / "ranges.bin";
  Bytes model = Sequence(200000, 5);
  WriteAll(path, model);
  CDiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  // A first of -1 stands for the end of the file and -2 for its last count bytes, both worked out
  // from the size at that step. The cases build on one another: the size goes from 200000 to
  // 199000, then 269000, 169000 and so on.
  struct Case {
    bool insert;
    int first, count;
  } cases[] = {{false, 0, 1000}, {true, 0, 70000},      {false, 5000, 100000},
               {true, 10, 3},    {true, -1, 500},       {false, -2, 10},
               {false, -1, 0},   {true, 12345, 140000}, {false, 100, 999999}};
  for (const Case& c : cases) {
    int size = (int)model.size();
    int first = c.first == -1 ? size : c.first == -2 ? size - c.count : c.first;
    SCOPED_TRACE(testing::Message() << (c.insert ? "insert " : "delete ") << first << " " << c.count);
    if (c.insert) {
      ASSERT_TRUE(f.InsertBytes(first, c.count));
      // The inserted gap is filled before comparing, so the test doesn't depend on what
      // InsertBytes leaves in it.
      Bytes gap = Sequence(c.count, 77);
      f.Seek(first, FILE_BEGIN);
      ASSERT_EQ(f.Write(gap.data(), c.count), c.count);
      model.insert(model.begin() + first, gap.begin(), gap.end());
    } else {
      ASSERT_TRUE(f.DeleteBytes(first, c.count));
      // A deletion reaching beyond the end stops there: the last case asks for 999999 bytes from
      // 100 and leaves a file of 100 bytes.
      model.erase(model.begin() + first, model.begin() + std::min(size, first + c.count));
    }
    ASSERT_EQ(f.GetLength(), (int)model.size());
  }
  // The same through the unit operations.
  ASSERT_TRUE(f.InsertRange(7, 70000));
  model.insert(model.begin() + 7, 70000, 0);
  f.Seek(7, FILE_BEGIN);
  f.WriteSilence(70000);
  ASSERT_TRUE(f.DeleteRange(100, 66000));
  model.erase(model.begin() + 100, model.begin() + 66100);
  f.Close();
  EXPECT_EQ(ReadAll(path), model);
}

// Inserting and deleting a range moves the whole tail while a write window is set, and the window
// holds again afterwards.
TEST(DiskFile, RangeMovesPassTheWriteWindow)
{
  CScratchFolder dir;
  std::string path = dir / "moves.bin";
  const Bytes original = Sequence(100000, 9);
  WriteAll(path, original);
  CDiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  f.SetWriteWindow(TRUE, 1000, 2000);
  // Bytes 500 to 99999 move to 70500 and up, far outside the window. If the window applied to the
  // move, they would be dropped.
  ASSERT_TRUE(f.InsertRange(500, 70000));
  Bytes tail(original.size() - 500);
  ASSERT_EQ(f.Seek(70500, FILE_BEGIN), 70500);
  ASSERT_EQ(f.Read(tail.data(), (int)tail.size()), (int)tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), original.begin() + 500));
  ASSERT_TRUE(f.DeleteRange(500, 70000));
  f.Seek(0, FILE_BEGIN);
  Bytes ones(10, 1);
  EXPECT_EQ(f.Write(ones.data(), 10), 10);  // outside the window: not written
  f.Close();
  EXPECT_EQ(ReadAll(path), original);
}

TEST(DiskFile, FilesOf2GBAreRefusedAndWritesDoNotPassTheLimit)
{
  CScratchFolder dir;
  std::string big = dir / "big.bin", limit = dir / "limit.bin";
  WriteAll(big, {});
  // 0x80000000 is one more than the largest int, so this is the smallest size to be refused; the
  // other file is one byte shorter and must open.
  ASSERT_EQ(::truncate(big.c_str(), 0x80000000LL), 0);  // sparse
  WriteAll(limit, {});
  ASSERT_EQ(::truncate(limit.c_str(), 0x7FFFFFFFLL), 0);
  {
    COrvaMessageBoxScript boxes;
    CDiskFile f;
    EXPECT_FALSE(f.Open(big.c_str(), DISKFILE_MODE_READ));
    EXPECT_EQ(boxes.LastText(), "ORVA does not support files larger than 2.1 GB.\n" + big);
    char c;
    EXPECT_EQ(f.Read(&c, 1), -1);
  }
  COrvaMessageBoxScript boxes;
  CDiskFile f;
  ASSERT_TRUE(f.Open(limit.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(f.GetLength(), 0x7FFFFFFF);
  EXPECT_EQ(f.Seek(0x7FFFFFFE, FILE_BEGIN), 0x7FFFFFFE);
  char two[2] = {1, 2};
  // Two bytes from 0x7FFFFFFE would end at 0x80000000, one past the limit. The write fails, the
  // error stays visible through IsOk, and the file doesn't grow.
  EXPECT_EQ(f.Write(two, 2), -1);
  EXPECT_EQ(boxes.LastText(), "ORVA does not support files larger than 2.1 GB.\n" + limit);
  EXPECT_FALSE(f.IsOk());
  EXPECT_EQ(std::filesystem::file_size(limit), 0x7FFFFFFFu);
}

TEST(DiskFile, InsertionThatWouldPassTheLimitIsRefused)
{
  CScratchFolder dir;
  std::string path = dir / "near.bin";
  WriteAll(path, {});
  ASSERT_EQ(::truncate(path.c_str(), 0x7FFFFF00LL), 0);
  COrvaMessageBoxScript boxes;
  CDiskFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  // 0x7FFFFF00 + 0x100 is 0x80000000, the smallest insertion that is too large here. It is refused
  // with the file size unchanged.
  EXPECT_FALSE(f.InsertBytes(0, 0x100));
  EXPECT_EQ(boxes.LastText(), "ORVA does not support files larger than 2.1 GB.\n" + path);
  EXPECT_EQ(std::filesystem::file_size(path), 0x7FFFFF00u);
}

TEST(DiskFile, InsertionOnAFullDiskLeavesTheDataWhole)
{
  CScratchFolder dir;
  std::string path = dir / "full.bin";
  Bytes data = Sequence(200000, 9);
  WriteAll(path, data);
  for (bool bUnits : {false, true}) {
    SCOPED_TRACE(bUnits ? "InsertRange" : "InsertBytes");
    COrvaMessageBoxScript boxes;
    CDiskFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    {
      // The fault lasts only for this block, so closing and reading back run without it.
      CFileFaults full(CFileFaults::FullDisk("full.bin", 30000));
      EXPECT_FALSE(bUnits ? f.InsertRange(1000, 40000) : f.InsertBytes(1000, 40000));
    }
    EXPECT_EQ(boxes.LastText(), "Error occured while writing the file " + path + ".\nDisk full.");
    f.Close();
    // The comparison includes the length, so a failed insertion may leave no growth behind. The
    // second round also starts from this same file.
    EXPECT_EQ(ReadAll(path), data);
  }
}

TEST(DiskFile, DeleteOnCloseDeletesAClosedFileButNotAParkedOne)
{
  CScratchFolder dir;
  std::string open = dir / "open.tmp", parked = dir / "parked.tmp";
  {
    CDiskFile f;
    ASSERT_TRUE(f.Open(open.c_str(), DISKFILE_MODE_READWRITE));
    f.CloseAndDelete();
    EXPECT_FALSE(std::filesystem::exists(open));
  }
  {
    CDiskFile f;
    f.SetParking(TRUE);
    ASSERT_TRUE(f.Open(parked.c_str(), DISKFILE_MODE_READWRITE));
    f.CloseAndDelete();
    // On a parked file the deletion waits: the file is still there after CloseAndDelete and goes
    // when the object is destroyed.
    EXPECT_TRUE(std::filesystem::exists(parked));
  }
  EXPECT_FALSE(std::filesystem::exists(parked));
}

TEST(DiskFile, CreationTimeAndRecreatingATemporaryFile)
{
  CScratchFolder dir;
  CDiskFile f;
  ASSERT_TRUE(f.OpenTemp());
  // Hour, minute and second start at -1 because 0 is a valid value for them, while 0 already marks
  // year, month and day as unset.
  int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
  f.GetTimes(y, mo, d, h, mi, s);
  EXPECT_EQ(y, CTime::GetCurrentTime().GetYear());
  EXPECT_TRUE(mo >= 1 && mo <= 12 && d >= 1 && h >= 0 && mi >= 0 && s >= 0);
  // Emptying a temporary file keeps it; closing it deletes it.
  f.SetDeleteOnClose(TRUE);
  f.Write("abc", 3);
  std::string name = f.GetName();
  // Recreate must not trigger the delete-on-close setting, yet must leave it in force for the
  // Close below.
  ASSERT_TRUE(f.Recreate());
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(f.GetLength(), 0);
  f.Close();
  EXPECT_FALSE(std::filesystem::exists(name));
}
