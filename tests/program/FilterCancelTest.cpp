// Toolbox > LowPass and Toolbox > Equalize in linear phase over a whole file, stopped in their
// progress window or by a termination signal during the forward pass: the output holds the beginning
// of the file filtered forwards and backwards. Stopped going backwards, the former output is kept.
#include "ProgramTestSupport.h"
#include "ProgressWatch.h"

#include "platform/user/MessageBox.h"
#include "dialogs/filters/EqualizerRun.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/InfoFile.h"
#include "resources/resource.h"
#include "tests/support/SliderDrag.h"
#include "tests/processing/FilterTestSupport.h"

#include <atomic>
#include <thread>

using namespace program_test;

namespace {

class FilterCancelTest : public ProgramTest {
 protected:
  // Fifteen minutes of mono music-like data in LONG.WAV beside another window; LONG.WAV is the source.
  CWaveWnd* OpenLong()
  {
    WriteWav(Path("LONG.WAV"), 1, 16, 44100, kFrames, [](int f, int c) { return Sample(f, c, 16); });
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    if (!Open(Path("OTHER.WAV"))) return nullptr;
    CWaveWnd* pSource = Open(Path("LONG.WAV"));
    if (!pSource) return nullptr;
    Frame()->SetSourceWnd(pSource);
    ClickCaption(pSource);
    return pSource;
  }
  // Long enough that the progress window, which looks at the run every 100 ms, sees the forward pass.
  static constexpr int kFrames = 44100 * 900;
  static constexpr const char* kInterrupted =
    "The processing was interrupted. Its result is incomplete and was not entered in the processing "
    "history.";
};

// Clicks Abort in the progress window once the forward pass (or the backward one) has read some of
// its input. The forward pass counts up to 100 %, the backward pass down from there: a part between 0
// and 100 before 100 or a step down has shown is in the forward pass.
class CAbortOnceUnderway : public CProgressWatch {
 public:
  enum EPass { forward, backward };
  explicit CAbortOnceUnderway(EPass pass = forward)
      : CProgressWatch([this, pass](HWND hProgress, int nPercent) {
          if (nPercent >= 100 || nPercent < m_nLast) m_bBackward = true;
          m_nLast = nPercent;
          if (nPercent <= 0 || nPercent >= 100 || m_bBackward != (pass == backward)) return false;
          const POINT pt = OrvaClientCenter(::GetDlgItem(hProgress, IDOK));
          OrvaClick(pt.x, pt.y);
          return true;
        })
  {
  }
  BOOL Aborted() const { return Done(); }

 private:
  bool m_bBackward = false;
  int m_nLast = 0;
};

TEST_F(FilterCancelTest, AbortInTheForwardPassKeepsTheBeginningInLinearPhase)
{
  const WAVEFORMATEX mono = {WAVE_FORMAT_PCM, 1, 44100, 44100 * 2, 2, 16, 0};
  StartEmpty();
  ASSERT_NE(OpenLong(), nullptr);
  const FilterSettings s = {1500.0f, 0.0f, 2, 1};
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript script;
  // The low-pass dialog: cutoff 103, slope 1031 ("80"), linear phase 1113.
  script.Then(154, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, 103, "1500");
    ::SendDlgItemMessageA(hDlg, 1031, CB_SETCURSEL, 2, 0);
    ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    CAbortOnceUnderway abort;
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    ASSERT_TRUE(abort.Aborted());
  }
  ASSERT_TRUE(script.Finished());
  const std::vector<uint8_t> in = DataOf(Path("LONG.WAV")), out = DataOf(Path("RESULT.WAV"));
  const int nDone = int(out.size() / 2);
  ASSERT_GT(nDone, 0) << "the frames filtered before the abort are kept";
  ASSERT_LT(nDone, kFrames);
  EXPECT_TRUE(out == Filtered(in, mono, FILTER_LOWPASS, s, 0, nDone - 1, 0, nDone - 1));
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(), kInterrupted);
}

