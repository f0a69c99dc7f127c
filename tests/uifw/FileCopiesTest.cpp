/*
 * Tests file and sample-range copies, both when they succeed and when reads, writes, closes or
 * whole processes fail. Range copies mostly run on in-memory files that fail at a chosen frame;
 * whole-file copies use real files in a temporary folder made for each test. Progress goes through
 * a replaced factory into static records, which outlive the dialogs the copies delete. In the copy
 * functions 0 means success and 1 failure, and message boxes are caught by a script object that
 * must exist before the failing call.
 */
#include "fileui/FileCopies.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <functional>

#include "tests/support/FileFaults.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/user/MessageBox.h"
#include "ui/PathNames.h"
#include "tests/support/HoldingChild.h"

namespace {

// A file of frames in memory (unit size given) that can fail: reads return -1 from nFailReadAt frames
// on, writes take at most nWriteRoom frames in total.
class CFakeFrames : public CDiskFile {
 public:
  explicit CFakeFrames(int nUnit, int nFrames = 0) : m_nUnit(nUnit), m_data(size_t(nUnit) * size_t(nFrames))
  {
    // The pattern depends only on the index, so a copy can be compared byte for byte with its
    // source.
    for (size_t i = 0; i < m_data.size(); i++) m_data[i] = BYTE(i * 7 + 3);
  }
  int Read(void* p, int n) override
  {
    // A read that would cross the limit fails as a whole and doesn't move the position. With a
    // limit of 30000 and reads of 14336 frames, two succeed and the third returns -1.
    if (m_nFailReadAt >= 0 && m_nPos + n > m_nFailReadAt) return -1;
    int frames = m_nPos >= Frames() ? 0 : std::min(n, Frames() - m_nPos);
    std::memcpy(p, &m_data[size_t(m_nPos) * size_t(m_nUnit)], size_t(frames) * size_t(m_nUnit));
    m_nPos += frames;
    return frames;
  }
  int Write(const void* p, int n) override
  {
    // Records the size asked for, before the limit applies, so refused writes are seen too.
    m_writes.push_back(n);
    // The room is a total over all writes: with 20000, a first write of 14336 frames is taken
    // whole and a second one gets only 5664.
    int frames = std::max(0, std::min(n, m_nWriteRoom - m_nWritten));
    size_t end = size_t(m_nPos + frames) * size_t(m_nUnit);
    if (m_data.size() < end) m_data.resize(end);
    std::memcpy(&m_data[size_t(m_nPos) * size_t(m_nUnit)], p, size_t(frames) * size_t(m_nUnit));
    m_nPos += frames;
    m_nWritten += frames;
    return frames;
  }
  // The origin is ignored; every position counts from the start.
  int Seek(int n, int) override { return m_nPos = n; }
  int GetLength() override { return Frames(); }
  int GetUnitSize() override { return m_nUnit; }
  int Frames() const { return int(m_data.size() / size_t(m_nUnit)); }
  // These two expose the base class's settings so that a test can see whether a copy put them
  // back.
  BOOL Parking() const { return m_bParking; }
  BOOL ReadAhead() const { return m_bReadAhead; }

