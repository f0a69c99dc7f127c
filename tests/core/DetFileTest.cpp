/*
 * Checks CDetFile, which holds one byte flag per position and stores the flags as runs of equal
 * values. The file has a 64-byte header, then groups of a 514-byte directory and up to 128 blocks
 * of 18480 bytes. The tests write and edit through the object and judge the result by the flags
 * read back and, where the layout matters, by the raw bytes. Later ones add damaged files, a full
 * disk, a second object on the same file and writes handed over in batches. After a failed write
 * the earlier flags must still be readable.
 */
#include "core/DetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "CoreTestSupport.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"

namespace {

// One stretch of equal flags. Its entry in the file takes 6 bytes: 4 for the start, one for the
// length and one for the value, so a single run covers at most 255 flags.
struct DetRun {
  int32_t start;
  int length;
  int value;
  bool operator==(const DetRun& o) const
  {
    return start == o.start && length == o.length && value == o.value;
  }
};

// The runs of block b as they lie in the file.
std::vector<DetRun> BlockRuns(const Bytes& file, int b)
{
  size_t at = (size_t)CDetFile::BlockOffset(b);
  // The entry count lies 8 bytes into the block, and the entries begin at byte 48. Block b has to
  // be within the given bytes.
  uint32_t n = Get32(file, at + 8);
  std::vector<DetRun> runs;
  for (uint32_t k = 0; k < n; ++k) {
    size_t e = at + 48 + 6 * k;
    runs.push_back({(int32_t)Get32(file, e), file[e + 4], file[e + 5]});
  }
  return runs;
}

// Reads from the start to the length the object reports and leaves the position at the end. A
// short read is marked as a failure, and the flags not delivered stay 0 in the result.
std::vector<uint8_t> ReadAllFlags(CDetFile& f)
{
  std::vector<uint8_t> out(f.GetLength());
  f.Seek(0, FILE_BEGIN);
  int got = f.Read(out.data(), (int)out.size());
  EXPECT_EQ(got, (int)out.size());
  return out;
}

}  // namespace

