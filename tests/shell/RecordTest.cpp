// Record > Record on the file audio device (the input read from a WAV file at real-time pace, the
// output appended to another): the take holds the input's frames, a paused take has no gap, the
// take plays back, and the file chosen is never lost or mistaken.
#include "ShellTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "shell/RecordDlg.h"
#include "filerecords/InfoDlg.h"
#include "filerecords/InfoFile.h"
#include "tests/support/DialogScript.h"
#include "windows/ShortNameDlg.h"
#include "tests/support/FileFaults.h"
#include "windows/WaveWnd.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Each input frame tells its number: the left sample holds its low 15 bits, the right the rest.
const int kRate = 22050;
// Undoes the numbering that SetUp writes. Frame 100000 is stored as left 100000 & 0x7FFF = 1696
// and right 100000 >> 15 = 3, and 1696 | (3 << 15) gives 100000 again. p must point at four
// readable bytes, one 16-bit stereo frame.
int FrameNumber(const uint8_t* p)
{
  // Samples are little-endian. Fifteen bits keep the left sample below 32768, so the int16_t cast
  // cannot turn it negative and its sign bits cannot spoil the OR.
  int l = int16_t(p[0] | (p[1] << 8)), r = int16_t(p[2] | (p[3] << 8));
  return l | (r << 15);
}

// Gives each test a numbered input, a file-backed audio device and empty queues of answers. A test
// queues its file names, box answers and dialog steps first, then calls Record() and inspects the
// files written.
class RecordTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    // The format is static and outlives a test. Without this reset, a rate or channel choice made
    // in one test would be the default of the next.
    CRecordDlg::s_newFormat = CRecordDlg::Format();
    // Eight seconds are 176400 frames, so the right sample goes no higher than 5. The takes are
    // kept shorter than this, which lets them be compared with the start of the input.
    WriteWav(Path("in.wav"), 2, 16, kRate, 8 * kRate, [](int f, int c) { return c ? f >> 15 : f & 0x7FFF; });
    OrvaSetAudioBackend(std::make_shared<CFileAudio>(Path("out.wav"), Path("in.wav"), AudioPace::realTime));
  }
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    ShellTest::TearDown();
  }
  // The tests check the script as soon as this returns, so every answer and dialog step must be
  // queued before the call.
  void Record()
  {
    Frame()->SendMessage(WM_COMMAND, ID_RECORD, 0);
    OrvaRunUntilIdle();
  }
  // A step that waits until the condition holds for a dialog of the recording template.
  static std::function<bool()> After(Clock::time_point* pStart, double dSeconds)
  {
    // The start time is captured by pointer because the condition is built before the step that
    // sets it has run. Each poll reads the current value, so the variable must outlive the script.
    return [=] { return Clock::now() - *pStart >= std::chrono::duration<double>(dSeconds); };
  }
  static HWND Item(HWND hDlg, int nID) { return ::GetDlgItem(hDlg, nID); }
  // The frame numbers of a stereo take.
  static std::vector<int> Numbers(const std::vector<uint8_t>& data)
  {
    std::vector<int> numbers;
    // A trailing piece shorter than four bytes is dropped, and empty data gives an empty list.
    for (size_t i = 0; i + 4 <= data.size(); i += 4) numbers.push_back(FrameNumber(&data[i]));
    return numbers;
  }

  // GoogleTest builds a new fixture object for each test, so answers left over from one test do
  // not reach another.
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
};

}  // namespace

