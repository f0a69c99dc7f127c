// The smart editing tools (Crossfade cut, Smart Mute) opened from the Toolbox menu on one of two
// files, the fade typed into the tool and Process clicked: the samples written, checked against a
// model of the edit, and the other file untouched.
#include "ProgramTestSupport.h"

#include "platform/backends/AudioBackend.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "shell/SynchronizationDlg.h"
#include "tests/support/DialogScript.h"
#include "tools/CrossfadeDlg.h"

#include <cmath>
#include <cstdlib>

using namespace program_test;

namespace {

const int kRate = 5000;  // 1 ms is 5 frames

int16_t Sample(int f, int c)
{
  return int16_t((f * 37 + c * 5011) % 20000 - 10000);
}

// 16-bit frames of a file's data, one vector per channel.
std::vector<std::vector<int>> Channels(const std::string& path, int nChannels)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<std::vector<int>> out(nChannels);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    out[(i / 2) % nChannels].push_back(int16_t(data[i] | data[i + 1] << 8));
  return out;
}

class SmartEditingTest : public ProgramTest {
 protected:
  // TARGET.WAV and OTHER.WAV (stereo, kRate, nFrames) open, TARGET.WAV active with the block [a, b].
  CWaveWnd* OpenTarget(int nFrames, int a, int b, const std::function<int(int, int)>& sample = Sample)
  {
    StartEmpty();
    WriteWav(Path("TARGET.WAV"), 2, 16, kRate, nFrames, sample);
    WriteWav(Path("OTHER.WAV"), 2, 16, kRate, nFrames, Sample);
    CWaveWnd* pWave = Open(Path("TARGET.WAV"));
    if (!pWave || !Open(Path("OTHER.WAV"))) return nullptr;
    other = ReadBytes(Path("OTHER.WAV"));
    ClickCaption(pWave);
    pWave->SetBlock(a, b, Redraw::yes);
    return pWave;
  }
  // The tool opened from its menu item; its window, or NULL.
  HWND OpenTool(UINT nID, int nTemplate)
  {
    if (ChooseCommand(nID, FALSE, FALSE) < 0) return nullptr;
    Pump();
    return OrvaFindDialog(nTemplate);
  }
  void Click(HWND hTool, int nID)
  {
    HWND h = OrvaFindControl(hTool, nID);
    ASSERT_NE(h, nullptr);
    const POINT pt = OrvaClientCenter(h);
    OrvaClick(pt.x, pt.y);
    Pump();
  }
  // The fade time typed over the edit's text.
  void TypeFade(HWND hTool, const char* ms)
  {
    Click(hTool, 1317);
    OrvaPressKey(VK_END);
    for (int i = 0; i < 6; ++i) OrvaPressKey(VK_BACK);
    OrvaType(ms);
    Pump();
  }
  std::vector<uint8_t> other;
};

// Fades of 0, 5 and 15 frames join the two sides of the cut block: none is a plain cut, an odd fade
// puts N / 2 frames of the blend before the joint and the rest after it.
TEST_F(SmartEditingTest, CrossfadeCutBlendsTheTwoSidesOfTheCut)
{
  const int nFrames = 4000, a = 1000, b = 1999;
  for (const char* ms : {"0", "1", "3"}) {
    SCOPED_TRACE(ms);
    CWaveWnd* pWave = OpenTarget(nFrames, a, b);
    ASSERT_NE(pWave, nullptr);
    HWND hTool = OpenTool(ID_TOOLBOX_CROSSFADE_CUT, 11105);
    ASSERT_NE(hTool, nullptr);
    TypeFade(hTool, ms);
    Click(hTool, IDOK);
    EXPECT_FALSE(::IsWindow(hTool));  // Process closes the tool

    // Model: frames a .. b removed, then N frames from a - N/2 hold the blend of the frame there and
    // the frame N/2 before b + 1, weighted i / N.
    const int N = kRate * std::atoi(ms) / 1000, h = N / 2, d = a - h;
    std::vector<std::vector<int>> got = Channels(Path("TARGET.WAV"), 2);
    for (int c = 0; c < 2; ++c) {
      std::vector<int> want;
      for (int f = 0; f < nFrames; ++f)
        if (f < a || f > b) want.push_back(Sample(f, c));
      for (int i = 0; i < N; ++i) {
        long long x = Sample(d + i, c), y = Sample(b + 1 - h + i, c);
        want[size_t(d + i)] = int(x - (x - y) * i / N);
      }
      EXPECT_EQ(got[c], want) << "channel " << c;
    }
    EXPECT_EQ(pWave->GetLength(), nFrames - (b - a + 1));
    EXPECT_TRUE(ReadBytes(Path("OTHER.WAV")) == other);
    StopProgram();
  }
}

