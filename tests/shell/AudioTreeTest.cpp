// Audio trees, result names, registration of results and the undo files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/user/MessageBox.h"
#include "filerecords/InfoFile.h"
#include "filerecords/LeBytes.h"
#include "filerecords/SoundFileManager.h"
#include "filerecords/UndoFiles.h"
#include "tests/support/WavFixture.h"

namespace {

// Gives each test two folders: music holds the waves and trees, elsewhere is the current folder. A
// file written by a bare name instead of beside its source would thus land in elsewhere, where it
// can be noticed.
class AudioTreeTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // The process id and the test name keep runs at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("orva_tree_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "music");
    std::filesystem::create_directories(dir / "elsewhere");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir / "elsewhere");
  }
  void TearDown() override
  {
    // The current folder lies inside dir, so it is left before dir is removed. After a failure the
    // files stay on disk.
    std::filesystem::current_path(previous);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string Music(const std::string& name) const { return (dir / "music" / name).string(); }
  static std::vector<uint8_t> Bytes(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes)
  {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next line of a test runs. Existing content is replaced.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  static void Wave(const std::string& path, int frames = 2205)
  {
    WriteWav(path, 1, 16, 22050, frames, [](int f, int) { return (f * 37) % 2000 - 1000; });
  }
  // A registered root: its wave file, a root information file and a new tree beside it.
  std::string MakeRoot()
  {
    std::string root = Music("TAPE__00.WAV");
    Wave(root);
    CInfoFile info;
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(root.c_str());
    // Set in the root alone, so that finding this text in a result's record shows it was copied
    // from the source.
    info.SetText(INFO_CONTENTS, "Concert");
    CString strInfo;
    MakeInfoFileName(root.c_str(), strInfo);
    EXPECT_TRUE(info.Write(strInfo));
    CSoundFileManager tree;
    EXPECT_EQ(tree.Open(GetSfmPath(root.c_str())), TreeOpenResult::Ok);
    tree.Close();
    return root;
  }
  static CInfoFile ReadInfo(const std::string& wave)
  {
    CInfoFile info;
    CString strInfo;
    MakeInfoFileName(wave.c_str(), strInfo);
    // An ASSERT cannot be used in a function that returns a value. After a failed read the test
    // goes on with the record as it is.
    EXPECT_EQ(info.Read(strInfo), InfoReadResult::Ok) << wave;
    return info;
  }

  std::filesystem::path dir, previous;
};

TEST(ResultNames, TreeFileNamesEntryNumbersAndNamesWithoutATree)
{
  // The tree name is the first six characters of the file name, cut at its first dot and padded
  // with underscores. LONGNAME1 gives LONGNA and A.B gives A_____, while the dot in the folder
  // /m.x does not count.
  struct {
    const char* path;
    const char* sfm;
  } sfm[] = {{"C:\\MUSIC\\SONG.WAV", "SONG__.SFM"},
             {"/m/SONGS.WAV", "SONGS_.SFM"},
             {"/m/LONGNAME1.WAV", "LONGNA.SFM"},
             {"/m.x/A.B.WAV", "A_____.SFM"},
             {"TAPE__00.WAV", "TAPE__.SFM"}};
  for (auto& c : sfm) EXPECT_STREQ(GetSfmFileName(c.path), c.sfm) << c.path;
  EXPECT_STREQ(GetSfmPath("/m/SONG.WAV"), "/m/SONG__.SFM");

  // The entry number is the two digits after the six-character stem, with or without an extension.
  // TAPE__7 is one character short and ABCDEF1X ends in a letter, so both give -1, as do names
  // with no digits there.
  struct {
    const char* path;
    int entry;
  } entries[] = {{"/x/TAPE__07.WAV", 7}, {"/x.99/TAPE__12", 12}, {"TAPE__99.wav", 99},
                 {"/x/TAPE__7.WAV", -1}, {"/x/RESULT.WAV", -1},  {"/x/ABCDEF1X.WAV", -1},
                 {"/x/AB.WAV", -1}};
  for (auto& c : entries) EXPECT_EQ(GetTreeEntryNumber(c.path), c.entry) << c.path;

  // Without a tree the name counts up from RESULT: RESULT becomes RESULT1 and RESULT9 becomes
  // RESULT10. Lower case is recognised but the new name is in capitals. RESULTS and RESULT0 do not
  // count as numbered results and start again at RESULT.
  struct {
    const char* source;
    const char* result;
  } names[] = {{"/d/X.WAV", "/d/RESULT.WAV"},        {"/d/RESULT.WAV", "/d/RESULT1.WAV"},
               {"RESULT9.WAV", "RESULT10.WAV"},      {"RESULT10.WAV", "RESULT11.WAV"},
               {"/d/result3.wav", "/d/RESULT4.WAV"}, {"RESULTS.WAV", "RESULT.WAV"},
               {"RESULT0.WAV", "RESULT.WAV"}};
  for (auto& c : names) EXPECT_STREQ(MakeResultFileName(c.source, FALSE), c.result) << c.source;
}

// Three generations registered while the current folder is elsewhere: the tree and every information
// file stay beside the source, with the entries and texts the registration gives.
TEST_F(AudioTreeTest, ThreeGenerationsRegisterBesideTheSource)
{
  std::string root = MakeRoot();
  std::string first = (LPCSTR)MakeResultFileName(root.c_str(), TRUE);
  EXPECT_EQ(first, Music("TAPE__01.WAV"));
  // Twice the root's length, so that the length checked in the record can only come from this
  // file.
  Wave(first, 4410);
  // The parameter block of the lowpass: the cutoff is a float at offset 0 and the slope in dB per
  // octave a 16-bit number at offset 8. The rest stays zero, which the description gives as linear
  // phase off.
  BYTE lowpass[14] = {};
  PutF32(lowpass, 5000.0f);
  PutI16(lowpass + 8, 18);
  ASSERT_TRUE(RegisterProcessResult(root.c_str(), first.c_str(), HISTORY_LOWPASS, lowpass, TRUE, nullptr));

  std::string second = (LPCSTR)MakeResultFileName(first.c_str(), TRUE);
  EXPECT_EQ(second, Music("TAPE__02.WAV"));
  Wave(second);
  // The source is the first result and not the root, which makes entry 2 a child of entry 1.
  ASSERT_TRUE(RegisterProcessResult(first.c_str(), second.c_str(), HISTORY_REVERSE, nullptr, TRUE, nullptr));

  // The third is a partial run into a new result, then two more partial runs into it.
  std::string third = (LPCSTR)MakeResultFileName(second.c_str(), TRUE);
  EXPECT_EQ(third, Music("TAPE__03.WAV"));
  Wave(third);
  // FALSE marks a partial run. The first one registers entry 3; the next two find it registered
  // and add to its record, so the tree still ends at entry 3 with a single child under entry 2.
  ASSERT_TRUE(RegisterProcessResult(second.c_str(), third.c_str(), HISTORY_DEHISS, nullptr, FALSE, nullptr));
  ASSERT_TRUE(RegisterProcessResult(second.c_str(), third.c_str(), HISTORY_NOTCH, nullptr, FALSE, nullptr));
  ASSERT_TRUE(RegisterProcessResult(second.c_str(), third.c_str(), HISTORY_DEHISS, nullptr, FALSE, nullptr));

  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
  std::vector<uint8_t> t = Bytes(Music("TAPE__.SFM"));
  // The size is fixed however many entries are used: 256 bytes of root path, 2 for the highest
  // entry and 100 entries of 10 bytes.
  ASSERT_EQ(t.size(), 1258u);
  // The stored path is the root's own name with the extension changed, TAPE__00.SFM, and not the
  // name of the tree file, TAPE__.SFM.
  EXPECT_EQ(std::string((const char*)t.data()), Music("TAPE__00.SFM"));
  EXPECT_EQ(LeI16(&t[256]), 3);
  struct {
    // One row for each of the entries 0 to 4. The root has parent -1, entries 1 to 3 form a chain,
    // and entry 4 shows what an unused entry holds.
    int children, parent, used;
  } expected[] = {{1, -1, 1}, {1, 0, 1}, {1, 1, 1}, {0, 2, 1}, {0, -1, 0}};
  for (int k = 0; k < 5; ++k) {
    // Entry 2, for example, starts at 278, with its child count there, its parent at 280 and its
    // used flag at 284.
    const uint8_t* e = &t[258 + 10 * k];
    EXPECT_EQ(LeI16(e), expected[k].children) << k;
    EXPECT_EQ(LeI16(e + 2), expected[k].parent) << k;
    EXPECT_EQ(LeI16(e + 6), expected[k].used) << k;
    EXPECT_EQ(LeI16(e + 8), 0) << k;
  }

  CInfoFile one = ReadInfo(first);
  EXPECT_FALSE(one.IsRoot());
  EXPECT_EQ(one.GetProcessType(), HISTORY_LOWPASS);
  EXPECT_STREQ(one.GetText(INFO_SOURCE), root.c_str());
  // Tells whether the source was a root: 1 here, and 0 for the second result, whose source is
  // itself a result.
  EXPECT_EQ(one.GetI16(INFO_SOURCE_ROOT), 1);
  EXPECT_EQ(one.GetI32(INFO_LENGTH), 4410);
  EXPECT_STREQ(one.GetText(INFO_CONTENTS), "Concert");  // copied from the source's record
  EXPECT_STREQ(one.DescribeProcessing(),
               "Cutoff frequency: 5000.0 Hz,\r\nStopband attenuation: 18 dB/oct\r\nLinear phase off.");
  CInfoFile two = ReadInfo(second);
  EXPECT_EQ(two.GetProcessType(), HISTORY_REVERSE);
  EXPECT_STREQ(two.GetText(INFO_SOURCE), first.c_str());
  EXPECT_EQ(two.GetI16(INFO_SOURCE_ROOT), 0);
  CInfoFile three = ReadInfo(third);
  EXPECT_EQ(three.GetProcessType(), HISTORY_DUPLICATE);
  // DeHiss ran twice but is listed once, in the order of first use.
  EXPECT_STREQ(three.DescribeProcessing(), "Local processing: DeHiss, Notch Filter.");

  // Entries 1 and 2 have children: deleting them leaves placeholders; deleting the last child then
  // removes it and both placeholders with their information files.
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(root.c_str())), TreeOpenResult::Ok);
  EXPECT_FALSE(tree.IsBranchEnd(1));
  // The return value tells what happened: 2 for a placeholder left because the entry has children,
  // 3 for a removal that also took placeholders above it, and 1 for an entry that is not in use.
  EXPECT_EQ(tree.DeleteEntry(2), 2);
  EXPECT_EQ(tree.DeleteEntry(1), 2);
  EXPECT_TRUE(tree.GetEntry(1).bDeleted);
  std::filesystem::remove(third);
  // Removing entry 3 leaves placeholder 2 without children, so it goes too, and then 1 for the
  // same reason. The climb ends at the root, whose child count drops to 0.
  EXPECT_EQ(tree.DeleteEntry(3), 3);
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(tree.GetEntry(k).bUsed) << k;
  EXPECT_EQ(tree.GetEntry(0).nChildren, 0);
  EXPECT_FALSE(std::filesystem::exists(Music("TAPE__01.INF")));
  EXPECT_FALSE(std::filesystem::exists(Music("TAPE__03.INF")));
  EXPECT_EQ(tree.DeleteEntry(3), 1);
  // The freed numbers are available again, the lowest first.
  EXPECT_EQ(tree.FindFreeEntry(), 1);
  tree.Close();
}

