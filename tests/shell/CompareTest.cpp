// Toolbox > Compare (Subtract) of the source and destination windows: the difference of equal
// samples is silence, as long as the shorter file; the output never replaces an input or an open file.
#include "ShellTestSupport.h"

#include "platform/user/CommDlg.h"
#include "windows/WaveWnd.h"

namespace {

// Returns only after the command's handler and the work left for idle time have run, so a test can
// check files and windows right after it. Dialog answers must therefore be set up beforehand.
void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

}  // namespace

TEST_F(ShellTest, CompareOfEqualSamplesGivesSilenceAsLongAsTheShorterFile)
{
  struct {
    int channels, bits;
    // WAV stores 8-bit samples unsigned with the midpoint at 128, and 16-bit samples signed around
    // 0.
    uint8_t silence;
  } cases[] = {{1, 8, 128}, {2, 16, 0}};
  for (auto& c : cases) {
    std::string tag = std::to_string(c.channels) + "x" + std::to_string(c.bits);
    // Depends only on frame and channel, so both files agree on every frame they share. The
    // results span the full range: frame 1 of channel 1 in 16 bits is 977 + 5000 - 32768 = -26791.
    auto sample = [&](int f, int ch) {
      return c.bits == 8 ? (f * 7 + ch) % 256 : (f * 977 + ch * 5000) % 65536 - 32768;
    };
    WriteWav(Path(("a" + tag + ".wav").c_str()), c.channels, c.bits, 22050, 30000, sample);
    WriteWav(Path(("b" + tag + ".wav").c_str()), c.channels, c.bits, 22050, 20001, sample);
  }
  WriteWav(Path("mono.wav"), 1, 500);
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  for (auto& c : cases) {
    std::string tag = std::to_string(c.channels) + "x" + std::to_string(c.bits);
    auto* pA = dynamic_cast<CWaveWnd*>(pFrame->OpenFile(Path(("a" + tag + ".wav").c_str()).c_str(), FALSE));
    auto* pB = dynamic_cast<CWaveWnd*>(pFrame->OpenFile(Path(("b" + tag + ".wav").c_str()).c_str(), FALSE));
    ASSERT_TRUE(pA && pB);
    pFrame->SetSourceWnd(pA);
    pFrame->SetDestinationWnd(pB);
    // Read before the command runs, so the last check of the loop can show that the source was
    // left alone.
    std::vector<uint8_t> a = ReadBytes(std::string(LPCSTR(pA->GetPathName())));
    std::string out = Path(("diff" + tag + ".wav").c_str());
    dialogs.Answer(dir.string(), {"diff" + tag});
    Command(pFrame, ID_TOOLBOX_COMPARE);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    std::vector<uint8_t> diff = ReadBytes(out);
    // A 44-byte header plus the shorter file's 20001 frames: 20045 bytes for 1x8, 80048 for 2x16.
    ASSERT_EQ(diff.size(), 44u + 20001u * c.channels * c.bits / 8) << tag;
    EXPECT_TRUE(std::equal(diff.begin() + 20, diff.begin() + 36, a.begin() + 20)) << tag;  // A's format
    EXPECT_TRUE(std::all_of(diff.begin() + 44, diff.end(), [&](uint8_t v) { return v == c.silence; })) << tag;
    // The output stays open in a window, which the third refusal below relies on.
    EXPECT_NE(pFrame->FindChildByPath(out.c_str()), nullptr) << tag;
    EXPECT_EQ(ReadBytes(std::string(LPCSTR(pA->GetPathName()))), a);
  }

  // Outputs named like an input or like an open file are refused; inputs stay as they are.
  std::vector<uint8_t> before = ReadBytes(Path("a1x8.wav"));
  // The last round left a2x16 as source and b2x16 as destination, so the first two names hit an
  // input and the third an open file.
  for (const char* name : {"a2x16.wav", "b2x16.wav", "diff1x8.wav"}) {
    dialogs.Answer(dir.string(), {name});
    Command(pFrame, ID_TOOLBOX_COMPARE);
  }
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The source and destination files have the same name.");
  EXPECT_EQ(boxes.Boxes()[1].text, "The source and destination files have the same name.");
  EXPECT_EQ(boxes.Boxes()[2].text,
            "The file " + Path("diff1x8.wav") + " is open in a window; choose another name for the output.");
  EXPECT_EQ(ReadBytes(Path("a1x8.wav")), before);

  // Files of different formats are not compared.
  pFrame->SetDestinationWnd(dynamic_cast<CWaveWnd*>(pFrame->OpenFile(Path("mono.wav").c_str(), FALSE)));
  // The source still has two channels. An unchanged dialog count shows the mismatch is reported
  // before an output name is asked for.
  size_t nDialogs = dialogs.Dialogs().size();
  Command(pFrame, ID_TOOLBOX_COMPARE);
  EXPECT_EQ(
    boxes.LastText(),
    "The file type mismatch. The source file and the destination file differ in the number of channels.");
  EXPECT_EQ(dialogs.Dialogs().size(), nDialogs);
}
