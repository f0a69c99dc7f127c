// Restore > Real-time from a file into a file through DeHiss and DeNoise, their pages set as a user
// sets them: the strength chosen in the page's list reaches the processor, the result is what the
// processor makes of the file on its own, and the noise is lower in it.
#include "ProgramTestSupport.h"
#include "RealTimeScript.h"

#include "core/EdgeExtension.h"
#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "processors/DeHissProcessParams.h"
#include "processors/DeHissSoundProcessor.h"
#include "resources/resource.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

const int kDeHissPage = 11110, kDeNoisePage = 11112;
const int kNoiseRate = 22050, kNoiseFrames = 3 * kNoiseRate;

std::vector<int16_t> Shorts(const std::vector<uint8_t>& data)
{
  std::vector<int16_t> s(data.size() / 2);
  if (!s.empty()) std::memcpy(s.data(), data.data(), 2 * s.size());
  return s;
}

double RmsDb(const std::vector<int16_t>& s, size_t nFirst, size_t nCount)
{
  double sum = 0;
  for (size_t i = nFirst; i < nFirst + nCount && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return 10 * std::log10(sum / double(nCount) + 1e-9);
}

class RealTimeNoiseTest : public ProgramTest {
 protected:
  // A mono recording: noise alone for its first second, then five partials over the noise.
  void OpenTape()
  {
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    uint32_t seed = 11;
    WriteWav(Path("TAPE.WAV"), 1, 16, kNoiseRate, kNoiseFrames, [&](int f, int) {
      seed = seed * 1664525u + 1013904223u;
      double v = (double(seed >> 8) / double(1 << 24) - 0.5) * 600;
      if (f >= kNoiseRate)
        for (double hz : {220.0, 330.0, 495.0, 880.0, 1320.0})
          v += 1800 * std::sin(2 * M_PI * hz * f / kNoiseRate);
      return int(std::lround(v));
    });
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pSource = Open(Path("TAPE.WAV"));
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
  }
  // Restore > Real-time: the source file as the input, result.wav as the output, the tool chosen,
  // its page's texts read and the page edited (and the dialogs that opens answered by the steps),
  // then the run.
  void Run(int nTool, int nPage, const std::function<void(HWND)>& edit,
           const std::function<void(CDialogScript&)>& steps = nullptr)
  {
    std::filesystem::remove(Path("result.wav"));
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) { ChooseFileToFileTool(hDlg, nTool); });
    script.Then(nPage, [&](HWND hPage) {
      shown.clear();
      for (int nID : {1105, 1113, 1114, 1115, 1268}) shown[nID] = CDialogScript::GetText(hPage, nID);
      nLevel = int(::SendDlgItemMessageA(hPage, 1267, CB_GETCURSEL, 0, 0));
      nBar = ::GetScrollPos(::GetDlgItem(hPage, 1269), SB_CTL);
      edit(hPage);
    });
    if (steps) steps(script);
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      if (HWND hPage = OrvaFindDialog(nPage))
        for (int nID : {1105, 1113, 1114, 1115}) after[nID] = CDialogScript::GetText(hPage, nID);
      for (int nID : {int(IDC_RT_START), IDOK}) ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
    });
    COrvaMessageBoxScript boxes;
    ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    result = Shorts(DataOf(Path("result.wav")));
  }
  // The processor on its own over the file with the record, the file followed for its latency by
  // its mirror image, then silence (as the dialog feeds it), cut to the file's length.
  std::vector<int16_t> ProcessorRun(BOOL bDeNoise, float fStrength, const std::vector<int16_t>& input)
  {
    CSoundProcessor* pProcessor = StartAutoDeHissProcessor();
    std::vector<int16_t> padded = input;
    const size_t nMirror = std::min(input.size() - 1, size_t(EdgeExtensionFrames(kNoiseRate)));
    padded.insert(padded.end(), input.rbegin() + 1, input.rbegin() + 1 + long(nMirror));
    padded.resize(input.size() + size_t(pProcessor->GetLatency()), 0);
    WriteWav(Path("PADDED.WAV"), 1, 16, kNoiseRate, int(padded.size()),
             [&](int f, int) { return int(padded[size_t(f)]); });
    CDeHissProcessParams record;
    pProcessor->GetParameters(&record);
    record.m_params.m_bDeNoise = bDeNoise;
    record.m_params.m_fStrength = fStrength;
    record.m_params.m_nStart = 0;
    record.m_params.m_nEnd = 0;
    EXPECT_EQ(RunProcessorFileToFile(pProcessor, &record, Path("PADDED.WAV").c_str(),
                                     Path("reference.wav").c_str(), nullptr),
              0);
    std::vector<int16_t> out = Shorts(DataOf(Path("reference.wav")));
    out.resize(std::min(out.size(), input.size()));
    return out;
  }
  static void ChooseLevel(HWND hPage, int nLevel)
  {
    ::SendDlgItemMessageA(hPage, 1267, CB_SETCURSEL, nLevel, 0);
    ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(1267, CBN_SELCHANGE), LPARAM(::GetDlgItem(hPage, 1267)));
  }

  std::map<int, std::string> shown, after;
  int nLevel = -1, nBar = -1;
  std::vector<int16_t> result;
};

