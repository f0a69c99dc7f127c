// The clip lamps of the audition dialogs as a user handles them: a press on a lit lamp let go
// outside it is no click, and the lamp stays lit and ready to be cleared.
#include "ProgramTestSupport.h"

#include "dialogs/conversions/TrimLengthDlg.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/SliderDrag.h"

using namespace program_test;

namespace {

class ClipLampTest : public ProgramTest {};

// Toolbox > Mix on line at +15 dB: the clip lamp lights; a press on it dragged off before the release
// leaves it lit and enabled, so that a click can still clear it.
TEST_F(ClipLampTest, APressDraggedOffTheLitMixLampLeavesItLitAndClickable)
{
  const int kMixDialog = 11104, kGain = 212, kClip = 1410, kOnline = 4005, kPlayResult = 4003;
  StartEmpty();
  WriteWav(Path("FIRST.WAV"), 2, 16, 22050, 22050 * 20,
           [](int f, int c) { return (f * 331 + c * 97) % 60000 - 30000; });
  WriteWav(Path("SECOND.WAV"), 2, 16, 22050, 22050 * 20, [](int f, int) { return (f * 17) % 50000 - 25000; });
  CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
  CWaveWnd* pSecond = Open(Path("SECOND.WAV"));
  ASSERT_TRUE(pFirst && pSecond);
  ClickToggle(pFirst, IDC_SOURCE_TOGGLE);
  ClickToggle(pSecond, IDC_DESTINATION_TOGGLE);
  const std::vector<uint64_t> hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  auto lit = [=] {
    HWND hDlg = OrvaFindDialog(kMixDialog);
    return hDlg && ::IsDlgButtonChecked(hDlg, kClip) == BST_CHECKED;
  };
  BOOL bLit = FALSE, bStillLit = FALSE, bStillEnabled = FALSE;
  CDialogScript script;
  script
    .Then(kMixDialog,
          [&](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, kOnline, TRUE);
            DragSlider(hDlg, kGain, 100);
            CDialogScript::Press(hDlg, kPlayResult);
          })
    .Then(
      kMixDialog,
      [&](HWND hDlg) {
        bLit = ::IsDlgButtonChecked(hDlg, kClip) == BST_CHECKED;
        HWND hLamp = ::GetDlgItem(hDlg, kClip);
        RECT rc;
        ::GetWindowRect(hLamp, &rc);
        const POINT on{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        OrvaInjectMouseButton(on.x, on.y, VK_LBUTTON, TRUE);
        OrvaRunUntilIdle();
        OrvaInjectMouseMove(rc.right + 30, on.y);
        OrvaInjectMouseButton(rc.right + 30, on.y, VK_LBUTTON, FALSE);
        OrvaRunUntilIdle();
        bStillLit = ::IsDlgButtonChecked(hDlg, kClip) == BST_CHECKED;
        bStillEnabled = ::IsWindowEnabled(hLamp);
        CDialogScript::Press(hDlg, kPlayResult);
      },
      CDialogScript::Within(lit))
    .Then(kMixDialog, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  EXPECT_EQ(ChooseCommand(ID_TOOLBOX_MIX, FALSE, FALSE) & (MF_GRAYED | MF_DISABLED), 0);
  EXPECT_TRUE(script.Finished());
  ASSERT_TRUE(bLit);
  EXPECT_TRUE(bStillLit);
  EXPECT_TRUE(bStillEnabled);
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]);
}

// Toolbox > Sample rate > Trim length: the large-change lamp shows the change typed, and a click on it
// changes nothing.
TEST_F(ClipLampTest, TheTrimLengthLampIgnoresClicks)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  const DWORD kRed = 0xFF0000;
  std::vector<BOOL> red;
  auto click = [&](HWND hLamp) {
    const POINT p = OrvaClientCenter(hLamp);
    OrvaClick(p.x, p.y);
    Pump();
    red.push_back(ScreenColours(hLamp).count(kRed) != 0);
  };
  CDialogScript script;
  script.Then(IDD_TRIM_LENGTH, [&](HWND hDlg) {
    Pump();
    HWND hLamp = ::GetDlgItem(hDlg, IDC_TRIM_LAMP);
    click(hLamp);
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "110");
    Pump();
    click(hLamp);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  EXPECT_EQ(ChooseCommand(ID_TOOLBOX_TRIM_LENGTH, FALSE, FALSE) & (MF_GRAYED | MF_DISABLED), 0);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(red, (std::vector<BOOL>{FALSE, TRUE}));
}

}  // namespace