TEST_F(AudioTreeTest, AFullTreeSaysSoAndNeverReusesTheLastEntry)
{
  std::string root = MakeRoot();
  // Puts waves on all 99 result names without registering them, so the tree itself still knows the
  // root alone.
  for (int k = 1; k < 100; ++k) {
    char name[16];
    snprintf(name, sizeof name, "TAPE__%02d.WAV", k);
    Wave(Music(name), 10);
  }
  COrvaMessageBoxScript boxes;
  // The files without entries are adopted with process "Unknown"; then no entry is free.
  EXPECT_STREQ(MakeResultFileName(root.c_str(), TRUE), "");
  // Adopting 99 files asks nothing; the one box is the notice that the tree is full.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.LastText().find("full"), std::string::npos);
  CInfoFile adopted = ReadInfo(Music("TAPE__99.WAV"));
  EXPECT_EQ(adopted.GetProcessType(), HISTORY_UNKNOWN);
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(root.c_str())), TreeOpenResult::Ok);
  // With no entry free the answer is -1, not the last entry, so a caller has to test for it before
  // using it as an index.
  EXPECT_EQ(tree.FindFreeEntry(), -1);
  EXPECT_EQ(tree.GetHighest(), 99);
}

TEST_F(AudioTreeTest, DamagedTreeFilesAreRefusedAndKept)
{
  std::string root = MakeRoot();
  std::vector<uint8_t> good = Bytes(Music("TAPE__.SFM"));
  // The reason and the offset of the field the reader refused (the record's start when it is short).
  using E = TreeFileError;
  // Offsets follow the file layout: 258 + 50 + 2 = 310 is the parent of entry 5, and 258 + 990 + 4
  // = 1252 the rating of entry 99. Entry 5 is unused in this tree, so unused entries are checked
  // as well.
  struct {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    TreeFileError error;
    LONGLONG nOffset;
  } cases[] = {
    {"short", [](std::vector<uint8_t>& b) { b.resize(1000); }, E::truncated, 0},
    {"highest 150", [](std::vector<uint8_t>& b) { PutI16(&b[256], 150); }, E::highestOutOfRange, 256},
    {"parent 200", [](std::vector<uint8_t>& b) { PutI16(&b[258 + 50 + 2], 200); }, E::entryOutOfRange, 310},
    {"used 7", [](std::vector<uint8_t>& b) { PutI16(&b[258 + 50 + 6], 7); }, E::entryOutOfRange, 314},
    {"negative children", [](std::vector<uint8_t>& b) { PutI16(&b[258], -3); }, E::entryOutOfRange, 258},
    {"rating 4", [](std::vector<uint8_t>& b) { PutI16(&b[258 + 990 + 4], 4); }, E::entryOutOfRange, 1252},
    {"root path without end", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.begin() + 256, 'a'); },
     E::rootPathUnended, 0},
  };
  for (auto& c : cases) {
    // Every case starts from the intact bytes, so one damage does not hide behind another.
    std::vector<uint8_t> b = good;
    c.damage(b);
    Put(Music("TAPE__.SFM"), b);
    COrvaMessageBoxScript boxes;
    CSoundFileManager tree;
    EXPECT_EQ(tree.Open(GetSfmPath(root.c_str())), TreeOpenResult::Damaged) << c.name;
    EXPECT_FALSE(tree.IsOpen());
    EXPECT_EQ(tree.GetOpenFault().error, c.error) << c.name;
    EXPECT_EQ(tree.GetOpenFault().nOffset, c.nOffset) << c.name;
    // Counted before MakeResultFileName is called, so that the single box belongs to Open.
    EXPECT_EQ(boxes.Boxes().size(), 1u) << c.name;
    // A refused file is left byte for byte as it was, neither repaired nor replaced by a new tree.
    EXPECT_EQ(Bytes(Music("TAPE__.SFM")), b) << c.name;
    // A tree that cannot be read gives an empty name, the same answer as a full tree.
    EXPECT_STREQ(MakeResultFileName(root.c_str(), TRUE), "") << c.name;
  }
}

