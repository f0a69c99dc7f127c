// orva_rc run as the build runs it: faults in scripts name their file and line and fail the build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The outcome of one compiler run. An empty dir means no folder could be made and nothing ran;
// exitCode is -1 then, and also when the shell did not exit normally. Whoever receives it deletes
// dir, since Compile leaves the folder in place for the checks.
struct RcRun {
  int exitCode = -1;
  std::string errors;
  std::string dir;
};

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// True for an entry of any kind, folders included; any failure of stat counts as absent.
bool Exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Writes the script as s.rc (and other files beside it) in a fresh folder and compiles it.
RcRun Compile(const std::string& script, const std::map<std::string, std::string>& files = {})
{
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
  // afterwards holds the real path. An empty TMPDIR is treated like an unset one.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva_rc_test_XXXXXX";
  RcRun run;
  run.dir = mkdtemp(pattern.data()) ? pattern : std::string();
  if (run.dir.empty()) return run;
  // The temporary stream closes at the end of the statement, so the script is on disk before the
  // compiler starts. Binary mode keeps bytes such as C3 A9 as given.
  std::ofstream(run.dir + "/s.rc", std::ios::binary) << script;
  for (const auto& [name, contents] : files)
    std::ofstream(run.dir + "/" + name, std::ios::binary) << contents;
  // The quotes keep paths with spaces in one piece. Only standard error is captured; the name
  // given with -n comes back as "void T()" in the generated source.
  std::string command = std::string("'") + ORVA_RC_EXE + "' -n T -o '" + run.dir + "/out.cpp' -d '" +
                        run.dir + "/out.d' '" + run.dir + "/s.rc' 2>'" + run.dir + "/errors'";
  int status = std::system(command.c_str());
  // system() returns a wait status, not the exit code. A compiler the shell cannot find gives 127,
  // which the tests tell apart from the 1 of a reported fault.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = ReadAll(run.dir + "/errors");
  return run;
}

}  // namespace