// Smart Mute on the right channel of a block starting at frame 100 with a fade longer than half the
// block: the fade is cut to half the block, the fade-out runs from frame 0 with the divisor 100, the
// left channel and the other file stay as they were, and the tool stays open.
TEST_F(SmartEditingTest, SmartMuteFadesTheChosenChannel)
{
  const int nFrames = 2000, a = 100, b = 299;
  CWaveWnd* pWave = OpenTarget(nFrames, a, b);
  ASSERT_NE(pWave, nullptr);
  HWND hTool = OpenTool(ID_TOOLBOX_SMART_MUTE, 351);
  ASSERT_NE(hTool, nullptr);
  Click(hTool, 1372);     // Right
  TypeFade(hTool, "40");  // 200 frames, more than half the block's 200
  Click(hTool, IDOK);
  EXPECT_TRUE(::IsWindow(hTool));

  const long long S = a, E = b + 1, F = (E - S) / 2, f0 = std::max(0LL, S - F);
  std::vector<std::vector<int>> got = Channels(Path("TARGET.WAV"), 2);
  std::vector<int> left, right;
  for (int i = 0; i < nFrames; ++i) {
    left.push_back(Sample(i, 0));
    long long v = Sample(i, 1);
    if (i >= f0 && i < S)
      v = v * (S - i) / (S - f0);
    else if (i >= S && i < E)
      v = 0;
    else if (i >= E && i < E + F)
      v = v * (i - E) / F;
    right.push_back(int(v));
  }
  EXPECT_EQ(got[0], left);
  EXPECT_EQ(got[1], right);
  EXPECT_TRUE(ReadBytes(Path("OTHER.WAV")) == other);
  char text[64] = {};
  ::GetDlgItemTextA(hTool, 1319, text, sizeof text);
  EXPECT_STREQ(text, "[200 samples]");
  Click(hTool, IDCANCEL);
}

