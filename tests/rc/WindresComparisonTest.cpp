// The project's scripts compiled by orva_rc and by mingw-w64's windres give the same resources.
// Runs only where windres is installed (binutils-mingw-w64-x86-64).
//
// Three habits of windres are evened out before comparing: it joins a quoted file name with a quoted
// resource name on the next line (so file names are unquoted in its copy of the scripts), it stores
// the class of a CONTROL as the upper-cased name where orva_rc stores the standard ordinal, and an
// LTEXT, RTEXT or CTEXT given a style loses its default WS_GROUP, which orva_rc keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/ResourceFormats.h"
#include "platform/base/WinStyles.h"

namespace fs = std::filesystem;

namespace {

using ResKey = std::tuple<std::string, std::string, int>;  // type, name, language

// Binary mode keeps the bytes as stored, which ReadRes needs for its offsets. A file that can't be
// opened gives an empty string, not an error.
std::string ReadWholeFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Asks the shell for each name in turn and returns the first one found, the 64-bit cross tool
// before the others. An empty result makes both tests skip.
std::string FindWindres()
{
  for (const char* name : {"x86_64-w64-mingw32-windres", "i686-w64-mingw32-windres", "windres"}) {
    std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return name;
  }
  return {};
}

// The entries of a 32-bit .res file; the empty first entry is left out. With flags, the memory flags
// of each entry too.
std::map<ResKey, std::string> ReadRes(const std::string& bytes, std::map<ResKey, unsigned>* flags = nullptr)
{
  std::map<ResKey, std::string> out;
  // Little-endian reads. The casts to unsigned char matter: where char is signed, a byte 0xFF
  // would otherwise widen to -1 and set all the higher bits.
  auto word = [&](size_t at) {
    return unsigned((unsigned char)bytes[at]) | unsigned((unsigned char)bytes[at + 1]) << 8;
  };
  auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
  size_t p = 0;
  // 32 bytes is the smallest entry: two sizes (8), type and name as ordinals (4 each) and the
  // fixed fields (16). A shorter tail ends the loop.
  while (p + 32 <= bytes.size()) {
    size_t dataSize = dword(p), headerSize = dword(p + 4);
    size_t q = p + 8;
    // Reads a type or name at q and moves q past it, so the calls must follow the file's order.
    // 0xFFFF announces an ordinal, so FFFF 0005 becomes "#5"; anything else is 16-bit text up to a
    // zero, kept as one char per unit.
    auto nameOrId = [&]() {
      if (word(q) == 0xFFFF) {
        std::string s = "#" + std::to_string(word(q + 2));
        q += 4;
        return s;
      }
      std::string s;
      for (; word(q); q += 2) s += char(word(q));
      q += 2;
      return s;
    };
    std::string type = nameOrId(), name = nameOrId();
    // The fixed fields start on a 4-byte boundary. With an ordinal type and the name "AB", q is 8
    // + 4 + 6 = 18 bytes into the entry and moves to 20. From there the memory flags are at 4 and
    // the language at 6.
    q = (q + 3) & ~size_t(3);
    int language = int(word(q + 6));
    if (type != "#0") out[{type, name, language}] = bytes.substr(p + headerSize, dataSize);
    if (type != "#0" && flags) (*flags)[{type, name, language}] = word(q + 4);
    // The padding after the data isn't counted in dataSize: a 32-byte header with 5 bytes of data
    // ends at 37, and the next entry starts at 40.
    p = (p + headerSize + dataSize + 3) & ~size_t(3);
  }
  return out;
}

// A dialog template with every class as a standard ordinal where it has one, else its upper-cased name.
OrvaDialogTemplate NormalisedDialog(const std::string& bytes)
{
  OrvaDialogTemplate t;
  // An EXPECT, since ASSERT can't be used in a function that returns a value; after a failed parse
  // the comparison still runs on whatever t holds.
  EXPECT_TRUE(OrvaParseDialogTemplate(bytes.data(), DWORD(bytes.size()), t));
  static const char* const kStandard[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  for (OrvaDialogItem& item : t.items) {
    if (item.windowClass.isId) continue;
    std::string upper;
    for (char c : item.windowClass.name) upper += char(std::toupper((unsigned char)c));
    item.windowClass.name = upper;
    // The order of kStandard is the order of the ordinals: BUTTON is 0x80, STATIC 0x82, COMBOBOX
    // 0x85. Other classes, such as the program's own, stay names and are compared in upper case.
    for (WORD i = 0; i < 6; ++i)
      if (upper == kStandard[i]) {
        item.windowClass.isId = true;
        item.windowClass.id = WORD(0x80 + i);
      }
  }
  return t;
}

std::string Describe(const OrvaNameOrId& v)
{
  return v.isId ? "#" + std::to_string(v.id) : v.name;
}

// The arguments can't be swapped, because the allowance for WS_GROUP works in one direction only.
void ExpectSameDialog(const std::string& windres, const std::string& ours)
{
  OrvaDialogTemplate a = NormalisedDialog(windres), b = NormalisedDialog(ours);
  EXPECT_EQ(a.style, b.style);
  EXPECT_EQ(a.exStyle, b.exStyle);
  EXPECT_EQ(std::tie(a.x, a.y, a.cx, a.cy), std::tie(b.x, b.y, b.cx, b.cy));
  EXPECT_EQ(a.caption, b.caption);
  EXPECT_EQ(std::tie(a.pointSize, a.faceName), std::tie(b.pointSize, b.faceName));
  // Both item lists are indexed together below, so unequal counts must leave here. The ASSERT
  // returns from this function only; the caller goes on with its next resource.
  ASSERT_EQ(a.items.size(), b.items.size());
  for (size_t i = 0; i < a.items.size(); ++i) {
    const OrvaDialogItem &x = a.items[i], &y = b.items[i];
    SCOPED_TRACE("item " + std::to_string(i) + " id " + std::to_string(y.id));
    // Class 0x82 is STATIC, and its low five style bits hold the kind: 0 to 2 are left, centred
    // and right text. Icons and other kinds from 3 up get no allowance.
    bool text = y.windowClass.isId && y.windowClass.id == 0x82 && (y.style & 0x1F) <= SS_RIGHT;
    // Adds WS_GROUP to windres's style only where ours has it. A WS_GROUP that only windres has
    // still fails, as does a difference in any other bit.
    EXPECT_EQ(x.style | (text ? y.style & WS_GROUP : 0), y.style);
    EXPECT_EQ(x.exStyle, y.exStyle);
    EXPECT_EQ(x.helpId, y.helpId);
    EXPECT_EQ(std::tie(x.x, x.y, x.cx, x.cy, x.id), std::tie(y.x, y.y, y.cx, y.cy, y.id));
    EXPECT_EQ(Describe(x.windowClass), Describe(y.windowClass));
    EXPECT_EQ(Describe(x.text), Describe(y.text));
    EXPECT_EQ(x.creationData, y.creationData);
  }
}

struct Script {
  const char* path;  // from the source root
  // Extra include folders, given to both compilers.
  std::vector<std::string> includes;
  // Window class names, each passed to orva_rc with -C; windres doesn't get them.
  std::vector<std::string> classes;
};

// GoogleTest finds this by argument-dependent lookup and shows the path as the parameter, where it
// would otherwise print the struct's raw bytes.
void PrintTo(const Script& script, std::ostream* os)
{
  *os << script.path;
}

class WindresComparison : public ::testing::TestWithParam<Script> {};

TEST_P(WindresComparison, EveryResourceMatches)
{
  std::string windres = FindWindres();
  if (windres.empty()) GTEST_SKIP() << "windres is not installed";
  const Script& script = GetParam();
  fs::path root = ORVA_SOURCE_ROOT, source = root / script.path;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva_windres_XXXXXX";
  // mkdtemp writes the final name over the X's in place, so pattern must be a mutable string and
  // is read as the folder only after this call.
  ASSERT_TRUE(mkdtemp(pattern.data()));
  fs::path dir = pattern, copy = dir / "copy", stub = dir / "stub";
  // The whole folder is copied so that files named relative to the script are still found, and the
  // rewriting below leaves the source tree alone.
  fs::copy(source.parent_path(), copy, fs::copy_options::recursive);
  fs::create_directories(stub);
  // Whichever of these headers a script includes, windres gets the project's constants from it.
  for (const char* h : {"windows.h", "winres.h", "afxres.h", "commctrl.h", "winuser.h"})
    std::ofstream(stub / h) << "#include \"platform/base/WinStyles.h\"\n";
  // Turns 1 ICON "app.ico" into 1 ICON app.ico: $1 is everything before the quote and $3 the bare
  // name. Lines with anything but blanks after the closing quote stay as they are.
  static const std::regex kQuotedFile(R"re(^(\S+\s+(BITMAP|ICON|CURSOR)\s+)"([^"]+)"[ \t]*$)re",
                                      std::regex::multiline | std::regex::icase);
  for (const auto& entry : fs::directory_iterator(copy))
    if (entry.path().extension() == ".rc") {
      std::string text = std::regex_replace(ReadWholeFile(entry.path()), kQuotedFile, "$1$3");
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
    }

  std::string includes = " -I '" + root.string() + "'";
  for (const std::string& inc : script.includes) includes += " -I '" + inc + "'";
  std::string theirs = (dir / "windres.res").string(), ours = (dir / "orva.res").string();
  // Runs inside the copy, so that relative names and "-I ." lead to the rewritten scripts. orva_rc
  // below compiles the original source instead.
  std::string command = "cd '" + copy.string() + "' && " + windres + " --preprocessor=cpp" + includes +
                        " -I '" + stub.string() + "' -I . -i '" + source.filename().string() +
                        "' -O res -o '" + theirs + "' 2>'" + (dir / "windres.err").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadWholeFile(dir / "windres.err");
  command = std::string("'") + ORVA_RC_EXE + "'" + includes;
  for (const std::string& c : script.classes) command += " -C " + c;
  command += " -n F -o '" + (dir / "out.cpp").string() + "' -r '" + ours + "' '" + source.string() + "' 2>'" +
             (dir / "orva.err").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadWholeFile(dir / "orva.err");

  std::map<ResKey, std::string> a = ReadRes(ReadWholeFile(theirs)), b = ReadRes(ReadWholeFile(ours));
  // Without this, two empty outputs would count as a match.
  EXPECT_GT(b.size(), 0u);
  for (const auto& [key, data] : a) {
    auto [type, name, language] = key;
    SCOPED_TRACE("type " + type + " name " + name + " language " + std::to_string(language));
    auto it = b.find(key);
    if (it == b.end()) {
      ADD_FAILURE() << "missing in orva_rc's output";
      continue;
    }
    // Type 5 is RT_DIALOG, the only type compared field by field; others must match byte for byte.
    if (type == "#5")
      ExpectSameDialog(data, it->second);
    else
      EXPECT_TRUE(data == it->second) << "the bytes differ";
  }
  // The loop above finds only what orva_rc lacks; this one finds what it has in excess.
  for (const auto& [key, data] : b)
    EXPECT_TRUE(a.count(key)) << "only orva_rc has type " << std::get<0>(key) << " name " << std::get<1>(key);
  // A failed ASSERT returns before this and leaves the folder with both outputs and the error
  // files; failed EXPECTs still get here.
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
  Scripts, WindresComparison,
  ::testing::Values(Script{"resources/orvapro.rc",
                           {ORVA_SOURCE_ROOT "/resources", ORVA_BINARY_ROOT "/resources"},
                           {"SliderBarControl", "MicroScroll", "OverViewLite", "MiniWave"}},
                    Script{"tests/dialogs/data/test.rc", {}, {"TestMeter"}},
                    Script{"tests/menus/data/menus.rc", {}, {}}),
  [](const ::testing::TestParamInfo<Script>& info) {
    // Test names must be unique within the suite. Any path that matches neither test becomes
    // "MenuTests", so a further script needs a case of its own here.
    return std::string(info.param.path).find("resources/") == 0                ? std::string("Program")
           : std::string(info.param.path).find("dialogs") != std::string::npos ? std::string("DialogTests")
                                                                               : std::string("MenuTests");
  });

TEST(WindresComparisonOfDetails, ClassMacrosVersionStringsAndMemoryFlags)
{
  std::string windres = FindWindres();
  if (windres.empty()) GTEST_SKIP() << "windres is not installed";
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva_windres_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern.data()));
  fs::path dir = pattern, script = dir / "s.rc";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the compilers run. One version string ends in an explicit \0 and the other doesn't,
  // which covers both forms.
  std::ofstream(script) << "#include \"platform/base/WinStyles.h\"\n"
                           "1 DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP\nFONT 8, \"MS Sans Serif\"\nBEGIN\n"
                           "  CONTROL \"a\", 1, WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 50, 10\n"
                           "  CONTROL \"\", 2, WC_EDIT, ES_AUTOHSCROLL, 5, 20, 50, 12\n"
                           "  CONTROL \"\", 3, WC_COMBOBOX, CBS_DROPDOWNLIST, 5, 35, 50, 40\nEND\n"
                           "1 VERSIONINFO\nFILEVERSION 1,1,0,8\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n"
                           "  BLOCK \"040904E4\"\n  BEGIN\n   VALUE \"FileVersion\", \"1.1.08\\0\"\n"
                           "   VALUE \"Plain\", \"abc\"\n  END\n END\nEND\n";
  const std::string root = ORVA_SOURCE_ROOT;
  std::string theirs = (dir / "windres.res").string(), ours = (dir / "orva.res").string();
  // For windres, the class-name macros as the platform's headers define them.
  fs::create_directories(dir / "stub" / "platform" / "base");
  // Has the same relative path as the real header and comes first in windres's -I order, so the
  // script's include finds this one. It pulls in the real header by its full path, as the relative
  // one would lead back to itself.
  std::ofstream(dir / "stub" / "platform" / "base" / "WinStyles.h")
    << "#include \"" << root << "/platform/base/WinStyles.h\"\n#define WC_BUTTON \"Button\"\n"
    << "#define WC_EDIT \"Edit\"\n#define WC_COMBOBOX \"ComboBox\"\n";
  std::string command = windres + " --preprocessor=cpp -I '" + (dir / "stub").string() + "' -I '" + root +
                        "' -i '" + script.string() + "' -O res -o '" + theirs + "' 2>'" +
                        (dir / "windres.err").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadWholeFile(dir / "windres.err");
  command = std::string("'") + ORVA_RC_EXE + "' -I '" + root + "' -n F -o '" + (dir / "out.cpp").string() +
            "' -r '" + ours + "' '" + script.string() + "' 2>'" + (dir / "orva.err").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadWholeFile(dir / "orva.err");

  std::map<ResKey, unsigned> flagsA, flagsB;
  std::map<ResKey, std::string> a = ReadRes(ReadWholeFile(theirs), &flagsA),
                                b = ReadRes(ReadWholeFile(ours), &flagsB);
  // The dialog and the version resource; ReadRes has already dropped the empty first entry.
  ASSERT_EQ(a.size(), 2u);
  for (const auto& [key, data] : a) {
    SCOPED_TRACE(std::get<0>(key));
    // Must come before b.at(key), which throws on a missing key.
    ASSERT_TRUE(b.count(key));
    if (std::get<0>(key) == "#5")
      ExpectSameDialog(data, b.at(key));
    else
      EXPECT_TRUE(data == b.at(key)) << "the bytes differ";
    EXPECT_EQ(flagsA.at(key), flagsB.at(key));
  }
  fs::remove_all(dir);
}

}  // namespace
