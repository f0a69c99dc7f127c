/*
 * Checks the path helpers as pure text work on tables of inputs and results, then the few that ask
 * the file system. Both slash and backslash can end a folder, but most results are built with a
 * slash. The tables hold the edge cases: empty or null parts, dots in folder names, doubled
 * separators.
 */
#include "ui/PathNames.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PathNames, Joining)
{
  // A slash is added only between two non-empty parts when the first doesn't already end in a
  // slash or backslash. Separators at the start of the second part stay, so "a/" and "/b" give
  // "a//b".
  struct Case {
    const char *a, *b, *joined;
  } cases[] = {
    {"/waves/", "x", "/waves/x"}, {"a", "b", "a/b"}, {"a/", "/b", "a//b"}, {"", "b", "b"}, {"a", "", "a"},
    {"a\\", "b", "a\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(PathNames, Composing)
{
  // The dot before the extension is added once: "WAV" and ".wav" both work, and "a." with "wav"
  // gives "a.wav". Without a name the extension joins the folder itself, as in "/waves.wav".
  struct Case {
    const char *drive, *folder, *name, *ext, *path;
  } cases[] = {
    {nullptr, "/waves", "a", "WAV", "/waves/a.WAV"},   {"", "/waves/", "a", ".wav", "/waves/a.wav"},
    {nullptr, "/waves", nullptr, "wav", "/waves.wav"}, {nullptr, nullptr, "a", "", "a"},
    {nullptr, "rel", "a.", "wav", "rel/a.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakePath(c.drive, c.folder, c.name, c.ext), c.path) << c.path;
}

TEST(PathNames, Splitting)
{
  // Six old entries go in and four come out, so the result replaces the vector's contents.
  std::vector<CString> parts = {"left over", "", "", "", "", ""};
  SplitPath("/home/u/waves.d/take.one.WAV", parts);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "");
  EXPECT_EQ(parts[1], "/home/u/waves.d/");
  // Only the last dot of the name starts the extension.
  EXPECT_EQ(parts[2], "take.one");
  EXPECT_EQ(parts[3], ".WAV");

  std::vector<CString> dirs;
  // Empty pieces between doubled slashes are dropped, leaving home, u and waves.
  EXPECT_EQ(SplitFolder("//home//u/waves/", dirs, FALSE), 3);
  EXPECT_EQ(dirs[2], "waves");
  EXPECT_EQ(SplitFolder("/home\\u", dirs, FALSE), 1);
  // A backslash separates folders only when the last argument is TRUE.
  EXPECT_EQ(SplitFolder("/home\\u", dirs, TRUE), 2);
  EXPECT_EQ(dirs[1], "u");
}

TEST(PathNames, FoldersNamesAndExtensions)
{
  struct Case {
    const char *path, *folderWith, *folderWithout, *name, *wav, *det;
  } cases[] = {
    {"/waves/a.wav", "/waves/", "/waves", "a.wav", "/waves/a.WAV", "/waves/a.det"},
    {"a.raw", "", "", "a.raw", "a.WAV", "a.det"},
    {"/x/take.1/b", "/x/take.1/", "/x/take.1", "b", "/x/take.1/b.WAV", "/x/take.1/b.det"},
    {"/c", "/", "/", "c", "/c.WAV", "/c.det"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFolder(c.path, TRUE), c.folderWith);
    EXPECT_EQ(GetFolder(c.path, FALSE), c.folderWithout);
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetFileNameWithExt(c.path), c.name);
    EXPECT_EQ(ChangeExtensionToWav(c.path), c.wav);
    EXPECT_EQ(GetDetFileName(c.path), c.det);
  }
  EXPECT_EQ(ChangeExtension("/w/a.wav", ".und"), "/w/a.und");
  EXPECT_EQ(BackslashesToSlashes("a\\b\\c"), "a/b/c");
}

TEST(PathNames, ComparisonsAndKinds)
{
  EXPECT_TRUE(HasWavExtension("/x/Y.WaV"));
  EXPECT_FALSE(HasWavExtension("/x.wav/y"));
  struct Case {
    const char* path;
    int kind;
  } cases[] = {{"x.Wav", FILE_KIND_WAV},
               {"a.DET", FILE_KIND_DET},
               {"t.sfm", FILE_KIND_SFM},
               {"g.Dgr", FILE_KIND_DGR},
               {"x.wav.bak", 0},
               {"noext", 0},
               {"dot.", 0}};
  for (const Case& c : cases) EXPECT_EQ(GetFileKind(c.path), c.kind) << c.path;
}

TEST(PathNames, CurrentFolderAndExistence)
{
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(GetCurrentFolder(), cwd.c_str());
  // The name is cut to its first 12 characters.
  EXPECT_EQ(MakePathInCurrentDir("ABCDEFGHIJKLMNOP"), (cwd + "/ABCDEFGHIJKL").c_str());
  EXPECT_TRUE(FileExists(ORVA_SOURCE_DIR "/CMakeLists.txt"));
  EXPECT_FALSE(FileExists(ORVA_SOURCE_DIR "/no such file"));
  EXPECT_FALSE(FileExists(""));
}