  int m_nUnit;
  std::vector<BYTE> m_data;
  int m_nPos = 0;
  int m_nFailReadAt = -1;
  int m_nWriteRoom = 0x7FFFFFFF;
  int m_nWritten = 0;
  std::vector<int> m_writes;
};

// Records the progress reports of the dialogs the copies make.
struct CProgressRecord {
  static std::vector<int>& Percents()
  {
    static std::vector<int> p;
    return p;
  }
  static int& Made()
  {
    static int n = 0;
    return n;
  }
  static int& Deleted()
  {
    static int n = 0;
    return n;
  }
  static std::function<void()>& OnPercent()
  {
    static std::function<void()> f;
    return f;
  }
};

class CRecordingProgress : public CProgressSink {
 public:
  CRecordingProgress() { CProgressRecord::Made()++; }
  ~CRecordingProgress() override { CProgressRecord::Deleted()++; }
  BOOL SetPercent(int nPercent, BOOL) override
  {
    CProgressRecord::Percents().push_back(nPercent);
    // The hook runs inside the copy, between its blocks, which lets a test disturb the files at a
    // known moment.
    if (CProgressRecord::OnPercent()) CProgressRecord::OnPercent()();
    // TRUE asks the copy to stop. The default of 1000 is far above any percent the copies report
    // here, so nothing is cancelled unless a test lowers it.
    return nPercent >= m_nCancelAt;
  }
  int m_nCancelAt = 1000;
};

CProgressSink* MakeRecording(UINT, BOOL)
{
  return new CRecordingProgress;
}

class FileCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the final name into this array, so it can't be a string literal pointer.
    char tmpl[] = "/tmp/orva-copies-XXXXXX";
    m_dir = mkdtemp(tmpl);
    // The old factory is kept and put back in TearDown. The OnPercent hook is not reset here, so a
    // test that sets it in this process must clear it itself.
    m_oldFactory = SetProgressFactory(MakeRecording);
    CProgressRecord::Percents().clear();
    CProgressRecord::Made() = CProgressRecord::Deleted() = 0;
  }
  void TearDown() override
  {
    SetProgressFactory(m_oldFactory);
    std::string cmd = "rm -rf '" + m_dir + "'";
    std::system(cmd.c_str());
  }
  std::string Path(const char* name) { return m_dir + "/" + name; }
  void WriteBytes(const std::string& path, size_t n)
  {
    std::ofstream f(path, std::ios::binary);
    for (size_t i = 0; i < n; i++) f.put(char(i * 13 + 1));
  }
  std::string ReadAll(const std::string& path)
  {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  std::string m_dir;
  PROGRESSFACTORY m_oldFactory = nullptr;
};

TEST_F(FileCopiesTest, WholeFileCopyReportsProgressOnlyForLargeFiles)
{
  WriteBytes(Path("big"), 100000);
  EXPECT_EQ(CopyFileWithProgress(Path("big").c_str(), Path("copy").c_str()), 0);
  EXPECT_EQ(ReadAll(Path("copy")), ReadAll(Path("big")));
  // Progress counts whole blocks of 61440 bytes: 61440 of 100000 is 61 percent, and two blocks
  // give 122 although the second is only partly filled. A report can therefore pass 100.
  EXPECT_EQ(CProgressRecord::Percents(), (std::vector<int>{61, 122}));
  EXPECT_EQ(CProgressRecord::Deleted(), 1);

  CProgressRecord::Percents().clear();
  WriteBytes(Path("small"), 40000);
  EXPECT_EQ(CopyFileWithProgress(Path("small").c_str(), Path("copy").c_str()), 0);
  EXPECT_EQ(ReadAll(Path("copy")).size(), 40000u);
  EXPECT_TRUE(CProgressRecord::Percents().empty());
  // Nothing is left beside the destination.
  EXPECT_FALSE(FileExists((Path("copy") + ".orvacopy0").c_str()));
}