TEST(DetFile, LayoutOfNewFileAndFirstAppends)
{
  CScratchFolder dir;
  std::string path = dir / "a.det";
  // Positions that no run covers read as 0, so zeros between marks take no entry. A stretch that
  // ends in zeros still stores the last of them: ten zeros give {9, 1, 0}. 300 equal flags need
  // two runs, 255 and 45, since the length is a single byte.
  struct Case {
    const char* name;
    std::vector<uint8_t> flags;
    std::vector<DetRun> runs;
  } cases[] = {
    {"ten zeros store their last one", std::vector<uint8_t>(10, 0), {{9, 1, 0}}},
    {"1,1,1,0,0,2", {1, 1, 1, 0, 0, 2}, {{0, 3, 1}, {5, 1, 2}}},
    {"300 equal flags", std::vector<uint8_t>(300, 4), {{0, 255, 4}, {255, 45, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDetFile f;
    // The cases share one path, so creating has to empty the file the case before has left. The
    // size of 64 below shows it.
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    // Read while f is still open: the header must reach the file without waiting for Close.
    Bytes fresh = ReadAll(path);
    ASSERT_EQ(fresh.size(), 64u);
    EXPECT_EQ(std::string(fresh.begin(), fresh.begin() + 7), "ORVADET");
    EXPECT_EQ(fresh[7], 1);
    // The entries a block can hold: 48 + 3072 * 6 = 18480 bytes.
    EXPECT_EQ(Get32(fresh, 16), 3072u);
    ASSERT_EQ(f.Write(c.flags.data(), (int)c.flags.size()), (int)c.flags.size());
    Bytes file = ReadAll(path);
    // 64 for the header, 514 for the directory and one block, which takes its full size however
    // few runs it has.
    ASSERT_EQ(file.size(), 578u + 18480);
    EXPECT_EQ(Get32(file, 8), c.flags.size());  // length
    EXPECT_EQ(Get32(file, 12), 1u);             // blocks
    EXPECT_EQ(file[64], 1);                     // the directory at 64 counts one block
    EXPECT_EQ(Get32(file, 66), 0u);             // whose first position is 0
    EXPECT_EQ(BlockRuns(file, 0), c.runs);
    EXPECT_EQ(ReadAllFlags(f), c.flags);
  }
}

TEST(DetFile, BlocksFillToHalfAndTheGroupOfThe129thBlockHasItsDirectory)
{
  CScratchFolder dir;
  std::string path = dir / "groups.det";
  // Alternating flags make one run per flag: 1536 runs fill an appended block.
  std::vector<uint8_t> flags(1536 * 128 + 100);
  // The values are 1 and 2, because zeros would take no run and halve the number of entries.
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = (uint8_t)(1 + (i & 1));
  CDetFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_EQ(f.Write(flags.data(), (int)flags.size()), (int)flags.size());
  // 128 blocks with 1536 runs each and one with the last 100. A group holds 128 blocks, so the
  // last one opens a second group.
  EXPECT_EQ(f.GetBlockCount(), 129);
  Bytes file = ReadAll(path);
  EXPECT_EQ(file.size(), (size_t)CDetFile::BlockOffset(128) + 18480);
  EXPECT_EQ(CDetFile::BlockOffset(128), 64 + 2365954 + 514);
  // A full group takes 514 + 128 * 18480 = 2365954 bytes, and the second directory follows it.
  size_t dir1 = 64 + 2365954;
  EXPECT_EQ(file[dir1], 1);
  // The directory gives the first position of its block: the 128 blocks before it cover 196608
  // flags.
  EXPECT_EQ(Get32(file, dir1 + 2), 1536u * 128);
  EXPECT_EQ(BlockRuns(file, 127).size(), 1536u);
  EXPECT_EQ(BlockRuns(file, 128).size(), 100u);
  f.Close();
  CDetFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_EQ(ReadAllFlags(again), flags);
}

TEST(DetFile, SeekClampsAndCountsFromTheEndBackwards)
{
  CScratchFolder dir;
  CDetFile f;
  ASSERT_TRUE(f.OpenTemp());
  std::vector<uint8_t> flags(100, 2);
  f.Write(flags.data(), 100);
  // From FILE_END the distance counts backwards, 100 - 5 = 95. From the start or the current
  // position it is added, and the result is held between 0 and the length.
  EXPECT_EQ(f.Seek(5, FILE_END), 95);
  EXPECT_EQ(f.Seek(-10, FILE_BEGIN), 0);
  EXPECT_EQ(f.Seek(500, FILE_BEGIN), 100);
  EXPECT_EQ(f.Seek(-30, FILE_CURRENT), 70);
  f.Seek(50, FILE_BEGIN);
  // Truncate cuts at the current position, so the Seek before it decides the new length.
  ASSERT_TRUE(f.Truncate());
  EXPECT_EQ(f.GetLength(), 50);
  std::vector<uint8_t> back(100);
  f.Seek(0, FILE_BEGIN);
  // Asked for 100, the read gives the 50 there are and reports no error.
  EXPECT_EQ(f.Read(back.data(), 100), 50);
  f.CloseAndDelete();
}

// Random edits of a detection file compared with a plain byte array after every step, then the
// file reopened from disk.
TEST(DetFile, RandomEditsMatchAByteArray)
{
  CScratchFolder dir;
  std::string path = dir / "random.det";
  // The fixed seed repeats the same edits in every run, so the step number in a failure message
  // leads back to the same edit.
  std::mt19937 rng(1234);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Flag stretches like the detector's: mostly zero, clicks, and dense painted stretches.
  auto pattern = [&](int n) {
    std::vector<uint8_t> d(n, 0);
    int kind = uniform(0, 3);
    for (int i = 0; i < n; ++i) {
      // Kind 0 marks about one flag in 31 with 2, 4, 8 or 16. Kind 1 is random bytes, close to a
      // run per flag, kind 2 marks 7 flags out of 21, and kind 3 is one value throughout.
      if (kind == 0) d[i] = uniform(0, 30) == 0 ? (uint8_t)(2 << uniform(0, 3)) : 0;
      if (kind == 1) d[i] = (uint8_t)uniform(0, 255);
      if (kind == 2) d[i] = (uint8_t)((i / 7) % 3 == 0 ? 0x40 : 0);
      if (kind == 3) d[i] = 0x04;
    }
    return d;
  };
  std::vector<uint8_t> model;
  CDetFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  for (int step = 0; step < 300; ++step) {
    int len = (int)model.size();
    int op = uniform(0, 9);
    // The position may equal the length, so the edits also run at the very end of the file.
    int at = uniform(0, len);
    std::string what;
    // Below 10 flags the step is a write whatever was drawn, so an empty file fills up again.
    if (op <= 2 || len < 10) {  // set a stretch, also past the end
      std::vector<uint8_t> d = pattern(uniform(1, op == 0 ? 20000 : 3000));
      f.Seek(at, FILE_BEGIN);
      ASSERT_EQ(f.Write(d.data(), (int)d.size()), (int)d.size());
      // A write over the end makes the file longer: 3000 flags at 500 of 1000 give 3500.
      if (model.size() < at + d.size()) model.resize(at + d.size());
      std::copy(d.begin(), d.end(), model.begin() + at);
      what = "set";
    } else if (op == 3) {  // clear
      // At the very end len - at is 0, and the lower bound of 1 turns the clear into an append of
      // one zero.
      int n = uniform(1, std::max(1, len - at));
      std::vector<uint8_t> zeros(n, 0);
      f.Seek(at, FILE_BEGIN);
      ASSERT_EQ(f.Write(zeros.data(), n), n);
      if ((int)model.size() < at + n) model.resize(at + n);
      std::fill(model.begin() + at, model.begin() + at + n, 0);
      what = "clear";
    } else if (op <= 6) {  // paste: insert a range, then write the pasted flags into the gap
      int n = uniform(1, op == 4 ? 100000 : 2000);
      std::vector<uint8_t> d = pattern(n);
      ASSERT_TRUE(f.InsertRange(at, n));
      model.insert(model.begin() + at, n, 0);
      ASSERT_EQ((int)f.GetLength(), (int)model.size());
      // In about one insert of four the gap is left as it is, which checks that InsertRange alone
      // makes it read as 0.
      if (uniform(0, 3) != 0) {
        f.Seek(at, FILE_BEGIN);
        ASSERT_EQ(f.Write(d.data(), n), n);
        std::copy(d.begin(), d.end(), model.begin() + at);
      }
      what = "insert";
    } else if (op <= 8) {  // delete
      // n may be 0: deleting nothing has to succeed and change nothing.
      int n = uniform(0, std::min(len - at, op == 7 ? 50000 : 1000));
      ASSERT_TRUE(f.DeleteRange(at, n));
      model.erase(model.begin() + at, model.begin() + at + n);
      what = "delete";
    } else {  // truncate
      // At least half of the flags stay, so the file can go on growing past the first group.
      at = uniform(len / 2, len);
      f.Seek(at, FILE_BEGIN);
      ASSERT_TRUE(f.Truncate());
      model.resize(at);
      what = "truncate";
    }
    ASSERT_EQ(f.GetLength(), (int)model.size()) << "step " << step << " " << what;
    ASSERT_EQ(ReadAllFlags(f), model) << "step " << step << " " << what;
    // A short read in the middle.
    if (!model.empty()) {
      int p = uniform(0, (int)model.size() - 1), n = uniform(1, 500);
      std::vector<uint8_t> part(n);
      f.Seek(p, FILE_BEGIN);
      int got = f.Read(part.data(), n);
      // A stretch that runs over the end gives only the flags that are left.
      ASSERT_EQ(got, std::min(n, (int)model.size() - p));
      ASSERT_TRUE(std::equal(part.begin(), part.begin() + got, model.begin() + p)) << "step " << step;
    }
  }
  // The edits went through many blocks and past the first group.
  EXPECT_GT(f.GetBlockCount(), 128);
  f.Close();
  CDetFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READ));
  EXPECT_EQ(ReadAllFlags(again), model);
}

TEST(DetFile, InsertingMoreThanTheFlagsAfterThePointKeepsEveryMark)
{
  CScratchFolder dir;
  CDetFile f;
  ASSERT_TRUE(f.OpenTemp());
  std::vector<uint8_t> flags(1000, 0);
  flags[10] = 2;
  flags[500] = 8;
  flags[999] = 0x40;
  f.Write(flags.data(), 1000);
  // 70000 flags go in where only 600 follow, so the marks behind the point move much farther than
  // that stretch is long: 500 goes to 70500 and 999 to 70999, while 10 stays.
  ASSERT_TRUE(f.InsertRange(400, 70000));
  ASSERT_EQ(f.GetLength(), 71000);
  std::vector<uint8_t> back = ReadAllFlags(f);
  EXPECT_EQ(back[10], 2);
  EXPECT_EQ(back[70500], 8);
  EXPECT_EQ(back[70999], 0x40);
  EXPECT_EQ(std::count(back.begin(), back.end(), 0), 71000 - 3);
  f.CloseAndDelete();
}

TEST(DetFile, DamagedFilesAreRefusedOrFailWithoutCrashing)
{
  CScratchFolder dir;
  std::string good = dir / "good.det";
  {
    CDetFile f;
    ASSERT_TRUE(f.Open(good.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    std::vector<uint8_t> flags(5000);
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = (uint8_t)(i % 3);
    f.Write(flags.data(), 5000);
  }
  Bytes file = ReadAll(good);
  // Gives a copy of the good file with one field overwritten, low byte first, so that a case
  // damages a single place and the rest stays as written.
  auto patched = [&](size_t at, uint32_t v, int width) {
    Bytes b = file;
    for (int i = 0; i < width; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
    return b;
  };
  // No blocks, nothing after the header, and a length whose bytes FF FF FF 7F make 2^31 - 1.
  Bytes headerOnly = patched(12, 0, 4);
  headerOnly.resize(64);
  for (int i = 0; i < 4; ++i) headerOnly[8 + i] = i == 3 ? 0x7F : 0xFF;
  // The last field tells when damage is met: Open checks the header and the directory, but the
  // inside of a block is not looked at before a read or write gets there. The first block starts
  // at 64 + 514 = 578, so 578 + 48 + 6 is the start of its second run.
  struct Case {
    const char* name;
    Bytes bytes;
    bool opens;
  } cases[] = {
    {"seventh byte of the magic", patched(6, 'X', 1), false},
    {"shorter than a header", Bytes(file.begin(), file.begin() + 40), false},
    {"block count past the file", patched(12, 1000, 4), false},
    {"directory count", patched(64, 200, 2), false},
    {"negative first position", patched(66 + 0, 0x80000000u, 4), false},
    // Every written stretch records its last run: flags without a block are a damaged header.
    {"a bare header claiming 2^31 - 1 flags", headerOnly, false},
    // A flag per frame: no wave file of 2 GB has 2^31 - 1 frames after its header.
    {"a block and 2^31 - 1 flags", patched(8, 0x7FFFFFFF, 4), false},
    {"entry count past a block", patched(578 + 8, 5000, 4), true},
    {"zero run length", patched(578 + 48 + 4, 0, 1), true},
    {"runs out of order", patched(578 + 48 + 6, 0, 4), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / "bad.det";
    WriteAll(path, c.bytes);
    // Has to exist before Open, which reports a refusal in a message box. LastText gives the text
    // of it.
    COrvaMessageBoxScript boxes;
    CDetFile f;
    BOOL opened = f.Open(path.c_str(), DISKFILE_MODE_READWRITE);
    EXPECT_EQ(opened, (BOOL)c.opens);
    if (!opened) {
      EXPECT_EQ(boxes.LastText(), "Couldn't read the header of the file\n" + path);
      continue;
    }
    std::vector<uint8_t> buf(5000);
    EXPECT_EQ(f.Read(buf.data(), 5000), -1);
    f.Seek(10, FILE_BEGIN);
    // The write has to fail as the read did, instead of working on runs that make no sense.
    EXPECT_EQ(f.Write(buf.data(), 10), -1);
  }
  // Flags no run covers read as 0, up to the frames of the largest wave file: a long take with few
  // marks has few blocks.
  const int kMost = 0x7FFFFFFF - 44;
  const std::pair<const char*, Bytes> longer[] = {{"more flags than its runs cover", patched(8, kMost, 4)}};
  for (const auto& [name, bytes] : longer) {
    SCOPED_TRACE(name);
    std::string path = dir / "long.det";
    WriteAll(path, bytes);
    CDetFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    // The length comes from the header, and the runs need not reach that far.
    EXPECT_EQ(f.GetLength(), kMost);
    // Filled with 9, so zeros at the end can only have been put there by Read.
    std::vector<uint8_t> buf(100, 9);
    f.Seek(kMost - 100, FILE_BEGIN);
    EXPECT_EQ(f.Read(buf.data(), 100), 100);
    EXPECT_EQ(buf, std::vector<uint8_t>(100, 0));
  }
}

TEST(DetFile, ASparselyMarkedLongFileOpensAgain)
{
  CScratchFolder dir;
  std::string path = dir / "long.det";
  const int kLength = 10 * 1000 * 1000;
  {
    CDetFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    std::vector<uint8_t> chunk(1000 * 1000, 0);
    chunk[500] = 2;
    // Ten writes of a million flags with one mark each leave very few runs for the length. Open
    // must not take that for damage.
    for (int i = 0; i < kLength / int(chunk.size()); ++i)
      ASSERT_EQ(f.Write(chunk.data(), int(chunk.size())), int(chunk.size()));
  }
  CDetFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_EQ(f.GetLength(), kLength);
  uint8_t b = 0;
  // The mark of the last chunk, 500 flags after its start.
  f.Seek(9 * 1000 * 1000 + 500, FILE_BEGIN);
  ASSERT_EQ(f.Read(&b, 1), 1);
  EXPECT_EQ(b, 2);
}

TEST(DetFile, AnAppendThatFailsOnAFullDiskLeavesTheFileAsItWas)
{
  CScratchFolder dir;
  std::string path = dir / "full.det";
  std::vector<uint8_t> flags(6000);
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = (uint8_t)(i % 2);  // a run per flag
  COrvaMessageBoxScript boxes;
  {
    CDetFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    // Every second flag is 0, so this takes 500 runs and stays within the first block's 1536. The
    // 2500 runs of the next write do not fit there.
    ASSERT_EQ(f.Write(flags.data(), 1000), 1000);
    // The 100 bytes left are far less than the 18480 of a block. The disk counts as full until the
    // end of this scope.
    CFileFaults full(CFileFaults::FullDisk("full.det", 100));
    EXPECT_EQ(f.Write(flags.data(), 5000), -1);  // needs new blocks
    // None of the 5000 flags is kept, although the first block had room for some of their runs.
    EXPECT_EQ(f.GetLength(), 1000);
    EXPECT_EQ(ReadAllFlags(f), std::vector<uint8_t>(flags.begin(), flags.begin() + 1000));
  }
  EXPECT_EQ(boxes.LastText(), "Error occured while writing the file " + path + ".\nDisk full.");
  CDetFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  EXPECT_EQ(ReadAllFlags(again), std::vector<uint8_t>(flags.begin(), flags.begin() + 1000));
  // With room again, an append at the old end has to work: 1000 + 2000 = 3000 flags.
  again.Seek(0, FILE_END);
  ASSERT_EQ(again.Write(flags.data(), 2000), 2000);
  // Copied into place: gcc 12 at -O2 takes a range insert here for a read out of bounds.
  std::vector<uint8_t> model(3000);
  std::copy(flags.begin(), flags.begin() + 1000, model.begin());
  std::copy(flags.begin(), flags.begin() + 2000, model.begin() + 1000);
  EXPECT_EQ(ReadAllFlags(again), model);
}

// An edit inside the file that needs more blocks than the disk has room for fails and leaves a file
// that opens with its marks as they were.
TEST(DetFile, AnEditThatNeedsNewBlocksOnAFullDiskLeavesAFileThatOpens)
{
  CScratchFolder dir;
  std::string path = dir / "edit.det";
  std::vector<uint8_t> model(10000, 0);
  for (int i = 100; i < 103; ++i) model[i] = 1;
  std::vector<uint8_t> alternating(8000);
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = (uint8_t)(i % 2);  // 4000 runs
  COrvaMessageBoxScript boxes;
  {
    CDetFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    ASSERT_EQ(f.Write(model.data(), (int)model.size()), (int)model.size());
    f.Seek(0, FILE_BEGIN);
    CFileFaults full(CFileFaults::FullDisk("edit.det", 100));
    // 4000 runs are more than the 3072 entries of a block, so this edit cannot stay inside the one
    // block the file has.
    EXPECT_EQ(f.Write(alternating.data(), (int)alternating.size()), -1);
  }
  EXPECT_EQ(boxes.LastText(), "Error occured while writing the file " + path + ".\nDisk full.");
  CDetFile again;
  ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  // The model has not been touched yet, so this compares with the three marks from before the
  // edit.
  EXPECT_EQ(ReadAllFlags(again), model);
  // With room the same edit takes its blocks.
  again.Seek(0, FILE_BEGIN);
  ASSERT_EQ(again.Write(alternating.data(), (int)alternating.size()), (int)alternating.size());
  // Only the first 8000 flags change, and the 2000 behind them have to stay as they were.
  std::copy(alternating.begin(), alternating.end(), model.begin());
  EXPECT_EQ(ReadAllFlags(again), model);
}

TEST(DetFile, RecheckReadsAChangeMadeByAnotherObject)
{
  CScratchFolder dir;
  std::string path = dir / "shared.det";
  CDetFile viewer, editor;
  ASSERT_TRUE(editor.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  std::vector<uint8_t> flags(100, 0);
  editor.Write(flags.data(), 100);
  ASSERT_TRUE(viewer.Open(path.c_str(), DISKFILE_MODE_READ));
  EXPECT_TRUE(viewer.IsDetFile());
  flags.assign(5000, 0x10);
  // The editor's position stands at 100 after its first write, so this one appends.
  editor.Write(flags.data(), 5000);
  // The viewer goes on with the header it read when opening. Only RecheckHeader brings in the new
  // length, and with it the flags behind the old end.
  EXPECT_EQ(viewer.GetLength(), 100);
  ASSERT_TRUE(viewer.RecheckHeader());
  EXPECT_EQ(viewer.GetLength(), 5100);
  std::vector<uint8_t> back(5100);
  ASSERT_EQ(viewer.Read(back.data(), 5100), 5100);
  EXPECT_EQ(back[100], 0x10);
  EXPECT_EQ(back[99], 0);
}

// A run's marks: held writes handed over together, into a file that grows many blocks at a time,
// give the bytes of the same writes made one by one, also when the disk has room for only the
// blocks needed (the growth then takes one block at a time).
TEST(DetFile, WritesHandedOverTogetherGiveTheBytesOfSeparateWrites)
{
  CScratchFolder dir;
  std::mt19937 rng(61);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Sparse clicks, long alarms and dense stretches (a run per flag) that fill blocks mid-write.
  std::vector<uint8_t> flags(600000, 0);
  // Three kinds of stretch, 40000 flags each, take turns: single bits at about one flag in 201,
  // 300 flags on and 300 off, and a run per flag. A dense stretch alone fills some 26 blocks of
  // 1536 runs.
  for (size_t i = 0; i < flags.size(); ++i) {
    const size_t stretch = i / 40000;
    if (stretch % 3 == 0)
      flags[i] = uniform(0, 200) == 0 ? (uint8_t)(1 << uniform(0, 7)) : 0;
    else if (stretch % 3 == 1)
      flags[i] = (i / 300) % 2 ? 0x09 : 0;
    else
      flags[i] = (uint8_t)(1 + (i & 1));
  }
  std::vector<int> pieces;
  for (size_t n = 0; n < flags.size();) {
    // About one piece in five is short, 1 to 300 flags, and the others have 8192. The last is cut
    // to what remains.
    const int nPiece = (int)std::min<size_t>(flags.size() - n, uniform(0, 4) == 0 ? uniform(1, 300) : 8192);
    pieces.push_back(nPiece);
    n += nPiece;
  }
  const std::string single = dir / "single.det";
  {
    CDetFile f;
    ASSERT_TRUE(f.Open(single.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    size_t n = 0;
    for (int nPiece : pieces) {
      ASSERT_EQ(f.Write(flags.data() + n, nPiece), nPiece);
      n += nPiece;
    }
  }
  const Bytes expected = ReadAll(single);
  // More than a group of blocks, and space grown ahead to give back at the end.
  ASSERT_GT(Get32(expected, 12), 128u);
  // With a multiple of 64, growing by 64 blocks would end exactly at the last one, and giving back
  // the surplus would go untested.
  ASSERT_NE(Get32(expected, 12) % 64, 0u);

  struct Case {
    const char* name;
    int nGrowth;
    size_t nTogether;     // pieces handed over at once
    LONGLONG nFreeBytes;  // -1: room enough
  } cases[] = {
    {"one by one, grown ahead", 64, 1, -1},
    {"together, grown ahead", 64, 16, -1},
    {"together, one block at a time", 1, 16, -1},
    {"together, room for the blocks only", 64, 16, (LONGLONG)expected.size() - 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "together.det";
    CDetFile f;
    f.SetGrowthBlocks(c.nGrowth);
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    {
      // The limit starts after Open has written the 64-byte header, so expected.size() - 64 is
      // just enough for the directories and blocks. A growth by 64 blocks finds no room near the
      // end, and the writes must still succeed.
      std::unique_ptr<CFileFaults> full;
      if (c.nFreeBytes >= 0)
        full = std::make_unique<CFileFaults>(CFileFaults::FullDisk("together.det", c.nFreeBytes));
      size_t n = 0;
      for (size_t p = 0; p < pieces.size(); p += c.nTogether) {
        // The last batch takes what is left and may be smaller than nTogether.
        const size_t nPieces = std::min(c.nTogether, pieces.size() - p);
        int nCount = 0;
        for (size_t k = 0; k < nPieces; ++k) nCount += pieces[p + k];
        // The flags lie in one row and the lengths tell where each piece ends. Those ends matter
        // for the bytes, since a piece that ends in zeros stores its last one. The return value is
        // the sum of the lengths.
        ASSERT_EQ(f.WritePieces(flags.data() + n, &pieces[p], (int)nPieces), nCount);
        n += nCount;
      }
      // Closed while the limit still holds, and before the bytes are compared: the surplus blocks
      // have to be gone by then, or the file would be longer than the one written piece by piece.
      ASSERT_TRUE(f.Close());
    }
    EXPECT_TRUE(ReadAll(path) == expected);
    CDetFile again;
    ASSERT_TRUE(again.Open(path.c_str(), DISKFILE_MODE_READ));
    EXPECT_TRUE(ReadAllFlags(again) == flags);
  }
}