TEST_F(RecordTest, ThreeSecondsGiveTheInputFramesAndPlayBack)
{
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"take.wav"});
  boxes.Answer(IDNO);  // not registered
  Clock::time_point start;
  bool bSawPlaying = false;
  std::string counterAtStart;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            // A new take is mono unless told otherwise. Stereo at the default rate matches the
            // input file's layout, so the bytes can be compared directly.
            CDialogScript::SetCheck(h, IDC_CHANNELS_STEREO, TRUE);
            start = Clock::now();
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_STOP); },
      [&] {
        // Three seconds on the clock and on the counter: a loaded machine may open the device late.
        return After(&start, 3.0)() &&
               CDialogScript::GetText(OrvaFindDialog(IDD_RECORD), IDC_RECORD_COUNTER) >= "00:00:03";
      })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        // Ctrl with Rewind goes to the start.
        OrvaInjectKey(VK_CONTROL, TRUE);
        CDialogScript::Press(h, IDC_TAPE_REWIND);
      },
      [&] { return ::IsWindowEnabled(Item(OrvaFindDialog(IDD_RECORD), IDC_TAPE_REWIND)); })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        // Ctrl is released only after the counter has read zero, so the rewind is handled with the
        // key still down.
        OrvaInjectKey(VK_CONTROL, FALSE);
        counterAtStart = CDialogScript::GetText(h, IDC_RECORD_COUNTER);
        CDialogScript::Press(h, IDC_TAPE_PLAY);
      },
      [&] { return CDialogScript::GetText(OrvaFindDialog(IDD_RECORD), IDC_RECORD_COUNTER) == "00:00:00"; })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); },
      [&] {
        // Playback disables Record until it ends.
        BOOL bEnabled = ::IsWindowEnabled(Item(OrvaFindDialog(IDD_RECORD), IDC_TAPE_RECORD));
        // Record is also enabled before playback begins, so an enabled button alone proves
        // nothing. The flag remembers across polls that it was once disabled, and the step runs
        // when it is enabled again.
        if (!bEnabled) bSawPlaying = true;
        return bSawPlaying && bEnabled;
      });
  Record();
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(counterAtStart, "00:00:00");

  const std::vector<uint8_t> take = DataOf(Path("take.wav"));
  const std::vector<uint8_t> input = DataOf(Path("in.wav"));
  // At 4 bytes a frame, three seconds are 264600 bytes, and nine tenths of that is 238140. The
  // slack is for time lost at the edges of the take.
  ASSERT_GE(take.size(), size_t(3 * kRate * 4 * 9 / 10));
  // The limit of 441000 bytes also keeps the take shorter than the input's 705600, which the
  // comparison below needs because std::equal does not check the end of its second range.
  ASSERT_LE(take.size(), size_t(5 * kRate * 4));
  EXPECT_TRUE(std::equal(take.begin(), take.end(), input.begin())) << "the take is not the input's start";
  CWaveHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(Path("take.wav").c_str(), header));
  EXPECT_EQ(header.m_nChannels, 2);
  EXPECT_EQ(int(header.m_nSamplesPerSec), kRate);
  // The size in the header must agree with the bytes really in the file, so it has to be brought
  // up to date when the take ends.
  EXPECT_EQ(header.m_dwDataSize, take.size());
  // The playback wrote the take's frames.
  EXPECT_EQ(DataOf(Path("out.wav")), take);

  // The window shows the take and is the processing source.
  auto* pWnd = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWnd, nullptr);
  EXPECT_EQ(std::string(pWnd->GetPathName()), Path("take.wav"));
  EXPECT_EQ(pWnd->GetLength(), int(take.size() / 4));
  EXPECT_TRUE(pWnd->IsSource());
  // The registration question is the one box expected; an error box during recording or playback
  // would raise the count.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Do you want to register this file?");
}