// A stereo tone of 40 frames a period, silent from frame 6000: Toolbox > Smart editing > Smart cut's
// arrows move an edge to where the tone after the cut continues its phase (a block a whole number of
// periods long), never by zero frames; next to silence nothing fits. Process cuts the block from
// TARGET.WAV only.
TEST_F(SmartEditingTest, SmartCutArrowsKeepTheTonesPhaseAcrossTheCut)
{
  const int nFrames = 9000;
  auto tone = [](int f, int c) {
    return f >= 6000 ? 0 : int(std::lround(9000 * std::sin(2 * M_PI * (f + 7 * c) / 40.0)));
  };
  CWaveWnd* pWave = OpenTarget(nFrames, 2000, 2806, tone);
  ASSERT_NE(pWave, nullptr);
  HWND hTool = OpenTool(ID_TOOLBOX_SMART_CUT, 11099);
  ASSERT_NE(hTool, nullptr);
  COrvaMessageBoxScript boxes;
  struct Case {
    int nButton;
    int s, e;  // the block after the click
  } cases[] = {
    {1323, 2000, 2839},  // right edge outward: 807 frames become 840
    {1323, 2000, 2879},  // already whole periods: the next period, not zero frames
    {1320, 1960, 2879},  // left edge outward
    {1322, 1960, 2839},  // right edge inward
    {1321, 2000, 2839},  // left edge inward
  };
  for (const Case& c : cases) {
    Click(hTool, 1316);  // elsewhere first: two clicks on one arrow would be a double click
    Click(hTool, c.nButton);
    EXPECT_EQ(pWave->GetBlockStart(), c.s) << c.nButton;
    EXPECT_EQ(pWave->GetBlockEnd(), c.e) << c.nButton;
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(CDialogScript::GetText(hTool, 1316), "0.168 sec [840 samples]");

  // History in the silence: nothing fits and the block stays.
  pWave->SetBlock(6500, 7000, Redraw::yes);
  Click(hTool, 1323);
  EXPECT_EQ(boxes.LastText(),
            "Smart cut is unable to find a signal continuation in the vicinity of the block edge.");
  EXPECT_EQ(pWave->GetBlockEnd(), 7000);

  pWave->SetBlock(2000, 2839, Redraw::yes);
  Click(hTool, IDOK);
  std::vector<std::vector<int>> got = Channels(Path("TARGET.WAV"), 2);
  ASSERT_EQ(got[0].size(), size_t(nFrames - 840));
  for (int f : {1999, 2000, 2001})
    for (int c = 0; c < 2; ++c) EXPECT_EQ(got[c][size_t(f)], tone(f < 2000 ? f : f + 840, c)) << f;
  EXPECT_TRUE(ReadBytes(Path("OTHER.WAV")) == other);
  EXPECT_TRUE(::IsWindow(hTool));
  Click(hTool, IDCANCEL);
}

// Smart cut's Preview plays half the local play time before the block and the same after it, the
// block skipped with its last frame (as Process cuts it), and changes no file.
TEST_F(SmartEditingTest, SmartCutPreviewPlaysAroundTheBlock)
{
  CWaveWnd* pWave = OpenTarget(8000, 3000, 4999);
  ASSERT_NE(pWave, nullptr);
  const std::vector<uint8_t> target = ReadBytes(Path("TARGET.WAV"));
  HWND hTool = OpenTool(ID_TOOLBOX_SMART_CUT, 11099);
  ASSERT_NE(hTool, nullptr);
  const std::string played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  Click(hTool, 1318);
  OrvaSetAudioBackend(nullptr);
  // One second of local play time: 2500 frames on each side.
  std::vector<std::vector<int>> got = Channels(played, 2);
  for (int c = 0; c < 2; ++c) {
    std::vector<int> want;
    for (int f = 500; f < 3000; ++f) want.push_back(Sample(f, c));
    for (int f = 5000; f < 7500; ++f) want.push_back(Sample(f, c));
    EXPECT_EQ(got[c], want) << c;
  }
  EXPECT_TRUE(ReadBytes(Path("TARGET.WAV")) == target);
  EXPECT_TRUE(ReadBytes(Path("OTHER.WAV")) == other);
  Click(hTool, IDCANCEL);
}

int16_t First(int f)
{
  return int16_t((f * 37) % 20000 - 10000);
}
int16_t Second(int f)
{
  return int16_t((f * 53) % 16000 - 8000);
}

// Toolbox > Fade > Crossfade on A.WAV (source) and B.WAV (destination), the fade typed in samples
// and the curve clicked: RESULT.WAV holds input 1 up to the overlap, the overlap weighted in steps of
// five frames, then input 2. A fade of 9 frames or fewer still overlaps 21 frames; a cursor nearer the
// start of input 2 than half the fade shortens the part before the joint to that cursor.
TEST_F(SmartEditingTest, CrossfadeOfTwoFilesJoinsThemAtTheirCursors)
{
  struct Case {
    const char* samples;
    int c1, c2;
    int nCurve;  // 1070 linear, 1071 logarithmic
  } cases[] = {{"4", 3000, 3000, 1071}, {"100", 3000, 20, 1070}, {"100", 3000, 3000, 1071}};
  const int len1 = 6000, len2 = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.samples) + " " + std::to_string(c.c2));
    StartEmpty();
    CCrossfadeDlg::s_bFirstUse = TRUE;  // a fresh program: the output is RESULT.WAV here
    WriteWav(Path("A.WAV"), 1, 16, kRate, len1, [](int f, int) { return First(f); });
    WriteWav(Path("B.WAV"), 1, 16, kRate, len2, [](int f, int) { return Second(f); });
    CWaveWnd* pA = Open(Path("A.WAV"));
    CWaveWnd* pB = Open(Path("B.WAV"));
    ASSERT_TRUE(pA && pB);
    const std::vector<uint8_t> a = ReadBytes(Path("A.WAV")), b = ReadBytes(Path("B.WAV"));
    Frame()->RestoreSync(SYNC_NONE);  // each window keeps its own cursor
    pA->SetCursor(c.c1, CursorMove::redraw);
    pB->SetCursor(c.c2, CursorMove::redraw);
    Frame()->SetSourceWnd(pA);  // marked as the frame marks them: the toggles are checked elsewhere
    Frame()->SetDestinationWnd(pB);
    CDialogScript script;
    script
      .Then(11033,
            [&](HWND hDlg) {
              CDialogScript::Press(hDlg, 1067);
              OrvaPressKey(VK_END);
              for (int i = 0; i < 8; ++i) OrvaPressKey(VK_BACK);
              OrvaType(c.samples);
            })
      .Then(11033,
            [&](HWND hDlg) {
              EXPECT_EQ(CDialogScript::GetText(hDlg, 1067), c.samples);
              CDialogScript::Press(hDlg, c.nCurve);
            })
      .Then(11033, [&](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    COrvaMessageBoxScript boxes;
    ChooseCommand(ID_TOOLBOX_CROSSFADE, FALSE, FALSE);
    Pump();
    ASSERT_TRUE(script.Finished()) << script.Done() << " " << boxes.LastText();

    const int S = std::atoi(c.samples), h = S > 9 ? S / 2 : 10;
    const int e = 0, g = len2 - 1, bLast = std::min(c.c1 + h, len1 - 1), l = std::max(0, c.c2 - h);
    const int t = std::min({h, c.c1 - e, c.c2 - l}), u = std::min({h, g - c.c2, bLast - c.c1});
    const int H = t + u + 1, I = H / 5;
    std::vector<int> want;
    for (int f = e; f <= bLast - H; ++f) want.push_back(First(f));
    for (int k = 0; k < H; ++k) {
      const int s = k / 5;
      double w2 = 1;
      if (s < I) w2 = c.nCurve == 1070 ? double(s) / I : std::log10(s + 1.0) / std::log10(double(I));
      const double x1 = First(bLast - H + 1 + k), x2 = Second(l + k);
      want.push_back(int((1 - w2) * x1) + int(w2 * x2));
    }
    for (int f = l + H; f <= g; ++f) want.push_back(Second(f));
    const std::vector<int> got = Channels(Path("RESULT.WAV"), 1)[0];
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1) << i;  // weights in floats
    EXPECT_TRUE(ReadBytes(Path("A.WAV")) == a);
    EXPECT_TRUE(ReadBytes(Path("B.WAV")) == b);
    EXPECT_NE(Frame()->FindChildByPath(Path("RESULT.WAV").c_str()), nullptr);
    StopProgram();
  }
}

