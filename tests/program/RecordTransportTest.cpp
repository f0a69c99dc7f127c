// Record > Record chosen from the menu with other files open, its transport driven by clicks on the
// dialog's buttons: the counter near the end of the file, Play near the end and on an empty file,
// and the file left as the transport found it.
#include "ProgramTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "shell/RecordDlg.h"

#include <chrono>

using namespace program_test;

namespace {

const int kDeckRate = 8000;

class RecordTransportTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    CRecordDlg::s_newFormat = CRecordDlg::Format();
    WriteWav(Path("in.wav"), 1, 16, kDeckRate, kDeckRate, [](int, int) { return 0; });
    OrvaSetAudioBackend(std::make_shared<CFileAudio>(Path("out.wav"), Path("in.wav"), AudioPace::fast));
  }
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    ProgramTest::TearDown();
  }
  static std::string Counter()
  {
    return CDialogScript::GetText(OrvaFindDialog(IDD_RECORD), IDC_RECORD_COUNTER);
  }
  static BOOL RecordEnabled()
  {
    return ::IsWindowEnabled(::GetDlgItem(OrvaFindDialog(IDD_RECORD), IDC_TAPE_RECORD));
  }
  // A click on a tape button with Ctrl held or not; the step is done once the button is up again.
  static void Tape(HWND hDlg, int nID, BOOL bCtrl)
  {
    if (bCtrl) OrvaInjectKey(VK_CONTROL, TRUE);
    CDialogScript::Press(hDlg, nID);
    if (bCtrl) OrvaInjectKey(VK_CONTROL, FALSE);
  }
  // A wait of a quarter of a second: long enough for a playback that should not start to show.
  static std::function<bool()> AWhile()
  {
    auto pStart = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    return [pStart] { return std::chrono::steady_clock::now() - *pStart > std::chrono::milliseconds(250); };
  }
};

}  // namespace

// Modify on a file of exactly three seconds: Ctrl+Forward shows the last frame's time, 00:00:02, and
// Play there (within the last 100 frames) plays nothing; Forward to the end keeps that time; Rewind
// one second and Play gives the last second's frames to the card; the file keeps its bytes. Play
// on a new, empty file plays nothing and leaves a header without data.
TEST_F(RecordTransportTest, PlayNearTheEndAndTheCounterAtTheLastFrame)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(1, 20000);
  ASSERT_TRUE(pFirst && pSecond);
  WriteWav(Path("OLD.WAV"), 1, 16, kDeckRate, 3 * kDeckRate, [](int f, int) { return f - 12000; });
  const std::vector<uint8_t> old = ReadBytes(Path("OLD.WAV"));
  const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));

  COrvaCommonDialogScript files;
  files.Answer(dir.string(), {"OLD.WAV"});
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);  // not registered
  std::vector<std::string> counters;
  auto note = [&](HWND h) { counters.push_back(CDialogScript::GetText(h, IDC_RECORD_COUNTER)); };
  size_t nHeardNearTheEnd = 99;
  CDialogScript script;
  script.Then(IDD_RECORD_EXISTS, [](HWND h) { CDialogScript::Press(h, IDC_RECORD_MODIFY); })
    .Then(IDD_RECORD, [&](HWND h) { Tape(h, IDC_TAPE_FORWARD, TRUE); })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        note(h);
        CDialogScript::Press(h, IDC_TAPE_PLAY);
      },
      [] { return Counter() != "00:00:00"; })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        nHeardNearTheEnd = DataOf(Path("out.wav")).size();
        note(h);
        Tape(h, IDC_TAPE_FORWARD, FALSE);
      },
      AWhile())
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        note(h);
        Tape(h, IDC_TAPE_REWIND, FALSE);
      },
      AWhile())
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        note(h);
        CDialogScript::Press(h, IDC_TAPE_PLAY);
      },
      AWhile())
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        note(h);
        CDialogScript::Press(h, IDCANCEL);
      },
      [&] { return ReadBytes(Path("out.wav")).size() >= 44 + 2 * kDeckRate && RecordEnabled(); });
  EXPECT_EQ(ChooseCommand(ID_RECORD, FALSE, FALSE) & MF_GRAYED, 0);
  for (int i = 0; i < 400 && !script.Finished(); ++i) Pump();
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(nHeardNearTheEnd, 0u);
  EXPECT_EQ(counters, (std::vector<std::string>{"00:00:02", "00:00:02", "00:00:02", "00:00:02", "00:00:02"}));
  // The last second, frames 16000 .. 23999, was played.
  const std::vector<uint8_t> heard = DataOf(Path("out.wav"));
  ASSERT_EQ(heard.size(), size_t(2 * kDeckRate));
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), old.end() - long(heard.size())));
  EXPECT_EQ(ReadBytes(Path("OLD.WAV")), old);
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), first);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);

  // A new file: Play does nothing, Close leaves the chosen format's header and no data.
  files.Answer(dir.string(), {"EMPTY.WAV"});
  boxes.Answer(IDNO);
  BOOL bPlayEnabledAfter = FALSE;
  CDialogScript empty;
  empty.Then(IDD_RECORD, [](HWND h) { CDialogScript::Press(h, IDC_TAPE_PLAY); })
    .Then(
      IDD_RECORD,
      [&](HWND h) {
        bPlayEnabledAfter = ::IsWindowEnabled(::GetDlgItem(h, IDC_TAPE_PLAY)) && RecordEnabled();
        note(h);
        CDialogScript::Press(h, IDCANCEL);
      },
      AWhile());
  EXPECT_EQ(ChooseCommand(ID_RECORD, FALSE, FALSE) & MF_GRAYED, 0);
  for (int i = 0; i < 200 && !empty.Finished(); ++i) Pump();
  ASSERT_TRUE(empty.Finished()) << empty.Done();
  EXPECT_TRUE(bPlayEnabledAfter);
  EXPECT_EQ(counters.back(), "00:00:00");
  EXPECT_EQ(DataOf(Path("out.wav")).size(), size_t(2 * kDeckRate));
  CWaveHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(Path("EMPTY.WAV").c_str(), header));
  EXPECT_EQ(header.m_dwDataSize, 0u);
  EXPECT_EQ(int(header.m_nSamplesPerSec), 22050);
  EXPECT_EQ(header.m_nChannels, 1);
  EXPECT_EQ(ReadBytes(Path("OLD.WAV")), old);
}
