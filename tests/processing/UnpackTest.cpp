// Toolbox > Unpack through the real program: tone 10 s, gap 1.5 s, tone 10 s, gap 0.5 s, tone 10 s
// with a separation of 1.0 s gives one cut in the long gap, and Process writes the two pieces; the
// spins' steps.
#include "tests/processing/ProcessingTestSupport.h"

#include "dialogs/toolbox/SilenceDetector.h"
#include "dialogs/toolbox/UnpackDlg.h"
#include "dialogs/toolbox/VerifyCutsDlg.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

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

// The caption names the source with folders left out so that the whole caption fits the title bar;
// the file's name stays whole.
TEST_F(UnpackTest, CaptionFitsTheTitleBarWithTheWholeFileName)
{
  // Many short folders under a short root: shortened to the dialog's width alone, the path would
  // still fill the caption.
  char root[] = "/tmp/orvaXXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  std::string folder = root;
  for (int i = 1; i <= 40; ++i) folder += "/f" + std::to_string(i);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/album.wav";
  WriteWav(path, 1, 16, kRate, kRate, [](int f, int) { return f % 100; });
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  // The path is too long for the workspace kept for the next start, which the exit would say: none
  // is kept.
  app.GetMainFrame()->m_bAutoGroup = FALSE;
  std::string caption;
  int nCaptionWidth = 0, nWindowWidth = 0;
  CDialogScript script;
  script.Then(IDD_UNPACK, [&](HWND hDlg) {
    char text[512] = "";
    GetWindowTextA(hDlg, text, sizeof text);
    caption = text;
    RECT rc;
    GetWindowRect(hDlg, &rc);
    nWindowWidth = rc.right - rc.left;
    // Measured in the title bar's bold font.
    HFONT hFont =
      CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    HDC hdc = GetDC(hDlg);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE size{0, 0};
    GetTextExtentPoint32A(hdc, text, int(caption.size()), &size);
    SelectObject(hdc, hOld);
    ReleaseDC(hDlg, hdc);
    DeleteObject(hFont);
    nCaptionWidth = size.cx;
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(40106);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(caption.rfind("Unpack: ", 0), 0u) << caption;
  EXPECT_EQ(caption.substr(caption.size() - 10), "/album.wav") << caption;
  EXPECT_NE(caption.find("..."), std::string::npos) << caption;
  // The caption leaves room for the frame and the close button.
  EXPECT_LT(nCaptionWidth, nWindowWidth - 30) << caption;
  std::filesystem::remove_all(root);
}

// Find without a block learns the threshold from the quiet start of the file; a file without a quiet
// start says so and keeps the threshold.
TEST_F(UnpackTest, FindMeasuresTheQuietStart)
{
  const std::string quiet = Path("quiet.wav"), loud = Path("loud.wav");
  auto write = [](const std::string& path, int nHiss) {
    WriteWav(path, 1, 16, kRate, 3 * kRate, [nHiss](int f, int) {
      return f < kRate ? ((f * 7919) % (2 * nHiss + 1)) - nHiss
                       : int(8000 * std::sin(2 * 3.14159265358979 * 330 * f / kRate));
    });
  };
  write(quiet, 40);
  WriteWav(loud, 1, 16, kRate, 3 * kRate,
           [](int f, int) { return int(30000 * std::sin(2 * 3.14159265358979 * 5000 * f / kRate)); });
  CWaveWnd* pWave = StartOn(quiet);
  ASSERT_NE(pWave, nullptr);
  GetUnpackSettings() = CUnpackSettings();
  std::string learned;
  CDialogScript script;
  script.Then(IDD_UNPACK, [](HWND hDlg) { CDialogScript::Press(hDlg, 1087); })
    .Then(IDD_UNPACK, [&](HWND hDlg) {
      learned = CDialogScript::GetText(hDlg, 1086);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  Command(40106);
  EXPECT_TRUE(script.Finished()) << script.Done();
  std::printf("threshold learned from the quiet start: %s\n", learned.c_str());
  EXPECT_GE(std::atoi(learned.c_str()), 1);
  EXPECT_LT(std::atoi(learned.c_str()), 100);

  Frame()->OpenFile(loud.c_str(), FALSE);
  OrvaRunUntilIdle();
  std::string kept;
  COrvaMessageBoxScript boxes;
  CDialogScript again;
  again.Then(IDD_UNPACK, [](HWND hDlg) { CDialogScript::Press(hDlg, 1087); })
    .Then(IDD_UNPACK, [&](HWND hDlg) {
      kept = CDialogScript::GetText(hDlg, 1086);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  Command(40106);
  EXPECT_TRUE(again.Finished()) << again.Done();
  EXPECT_EQ(boxes.LastText(), "Out of range. There is no silence at the beginning of this recording.");
  EXPECT_EQ(kept, "100");
}

TEST(UnpackSteps, SeparationAndPlayingTimeSteps)
{
  struct Case {
    float fFrom;
    BOOL bUp;
    float fTo;
  } cases[] = {{1.1f, TRUE, 1.25f}, {1.1f, FALSE, 1.0f}, {1.0f, FALSE, 0.75f},
               {0.5f, FALSE, 0.5f}, {5.0f, TRUE, 5.0f},  {4.9f, TRUE, 5.0f},
               {0.3f, TRUE, 0.75f}, {NAN, TRUE, 0.75f},  {NAN, FALSE, 0.5f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CUnpackDlg::StepSeparation(c.fFrom, c.bUp), c.fTo)
      << c.fFrom << (c.bUp ? " up" : " down");
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(3.04, 1), 3.5);
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(3.04, -1), 2.6);
  EXPECT_DOUBLE_EQ(CVerifyCutsDlg::StepTime(0.3, -1), 0.1);
}

// After the "Out of range" box is closed with Enter, Esc closes the dialog: the focus is back on it.
TEST_F(UnpackTest, EscClosesTheDialogAfterTheOutOfRangeBox)
{
  const std::string loud = Path("loud.wav");
  WriteWav(loud, 1, 16, kRate, 3 * kRate,
           [](int f, int) { return int(30000 * std::sin(2 * 3.14159265358979 * 5000 * f / kRate)); });
  ASSERT_NE(StartOn(loud), nullptr);
  GetUnpackSettings() = CUnpackSettings();
  static HWND s_hUnpack = nullptr;
  static int s_nPhase = 0;
  s_nPhase = 0;
  // Enter once the box has taken over from the dialog, then Esc once the dialog is back.
  auto keys = [](HWND, UINT, UINT_PTR nTimer, DWORD) {
    HWND hActive = ::GetActiveWindow();
    if (s_nPhase == 0 && hActive && hActive != s_hUnpack) {
      s_nPhase = 1;
      OrvaPressKey(VK_RETURN);
    } else if (s_nPhase == 1 && hActive == s_hUnpack) {
      s_nPhase = 2;
      ::KillTimer(nullptr, nTimer);
      OrvaPressKey(VK_ESCAPE);
    }
  };
  UINT_PTR nTimer = 0;
  BOOL bStillOpen = FALSE;
  CDialogScript script;
  script
    .Then(IDD_UNPACK,
          [&](HWND hDlg) {
            s_hUnpack = hDlg;
            nTimer = ::SetTimer(nullptr, 0, 5, keys);
            CDialogScript::Press(hDlg, 1087);
          })
    .Then(
      IDD_UNPACK,
      [&](HWND hDlg) {
        bStillOpen = TRUE;
        CDialogScript::Press(hDlg, IDCANCEL);
      },
      [] { return s_nPhase == 2; });
  Command(40106);
  if (s_nPhase < 2) ::KillTimer(nullptr, nTimer);
  EXPECT_EQ(s_nPhase, 2);
  EXPECT_FALSE(bStillOpen);
}