// Toolbox > Fade > Crossfade on 11025 Hz files: the time typed sets the samples, the 200 ms spinner
// snaps to its grid, samples past twenty seconds are refused and set to the most, and a first
// opening that is cancelled leaves the next one a first opening.
TEST_F(SmartEditingTest, CrossfadeFieldsFollowTheSpinnerAndACancelledFirstOpeningStaysFirst)
{
  StartEmpty();
  CCrossfadeDlg::s_bFirstUse = TRUE;
  WriteWav(Path("A.WAV"), 1, 16, 11025, 30000, [](int f, int) { return First(f); });
  WriteWav(Path("B.WAV"), 1, 16, 11025, 30000, [](int f, int) { return Second(f); });
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  ASSERT_TRUE(pA && pB);
  Frame()->SetSourceWnd(pA);
  Frame()->SetDestinationWnd(pB);
  auto type = [](HWND hDlg, int nID, const char* text) {
    CDialogScript::Press(hDlg, nID);
    OrvaPressKey(VK_END);
    for (int i = 0; i < 8; ++i) OrvaPressKey(VK_BACK);
    OrvaType(text);
  };
  // A click on the upper or lower half of the time field's 200 ms spinner.
  auto spin = [](HWND hDlg, BOOL bUp) { ClickSpinArrow(::GetDlgItem(hDlg, 1065), bUp); };
  std::vector<std::pair<std::string, std::string>> seen;
  auto note = [&](HWND hDlg) {
    seen.push_back({CDialogScript::GetText(hDlg, 1064), CDialogScript::GetText(hDlg, 1067)});
  };
  COrvaMessageBoxScript boxes;
  // Each step notes the two fields, then acts.
  const std::vector<std::function<void(HWND)>> steps = {
    [&](HWND hDlg) { type(hDlg, 1064, "1234"); },
    [&](HWND hDlg) { spin(hDlg, TRUE); },
    [&](HWND hDlg) { type(hDlg, 1064, "1234"); },
    [&](HWND hDlg) { spin(hDlg, FALSE); },
    [&](HWND hDlg) { type(hDlg, 1067, "300000"); },
    [&](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); },
    [&](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); },
  };
  CDialogScript script;
  for (const auto& step : steps)
    script.Then(11033, [&, step](HWND hDlg) {
      note(hDlg);
      step(hDlg);
    });
  ChooseCommand(ID_TOOLBOX_CROSSFADE, FALSE, FALSE);
  Pump();
  ChooseCommand(ID_TOOLBOX_CROSSFADE, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(script.Finished()) << script.Done();
  const std::vector<std::pair<std::string, std::string>> want = {
    {"1000", "11025"},    // a first opening: one second
    {"1234", "13604"},    // 11025 x 1.234, truncated
    {"1400", "15435"},    // up from 1234 to the next multiple of 200
    {"1234", "13604"},    // typed again
    {"1000", "11025"},    // down from 1234
    {"20000", "220000"},  // 20 x 11025 rounded down to a multiple of 1000
    {"1000", "11025"},    // the cancelled first opening left the next one first
  };
  EXPECT_EQ(seen, want);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The number of samples must be larger than 0 and smaller than 220000.");
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
}

