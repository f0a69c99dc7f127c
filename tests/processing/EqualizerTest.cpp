// Toolbox > Equalize through the real program: the run over the whole file and over a block, with
// and without linear phase, against the equalizer engine run here on the same bands; the layout and
// labels by the source's rate; the clip lamp on line and the clip warning after a run; the presets
// dialog and its file.
#include "tests/processing/ProcessingTestSupport.h"
#include "tests/support/EdgeExtended.h"
#include "tests/support/SliderDrag.h"

#include "dialogs/filters/EqPresetsDlg.h"
#include "dialogs/filters/EqualizerDlg.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dsp/EqualizerEngine.h"
#include "platform/afx/File.h"
#include "platform/backends/AudioBackend.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerPresets.h"
#include "filerecords/HistoryItem.h"
#include "ui/EqPresetNameDlg.h"
#include "ui/SliderBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

const int kRate = 44100;
const int kFrames = 3 * kRate;

enum { SLIDER = 101, GAIN_SLIDER = 211, LINEAR = 1114, CLIP = 2373, ONLINE = 4005, PLAY_RESULT = 4003 };

// Toolbox > Equalize with the plays going to the file audio device OUT, until the script ends.
void EqualizeOnTheFileDevice(CWnd* pFrame, CDialogScript& script, const std::string& out)
{
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  pFrame->SendMessage(WM_COMMAND, 40022, 0);
  for (int i = 0; i < 40 && !script.Finished(); ++i) OrvaRunFor(50);
  OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
}

std::vector<SHORT> Samples(const std::string& path)
{
  const std::vector<uint8_t> data = DataOf(path);
  std::vector<SHORT> s(data.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), data.data(), s.size() * 2);
  return s;
}

// Waits out the double-click time, so that the next click on the same button is a click of its own.
void PauseBetweenClicks()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
}

// A stereo file of music-like channels.
std::vector<SHORT> WriteMusic(const std::string& path, int nRate, int nFrames, double dScale = 0.5)
{
  const std::vector<double> a = restore_test::MusicLike(nFrames, 3), b = restore_test::MusicLike(nFrames, 4);
  std::vector<SHORT> s(size_t(nFrames) * 2);
  for (int f = 0; f < nFrames; ++f) {
    s[2 * size_t(f)] = SHORT(std::clamp(a[size_t(f)] * dScale, -32768.0, 32767.0));
    s[2 * size_t(f) + 1] = SHORT(std::clamp(b[size_t(f)] * dScale, -32768.0, 32767.0));
  }
  WriteWav(path, 2, 16, nRate, nFrames, [&](int f, int c) { return int(s[2 * size_t(f) + size_t(c)]); });
  return s;
}

// The engine over frames first..end - 1 of interleaved stereo, in the processor's blocks.
std::vector<SHORT> EngineRun(const std::vector<SHORT>& in, int nFirst, int nEnd,
                             const CEqualizerParams& params)
{
  CEqualizerEngine engine;
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
  EXPECT_TRUE(engine.Init(params.GetSettings(), format));
  std::vector<SHORT> out(size_t(nEnd - nFirst) * 2);
  for (int f = nFirst; f < nEnd; f += CEqualizerEngine::BLOCK_FRAMES) {
    const int n = std::min<int>(CEqualizerEngine::BLOCK_FRAMES, nEnd - f);
    engine.ProcessFrames(&in[size_t(f) * 2], &out[size_t(f - nFirst) * 2], n);
  }
  return out;
}

void ReverseFrames(std::vector<SHORT>& s)
{
  const size_t n = s.size() / 2;
  for (size_t i = 0; i < n / 2; ++i) {
    std::swap(s[2 * i], s[2 * (n - 1 - i)]);
    std::swap(s[2 * i + 1], s[2 * (n - 1 - i) + 1]);
  }
}