TEST_F(RecordTest, ARegisteredTakeNamesTheRecordingDeviceAsItsSoundCard)
{
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"take.wav"});
  // Answers are used in the order they are queued: first the question whether to register, then
  // the one about the tree name.
  boxes.Answer(IDYES);  // register it
  boxes.Answer(IDNO);   // under the offered tree name
  Clock::time_point start;
  std::string shown;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            start = Clock::now();
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_STOP); }, After(&start, 0.5))
    .Then(IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); })
    .Then(IDD_REGISTER_FILE, [&](HWND h) { CDialogScript::Press(h, IDOK); })
    .Then(IDD_INFO_ROOT, [&](HWND h) {
      shown = CDialogScript::GetText(h, 106);
      CDialogScript::Press(h, IDC_INFO_OK);
    });
  Record();
  ASSERT_TRUE(script.Finished()) << script.Done();
  // The name of the file audio device is what the root information dialog shows, and the saved
  // record below must hold the same text.
  EXPECT_EQ(shown, "file");
  CInfoFile info;
  // Both information files have eight characters before the extension: "take" is filled up with an
  // extra underscore, while "plain" already takes five places before "_00".
  ASSERT_EQ(info.Read(Path("take__00.INF").c_str()), InfoReadResult::Ok);
  EXPECT_TRUE(info.IsRoot());
  EXPECT_EQ(std::string((LPCSTR)info.GetText(INFO_SOUNDCARD)), "file");

  // A file registered afterwards, not recorded, names no sound card.
  WriteWav(Path("plain.wav"), 1, 16, kRate, kRate, [](int, int) { return 0; });
  // The same audio device is still installed here. An empty sound card field therefore shows that
  // the name comes from having recorded the file, not from whichever device is present.
  auto* pPlain = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("plain.wav").c_str(), FALSE));
  ASSERT_NE(pPlain, nullptr);
  boxes.Answer(IDNO);
  CDialogScript later;
  later.Then(IDD_REGISTER_FILE, [&](HWND h) { CDialogScript::Press(h, IDOK); })
    .Then(IDD_INFO_ROOT, [&](HWND h) { CDialogScript::Press(h, IDC_INFO_OK); });
  pPlain->RegisterFile(FALSE);
  ASSERT_TRUE(later.Finished()) << later.Done();
  CInfoFile plain;
  ASSERT_EQ(plain.Read(Path("plain_00.INF").c_str()), InfoReadResult::Ok);
  EXPECT_EQ(std::string((LPCSTR)plain.GetText(INFO_SOUNDCARD)), "");
}

// The same button pauses and resumes. Recording runs from 0 to 1.0 s and from 1.8 to 2.6 s, so
// about 1.8 s is kept and about 0.8 s of input is passed over.
TEST_F(RecordTest, PauseLeavesATakeWithoutGaps)
{
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"paused.wav"});
  boxes.Answer(IDNO);
  Clock::time_point start;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            CDialogScript::SetCheck(h, IDC_CHANNELS_STEREO, TRUE);
            start = Clock::now();
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_PAUSE); }, After(&start, 1.0))
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_PAUSE); }, After(&start, 1.8))
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_STOP); }, After(&start, 2.6))
    .Then(IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); });
  Record();
  ASSERT_TRUE(script.Finished()) << script.Done();

  // Two runs of consecutive input frames: the pause skipped input, but wrote nothing in its place.
  std::vector<int> numbers = Numbers(DataOf(Path("paused.wav")));
  // More than one second must be there out of about 1.8. This also guarantees that front() below
  // has an element to return.
  ASSERT_GT(numbers.size(), size_t(kRate));
  EXPECT_EQ(numbers.front(), 0);
  int nJumps = 0, nJump = 0;
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1] + 1) {
      ++nJumps;
      // Within a run the difference is 1. A pause of 0.8 s skips about 17640 frames, so the
      // difference there is near 17641; a negative one would mean that input was repeated.
      nJump = numbers[i] - numbers[i - 1];
      EXPECT_GT(nJump, 0) << "frame " << i;
    }
  EXPECT_EQ(nJumps, 1);
  // The limits are 11025 and 44100 frames, half a second and two seconds, wide enough around the
  // 0.8 s pause for a slow machine.
  EXPECT_GT(nJump, kRate / 2);
  EXPECT_LT(nJump, 2 * kRate);
}

