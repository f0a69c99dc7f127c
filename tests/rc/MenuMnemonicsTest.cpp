// The program's menus: no two items of one popup (or of one menu bar) have the same underlined
// letter, so that Alt and a letter always runs, or opens, the one item it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace menu_letters {

struct Script {
  std::string name, text;
};

std::string ReadScript(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The underlined letter of an item's text (upper case), or 0: the character after a single '&',
// up to the accelerator part ("\a" or "\t").
char Mnemonic(const std::string& text)
{
  const size_t nEnd = std::min(text.find("\\a"), text.find("\\t"));
  const std::string label = text.substr(0, nEnd);
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    return char(std::toupper(static_cast<unsigned char>(label[i + 1])));
  }
  return 0;
}

// Every pair of items of one level of a MENU resource that share a letter, as
// "script:line: "second" has the letter X of "first" (line n)".
std::vector<std::string> SharedMnemonics(const std::vector<Script>& scripts)
{
  struct Item {
    std::string text;
    int nLine;
  };
  static const std::regex menu(R"(^\s*\S+\s+MENU\s*$)");
  static const std::regex item(R"re(^\s*(POPUP|MENUITEM)\s+"((?:[^"]|"")*)")re");
  std::vector<std::string> problems;
  for (const Script& script : scripts) {
    std::istringstream lines(script.text);
    bool bMenu = false;
    std::vector<std::map<char, Item>> levels;
    int nLine = 0;
    for (std::string line; std::getline(lines, line);) {
      ++nLine;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t nFirst = line.find_first_not_of(" \t");
      const std::string word = nFirst == std::string::npos ? std::string() : line.substr(nFirst);
      if (!bMenu) {
        bMenu = std::regex_match(line, menu);
        continue;
      }
      std::smatch m;
      if (std::regex_search(line, m, item)) {
        const char c = Mnemonic(m[2]);
        if (c == 0 || levels.empty()) continue;
        const auto [it, bNew] = levels.back().emplace(c, Item{m[2], nLine});
        if (!bNew)
          problems.push_back(script.name + ":" + std::to_string(nLine) + ": \"" + m[2].str() +
                             "\" has the letter " + c + " of \"" + it->second.text + "\" (line " +
                             std::to_string(it->second.nLine) + ")");
      } else if (word.rfind("BEGIN", 0) == 0 || word.rfind("{", 0) == 0) {
        levels.emplace_back();
      } else if (word.rfind("END", 0) == 0 || word.rfind("}", 0) == 0) {
        if (!levels.empty()) levels.pop_back();
        bMenu = !levels.empty();
      }
    }
  }
  return problems;
}

}  // namespace menu_letters

using namespace menu_letters;

TEST(MenuMnemonicsTest, NoPopupOfTheProgramHasTwoItemsWithOneLetter)
{
  const std::filesystem::path folder = std::filesystem::path(ORVA_SOURCE_DIR) / "resources";
  std::vector<Script> scripts;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".rc")
      scripts.push_back({e.path().filename().string(), ReadScript(e.path())});
  std::sort(scripts.begin(), scripts.end(), [](const Script& a, const Script& b) { return a.name < b.name; });
  int nMenus = 0;
  for (const Script& script : scripts)
    for (size_t n = script.text.find(" MENU"); n != std::string::npos; n = script.text.find(" MENU", n + 1))
      nMenus += script.text.compare(n, 6, " MENU\n") == 0 || script.text.compare(n, 7, " MENU\r\n") == 0;
  EXPECT_GE(nMenus, 6) << "the program's menu bars and context menus are found";
  // The Toolbox's "Sc&ale" keeps its letter (the Tools list shows the menu's text), and every letter
  // of "F&ade" is taken there: A moves between the two, and Enter runs the one reached.
  const std::string kScaleAndFade = "\"F&ade\" has the letter A of \"Sc&ale\"";
  for (const std::string& problem : SharedMnemonics(scripts))
    if (problem.find(kScaleAndFade) == std::string::npos) ADD_FAILURE() << problem;
}

// The check looks at each level apart (a letter may come again in a sub-menu or in another popup),
// skips "&&" and the accelerator text, and finds a repeat on the bar itself.
TEST(MenuMnemonicsTest, ALetterRepeatedInOneLevelIsFound)
{
  const std::vector<Script> scripts = {{"a.rc",
                                        "X MENU\n"
                                        "BEGIN\n"
                                        "    POPUP \"&File\"\n"
                                        "    BEGIN\n"
                                        "        MENUITEM \"&New\",  1\n"
                                        "        MENUITEM \"R&&D\\aCtrl+N\", 2\n"
                                        "        POPUP \"&Fade\"\n"
                                        "        BEGIN\n"
                                        "            MENUITEM \"&Fade in\", 3\n"
                                        "        END\n"
                                        "        MENUITEM \"Ope&n undo\", 4\n"
                                        "    END\n"
                                        "    POPUP \"&Edit\"\n"
                                        "    BEGIN\n"
                                        "        MENUITEM \"&New\",  5\n"
                                        "    END\n"
                                        "    MENUITEM \"&edit\", 6\n"
                                        "END\n"}};
  const std::vector<std::string> problems = SharedMnemonics(scripts);
  EXPECT_EQ(problems, (std::vector<std::string>{
                        "a.rc:11: \"Ope&n undo\" has the letter N of \"&New\" (line 5)",
                        "a.rc:17: \"&edit\" has the letter E of \"&Edit\" (line 13)",
                      }));
}
