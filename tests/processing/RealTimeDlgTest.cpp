// Restore > Real-time: a file through DeHum into a file gives what the off-line run gives; the sound
// card through a bypassed processor into the sound card passes the recorded samples; Stop returns in
// a bounded time when the device stalls; an output that is the input is refused and an existing
// output is kept unless the user agrees.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/plugins/RealTimeDlg.h"
#include "platform/backends/AudioBackend.h"
#include "platform/backends/FileAudio.h"
#include "platform/user/Automation.h"
#include "processors/NotcherSoundProcessor.h"
#include "tests/support/WavFixture.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

namespace {

// Music-like samples with a 50 Hz hum and its harmonics.
int Hummed(int f, int c)
{
  const double t = f / 44100.0;
  double v = 3000 * std::sin(2 * M_PI * 50 * t) + 1200 * std::sin(2 * M_PI * 150 * t) +
             4000 * std::sin(2 * M_PI * 440 * t + c) * std::sin(2 * M_PI * 0.7 * t);
  return int(std::lround(v));
}

void SelectTool(HWND hDlg, int nIndex)
{
  ::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_SETCURSEL, nIndex, 0);
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RT_TOOL, CBN_SELCHANGE),
                 LPARAM(::GetDlgItem(hDlg, IDC_RT_TOOL)));
}

const int kDeHum = 4;  // combo index: "None" first
const int kEqualizer = 10;

// 16-bit samples of a data chunk.
std::vector<int16_t> Samples(const std::vector<uint8_t>& data)
{
  std::vector<int16_t> s(data.size() / 2);
  std::memcpy(s.data(), data.data(), s.size() * 2);
  return s;
}

}  // namespace

class RealTimeTest : public ProcessingTest {
 protected:
  void TearDown() override
  {
    OrvaSetAudioBackend(OrvaCreateAudioBackend("null"));
    ProcessingTest::TearDown();
  }
  // Waits, pumping, until the predicate holds or 60 s have passed.
  template <class F>
  static bool WaitFor(F done)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      OrvaRunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
};

TEST_F(RealTimeTest, FileThroughDeHumIntoFileEqualsTheOffLineRun)
{
  const std::string source = Path("take.wav"), result = Path("result.wav"), reference = Path("ref.wav");
  WriteWav(source, 2, 16, 44100, 44100 * 2, Hummed);
  {
    CSoundProcessor* pProcessor = StartNotcherProcessor();
    std::unique_ptr<CProcessParams> pParams(pProcessor->CreateParameters());
    pProcessor->GetParameters(pParams.get());
    ASSERT_EQ(RunProcessorFileToFile(pProcessor, pParams.get(), source.c_str(), reference.c_str(), nullptr),
              0);
  }
  ASSERT_NE(StartOn(source), nullptr);
  CDialogScript script;
  script.Then(IDD_REALTIME, [&](HWND hDlg) {
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_RT_IN_NAME), "take.wav");
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_RT_OUT_NAME), "result.wav");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RT_START)));
    RECT before;
    ::GetWindowRect(hDlg, &before);
    SelectTool(hDlg, kDeHum);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RT_START)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_RT_NO_PARAMS)));
    OrvaRunUntilIdle();
    OrvaSaveScreen((std::filesystem::temp_directory_path() / "realtime-dehum.png").string().c_str());
    Click(hDlg, IDC_RT_IN_FILE);
    Click(hDlg, IDC_RT_OUT_FILE);
    Click(hDlg, IDC_RT_START);  // runs to the end of the file and stops by itself
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_RT_START), "#@Sta&rt");
    // "None" takes the page away and keeps the size.
    RECT grown;
    ::GetWindowRect(hDlg, &grown);
    SelectTool(hDlg, 0);
    RECT after;
    ::GetWindowRect(hDlg, &after);
    EXPECT_EQ(after.right - after.left, grown.right - grown.left);
    EXPECT_GE(after.right - after.left, before.right - before.left);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hDlg, IDC_RT_NO_PARAMS)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RT_START)));
    Click(hDlg, IDOK);
  });
  Command(40109);
  ASSERT_TRUE(script.Finished());
  const std::vector<uint8_t> expected = DataOf(reference);
  ASSERT_EQ(expected.size(), size_t(44100 * 2 * 4));
  EXPECT_TRUE(DataOf(result) == expected);
  // The result is shown.
  EXPECT_NE(Frame()->FindChildByPath(result.c_str()), nullptr);
}

