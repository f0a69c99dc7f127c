// Toolbox > Unpack from the menu with two windows open: the cuts the user keeps in Verify cuts
// decide where the pieces of the active window's file begin and end.
#include "ProgramTestSupport.h"

#include "dialogs/toolbox/UnpackDlg.h"
#include "dialogs/toolbox/VerifyCutsDlg.h"
#include "resources/resource.h"

#include <cmath>

using namespace program_test;

namespace {

const int kAlbumRate = 22050;

class UnpackCutsTest : public ProgramTest {
 protected:
  // Tones of 6 s with gaps of 1.5 s at 6, 13.5 and 21 s: three cuts, one in each gap.
  void OpenAlbum()
  {
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    WriteWav(Path("ALBUM.WAV"), 1, 16, kAlbumRate, int(28.5 * kAlbumRate), [](int f, int) {
      const double t = double(f) / kAlbumRate;
      const bool bGap = std::fmod(t, 7.5) >= 6;
      return bGap ? (f % 5) - 2 : int(8000 * std::sin(2 * M_PI * 330 * t));
    });
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    ASSERT_NE(Open(Path("ALBUM.WAV")), nullptr);
  }
};

// A cut number out of range is refused with the range message and the dialog stays; rejecting cut 2
// leaves cuts 1 and 3, which give three pieces that put the source together again, split in the
// first and the third gap.
TEST_F(UnpackCutsTest, RejectedCutJoinsTheTracksAroundIt)
{
  StartEmpty();
  OpenAlbum();
  const uint64_t other = HashOf(Path("OTHER.WAV"));
  std::vector<std::string> totals;
  CDialogScript script;
  script.Then(IDD_UNPACK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(IDD_VERIFY_CUTS,
          [&](HWND hDlg) {
            totals.push_back(CDialogScript::GetText(hDlg, 1090));
            CDialogScript::SetText(hDlg, 1091, "0");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_VERIFY_CUTS,
          [&](HWND hDlg) {
            CDialogScript::SetText(hDlg, 1091, "2");
            CDialogScript::Press(hDlg, 1095);
          })
    .Then(IDD_VERIFY_CUTS, [&](HWND hDlg) {
      totals.push_back(CDialogScript::GetText(hDlg, 1090));
      CDialogScript::Press(hDlg, IDOK);
    });
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_UNPACK, FALSE, FALSE), 0);
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "There is no cut with such number. Please enter an integer between 1 and 3.");
  EXPECT_EQ(totals, (std::vector<std::string>{"3", "2"}));

  const std::vector<uint8_t> source = DataOf(Path("ALBUM.WAV"));
  std::vector<uint8_t> joined;
  std::vector<double> ends;
  for (const char* name : {"ALBUM-01.wav", "ALBUM-02.wav", "ALBUM-03.wav"}) {
    const std::vector<uint8_t> piece = DataOf(Path(name));
    joined.insert(joined.end(), piece.begin(), piece.end());
    ends.push_back(double(joined.size()) / 2 / kAlbumRate);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("ALBUM-04.wav")));
  EXPECT_TRUE(joined == source);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_GT(ends[0], 6.0);
  EXPECT_LT(ends[0], 7.5);
  EXPECT_GT(ends[1], 21.0);
  EXPECT_LT(ends[1], 22.5);
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
}

// Rejecting every cut ends Verify cuts with "No more cuts." and writes no piece.
TEST_F(UnpackCutsTest, RejectingEveryCutWritesNothing)
{
  StartEmpty();
  OpenAlbum();
  CDialogScript script;
  script.Then(IDD_UNPACK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(IDD_VERIFY_CUTS, [](HWND hDlg) {
    for (int n = 0; n < 3 && ::IsWindow(hDlg); ++n) ::SendDlgItemMessageA(hDlg, 1095, BM_CLICK, 0, 0);
  });
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_UNPACK, FALSE, FALSE), 0);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(boxes.LastText(), "No more cuts.");
  EXPECT_EQ(OrvaFindDialog(IDD_VERIFY_CUTS), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Path("ALBUM-01.wav")));
}

}  // namespace
