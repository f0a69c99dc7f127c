// A unique folder for the running test under the temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// Makes "<prefix><test name>_XXXXXX"; the characters of a parameterised test's name that cannot
// stand in a file name become '_'. Returns an empty path when the folder cannot be made.
inline std::filesystem::path MakeTestFolder(const std::string& prefix)
{
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + name + "_XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}