// A termination signal in the forward pass stops the run as the abort does: the beginning done is
// kept in linear phase, and its information file notes the run as interrupted, for the result's next
// opening to tell.
TEST_F(FilterCancelTest, ASignalInTheForwardPassKeepsTheBeginningAsTheAbortDoes)
{
  const WAVEFORMATEX mono = {WAVE_FORMAT_PCM, 1, 44100, 44100 * 2, 2, 16, 0};
  StartEmpty();
  ASSERT_NE(OpenLong(), nullptr);
  const FilterSettings s = {1500.0f, 0.0f, 2, 1};
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(154, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, 103, "1500");
    ::SendDlgItemMessageA(hDlg, 1031, CB_SETCURSEL, 2, 0);
    ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    CSignalOnceUnderway signal(SIGTERM, 0);
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    ASSERT_TRUE(signal.Raised());
  }
  ASSERT_TRUE(script.Finished());
  EXPECT_TRUE(IsQuitPending()) << "the quit waits for the program's own loop";
  DropQuit();
  const std::vector<uint8_t> in = DataOf(Path("LONG.WAV")), out = DataOf(Path("RESULT.WAV"));
  const int nDone = int(out.size() / 2);
  ASSERT_GT(nDone, 0) << "the frames filtered before the signal are kept";
  ASSERT_LT(nDone, kFrames);
  EXPECT_TRUE(out == Filtered(in, mono, FILTER_LOWPASS, s, 0, nDone - 1, 0, nDone - 1));
  CInfoFile info;
  ASSERT_EQ(info.Read(Path("RESULT.INF").c_str()), InfoReadResult::Ok);
  EXPECT_EQ(info.GetI16(INFO_UNFINISHED_RUN), UNFINISHED_RUN_NOTE_ONLY);
  EXPECT_EQ(info.GetProcessType(), HISTORY_LOWPASS);
}

// Aborted in the backward pass, none of the result is a beginning that could be kept: the former
// RESULT.WAV stays as it was, and the box says so.
TEST_F(FilterCancelTest, AbortInTheBackwardPassLeavesTheFormerResultAsItWas)
{
  StartEmpty();
  ASSERT_NE(OpenLong(), nullptr);
  WriteWav(Path("RESULT.WAV"), 1, 16, 44100, 50000, [](int f, int) { return (f * 13) % 3000 - 1500; });
  const uint64_t former = HashOf(Path("RESULT.WAV"));
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript script;
  script.Then(154, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, 103, "1500");
    ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    CAbortOnceUnderway abort(CAbortOnceUnderway::backward);
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    ASSERT_TRUE(abort.Aborted());
  }
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(HashOf(Path("RESULT.WAV")), former);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(),
            "The processing was interrupted before its result was complete. The destination file was left as "
            "it was before the run.");
}

// The equalizer with its 1000-Hz band cut by about 9 dB: what was read before the abort is there, equalized
// in both directions as a linear-phase run over just those frames gives it.
TEST_F(FilterCancelTest, EqualizerAbortedInTheForwardPassKeepsTheBeginningInLinearPhase)
{
  StartEmpty();
  CWaveWnd* pSource = OpenLong();
  ASSERT_NE(pSource, nullptr);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  std::string shown;
  CDialogScript script;
  // Ten bands at 44100 Hz; the sixth (slider 106) is 1000 Hz; linear phase 1114.
  script.Then(155, [&](HWND hDlg) {
    DragSlider(hDlg, 106, 9);
    shown = CDialogScript::GetText(hDlg, 1006);
    ::CheckDlgButton(hDlg, 1114, BST_CHECKED);
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    CAbortOnceUnderway abort;
    ChooseCommand(ID_TOOLBOX_EQUALIZE, FALSE, FALSE);
    ASSERT_TRUE(abort.Aborted());
  }
  ASSERT_TRUE(script.Finished());
  ASSERT_FALSE(shown.empty());
  const std::vector<uint8_t> out = DataOf(Path("RESULT.WAV"));
  const int nDone = int(out.size() / 2);
  ASSERT_GT(nDone, 0) << "the frames equalized before the abort are kept";
  ASSERT_LT(nDone, kFrames);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(), kInterrupted);
  const int bands[10] = {0, 0, 0, 0, 0, -std::stoi(shown), 0, 0, 0, 0};
  ASSERT_EQ(RunEqualizer(pSource, 10, bands, 0, 0, nDone - 1, 1, Path("reference.wav").c_str()),
            EQUALIZER_DONE);
  EXPECT_TRUE(out == DataOf(Path("reference.wav")));
}

}  // namespace
