// Damaged files of the program folder and beside the audio, met through the commands that read them:
// each says so once and names the file (its full path, so the user can find it), and stays as it was.
// A program folder that may not be written names the folder and the cause when the program ends.
#include "ProgramTestSupport.h"

#include "filerecords/InfoFile.h"
#include "platform/user/MessageBox.h"
#include "tests/support/FileFaults.h"

using namespace program_test;

namespace {

class DamagedSettingsTest : public ProgramTest {
 protected:
  std::string Home() const { return (dir / "home").string(); }
  static void WriteText(const std::string& path, const std::string& text)
  {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A.WAV and B.WAV open in rows, A active; NULL when one does not open.
  CWaveWnd* OpenTwoTiled()
  {
    WriteWav(Path("A.WAV"), 1, 20000);
    WriteWav(Path("B.WAV"), 1, 20000);
    if (!Open(Path("B.WAV"))) return nullptr;
    CWaveWnd* pA = Open(Path("A.WAV"));
    if (pA) ChooseCommand(ID_WINDOW_TILE_ROWS);
    return pA;
  }
};

TEST_F(DamagedSettingsTest, DamagedFilesReadByACommandAreNamed)
{
  StartEmpty();
  CWaveWnd* pA = OpenTwoTiled();
  ASSERT_NE(pA, nullptr);
  const std::string garbage = "not what it should be";
  // A whole record whose rate no sound file has.
  CInfoFile record;
  record.SetI32(INFO_RATE, -1688047295);
  ASSERT_TRUE(record.Write(Path("record.INF").c_str()));
  const std::vector<uint8_t> recordBytes = ReadBytes(Path("record.INF"));
  const struct {
    const char* what;
    std::string path;
    UINT nID;
    std::string text;        // the box's text, or the start of it when it goes on with details
    std::string bytes = "";  // the damaged file (garbage when empty)
  } rows[] = {
    {"information file", Path("A.INF"), ID_FILE_INFO,
     "The information file " + Path("A.INF") + " is damaged: it cannot be shown, and it is kept as it is."},
    {"information file with a random rate", Path("A.INF"), ID_FILE_INFO,
     "The information file " + Path("A.INF") + " is damaged: it cannot be shown, and it is kept as it is.",
     std::string(recordBytes.begin(), recordBytes.end())},
    {"noiseprint library", Home() + "/orvawin.npl", ID_RESTORE_NOISEPRINT,
     "The noiseprint library " + Home() +
       "/orvawin.npl is damaged; only the noiseprints before the damage were loaded."},
    {"spectral view settings", Home() + "/orvawin.svs", ID_TOOLBOX_SPECTRAL_VIEW,
     "The spectral view settings file " + Home() + "/orvawin.svs is damaged: its settings are not used."},
    {"filter store", Home() + "/orvawin.fbd", ID_RESTORE_FILTER_BUILDER,
     "The filter store " + Home() + "/orvawin.fbd is damaged (it ends too early). It is kept as " + Home() +
       "/orvawin.fbd.bak; the filters start anew."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteText(row.path, row.bytes.empty() ? garbage : row.bytes);
    ClickCaption(pA);
    ASSERT_EQ(Active(), pA);
    COrvaMessageBoxScript boxes;
    EXPECT_EQ(ChooseCommand(row.nID), 0);
    // The box alone: no dialog shows a record built from the file.
    EXPECT_TRUE(DialogWatch::seen.empty() || row.nID != ID_FILE_INFO);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText().substr(0, row.text.size()), row.text) << boxes.LastText();
    EXPECT_EQ(boxes.LastText().find("//"), std::string::npos) << boxes.LastText();
  }
}

// A damaged library is kept beside as ".bak", and its message says so, before anything is written in
// its place: the user's only copy of what the damage left is never rewritten.
TEST_F(DamagedSettingsTest, DamagedLibrariesAreKeptAsBackupsBeforeTheyAreRewritten)
{
  StartEmpty();
  CWaveWnd* pA = OpenTwoTiled();
  ASSERT_NE(pA, nullptr);
  const std::string garbage = "not what it should be";
  const struct {
    const char* what;
    std::string path;
    UINT nID;  // the command whose dialog reads the library
  } rows[] = {
    {"noiseprint library", Home() + "/orvawin.npl", ID_RESTORE_NOISEPRINT},
    {"color schemes", Home() + "/orvawin.clr", ID_OPTIONS_COLORS},
    {"filter store", Home() + "/orvawin.fbd", ID_RESTORE_FILTER_BUILDER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteText(row.path, garbage);
    std::filesystem::remove(row.path + ".bak");
    for (int nRound = 0; nRound < 2; ++nRound) {
      ClickCaption(pA);
      COrvaMessageBoxScript boxes;
      EXPECT_EQ(ChooseCommand(row.nID), 0);
      if (nRound == 0) {
        ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
        EXPECT_NE(boxes.LastText().find("It is kept as " + row.path + ".bak"), std::string::npos)
          << boxes.LastText();
      } else {
        // What is in its place now reads without a word.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
      }
      const std::vector<uint8_t> kept = ReadBytes(row.path + ".bak");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), garbage);
      const std::vector<uint8_t> written = ReadBytes(row.path);
      EXPECT_NE(std::string(written.begin(), written.end()), garbage);
    }
  }
}

// A damaged setup file at the start: the message names it, and the program starts with its own
// settings.
TEST_F(DamagedSettingsTest, ADamagedSetupFileIsNamedAtTheStart)
{
  std::filesystem::create_directories(Home());
  WriteText(Home() + "/orvawin.stp", std::string(5000, 'x'));
  COrvaMessageBoxScript boxes;
  ASSERT_TRUE(Start());
  Pump();
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.LastText(), "Incorrect setup/group file. Please delete it!\n" + Home() + "/orvawin.stp");
  EXPECT_EQ(ReadBytes(Home() + "/orvawin.stp").size(), 5000u);
}

// A program folder that turned write-protected: ending the program says which folder refused what,
// never a bare "Disk full.".
TEST_F(DamagedSettingsTest, AWriteProtectedProgramFolderIsNamedAtTheEnd)
{
  StartEmpty();
  Frame()->m_bAutoGroup = TRUE;
  WriteWav(Path("A.WAV"), 1, 20000);
  ASSERT_NE(Open(Path("A.WAV")), nullptr);
  OrvaFileFaults faults;
  faults.strRefuseNewFilesIn = Home();
  CFileFaults refused(faults);
  COrvaMessageBoxScript boxes;
  ChooseCommand(ID_FILE_EXIT);
  Pump();
  ASSERT_FALSE(boxes.Boxes().empty());
  for (const auto& box : boxes.Boxes()) {
    EXPECT_NE(box.text.find("Access is denied: the folder " + Home() + " is write-protected."),
              std::string::npos)
      << box.text;
    EXPECT_EQ(box.text.find("Disk full"), std::string::npos) << box.text;
  }
}

}  // namespace
