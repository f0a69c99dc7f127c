// The program's string ids: every IDS_ name of resources/resource.h has a number no other IDS_ name
// has, and every id of the string tables of resources/*.rc (by name or by number) is given once, so
// that no message shows another's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string TextOf(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The numbers of the header's #define lines (decimal or hexadecimal), by name.
std::map<std::string, long> Defines(const std::string& header)
{
  std::map<std::string, long> values;
  static const std::regex define(R"(^\s*#define\s+(\w+)\s+((?:0[xX][0-9A-Fa-f]+)|\d+)\b)");
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, define)) values[m[1]] = std::strtol(m[2].str().c_str(), nullptr, 0);
  }
  return values;
}

// IDS_ names of the header that share a number with an earlier one.
std::vector<std::string> SharedStringNumbers(const std::string& header)
{
  std::vector<std::string> problems;
  std::map<long, std::string> owner;
  static const std::regex define(R"(^\s*#define\s+(IDS_\w+)\s+((?:0[xX][0-9A-Fa-f]+)|\d+)\b)");
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, define)) continue;
    const long n = std::strtol(m[2].str().c_str(), nullptr, 0);
    const auto [it, bNew] = owner.emplace(n, m[1]);
    if (!bNew) problems.push_back(m[1].str() + " has the number " + std::to_string(n) + " of " + it->second);
  }
  return problems;
}

struct ScriptText {
  std::string name, text;
};

// Ids given more than once in the string tables of the scripts (entries "ID "text"" or "ID, "text"" with
// the id a number or a name of the header), and names the header does not define.
std::vector<std::string> RepeatedStringIds(const std::vector<ScriptText>& scripts,
                                           const std::map<std::string, long>& defines)
{
  std::vector<std::string> problems;
  std::map<long, std::string> first;
  static const std::regex entry(R"(^\s*(\w+)\s*,?\s*")");
  for (const ScriptText& script : scripts) {
    std::istringstream lines(script.text);
    bool bTable = false, bBody = false;
    int nLine = 0;
    for (std::string line; std::getline(lines, line);) {
      ++nLine;
      const size_t nFirst = line.find_first_not_of(" \t");
      const std::string word = nFirst == std::string::npos ? std::string() : line.substr(nFirst);
      if (!bTable) {
        bTable = word.rfind("STRINGTABLE", 0) == 0;
        continue;
      }
      if (!bBody) {
        bBody = word.rfind("BEGIN", 0) == 0 || word.rfind("{", 0) == 0;
        continue;
      }
      if (word.rfind("END", 0) == 0 || word.rfind("}", 0) == 0) {
        bTable = bBody = false;
        continue;
      }
      std::smatch m;
      if (!std::regex_search(line, m, entry)) continue;
      const std::string where = script.name + ":" + std::to_string(nLine);
      const std::string id = m[1];
      long n = 0;
      if (std::isdigit(static_cast<unsigned char>(id[0]))) {
        n = std::strtol(id.c_str(), nullptr, 0);
      } else if (auto it = defines.find(id); it != defines.end()) {
        n = it->second;
      } else {
        problems.push_back(where + ": " + id + " is not defined");
        continue;
      }
      const auto [it, bNew] = first.emplace(n, where);
      if (!bNew)
        problems.push_back(where + ": string " + std::to_string(n) + " is given before at " + it->second);
    }
  }
  return problems;
}

}  // namespace

TEST(StringIdsTest, EveryStringIdOfTheProgramIsItsOwn)
{
  const std::filesystem::path folder = std::filesystem::path(ORVA_SOURCE_DIR) / "resources";
  const std::string header = TextOf(folder / "resource.h");
  ASSERT_FALSE(header.empty());
  std::vector<ScriptText> scripts;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".rc") scripts.push_back({e.path().filename().string(), TextOf(e.path())});
  std::sort(scripts.begin(), scripts.end(),
            [](const ScriptText& a, const ScriptText& b) { return a.name < b.name; });
  ASSERT_GE(scripts.size(), 2u);
  const std::map<std::string, long> defines = Defines(header);
  EXPECT_GE(defines.count("IDS_FOLDER_ACCESS_DENIED"), 1u);

  for (const std::string& problem : SharedStringNumbers(header)) ADD_FAILURE() << "resource.h: " << problem;
  for (const std::string& problem : RepeatedStringIds(scripts, defines)) ADD_FAILURE() << problem;
}

// The checks find two names with one number, and one id given twice across two scripts, whether by
// name or by number.
TEST(StringIdsTest, CollidingIdsAreFound)
{
  const std::string header = "#define IDS_A 5996\n#define IDS_B 0x176D  // 5997\n#define IDS_C 5996\n";
  const std::vector<std::string> shared = SharedStringNumbers(header);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0], "IDS_C has the number 5996 of IDS_A");

  const std::vector<ScriptText> scripts = {
    {"a.rc", "STRINGTABLE\nBEGIN\n  IDS_A \"one\"\n  IDS_B, \"two\"\nEND\n"},
    {"b.rc",
     "// 5997 \"not an entry\"\nSTRINGTABLE\n{\n  5997 \"again\"\n  \"continued\"\n  IDS_D \"x\"\n}\n"
     "5996 \"not in a table\"\n"}};
  const std::vector<std::string> repeated = RepeatedStringIds(scripts, Defines(header));
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[0], "b.rc:4: string 5997 is given before at a.rc:4");
  EXPECT_EQ(repeated[1], "b.rc:6: IDS_D is not defined");
}