TEST_F(RecordTest, MonitoringShowsTheLevelsAndWritesNothing)
{
  // A full-scale square on the left, near silence on the right.
  WriteWav(Path("in.wav"), 2, 16, kRate, 2 * kRate, [](int f, int c) {
    // The left sample changes sign every 50 frames, starting at -32768, so even a short buffer
    // holds full-scale peaks. The right stays at 3. The file lasts two seconds, longer than the
    // 0.9 s the test needs.
    return c ? 3 : (f / 50) % 2 ? 32767 : -32768;
  });
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"monitor.wav"});
  boxes.Answer(IDNO);
  Clock::time_point start;
  // The top segment of each meter: the loud left input lights it, the quiet right one does not.
  DWORD topColour[2] = {0, 0};
  BOOL bClipLit = FALSE;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            CDialogScript::SetCheck(h, IDC_CHANNELS_STEREO, TRUE);
            start = Clock::now();
            // Pause is pressed with no take running, which opens the input for the meters without
            // starting to write.
            CDialogScript::Press(h, IDC_TAPE_PAUSE);
          })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        // Lets pending paint messages finish, since the colours are read from the screen and not
        // from the meter's state.
        OrvaRunUntilIdle();
        for (int c = 0; c < 2; ++c) {
          RECT rc;
          ::GetWindowRect(Item(h, c ? IDC_METER_RIGHT : IDC_METER_LEFT), &rc);
          // The row is found by centring a strip 146 pixels high in the control and going 10
          // pixels into it. In a control 166 pixels high that is 10 + 10 = 20 pixels below its
          // top.
          topColour[c] =
            OrvaScreenPixel((rc.left + rc.right) / 2, rc.top + (rc.bottom - rc.top - 146) / 2 + 10);
        }
        bClipLit = ::SendMessageA(Item(h, IDC_CLIP_LEFT), BM_GETCHECK, 0, 0) == BST_CHECKED;
        // The second press must not turn monitoring into a take; the data size of 0 checked at the
        // end would show it.
        CDialogScript::Press(h, IDC_TAPE_PAUSE);
      },
      After(&start, 0.7))
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); }, After(&start, 0.9));
  Record();
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(topColour[0], 0xE00000u);
  EXPECT_EQ(topColour[1], 0x480000u);
  EXPECT_TRUE(bClipLit);
  // The chosen format is in the header; no frame was written.
  CWaveHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(Path("monitor.wav").c_str(), header));
  EXPECT_EQ(header.m_nChannels, 2);
  EXPECT_EQ(header.m_dwDataSize, 0u);
}