// DeHiss opens at gain 5 ("Normal", bar 24); "Large" gives 6 at bar 34. DeNoise, with no print
// taken, works against the built-in one relabelled for the file ("Default", 22050 Hz, mono); its
// "Large" is the weight 5. Each result is the processor's own over the file, the noise-only second
// lower and the music kept.
TEST_F(RealTimeNoiseTest, PagesSetTheStrengthAndTheResultIsTheProcessors)
{
  StartEmpty();
  OpenTape();
  const std::vector<int16_t> input = Shorts(DataOf(Path("TAPE.WAV")));
  struct Case {
    const char* name;
    int nTool, nPage;
    BOOL bDeNoise;
    int nStartBar;
    const char *startValue, *largeValue;
    double dNoiseDrop;
  };
  const Case cases[] = {
    {"DeHiss", kDeHissTool, kDeHissPage, FALSE, 24, "5", "6", 10.0},
    {"DeNoise", kDeNoiseTool, kDeNoisePage, TRUE, 24, "1", "5", 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int nLargeBar = -1;
    std::string largeValue;
    Run(c.nTool, c.nPage, [&](HWND hPage) {
      ChooseLevel(hPage, 3);
      nLargeBar = ::GetScrollPos(::GetDlgItem(hPage, 1269), SB_CTL);
      largeValue = CDialogScript::GetText(hPage, 1268);
    });
    EXPECT_EQ(nLevel, 2);
    EXPECT_EQ(nBar, c.nStartBar);
    EXPECT_EQ(shown[1268], c.startValue);
    EXPECT_EQ(nLargeBar, 34);
    EXPECT_EQ(largeValue, c.largeValue);
    if (c.bDeNoise) {
      EXPECT_EQ(shown[1105], "Default");
      EXPECT_EQ(shown[1113], "22050 Hz");
      EXPECT_EQ(shown[1115], "mono");
    }
    const std::vector<int16_t> expected = ProcessorRun(c.bDeNoise, std::stof(c.largeValue), input);
    EXPECT_EQ(result.size(), input.size());
    EXPECT_TRUE(result == expected);
    const size_t a = kNoiseRate / 4, n = kNoiseRate / 2;
    const double drop = RmsDb(input, a, n) - RmsDb(result, a, n);
    const double kept = RmsDb(input, 2 * kNoiseRate, n) - RmsDb(result, 2 * kNoiseRate, n);
    std::printf("%s: noise %.2f dB lower, music %.2f dB lower\n", c.name, drop, kept);
    EXPECT_GT(drop, c.dNoiseDrop);
    EXPECT_LT(std::abs(kept), 1.0);
  }
  // The dialog comes back with the strength each page was left at.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.nTool, c.nPage, [](HWND) {});
    EXPECT_EQ(nBar, 34);
    EXPECT_EQ(nLevel, 3);
    EXPECT_EQ(shown[1268], c.largeValue);
  }
  EXPECT_EQ(Shorts(DataOf(Path("TAPE.WAV"))), input);
}

