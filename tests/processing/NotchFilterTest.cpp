// Toolbox > Filter > Notch from its dialog: the single notch of the DeHum notcher over the file (one
// pass or linear phase) takes a tone out and keeps the rest; key F opens it again with its settings;
// its audition plays exactly the notched stretch from its first frame; bad values are refused with
// their messages; a registered result enters kind 9 with the band in whole Hz.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/restore/DeHumRun.h"
#include "dialogs/filters/FilterCommands.h"
#include "platform/backends/AudioBackend.h"
#include "processors/NotcherSoundProcessor.h"
#include "tests/support/ToneLevel.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

const double kPi = 3.14159265358979323846;
const int kRate = 44100;

// A 1 kHz tone to take out and a 300 Hz tone to keep, the right channel a little quieter.
int TwoTones(int f, int c)
{
  const double t = double(f) / kRate;
  return int(std::lround((c ? 0.8 : 1.0) *
                         (4000 * std::sin(2 * kPi * 1000 * t) + 3000 * std::sin(2 * kPi * 300 * t))));
}

std::vector<SHORT> Channel(const std::vector<uint8_t>& data, int c)
{
  std::vector<SHORT> s(data.size() / 4);
  for (size_t i = 0; i < s.size(); ++i) s[i] = SHORT(data[4 * i + 2 * c] | (data[4 * i + 2 * c + 1] << 8));
  return s;
}

// Amplitude of the component at dHz over frames a..b.
double Level(const std::vector<SHORT>& s, double dHz, size_t a, size_t b)
{
  return ToneLevel(s, dHz, kRate, a, b);
}

// The notcher run file to file with the notch's record.
std::vector<uint8_t> Notched(const std::string& source, const std::string& reference,
                             const NotchSettings& notch)
{
  CNotcherParams params = MakeNotchParams(notch);
  EXPECT_EQ(
    RunProcessorFileToFile(StartFileNotcherProcessor(), &params, source.c_str(), reference.c_str(), nullptr),
    0);
  return DataOf(reference);
}

void FillNotch(HWND hDlg, const char* pFrequency, const char* pBand, BOOL bLinear)
{
  CDialogScript::SetText(hDlg, 103, pFrequency);
  CDialogScript::SetText(hDlg, 1031, pBand);
  ::CheckDlgButton(hDlg, 1113, bLinear ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

TEST_F(ProcessingTest, NotchFromItsDialogTakesTheToneOutAndKeyFRepeatsIt)
{
  const int kFrames = 2 * kRate;
  const std::string source = Path("tones.wav");
  WriteWav(source, 2, 16, kRate, kFrames, TwoTones);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  for (BOOL bLinear : {FALSE, TRUE}) {
    SCOPED_TRACE(bLinear ? "linear phase" : "one pass");
    Frame()->MDIActivate(pWave);
    Frame()->SetSourceWnd(pWave);
    Frame()->SetDestinationWnd(nullptr);
    CDialogScript script;
    script.Then(164, [&](HWND hDlg) {
      FillNotch(hDlg, "1000", "20", bLinear);
      CDialogScript::Press(hDlg, IDOK);
    });
    Command(40020);
    ASSERT_TRUE(script.Finished());
    const std::string output = (LPCSTR)Frame()->m_strDefaultWaveName;
    ASSERT_NE(output, source);
    const std::vector<uint8_t> out = DataOf(output);
    EXPECT_TRUE(out == Notched(source, Path("reference.wav"), {1000.0f, 20.0f, bLinear}));
    // Away from the ends, where the notch settles: the tone down 30 dB or more, the rest kept.
    const std::vector<uint8_t> in = DataOf(source);
    for (int c = 0; c < 2; ++c) {
      const std::vector<SHORT> x = Channel(in, c), y = Channel(out, c);
      const size_t a = kRate / 2, b = kFrames - kRate / 2;
      EXPECT_LT(20 * std::log10(Level(y, 1000, a, b) / Level(x, 1000, a, b)), -30.0);
      EXPECT_NEAR(20 * std::log10(Level(y, 300, a, b) / Level(x, 300, a, b)), 0.0, 0.1);
    }
    EXPECT_EQ(LastNotchSettings().nLinearPhase, bLinear);
    EXPECT_EQ(GetLastFilterCommand(), 40020u);
  }
  // The second run writes over the first one's result.
  for (const auto& box : boxes.Boxes())
    EXPECT_EQ(box.text, "The file already exists. Overwrite?\n" + std::string(Frame()->m_strDefaultWaveName));

  // F: the notch dialog again with the last settings.
  Frame()->MDIActivate(pWave);
  Frame()->SetDestinationWnd(nullptr);
  CDialogScript script;
  script.Then(164, [](HWND hDlg) {
    EXPECT_EQ(CDialogScript::GetText(hDlg, 103), "1000");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1031), "20");
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1113), BST_CHECKED);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Key('F');
  EXPECT_TRUE(script.Finished());
}

