/*
 * Runs the Win32-style file calls and the Orva helpers beside them against real files, and checks
 * both the result and the last-error code. The fixture gives each of its tests a private folder;
 * files are mostly prepared and inspected through the standard library, so the calls under test
 * are not judged by themselves. Failures that are hard to produce come from a device, a process
 * limit in a forked child, a killed lock holder or the fault hooks. An error code has to be read
 * straight after its call, before another call such as CloseHandle can replace it.
 */
#include "platform/base/Files.h"
#include "platform/base/Prefetch.h"
#include "tests/support/FileFaults.h"
#include "tests/support/HoldingChild.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a new empty folder and removes it with its contents afterwards, so tests can
// reuse short names such as "a.wav" without meeting each other's files.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orva-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The closing slash is part of m_dir: Path only appends the name, and tests build paths such
    // as m_dir + "./a.wav" from it.
    m_dir = std::string(pattern) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string Path(const char* name) const { return m_dir + name; }
  void Put(const char* name, const std::string& data) const
  {
    // The unnamed stream is closed at the end of this statement, so the data is in the file when
    // Put returns. An existing file is replaced.
    std::ofstream(Path(name), std::ios::binary) << data;
  }
  // A missing file reads as an empty string, just like an empty one; where the difference matters,
  // a test has to ask Exists too.
  std::string Get(const std::string& path) const
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

  std::string m_dir;
};

}  // namespace