// What the command must give over first..end - 1: one pass, or forward and time-reversed passes.
std::vector<SHORT> Reference(const std::vector<SHORT>& in, int nFirst, int nEnd, const CEqualizerParams& full)
{
  if (!full.IsLinearPhase()) return EngineRun(in, nFirst, nEnd, full);
  CEqualizerParams forward, backward;
  SplitEqualizerPasses(full, forward, backward);
  // Both passes run over the frames continued at both ends; the result is the frames' own part.
  const std::vector<SHORT> extended = WithEdgeExtensions(
    std::vector<SHORT>(in.begin() + 2 * size_t(nFirst), in.begin() + 2 * size_t(nEnd)), 2, kRate);
  const int nExtended = int(extended.size() / 2), nExtension = (nExtended - (nEnd - nFirst)) / 2;
  std::vector<SHORT> pass = EngineRun(extended, 0, nExtended, forward);
  ReverseFrames(pass);
  std::vector<SHORT> out = EngineRun(pass, 0, nExtended, backward);
  ReverseFrames(out);
  return std::vector<SHORT>(out.begin() + 2 * size_t(nExtension), out.end() - 2 * size_t(nExtension));
}

// A wave file whose header counts all the data after it: written and closed.
bool IsClosedWave(const std::string& path)
{
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() <= 44) return false;
  const uint32_t size = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
  return size == bytes.size() - 44;
}

class EqualizerTest : public ProcessingTest {};

}  // namespace

// The same bands over the whole file and over a block, each with and without linear phase: the
// result is the engine's; a block run leaves every frame outside the block as the source has it;
// only a complete run enters its history record.
TEST_F(EqualizerTest, EqualizeGivesTheEnginesResultOverTheFileAndInsideTheBlock)
{
  const std::string path = Path("music.wav");
  const std::vector<SHORT> in = WriteMusic(path, kRate, kFrames);
  Register(path);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  ASSERT_TRUE(pWave->IsRegistered());
  struct Case {
    BOOL bBlock;
    BOOL bLinear;
  } cases[] = {{FALSE, FALSE}, {FALSE, TRUE}, {TRUE, FALSE}, {TRUE, TRUE}};
  // Bands as the user leaves them: a 5 dB boost at 125 Hz, a 3 dB cut at 2 kHz, an odd gain of -3 dB.
  CEqualizerParams full;
  full.m_nBandCount = 10;
  full.m_nBand[2] = -5;
  full.m_nBand[6] = 3;
  full.m_nGain = -3;
  const int nBlockFirst = 60000, nBlockLast = 69999;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "block " << c.bBlock << " linear " << c.bLinear);
    Frame()->SetDestinationWnd(nullptr);
    Frame()->SetSourceWnd(pWave);
    if (c.bBlock)
      pWave->SetBlock(nBlockFirst, nBlockLast, Redraw::yes);
    else
      pWave->ClearBlock();
    CDialogScript script;
    script.Then(IDD_EQUALIZER_10, [&](HWND hDlg) {
      DragSlider(hDlg, SLIDER + 2, -5);
      DragSlider(hDlg, SLIDER + 6, 3);
      DragSlider(hDlg, GAIN_SLIDER, 3);
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1003), "5");
      EXPECT_EQ(CDialogScript::GetText(hDlg, 2011), "-3");
      CDialogScript::SetCheck(hDlg, LINEAR, c.bLinear);
      if (!c.bBlock && !c.bLinear) OrvaSaveScreen((::testing::TempDir() + "eq-155.png").c_str());
      CDialogScript::Press(hDlg, IDOK);
    });
    COrvaMessageBoxScript boxes;
    Command(40022);
    ASSERT_TRUE(script.Finished()) << script.Done();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    CWaveWnd* pResult = Frame()->GetDestinationWnd();
    ASSERT_NE(pResult, nullptr);
    const std::string result = (LPCSTR)pResult->GetPathName();
    const std::vector<SHORT> out = Samples(result);
    ASSERT_EQ(out.size(), in.size());
    full.m_nLinearPhase = SHORT(c.bLinear);
    if (!c.bBlock) {
      EXPECT_TRUE(out == Reference(in, 0, kFrames, full));
    } else {
      const int nFirst = nBlockFirst - 40000, nEnd = nBlockLast + 1 + 40000;
      const std::vector<SHORT> ref = Reference(in, nFirst, nEnd, full);
      EXPECT_TRUE(std::equal(out.begin() + 2 * nBlockFirst, out.begin() + 2 * (nBlockLast + 1),
                             ref.begin() + 2 * (nBlockFirst - nFirst)));
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * nBlockFirst, in.begin()));
      EXPECT_TRUE(
        std::equal(out.begin() + 2 * (nBlockLast + 1), out.end(), in.begin() + 2 * (nBlockLast + 1)));
    }
    CInfoFile info;
    CString inf;
    ASSERT_TRUE(MakeInfoFileName(result.c_str(), inf));
    ASSERT_EQ(info.Read(inf), InfoReadResult::Ok);
    if (!c.bBlock) {
      EXPECT_EQ(info.GetProcessType(), HISTORY_EQUALIZER);
      const BYTE* p = info.GetProcessBlob();
      EXPECT_EQ(p[0], 10);
      EXPECT_EQ(SHORT(p[6] | p[7] << 8), -5);
      EXPECT_EQ(p[14], 3);
      EXPECT_EQ(p[22], c.bLinear);
    }
    // The next case makes its result anew.
    pResult->SendMessage(WM_CLOSE);
    OrvaRunUntilIdle();
    std::filesystem::remove(result);
    std::filesystem::remove(std::string(LPCSTR(inf)));
  }
  EXPECT_EQ(GetEqualizerSettings().m_nLinearPhase, 1);
  EXPECT_EQ(GetEqualizerSettings().m_nGain, -3);
  GetEqualizerSettings() = CEqualizerSettings();
}