TEST_F(ProcessingTest, NotchAuditionPlaysTheNotchedStretchFromItsFirstFrame)
{
  const int kFrames = 2 * kRate;
  const std::string source = Path("tones.wav"), played = Path("played.wav");
  WriteWav(source, 2, 16, kRate, kFrames, TwoTones);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  Frame()->m_bOnLineTuning = FALSE;
  pWave->SetCursor(60000, CursorMove::redraw);
  // 0.5 s at the cursor: 60000 - 11025 .. 60000 + 11025.
  const int nStart = 60000 - 11025, nEnd = nStart + 22050;
  const std::string stretch = Path("stretch.wav");
  WriteWav(stretch, 2, 16, kRate, nEnd - nStart + 1,
           [](int f, int c) { return TwoTones(f + 60000 - 11025, c); });
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  for (BOOL bLinear : {FALSE, TRUE}) {
    SCOPED_TRACE(bLinear ? "linear phase" : "one pass");
    const size_t nBefore = std::filesystem::exists(played) ? DataOf(played).size() : 0;
    CDialogScript script;
    script.Then(164, [&](HWND hDlg) {
      FillNotch(hDlg, "1000", "50", bLinear);
      CDialogScript::SetText(hDlg, 1122, "0.5");
      if (!bLinear) {
        OrvaRunUntilIdle();
        OrvaSaveScreen((::testing::TempDir() + "filters-notch.png").c_str());
      }
      Click(hDlg, 1349);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(40020);
    ASSERT_TRUE(script.Finished());
    const std::vector<uint8_t> all = DataOf(played);
    EXPECT_TRUE(std::vector<uint8_t>(all.begin() + nBefore, all.end()) ==
                Notched(stretch, Path("reference.wav"), {1000.0f, 50.0f, bLinear}));
    EXPECT_FALSE(std::filesystem::exists((LPCSTR)Frame()->m_strDefaultWaveName));
  }
  OrvaSetAudioBackend(nullptr);
}

// At 11025 Hz the notch stops at 4500 Hz; the band must be a number above 0 and at most half the
// frequency. The dialog stays open after each refusal; a registered result records the band in whole Hz.
TEST_F(ProcessingTest, NotchRefusesBadValuesAndRecordsTheBandInWholeHz)
{
  const std::string source = Path("TAPE__00.WAV");
  WriteWav(source, 1, 16, 11025, 11025,
           [](int f, int) { return int(3000 * std::sin(2 * kPi * 60 * f / 11025.0)); });
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  struct Bad {
    const char* pFrequency;
    const char* pBand;
    const char* pMessage;
  };
  const Bad kBad[] = {
    {"4600", "10", "The center frequency must be in the frequency range <20-4500> [Hz]."},
    {"19", "5", "The center frequency must be in the frequency range <20-4500> [Hz]."},
    {"60", "31", "The 3-dB rejection band must be smaller than 30 [ Hz ]."},
    {"60", "wide", "The 3-dB rejection band must be smaller than 30 [ Hz ]."},
    {"60", "0", "The 3-dB rejection band must be greater than 0 [ Hz ]."},
    {"60", "-5", "The 3-dB rejection band must be greater than 0 [ Hz ]."},
  };
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(164, [&](HWND hDlg) {
    for (const Bad& bad : kBad) {
      FillNotch(hDlg, bad.pFrequency, bad.pBand, FALSE);
      Click(hDlg, IDOK);
      EXPECT_EQ(boxes.LastText(), bad.pMessage) << bad.pFrequency << " " << bad.pBand;
      EXPECT_TRUE(::IsWindow(hDlg));
    }
    FillNotch(hDlg, "60", "12.7", TRUE);
    CDialogScript::Press(hDlg, IDOK);
  });
  Command(40020);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(boxes.Boxes().size(), std::size(kBad));
  CInfoFile info;
  CString strInfo;
  MakeInfoFileName(Path("TAPE__01.WAV").c_str(), strInfo);
  ASSERT_EQ(info.Read(strInfo), InfoReadResult::Ok);
  EXPECT_EQ(info.GetProcessType(), HISTORY_NOTCH);
  FilterHistoryRecord record;
  std::memcpy(&record, info.GetProcessBlob(), sizeof record);
  EXPECT_EQ(record.fFrequency, 60.0f);
  EXPECT_EQ(record.nValue, 12);
  EXPECT_EQ(record.nLinearPhase, 1);
}