TEST(CompilerProcess, FaultsNameFileAndLine)
{
  struct Case {
    const char* what;
    std::string script;
    std::map<std::string, std::string> files;
    std::string where;  // file:line
    std::string message;
  };
  const Case cases[] = {
    {"bad token",
     "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5\n  @ \"b\", 2, 0, 0, 5, 5\nEND\n",
     {},
     "s.rc:4",
     "expected a control, found '@'"},
    {"unknown id",
     "1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", IDC_NOPE, 0, 0, 5, 5\nEND\n",
     {},
     "s.rc:3",
     "undefined symbol 'IDC_NOPE'"},
    {"unterminated string", "STRINGTABLE\nBEGIN\n  1 \"abc\nEND\n", {}, "s.rc:3", "unterminated string"},
    {"missing END", "1 MENU\nBEGIN\n  MENUITEM \"a\", 1\n", {}, "s.rc:3", "missing END"},
    {"empty pop-up", "1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n  END\nEND\n", {}, "s.rc:5", "empty menu"},
    {"string defined twice",
     "STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n",
     {},
     "s.rc:4",
     "defined twice"},
    {"resource defined twice", "A RCDATA { 1 }\n\"a\" RCDATA { 2 }\n", {}, "s.rc:2", "defined twice"},
    {"missing file", "\n1 BITMAP \"nothere.bmp\"\n", {}, "s.rc:2", "cannot find file 'nothere.bmp'"},
    {"not a bitmap",
     "1 BITMAP x.bmp\n",
     {{"x.bmp", "hello, world, not a bitmap"}},
     "s.rc:1",
     "not a bitmap file"},
    {"damaged icon",
     "1 ICON x.ico\n",
     {{"x.ico", std::string("\0\0\1\0\5\0", 6) + "short"}},
     "s.rc:1",
     "damaged icon file"},
    {"fault in a header",
     "#include \"h.h\"\n",
     {{"h.h", "#define A 1\n#if A\n#define B 2\n"}},
     "h.h:2",
     "#if without #endif"},
    {"missing header", "\n\n#include \"gone.h\"\n", {}, "s.rc:3", "cannot find include file 'gone.h'"},
    {"C++ macro used as a number",
     "#include \"h.h\"\n1 RCDATA { GAIN }\n",
     {{"h.h", "#define GAIN 1.5f\n"}},
     "s.rc:2",
     "macro 'GAIN' cannot be used here"},
    {"UTF-8 script",
     "STRINGTABLE\nBEGIN\n  1 \"caf\xC3\xA9\"\nEND\n",
     {},
     "s.rc:3",
     "resource scripts are Windows-1252"},
    {"unknown directive", "#bogus\n", {}, "s.rc:1", "unknown directive"},
    {"unknown control",
     "1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER 1, 0, 0, 5, 5\nEND\n",
     {},
     "s.rc:3",
     "unknown control 'SLIDER'"},
    {"font style without font",
     "1 DIALOG 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n",
     {},
     "s.rc:1",
     "DS_SETFONT without a FONT"},
    {"id too large", "70000 RCDATA { 1 }\n", {}, "s.rc:1", "larger than 65535"},
    {"bad control character",
     "1 ACCELERATORS\nBEGIN\n  \"^1\", 5\nEND\n",
     {},
     "s.rc:3",
     "invalid control character"},
    {"unknown window class",
     "1 DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", 1, \"NoSuchClass\", 0, 0, 0, 5, 5\nEND\n",
     {},
     "s.rc:3",
     "unknown window class 'NoSuchClass'"},
    {"language out of range", "LANGUAGE 0x400, 1\n1 RCDATA { 1 }\n", {}, "s.rc:1", "out of range"},
    {"help id in DIALOG",
     "1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5, 0, 0, 7\nEND\n",
     {},
     "s.rc:3",
     "needs DIALOGEX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RcRun run = Compile(c.script, c.files);
    // An ASSERT leaves the whole test, so the remaining cases are skipped; the EXPECTs below let
    // them run.
    ASSERT_FALSE(run.dir.empty());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(c.where + ": error: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    // A failed run must leave no output, or a later build could take it for a finished one.
    EXPECT_FALSE(Exists(run.dir + "/out.cpp"));
    std::filesystem::remove_all(run.dir);
  }
}

TEST(CompilerProcess, DependenciesListHeadersAndDataFiles)
{
  // The header mixes C++ with the ids: the struct and the float macro must be passed over without
  // a fault, and IDB_X after them still be read as 7. The bitmap is 26 bytes, a 14-byte file
  // header (2 + 12) and a 12-byte info header (4 + 8) whose first field is its own size, 0x0c.
  RcRun run = Compile(
    "#include \"ids.h\"\nIDB_X BITMAP \"pic.bmp\"\n1 VERSIONINFO\nBEGIN\n BLOCK \"x\"\n BEGIN\n END\nEND\n",
    {{"ids.h", "#include <vector>\n#define GAIN 1.5f\nstruct Ids {\n  int x;\n};\n#define IDB_X 7\n"},
     {"pic.bmp",
      std::string("BM", 2) + std::string(12, '\0') + std::string("\x0c\0\0\0", 4) + std::string(8, '\0')}});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.errors.empty()) << run.errors;
  std::string deps = ReadAll(run.dir + "/out.d");
  // WinStyles.h must be listed although the script never includes it. The leading slash makes each
  // name match from its start.
  for (const char* name : {"/s.rc", "/ids.h", "/pic.bmp", "/platform/base/WinStyles.h"})
    EXPECT_NE(deps.find(name), std::string::npos) << name << " missing in " << deps;
  std::string source = ReadAll(run.dir + "/out.cpp");
  EXPECT_NE(source.find("void T()"), std::string::npos);
  // Type 2 is a bitmap, and 7 shows that IDB_X was resolved through the header. The later
  // arguments are left unchecked.
  EXPECT_NE(source.find("OrvaRegisterResource(MAKEINTRESOURCE(2), MAKEINTRESOURCE(7)"), std::string::npos)
    << source;
  // Type 16 is the version resource, registered under its script id 1.
  EXPECT_NE(source.find("OrvaRegisterResource(MAKEINTRESOURCE(16), MAKEINTRESOURCE(1)"), std::string::npos)
    << source;
  std::filesystem::remove_all(run.dir);
}
