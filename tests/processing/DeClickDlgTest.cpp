// The DeClick forms driven through their controls: values out of their ranges are refused with
// their messages and the dialog stays; an "off" row keeps its factor; the sliders and lists follow
// the value tables; Test and DeClick switch between the forms through the pending return command.
#include "ProcessingTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/process/PendingCommand.h"

#include "platform/backends/AudioBackend.h"
#include "tests/support/WavFixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A picture of the dialog for looking at (in the temporary folder).
void SavePicture(HWND hDlg, int nTemplate)
{
  OrvaRunUntilIdle();
  const std::string path =
    (std::filesystem::temp_directory_path() / ("declick-" + std::to_string(nTemplate) + ".png")).string();
  OrvaSaveScreen(path.c_str());
}

int ListItem(HWND hDlg, int nID)
{
  return int(::SendDlgItemMessageA(hDlg, nID, CB_GETCURSEL, 0, 0));
}

}  // namespace

TEST_F(ProcessingTest, DeClickFormsCheckTheirValuesAndSwitchThroughThePendingCommand)
{
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 44100);
  ASSERT_NE(StartOn(source), nullptr);
  COrvaMessageBoxScript boxes;

  struct {
    int nID;
    const char* text;
    const char* message;
  } refused[] = {
    {102, "5.01", "The smoothing factor must be in the range <0,5>."},
    {102, "x", "The smoothing factor must be in the range <0,5>."},
    {103, "2.99", "Bad value for threshold parameter.\nIt has to be in <3,10> range."},
    {110, "2.5", "Bad value for postfiltering factor.\nIt has to be in <0,2> range."},
    {104, "0",
     "Bad value for maximum length of detection alarms.\nIt has to be an integer in <1,100> range."},
    {104, "101",
     "Bad value for maximum length of detection alarms.\nIt has to be an integer in <1,100> range."},
  };
  CDialogScript script;
  script.Then(IDD_DECLICK, [&](HWND hDlg) {
    SavePicture(hDlg, IDD_DECLICK);
    for (const auto& c : refused) {
      const std::string kept = CDialogScript::GetText(hDlg, c.nID);
      CDialogScript::SetText(hDlg, c.nID, c.text);
      Click(hDlg, 1274);
      EXPECT_EQ(boxes.LastText(), c.message) << c.nID << " " << c.text;
      EXPECT_NE(OrvaFindDialog(IDD_DECLICK), nullptr);
      CDialogScript::SetText(hDlg, c.nID, kept);
    }
    // The ends of the ranges pass; smoothing switched off keeps its factor.
    CDialogScript::SetText(hDlg, 102, "5");
    CDialogScript::SetText(hDlg, 103, "3");
    CDialogScript::SetText(hDlg, 104, "100");
    Click(hDlg, 1100);
    EXPECT_EQ(CDialogScript::GetText(hDlg, 102), "0");
    EXPECT_EQ(ListItem(hDlg, 1025), 0);
    CDialogScript::Press(hDlg, 1274);
  });
  script.Then(IDD_DECLICK_TEST, [&](HWND hDlg) {
    SavePicture(hDlg, IDD_DECLICK_TEST);
    EXPECT_EQ(CPendingCommand::Get(), ID_RESTORE_DECLICK);
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1100), BST_UNCHECKED);
    Click(hDlg, 1100);
    EXPECT_EQ(CDialogScript::GetText(hDlg, 102), "5");
    // Slider position 25 lies halfway between the anchors 0.01 and 0.05: "normal".
    ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 25), LPARAM(::GetDlgItem(hDlg, 1096)));
    EXPECT_EQ(CDialogScript::GetText(hDlg, 102), "0.03");
    EXPECT_EQ(ListItem(hDlg, 1025), 3);
    ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), LPARAM(::GetDlgItem(hDlg, 1096)));
    EXPECT_EQ(CDialogScript::GetText(hDlg, 102), "0");
    EXPECT_EQ(ListItem(hDlg, 1025), 1);
    // "very large" postfiltering is the table's entry at position 50.
    ::SendDlgItemMessageA(hDlg, 1026, CB_SETCURSEL, 5, 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(1026, CBN_SELCHANGE), LPARAM(::GetDlgItem(hDlg, 1026)));
    EXPECT_EQ(CDialogScript::GetText(hDlg, 110), "0.4");
    CDialogScript::Press(hDlg, IDOK);
  });
  // Close in the test form brings the DeClick form back through the pending command.
  script.Then(IDD_DECLICK, [&](HWND hDlg) {
    EXPECT_EQ(CPendingCommand::Get(), -1);
    EXPECT_EQ(CDialogScript::GetText(hDlg, 104), "100");
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(ID_RESTORE_DECLICK);
  for (int i = 0; i < 200 && !script.Finished(); ++i) OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished());
  const CDeClickParams& params = Frame()->GetDeClickParams();
  EXPECT_FLOAT_EQ(params.m_fSmoothing, 0.0f);
  EXPECT_FALSE(params.m_bSmoothingOff);
  EXPECT_FLOAT_EQ(params.m_fThreshold, 3.0f);
  EXPECT_FLOAT_EQ(params.m_fPostFilterThreshold, 0.4f);
  EXPECT_EQ(params.m_nMaxAlarmLength, 100);
  EXPECT_EQ(CPendingCommand::Get(), -1);
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
}

