// Restore > DeClick over a block when RESULT.WAV is already there with another length than the
// source: "Copy the missing part" makes it as long as the source and keeps its own frames.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "fileui/FileCopies.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/MessageBox.h"

#include <cmath>

using namespace program_test;

namespace {

class DeClickMissingPartTest : public ProgramTest {};

}  // namespace

// A result shorter than the source gets the source's last frames; a longer one loses the frames past
// the source's end. Outside the block (and its two extra frames) it keeps its own frames.
TEST_F(DeClickMissingPartTest, CopyTheMissingPartMakesTheResultAsLongAsTheSource)
{
  const int w = 44100 * 2, kFirst = 20000, kLast = 40000;
  auto music = [](int f, int c) { return int(6000 * std::sin(f * 0.021 + c) + (f * 31 % 401) - 200); };
  auto own = [](int f, int c) { return (f * 7 + c * 3) % 1000 - 500; };
  for (const int v : {w - 20000, w + 20000}) {
    SCOPED_TRACE(v);
    if (bStarted) StopProgram();
    StartEmpty();
    WriteWav(Path("take.wav"), 2, 16, 44100, w, music);
    WriteWav(Path("OTHER.WAV"), 2, 16, 44100, 30000, music);
    WriteWav(Path("RESULT.WAV"), 2, 16, 44100, v, own);
    std::filesystem::remove(Path("RESULT.DET"));
    const std::vector<uint8_t> before = DataOf(Path("RESULT.WAV"));
    const uint64_t other = HashOf(Path("OTHER.WAV")), source = HashOf(Path("take.wav"));
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pSource = Open(Path("take.wav"));
    ASSERT_NE(pSource, nullptr);
    ClickToggle(pSource, IDC_SOURCE_TOGGLE);
    pSource->SetBlock(kFirst, kLast, Redraw::yes);

    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    script.Then(11011, [](HWND hDlg) { CDialogScript::Press(hDlg, IDNO); });
    EXPECT_EQ(ChooseCommand(ID_RESTORE_DECLICK, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    ASSERT_TRUE(script.Finished());

    const std::vector<uint8_t> in = DataOf(Path("take.wav")), out = DataOf(Path("RESULT.WAV"));
    ASSERT_EQ(out.size(), in.size()) << "the result is as long as the source";
    const size_t nKept = 4 * size_t(std::min(v, w));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4 * kFirst, out.begin()));
    EXPECT_TRUE(
      std::equal(before.begin() + 4 * (kLast + 3), before.begin() + nKept, out.begin() + 4 * (kLast + 3)));
    EXPECT_TRUE(std::equal(in.begin() + nKept, in.end(), out.begin() + nKept));
    EXPECT_NE(std::vector<uint8_t>(out.begin() + 4 * kFirst, out.begin() + 4 * kLast),
              std::vector<uint8_t>(before.begin() + 4 * kFirst, before.begin() + 4 * kLast))
      << "the block is processed";
    EXPECT_EQ(GetDetFileLength(Path("RESULT.DET").c_str()), w);
    EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
    EXPECT_EQ(HashOf(Path("take.wav")), source);
  }
}