// A copy killed half-way leaves its partial file; the next copy to that name removes it, but never the
// partial file of a copy still running (another program's, holding its lock).
TEST_F(FileCopiesTest, NextCopyRemovesAKilledCopysPartialButNotARunningOnes)
{
  WriteBytes(Path("big"), 200000);
  WriteBytes(Path("copy"), 10);
  const std::string big = Path("big"), copy = Path("copy");
  // The copy has to die in a process of its own. SIGKILL at the first progress report leaves it no
  // chance to clean up, so its partial file stays behind.
  pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    CProgressRecord::OnPercent() = [] { ::kill(::getpid(), SIGKILL); };
    CopyFileWithProgress(big.c_str(), copy.c_str());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  // If the hook had never run, the child would have ended through _exit and this check would fail.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(FileExists((copy + ".orvacopy0").c_str()));
  // The old destination is untouched, since the data goes to the partial file beside it until the
  // copy is complete.
  EXPECT_EQ(ReadAll(copy).size(), 10u);

  // A running copy: a child holding the partial file's lock as the copy does.
  WriteBytes(copy + ".orvacopy1", 7);
  WriteBytes(copy + ".orvacopyA", 3);  // not a partial name
  CHoldingChild running([&] {
    HANDLE h = CreateFileA((copy + ".orvacopy1").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // The lock must still be held while the copy below looks for leftovers, so the child is killed
    // only after that copy returns.
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr) != FALSE;
  });
  ASSERT_TRUE(running.Took());

  WriteBytes(Path("small"), 40000);
  EXPECT_EQ(CopyFileWithProgress(Path("small").c_str(), copy.c_str()), 0);
  running.Kill();
  EXPECT_EQ(ReadAll(copy), ReadAll(Path("small")));
  EXPECT_FALSE(FileExists((copy + ".orvacopy0").c_str()));
  // Still there although the child is dead by now: the lock counted at the time of the copy.
  EXPECT_EQ(ReadAll(copy + ".orvacopy1").size(), 7u);
  EXPECT_EQ(ReadAll(copy + ".orvacopyA").size(), 3u);
}

TEST_F(FileCopiesTest, ASourceThatShrinksDuringTheCopyFailsIt)
{
  WriteBytes(Path("big"), 150000);
  WriteBytes(Path("copy"), 10);
  std::string big = Path("big");
  // The first report comes after 61440 bytes, so the source then ends at 70000, inside the next
  // block. The path is captured by value, and later calls cut to the same length again.
  CProgressRecord::OnPercent() = [big] { ::truncate(big.c_str(), 70000); };
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CopyFileWithProgress(big.c_str(), Path("copy").c_str()), 1);
  CProgressRecord::OnPercent() = nullptr;
  EXPECT_EQ(boxes.LastText(), "Error occured while reading the file " + big + ".");
  // A failed copy keeps the destination's old ten bytes and removes its partial file.
  EXPECT_EQ(ReadAll(Path("copy")).size(), 10u);
  EXPECT_FALSE(FileExists((Path("copy") + ".orvacopy0").c_str()));
}

TEST_F(FileCopiesTest, MissingSourceIsRefusedAndNothingIsCreated)
{
  WriteBytes(Path("dest"), 10);
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CopyFileWithProgress(Path("none").c_str(), Path("dest").c_str()), 1);
  // Opening the source must not create it, which is why its absence is checked after each group of
  // calls.
  EXPECT_FALSE(FileExists(Path("none").c_str()));
  EXPECT_EQ(ReadAll(Path("dest")).size(), 10u);
  EXPECT_EQ(CopyFileWithProgress(Path("none").c_str(), Path("fresh").c_str()), 1);
  EXPECT_FALSE(FileExists(Path("fresh").c_str()));
  // The size probes create nothing either.
  EXPECT_EQ(GetRawFileSize(Path("none").c_str()), 0);
  EXPECT_EQ(GetWaveFileSampleCount(Path("none").c_str()), 0);
  EXPECT_EQ(GetDetFileLength(Path("none").c_str()), 0);
  EXPECT_FALSE(FileExists(Path("none").c_str()));
}

TEST_F(FileCopiesTest, RangeCopyFailsOnShortWriteAndRestoresFileSettings)
{
  CFakeFrames source(4, 50000), destination(4);
  // Less than the 50000 frames to copy, so a later write comes up short; a partly taken write
  // counts as a failure.
  destination.m_nWriteRoom = 20000;
  // Only the source gets the settings switched on. Both files must come back as they were, also
  // when the copy fails.
  source.SetParking(TRUE);
  source.SetReadAhead(TRUE);
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CopySampleRange(source, destination, 0, 50000, 0, FALSE, 0, 100, nullptr), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Error while writing to a file - disk full.");
  EXPECT_TRUE(source.Parking());
  EXPECT_TRUE(source.ReadAhead());
  EXPECT_FALSE(destination.Parking());
  EXPECT_FALSE(destination.ReadAhead());
}

