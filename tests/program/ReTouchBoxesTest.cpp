// Restore > ReTouch follows its own Smoothing and Postfiltering boxes: with both unticked every sample
// away from the marked runs goes out as read; with both ticked the sound around them is smoothed. The
// form used to leave the engine with DeClick's last choice of both.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "core/WaveFile.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"

#include <filesystem>

using namespace program_test;

namespace {

std::vector<SHORT> Samples(const std::string& path)
{
  CWaveFile file;
  std::vector<SHORT> v;
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return v;
  v.resize((size_t)file.GetLength() * file.Header().m_nChannels);
  v.resize((size_t)std::max(0, file.Read(v.data(), file.GetLength())) * file.Header().m_nChannels);
  return v;
}

constexpr int kRuns[6] = {2500, 3700, 5200, 6800, 8300, 9900};
constexpr int kRunLength = 12;

class ReTouchBoxesTest : public ProgramTest, public testing::WithParamInterface<bool> {};

// A.WAV (plucked guitar) and B.WAV open, A active; RENOV.DET marks six runs. ReTouch over the whole
// file with both boxes set as the case says, large blocks None.
TEST_P(ReTouchBoxesTest, SmoothingAndPostfilteringFollowTheBoxes)
{
  const bool bTicked = GetParam();
  StartEmpty();
  std::filesystem::copy_file(std::string(ORVA_SOURCE_DIR) + "/tests/restoration/data/guitar_chords.wav",
                             Path("A.WAV"));
  WriteWav(Path("B.WAV"), 1, 8000);
  CWaveWnd* a = Open(Path("A.WAV"));
  CWaveWnd* b = Open(Path("B.WAV"));
  ASSERT_TRUE(a && b);
  const std::vector<SHORT> source = Samples(Path("A.WAV"));
  ASSERT_EQ(source.size(), 12000u);
  std::filesystem::copy_file(Path("A.WAV"), Path("RENOV.WAV"));
  std::vector<BYTE> marks(source.size(), 0);
  for (int at : kRuns) std::fill_n(marks.begin() + at, kRunLength, BYTE(0x02));
  CDetFile det;
  ASSERT_TRUE(det.Open(Path("RENOV.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_EQ(det.Write(marks.data(), int(marks.size())), int(marks.size()));
  det.Close();
  ASSERT_NE(Open(Path("RENOV.WAV")), nullptr);
  ASSERT_NE(Frame()->OpenFile(Path("RENOV.DET").c_str(), TRUE), nullptr);
  ClickCaption(a);
  ASSERT_EQ(Active(), a);
  const uint64_t hashB = HashOf(Path("B.WAV"));
  // The last DeClick run was made with the other choice of both boxes.
  CDeClickParams& last = Frame()->GetDeClickParams();
  last.m_bSmoothingOff = last.m_bPostFilterOff = bTicked ? 1 : 0;

  CDialogScript script;
  std::string shown[2];
  script
    .Then(IDD_RETOUCH,
          [&](HWND hDlg) {
            ::SendMessageA(::GetDlgItem(hDlg, IDC_RANGE_ALL), BM_CLICK, 0, 0);
            CDialogScript::SetCheck(hDlg, 1100, bTicked);
            CDialogScript::SetCheck(hDlg, 1101, bTicked);
          })
    .Then(IDD_RETOUCH, [&](HWND hDlg) {
      // The form shows what the boxes say.
      shown[0] = CDialogScript::GetText(hDlg, 102);
      shown[1] = CDialogScript::GetText(hDlg, 110);
      CDialogScript::Press(hDlg, IDOK);
    });
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);  // RENOV.WAV may be overwritten
  EXPECT_EQ(ChooseCommand(ID_RESTORE_RETOUCH, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(script.Finished()) << boxes.LastText();
  if (!bTicked) {
    EXPECT_EQ(shown[0], "0");
    EXPECT_EQ(shown[1], "0");
  }

  const std::vector<SHORT> result = Samples(Path("RENOV.WAV"));
  ASSERT_EQ(result.size(), source.size());
  // Samples more than 5 frames from every marked run, and how many of them changed.
  int nAway = 0, nChanged = 0, nFirstChanged = -1, nLargest = 0;
  for (int t = 0; t < int(source.size()); ++t) {
    bool bNear = false;
    for (int at : kRuns) bNear = bNear || (t >= at - 5 && t < at + kRunLength + 5);
    if (bNear) continue;
    ++nAway;
    if (result[t] != source[t]) {
      ++nChanged;
      nLargest = std::max(nLargest, std::abs(result[t] - source[t]));
      if (nFirstChanged < 0) nFirstChanged = t;
    }
  }
  // Unticked, a sample away from the runs goes out as read: within the one step that the engine's
  // float path and its truncation to 16 bits may take it.
  if (bTicked)
    EXPECT_GT(nChanged, nAway / 2);
  else
    EXPECT_LE(nLargest, 1) << nChanged << " changed, the first at frame " << nFirstChanged;
  // The marked runs were repaired in both cases, and the other file is untouched.
  EXPECT_NE(HashOf(Path("RENOV.WAV")), HashOf(Path("A.WAV")));
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

INSTANTIATE_TEST_SUITE_P(ReTouch, ReTouchBoxesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "BothTicked" : "BothUnticked";
                         });

}  // namespace
