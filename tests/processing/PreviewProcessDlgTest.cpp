// The preview dialog base on a dialog of its controls: the on-line ranges, a preview that cannot
// start, and the buttons while one side plays.
#include "ProcessingTestSupport.h"

#include "dialogs/previews/PreviewProcessDlg.h"
#include "platform/backends/AudioBackend.h"

#include <memory>

void OrvaRegisterResources_process();

namespace {

enum { IDD_PREVIEW_TEST = 32601 };

// A sound device that cannot be opened.
class CNoDeviceBackend : public CAudioBackend {
 public:
  const char* GetName() const override { return "none"; }
  // Having no devices and failing every open makes both ways of finding a player come up empty,
  // whichever the preview tries first.
  int GetDeviceCount(Direction) override { return 0; }
  std::string GetDeviceName(Direction, int) override { return ""; }
  Result Open(Direction, int, const WAVEFORMATEX&, CAudioStreamClient*,
              std::unique_ptr<CAudioStream>&) override
  {
    return noDevice;
  }
};

// Records the range and the start it is given.
class CRecordingPreview : public CRealTimePreview {
 public:
  void SetRange(int nFirst, int nEnd) override
  {
    // Each call is appended to one string, so a comparison checks the values, the order of the
    // calls and that no further call was made.
    calls += "range " + std::to_string(nFirst) + "," + std::to_string(nEnd) + ";";
  }
  void Seek(int nFrame) override { calls += "seek " + std::to_string(nFrame) + ";"; }
  std::string calls;
};

std::string ItemText(HWND hDlg, int nID)
{
  // Zeroed, so a control that can't be read gives an empty string; text beyond 63 characters is
  // cut.
  char text[64] = {};
  ::GetDlgItemTextA(hDlg, nID, text, sizeof text);
  return text;
}

}  // namespace

// ApplyRange is run against a recorder instead of a sound device. The end of a range is one past
// its last frame: at 22050 Hz one second around cursor 22050 reaches 11025 frames each way, frames
// 11025 to 33075, hence "range 11025,33076". For 0.5 seconds the half is 5512, so the window is 2
// * 5512 + 1 = 11025 frames plus the rounding of the seconds, 11026 in the expected values, and at
// the file's end it starts at 44100 - 11026 = 33074.
TEST_F(ProcessingTest, OnlineRangesOfTheFourModes)
{
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 44100);  // two seconds at 22050 Hz
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  struct Case {
    int nMode, nCursor;
    float fSeconds;
    BOOL bBlock;
    const char* expected;
  } cases[] = {
    {RANGE_FROM_CURSOR, 1000, 5.0f, FALSE, "range -1,-1;seek 1000;"},
    {RANGE_ENTIRE_FILE, 1000, 5.0f, FALSE, "range -1,-1;seek 0;"},
    // No seconds above 0: one second around the cursor.
    {RANGE_LOCAL, 22050, 0.0f, FALSE, "range 11025,33076;seek 11025;"},
    {RANGE_LOCAL, 22050, -3.0f, FALSE, "range 11025,33076;seek 11025;"},
    // Near an end the window keeps its length inside the file.
    {RANGE_LOCAL, 44000, 0.5f, FALSE, "range 33074,44100;seek 33074;"},
    {RANGE_LOCAL, 10, 0.5f, FALSE, "range 0,11026;seek 0;"},
    {RANGE_BLOCK, 10, 1.0f, FALSE, ""},
    {RANGE_BLOCK, 10, 1.0f, TRUE, "range 100,201;"},
  };
  for (const Case& c : cases) {
    pWave->SetCursor(c.nCursor, CursorMove::none);
    // The ends are given in reverse, yet the range must come out as 100,201. The window is shared
    // by the cases, so the one that sets a block stands last, after the case that needs none.
    if (c.bBlock) pWave->SetBlock(200, 100, Redraw::no);
    // A new recorder for each case, so that its string starts empty.
    CRecordingPreview preview;
    COnlinePreview::ApplyRange(preview, c.nMode, pWave, c.fSeconds);
    EXPECT_EQ(preview.calls, c.expected) << c.nMode << " " << c.nCursor << " " << c.fSeconds;
  }
}

TEST_F(ProcessingTest, OnlinePreviewStartsStopsAndSaysWhenNoDeviceCanPlay)
{
  OrvaRegisterResources_process();
  const std::string source = Path("take.wav"), played = Path("played.wav");
  WriteWav(source, 2, 44100);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  // Set before the dialog is made, so it opens with On-line on; the later clicks on IDC_ONLINE
  // turn it off and on again.
  Frame()->m_bOnLineTuning = TRUE;

  CPreviewProcessDlg dialog(IDD_PREVIEW_TEST, pWave);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_PREVIEW_TEST, [&](HWND hDlg) {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_AUDITION_SECONDS)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_ONLINE_RANGE)));
    // One entry for each of the four range modes.
    EXPECT_EQ(::SendDlgItemMessageA(hDlg, IDC_ONLINE_RANGE, CB_GETCOUNT, 0, 0), 4);
    OrvaSetAudioBackend(std::make_shared<CNoDeviceBackend>());
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(boxes.LastText(), "No playing device available.");
    // A failed start must leave the dialog as it was: not running, the caption unchanged and the
    // other button enabled.
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(ItemText(hDlg, IDC_PLAY_RESULT), "#@Play res&ult");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_PLAY_SOURCE)));

    // The backend is replaced while the dialog is open, so the next click also shows that a failed
    // start can be followed by a good one.
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + played).c_str()));
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_EQ(ItemText(hDlg, IDC_PLAY_RESULT), "#@Stop");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_PLAY_SOURCE)));
    // Turning On-line off stops it and gives both buttons back.
    Click(hDlg, IDC_ONLINE);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(ItemText(hDlg, IDC_PLAY_RESULT), "#@Play res&ult");
    EXPECT_EQ(ItemText(hDlg, IDC_PLAY_SOURCE), "#@Play &source");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_PLAY_SOURCE)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_AUDITION_SECONDS)));
    // Play source on line, then stop it with the same button.
    Click(hDlg, IDC_ONLINE);
    Click(hDlg, IDC_PLAY_SOURCE);
    EXPECT_TRUE(dialog.IsHearingSource());
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_PLAY_RESULT)));
    Click(hDlg, IDC_PLAY_SOURCE);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_PLAY_RESULT)));
    // Ends the modal loop; DoModal below returns only after this.
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Without this check, steps that never ran would go unnoticed.
  EXPECT_TRUE(script.Finished());
  OrvaSetAudioBackend(nullptr);
}
