// Smart Cut, Smart Mute and the crossfade cut on real files through their tools: the edges the arrows
// choose, what Process writes, and Edit > Undo putting the file back byte for byte.
#include "EditToolsTestSupport.h"

#include "tools/CrossfadeCutDialog.h"
#include "tools/SmartCutDialog.h"
#include "tools/SmartMuteDlg.h"

#include <random>

namespace {

// A sine of a period that is no whole number of frames, with a little noise on it.
std::vector<int16_t> NoisySine(int nFrames, double period, double amplitude, int nNoise)
{
  // The fixed seed gives the same noise on each run. Amplitude plus noise must stay within 32767,
  // or the cast to 16 bits would change the sample.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-nNoise, nNoise);
  std::vector<int16_t> x(nFrames);
  for (int f = 0; f < nFrames; ++f)
    x[f] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * f / period)) + (nNoise ? noise(random) : 0));
  return x;
}

// The largest jump between neighbouring samples, used as the limit for a joint that sounds no
// rougher than the signal itself. The difference is taken in int, so even 32767 - (-32768) fits;
// fewer than two samples give 0.
int LargestStep(const std::vector<int16_t>& x)
{
  int nLargest = 0;
  for (size_t i = 1; i < x.size(); ++i) nLargest = std::max(nLargest, std::abs(x[i] - x[i - 1]));
  return nLargest;
}

}  // namespace