TEST_F(FileCopiesTest, RangeCopyFailsOnReadErrorWithoutWritingIt)
{
  CFakeFrames source(2, 50000), destination(2);
  source.m_nFailReadAt = 30000;
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CopySampleRange(source, destination, 0, 50000, 0, FALSE, 0, 100, nullptr), 1);
  // The -1 of the failed read must not be passed on as a write size.
  for (int n : destination.m_writes) EXPECT_GT(n, 0);
  // Two full blocks of 14336 frames were written before the read that failed.
  EXPECT_EQ(destination.Frames(), 28672);

  // A source that only ends early is a complete copy of what it has.
  CFakeFrames shortSource(2, 20000), dest2(2);
  // An early end returns 0 frames, not -1, and is no error here, unlike in the whole-file copy.
  EXPECT_EQ(CopySampleRange(shortSource, dest2, 0, 50000, 0, FALSE, 0, 100, nullptr), 0);
  EXPECT_EQ(dest2.m_data, shortSource.m_data);
}

TEST_F(FileCopiesTest, LargeRangeReportsBetweenItsPercentsAndMakesItsOwnDialog)
{
  // The limit itself: 1000000 frames make no dialog, one frame more does.
  CFakeFrames exact(1, 1000000), sink1(1);
  EXPECT_EQ(CopySampleRange(exact, sink1, 0, 1000000, 0, TRUE, 50, 100, nullptr), 0);
  EXPECT_EQ(CProgressRecord::Made(), 0);

  CFakeFrames more(1, 1000001), sink2(1);
  EXPECT_EQ(CopySampleRange(more, sink2, 0, 1000001, 0, TRUE, 50, 100, nullptr), 0);
  EXPECT_EQ(CProgressRecord::Made(), 1);
  EXPECT_EQ(CProgressRecord::Deleted(), 1);
  const std::vector<int>& p = CProgressRecord::Percents();
  ASSERT_FALSE(p.empty());
  // The copy's own progress is mapped onto the range 50 to 100 passed in, so a caller can share
  // one dialog among several steps. The last report may pass the upper end.
  EXPECT_GE(p.front(), 50);
  EXPECT_GE(p.back(), 100);
  EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
  EXPECT_EQ(sink2.m_data, more.m_data);

  // A given dialog is used and stays; a cancel fails the copy.
  CRecordingProgress given;
  given.m_nCancelAt = 60;
  CFakeFrames again(1, 1000001), sink3(1);
  EXPECT_EQ(CopySampleRange(again, sink3, 0, 1000001, 0, TRUE, 50, 100, &given), 1);
  EXPECT_EQ(CProgressRecord::Deleted(), 1);
  EXPECT_LT(sink3.Frames(), 1000001);
}

TEST_F(FileCopiesTest, WideFramesFitTheCopyBlock)
{
  // 8 channels of 16 bits: 16-byte frames, more than the 61440-byte block holds in 14336 frames.
  CFakeFrames source(16, 30000), destination(16);
  // At 16 bytes a frame the block holds 3840 frames, so the count for each read has to shrink with
  // the frame size.
  EXPECT_EQ(CopySampleRange(source, destination, 0, 30000, 0, FALSE, 0, 100, nullptr), 0);
  EXPECT_EQ(destination.m_data, source.m_data);
}

