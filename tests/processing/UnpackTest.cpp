// Toolbox > Unpack through the real program: tone 10 s, gap 1.5 s, tone 10 s, gap 0.5 s, tone 10 s
// with a separation of 1.0 s gives one cut in the long gap, and Process writes the two pieces; the
// spins' steps.
#include "tests/processing/ProcessingTestSupport.h"

#include "dialogs/SilenceDetector.h"
#include "dialogs/UnpackDlg.h"
#include "dialogs/VerifyCutsDlg.h"

#include <cmath>

namespace {

const int kRate = 44100;

class UnpackTest : public ProcessingTest {};

}  // namespace

TEST_F(UnpackTest, OneCutInTheLongGapAndTwoPieces)
{
  const std::string path = Path("album.wav");
  const int nFrames = int(32 * kRate);
  WriteWav(path, 1, 16, kRate, nFrames, [](int f, int) {
    const double t = double(f) / kRate;
    const bool bGap = (t >= 10 && t < 11.5) || (t >= 21.5 && t < 22);
    return bGap ? (f % 5) - 2 : int(8000 * std::sin(2 * 3.14159265358979 * 330 * t));
  });
  const std::vector<uint8_t> before = ReadBytes(path);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  GetUnpackSettings() = CUnpackSettings();
  std::string total, position;
  CDialogScript script;
  script
    .Then(IDD_UNPACK,
          [](HWND hDlg) {
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1084), "1");
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1086), "100");
            OrvaSaveScreen((::testing::TempDir() + "eq-unpack.png").c_str());
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_VERIFY_CUTS, [&](HWND hDlg) {
      total = CDialogScript::GetText(hDlg, 1090);
      position = CDialogScript::GetText(hDlg, 1093);
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1096), "albumXX.wav");
      OrvaSaveScreen((::testing::TempDir() + "eq-verify-cuts.png").c_str());
      CDialogScript::Press(hDlg, IDOK);
    });
  COrvaMessageBoxScript boxes;
  Command(40106);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(total, "1");
  std::printf("cut shown at %s\n", position.c_str());
  const std::vector<uint8_t> source = DataOf(path), first = DataOf(Path("album-01.wav")),
                             second = DataOf(Path("album-02.wav"));
  ASSERT_EQ(first.size() + second.size(), source.size());
  const double cut = double(first.size()) / 2;
  EXPECT_NEAR(cut, 10.75 * kRate, 0.1 * kRate);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), source.begin()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), source.begin() + long(first.size())));
  EXPECT_EQ(ReadBytes(path), before) << "the source is unchanged";
  EXPECT_FALSE(std::filesystem::exists(Path("album-03.wav")));
}

TEST(UnpackSteps, SeparationAndPlayingTimeSteps)
{
  struct Case {
    float fFrom;
    BOOL bUp;
    float fTo;
  } cases[] = {{1.1f, TRUE, 1.25f}, {1.1f, FALSE, 1.0f}, {1.0f, FALSE, 0.75f}, {0.5f, FALSE, 0.5f},
               {5.0f, TRUE, 5.0f},  {4.9f, TRUE, 5.0f},  {0.3f, TRUE, 0.75f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CUnpackDlg::StepSeparation(c.fFrom, c.bUp), c.fTo)
      << c.fFrom << (c.bUp ? " up" : " down");
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(3.04, 1), 3.5);
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(3.04, -1), 2.6);
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(0.3, -1), 0.1);
}