TEST_F(FilesTest, FilePointerAndEndOfFileExtendTheFile)
{
  HANDLE h = CreateFileA(Path("a.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
  // Moving past the end changes only the position. The size becomes 10 with SetEndOfFile, and the
  // gap after "abc" reads as zeros.
  EXPECT_EQ(SetFilePointer(h, 10, nullptr, FILE_BEGIN), 10u);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  // The length is given because the text holds zero bytes; built from the literal alone, the
  // string would stop after "abc".
  EXPECT_EQ(Get(Path("a.bin")), std::string("abc\0\0\0\0\0\0\0", 10));

  // Relative moves, and a move before the start that fails and keeps the position.
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 8u);
  // 8 - 9 would be position -1. The zero move below then reads the position back and finds it
  // still at 8.
  EXPECT_EQ(SetFilePointer(h, -9, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 8u);
  char buf[4] = {};
  ASSERT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 2u);  // a short count at the end of the file is no error

  // Past 4 GB with the high part (a sparse file).
  LONG high = 1;
  // The high part counts units of 4 GB, so the target is 1 * 4294967296 + 5 = 4294967301.
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 1u);
  // Without a place for the high part, a size beyond 32 bits is reported as a failure rather than
  // cut down to 5. The move to the end below fails for the same reason.
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);

  // Shrinking.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 2u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, OpeningAMissingFileForReadingNeverCreatesIt)
{
  std::string missing = Path("missing.wav");
  HANDLE h = CreateFileA(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // Here the folder itself is missing, which has its own error code, apart from a missing file in
  // an existing folder.
  h = CreateFileA(Path("no/such.wav").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
  OFSTRUCT of;
  // OpenFile also leaves its error in the structure the caller passes, so that is checked instead
  // of GetLastError.
  EXPECT_EQ(OpenFile(missing.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists(missing));
}

TEST_F(FilesTest, CreationDispositions)
{
  const std::string p = Path("d.txt");
  // One row is one disposition tried with the file present or absent. The field after holds the
  // content expected at the end, and null means that no file may exist.
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* after;
  } cases[] = {
    {CREATE_NEW, false, true, 0, ""},
    {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
    {CREATE_ALWAYS, false, true, 0, ""},
    {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
    {OPEN_ALWAYS, false, true, 0, ""},
    {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
    {OPEN_EXISTING, true, true, 0, "old"},
    {TRUNCATE_EXISTING, true, true, 0, ""},
    {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    // Marks a failure with one number for the row: CREATE_ALWAYS is 2, so its row with an existing
    // file shows as 21.
    SCOPED_TRACE(c.disposition * 10 + c.exists);
    // Each row starts from its own state, since the row before may have left a file behind.
    std::filesystem::remove(p);
    if (c.exists) Put("d.txt", "old");
    HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // The code is checked on success too. CREATE_ALWAYS on a missing file expects 0 right after a
    // row that ended in ERROR_FILE_EXISTS, so opening has to reset it. ERROR_ALREADY_EXISTS can
    // come with a valid handle and tells the caller that the file was there before.
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.after)
      EXPECT_EQ(Get(p), c.after);
    else
      EXPECT_FALSE(Exists(p));
  }
  // A folder is no file.
  EXPECT_EQ(CreateFileA(m_dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
}

TEST_F(FilesTest, WriteOnAFullDiskFails)
{
  // On Linux this device refuses each write with "no space left", which gives a full disk without
  // filling one.
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  HANDLE h = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts at a value the call would not give, so the 0 below shows that a failed write sets the
  // count itself.
  DWORD n = 99;
  EXPECT_FALSE(WriteFile(h, "abcd", 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
}

// Under a file-size limit (ulimit -f) a write past it fails naming that limit, not a full disk; the
// process lives on.
TEST_F(FilesTest, WritePastTheFileSizeLimitFailsAsThatLimit)
{
  std::string p = Path("limited.bin");
  // The limit holds for a whole process, and a lowered hard limit cannot be raised again without
  // privileges. A child takes it, so the other tests keep theirs.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // _exit leaves the child without running the exit handlers and stream flushes it inherited
    // from the test program. The codes tell the parent what happened: 2 for no file, 3 for a wrong
    // result of the write, 0 for the expected failure.
    if (h == INVALID_HANDLE_VALUE) ::_exit(2);
    // Twice the limit of 4096 bytes, so the first half would still fit. The call must report
    // failure even if the system took that part.
    std::vector<char> block(8192, 'x');
    DWORD n = 0;
    BOOL bOk = WriteFile(h, block.data(), DWORD(block.size()), &n, nullptr);
    DWORD dwError = GetLastError();
    CloseHandle(h);
    ::_exit(!bOk && dwError == ERROR_FILE_TOO_LARGE ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // By default the system ends a process that writes past this limit with a signal. A normal exit
  // shows that the write came back with an error instead.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A lock belongs to the handle: a second handle of this process conflicts, shared locks share, and a
// killed holder leaves nothing locked.
TEST_F(FilesTest, RangeLocksConflictBetweenHandlesAndEndWithAKilledHolder)
{
  std::string p = Path("lock");
  // Each call opens the same file anew and gives a separate handle; OPEN_ALWAYS lets the first
  // call create the file and later ones find it.
  auto open = [&] {
    return CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  };
  // Without the fail-immediately flag a conflicting request would wait, and in this single thread
  // nobody would release the lock.
  const DWORD kExclusiveNow = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
  HANDLE a = open(), b = open();
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
  EXPECT_TRUE(LockFileEx(b, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
  // b holds a shared lock on this byte itself, but what stands in the way is the shared lock of a.
  EXPECT_FALSE(LockFileEx(b, kExclusiveNow, 0, 1, 0, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
  OVERLAPPED beyond = {};
  // The OVERLAPPED carries the start of the range. With offset 1 and length 1 it covers only the
  // second byte, which does not touch the locked byte 0.
  beyond.Offset = 1;
  EXPECT_TRUE(LockFileEx(b, kExclusiveNow, 0, 1, 0, &beyond));  // another byte
  EXPECT_TRUE(UnlockFileEx(a, 0, 1, 0, nullptr));
  EXPECT_TRUE(UnlockFileEx(b, 0, 1, 0, nullptr));
  EXPECT_TRUE(LockFileEx(b, kExclusiveNow, 0, 1, 0, nullptr));
  // b still holds byte 0 exclusively. Closing it has to drop that lock, or the holder below could
  // not take the byte.
  CloseHandle(b);

  // The handle is opened inside the callback and never closed there, so its lock is not given up
  // by the callback itself.
  CHoldingChild holder([&] { return LockFileEx(open(), kExclusiveNow, 0, 1, 0, nullptr) != FALSE; });
  ASSERT_TRUE(holder.Took());
  EXPECT_FALSE(LockFileEx(a, kExclusiveNow, 0, 1, 0, nullptr));
  // An exclusive lock keeps out shared requests as well, not just other exclusive ones.
  EXPECT_FALSE(LockFileEx(a, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, nullptr));
  holder.Kill();
  // No unlock call was made for the holder's range; the end of the holder alone must have freed
  // it.
  EXPECT_TRUE(LockFileEx(a, kExclusiveNow, 0, 1, 0, nullptr));
  CloseHandle(a);
}

TEST_F(FilesTest, DeleteOnCloseAndFileInformation)
{
  std::string p = Path("t.tmp");
  HANDLE h =
    CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n;
  WriteFile(h, "12345", 5, &n, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_EQ(info.nFileSizeLow, 5u);
  EXPECT_EQ(info.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);
  LONGLONG created = OrvaFileTimeToUnixTime(info.ftCreationTime);
  // The creation time is compared with the clock of now and may differ by 5 seconds, which leaves
  // room for a slow run and rounding to whole seconds.
  EXPECT_LE(std::abs(created - (LONGLONG)time(nullptr)), 5);
  struct stat st;
  ::stat(p.c_str(), &st);
  // The file index is the inode number; its low 32 bits are compared here.
  EXPECT_EQ(info.nFileIndexLow, (DWORD)st.st_ino);
  EXPECT_TRUE(Exists(p));
  CloseHandle(h);
  EXPECT_FALSE(Exists(p));

  // A file that took the name meanwhile is not the one to delete.
  h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The open file now lives under another name, and a new file has the old one. Deleting by the
  // remembered path alone would destroy the new file's "user data".
  std::filesystem::rename(p, Path("moved.tmp"));
  Put("t.tmp", "user data");
  CloseHandle(h);
  EXPECT_EQ(Get(p), "user data");
}

TEST_F(FilesTest, TempFileNamesNeverNameAnExistingFile)
{
  Put("abc0001.TMP", "keep1");
  Put("abc0002.TMP", "keep2");
  char name[MAX_PATH];
  // A taken number is skipped; the taken files are left alone.
  UINT n = GetTempFileNameA(m_dir.c_str(), "abcdef", 1, name);
  // The search starts at the given number: 1 and 2 are taken, so 3 is returned and used in the
  // name. Only the first three characters of the prefix count, so "abcdef" gives "abc".
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(name), Path("abc0003.TMP"));
  EXPECT_TRUE(Exists(name));
  EXPECT_EQ(Get(Path("abc0001.TMP")), "keep1");
  EXPECT_EQ(Get(Path("abc0002.TMP")), "keep2");

  // Number 0: the system picks; every name is new and created.
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(GetTempFileNameA(m_dir.c_str(), "orva", 0, name), 0u);
    EXPECT_EQ(std::string(name).substr(m_dir.size(), 3), "orv");
    EXPECT_TRUE(Exists(name));
    // insert reports false for a name already in the set, so a repeat among the 20 names fails
    // here.
    EXPECT_TRUE(names.insert(name).second);
  }
  EXPECT_EQ(GetTempFileNameA(Path("nowhere").c_str(), "orv", 0, name), 0u);

  char tmp[MAX_PATH];
  // On success the length leaves out the terminating zero, so tmp[len - 1] is the last character.
  // With a buffer that is too small, the call returns the size it needs, terminator included: len
  // + 1.
  DWORD len = GetTempPathA(sizeof(tmp), tmp);
  ASSERT_GT(len, 0u);
  EXPECT_EQ(tmp[len - 1], '/');
  EXPECT_EQ(GetTempPathA(1, tmp), len + 1);
}

TEST_F(FilesTest, CompanionFileIsFoundByCase)
{
  Put("Take1.DET", "d");
  Put("both.inf", "lower");
  Put("BOTH.INF", "upper");
  std::string found;
  // The name asked for has other letter case than the file on disk, and found receives the name as
  // it is on disk.
  EXPECT_TRUE(OrvaFindCompanionFile(Path("take1.det").c_str(), found));
  EXPECT_EQ(found, Path("Take1.DET"));
  EXPECT_TRUE(OrvaFindCompanionFile(Path("BOTH.INF").c_str(), found));  // the exact name first
  EXPECT_EQ(found, Path("BOTH.INF"));
  // With both spellings present each request gets its own exact match, so the result does not hang
  // on the order in which the folder is listed.
  EXPECT_TRUE(OrvaFindCompanionFile(Path("both.inf").c_str(), found));
  EXPECT_EQ(found, Path("both.inf"));
  EXPECT_FALSE(OrvaFindCompanionFile(Path("take2.det").c_str(), found));
  EXPECT_FALSE(OrvaFindCompanionFile(Path("nodir/take1.det").c_str(), found));
}

TEST_F(FilesTest, SameFileComparesIdentity)
{
  Put("a.wav", "x");
  Put("b.wav", "x");
  std::filesystem::create_symlink(Path("a.wav"), Path("link.wav"));
  // A hard link is a second name for the same inode, with no path to resolve as for a symbolic
  // link; only comparing file identity finds it.
  ASSERT_EQ(::link(Path("a.wav").c_str(), Path("hard.wav").c_str()), 0);
  EXPECT_TRUE(OrvaSameFile(Path("a.wav").c_str(), Path("link.wav").c_str()));
  EXPECT_TRUE(OrvaSameFile(Path("a.wav").c_str(), Path("hard.wav").c_str()));
  // The folder must exist, because the system resolves "sub/.." by really passing through it.
  std::filesystem::create_directory(Path("sub"));
  EXPECT_TRUE(OrvaSameFile(Path("a.wav").c_str(), (m_dir + "sub/../a.wav").c_str()));
  EXPECT_TRUE(OrvaSameFile((m_dir + "./a.wav").c_str(), Path("a.wav").c_str()));
  EXPECT_FALSE(OrvaSameFile(Path("a.wav").c_str(), Path("b.wav").c_str()));
  // Unlike the companion search, letter case counts here: "A.WAV" is another name, and no such
  // file exists.
  EXPECT_FALSE(OrvaSameFile(Path("a.wav").c_str(), Path("A.WAV").c_str()));
  // Neither path exists, so there is no identity to compare. They still count as the same file, as
  // both name new.wav in one folder.
  EXPECT_TRUE(OrvaSameFile(Path("new.wav").c_str(), (m_dir + "./new.wav").c_str()));
}

TEST(Paths, SplitAndMakeByTable)
{
  // The folder ends with the last slash, and the extension starts at the last dot of what follows:
  // "name.tar.gz" splits into "name.tar" and ".gz", while the dot in "/a.b/name" belongs to the
  // folder. Backslashes and drive letters do not separate, so "C:\x" stays in the name.
  struct Case {
    const char* path;
    const char* dir;
    const char* fname;
    const char* ext;
  } cases[] = {
    {"/home/u/Take 1.wav", "/home/u/", "Take 1", ".wav"},
    {"RESULT.WAV", "", "RESULT", ".WAV"},
    {"/a.b/name", "/a.b/", "name", ""},
    {"/a/name.tar.gz", "/a/", "name.tar", ".gz"},
    {"/a/dir/", "/a/dir/", "", ""},
    {"", "", "", ""},
    {"C:\\x.wav", "", "C:\\x", ".wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The drive starts as "?" so that the empty string expected below proves it was written.
    char drive[_MAX_DRIVE] = "?", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
    char path[_MAX_PATH];
    // Joining the parts must give back the very same path, so no separator may be added or lost,
    // even for an empty path.
    _makepath(path, drive, dir, fname, ext);
    EXPECT_STREQ(path, c.path);
  }
  // OrvaMakePath adds the slash and the dot where they are missing. An empty folder gets no slash,
  // and an extension that brings its dot gets no second one.
  EXPECT_EQ(OrvaMakePath("/a", "b", "wav"), "/a/b.wav");
  EXPECT_EQ(OrvaMakePath("", "b", ".det"), "b.det");
}

TEST_F(FilesTest, FindFilesByWildcardIgnoringCase)
{
  Put("b.wav", "");
  Put("A.WAV", "");
  Put("c.wave", "");
  Put("noext", "");
  // Returns the names found in the order they came, each followed by a space, or "-" if the search
  // found nothing. The order is thus part of what is compared.
  auto find = [&](const char* pattern) {
    std::string found;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(Path(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return std::string("-");
    do {
      found += data.cFileName;
      found += ' ';
    } while (FindNextFileA(h, &data));
    // Tells the normal end of a search from a FindNextFileA that stopped on some other error.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_FALSE(CloseHandle(h));  // find searches end with FindClose
    EXPECT_TRUE(FindClose(h));
    return found;
  };
  // "b.wav" was created first, yet "A.WAV" is expected first: the result is sorted, with capitals
  // before small letters. "c.wave" stays out because the pattern has to cover the whole name.
  EXPECT_EQ(find("*.wav"), "A.WAV b.wav ");
  EXPECT_EQ(find("?.WA*"), "A.WAV b.wav c.wave ");
  // "*.*" matches every entry, even "noext" without a dot, and the folder's own "." and ".." as
  // well.
  EXPECT_EQ(find("*.*"), ". .. A.WAV b.wav c.wave noext ");
  EXPECT_EQ(find("*.mp3"), "-");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, MoveCopyAndDelete)
{
  Put("a", "A");
  Put("b", "B");
  EXPECT_FALSE(MoveFileA(Path("a").c_str(), Path("b").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Get(Path("b")), "B");
  // The same move that was refused above succeeds once replacing is asked for.
  EXPECT_TRUE(MoveFileExA(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Get(Path("b")), "A");
  EXPECT_FALSE(Exists(Path("a")));
  // The last argument means "fail if the target exists": the first copy creates c, and the second
  // is refused.
  EXPECT_TRUE(CopyFileA(Path("b").c_str(), Path("c").c_str(), TRUE));
  EXPECT_FALSE(CopyFileA(Path("b").c_str(), Path("c").c_str(), TRUE));
  EXPECT_FALSE(CopyFileA(Path("b").c_str(), Path("b").c_str(), FALSE));  // never empties the source
  EXPECT_EQ(Get(Path("b")), "A");
  EXPECT_EQ(Get(Path("c")), "A");
  EXPECT_TRUE(DeleteFileA(Path("c").c_str()));
  EXPECT_FALSE(DeleteFileA(Path("c").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  OFSTRUCT of;
  EXPECT_NE(OpenFile(Path("b").c_str(), &of, OF_DELETE), HFILE_ERROR);
  EXPECT_FALSE(Exists(Path("b")));
  EXPECT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(Path("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileAttributesA(Path("sub").c_str()), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  DWORD spc, bps, freeClusters, total;
  EXPECT_TRUE(GetDiskFreeSpaceA(Path("sub").c_str(), &spc, &bps, &freeClusters, &total));
  // The cast makes the product 64 bits wide. In 32 bits, 8 * 512 * 1048576 would be exactly
  // 4294967296 and wrap to 0.
  EXPECT_GT((ULONGLONG)spc * bps * total, 0u);
}

// The fault of a write-protected folder refuses what a real one refuses, with the error a real one
// gives, and only in that folder: its existing files are still read and written.
TEST_F(FilesTest, WriteProtectedFolderRefusesNewFilesRenamesAndDeletes)
{
  std::filesystem::create_directory(Path("ro"));
  // The files are laid out before the fault is armed, as the folder takes no new ones afterwards.
  Put("ro/old", "OLD");
  Put("out", "OUT");
  CFileFaults faults(CFileFaults::WriteProtectedFolder(Path("ro/")));
  const std::string ro = Path("ro/");
  auto create = [](const std::string& path, DWORD dwDisposition) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, dwDisposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return h != INVALID_HANDLE_VALUE;
  };
  for (DWORD dwDisposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS}) {
    // Cleared so that the code checked below can only come from this attempt and not from an
    // earlier one.
    SetLastError(0);
    EXPECT_FALSE(create(ro + "new", dwDisposition)) << dwDisposition;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << dwDisposition;
  }
  std::string name;
  EXPECT_EQ(OrvaCreateTempFile(ro.c_str(), "orva", 0, name), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileA(Path("out").c_str(), (ro + "copy").c_str(), FALSE));
  EXPECT_FALSE(MoveFileExA(Path("out").c_str(), (ro + "in").c_str(), MOVEFILE_REPLACE_EXISTING));
  // Permission to copy must not turn this refused move into a copy that leaves the file in both
  // places.
  EXPECT_FALSE(MoveFileExA((ro + "old").c_str(), Path("moved").c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_FALSE(DeleteFileA((ro + "old").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CreateDirectoryA((ro + "sub").c_str(), nullptr));
  // Only "old" is left in the folder, so none of the refused calls left a new or half-made file
  // there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ro), {}), 1);
  EXPECT_TRUE(Exists(Path("out")));
  // An existing file is opened and written; beside the folder all goes as before.
  EXPECT_TRUE(create(ro + "old", OPEN_ALWAYS));
  // Opening an existing file this way empties it but needs no new folder entry, so the protected
  // folder allows it; the text "OLD" is gone afterwards.
  EXPECT_TRUE(create(ro + "old", CREATE_ALWAYS));
  EXPECT_EQ(Get(ro + "old"), "");
  EXPECT_TRUE(create(Path("beside"), CREATE_NEW));
  EXPECT_TRUE(MoveFileExA(Path("beside").c_str(), Path("moved").c_str(), 0));
}

// The fault of a file the user may not write (mode 444, another user's): it is read, never opened for
// writing, shown read-only, and stays so under a new name; a handle for reading cannot cut or grow it.
TEST_F(FilesTest, WriteProtectedFileIsReadOnlyUnderAnyName)
{
  Put("ro", "DATA");
  Put("rw", "DATA");
  OrvaFileFaults faults;
  faults.writeProtected = {Path("ro")};
  CFileFaults armed(faults);
  auto open = [](const std::string& path, DWORD dwAccess, DWORD dwDisposition) {
    return CreateFileA(path.c_str(), dwAccess, 0, nullptr, dwDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // The fault was given the path "ro". After this move the file is used only as "renamed", so the
  // protection has to follow the file and not the name.
  ASSERT_TRUE(MoveFileExA(Path("ro").c_str(), Path("renamed").c_str(), 0));
  const std::string path = Path("renamed");
  for (DWORD dwDisposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SetLastError(0);
    EXPECT_EQ(open(path, GENERIC_READ | GENERIC_WRITE, dwDisposition), INVALID_HANDLE_VALUE) << dwDisposition;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED) << dwDisposition;
  }
  EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // Mode 2 asks for write access and mode 4 for read access; _access returns 0 when it is granted.
  EXPECT_NE(_access(path.c_str(), 2), 0);
  EXPECT_EQ(_access(path.c_str(), 4), 0);
  HANDLE h = open(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Ending the file here would cut "DATA" to "DA", so the full text read below shows that nothing
  // was changed.
  ASSERT_NE(SetFilePointer(h, 2, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  SetLastError(0);
  EXPECT_FALSE(SetEndOfFile(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(h);
  EXPECT_EQ(Get(path), "DATA");
  // The second file is the control: the fault must not spread to a neighbour that was not named.
  EXPECT_EQ(GetFileAttributesA(Path("rw").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(_access(Path("rw").c_str(), 2), 0);
  // Deleting is the folder's matter.
  EXPECT_TRUE(DeleteFileA(Path("renamed").c_str()));
}

TEST(LastError, IsKeptPerThread)
{
  SetLastError(ERROR_DISK_FULL);
  // Starts at 1 so that the 0 below must have come from the new thread, which does not see this
  // thread's error.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
}

// Scattered ranges (more than one batch of the system's ring) read alike whether they go to the
// system at once or one by one: short at the end of the file, empty past it, and the file position
// not moved.
TEST_F(FilesTest, ReadRangesReadsScatteredRangesWithOrWithoutBatching)
{
  std::string data(300000, '\0');
  // Neighbouring bytes are 247 or 248 steps apart before being cut to a char, so they differ, and
  // data read from a slightly wrong offset shows up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 7919) >> 5);
  Put("ranges.bin", data);
  HANDLE h = CreateFileA(Path("ranges.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_NE(SetFilePointer(h, 123, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  struct Want {
    LONGLONG nOffset;
    DWORD nBytes;
  };
  std::vector<Want> wants;
  // Offsets climb by about 499 while lengths run from 1 to 2048, so ranges vary in size and many
  // overlap. For i = 1 the range starts at 502 and has 38 bytes.
  for (int i = 0; i < 600; ++i)
    wants.push_back({LONGLONG(i) * 499 + (i % 7) * 3, DWORD(1 + (i * 37) % 2048)});
  wants.push_back({299000, 4000});  // over the end
  wants.push_back({310000, 100});   // past it
  wants.push_back({5000, 0});       // nothing
  wants.push_back({4990, 40});      // overlapping an earlier one
  wants.push_back({0, 300000});     // the whole file
  for (BOOL bBatched : {TRUE, FALSE}) {
    // The previous setting is kept and put back at the end of each pass, so other tests see the
    // mode they started with.
    const BOOL bWas = OrvaSetBatchedReads(bBatched);
    std::vector<std::string> buffers;
    std::vector<OrvaFileRange> ranges;
    // All buffers are made before any pointer to them is taken. Growing the vector moves its
    // strings, and a short string keeps its characters inside the object, so earlier pointers
    // would be lost.
    for (const Want& w : wants) buffers.emplace_back(w.nBytes, '?');
    for (size_t i = 0; i < wants.size(); ++i)
      ranges.push_back({wants[i].nOffset, wants[i].nBytes, buffers[i].data(), 12345});
    ASSERT_TRUE(OrvaReadRanges(h, ranges.data(), int(ranges.size())));
    for (size_t i = 0; i < wants.size(); ++i) {
      // An offset past the end is pulled back to the end, since substr throws beyond it: 310000
      // becomes 300000 and yields an empty text. The range at 299000 asks for 4000 bytes and gets
      // 1000.
      const size_t from = std::min<size_t>(data.size(), size_t(wants[i].nOffset));
      const std::string expect = data.substr(from, wants[i].nBytes);
      ASSERT_EQ(ranges[i].nRead, expect.size()) << "range " << i << " batched " << bBatched;
      ASSERT_EQ(buffers[i].substr(0, expect.size()), expect) << "range " << i << " batched " << bBatched;
    }
    char c = 0;
    DWORD dwRead = 0;
    // A plain read must still start at 123, where the pointer was put before the ranges were read.
    // It moves on by one byte, so the position is set back for the second pass.
    ASSERT_TRUE(ReadFile(h, &c, 1, &dwRead, nullptr));
    EXPECT_EQ(c, data[123]);
    SetFilePointer(h, 123, nullptr, FILE_BEGIN);
    OrvaSetBatchedReads(bWas);
  }
  OrvaFileRange none = {0, 1, nullptr, 0};
  EXPECT_FALSE(OrvaReadRanges(nullptr, &none, 1));
  CloseHandle(h);
}

// A file just written lies in the system's cache, from any byte on; the fault hook makes it look as
// after a restart.
TEST_F(FilesTest, CachedBytesOfAFileJustWritten)
{
  Put("cached.bin", std::string(300000, 'c'));
  HANDLE h = CreateFileA(Path("cached.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OrvaCachedBytes(h, 0, 300000), 300000);
  // Neither the start nor the length falls on a page boundary, yet the count must be exact and not
  // rounded to whole pages.
  EXPECT_EQ(OrvaCachedBytes(h, 12345, 100001), 100001);
  EXPECT_EQ(OrvaCachedBytes(h, 12345, 0), 0);
  OrvaFileFaults faults;
  faults.strPathPart = "cached.bin";
  faults.bUncached = true;
  OrvaSetFileFaults(faults);
  EXPECT_EQ(OrvaCachedBytes(h, 12345, 100001), 0);
  // The fault was set directly and not through a CFileFaults object, so it is cleared by hand with
  // a default set.
  OrvaSetFileFaults(OrvaFileFaults());
  // A missing handle gives a count of 0.
  EXPECT_EQ(OrvaCachedBytes(nullptr, 0, 1), 0);
  CloseHandle(h);
}