// The range radios by the window's scope, its block and the destination's format.
TEST_F(ProcessingTest, DeClickRangeRadiosFollowTheBlockAndTheDestinationFormat)
{
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 44100);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  struct {
    int nScope;
    BOOL bBlock;
    BOOL bOtherFormat;
    int nChecked;
    BOOL bWindowEnabled, bBlockEnabled;
  } cases[] = {
    {2, FALSE, FALSE, IDC_RANGE_WINDOW, TRUE, FALSE},
    {1, FALSE, FALSE, IDC_RANGE_WINDOW, TRUE, FALSE},
    {0, TRUE, FALSE, IDC_RANGE_BLOCK, TRUE, TRUE},  // a block makes the scope Block
    {1, FALSE, TRUE, IDC_RANGE_ALL, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    pWave->m_nRunScope = c.nScope;
    if (c.bBlock)
      pWave->SetBlock(1000, 20000, Redraw::yes);
    else
      pWave->SetBlock(0, 0, Redraw::yes);
    if (c.bOtherFormat) WriteWav(Path("other.wav"), 1, 100);
    if (c.bOtherFormat) Frame()->OpenFile(Path("other.wav").c_str(), FALSE);
    if (c.bOtherFormat) {
      auto* pOther = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("other.wav").c_str()));
      ASSERT_NE(pOther, nullptr);
      Frame()->SetDestinationWnd(pOther);
      Frame()->SetSourceWnd(pWave);
    }
    CDialogScript script;
    script.Then(IDD_DECLICK, [&](HWND hDlg) {
      EXPECT_EQ(::IsDlgButtonChecked(hDlg, c.nChecked), BST_CHECKED) << c.nScope;
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RANGE_WINDOW)), c.bWindowEnabled) << c.nScope;
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RANGE_BLOCK)), c.bBlockEnabled) << c.nScope;
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(ID_RESTORE_DECLICK);
    EXPECT_TRUE(script.Finished()) << c.nScope;
  }
}

