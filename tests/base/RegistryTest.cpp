/*
 * Runs the registry calls against a registry.txt in a scratch folder named by ORVA_HOME, so the
 * tests do not touch the user's own settings. The fixture points the variable at a new folder and
 * drops the cached registry before a test, then puts the variable back and drops the cache again.
 * The tests work in both directions: values written through the calls are read again after a
 * forced reload, and text put straight into the file is read through the calls. Line ends,
 * deletion of keys and a write that cannot reach the disk make up the rest.
 */
#include "platform/base/Registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/ProgramFolder.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // mkdtemp writes the folder's name over the six X, so the pattern has to be a writable array.
    char pattern[] = "/tmp/orva-reg-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    const char* old = getenv("ORVA_HOME");
    // Unset and set to an empty text are different states, so a flag is kept beside the text and
    // TearDown can unset what was unset.
    m_hadHome = old != nullptr;
    // Copied before setenv, which may make the pointer from getenv invalid.
    if (old) m_oldHome = old;
    setenv("ORVA_HOME", m_dir.c_str(), 1);
    // Must come after setenv: keys cached from the former folder would otherwise answer for the
    // new one.
    OrvaRegistryForgetCache();
  }
  void TearDown() override
  {
    if (m_hadHome)
      setenv("ORVA_HOME", m_oldHome.c_str(), 1);
    else
      unsetenv("ORVA_HOME");
    OrvaRegistryForgetCache();
    std::filesystem::remove_all(m_dir);
  }
  std::string FileText() const
  {
    std::ifstream in(m_dir + "/registry.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string m_dir;
  std::string m_oldHome;
  bool m_hadHome = false;
};

}  // namespace

