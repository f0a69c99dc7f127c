// Damaged files of the program folder and beside the audio, met through the commands that read them:
// each says so once and names the file (its full path, so the user can find it), and stays as it was.
// A program folder that may not be written names the folder and the cause when the program ends.
#include "ProgramTestSupport.h"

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
};

TEST_F(DamagedSettingsTest, DamagedFilesReadByACommandAreNamed)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 20000);
  WriteWav(Path("B.WAV"), 1, 20000);
  ASSERT_NE(Open(Path("B.WAV")), nullptr);
  CWaveWnd* pA = Open(Path("A.WAV"));
  ASSERT_NE(pA, nullptr);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  const std::string garbage = "not what it should be";
  const struct {
    const char* what;
    std::string path;
    UINT nID;
    std::string text;  // the box's text, or the start of it when it goes on with details
  } rows[] = {
    {"information file", Path("A.INF"), ID_FILE_INFO,
     "The information file " + Path("A.INF") + " is damaged: it cannot be shown, and it is kept as it is."},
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
    WriteText(row.path, garbage);
    ClickCaption(pA);
    ASSERT_EQ(Active(), pA);
    COrvaMessageBoxScript boxes;
    EXPECT_EQ(ChooseCommand(row.nID), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    EXPECT_EQ(boxes.LastText().substr(0, row.text.size()), row.text) << boxes.LastText();
    EXPECT_EQ(boxes.LastText().find("//"), std::string::npos) << boxes.LastText();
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