TEST_F(FileCopiesTest, WaveRangeCopyGivesEmptyDestinationTheSourceFormat)
{
  CWaveFile source, destination;
  ASSERT_TRUE(source.Open(Path("src.wav").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  CWaveHeader h;
  h.m_nChannels = 2;
  h.m_nSamplesPerSec = 44100;
  h.m_wBitsPerSample = 16;
  // Two channels of two bytes make four bytes a frame; the bytes per second follow from it.
  h.m_nBlockAlign = 4;
  h.m_nAvgBytesPerSec = 44100 * 4;
  source.SetHeader(h);
  std::vector<short> frames(2 * 1000);
  for (size_t i = 0; i < frames.size(); i++) frames[i] = short(i);
  ASSERT_EQ(source.Write(frames.data(), 1000), 1000);
  source.FlushHeader();
  ASSERT_TRUE(destination.Open(Path("dst.wav").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  // Copies 500 frames starting at frame 100. The destination has no format yet and takes the
  // source's.
  EXPECT_EQ(CopySampleRangeAny(source, destination, 100, 500, 0, FALSE, 0, 100, nullptr), 0);
  EXPECT_EQ(destination.Header().m_nChannels, 2);
  EXPECT_EQ(destination.Header().m_nSamplesPerSec, 44100u);
  EXPECT_EQ(destination.GetLength(), 500);
  destination.Close();
  source.Close();
  CWaveHeader back;
  ASSERT_TRUE(ReadWaveFileHeader(Path("dst.wav").c_str(), back));
  // 500 frames of 4 bytes.
  EXPECT_EQ(back.m_dwDataSize, 2000u);
  EXPECT_EQ(GetWaveFileSampleCount(Path("dst.wav").c_str()), 500);

  // Same format, other length: the output becomes a full copy of the source.
  CWaveFile src2;
  ASSERT_TRUE(src2.Open(Path("src.wav").c_str(), DISKFILE_MODE_READ));
  EXPECT_TRUE(ConfirmOutputFileFormat(Path("dst.wav").c_str(), src2));
  // It held 500 frames before the call, so the check may rewrite the file it is given.
  EXPECT_EQ(GetWaveFileSampleCount(Path("dst.wav").c_str()), 1000);
  // The two headers differ in data size, which plays no part in the comparison.
  EXPECT_TRUE(SameSampleFormat(src2.Header(), back));
  CWaveHeader empty;
  // A header with nothing set matches any format, which is how an empty output file is accepted.
  EXPECT_TRUE(SameSampleFormat(src2.Header(), empty));
  back.m_nSamplesPerSec = 8000;
  EXPECT_FALSE(SameSampleFormat(src2.Header(), back));
  src2.Close();
}

TEST_F(FileCopiesTest, ZeroFlagsAreWrittenAndCounted)
{
  // A position of -1 starts a new file; otherwise the zeros go in at that position, so 100 at
  // 70000 makes 70100. The result is the number written.
  EXPECT_EQ(WriteZeroFile(Path("a.det").c_str(), 70000, -1), 70000);
  EXPECT_EQ(GetDetFileLength(Path("a.det").c_str()), 70000);
  EXPECT_EQ(WriteZeroFile(Path("a.det").c_str(), 100, 70000), 100);
  EXPECT_EQ(GetDetFileLength(Path("a.det").c_str()), 70100);
  COrvaMessageBoxScript boxes;
  {
    OrvaFileFaults f;
    f.strPathPart = Path("b.det");
    // Only the close is made to fail. The result is still 0, because data may reach the disk as
    // late as the close.
    f.nFailClose = 1;
    CFileFaults failing(f);
    EXPECT_EQ(WriteZeroFile(Path("b.det").c_str(), 70000, -1), 0);
  }
  EXPECT_EQ(boxes.LastText(), "Disk full.");
  // With a position given the file must already exist; it isn't created.
  EXPECT_EQ(WriteZeroFile(Path("missing.det").c_str(), 10, 5), 0);
  EXPECT_FALSE(FileExists(Path("missing.det").c_str()));
}

TEST_F(FileCopiesTest, FreeSpaceOfAPathNotYetThere)
{
  // None of these folders exist, yet the free space is still found, so it can be asked before an
  // output folder is made.
  EXPECT_GT(GetDiskFreeBytes(Path("no/such/folder/file.wav").c_str()), 0);
  EXPECT_GT(GetDriveFreeBytes(4), 0);
}

}  // namespace