// Off line, Play result plays the stretch around the cursor as two passes of the engine give it
// (linear phase from the check box); a preview length of 0 is refused with 5283.
TEST_F(EqualizerTest, OfflinePlayResultPlaysTheEqualizedStretch)
{
  const std::string path = Path("music.wav");
  const std::vector<SHORT> in = WriteMusic(path, kRate, kFrames);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(60000, CursorMove::redraw | CursorMove::ensureVisible);
  const std::string out = Path("played.wav");
  COrvaMessageBoxScript boxes;
  std::string refused;
  CDialogScript script;
  script
    .Then(IDD_EQUALIZER_10,
          [&](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, ONLINE, FALSE);
            CDialogScript::SetText(hDlg, 4001, "0");
            CDialogScript::Press(hDlg, PLAY_RESULT);
          })
    .Then(IDD_EQUALIZER_10,
          [&](HWND hDlg) {
            refused = boxes.LastText();
            CDialogScript::SetText(hDlg, 4001, "0.5");
            DragSlider(hDlg, SLIDER + 3, 4);
            CDialogScript::SetCheck(hDlg, LINEAR, TRUE);
          })
    .Then(IDD_EQUALIZER_10, [&](HWND hDlg) { CDialogScript::Press(hDlg, PLAY_RESULT); })
    .Then(
      IDD_EQUALIZER_10, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); },
      [&] { return IsClosedWave(out); });
  EqualizeOnTheFileDevice(Frame(), script, out);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(refused, "Invalid value for the local processing time.");
  CEqualizerParams full;
  full.m_nBand[3] = 4;
  full.m_nLinearPhase = 1;
  const int nFirst = 60000 - 11025, nLast = nFirst + 22050;
  const std::vector<SHORT> expected = Reference(in, nFirst, nLast + 1, full);
  const std::vector<SHORT> played = Samples(out);
  EXPECT_EQ(played.size(), expected.size());
  EXPECT_TRUE(played == expected);
  GetEqualizerSettings() = CEqualizerSettings();
}

