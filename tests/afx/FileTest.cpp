/*
 * Exercises CFile on real files and CMemFile on growing and attached buffers. The CFile fixture
 * gives each test a temporary directory of its own and removes it afterwards. Open reports failure
 * by its return value and an optional exception object, while other calls throw, and the two
 * helpers turn a throw into a result that can be compared.
 */
#include "platform/afx/File.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

// True when the call throws a framework exception of type E; the object is deleted, as every
// catcher must.
template <class E, class F>
bool FileCallThrows(F f)
{
  try {
    f();
  } catch (E* e) {
    e->Delete();
    return true;
  }
  return false;
}

namespace {

class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orva-cfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }
  std::string m_dir;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture and get the file as
// their argument.
int CauseOf(void (*action)(CFile&), CFile& f)
{
  try {
    action(f);
  } catch (CFileException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

}  // namespace

TEST_F(CFileTest, OpenModesAndErrors)
{
  std::string path = m_dir + "x.wav";
  CFile f;
  CFileException e;
  EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(e.m_strFileName, path.c_str());
  // Write access alone must not create a missing file; the next line checks that the failed open
  // left none behind.
  EXPECT_FALSE(f.Open(path.c_str(), CFile::modeReadWrite, &e));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(f.Open((m_dir + "no/x.wav").c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::badPath);
  // The constructor has no return value to report with, so the failure that Open returned as FALSE
  // is thrown here.
  EXPECT_TRUE(FileCallThrows<CFileException>([&] { CFile(path.c_str(), CFile::modeRead); }));

  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary, &e));
  EXPECT_EQ(f.GetFilePath(), path.c_str());
  EXPECT_EQ(f.GetFileName(), "x.wav");
  EXPECT_EQ(f.GetFileTitle(), "x");
  f.Write("hello", 5);
  // Two bytes back from the end of five is offset 3, and the read of 8 then yields the remaining
  // 2.
  EXPECT_EQ(f.Seek(-2, CFile::end), 3u);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 2u);
  EXPECT_STREQ(buf, "lo");
  // Setting the length also moves the position, to the new end.
  f.SetLength(100);
  EXPECT_EQ(f.GetLength(), 100u);
  EXPECT_EQ(f.GetPosition(), 100u);
  EXPECT_EQ(CauseOf([](CFile& f) { f.Seek(-1, CFile::begin); }, f), CFileException::badSeek);
  CFileStatus st;
  EXPECT_TRUE(f.GetStatus(st));
  EXPECT_EQ(st.m_size, 100u);
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);

  // modeCreate | modeNoTruncate keeps the contents.
  ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(f.GetLength(), 100u);
  f.Close();
  EXPECT_TRUE(CFile::GetStatus(path.c_str(), st));
  EXPECT_EQ(st.m_size, 100u);
  EXPECT_EQ(st.m_szFullName, path.c_str());
  // The tolerance of 5 seconds allows for a slow run between the last change and this check.
  EXPECT_LE(std::abs((long)(st.m_mtime.GetTime() - time(nullptr))), 5);

  CFile::Rename(path.c_str(), (m_dir + "y.wav").c_str());
  EXPECT_FALSE(CFile::GetStatus(path.c_str(), st));
  CFile::Remove((m_dir + "y.wav").c_str());
  // The file is already gone, so the second removal has to throw.
  EXPECT_TRUE(FileCallThrows<CFileException>([&] { CFile::Remove((m_dir + "y.wav").c_str()); }));
}

TEST_F(CFileTest, WriteOnAFullDiskThrows)
{
  // Writes to this Linux device fail as on a full disk, without a disk being filled.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CFile f;
  ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
  EXPECT_EQ(CauseOf([](CFile& f) { f.Write("abc", 3); }, f), CFileException::diskFull);
}

TEST(CMemFile, GrowsAndAttaches)
{
  CMemFile grow(4);
  // Seeking past the end is allowed. The write then ends at 5, beyond a single growth step of 4.
  grow.Seek(3, CFile::begin);
  grow.Write("ab", 2);  // the gap reads as zero
  EXPECT_EQ(grow.GetLength(), 5u);
  grow.SeekToBegin();
  char buf[8] = {};
  EXPECT_EQ(grow.Read(buf, 8), 5u);
  EXPECT_EQ(std::memcmp(buf, "\0\0\0ab", 5), 0);
  // At the end, Read returns 0 and does not throw.
  EXPECT_EQ(grow.Read(buf, 8), 0u);
  EXPECT_TRUE(FileCallThrows<CFileException>([&] { grow.Seek(-1, CFile::begin); }));

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile attached(fixed, sizeof(fixed));
  EXPECT_EQ(attached.GetLength(), 4u);
  attached.Write("xy", 2);
  EXPECT_EQ(fixed[0], 'x');
  // The position is 2, so three more bytes would need 5 of the 4 available.
  EXPECT_TRUE(
    FileCallThrows<CFileException>([&] { attached.Write("abc", 3); }));  // a fixed buffer does not grow
  EXPECT_EQ(attached.Detach(), fixed);
  EXPECT_EQ(attached.GetLength(), 0u);

  // The third argument permits growth: six bytes exceed the four attached, and the caller's array
  // must stay as it was.
  CMemFile growing(fixed, sizeof(fixed), 16);
  growing.Write("123456", 6);  // moves into a buffer of its own
  EXPECT_EQ(fixed[0], 'x');
  BYTE* p = growing.Detach();
  EXPECT_EQ(std::memcmp(p, "123456", 6), 0);
  // Detach hands the buffer to the caller, who releases it with free.
  std::free(p);
}
