// What the tools offer at a first start, with no setup file from an earlier run.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "resources/resource.h"

#include <filesystem>

using namespace program_test;

namespace {

// Opens the DeClick dialog in a freshly started program, copies the state of its controls into a
// local record while the dialog is up, cancels it, and only then compares the record with the
// expected defaults and the two sound files with their earlier hashes.
class FirstStartSettingsTest : public ProgramTest {};

// Restore > DeClick opens on music, normal smoothing and a post-filter of 0.2.
TEST_F(FirstStartSettingsTest, DeClickOpensOnMusicWithNormalSmoothingAndPostfiltering)
{
  StartEmpty();
  // Checked after the start, since values read from a saved setup would hide the built-in ones.
  ASSERT_FALSE(std::filesystem::exists(Path("home/orvawin.stp")));
  auto [a, b] = OpenTwo("A.WAV", 1, "B.WAV", 2, 8000);
  ASSERT_TRUE(a && b);
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
  struct Shown {
    bool bMusic, bSpeech, bSmoothing, bPostFiltering;
    std::string smoothing, postFiltering;
    int nSmoothingItem, nPostFilteringItem;
  } shown{};
  CDialogScript script;
  // Queued before the command is chosen, so that the handler is waiting when the dialog appears.
  script.Then(IDD_DECLICK, [&](HWND hDlg) {
    shown.bMusic = ::IsDlgButtonChecked(hDlg, IDC_DECLICK_MUSIC) == BST_CHECKED;
    shown.bSpeech = ::IsDlgButtonChecked(hDlg, IDC_DECLICK_SPEECH) == BST_CHECKED;
    shown.bSmoothing = ::IsDlgButtonChecked(hDlg, 1100) == BST_CHECKED;
    shown.bPostFiltering = ::IsDlgButtonChecked(hDlg, 1101) == BST_CHECKED;
    shown.smoothing = CDialogScript::GetText(hDlg, 102);
    shown.postFiltering = CDialogScript::GetText(hDlg, 110);
    // CB_GETCURSEL counts from 0, so the 3 expected below is the fourth entry; with nothing
    // selected it gives -1.
    shown.nSmoothingItem = int(::SendDlgItemMessageA(hDlg, 1025, CB_GETCURSEL, 0, 0));
    shown.nPostFilteringItem = int(::SendDlgItemMessageA(hDlg, 1026, CB_GETCURSEL, 0, 0));
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  ChooseCommand(ID_RESTORE_DECLICK, FALSE, FALSE);
  Pump();
  // Without this stop, a dialog that never came up would leave the zeroed record to be compared.
  ASSERT_TRUE(script.Finished());
  EXPECT_TRUE(shown.bMusic);
  EXPECT_FALSE(shown.bSpeech);
  EXPECT_TRUE(shown.bSmoothing);
  EXPECT_EQ(shown.smoothing, "0.05");
  EXPECT_EQ(shown.nSmoothingItem, 3);  // "normal"
  EXPECT_TRUE(shown.bPostFiltering);
  EXPECT_EQ(shown.postFiltering, "0.2");
  EXPECT_EQ(shown.nPostFilteringItem, 3);  // "normal"
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

}  // namespace