TEST_F(EditToolsTest, SmartCutMovesTheEdgesToAContinuationAndCutsTheBlock)
{
  const std::vector<int16_t> x = NoisySine(88200, 100.3, 12000, 30);
  WriteWav(Path("sine.wav"), 1, 16, 44100, int(x.size()), [&](int f, int) { return x[f]; });
  const std::vector<uint8_t> original = ReadBytes(Path("sine.wav"));
  CWaveWnd* pWave = StartOn(Path("sine.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;

  // Without a block the command only says so.
  SendCommand(40103);
  EXPECT_EQ(boxes.LastText(), "Select block before using this function.");
  EXPECT_EQ(Tool(RUNTIME_CLASS(CSmartCutDialog)), nullptr);

  // Both ends belong to the block: 40033 - 30017 + 1 = 10017 frames, and 10017 / 44100 gives the
  // 0.227 sec checked below.
  pWave->SetBlock(30017, 40033, Redraw::yes);
  SendCommand(40103);
  CWnd* pTool = Tool(RUNTIME_CLASS(CSmartCutDialog));
  ASSERT_NE(pTool, nullptr);
  SendCommand(40103);  // a second command opens no second tool
  EXPECT_EQ(Frame()->m_modeless.size(), 1u);
  EXPECT_EQ(CDialogScript::GetText(pTool->m_hWnd, 1316), "0.227 sec [10017 samples]");
  // The channel radios are off for a mono file.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pTool->m_hWnd, 1371)));

  const int nStep = LargestStep(x);
  Press(pTool, 1323);  // right edge outward
  // The one box is still the refusal from the start of the test; a second would mean that the
  // arrow found no continuation.
  ASSERT_TRUE(boxes.Boxes().size() == 1u) << boxes.LastText();
  int s = pWave->GetBlockStart(), e = pWave->GetBlockEnd();
  EXPECT_EQ(s, 30017);
  EXPECT_GT(e, 40033);
  // The cut puts frame e + 1 right after frame s - 1, so these two are compared, not the block's
  // own edge frames.
  EXPECT_LE(std::abs(x[e + 1] - x[s - 1]), nStep);
  Press(pTool, 1320);  // left edge outward
  ASSERT_TRUE(boxes.Boxes().size() == 1u) << boxes.LastText();
  s = pWave->GetBlockStart();
  Picture("edtools-smart-cut.png");
  EXPECT_LT(s, 30017);
  // Each arrow moves one edge: the right edge found before must survive the search on the left.
  EXPECT_EQ(pWave->GetBlockEnd(), e);
  EXPECT_LE(std::abs(x[e + 1] - x[s - 1]), nStep);

  // Process removes s .. e and keeps the tool open on the window.
  Press(pTool, IDOK);
  const std::vector<int16_t> cut = Samples(Path("sine.wav"));
  ASSERT_EQ(cut.size(), x.size() - size_t(e - s + 1));
  // The expected file is everything before s followed by everything after e, with neither edge
  // frame kept.
  std::vector<int16_t> expected(x.begin(), x.begin() + s);
  expected.insert(expected.end(), x.begin() + e + 1, x.end());
  EXPECT_EQ(cut, expected);
  EXPECT_EQ(Tool(RUNTIME_CLASS(CSmartCutDialog)), pTool);
  Undo();
  EXPECT_EQ(ReadBytes(Path("sine.wav")), original);
}

TEST_F(EditToolsTest, SmartCutRefusesEdgesTooNearTheEndsOfTheFile)
{
  const std::vector<int16_t> x = NoisySine(20000, 77.7, 9000, 20);
  WriteWav(Path("short.wav"), 1, 16, 8000, int(x.size()), [&](int f, int) { return x[f]; });
  CWaveWnd* pWave = StartOn(Path("short.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  struct Case {
    int s, e, nButton;
    size_t nBoxes;  // 0: nothing happens at all
  } cases[] = {
    {0, 5000, 1320, 0},                              // the left edge at frame 0: silent
    {400, 5000, 1322, 1},                            // a block starting before frame 500
    {400, 5000, 1323, 1},   {3000, 19600, 1320, 1},  // within 500 frames of the end
    {3000, 19600, 1321, 1}, {50, 5000, 1321, 1},     // s <= 50
    {3000, 19999, 1323, 0},                          // the right edge on the last frame: silent
  };
  for (const Case& c : cases) {
    // The block is set before the tool is opened, because the command refuses to open it without
    // one. Later cases reuse the open tool and so also check that it follows the window's current
    // block.
    pWave->SetBlock(c.s, c.e, Redraw::yes);
    if (!Tool(RUNTIME_CLASS(CSmartCutDialog))) SendCommand(40103);
    // The script collects boxes over all cases, so each case looks at the increase rather than the
    // total.
    size_t nBefore = boxes.Boxes().size();
    Press(Tool(RUNTIME_CLASS(CSmartCutDialog)), c.nButton);
    EXPECT_EQ(boxes.Boxes().size() - nBefore, c.nBoxes)
      << c.s << " " << c.e << " " << c.nButton << " " << pWave->GetBlockStart() << " " << boxes.LastText();
    if (c.nBoxes) {
      EXPECT_EQ(boxes.LastText(),
                "Smart cut is unable to find a signal continuation in the vicinity of the block edge.");
    }
    // A press that finds nothing must leave the block exactly as it was set, whether it showed a
    // message or stayed silent.
    EXPECT_EQ(pWave->GetBlockStart(), c.s);
    EXPECT_EQ(pWave->GetBlockEnd(), c.e);
  }
}

TEST_F(EditToolsTest, SmartMuteFadesToZeroCrossingsWithoutWrappingAndUndoes)
{
  // Full scale at 96 kHz: fade products of 32767 by 960 overflow 32 bits.
  const int nRate = 96000;
  const std::vector<int16_t> x = NoisySine(3 * nRate, 96000.0 / 441, 32767, 0);
  WriteWav(Path("loud.wav"), 1, 16, nRate, int(x.size()), [&](int f, int) { return x[f]; });
  const std::vector<uint8_t> original = ReadBytes(Path("loud.wav"));
  CWaveWnd* pWave = StartOn(Path("loud.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  // Both ends counted, this is 200070 - 100050 + 1 = 100021 frames. Divided by 96000 that is
  // 1.04188 s, which the tool shows as 1.041: the digits are cut off, not rounded.
  pWave->SetBlock(100050, 200070, Redraw::yes);
  SendCommand(40091);
  CWnd* pTool = Tool(RUNTIME_CLASS(CSmartMuteDlg));
  ASSERT_NE(pTool, nullptr);
  CDialogScript::SetText(pTool->m_hWnd, 1317, "10");
  OrvaRunUntilIdle();
  EXPECT_EQ(CDialogScript::GetText(pTool->m_hWnd, 1319), "[960 samples]");
  // The block's length counts both of its ends, as Smart Cut counts it.
  EXPECT_EQ(CDialogScript::GetText(pTool->m_hWnd, 1316), "1.041 sec [100021 samples]");

  Press(pTool, 1320);
  Press(pTool, 1323);
  ASSERT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  const int S = pWave->GetBlockStart(), nLast = pWave->GetBlockEnd();
  // The second argument is the neighbour on the block's side, where an outward search comes from:
  // S + 1 on the left, nLast - 1 on the right. A sample of 0 always counts; a positive one needs a
  // neighbour <= 0, a negative one a neighbour > 0.
  auto isCrossing = [&](int z, int previous) {
    return (x[z] >= 0 && x[previous] <= 0) || (x[z] <= 0 && x[previous] > 0);
  };
  // The edge has to move outward, and by less than 48000 frames, half a second at this rate.
  EXPECT_TRUE(S < 100050 && S > 100050 - 48000 && isCrossing(S, S + 1)) << S;
  EXPECT_TRUE(nLast > 200070 && nLast < 200070 + 48000 && isCrossing(nLast, nLast - 1)) << nLast;

  Press(pTool, IDOK);
  const std::vector<int16_t> y = Samples(Path("loud.wav"));
  ASSERT_EQ(y.size(), x.size());
  // E is the first frame after the block, so the silence covers S to E - 1.
  const int F = 960, E = nLast + 1;
  for (int i = 0; i < int(x.size()); ++i) {
    long long v = x[i];
    // The fade-out starts at full level, 960/960 at S - 960, and reaches 1/960 at S - 1. The
    // fade-in starts at 0/960 on frame E and is back to full level at E + 960. Integer division
    // cuts toward zero, so rounding cannot make a sample louder.
    long long want = i < S - F || i >= E + F ? v : i < S ? v * (S - i) / F : i < E ? 0 : v * (i - E) / F;
    ASSERT_EQ(y[i], want) << i;
    // No sample changes its sign or grows.
    ASSERT_TRUE(std::abs(y[i]) <= std::abs(x[i]) && (long long)y[i] * x[i] >= 0) << i;
  }
  Undo();
  EXPECT_EQ(ReadBytes(Path("loud.wav")), original);
}

TEST_F(EditToolsTest, SmartMuteOnTheRightChannelOnlyAndBothChannelsRefusedOnTheArrows)
{
  WriteWav(Path("st.wav"), 2, 16, 8000, 16000, [](int f, int c) { return c ? 1000 : -2000 + (f % 7); });
  CWaveWnd* pWave = StartOn(Path("st.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  pWave->SetBlock(4000, 5999, Redraw::yes);
  SendCommand(40091);
  CWnd* pTool = Tool(RUNTIME_CLASS(CSmartMuteDlg));
  ASSERT_NE(pTool, nullptr);
  // With 1373 checked the arrow refuses, since one edge cannot be fitted to two signals; with 1372
  // checked the tool works on the right channel alone.
  CDialogScript::SetCheck(pTool->m_hWnd, 1373, TRUE);
  CDialogScript::SetText(pTool->m_hWnd, 1317, "0");
  OrvaRunUntilIdle();
  Press(pTool, 1321);
  EXPECT_EQ(boxes.LastText(), "Cannot adjust both stereo channels at the same time.");
  CDialogScript::SetCheck(pTool->m_hWnd, 1372, TRUE);
  OrvaRunUntilIdle();
  Press(pTool, 1321);  // a constant channel has no crossing
  EXPECT_EQ(boxes.LastText(),
            "'Smart mute' was unable to localize zero crossing in the neighbourhood of the block edge.");
  // Neither refused arrow moved the block, so the silence must cover exactly 4000 to 5999. Samples
  // are interleaved, left at 2 * f and right at 2 * f + 1, and the left ones must stay untouched.
  Press(pTool, IDOK);  // fade time 0
  const std::vector<int16_t> y = Samples(Path("st.wav"));
  for (int f = 0; f < 16000; ++f) {
    ASSERT_EQ(y[2 * f], -2000 + (f % 7)) << f;
    ASSERT_EQ(y[2 * f + 1], f >= 4000 && f <= 5999 ? 0 : 1000) << f;
  }
}

// The mute takes every frame of the block, its last one too, as many as the tool counts and Smart Cut
// removes; a fade-in past the end of the file is dropped.
TEST_F(EditToolsTest, SmartMuteSilencesTheWholeBlockItCounts)
{
  // The samples run from 1000 to 1004 and are never 0, so a muted frame cannot be taken for an
  // untouched one.
  const int nFrames = 2000;
  auto value = [](int f) { return 1000 + f % 5; };
  struct Case {
    int s, e;
    const char* fadeMs;
    const char* count;
  } cases[] = {
    {500, 501, "0", "[2 samples]"},  // the shortest block
    {500, 502, "0", "[3 samples]"},
    {1990, 1999, "0", "[10 samples]"},
    {1900, 1999, "1", "[100 samples]"},  // 8 frames of fade-out before the block
  };
  WriteWav(Path("m.wav"), 1, 16, 8000, nFrames, [&](int f, int) { return value(f); });
  CWaveWnd* pWave = StartOn(Path("m.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    pWave->SetBlock(c.s, c.e, Redraw::yes);
    if (!Tool(RUNTIME_CLASS(CSmartMuteDlg))) SendCommand(40091);
    CWnd* pTool = Tool(RUNTIME_CLASS(CSmartMuteDlg));
    ASSERT_NE(pTool, nullptr);
    CDialogScript::SetText(pTool->m_hWnd, 1317, c.fadeMs);
    OrvaRunUntilIdle();
    EXPECT_NE(CDialogScript::GetText(pTool->m_hWnd, 1316).find(c.count), std::string::npos)
      << CDialogScript::GetText(pTool->m_hWnd, 1316);
    Press(pTool, IDOK);
    const std::vector<int16_t> y = Samples(Path("m.wav"));
    ASSERT_EQ(int(y.size()), nFrames);
    // 8 frames per millisecond at 8000 Hz. In the last case frame 1899 holds 1004 and is faded to
    // 1004 * 1 / 8 = 125. With F = 0 the fade range is empty, so the division by F is not reached.
    const int F = std::atoi(c.fadeMs) * 8;
    for (int f = 0; f < nFrames; ++f) {
      const int want = f >= c.s && f <= c.e      ? 0
                       : f >= c.s - F && f < c.s ? value(f) * (c.s - f) / F
                                                 : value(f);
      ASSERT_EQ(y[f], want) << f;
    }
    // Puts the file back so that the next case starts from the same samples.
    Undo();
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

TEST_F(EditToolsTest, CrossfadeCutBlendsTwoFramesBeforeTheJointAndThreeAfter)
{
  // 1 ms at 5000 Hz: N = 5, h = 2.
  auto value = [](int f) { return int16_t((f * 7919) % 30011 - 15000); };
  // Neighbouring samples differ by thousands, so a blend that is off by one frame shows up at
  // once. The values stay within -15000 to 15010 and fit 16 bits.
  WriteWav(Path("x.wav"), 1, 16, 5000, 6000, [&](int f, int) { return value(f); });
  WriteWav(Path("p.wav"), 1, 16, 5000, 300, [](int f, int) { return f; });
  const std::vector<uint8_t> original = ReadBytes(Path("x.wav"));
  CWaveWnd* pWave = StartOn(Path("x.wav"));
  ASSERT_NE(pWave, nullptr);
  // Something in the paste buffer, which the preview must leave alone.
  auto* pOther = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("p.wav").c_str(), FALSE));
  ASSERT_NE(pOther, nullptr);
  // Frames 10 to 109 are 100 frames whose values equal their frame numbers, which makes the buffer
  // easy to recognise after the preview.
  pOther->SetBlock(10, 109, Redraw::no);
  ASSERT_EQ(pOther->Copy(), 0);
  ASSERT_EQ(Frame()->GetWavePasteFrames(), 100);
  // Opening the second file may have taken the focus; the command below has to work on x.wav.
  Frame()->MDIActivate(pWave);
  OrvaRunUntilIdle();

  COrvaMessageBoxScript boxes;
  pWave->SetBlock(1000, 1999, Redraw::yes);
  SendCommand(40104);
  CWnd* pTool = Tool(RUNTIME_CLASS(CCrossfadeCutDialog));
  ASSERT_NE(pTool, nullptr);
  CDialogScript::SetText(pTool->m_hWnd, 1317, "1");
  OrvaRunUntilIdle();
  EXPECT_EQ(CDialogScript::GetText(pTool->m_hWnd, 1319), "[5 samples]");
  Press(pTool, 1318);
  EXPECT_EQ(ReadBytes(Path("x.wav")), original);
  EXPECT_EQ(Frame()->GetWavePasteFrames(), 100);
  std::vector<int16_t> pasted(100);
  // The read starts at the buffer's current position, so it is moved to the beginning first.
  Frame()->GetWavePasteBuffer()->Seek(0, FILE_BEGIN);
  Frame()->GetWavePasteBuffer()->Read(pasted.data(), 100);
  EXPECT_EQ(pasted[0], 10);
  EXPECT_EQ(pasted[99], 109);

  Press(pTool, IDOK);
  EXPECT_EQ(Tool(RUNTIME_CLASS(CCrossfadeCutDialog)), nullptr);  // Process closes the tool
  const std::vector<int16_t> y = Samples(Path("x.wav"));
  ASSERT_EQ(y.size(), 5000u);
  for (int f = 0; f < 5000; ++f) {
    long long want;
    if (f < 998) {
      want = value(f);
    } else if (f < 1003) {
      // Input a runs on into the block's first three frames and b starts in its last two, so the
      // blend uses sound from inside the cut. At f = 1000, i = 2: a = 11107, b = 7203, and 11107 -
      // 3904 * 2 / 5 = 11107 - 1561 = 9546.
      long long i = f - 998, a = value(f), b = value(1998 + i);  // 1998 = b + 1 - h
      want = a - (a - b) * i / 5;
    } else {
      // Past the blend the file is simply the original moved up by the 1000 frames of the block.
      want = value(f + 1000);
    }
    ASSERT_EQ(y[f], want) << f;
  }
  Undo();
  EXPECT_EQ(ReadBytes(Path("x.wav")), original);
}

TEST_F(EditToolsTest, CrossfadeCutThatCannotBeMadeSaysSoAndKeepsTheTool)
{
  WriteWav(Path("x.wav"), 2, 16, 8000, 4000, [](int f, int c) { return c ? f : -f; });
  const std::vector<uint8_t> original = ReadBytes(Path("x.wav"));
  CWaveWnd* pWave = StartOn(Path("x.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  pWave->SetBlock(20, 3000, Redraw::yes);  // 10 ms = 80 frames: 40 before the block do not fit
  SendCommand(40104);
  CWnd* pTool = Tool(RUNTIME_CLASS(CCrossfadeCutDialog));
  ASSERT_NE(pTool, nullptr);
  CDialogScript::SetText(pTool->m_hWnd, 1317, "10");
  OrvaRunUntilIdle();
  Press(pTool, IDOK);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  // After a refusal the tool stays open, so the user can enter a shorter time, and the file has
  // not been touched.
  EXPECT_EQ(Tool(RUNTIME_CLASS(CCrossfadeCutDialog)), pTool);
  EXPECT_EQ(ReadBytes(Path("x.wav")), original);
  // N = 0 is a plain cut of the block, both ends included.
  CDialogScript::SetText(pTool->m_hWnd, 1317, "0");
  OrvaRunUntilIdle();
  Press(pTool, IDOK);
  const std::vector<int16_t> y = Samples(Path("x.wav"));
  // The block 20 to 3000 has 2981 frames, which leaves 1019 frames of two samples each. The right
  // channel holds its frame number, so the joint reads 19 and then 3001.
  ASSERT_EQ(y.size(), 2u * (4000 - 2981));
  EXPECT_EQ(y[2 * 19 + 1], 19);
  EXPECT_EQ(y[2 * 20 + 1], 3001);
}

TEST_F(EditToolsTest, MinimiseAndMaximiseSwitchTheFormAndKeepTheSettings)
{
  // Stereo, because the channel choice checked below is disabled for a mono file.
  WriteWav(Path("st.wav"), 2, 16, 8000, 16000,
           [](int f, int c) { return (c ? 300 : -300) * ((f / 9) % 2 ? 1 : -1); });
  CWaveWnd* pWave = StartOn(Path("st.wav"));
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(3000, 5000, Redraw::yes);
  // Two of the tools share the compact template 11103, so the test finds a tool by its class and
  // uses the template number to tell which form is showing.
  struct Case {
    UINT nCommand;
    const CRuntimeClass* pClass;
    UINT nFull, nCompact;
  } cases[] = {{40103, RUNTIME_CLASS(CSmartCutDialog), 11099, 11103},
               {40091, RUNTIME_CLASS(CSmartMuteDlg), 351, 11103},
               {40104, RUNTIME_CLASS(CCrossfadeCutDialog), 11105, 11107}};
  for (const Case& c : cases) {
    SendCommand(c.nCommand);
    auto* pTool = dynamic_cast<COrvaModelessDialog*>(Tool(c.pClass));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTemplateId(), c.nFull);
    if (c.nFull != 11105) CDialogScript::SetCheck(pTool->m_hWnd, 1372, TRUE);
    if (c.nFull != 11099) CDialogScript::SetText(pTool->m_hWnd, 1317, "25");
    OrvaRunUntilIdle();
    pTool->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    OrvaRunUntilIdle();
    // The tool is looked up again after each switch rather than reached through the earlier
    // pointer, which may not outlive the change of form. The list must still hold one entry: the
    // new form replaces the old one.
    auto* pCompact = dynamic_cast<COrvaModelessDialog*>(Tool(c.pClass));
    ASSERT_NE(pCompact, nullptr);
    EXPECT_EQ(pCompact->GetTemplateId(), c.nCompact);
    EXPECT_EQ(Frame()->m_modeless.size(), 1u);
    pCompact->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    OrvaRunUntilIdle();
    auto* pFull = dynamic_cast<COrvaModelessDialog*>(Tool(c.pClass));
    ASSERT_NE(pFull, nullptr);
    EXPECT_EQ(pFull->GetTemplateId(), c.nFull);
    if (c.nFull != 11105) {
      EXPECT_EQ(::IsDlgButtonChecked(pFull->m_hWnd, 1372), BST_CHECKED) << c.nFull;
    }
    if (c.nFull != 11099) {
      EXPECT_EQ(CDialogScript::GetText(pFull->m_hWnd, 1317), "25") << c.nFull;
    }
    // Closes the tool so that the next case starts without one.
    Press(pFull, IDCANCEL);
    EXPECT_EQ(Tool(c.pClass), nullptr);
  }
}