TEST_F(RecordTest, SmallBuffersRecordAndEightBitsPlayBackAsStored)
{
  // 8-bit mono at 11025 Hz with 100 buffers a second: 110 bytes a buffer, not rounded down to none.
  ASSERT_TRUE(Start());
  // Must be set before the dialog is opened by Record(). One second of this format is 11025 bytes,
  // hence the small buffers.
  Frame()->m_nRecordBuffersPerSecond = 100;
  dialogs.Answer(dir.string(), {"small.wav"});
  boxes.Answer(IDNO);
  Clock::time_point start;
  bool bSawPlaying = false;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            CDialogScript::SetCheck(h, IDC_RATE_11, TRUE);
            CDialogScript::SetCheck(h, IDC_BITS_8, TRUE);
            start = Clock::now();
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_STOP); }, After(&start, 0.5))
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        OrvaInjectKey(VK_CONTROL, TRUE);
        CDialogScript::Press(h, IDC_TAPE_REWIND);
      },
      [&] { return ::IsWindowEnabled(Item(OrvaFindDialog(IDD_RECORD), IDC_TAPE_REWIND)); })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        OrvaInjectKey(VK_CONTROL, FALSE);
        CDialogScript::Press(h, IDC_TAPE_PLAY);
      },
      [&] { return CDialogScript::GetText(OrvaFindDialog(IDD_RECORD), IDC_RECORD_COUNTER) == "00:00:00"; })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); },
      [&] {
        BOOL bEnabled = ::IsWindowEnabled(Item(OrvaFindDialog(IDD_RECORD), IDC_TAPE_RECORD));
        if (!bEnabled) bSawPlaying = true;
        return bSawPlaying && bEnabled;
      });
  Record();
  ASSERT_TRUE(script.Finished()) << script.Done();
  CWaveHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(Path("small.wav").c_str(), header));
  EXPECT_EQ(header.m_wBitsPerSample, 8);
  EXPECT_EQ(header.m_nChannels, 1);
  const std::vector<uint8_t> take = DataOf(Path("small.wav"));
  // Requires 2205 bytes, a fifth of a second out of the half second recorded, so that the loop
  // below compares a useful number of frames.
  ASSERT_GT(take.size(), 11025u / 5);
  // The input's frames as unsigned bytes of the channels' mean, and played back as they are.
  const std::vector<uint8_t> input = DataOf(Path("in.wav"));
  for (size_t f = 0; f < take.size(); ++f) {
    // Byte f of the take is compared with input frame f: the file device hands over its frames one
    // for one, without resampling to the chosen 11025 Hz.
    const uint8_t* p = &input[f * 4];
    // For frame 5000 the left is 5000 and the right 0, so the mean is 2500. Its high byte is 9,
    // and adding 128 for unsigned 8-bit samples gives 137.
    int mean = (int16_t(p[0] | (p[1] << 8)) + int16_t(p[2] | (p[3] << 8))) >> 1;
    ASSERT_EQ(take[f], uint8_t((mean >> 8) + 128)) << f;
  }
  EXPECT_EQ(DataOf(Path("out.wav")), take);

  // The cases fix the rounding and both limits. 4 * 44100 / 8 = 22050 goes down to 22016, which is
  // 86 * 256; 4 * 96000 / 2 = 192000 is held to 64000; 110 bytes, and even a quotient of 0, are
  // raised to 256.
  struct Case {
    int nAlign, nRate, nPerSecond, nBytes;
  };
  for (Case c :
       {Case{4, 44100, 8, 22016}, Case{4, 96000, 2, 64000}, Case{1, 11025, 100, 256}, Case{2, 1, 16, 256}})
    EXPECT_EQ(CRecordDlg::GetDeviceBufferBytes(c.nAlign, c.nRate, c.nPerSecond), c.nBytes) << c.nRate;
}

TEST_F(RecordTest, AFullDiskEndsTheTakeWithWhatWasWritten)
{
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"full.wav"});
  // The error box comes while the dialog is still open and the registration question after it
  // closes, so the answers must be queued in this order.
  boxes.Answer(IDOK);  // "Disk full."
  boxes.Answer(IDNO);  // not registered
  // Room for a 44-byte header and 100000 bytes of samples. At 88200 bytes a second the disk is
  // full after a little more than a second. The object must stay alive while Record() runs.
  CFileFaults faults(CFileFaults::FullDisk("full.wav", 44 + 100000));
  bool bFull = false;
  CDialogScript script;
  script
    .Then(IDD_RECORD,
          [&](HWND h) {
            CDialogScript::SetCheck(h, IDC_CHANNELS_STEREO, TRUE);
            CDialogScript::Press(h, IDC_TAPE_RECORD);
          })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); },
      [&] {
        // The transport is idle again once the box is gone.
        bFull = bFull || !boxes.Boxes().empty();
        return bFull && ::IsWindowEnabled(Item(OrvaFindDialog(IDD_RECORD), IDC_TAPE_RECORD));
      });
  Record();
  ASSERT_TRUE(script.Finished());
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Disk full.");
  // The header holds what was written, and that is the input's start.
  const std::vector<uint8_t> take = DataOf(Path("full.wav"));
  const std::vector<uint8_t> input = DataOf(Path("in.wav"));
  CWaveHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(Path("full.wav").c_str(), header));
  EXPECT_EQ(header.m_dwDataSize, take.size());
  // The write that hit the limit may be lost in part or whole, so the size is given as a range and
  // not as exactly 100000.
  EXPECT_GT(take.size(), 50000u);
  EXPECT_LE(take.size(), 100000u);
  EXPECT_TRUE(std::equal(take.begin(), take.end(), input.begin()));
}

