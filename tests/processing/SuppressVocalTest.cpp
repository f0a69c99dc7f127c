// Restore > Suppress lead vocal through its dialog: the embedded page's record runs the suppressor
// over the whole file exactly as a direct processor run does, an old longer destination leaves no
// tail, and a mono source is refused before the dialog.
#include "tests/processing/ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/restore/SuppressVocalDlg.h"
#include "processors/SuppressVocalSoundProcessor.h"
#include "tests/support/WavFixture.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// The page's window inside the dialog (the child that holds the control).
HWND PageHolding(HWND hDlg, int nID)
{
  for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::GetDlgItem(h, nID)) return h;
  return nullptr;
}

}  // namespace

TEST_F(ProcessingTest, SuppressLeadVocalEqualsTheProcessorRun)
{
  const std::string path = Path("song.wav"), result = Path("RESULT.WAV"), reference = Path("reference.wav");
  const int nFrames = 44100;
  // A voice in both channels over instruments in one each.
  WriteWav(path, 2, 16, 44100, nFrames, [](int f, int c) {
    const double t = double(f) / 44100;
    return int(9000 * std::sin(2 * kPi * 330 * t) + 7000 * std::sin(2 * kPi * (c ? 523.0 : 196.0) * t));
  });
  // An older, longer result in the destination's place.
  WriteWav(result, 2, 16, 44100, 3 * nFrames, [](int f, int c) { return 1234; });
  CWaveWnd* pSource = StartOn(path);
  ASSERT_NE(pSource, nullptr);

  CDialogScript script;
  script.Then(11124, [](HWND hDlg) {
    HWND hPage = PageHolding(hDlg, 1347);
    ASSERT_NE(hPage, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hPage));
    // The page stands where the placeholder is: its left edge on the placeholder's.
    RECT place, page;
    ::GetWindowRect(::GetDlgItem(hDlg, 1438), &place);
    ::GetWindowRect(hPage, &page);
    EXPECT_EQ(page.left, place.left);
    ::SendMessageA(hPage, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), LPARAM(::GetDlgItem(hPage, 1347)));
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    Command(40114);
  }
  ASSERT_TRUE(script.Finished());
  const CSuppressVocalParams used = CSuppressVocalDlg::Defaults();
  EXPECT_NE(used.m_fAttenuation, CSuppressVocalParams().m_fAttenuation);
  CSuppressVocalParams params(used);
  ASSERT_EQ(
    RunProcessorFileToFile(StartSuppressVocalProcessor(), &params, path.c_str(), reference.c_str(), nullptr),
    0);
  const std::vector<uint8_t> expected = DataOf(reference);
  ASSERT_EQ(expected.size(), size_t(4 * nFrames));
  EXPECT_TRUE(DataOf(result) == expected);
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  EXPECT_STREQ(pResult->GetPathName(), result.c_str());

  // A mono file: the message and no dialog.
  const std::string mono = Path("speech.wav");
  WriteWav(mono, 1, 16, 22050, 1000, [](int f, int) { return f; });
  Frame()->OpenFile(mono.c_str(), FALSE);
  OrvaRunUntilIdle();
  auto* pMono = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(mono.c_str()));
  ASSERT_NE(pMono, nullptr);
  Frame()->SetSourceWnd(pMono);
  CDialogScript none;
  none.Then(11124, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  COrvaMessageBoxScript boxes;
  Command(40114);
  EXPECT_EQ(boxes.LastText(), "This function works only with stereo soundfiles.");
  EXPECT_EQ(none.Done(), 0u);
}
