// Toolbox > LowPass and Toolbox > Equalize in linear phase over a whole file, stopped in their
// progress window during the forward pass: the output holds the beginning of the file filtered
// forwards and backwards.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "dialogs/filters/EqualizerRun.h"
#include "resources/resource.h"
#include "tests/support/SliderDrag.h"
#include "tests/processing/FilterTestSupport.h"
#include "ui/ProgressDlg.h"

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

// Clicks Abort in the progress window once the run has read some of its input. The run keeps the
// program's thread busy (its timers wait) while its progress window dispatches posted messages, so a
// thread of its own posts a question to a window of the program's thread, which looks at the progress
// window there (the window lists are the program thread's alone).
class CAbortOnceUnderway {
 public:
  CAbortOnceUnderway()
  {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CAbortOnceUnderway::WndProc;
    wc.lpszClassName = "FilterCancelTestAsker";
    ::RegisterClassA(&wc);
    m_hAsker =
      ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    s_pCurrent = this;
    m_thread = std::thread([this] {
      while (!m_bStop && !m_bAborted) {
        ::PostMessageA(m_hAsker, WM_APP, 0, 0);
        ::usleep(5000);
      }
    });
  }
  ~CAbortOnceUnderway()
  {
    m_bStop = true;
    m_thread.join();
    ::DestroyWindow(m_hAsker);
    s_pCurrent = nullptr;
  }
  BOOL Aborted() const { return m_bAborted; }

 private:
  static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
  {
    if (nMsg == WM_APP && s_pCurrent && !s_pCurrent->m_bAborted) {
      // The forward pass counts up from 0 %: the first part past 0 is in it.
      HWND hProgress = OrvaFindDialog(IDD_PROGRESS);
      auto* pProgress =
        hProgress ? dynamic_cast<CProgressDlg*>(CWnd::FromHandlePermanent(hProgress)) : nullptr;
      const int nPercent = pProgress ? pProgress->GetPercent() : 0;
      // The forward pass counts up to 100 %, the backward pass down from there: a part between 0 and
      // 100 before 100 has shown is in the forward pass.
      if (nPercent >= 100) s_pCurrent->m_bBackward = true;
      if (nPercent > 0 && nPercent < 100 && !s_pCurrent->m_bBackward) {
        s_pCurrent->m_bAborted = true;
        ::PostMessageA(hProgress, WM_COMMAND, IDOK, 0);
      }
      return 0;
    }
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  }

  static inline CAbortOnceUnderway* s_pCurrent = nullptr;
  HWND m_hAsker = nullptr;
  std::atomic<bool> m_bStop{false}, m_bAborted{false};
  bool m_bBackward = false;
  std::thread m_thread;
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
