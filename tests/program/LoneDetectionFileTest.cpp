// A detection file opened from the menu without a wave file of its name, beside a stereo file.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "resources/resource.h"
#include "windows/ChartInfoDlg.h"
#include "windows/FilePrompts.h"
#include "shell/ButtonBar.h"
#include "windows/BinaryWnd.h"

using namespace program_test;

namespace {

class LoneDetectionFileTest : public ProgramTest {};

const int kGoToTimeDialog = 271;

}  // namespace

// Rows 1 and 2 only, whatever other bits the file holds; times at 11025 samples a second; the bar's
// channel buttons change neither its rows nor the stereo file's view.
TEST_F(LoneDetectionFileTest, ShowsTwoRowsAtTheDefaultRateAndKeepsThemOnTheChannelButtons)
{
  StartEmpty();
  WriteWav(Path("STEREO.WAV"), 2, 40000);
  CWaveWnd* pStereo = Open(Path("STEREO.WAV"));
  ASSERT_TRUE(pStereo);
  {
    std::vector<BYTE> flags(22050, 0);
    for (size_t i = 1000; i < 1010; ++i) flags[i] = 0x02 | 0x08 | 0x40;
    CDetFile det;
    ASSERT_TRUE(det.Open(Path("LONE.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    ASSERT_EQ(det.Write(flags.data(), int(flags.size())), int(flags.size()));
  }
  const uint64_t lone = HashOf(Path("LONE.DET")), stereo = HashOf(Path("STEREO.WAV"));
  CDialogScript open;
  open.Then(IDD_OPEN_BUTTONS, [](HWND hButtons) {
    CDialogScript::SetText(::GetParent(hButtons), edt1, "LONE.DET");
    CDialogScript::Press(::GetParent(hButtons), IDOK);
  });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
  ASSERT_TRUE(open.Finished());
  auto* pLone = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("LONE.DET").c_str()));
  ASSERT_TRUE(pLone);
  ASSERT_EQ(Active(), pLone);
  auto rows = [&] {
    std::vector<int> bits;
    for (int j = 0; j < pLone->GetRowCount(); ++j) bits.push_back(pLone->GetRowBit(j));
    return bits;
  };
  EXPECT_EQ(rows(), (std::vector<int>{1, 2}));

  // G, 1.2 s: the cursor at 1.2 x 11025 and the info bar reading 1.200.
  CDialogScript go;
  go.Then(kGoToTimeDialog, [](HWND hDlg) {
    CDialogScript::SetText(hDlg, 1116, "1.2");
    CDialogScript::Press(hDlg, IDOK);
  });
  Keys({'G'});
  ASSERT_TRUE(go.Finished());
  EXPECT_EQ(pLone->GetCursor(), 13230);
  ASSERT_NE(pLone->GetInfoBar(), nullptr);
  EXPECT_EQ(CDialogScript::GetText(pLone->GetInfoBar()->m_hWnd, 101), "1.200");

  HWND hBar = Frame()->GetButtonBar()->m_hWnd;
  for (int nButton : {110, 111, 110}) {
    POINT p = OrvaClientCenter(::GetDlgItem(hBar, nButton));
    OrvaClick(p.x, p.y);
    Pump();
    EXPECT_EQ(rows(), (std::vector<int>{1, 2})) << nButton;
    EXPECT_EQ(pLone->GetChannelView(), 0);
  }
  EXPECT_EQ(pStereo->GetChannelView(), 0);
  EXPECT_EQ(HashOf(Path("LONE.DET")), lone);
  EXPECT_EQ(HashOf(Path("STEREO.WAV")), stereo);
}