// Off line, the audition stretch keeps its length at the file's start (shifted inside it) and is
// cut at its end, for Play source and Play result alike; seconds that are no number are refused
// with 5283.
TEST_F(EqualizerTest, OfflineAuditionStartsAtTheFilesStartAndIsCutAtItsEnd)
{
  const std::string path = Path("music.wav");
  const std::vector<SHORT> in = WriteMusic(path, kRate, kFrames);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  const std::string out = Path("played.wav");
  const int kEndCursor = kFrames - kRate / 10;
  COrvaMessageBoxScript boxes;
  std::string refused;
  size_t nMark = 0;
  std::vector<std::vector<SHORT>> plays;
  auto keepPlay = [&] {
    const std::vector<SHORT> all = Samples(out);
    plays.emplace_back(all.begin() + std::ptrdiff_t(std::min(nMark, all.size())), all.end());
    nMark = all.size();
  };
  auto closed = [&] { return IsClosedWave(out) && Samples(out).size() > nMark; };
  CDialogScript script;
  script
    .Then(IDD_EQUALIZER_10,
          [&](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, ONLINE, FALSE);
            CDialogScript::SetText(hDlg, 4001, "five");
            CDialogScript::Press(hDlg, 4002);
          })
    .Then(
      IDD_EQUALIZER_10,
      [&](HWND hDlg) {
        refused = boxes.LastText();
        CDialogScript::SetText(hDlg, 4001, "0.5");
        pWave->SetCursor(0, CursorMove::redraw | CursorMove::ensureVisible);
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, 4002);
      },
      [&] { return !boxes.Boxes().empty(); })
    .Then(
      IDD_EQUALIZER_10,
      [&](HWND hDlg) {
        keepPlay();
        pWave->SetCursor(kEndCursor, CursorMove::redraw | CursorMove::ensureVisible);
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, 4002);
      },
      closed)
    .Then(
      IDD_EQUALIZER_10,
      [&](HWND hDlg) {
        keepPlay();
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, PLAY_RESULT);
      },
      closed)
    .Then(
      IDD_EQUALIZER_10,
      [&](HWND hDlg) {
        keepPlay();
        CDialogScript::Press(hDlg, IDCANCEL);
      },
      closed);
  EqualizeOnTheFileDevice(Frame(), script, out);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(refused, "Invalid value for the local processing time.");
  ASSERT_EQ(plays.size(), 3u);
  const size_t nStretch = size_t(kRate / 2 + 1) * 2;
  EXPECT_TRUE(plays[0] == std::vector<SHORT>(in.begin(), in.begin() + std::ptrdiff_t(nStretch)));
  // Half a second before the cursor, up to the file's last frame.
  const int nEndFirst = kEndCursor - kRate / 4;
  EXPECT_EQ(plays[1].size(), size_t(kFrames - nEndFirst) * 2);
  EXPECT_TRUE(plays[1] == std::vector<SHORT>(in.begin() + std::ptrdiff_t(nEndFirst) * 2, in.end()));
  EXPECT_EQ(plays[2].size(), plays[1].size());
  EXPECT_TRUE(plays[2] == Reference(in, nEndFirst, kFrames, CEqualizerParams()));
  GetEqualizerSettings() = CEqualizerSettings();
}

// Esc in the run's progress: a message, no history record, no tree entry, no result window.
TEST_F(EqualizerTest, AnInterruptedRunRegistersNothing)
{
  const std::string path = Path("concert.wav");
  WriteMusic(path, kRate, kRate * 20);
  Register(path);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  const int nWindows = int(Frame()->GetWaveCharts().size());
  CDialogScript script;
  script.Then(IDD_EQUALIZER_10, [](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, LINEAR, TRUE);
    CDialogScript::Press(hDlg, IDOK);
    OrvaPressKey(VK_ESCAPE);  // waits in the input queue for the run's first pump
  });
  COrvaMessageBoxScript boxes;
  Command(40022);
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText().find("The processing was interrupted."), 0u) << boxes.LastText();
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_EQ(int(Frame()->GetWaveCharts().size()), nWindows);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".INF") {
      EXPECT_EQ(entry.path().stem(), "concert") << entry.path();
    }
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(path.c_str())), TreeOpenResult::Ok);
  EXPECT_FALSE(tree.GetEntry(1).bUsed);
  GetEqualizerSettings() = CEqualizerSettings();
}

// The linear-phase passes: every band halved toward zero in each pass; an odd overall gain keeps
// its whole decibels over the two.
TEST(EqualizerPasses, BandsHalveOnceAndTheGainIsKeptWhole)
{
  struct Case {
    int nGain, nForward, nBackward;
  } cases[] = {{3, 1, 2}, {-3, -1, -2}, {4, 2, 2}, {1, 0, 1}, {0, 0, 0}, {-15, -7, -8}};
  for (const Case& c : cases) {
    CEqualizerParams full, forward, backward;
    full.m_nLinearPhase = 1;
    full.m_nBand[0] = 5;
    full.m_nBand[1] = -5;
    full.m_nGain = SHORT(c.nGain);
    SplitEqualizerPasses(full, forward, backward);
    EXPECT_EQ(forward.m_nGain, c.nForward) << c.nGain;
    EXPECT_EQ(backward.m_nGain, c.nBackward) << c.nGain;
    EXPECT_EQ(forward.m_nBand[0], 2);
    EXPECT_EQ(backward.m_nBand[1], -2);
  }
  CEqualizerParams full, forward, backward;
  full.m_nBand[0] = 5;
  full.m_nGain = 3;
  SplitEqualizerPasses(full, forward, backward);
  EXPECT_EQ(forward.m_nGain, 3) << "one pass takes the record as it is";
  EXPECT_EQ(forward.m_nBand[0], 5);
}