// The crossfade dialog's audition file lives until the fade it holds changes: a new curve or time
// deletes it, a new output name keeps it, and Cancel deletes it.
TEST_F(SmartEditingTest, CrossfadeAuditionIsDiscardedWhenTheFadeChanges)
{
  OrvaSetFileDialogProc(m_pfnFileDialog);  // the file dialogs answer from the script
  StartEmpty();
  CCrossfadeDlg::s_bFirstUse = TRUE;
  WriteWav(Path("A.WAV"), 1, 16, kRate, 20000, [](int f, int) { return First(f); });
  WriteWav(Path("B.WAV"), 1, 16, kRate, 20000, [](int f, int) { return Second(f); });
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  ASSERT_TRUE(pA && pB);
  pA->SetCursor(10000, CursorMove::redraw);
  pB->SetCursor(10000, CursorMove::redraw);
  Frame()->SetSourceWnd(pA);
  Frame()->SetDestinationWnd(pB);
  auto temporary = [&] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp")) n += entry.is_regular_file();
    return n;
  };
  const int nBefore = temporary();
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + Path("played.wav")).c_str()));
  COrvaCommonDialogScript files;
  files.Answer(dir.string(), {"OUT.WAV"});
  std::vector<int> kept;  // audition files at each step
  const std::vector<std::function<void(HWND)>> steps = {
    [](HWND hDlg) { CDialogScript::Press(hDlg, 1072); },  // Audition
    [](HWND hDlg) { CDialogScript::Press(hDlg, 1071); },  // log.
    [](HWND hDlg) { CDialogScript::Press(hDlg, 1072); },
    [](HWND hDlg) { CDialogScript::Press(hDlg, 1062); },  // Change: OUT.WAV
    [](HWND hDlg) {
      CDialogScript::Press(hDlg, 1064);
      OrvaPressKey(VK_BACK);
    },
    [](HWND hDlg) { CDialogScript::Press(hDlg, 1072); },
    [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); },
  };
  CDialogScript script;
  for (const auto& step : steps)
    script.Then(11033, [&, step](HWND hDlg) {
      kept.push_back(temporary() - nBefore);
      step(hDlg);
    });
  ChooseCommand(ID_TOOLBOX_CROSSFADE, FALSE, FALSE);
  Pump();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 0, 1, 1, 0, 1}));
  EXPECT_EQ(temporary(), nBefore);
  EXPECT_EQ(files.Dialogs().size(), 1u);
  EXPECT_GT(DataOf(Path("played.wav")).size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("OUT.WAV")));
}

}  // namespace
