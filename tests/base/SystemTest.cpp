/*
 * Checks the version call, the conversions between calendar, file and local time, and the choice
 * of the program folder. Time zone and folder are steered by environment variables of the whole
 * process, so the order of setting them and calling matters.
 */
#include "platform/base/System.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/base/ProgramFolder.h"

TEST(System, VersionIsWindowsNT)
{
  OSVERSIONINFO info = {};
  EXPECT_FALSE(GetVersionEx(&info));  // the size must be set
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionEx(&info));
  EXPECT_EQ(info.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  EXPECT_GE(info.dwMajorVersion, 4u);
}

TEST(System, SystemTimeAndFileTime)
{
  // The weekday goes in as 0 and is not used: the way back works out 2.
  SYSTEMTIME st = {2000, 2, 0, 29, 13, 14, 15, 678};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  // Midnight is 951782400, and 13:14:15 adds 47655. The 678 ms are dropped here but kept in the
  // file time.
  EXPECT_EQ(OrvaFileTimeToUnixTime(ft), 951830055);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2000);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(back.wHour, 13);
  EXPECT_EQ(back.wMilliseconds, 678);
  // 1999 is no leap year, so its 29 February is refused, like month 13 below.
  SYSTEMTIME bad = {1999, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
  bad = {2000, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));

  // EST5 lies five hours behind UTC without summer time, so 13 h becomes 8 h. tzset makes the C
  // library read the variable again.
  setenv("TZ", "EST5", 1);
  tzset();
  FILETIME local, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, &back);
  EXPECT_EQ(back.wHour, 8);
  LocalFileTimeToFileTime(&local, &utc);
  EXPECT_EQ(CompareFileTime(&utc, &ft), 0);
  unsetenv("TZ");
  tzset();
}

TEST(System, ProgramFolderFromTheEnvironment)
{
  char pattern[] = "/tmp/orva-home-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  const char* oldHome = getenv("ORVA_HOME");
  std::string savedHome = oldHome ? oldHome : "";
  const char* oldXdg = getenv("XDG_DATA_HOME");
  std::string savedXdg = oldXdg ? oldXdg : "";

  setenv("ORVA_HOME", (dir + "/own").c_str(), 1);
  EXPECT_EQ(OrvaGetProgramFolder(), dir + "/own/");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/own"));
  // Each variable is unset before the next is tried, so it cannot answer in its place.
  unsetenv("ORVA_HOME");
  setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
  EXPECT_EQ(OrvaGetProgramFolder(), dir + "/xdg/orvapro/");
  // The parent "xdg" did not exist either: the call makes the whole path.
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/xdg/orvapro"));
  unsetenv("XDG_DATA_HOME");
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(OrvaGetProgramFolder(), dir + "/.local/share/orvapro/");
  setenv("HOME", home.c_str(), 1);

  // Both are unset by now, so only one that was set at the start has to come back.
  if (oldHome) setenv("ORVA_HOME", savedHome.c_str(), 1);
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  std::filesystem::remove_all(dir);
}