// The dialog's layout by the source's rate, and the band labels scaled to it.
TEST_F(EqualizerTest, TheLayoutFollowsTheRate)
{
  struct Case {
    int nRate;
    UINT nTemplate;
    const char* first;
    const char* last;
  } cases[] = {
    {22050, IDD_EQUALIZER_9, "31.5", "8000"},   {22051, IDD_EQUALIZER_10, "15", "8000"},
    {11025, IDD_EQUALIZER_8, "31.5", "4000"},   {11026, IDD_EQUALIZER_9, "15", "4000"},
    {48000, IDD_EQUALIZER_10, "31", "16000"},   {32000, IDD_EQUALIZER_10, "22", "11609"},
    {44100, IDD_EQUALIZER_10, "31.5", "16000"},
  };
  const std::string first = Path("first.wav");
  WriteMusic(first, 44100, 4000);
  ASSERT_NE(StartOn(first), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nRate);
    const std::string path = Path(("rate" + std::to_string(c.nRate) + ".wav").c_str());
    WriteMusic(path, c.nRate, 4000);
    Frame()->OpenFile(path.c_str(), FALSE);
    OrvaRunUntilIdle();
    auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
    ASSERT_NE(pWave, nullptr);
    Frame()->SetDestinationWnd(nullptr);
    Frame()->SetSourceWnd(pWave);
    const int nBands = c.nTemplate == IDD_EQUALIZER_10 ? 10 : c.nTemplate == IDD_EQUALIZER_9 ? 9 : 8;
    std::string shownFirst, shownLast;
    CDialogScript script;
    script.Then(int(c.nTemplate), [&](HWND hDlg) {
      shownFirst = CDialogScript::GetText(hDlg, 2001);
      shownLast = CDialogScript::GetText(hDlg, 2000 + nBands);
      EXPECT_EQ(::GetDlgItem(hDlg, 101 + nBands), nullptr);
      if (c.nTemplate == IDD_EQUALIZER_8 || c.nTemplate == IDD_EQUALIZER_9)
        OrvaSaveScreen((::testing::TempDir() + "eq-" + std::to_string(c.nTemplate) + ".png").c_str());
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(40022);
    EXPECT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(shownFirst, c.first);
    EXPECT_EQ(shownLast, c.last);
  }
}

// A full-scale boost: on line the lamp 2373 lights while the result plays; the run over the file
// ends with the clip warning.
TEST_F(EqualizerTest, AFullScaleBoostLightsTheLampAndTheRunWarns)
{
  const std::string path = Path("loud.wav");
  WriteMusic(path, kRate, kRate, 2.0);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  BOOL bLitBefore = TRUE, bLit = FALSE;
  CDialogScript script;
  auto start = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  script
    .Then(IDD_EQUALIZER_10,
          [&](HWND hDlg) {
            bLitBefore = (::IsDlgButtonChecked(hDlg, CLIP) == BST_CHECKED);
            DragSlider(hDlg, GAIN_SLIDER, -15);
            CDialogScript::SetCheck(hDlg, ONLINE, TRUE);
            CDialogScript::Press(hDlg, PLAY_RESULT);
            *start = std::chrono::steady_clock::now();
          })
    .Then(
      IDD_EQUALIZER_10,
      [&](HWND hDlg) {
        bLit =
          (::IsDlgButtonChecked(hDlg, CLIP) == BST_CHECKED) && ::IsWindowEnabled(::GetDlgItem(hDlg, CLIP));
        OrvaSaveScreen((::testing::TempDir() + "eq-clip.png").c_str());
        CDialogScript::Press(hDlg, PLAY_RESULT);
        CDialogScript::Press(hDlg, IDOK);
      },
      [&] {
        HWND hDlg = OrvaFindDialog(IDD_EQUALIZER_10);
        return (hDlg && (::IsDlgButtonChecked(hDlg, CLIP) == BST_CHECKED)) ||
               std::chrono::steady_clock::now() - *start > std::chrono::seconds(3);
      });
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + Path("preview.wav")).c_str()));
  COrvaMessageBoxScript boxes;
  Frame()->SendMessage(WM_COMMAND, 40022, 0);
  for (int i = 0; i < 40 && !script.Finished(); ++i) OrvaRunFor(50);
  OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_FALSE(bLitBefore);
  EXPECT_TRUE(bLit);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(),
            "Warning!\nThe output signal was clipped during equalization which might have caused audible "
            "distortions. Check out the results and if necessary repeat equalization with reduced gains.");
  GetEqualizerSettings() = CEqualizerSettings();
}

