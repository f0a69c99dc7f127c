#include "core/TempFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "CoreTestSupport.h"
#include "core/DiskFile.h"

namespace {

void Touch(const std::string& path)
{
  std::ofstream(path, std::ios::binary) << "left";
}

// RemoveStale run by another process, as a copy of the program starting: its count of deleted files.
int RemoveStaleInAnotherProcess(const std::string& folder)
{
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(CTempFolderLock::RemoveStale(folder.c_str()));
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// A copy that starts alone deletes the temporary files a killed copy left, and only those names.
TEST(TempFolderLock, AStartAloneRemovesLeftTemporaryFilesOnly)
{
  CScratchFolder dir;
  const std::vector<std::string> left = {"orv0001.wav", "orvBEEF.det", "orv00A0"};
  const std::vector<std::string> kept = {"orv12345.wav", "notes.wav", "orvXY12.wav", "ORVA001.WAV"};
  for (const auto& name : left) Touch(dir / name);
  for (const auto& name : kept) Touch(dir / name);
  std::filesystem::create_directory(dir / "orv0003.wav");

  EXPECT_EQ(RemoveStaleInAnotherProcess(dir.Path()), int(left.size()));
  for (const auto& name : left) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "orv0003.wav"));
}

// While a copy runs (here this process, which made a temporary file), a copy starting deletes nothing.
TEST(TempFolderLock, AStartBesideARunningCopyKeepsEveryFile)
{
  CScratchFolder dir;
  Touch(dir / "orv0001.wav");
  const std::string mine = (LPCSTR)CDiskFile::MakeTempFileName("wav");
  ASSERT_FALSE(mine.empty());
  EXPECT_EQ(RemoveStaleInAnotherProcess(dir.Path()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "orv0001.wav"));
  EXPECT_TRUE(std::filesystem::exists(mine));
  // This process's own start would not take its files for leftovers either.
  EXPECT_EQ(CTempFolderLock::RemoveStale(dir.Path().c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(mine));
}