// The DeNoise page's Select opens the noiseprint studio over the source window: a print taken there
// from the noise-only second is named on the page and the run works against it, as the processor
// does on its own; the noise goes down further than against the built-in print.
TEST_F(RealTimeNoiseTest, SelectOnTheDeNoisePageTakesAPrintForTheRun)
{
  StartEmpty();
  OpenTape();
  Frame()->GetSourceWnd()->SetBlock(0, kNoiseRate - 1, Redraw::yes);
  const std::vector<int16_t> input = Shorts(DataOf(Path("TAPE.WAV")));
  Run(
    kDeNoiseTool, kDeNoisePage, [](HWND hPage) { CDialogScript::Press(hPage, 1073); },
    [](CDialogScript& script) {
      script.Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_TAKE); })
        .Then(
          IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); },
          [] { return GetCurrentNoiseModels().m_nEnd == kNoiseRate - 1; })
        .Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    });
  EXPECT_EQ(shown[1105], "Default");
  EXPECT_EQ(after[1105], "Anonymous");
  EXPECT_EQ(after[1113], "22050 Hz");
  EXPECT_EQ(after[1115], "mono");
  const std::vector<int16_t> expected = ProcessorRun(TRUE, 1.0f, input);
  EXPECT_EQ(result.size(), input.size());
  EXPECT_TRUE(result == expected);
  const size_t a = kNoiseRate / 4, n = kNoiseRate / 2;
  const double drop = RmsDb(input, a, n) - RmsDb(result, a, n);
  std::printf("DeNoise against the taken print: noise %.2f dB lower\n", drop);
  EXPECT_GT(drop, 10.0);
}

// Real recordings (speech, plucked strings over a drone, piano, an ensemble), each the source among
// two windows, through Real-time DeNoise from a file into a file: its last frames are processed as
// its middle, as the engine of Restore > DeNoise processes the whole file. At the end the result
// keeps the engine's level, and differs from the engine's hardly more than in the middle.
TEST_F(RealTimeNoiseTest, DeNoiseProcessesTheEndAsItsMiddle)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  const size_t kWindow = 2000;
  for (const char* name : {"speech_lines_mono", "guitar_drone_mono", "piano_mono", "journey_mono"}) {
    SCOPED_TRACE(name);
    const std::string source = Path((std::string(name) + ".wav").c_str());
    std::filesystem::copy_file(std::string(ORVA_SOURCE_DIR) + "/tests/dsp/data/" + name + ".wav", source);
    CWaveWnd* pSource = Open(source);
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
    Run(kDeNoiseTool, kDeNoisePage, [](HWND) {});
    const std::vector<int16_t> input = Shorts(DataOf(source));
    ASSERT_EQ(result.size(), input.size());

    // The engine over the whole file, with the run's record and print.
    CSoundProcessor* pProcessor = StartAutoDeHissProcessor();
    CDeHissProcessParams record;
    pProcessor->GetParameters(&record);
    pProcessor->Terminate();
    CWaveFile file;
    ASSERT_TRUE(file.Open(source.c_str(), DISKFILE_MODE_READ));
    CDeHissParams params = record.m_params;
    params.m_bDeNoise = TRUE;
    params.m_fStrength = std::stof(shown[1268]);
    params.m_pSourceFile = &file;
    params.m_strOutput = Path("engine.wav").c_str();
    params.m_nStart = 0;
    params.m_nEnd = file.GetLength() - 1;
    ASSERT_EQ(RunDeHissFile(params, nullptr, &GetCurrentNoisePrint()), 0);
    file.Close();
    const std::vector<int16_t> engine = Shorts(DataOf(Path("engine.wav")));
    ASSERT_EQ(engine.size(), input.size());

    // The difference in windows of 2000 frames: the middle ones (neither the first nor the last),
    // then the last.
    auto rms = [](const std::vector<int16_t>& a, const std::vector<int16_t>* b, size_t nFirst, size_t n) {
      double sum = 0;
      for (size_t i = nFirst; i < nFirst + n; ++i) {
        const double d = double(a[i]) - (b ? (*b)[i] : 0);
        sum += d * d;
      }
      return std::sqrt(sum / double(n));
    };
    double dMiddle = 0;
    for (size_t w = kWindow; w + 2 * kWindow <= input.size(); w += kWindow)
      dMiddle = std::max(dMiddle, rms(result, &engine, w, kWindow));
    const size_t nLast = input.size() - kWindow;
    const double dEnd = rms(result, &engine, nLast, kWindow);
    const double dLevel =
      20 * std::log10(rms(result, nullptr, nLast, kWindow) / rms(engine, nullptr, nLast, kWindow));
    std::printf(
      "%-18s last %zu frames: %+.2f dB against the engine, difference %.0f RMS (middle at most %.0f)\n", name,
      kWindow, dLevel, dEnd, dMiddle);
    EXPECT_LT(std::abs(dLevel), 0.3);
    EXPECT_LT(dEnd, std::max(3 * dMiddle, 60.0));
    EXPECT_EQ(Shorts(DataOf(source)), input);
  }
}

}  // namespace