TEST_F(AudioTreeTest, DeleteAudioTreeRemovesEveryFileOfTheTree)
{
  std::string root = MakeRoot();
  std::string first = Music("TAPE__01.WAV");
  Wave(first);
  ASSERT_TRUE(RegisterProcessResult(root.c_str(), first.c_str(), HISTORY_REVERSE, nullptr, TRUE, nullptr));
  // A wave whose name does not belong to the tree, which has to survive.
  Wave(Music("OTHER.WAV"));
  DeleteAudioTree(GetSfmPath(root.c_str()));
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(dir / "music")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"OTHER.WAV"});
}

TEST_F(AudioTreeTest, UndoFilesAndReplaceFile)
{
  // The extension after the last dot of the name is replaced, or added if there is none. The dot
  // in the folder /a.b is ignored.
  EXPECT_STREQ(MakeUndoFileName("/a.b/SONG.WAV"), "/a.b/SONG.und");
  EXPECT_STREQ(MakeUndoFileName("/a.b/NAME"), "/a.b/NAME.und");

  std::string doc = Music("SONG.WAV");
  Put(doc, {1, 2, 3});
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(CreateUndoFile(doc.c_str(), doc.c_str()), 0);
  // The document now differs from its undo file, so the check after the No can tell the kept
  // content from a new copy.
  Put(doc, {4, 5});
  boxes.Answer(IDNO);
  EXPECT_EQ(CreateUndoFile(doc.c_str(), doc.c_str()), 1);
  EXPECT_EQ(boxes.LastText(), "The undo file already exists. Proceed?");
  EXPECT_EQ(Bytes(Music("SONG.und")), (std::vector<uint8_t>{1, 2, 3}));
  // Both undo functions return 0 when done and 1 when refused or impossible. Here the document
  // goes from 4, 5 back to 1, 2, 3.
  EXPECT_EQ(OpenUndoFile(doc.c_str(), doc.c_str()), 0);
  EXPECT_EQ(Bytes(doc), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(OpenUndoFile(Music("NONE.WAV").c_str(), doc.c_str()), 1);
  EXPECT_EQ(boxes.LastText(), "The undo file does not exist.");

  // A failed replacement keeps the destination; a successful one moves the file over it.
  Put(Music("TO.WAV"), {9});
  EXPECT_FALSE(ReplaceFile(Music("MISSING.WAV").c_str(), Music("TO.WAV").c_str()));
  EXPECT_EQ(Bytes(Music("TO.WAV")), std::vector<uint8_t>{9});
  // Taken after the failed attempt, so the next check says only that a successful replacement
  // shows no box.
  size_t nBoxes = boxes.Boxes().size();
  EXPECT_TRUE(ReplaceFile(doc.c_str(), Music("TO.WAV").c_str()));
  EXPECT_EQ(boxes.Boxes().size(), nBoxes);
  EXPECT_EQ(Bytes(Music("TO.WAV")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(std::filesystem::exists(doc));
}

}  // namespace

// The tree's picture: names indented by depth and joined by the glyph codes (129 vertical line, 130
// branch, 131 last branch, 135 horizontal line; 132/133 a rating sign).
TEST_F(AudioTreeTest, TreeLinesJoinChildrenToTheirParents)
{
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(Music("SONG__00.WAV").c_str()), TreeOpenResult::Ok);
  tree.AddEntry(1, 0);
  // Entry 3 is added before entry 2, yet 2 is listed first: lines go depth first, so a child
  // follows its parent before the parent's next sibling.
  tree.AddEntry(3, 0);
  tree.AddEntry(2, 1);
  std::vector<std::string> lines;
  std::vector<int> entries;
  EXPECT_EQ(tree.BuildTreeLines(lines, entries, 2, 1), 4);
  // The vertical line before SONG__02 is there because its parent SONG__01 has a later sibling,
  // SONG__03, to be joined further down.
  EXPECT_EQ(lines, (std::vector<std::string>{" SONG__00", " \x82\x87SONG__01", " \x81 \x83\x87SONG__02",
                                             " \x83\x87SONG__03"}));
  EXPECT_EQ(entries, (std::vector<int>{0, 1, 2, 3}));

  // A deleted entry with children shows " (D)" and no rating; a rating of 3 shows three signs, a
  // fourth press clears it.
  tree.CycleRating(1);
  ASSERT_EQ(tree.DeleteEntry(1), 2);
  for (int i = 0; i < 3; ++i) tree.CycleRating(3);
  // The filled vectors are passed again and the positions still match, so the lines are built
  // afresh and not appended.
  tree.BuildTreeLines(lines, entries, 2, 1);
  EXPECT_EQ(lines[1], " \x82\x87SONG__01 (D)");
  EXPECT_EQ(lines[3], " \x83\x87SONG__03 \x84\x85\x84\x85\x84\x85");
  tree.CycleRating(3);
  tree.BuildTreeLines(lines, entries, 2, 1);
  EXPECT_EQ(lines[3], " \x83\x87SONG__03");
  tree.Close();
}

TEST_F(AudioTreeTest, TreeLinesOfAChainOfNinetyNineGenerations)
{
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(Music("SONG__00.WAV").c_str()), TreeOpenResult::Ok);
  // Each entry is the sole child of the one before, the deepest tree that 100 entries allow.
  for (int k = 1; k < TREE_ENTRY_COUNT; ++k) tree.AddEntry(k, k - 1);
  tree.CycleRating(99);
  std::vector<std::string> lines;
  std::vector<int> entries;
  ASSERT_EQ(tree.BuildTreeLines(lines, entries, 2, 1), 100);
  // Each line: the last branch under its parent's name, then the name, whole at any depth.
  for (int k = 1; k < TREE_ENTRY_COUNT; ++k) {
    // Entry 1 has 1 space before its glyphs and entry 99 has 197. No vertical lines appear,
    // because no entry in the chain has a later sibling.
    std::string expected = std::string(size_t(2 * k - 1), ' ') + "\x83\x87" + "SONG__" + char('0' + k / 10) +
                           char('0' + k % 10) + (k == 99 ? " \x84\x85" : "");
    EXPECT_EQ(lines[size_t(k)], expected) << k;
  }
  // That is 210 characters: 199 for the spaces and two glyphs, 8 for the name, and 3 for the space
  // and the two codes of one rating sign.
  EXPECT_EQ(lines.back().size(), 1u + 2 * 99 + 8 + 3);
  tree.Close();
}
