// Shift+F2 on line: Play result plays the source through the DeClick processor on the sound device,
// which is what the processor gives when it runs over the file; a value out of range typed while it
// plays is drawn in red and not passed on; OK stops it and returns to the DeClick form through the
// pending command, Esc returns to nothing.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/process/PendingCommand.h"
#include "platform/backends/AudioBackend.h"
#include "processors/DeClickSoundProcessor.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Red pixels inside a control on the screen.
int RedPixels(HWND hItem)
{
  OrvaRunUntilIdle();
  RECT r;
  ::GetWindowRect(hItem, &r);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += OrvaScreenPixel(x, y) == 0xFF0000;
  return n;
}

}  // namespace

class OnLineTest : public ProcessingTest {
 protected:
  // The DeClick form, its Test button, the test form on line over the entire file until a whole pass
  // is played, a bad value typed and mended, OK; then the DeClick form again, Test and Esc.
  void PlayOnLine();
  const int kFrames = 44100 * 2;
  // The program's DeClick record when Play result started: what the first pass was played with.
  CDeClickParams m_playedWith;
};

void OnLineTest::PlayOnLine()
{
  const std::string source = Path("take.wav"), played = Path("played.wav");
  ClickedStereo signal(source, kFrames);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(0, CursorMove::redraw);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  COrvaMessageBoxScript boxes;

  // The played file's size once it holds the whole pass (its sizes are kept up to date).
  auto playedFrames = [&] {
    std::error_code ec;
    const auto n = std::filesystem::file_size(played, ec);
    return ec || n < 44 ? 0 : int((n - 44) / 4);
  };
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { Click(hDlg, IDC_DECLICK_SWITCH); });
  script.Then(IDD_DECLICK_TEST, [&](HWND hDlg) {
    EXPECT_EQ(CPendingCommand::Get(), ID_RESTORE_DECLICK);
    if (::IsDlgButtonChecked(hDlg, IDC_TEST_ONLINE) != BST_CHECKED) Click(hDlg, IDC_TEST_ONLINE);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_TEST_RANGE_LIST)));
    // "Entire file": from the file's start.
    ::SendDlgItemMessageA(hDlg, IDC_TEST_RANGE_LIST, CB_SETCURSEL, 1, 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_TEST_RANGE_LIST, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(hDlg, IDC_TEST_RANGE_LIST)));
    m_playedWith = Frame()->GetDeClickParams();
    Click(hDlg, IDC_TEST_PLAY_RESULT);
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_TEST_PLAY_RESULT), "#@Stop");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (playedFrames() < kFrames && std::chrono::steady_clock::now() < deadline) {
      OrvaRunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(playedFrames(), kFrames);

    // An alarm length out of range: red while it stands, no message box.
    HWND hAlarm = ::GetDlgItem(hDlg, IDC_DECLICK_ALARM);
    EXPECT_EQ(RedPixels(hAlarm), 0);
    CDialogScript::SetText(hDlg, IDC_DECLICK_ALARM, "0");
    EXPECT_GT(RedPixels(hAlarm), 0);
    CDialogScript::SetText(hDlg, IDC_DECLICK_ALARM, "60");
    EXPECT_EQ(RedPixels(hAlarm), 0);
    CDialogScript::Press(hDlg, IDOK);
  });
  // OK posted the pending command and cleared it; the played file no longer grows.
  int nStopped = 0;
  script.Then(IDD_DECLICK, [&](HWND hDlg) {
    EXPECT_EQ(CPendingCommand::Get(), -1);
    nStopped = playedFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(playedFrames(), nStopped);
    Click(hDlg, IDC_DECLICK_SWITCH);
  });
  // Esc in the test form clears the pending command and posts nothing.
  script.Then(IDD_DECLICK_TEST, [](HWND hDlg) {
    EXPECT_EQ(CPendingCommand::Get(), ID_RESTORE_DECLICK);
    ::SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);  // Esc
  });
  Command(ID_RESTORE_DECLICK);
  for (int i = 0; i < 200 && !script.Finished(); ++i) OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished());
  for (int i = 0; i < 20; ++i) OrvaRunUntilIdle();
  EXPECT_EQ(OrvaFindDialog(IDD_DECLICK), nullptr);
  EXPECT_EQ(CPendingCommand::Get(), -1);
  for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  OrvaSetAudioBackend(nullptr);
}

TEST_F(OnLineTest, OnLineTestMarksBadValuesAndReturnsThroughThePendingCommand)
{
  PlayOnLine();
}

// The sound device plays what the processor gives over the file, from its first block.
TEST_F(OnLineTest, OnLineTestPlaysWhatTheProcessorGives)
{
  PlayOnLine();
  if (HasFailure()) return;
  const std::string source = Path("take.wav"), played = Path("played.wav");
  CDeClickProcessParams record;
  record.m_params = m_playedWith;
  const std::string reference = Path("reference.wav");
  ASSERT_EQ(
    RunProcessorFileToFile(StartDeClickProcessor(), &record, source.c_str(), reference.c_str(), nullptr), 0);
  const std::vector<uint8_t> expected = DataOf(reference), sound = DataOf(played), in = DataOf(source);
  // The processor gives the whole blocks before the end of its input.
  ASSERT_EQ(expected.size(), size_t(kFrames / 16384 * 16384) * 4);
  EXPECT_FALSE(std::equal(expected.begin(), expected.end(), in.begin()));  // clicks were repaired
  ASSERT_GE(sound.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sound.begin()));
}

// The end lamp of an on-line preview is lit once what was last set is heard, and goes out when
// the preview stops.
TEST_F(OnLineTest, EndLampIsLitWhileTheLastChangeIsHeardAndGoesOutOnStop)
{
  const std::string source = Path("take.wav"), played = Path("played.wav");
  ClickedStereo signal(source, kFrames);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(0, CursorMove::redraw);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  COrvaMessageBoxScript boxes;
  // The message loop with its timers for up to 60 s or until the lamp shows the state asked for.
  auto waitForLamp = [](HWND hDlg, UINT nState) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::IsDlgButtonChecked(hDlg, IDC_TEST_INDICATOR) != nState &&
           std::chrono::steady_clock::now() < deadline) {
      OrvaRunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::IsDlgButtonChecked(hDlg, IDC_TEST_INDICATOR);
  };
  UINT nBefore = BST_CHECKED, nPlaying = BST_UNCHECKED, nStopped = BST_CHECKED;
  std::string caption;
  CDialogScript script;
  script.Then(IDD_DECLICK_TEST, [&](HWND hDlg) {
    if (::IsDlgButtonChecked(hDlg, IDC_TEST_ONLINE) != BST_CHECKED) Click(hDlg, IDC_TEST_ONLINE);
    nBefore = ::IsDlgButtonChecked(hDlg, IDC_TEST_INDICATOR);
    Click(hDlg, IDC_TEST_PLAY_SOURCE);
    nPlaying = waitForLamp(hDlg, BST_CHECKED);
    Click(hDlg, IDC_TEST_PLAY_SOURCE);
    caption = CDialogScript::GetText(hDlg, IDC_TEST_PLAY_SOURCE);
    nStopped = waitForLamp(hDlg, BST_UNCHECKED);
    ::SendMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  });
  Command(ID_TEST_DECLICK);
  for (int i = 0; i < 200 && !script.Finished(); ++i) OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(nBefore, UINT(BST_UNCHECKED));
  EXPECT_EQ(nPlaying, UINT(BST_CHECKED));
  EXPECT_EQ(caption, "#@Play &source");
  EXPECT_EQ(nStopped, UINT(BST_UNCHECKED));
  for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}
