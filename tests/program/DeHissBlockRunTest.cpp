// Restore > DeHiss over the source window's block, with another window open: the result
// is the source outside the block and the engine's run inside it, and no timing box is shown.
#include "ProgramTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "restoration/DeHissEngineIO.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

// Four seconds, 88200 frames, which leaves source on both sides of the block set below.
const int kBlockRunRate = 22050, kBlockRunFrames = 4 * kBlockRunRate;

class DeHissBlockRunTest : public ProgramTest {};

TEST_F(DeHissBlockRunTest, TheBlockIsProcessedAndTheRestIsTheSource)
{
  StartEmpty();
  // A fixed seed makes the noise, and so the file, the same on each run.
  uint32_t seed = 7;
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TAPE.WAV"), 1, 16, kBlockRunRate, kBlockRunFrames, [&](int f, int) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits give a fraction from 0 to just under 1, so the noise lies within ±300;
    // with the sine's 3000 the sum stays far inside 16 bits.
    const double noise = (double(seed >> 8) / double(1 << 24) - 0.5) * 600;
    return int(std::lround(noise + 3000 * std::sin(2 * M_PI * 330 * f / kBlockRunRate)));
  });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  CWaveWnd* pTape = Open(Path("TAPE.WAV"));
  ASSERT_NE(pTape, nullptr);
  ClickToggle(pTape, IDC_SOURCE_TOGGLE);
  pTape->SetBlock(kBlockRunRate, 2 * kBlockRunRate + 4321, Redraw::yes);
  // The two ends are put in order here, as the byte offsets and the engine's range below need
  // start before end.
  const int nStart = std::min(pTape->GetBlockStart(), pTape->GetBlockEnd());
  const int nEnd = std::max(pTape->GetBlockStart(), pTape->GetBlockEnd());
  ASSERT_GT(nEnd - nStart, kBlockRunRate / 2);
  const std::vector<uint8_t> source = DataOf(Path("TAPE.WAV"));

  BOOL bBlockChecked = FALSE;
  CDialogScript script;
  // Queued before the command is chosen, because the step has to answer the dialog while the
  // command runs.
  script.Then(IDD_DEHISS, [&](HWND hDlg) {
    bBlockChecked = ::IsDlgButtonChecked(hDlg, 1085) == BST_CHECKED;
    CDialogScript::Press(hDlg, IDOK);
  });
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_RESTORE_DEHISS, FALSE, FALSE), 0);
  ASSERT_TRUE(script.Finished());
  EXPECT_TRUE(bBlockChecked);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();

  // The engine into a copy of the source, over the block, with the frame's settings.
  std::filesystem::copy_file(Path("TAPE.WAV"), Path("reference.wav"));
  const CNoiseReductionParams& r = Frame()->GetNoiseReductionParams();
  CWaveFile file;
  ASSERT_TRUE(file.Open(Path("TAPE.WAV").c_str(), DISKFILE_MODE_READ));
  CDeHissParams p;
  p.m_pSourceFile = &file;
  p.m_strOutput = Path("reference.wav").c_str();
  // The engine writes into the copy made above, so the frames outside the block are already the
  // source's and the whole files can be compared.
  p.m_bWriteExisting = TRUE;
  p.m_nSmoothing = r.m_nSmoothing;
  p.m_nFrameSize = r.m_nFrameSize;
  p.m_nOverlay = r.m_nOverlay;
  p.m_nCarving = r.m_nCarving;
  p.m_nHissColour = 0;
  p.m_fStrength = r.m_fWeight;
  p.m_nStart = nStart;
  p.m_nEnd = nEnd;
  ASSERT_EQ(RunDeHissFile(p), 0);
  file.Close();

  const std::vector<uint8_t> result = DataOf(Path("RESULT.WAV"));
  ASSERT_EQ(result.size(), source.size());
  EXPECT_TRUE(std::equal(result.begin(), result.begin() + 2 * nStart, source.begin()));
  // A mono 16-bit frame takes 2 bytes and the block includes its last frame: with an end of 48421
  // the untouched tail starts at byte 96844.
  EXPECT_TRUE(std::equal(result.begin() + 2 * (nEnd + 1), result.end(), source.begin() + 2 * (nEnd + 1)));
  // One changed byte is enough here; the comparison with the reference checks the block's exact
  // content.
  EXPECT_FALSE(
    std::equal(result.begin() + 2 * nStart, result.begin() + 2 * nEnd, source.begin() + 2 * nStart));
  EXPECT_TRUE(result == DataOf(Path("reference.wav")));
  EXPECT_EQ(DataOf(Path("TAPE.WAV")), source);
}

}  // namespace