// The ReTouch form: a range that is not available is disabled (Window chosen when neither Block nor
// Auto is), a chosen range becomes the window's block, and a bad alarm length falls back to the
// default with its message.
TEST_F(ProcessingTest, ReTouchFormOffersTheRangesThatExist)
{
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 44100);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  CDeClickParams params;
  params.m_nMaxAlarmLength = 30;
  int nScope = 0;
  float fSeconds = 1.0f;
  COrvaMessageBoxScript boxes;
  for (BOOL bBlock : {FALSE, TRUE}) {
    CReTouchRanges ranges;
    ranges.first[1] = 0;
    ranges.last[1] = 9000;
    if (bBlock) {
      ranges.first[2] = 1000;
      ranges.last[2] = 3002;
    }
    CDeClickDlg dialog(&params, pWave, 2, &nScope, !bBlock, &fSeconds, nullptr, nullptr, nullptr, nullptr,
                       &ranges);
    CDialogScript script;
    script.Then(IDD_RETOUCH, [&](HWND hDlg) {
      if (bBlock) SavePicture(hDlg, IDD_RETOUCH);
      EXPECT_EQ(::IsDlgButtonChecked(hDlg, bBlock ? IDC_RANGE_BLOCK : IDC_RANGE_WINDOW), BST_CHECKED);
      EXPECT_EQ(bool(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RANGE_BLOCK))), bool(bBlock));
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RANGE_AUTO)));
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_DECLICK_CHANGE)));
      CDialogScript::SetText(hDlg, IDC_DECLICK_ALARM, "0");
      Click(hDlg, IDC_RANGE_WINDOW);
      EXPECT_EQ(boxes.LastText(),
                "Bad value for maximum length of detection alarms.\nIt will be set to default value of 60.");
      EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_DECLICK_ALARM), "60");
      EXPECT_EQ(pWave->GetBlockStart(), 0);
      EXPECT_EQ(pWave->GetBlockEnd(), 9000);
      CDialogScript::Press(hDlg, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(ranges.nChosenFirst, 0);
    EXPECT_EQ(ranges.nChosenLast, 9000);
    EXPECT_EQ(nScope, 1);
    EXPECT_EQ(params.m_nMaxAlarmLength, 60);
  }
}

// Test DeClick off line: every Play result plays the processed stretch, the second as the first (an
// unchanged setting skips the processing, not the playing); Play source plays the source's stretch.
TEST_F(ProcessingTest, TestRunPlaysTheResultAtEveryPress)
{
  const std::string source = Path("take.wav");
  ClickedStereo take(source, 44100);
  const std::string other = Path("other.wav");
  WriteWav(other, 1, 44100);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  ASSERT_NE(Frame()->OpenFile(other.c_str(), FALSE), nullptr);
  pWave->MDIActivate();
  Frame()->SetSourceWnd(pWave);
  pWave->SetCursor(20000, CursorMove::redraw | CursorMove::ensureVisible);
  OrvaRunUntilIdle();
  const std::string out = Path("played.wav");
  // The file device appends every play to one file: a play is the data after the previous ones.
  // Half a second around the cursor, both ends played: 22051 frames of 4 bytes.
  const size_t stretch = size_t(44100 / 2 + 1) * 4;
  size_t mark = 0;
  auto played = [&] { return DataOf(out).size() >= mark + stretch; };
  std::vector<std::vector<uint8_t>> plays;
  auto next = [&] {
    const std::vector<uint8_t> all = DataOf(out);
    plays.emplace_back(all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end());
    mark = all.size();
  };
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50)); };
  CDialogScript script;
  script
    .Then(IDD_DECLICK_TEST,
          [](HWND hDlg) {
            if (::IsDlgButtonChecked(hDlg, 1341) == BST_CHECKED) Click(hDlg, 1341);
            CDialogScript::SetText(hDlg, 4001, "0.5");
            CDialogScript::Press(hDlg, 1102);
          })
    .Then(
      IDD_DECLICK_TEST,
      [&](HWND hDlg) {
        next();
        pause();
        CDialogScript::Press(hDlg, 1102);
      },
      played)
    .Then(
      IDD_DECLICK_TEST,
      [&](HWND hDlg) {
        next();
        pause();
        CDialogScript::Press(hDlg, 1099);
      },
      played)
    .Then(
      IDD_DECLICK_TEST,
      [&](HWND hDlg) {
        next();
        CDialogScript::Press(hDlg, IDOK);
      },
      played);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + out).c_str()));
  Key(VK_F2, TRUE);
  for (int i = 0; i < 200 && !script.Finished(); ++i) OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_EQ(plays.size(), 3u);
  const std::vector<uint8_t> bytes = ReadBytes(source);
  const std::vector<uint8_t> sourceStretch(bytes.begin() + 44 + (20000 - 11025) * 4,
                                           bytes.begin() + 44 + (20000 + 11025 + 1) * 4);
  EXPECT_EQ(plays[0].size(), stretch);
  EXPECT_NE(plays[0], sourceStretch);
  EXPECT_EQ(plays[1], plays[0]);
  EXPECT_EQ(plays[2], sourceStretch);
}
