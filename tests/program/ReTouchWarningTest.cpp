// Restore > ReTouch checks the detection file before it runs: marked runs longer than the alarm
// length the run is given are announced as interpolated whole (Cancel stops), blocks marked by hand longer
// than 1500 frames are refused, and the large-block choices follow the blocks found.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"

#include <filesystem>

using namespace program_test;

namespace {

const char* const kTrimmedText =
  "Some of the marked blocks (bit no. 1 or 3) are longer than the declared maximum length of detection "
  "alarms. If you proceed, each of them up to 1024 samples long will be interpolated as a whole from the "
  "sound around it, keeping what it still carries of that sound; longer ones will be trimmed.";

class ReTouchWarningTest : public ProgramTest {
 protected:
  // A.WAV and B.WAV open, A active; the default result RENOV.WAV a copy of A, and RENOV.DET marking
  // nRun frames from 3000 with the mark (repaired samples, or a block marked by hand), both open in
  // their windows.
  void StartWithMarkedRun(int nRun, BYTE mark = 0x02)
  {
    StartEmpty();
    std::tie(a, b) = OpenTwo("A.WAV", 1, "B.WAV", 1, 8000);
    ASSERT_TRUE(a && b);
    std::filesystem::copy_file(Path("A.WAV"), Path("RENOV.WAV"));
    std::vector<BYTE> marks(8000, 0);
    std::fill_n(marks.begin() + 3000, nRun, mark);
    CDetFile det;
    ASSERT_TRUE(det.Open(Path("RENOV.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    ASSERT_EQ(det.Write(marks.data(), int(marks.size())), int(marks.size()));
    det.Close();
    ASSERT_NE(Open(Path("RENOV.WAV")), nullptr);
    ASSERT_NE(Frame()->OpenFile(Path("RENOV.DET").c_str(), TRUE), nullptr);
    ClickCaption(a);
    ASSERT_EQ(Active(), a);
  }
  // The large-block radios Both, Left, Right, None: "+" or "-" for enabled, then for checked.
  static std::string LargeBlockChoices(HWND hDlg)
  {
    std::string s;
    for (int nID : {IDC_LARGE_BOTH, IDC_LARGE_LEFT, IDC_LARGE_RIGHT, IDC_LARGE_NONE}) {
      if (!s.empty()) s += ' ';
      s += ::IsWindowEnabled(::GetDlgItem(hDlg, nID)) ? '+' : '-';
      s += ::IsDlgButtonChecked(hDlg, nID) == BST_CHECKED ? '+' : '-';
    }
    return s;
  }
  CWaveWnd* a = nullptr;
  CWaveWnd* b = nullptr;
};

// A block marked by hand longer than 1500 frames is refused after Process and nothing is written.
TEST_F(ReTouchWarningTest, HandMarkedBlockOverTheMaximumIsRefused)
{
  StartWithMarkedRun(1600, 0x04);
  const uint64_t hashResult = HashOf(Path("RENOV.WAV"));
  std::string largeBlocks;
  CDialogScript script;
  script.Then(IDD_RETOUCH, [&](HWND hDlg) {
    ::SendMessageA(::GetDlgItem(hDlg, IDC_RANGE_ALL), BM_CLICK, 0, 0);
    largeBlocks = LargeBlockChoices(hDlg);
    CDialogScript::Press(hDlg, IDOK);
  });
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);  // RENOV.WAV may be overwritten
  ChooseCommand(ID_RESTORE_RETOUCH, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(script.Finished()) << boxes.LastText();
  // The whole file: Both is not offered, Left is checked.
  EXPECT_EQ(largeBlocks, "-- ++ +- +-");
  EXPECT_EQ(
    boxes.LastText(),
    "Some of the blocks selected in the manual editing mode (bits no 2/4) are too large - the maximum "
    "allowable size of such blocks is 1500.");
  EXPECT_EQ(HashOf(Path("RENOV.WAV")), hashResult);
}

struct TrimCase {
  int nRun;           // frames marked
  const char* alarm;  // the alarm length typed
  bool bWarned;
  friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.nRun << " marked, alarm " << c.alarm; }
};

class TrimWarningTest : public ReTouchWarningTest, public testing::WithParamInterface<TrimCase> {};

// The whole file is chosen and the alarm length typed after the dialog came up, then Process; the
// warning is answered with Cancel, which leaves the result as it was.
TEST_P(TrimWarningTest, FollowsTheAlarmLengthTheRunUses)
{
  const TrimCase& c = GetParam();
  StartWithMarkedRun(c.nRun);
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
  const uint64_t hashResult = HashOf(Path("RENOV.WAV"));
  CDialogScript script;
  std::string largeBlocks;
  script.Then(IDD_RETOUCH, [&](HWND hDlg) {
    ::SendMessageA(::GetDlgItem(hDlg, IDC_RANGE_ALL), BM_CLICK, 0, 0);
    largeBlocks = LargeBlockChoices(hDlg);
    CDialogScript::SetText(hDlg, IDC_DECLICK_ALARM, c.alarm);
    CDialogScript::Press(hDlg, IDOK);
  });
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);  // RENOV.WAV may be overwritten
  boxes.Answer(IDCANCEL);
  EXPECT_EQ(ChooseCommand(ID_RESTORE_RETOUCH, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(script.Finished()) << boxes.LastText();
  // No block marked by hand: "None" is the only large-block choice.
  EXPECT_EQ(largeBlocks, "-- -- -- ++");
  const auto warning = std::find_if(boxes.Boxes().begin(), boxes.Boxes().end(),
                                    [](const auto& box) { return box.text == kTrimmedText; });
  ASSERT_EQ(warning != boxes.Boxes().end(), c.bWarned) << boxes.LastText();
  if (c.bWarned) {
    EXPECT_EQ(warning->caption, "ORVA - Warning");
    EXPECT_EQ(warning->type & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(HashOf(Path("RENOV.WAV")), hashResult);
  } else {
    EXPECT_NE(HashOf(Path("RENOV.WAV")), hashResult);
  }
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

INSTANTIATE_TEST_SUITE_P(ReTouch, TrimWarningTest,
                         testing::Values(TrimCase{60, "50", true}, TrimCase{60, "80", false},
                                         TrimCase{45, "40", true}, TrimCase{100, "100", false}),
                         [](const testing::TestParamInfo<TrimCase>& info) {
                           return "Run" + std::to_string(info.param.nRun) + "Alarm" + info.param.alarm;
                         });

}  // namespace