TEST_F(RegistryTest, ValuesSurviveAReload)
{
  HKEY hKey;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\BRL\\OrvaPro 98\\State", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &hKey, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
  const char off[] = "Off";
  // sizeof counts the terminating zero, so "Off" is stored as 4 bytes and the query below has to
  // report 4 as well.
  EXPECT_EQ(RegSetValueExA(hKey, "Running", 0, REG_SZ, (const BYTE*)off, sizeof(off)), ERROR_SUCCESS);
  // Quotes, backslashes, line breaks and bytes above 127 stay as they are.
  const char tricky[] = "a\"b\\c\nd\r\x01\xE9]\n[HKEY_USERS]";
  // The data holds a line that looks like a key's header, and the name holds a line break.
  // Unescaped, either would split the entry when the file is read line by line.
  EXPECT_EQ(RegSetValueExA(hKey, "Odd\nName", 0, REG_SZ, (const BYTE*)tricky, sizeof(tricky)), ERROR_SUCCESS);
  DWORD dw = 0xDEADBEEF;
  EXPECT_EQ(RegSetValueExA(hKey, "Count", 0, REG_DWORD, (const BYTE*)&dw, 4), ERROR_SUCCESS);
  const BYTE blob[] = {0, 1, 0xFF};
  EXPECT_EQ(RegSetValueExA(hKey, "", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  // The first close ends the handle's life, so a second one is an error.
  EXPECT_EQ(RegCloseKey(hKey), ERROR_INVALID_HANDLE);

  // From here the answers have to come from the file and not from memory.
  OrvaRegistryForgetCache();
  // Key names match in any case, and so does the value name RUNNING below.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\brl\\ORVAPRO 98\\state", 0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  char buf[64];
  DWORD type = 0, size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(hKey, "RUNNING", nullptr, &type, (BYTE*)buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_EQ(size, sizeof(off));
  EXPECT_STREQ(buf, "Off");
  // The size goes in as the room of the buffer and comes out as the bytes stored. It stands at 4
  // after "Running", too little for the next value.
  size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(hKey, "Odd\nName", nullptr, &type, (BYTE*)buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string(tricky, sizeof(tricky)));
  size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(hKey, "Count", nullptr, &type, (BYTE*)buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  EXPECT_EQ(std::memcmp(buf, &dw, 4), 0);
  // Room for 2 bytes against 3 stored: the call refuses and puts the size needed into the
  // variable.
  size = 2;
  EXPECT_EQ(RegQueryValueExA(hKey, "", nullptr, &type, (BYTE*)buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(RegQueryValueExA(hKey, "Missing", nullptr, &type, (BYTE*)buf, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(hKey);

  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Other", 0, KEY_READ, &hKey), ERROR_FILE_NOT_FOUND);
  // The path was created under the other root, and the roots do not share keys.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\BRL", 0, KEY_READ, &hKey), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(std::filesystem::exists(m_dir + "/registry.txt"));
  for (const auto& entry : std::filesystem::directory_iterator(m_dir))
    EXPECT_EQ(entry.path().filename(), "registry.txt");  // nothing left beside it
}

TEST_F(RegistryTest, ChangesOfAnotherProgramAreRead)
{
  HKEY hKey;
  // The handle is opened before the file is exchanged. The queries below find the new values
  // through it, with no call that drops the cache.
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\BRL", &hKey), ERROR_SUCCESS);
  {
    std::ofstream out(m_dir + "/registry.txt.other");
    // "Bad" has a type that is not known and the line after it is no entry at all. Both are
    // skipped without ending the read, so "N" behind them still arrives: 0x2A is 42.
    out << "[HKEY_CURRENT_USER\\SOFTWARE]\n[HKEY_CURRENT_USER\\SOFTWARE\\BRL]\n\"Mode\"=sz:\"On\"\n"
        << "\"Bad\"=what\ngarbage line\n\"N\"=dword:0000002A\n";
  }
  // The rename puts the finished text in place in one step, so no reader meets half a file.
  std::filesystem::rename(m_dir + "/registry.txt.other", m_dir + "/registry.txt");
  char buf[8];
  DWORD size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(hKey, "Mode", nullptr, nullptr, (BYTE*)buf, &size), ERROR_SUCCESS);
  // Two bytes and no terminating zero: the text comes back just as long as the file has it.
  EXPECT_EQ(std::string(buf, size), "On");
  DWORD n = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueExA(hKey, "N", nullptr, nullptr, (BYTE*)&n, &size), ERROR_SUCCESS);
  EXPECT_EQ(n, 42u);
  EXPECT_EQ(RegQueryValueExA(hKey, "Bad", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteValueA(hKey, "Mode"), ERROR_SUCCESS);
  RegCloseKey(hKey);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\BRL"), ERROR_SUCCESS);
  // "N" went with its key, and the lines that could not be read are not carried into the rewritten
  // file.
  EXPECT_EQ(FileText(), "[HKEY_CURRENT_USER\\SOFTWARE]\n");
}

TEST_F(RegistryTest, AFileWithCrlfLineEndsKeepsItsValuesThroughAWrite)
{
  {
    std::ofstream out(m_dir + "/registry.txt", std::ios::binary);
    out << "[HKEY_CURRENT_USER\\SOFTWARE\\BRL]\r\n\"Mode\"=sz:\"On\"\r\n\"N\"=dword:0000002A\r\n";
  }
  HKEY hKey;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\BRL", &hKey), ERROR_SUCCESS);
  DWORD n = 7;
  // A third value makes the whole file be written again. A carriage return taken for part of a
  // value would show in "Mode" or "N" after the reload.
  ASSERT_EQ(RegSetValueExA(hKey, "Other", 0, REG_DWORD, (const BYTE*)&n, 4), ERROR_SUCCESS);
  RegCloseKey(hKey);
  OrvaRegistryForgetCache();
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\BRL", &hKey), ERROR_SUCCESS);
  char buf[8];
  DWORD size = sizeof(buf);
  EXPECT_EQ(RegQueryValueExA(hKey, "Mode", nullptr, nullptr, (BYTE*)buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), "On");
  size = 4;
  // n still holds the 7 written above, so 42 can only come from the file.
  EXPECT_EQ(RegQueryValueExA(hKey, "N", nullptr, nullptr, (BYTE*)&n, &size), ERROR_SUCCESS);
  EXPECT_EQ(n, 42u);
  RegCloseKey(hKey);
}

// A value whose write fails (the settings file cannot be replaced) is refused, and the old value stays
// the one that is read, as the file holds it.
TEST_F(RegistryTest, AFailedWriteLeavesTheOldValueLive)
{
  HKEY hKey;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "SOFTWARE\\BRL\\OrvaPro 98\\State", &hKey), ERROR_SUCCESS);
  const char before[] = "before", after[] = "after";
  ASSERT_EQ(RegSetValueExA(hKey, "Name", 0, REG_SZ, (const BYTE*)before, sizeof(before)), ERROR_SUCCESS);
  const std::string text = FileText();
  // The file is written beside and renamed: a folder in the way of the new file makes the write fail.
  const std::string blocker = m_dir + "/registry.txt.new" + std::to_string(::getpid());
  // The name has to be the one the writer picks, process number included, or the calls below would
  // succeed.
  ASSERT_TRUE(std::filesystem::create_directory(blocker));
  std::ofstream(blocker + "/keep") << "x";  // not empty, so that no removal takes it away
  // A changed value, a removed value and a new subkey each need the file written, so each has to
  // report the failure.
  EXPECT_NE(RegSetValueExA(hKey, "Name", 0, REG_SZ, (const BYTE*)after, sizeof(after)), ERROR_SUCCESS);
  EXPECT_NE(RegDeleteValueA(hKey, "Name"), ERROR_SUCCESS);
  HKEY hSub;
  EXPECT_NE(RegCreateKeyA(hKey, "Sub", &hSub), ERROR_SUCCESS);
  std::filesystem::remove_all(blocker);
  EXPECT_EQ(FileText(), text);
  char value[32] = {};
  DWORD size = sizeof(value);
  // Read through the same handle without dropping the cache: the state in memory must still be the
  // old one, too.
  ASSERT_EQ(RegQueryValueExA(hKey, "Name", nullptr, nullptr, (BYTE*)value, &size), ERROR_SUCCESS);
  EXPECT_STREQ(value, "before");
  EXPECT_EQ(RegOpenKeyA(hKey, "Sub", &hSub), ERROR_FILE_NOT_FOUND);
  RegCloseKey(hKey);
}
