// Toolbox > Mix through its dialog: the balance and gain sliders, the result against the mix rule,
// the clip lamp of the on-line preview, and a default output that is one of the inputs.
#include "tests/processing/ProcessingTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/toolbox/MixDlg.h"
#include "dialogs/toolbox/MixRun.h"
#include "ui/ProgressSink.h"
#include "tests/support/WavFixture.h"
#include "ui/SliderBar.h"

#include <filesystem>
#include <cmath>
#include <memory>

namespace {

const double kPi = 3.14159265358979323846;

std::vector<int> Samples16(const std::string& path)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<int> s(data.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(data[2 * i] | data[2 * i + 1] << 8);
  return s;
}

// The slider's report of a move by the user to the dialog.
void MoveSlider(HWND hDlg, int nID, int nPosition)
{
  HWND hSlider = ::GetDlgItem(hDlg, nID);
  ::SendDlgItemMessageA(hDlg, nID, WM_SLIDER_SETPOS, WPARAM(nPosition), 0);
  ::SendMessageA(hDlg, WM_SLIDER_NOTIFY, WPARAM(nPosition), MAKELPARAM(LOWORD(UINT_PTR(hSlider)), nID));
}

}  // namespace

TEST_F(ProcessingTest, MixFromItsDialog)
{
  const std::string in1 = Path("voices.wav"), in2 = Path("backing.wav"), mixed = Path("mixed.wav");
  const int nFrames = 22050;
  auto a = [](int f, int c) { return int(26000 * std::sin(2 * kPi * 440.0 * f / 22050 + c)); };
  auto b = [](int f, int c) { return int(30000 * std::sin(2 * kPi * 97.0 * f / 22050 + c)); };
  WriteWav(in1, 2, 16, 22050, nFrames, a);
  WriteWav(in2, 2, 16, 22050, nFrames, b);
  CWaveWnd* pFirst = StartOn(in1);
  ASSERT_NE(pFirst, nullptr);

  // Without a second marked window nothing is mixed.
  {
    COrvaMessageBoxScript boxes;
    Command(40025);
    EXPECT_EQ(boxes.LastText(), "Select the two soundfiles you want to mix.");
  }
  Frame()->OpenFile(in2.c_str(), FALSE);
  OrvaRunUntilIdle();
  auto* pSecond = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(in2.c_str()));
  ASSERT_NE(pSecond, nullptr);
  Frame()->SetSourceWnd(pFirst);
  Frame()->SetDestinationWnd(pSecond);

  // Balance 30 % of input 2, gain 0 dB.
  CDialogScript script;
  script.Then(11104, [](HWND hDlg) {
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1311), "50%");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1312), "50%");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1411), "0 dB");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1179), "backing.wav");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1178), "mixed.wav");
    MoveSlider(hDlg, 1409, 30);
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1311), "70%");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1312), "30%");
    CDialogScript::Press(hDlg, IDOK);
  });
  Command(40025);
  ASSERT_TRUE(script.Finished());
  const std::vector<int> out = Samples16(mixed);
  ASSERT_EQ(out.size(), size_t(2 * nFrames));
  int nWorst = 0;
  for (int f = 0; f < nFrames; ++f)
    for (int c = 0; c < 2; ++c) {
      const double v = std::clamp(0.7 * a(f, c) + 0.3 * b(f, c), -32768.0, 32767.0);
      nWorst = std::max(nWorst, std::abs(out[size_t(2 * f + c)] - int(v)));
    }
  EXPECT_LE(nWorst, 1);
  // No history record; the marks stay.
  CString inf;
  ASSERT_TRUE(MakeInfoFileName(mixed.c_str(), inf));
  EXPECT_FALSE(std::filesystem::exists((LPCSTR)inf));
  EXPECT_EQ(Frame()->GetDestinationWnd(), pSecond);

  // On line at +15 dB the mix clips: the lamp lights and can be cleared. The dialog opens with the
  // balance last accepted.
  CDialogScript online;
  online
    .Then(11104,
          [](HWND hDlg) {
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1312), "30%");
            EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1410), BST_UNCHECKED);
            CDialogScript::SetCheck(hDlg, 4005, TRUE);
            MoveSlider(hDlg, 212, 100);
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1411), "15 dB");
            CDialogScript::Press(hDlg, 4003);
          })
    .Then(
      11104,
      [](HWND hDlg) {
        EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1410), BST_CHECKED);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, 1410)));
        ::RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        OrvaSaveScreen((::testing::TempDir() + "tbx-mix.png").c_str());
        CDialogScript::Press(hDlg, 4003);
      },
      CDialogScript::Within([] {
        HWND hDlg = OrvaFindDialog(11104);
        return hDlg && ::IsDlgButtonChecked(hDlg, 1410) == BST_CHECKED;
      }))
    .Then(11104, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Command(40025);
  EXPECT_TRUE(online.Finished()) << online.Done();

  // The folder's "mixed.wav" as input 2: the default output is refused and the file kept.
  auto* pMixed = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(mixed.c_str()));
  ASSERT_NE(pMixed, nullptr);
  Frame()->SetDestinationWnd(pMixed);
  const std::vector<uint8_t> before = ReadBytes(mixed);
  CDialogScript refused;
  refused.Then(11104, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  {
    COrvaMessageBoxScript boxes;
    Command(40025);
    EXPECT_TRUE(refused.Finished());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    std::printf("Mix into input 2: %s\n", boxes.LastText().c_str());
  }
  EXPECT_EQ(ReadBytes(mixed), before);
}

TEST_F(ProcessingTest, MixRunStopsOnCancelAndOnAMissingInput)
{
  const std::string in1 = Path("one.wav"), in2 = Path("two.wav"), out = Path("out.wav");
  WriteWav(in1, 2, 16, 44100, 44100 * 20, [](int f, int c) { return f % 1000; });
  WriteWav(in2, 2, 16, 44100, 44100 * 20, [](int f, int c) { return -(f % 700); });
  struct CCancelAtOnce : CProgressSink {
    int nCalls = 0;
    BOOL SetPercent(int, BOOL) override { return ++nCalls >= 1; }
  } cancel;
  CMixParams params;
  EXPECT_EQ(RunMixFileToFile(in1.c_str(), in2.c_str(), out.c_str(), params, -1, -1, TRUE, &cancel),
            MIX_CANCELLED);
  EXPECT_EQ(cancel.nCalls, 1);
  // One frame of range: a progress value without a division by zero.
  struct CRecord : CProgressSink {
    std::vector<int> percents;
    BOOL SetPercent(int n, BOOL) override
    {
      percents.push_back(n);
      return FALSE;
    }
  } record;
  EXPECT_EQ(RunMixFileToFile(in1.c_str(), in2.c_str(), out.c_str(), params, 5, 5, TRUE, &record), MIX_DONE);
  EXPECT_EQ(DataOf(out).size(), 4u);
  // A missing second input: the processor is ended and nothing is mixed.
  EXPECT_EQ(
    RunMixFileToFile(in1.c_str(), Path("gone.wav").c_str(), out.c_str(), params, -1, -1, TRUE, nullptr),
    MIX_FAILED);
}