// Forward with Ctrl goes to the last frame, index 44099, and not past it. The counter then shows
// one second, since 44099 / 22050 is just below 2. Old frames count from 100000 and new ones from
// 0, so the two cannot be confused.
TEST_F(RecordTest, ModifyWithCtrlForwardOverwritesTheLastFrameAndAppends)
{
  // Two seconds numbered from 100000.
  WriteWav(Path("old.wav"), 2, 16, kRate, 2 * kRate,
           [](int f, int c) { return c ? (100000 + f) >> 15 : (100000 + f) & 0x7FFF; });
  ASSERT_TRUE(Start());
  dialogs.Answer(dir.string(), {"old.wav"});
  boxes.Answer(IDNO);
  Clock::time_point start;
  BOOL bFormatLocked = FALSE;
  CDialogScript script;
  script.Then(IDD_RECORD_EXISTS, [](HWND h) { CDialogScript::Press(h, IDC_RECORD_MODIFY); })
    .Then(IDD_RECORD,
          [&](HWND h) {
            // Appended frames must have the layout of those already in the file, so the format
            // controls are disabled when modifying.
            bFormatLocked = !::IsWindowEnabled(Item(h, IDC_CHANNELS_MONO));
            OrvaInjectKey(VK_CONTROL, TRUE);
            CDialogScript::Press(h, IDC_TAPE_FORWARD);
          })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        OrvaInjectKey(VK_CONTROL, FALSE);
        start = Clock::now();
        CDialogScript::Press(h, IDC_TAPE_RECORD);
      },
      [&] { return CDialogScript::GetText(OrvaFindDialog(IDD_RECORD), IDC_RECORD_COUNTER) == "00:00:01"; })
    .Then(
      IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDC_TAPE_STOP); }, After(&start, 0.5))
    .Then(IDD_RECORD, [&](HWND h) { CDialogScript::Press(h, IDCANCEL); });
  Record();
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(bFormatLocked);
  std::vector<int> numbers = Numbers(DataOf(Path("old.wav")));
  // Demands more than 49612 frames, which is the old 44100 and a quarter second of new input.
  ASSERT_GT(numbers.size(), size_t(2 * kRate + kRate / 4));
  // The first 44099 old frames must be untouched.
  for (int f = 0; f < 2 * kRate - 1; ++f) ASSERT_EQ(numbers[size_t(f)], 100000 + f) << f;
  // Index 44099 now holds input frame 0, index 44100 holds frame 1, and so on to the end without a
  // gap.
  for (size_t f = 2 * kRate - 1; f < numbers.size(); ++f)
    ASSERT_EQ(numbers[f], int(f - (2 * kRate - 1))) << f;
}

