// A detection file beside a wave file whose name differs from it in case (take.DET beside take.wav):
// activating its window marks that wave window as the destination, as for take.DET beside take.WAV.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "windows/BinaryWnd.h"

using namespace program_test;

namespace {

class DetectionCompanionTest : public ProgramTest {
 protected:
  static std::string Title(CWnd* pWnd)
  {
    char text[300] = "";
    ::GetWindowTextA(pWnd->m_hWnd, text, sizeof text);
    const std::string s = text;
    return s.substr(s.find_last_of("/\\") + 1);
  }
};

}  // namespace

TEST_F(DetectionCompanionTest, ActivatingTheDetectionWindowMarksItsWaveWindowOfAnyCase)
{
  for (const char* wave : {"take.WAV", "take.wav"}) {
    SCOPED_TRACE(wave);
    if (bStarted) StopProgram();
    // Fresh settings: the workspace of the row before is not opened again.
    std::filesystem::remove_all(dir / "home");
    std::filesystem::create_directories(dir / "home");
    for (const char* name : {"take.WAV", "take.wav", "take.DET"}) std::filesystem::remove(Path(name));
    StartEmpty();
    WriteWav(Path(wave), 2, 30000);
    WriteWav(Path("SOURCE.WAV"), 2, 30000);
    WriteWav(Path("OTHER.WAV"), 2, 30000);
    {
      std::vector<BYTE> flags(30000, 0);
      CDetFile det;
      ASSERT_TRUE(det.Open(Path("take.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
      ASSERT_EQ(det.Write(flags.data(), int(flags.size())), int(flags.size()));
      det.Close();
    }
    // SOURCE.WAV the source, OTHER.WAV the destination, take's wave and detection windows beside.
    CWaveWnd* pSource = Open(Path("SOURCE.WAV"));
    CWaveWnd* pTake = Open(Path(wave));
    CWaveWnd* pOther = Open(Path("OTHER.WAV"));
    CChartWnd* pDet = Frame()->OpenFile(Path("take.DET").c_str(), TRUE);
    ASSERT_TRUE(pSource && pTake && pOther && pDet);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    if (Frame()->GetSourceWnd() != pSource) ClickToggle(pSource, IDC_SOURCE_TOGGLE);
    ClickToggle(pOther, IDC_DESTINATION_TOGGLE);
    ASSERT_EQ(Title(pSource), "SOURCE.WAV (Source)");
    ASSERT_EQ(Title(pOther), "OTHER.WAV (Destination)");
    ASSERT_EQ(Title(pTake), wave);
    ClickCaption(pDet);
    ASSERT_EQ(Active(), pDet);
    EXPECT_EQ(Title(pTake), std::string(wave) + " (Destination)");
    EXPECT_EQ(Title(pOther), "OTHER.WAV");
  }
}