namespace {

// A presets file image: the given names (raw 128-byte fields), all 30 rows of each table and the
// flags and gains given.
std::string PresetsFile(int nCount, const std::vector<std::string>& names, const std::vector<WORD>& flags)
{
  std::string s;
  auto put = [&s](int n) {
    s.push_back(char(n & 0xFF));
    s.push_back(char((n >> 8) & 0xFF));
  };
  put(nCount);
  for (const std::string& name : names)
    s += name.substr(0, 128) + std::string(128 - std::min<size_t>(128, name.size()), '\0');
  for (int r = 0; r < 30; ++r)
    for (int b = 0; b < 10; ++b) put(r + 1);
  for (int r = 0; r < 30; ++r)
    for (int b = 0; b < 9; ++b) put(-(r + 1));
  for (int r = 0; r < 30; ++r)
    for (int b = 0; b < 8; ++b) put(b);
  for (int r = 0; r < 30; ++r) put(r < int(flags.size()) ? flags[size_t(r)] : 0);
  for (int r = 0; r < 30; ++r) put(r % 7);
  return s;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

EQUALIZERPRESETS ReadPresets(const std::string& path)
{
  EQUALIZERPRESETS presets;
  CFile file;
  EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  EXPECT_TRUE(ReadEqualizerPresets(file, presets));
  return presets;
}

}  // namespace

// Presets through 270 on a 9-band source: Add stores the dialog's values (the 10-band row repeats
// the ninth value) and OK writes "orvawin.eql" of 1742 + 128 bytes per preset, read back equal.
TEST_F(EqualizerTest, AnAddedPresetIsWrittenAndReadBackEqual)
{
  const std::string path = Path("speech.wav");
  WriteMusic(path, 22050, 22050);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  const std::string eql = LPCSTR(GetEqPresetsPath());
  std::filesystem::remove(eql);
  LoadEqPresets(eql.c_str());
  CDialogScript script;
  script
    .Then(IDD_EQUALIZER_9,
          [](HWND hDlg) {
            DragSlider(hDlg, SLIDER + 8, -4);
            DragSlider(hDlg, SLIDER, 2);
            DragSlider(hDlg, GAIN_SLIDER, -6);
            CDialogScript::Press(hDlg, 4);
          })
    .Then(IDD_EQ_PRESETS, [](HWND hDlg) { CDialogScript::Press(hDlg, 1090); })
    .Then(IDD_ADD_PRESET,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, 1091, "Warm speech");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(
      IDD_EQ_PRESETS,
      [](HWND hDlg) {
        EXPECT_EQ(CDialogScript::ComboItems(hDlg, 1089), (std::vector<std::string>{"(none)", "Warm speech"}));
        OrvaSaveScreen((::testing::TempDir() + "eq-presets.png").c_str());
        CDialogScript::Press(hDlg, IDOK);
      })
    .Then(IDD_EQUALIZER_9, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Command(40022);
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_TRUE(std::filesystem::exists(eql));
  EXPECT_EQ(std::filesystem::file_size(eql), 1742u + 128u);
  const EQUALIZERPRESETS read = ReadPresets(eql);
  ASSERT_EQ(read.GetCount(), 1);
  EXPECT_STREQ(LPCSTR(read.names[0]), "Warm speech");
  const SHORT nine[9] = {2, 0, 0, 0, 0, 0, 0, 0, -4};
  EXPECT_TRUE(std::equal(nine, nine + 9, read.bands9[0]));
  const SHORT ten[10] = {2, 0, 0, 0, 0, 0, 0, 0, -4, -4};
  EXPECT_TRUE(std::equal(ten, ten + 10, read.bands10[0]));
  EXPECT_TRUE(std::equal(nine, nine + 8, read.bands8[0]));
  EXPECT_EQ(read.flags[0], 2);
  EXPECT_EQ(read.gains[0], 6);

  // Written again from the store, the file is byte for byte the same.
  const std::vector<uint8_t> before = ReadBytes(eql);
  ASSERT_TRUE(SaveEqPresets(eql.c_str()));
  EXPECT_EQ(ReadBytes(eql), before);
}

// A damaged file and a factory preset in the last row: a count of 31 with an unterminated name
// loads 30 terminated rows; in a store whose last row is a factory preset (and whose first row
// beyond the count still carries a factory flag), Remove of an earlier row and then Add store the
// new presets.
TEST_F(EqualizerTest, DamagedFilesAndFactoryRowsNeverBlockAdd)
{
  const std::string path = Path("music.wav");
  WriteMusic(path, kRate, 4000);
  CWaveWnd* pWave = StartOn(path);
  ASSERT_NE(pWave, nullptr);
  const std::string eql = LPCSTR(GetEqPresetsPath());

  std::vector<std::string> names;
  for (int i = 0; i < 31; ++i) names.push_back("P" + std::to_string(i));
  names[3] = std::string(128, 'x');
  WriteFileBytes(eql, PresetsFile(31, names, {}));
  LoadEqPresets(eql.c_str());
  EXPECT_EQ(GetEqPresetStore().GetCount(), 30);
  EXPECT_EQ(GetEqPresetStore().names[3].GetLength(), 127);
  EXPECT_EQ(GetEqPresetStore().bands10[0][0], 1) << "the tables follow every stated name";

  WriteFileBytes(eql, PresetsFile(2, {"Mine", "Studio"}, {1, 8 | 7, 8}));
  LoadEqPresets(eql.c_str());
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript script;
  script.Then(IDD_EQUALIZER_10, [](HWND hDlg) { CDialogScript::Press(hDlg, 4); })
    .Then(IDD_EQ_PRESETS,
          [](HWND hDlg) {
            EXPECT_EQ(CDialogScript::ComboItems(hDlg, 1089),
                      (std::vector<std::string>{"(none)", "Mine", "* Studio"}));
            ::SendDlgItemMessageA(hDlg, 1089, CB_SETCURSEL, 1, 0);
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(1089, CBN_SELCHANGE),
                           LPARAM(::GetDlgItem(hDlg, 1089)));
            CDialogScript::Press(hDlg, 1091);
          })
    .Then(IDD_EQ_PRESETS, [](HWND hDlg) { CDialogScript::Press(hDlg, 1090); })
    .Then(IDD_ADD_PRESET,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, 1091, "A");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_EQ_PRESETS, [](HWND hDlg) { CDialogScript::Press(hDlg, 1090); })
    .Then(IDD_ADD_PRESET,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, 1091, "B");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_EQ_PRESETS,
          [](HWND hDlg) {
            EXPECT_EQ(CDialogScript::ComboItems(hDlg, 1089),
                      (std::vector<std::string>{"(none)", "* Studio", "A", "B"}));
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_EQUALIZER_10, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Command(40022);
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes()[0].text, "Are you sure you want to delete the preset \"Mine\"?");
  EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  const EQUALIZERPRESETS read = ReadPresets(eql);
  ASSERT_EQ(read.GetCount(), 3);
  EXPECT_EQ(read.flags[0], 8 | 7);
  EXPECT_EQ(read.bands10[0][0], 2) << "the factory row moved up";
  EXPECT_EQ(read.flags[1], 1);
  EXPECT_EQ(read.flags[2], 1);
  // Both new presets hold the values "Mine" put in the dialog, the row beyond the count among them.
  EXPECT_EQ(read.bands10[1][0], 1);
  EXPECT_EQ(read.bands10[2][9], 1);
  EXPECT_EQ(read.bands9[2][8], 1);
  EXPECT_EQ(read.gains[2], 0);
  EXPECT_EQ(read.flags[3], 0);
  EXPECT_EQ(std::filesystem::file_size(eql), 1742u + 3 * 128u);
}