TEST_F(RecordTest, AnUnreadableFileIsAskedAboutAndAFailedOpenRecordsNothing)
{
  WriteWav(Path("other.wav"), 1, 2000);
  const std::vector<uint8_t> other = ReadBytes(Path("other.wav"));
  std::ofstream(Path("odd.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  const std::vector<uint8_t> odd = ReadBytes(Path("odd.wav"));
  ASSERT_TRUE(Start({Path("other.wav")}));

  // Cancel to the question leaves the file.
  dialogs.Answer(dir.string(), {"odd.wav"});
  CDialogScript cancel;
  cancel.Then(IDD_RECORD_EXISTS, [](HWND h) { CDialogScript::Press(h, IDCANCEL); });
  Record();
  EXPECT_TRUE(cancel.Finished());
  EXPECT_EQ(ReadBytes(Path("odd.wav")), odd);

  // Modify cannot open it: no recording dialog, over this file or the window that was active.
  dialogs.Answer(dir.string(), {"odd.wav"});
  boxes.Answer(IDOK);
  CDialogScript modify;
  // The second step is a guard. It should not run, but if a recording dialog did open, it would
  // close it and Done() would be 2 instead of 1.
  modify.Then(IDD_RECORD_EXISTS, [](HWND h) { CDialogScript::Press(h, IDC_RECORD_MODIFY); })
    .Then(IDD_RECORD, [](HWND h) { CDialogScript::Press(h, IDCANCEL); });
  Record();
  EXPECT_EQ(modify.Done(), 1u);
  EXPECT_EQ(ReadBytes(Path("odd.wav")), odd);
  EXPECT_EQ(ReadBytes(Path("other.wav")), other);
  // The single box belongs to the failed open; cancelling the question earlier showed none.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(RecordTest, CloseRemembersAValidOtherRateOnly)
{
  ASSERT_TRUE(Start());
  struct Case {
    const char* pszRate;
    int nBoxes;            // 5338 for an invalid value
    const char* pszShown;  // the "Other" value the next dialog shows
    int nCheckedRate;      // the rate radio the next dialog checks
  };
  // The order matters: the first case stores 32000 in the static format, and the two invalid
  // values after it must leave that in place.
  const Case cases[] = {{"32000", 0, "32000", IDC_RATE_OTHER},
                        {"8000x", 1, "32000", IDC_RATE_OTHER},
                        {"0", 1, "32000", IDC_RATE_OTHER}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case uses two new names, such as rate0.wav and rate0.wavx.wav. A name used twice would
    // bring up the question about an existing file, for which the script has no step.
    std::string name = "rate" + std::to_string(n++) + ".wav";
    dialogs.Answer(dir.string(), {name});
    dialogs.Answer(dir.string(), {name + "x.wav"});
    // The error for a bad rate comes first, when the first dialog closes. The two No answers after
    // it are for the registration question of each of the two files.
    for (int i = 0; i < c.nBoxes; ++i) boxes.Answer(IDOK);
    boxes.Answer(IDNO);
    boxes.Answer(IDNO);
    // The list of boxes grows through all cases, so each case counts from where it began.
    size_t nBefore = boxes.Boxes().size();
    std::string shown;
    int nChecked = 0;
    CDialogScript script;
    script
      .Then(IDD_RECORD,
            [&](HWND h) {
              CDialogScript::SetCheck(h, IDC_RATE_OTHER, TRUE);
              CDialogScript::SetText(h, IDC_RATE_OTHER_EDIT, c.pszRate);
              // Closing the dialog is what takes over the rate; no take is made. A bad value gives
              // a message, but the dialog still closes.
              CDialogScript::Press(h, IDCANCEL);
            })
      .Then(IDD_RECORD, [&](HWND h) {
        shown = CDialogScript::GetText(h, IDC_RATE_OTHER_EDIT);
        for (int id : {IDC_RATE_11, IDC_RATE_22, IDC_RATE_44, IDC_RATE_OTHER})
          if (::IsDlgButtonChecked(h, id) == BST_CHECKED) nChecked = id;
        CDialogScript::Press(h, IDCANCEL);
      });
    Record();
    Record();
    ASSERT_TRUE(script.Finished()) << c.pszRate;
    EXPECT_EQ(shown, c.pszShown) << c.pszRate;
    EXPECT_EQ(nChecked, c.nCheckedRate) << c.pszRate;
    // A valid rate adds the two registration questions, an invalid one adds three boxes.
    ASSERT_EQ(boxes.Boxes().size(), nBefore + size_t(c.nBoxes) + 2) << c.pszRate;
    if (c.nBoxes) {
      EXPECT_EQ(boxes.Boxes()[nBefore].text, "Value for sampling frequency is not valid.");
    }
  }
}