TEST_F(RealTimeTest, SoundcardThroughBypassedProcessorPassesTheInput)
{
  const std::string take = Path("take.wav"), in = Path("IN.wav"), out = Path("OUT.wav");
  const int kFrames = 20000;  // every sample value once
  WriteWav(take, 1, 16, 22050, 1000, Hummed);
  // The sound card's default format: mono, 22050 Hz, 16 bits; no zero sample inside. The devices keep
  // real time, so a loaded machine cannot overflow the recording.
  WriteWav(in, 1, 16, 22050, kFrames, [](int f, int) { return 100 + (f * 37) % 20000; });
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + out + "," + in).c_str()));
  ASSERT_NE(StartOn(take), nullptr);
  CDialogScript script;
  script.Then(IDD_REALTIME, [&](HWND hDlg) {
    SelectTool(hDlg, kDeHum);
    Click(hDlg, IDC_RT_IN_SOUNDCARD);
    Click(hDlg, IDC_RT_OUT_SOUNDCARD);
    Click(hDlg, IDC_RT_BYPASS);
    Click(hDlg, IDC_RT_START);
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_RT_START), "#@Stop");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDOK)));
    EXPECT_TRUE(WaitFor([&] { return DataOf(out).size() >= size_t(kFrames * 2 * 2); }));
    Click(hDlg, IDC_RT_START);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDOK)));
    Click(hDlg, IDOK);
  });
  Command(40109);
  ASSERT_TRUE(script.Finished());
  const std::vector<int16_t> played = Samples(DataOf(out)), recorded = Samples(DataOf(in));
  size_t nLead = 0;
  while (nLead < played.size() && played[nLead] == 0) ++nLead;
  ASSERT_GE(played.size(), nLead + recorded.size());
  // The played stream continues the recording sample for sample from where the processor began
  // reading it (what the device recorded before may be dropped).
  const size_t nOffset = std::find(recorded.begin(), recorded.end(), played[nLead]) - recorded.begin();
  ASSERT_LT(nOffset, recorded.size() / 2);
  EXPECT_TRUE(std::equal(recorded.begin() + nOffset, recorded.end(), played.begin() + nLead));
}

TEST_F(RealTimeTest, StopWithAStalledDeviceReturnsWithinTheBoundedWait)
{
  const std::string take = Path("take.wav"), in = Path("IN.wav"), out = Path("OUT.wav");
  WriteWav(take, 1, 16, 22050, 1000, Hummed);
  WriteWav(in, 1, 16, 22050, 22050 * 20, Hummed);
  auto pAudio = std::make_shared<CFileAudio>(out, in, AudioPace::fast);
  OrvaSetAudioBackend(pAudio);
  const DWORD dwOldWait = CRealTimeDlg::s_dwStopWait;
  CRealTimeDlg::s_dwStopWait = 300;
  ASSERT_NE(StartOn(take), nullptr);
  COrvaMessageBoxScript boxes;
  std::chrono::milliseconds elapsed{0};
  CDialogScript script;
  script.Then(IDD_REALTIME, [&](HWND hDlg) {
    SelectTool(hDlg, kDeHum);
    Click(hDlg, IDC_RT_IN_SOUNDCARD);
    Click(hDlg, IDC_RT_OUT_SOUNDCARD);
    Click(hDlg, IDC_RT_START);
    // The fast device lets the output grow as fast as the machine runs: its size, not its data.
    EXPECT_TRUE(WaitFor([&] {
      std::error_code error;
      const auto nSize = std::filesystem::file_size(out, error);
      return !error && nSize >= 44 + 4096 * 2;
    }));
    pAudio->SetStalled(TRUE);
    const auto start = std::chrono::steady_clock::now();
    Click(hDlg, IDC_RT_START);
    elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_RT_START), "#@Sta&rt");
    pAudio->SetStalled(FALSE);
    Click(hDlg, IDOK);
  });
  Command(40109);
  CRealTimeDlg::s_dwStopWait = dwOldWait;
  ASSERT_TRUE(script.Finished());
  EXPECT_LT(elapsed.count(), 3000);
  // When the processor had to be ended, the user is told.
  for (const auto& box : boxes.Boxes())
    EXPECT_EQ(box.text, "The process did not stop in time and was ended.");
}

// An output that is the input is refused; an existing output is replaced only after a yes.
TEST_F(RealTimeTest, OutputFileChecks)
{
  struct Case {
    bool bSameFile;
    int nAnswer;
    std::string box;
    bool bReplaced;
  };
  const std::string source = Path("take.wav"), result = Path("result.wav");
  const Case cases[] = {
    {true, IDYES, "Source and destination files are the same. Cannot proceed.", false},  // a link
    {false, IDNO, "The file already exists. Overwrite?\n" + result, false},
    {false, IDYES, "The file already exists. Overwrite?\n" + result, true},
  };
  WriteWav(source, 2, 16, 44100, 4410, Hummed);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  const std::vector<uint8_t> original = ReadBytes(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    std::filesystem::remove(result);
    if (c.bSameFile)
      std::filesystem::create_symlink(source, result);
    else
      WriteWav(result, 1, 16, 8000, 10, [](int f, int) { return f; });
    const std::vector<uint8_t> old = ReadBytes(result);
    COrvaMessageBoxScript boxes;
    boxes.Answer(c.nAnswer);
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      SelectTool(hDlg, kDeHum);
      Click(hDlg, IDC_RT_IN_FILE);
      Click(hDlg, IDC_RT_OUT_FILE);
      Click(hDlg, IDC_RT_START);
      Click(hDlg, IDOK);
    });
    Command(40109);
    ASSERT_TRUE(script.Finished());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().front().text, c.box);
    EXPECT_TRUE(ReadBytes(source) == original);
    EXPECT_EQ(ReadBytes(result) != old, c.bReplaced);
  }
}
