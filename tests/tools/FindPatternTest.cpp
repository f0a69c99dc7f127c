// The Find pattern tool as a user drives it: Get from a block, Next and Previous through planted copies,
// the library kept across a restart, a damaged library refused and left alone, and the channel question
// of a stereo file.
#include "EditToolsTestSupport.h"

#include "tools/FindPatternDlgBase.h"
#include "platform/user/WindowHooks.h"

#include <fstream>
#include <random>

namespace {

// Builds n samples of a rising chirp under a half-sine envelope. The envelope is 0 at the first
// sample and falls to almost 0 at the last, so a planted copy has no loud step at its edges.
std::vector<int16_t> Burst(int n)
{
  std::vector<int16_t> p(n);
  for (int i = 0; i < n; ++i) {
    double t = double(i) / n;
    // The phase (3 + 25t)t speeds up from 3 to 53 cycles per pattern length, so a shifted copy
    // fits badly. The product stays within 9000 and fits 16 bits.
    p[i] = int16_t(9000 * std::sin(M_PI * t) * std::sin(2 * M_PI * (3 + 25 * t) * t));
  }
  return p;
}

}  // namespace

class FindPatternTest : public EditToolsTest {
 protected:
  // The pattern state outlives the tool window and the program object, so a pattern got in one
  // test would still be there in the next without this reset.
  void TearDown() override
  {
    GetFindPatternState() = CFindPatternState();
    EditToolsTest::TearDown();
  }
  // Looks the tool up afresh at each call, because closing and reopening it gives another window.
  // Null means that no tool is open.
  HWND ToolWnd()
  {
    CFindPatternDlgBase* p = CFindPatternDlgBase::GetOpenTool();
    return p ? p->m_hWnd : nullptr;
  }
  // Presses a control of the open tool with the mouse. A failed assertion in here leaves only this
  // helper and the test runs on, so the tests assert ToolWnd() themselves after opening the tool.
  void Click(int nID)
  {
    HWND h = ToolWnd();
    ASSERT_NE(h, nullptr);
    RECT r;
    ::GetWindowRect(h, &r);
    // Needed because the tests press Next several times in a row; the click in the corner keeps
    // two presses from merging into a double click.
    OrvaClick(r.right - 3, r.bottom - 3);
    CDialogScript::Press(h, nID);
    OrvaRunUntilIdle();
  }
  std::string Library() { return (dir / "home" / "orvawin.pat").string(); }
};

TEST_F(FindPatternTest, NextAndPreviousStepThroughThePlantedCopiesAndTheLibraryIsKept)
{
  const std::vector<int16_t> p = Burst(300);
  const std::vector<int> places = {4000, 19850, 33000};  // the second across the edge at 20000 - 150
  // The fixed seed gives the same noise in each run, so the expected hits are repeatable.
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 1500.0);
  std::vector<int16_t> x(40000);
  for (int16_t& v : x) v = int16_t(noise(random));
  // The copies replace the noise instead of being added to it, so all three are sample for sample
  // equal.
  for (int at : places) std::copy(p.begin(), p.end(), x.begin() + at);
  WriteWav(Path("n.wav"), 1, 16, 44100, int(x.size()), [&](int f, int) { return x[f]; });
  CWaveWnd* pWave = StartOn(Path("n.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;

  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  EXPECT_EQ(CDialogScript::GetText(ToolWnd(), 1164), "None");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(ToolWnd(), 1160)));
  SendCommand(40071);
  EXPECT_EQ(boxes.LastText(), "Pattern Find dialog is open.");

  // The pattern from the first copy: frames 4000 .. 4299 (e - s = 300).
  pWave->SetBlock(4000, 4300, Redraw::yes);
  Click(1161);
  EXPECT_EQ(CDialogScript::GetText(ToolWnd(), 1164), "Anonymous");
  EXPECT_EQ(GetFindPatternState().nCount, 300);
  // Without a block and with the cursor at 0, the first Next has to find the very copy the pattern
  // came from.
  pWave->SetCursor(0, CursorMove::redraw);
  pWave->ClearBlock();
  for (int at : places) {
    Click(1160);
    // A hit is reported one frame before the planted start: the copy at 4000 gives cursor 3999 and
    // the block 3999 to 4299, still 300 frames long.
    EXPECT_EQ(pWave->GetCursor(), at - 1);
    EXPECT_EQ(pWave->GetBlockStart(), at - 1);
    EXPECT_EQ(pWave->GetBlockEnd(), at + 299);
  }
  // Counted before the click, so that the check proves a new box and not an old one with the same
  // text.
  size_t nBoxes = boxes.Boxes().size();
  Click(1160);
  EXPECT_EQ(boxes.Boxes().size(), nBoxes + 1);
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  EXPECT_EQ(pWave->GetCursor(), places[2] - 1);
  // The cursor still stands on the third copy after the failed Next, so Previous goes to 19849 and
  // then to 3999.
  for (int k = 1; k >= 0; --k) {
    Click(1159);
    EXPECT_EQ(pWave->GetCursor(), places[k] - 1);
  }

  // Added to the library, which outlives the program.
  CDialogScript script;
  // The answer must be queued before the click on 1162 that brings up dialog 288.
  script.Then(288, [](HWND hName) {
    CDialogScript::SetText(hName, 1165, "Burst");
    CDialogScript::Press(hName, IDOK);
  });
  Click(1162);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(CDialogScript::GetText(ToolWnd(), 1164), "Burst");
  Picture("edtools-find-pattern.png");
  Click(IDOK);
  EXPECT_EQ(ToolWnd(), nullptr);
  // Clears the pattern in memory, so that the name and count seen after the restart can come only
  // from the stored library.
  GetFindPatternState() = CFindPatternState();
  Restart();
  CWaveWnd* pAgain = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("n.wav").c_str(), FALSE));
  ASSERT_NE(pAgain, nullptr);
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  EXPECT_EQ(::SendDlgItemMessageA(ToolWnd(), 1107, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(CDialogScript::GetText(ToolWnd(), 1164), "Burst");  // the selection is kept
  EXPECT_EQ(GetFindPatternState().nCount, 300);
  Click(IDCANCEL);
}

TEST_F(FindPatternTest, ALibraryWithMoreThan500PatternsIsRefusedAndLeftAsItIs)
{
  WriteWav(Path("m.wav"), 1, 16, 8000, 8000, [](int f, int) { return f % 100; });
  std::vector<uint8_t> damaged = {0xF5, 0x01, 0xFF, 0xFF, 0x01, 0x00, 19, 0};
  for (char ch : std::string("CFindPatternPattern")) damaged.push_back(uint8_t(ch));
  CWaveWnd* pWave = StartOn(Path("m.wav"));
  ASSERT_NE(pWave, nullptr);
  // Written before the tool opens, since opening it reads the library. The temporary stream closes
  // at the end of the statement, so the bytes are on disk by then.
  std::ofstream(Library(), std::ios::binary)
    .write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
  COrvaMessageBoxScript boxes;
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.LastText().find("is damaged"), std::string::npos) << boxes.LastText();
  EXPECT_EQ(::SendDlgItemMessageA(ToolWnd(), 1107, CB_GETCOUNT, 0, 0), 0);
  Click(IDOK);
  // Closing with OK must not write the empty list over the refused file.
  EXPECT_EQ(ReadBytes(Library()), damaged);
}

TEST_F(FindPatternTest, GetOnAStereoBlockAsksForTheChannel)
{
  // The channels differ in sign and period, so the samples show which one was taken: frame 1000 is
  // 21 * 100 = 2100 in the first and -30 * 100 = -3000 in the second.
  WriteWav(Path("s.wav"), 2, 16, 8000, 8000,
           [](int f, int c) { return c ? -(f % 97) * 100 : (f % 89) * 100; });
  CWaveWnd* pWave = StartOn(Path("s.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  pWave->SetBlock(1000, 1100, Redraw::yes);
  CDialogScript script;
  // The answers are used in order, one for each click on Get. Button 7 takes the second channel,
  // as the negative samples below show.
  script
    .Then(294, [&](HWND hQuestion) { CDialogScript::Press(hQuestion, 2); })  // Cancel keeps no pattern
    .Then(294, [&](HWND hQuestion) { CDialogScript::Press(hQuestion, 7); });
  Click(1161);
  EXPECT_EQ(GetFindPatternState().nCount, 0);
  EXPECT_EQ(CDialogScript::GetText(ToolWnd(), 1164), "None");
  Click(1161);
  ASSERT_TRUE(script.Finished());
  ASSERT_EQ(GetFindPatternState().nCount, 100);
  EXPECT_EQ(GetFindPatternState().pattern[0], -(1000 % 97) * 100);
  EXPECT_EQ(GetFindPatternState().pattern[99], -(1099 % 97) * 100);
  // 49 and 501 frames are refused.
  pWave->SetBlock(1000, 1049, Redraw::yes);
  Click(1161);
  EXPECT_EQ(boxes.LastText(), "Block too short.");
  pWave->SetBlock(1000, 1501, Redraw::yes);
  Click(1161);
  EXPECT_EQ(boxes.LastText(), "Block too long.");
  Click(IDCANCEL);
}

TEST_F(FindPatternTest, StepArrowsLookGreyedWhileThereIsNoPattern)
{
  WriteWav(Path("n.wav"), 1, 16, 44100, 20000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  CWaveWnd* pWave = StartOn(Path("n.wav"));
  ASSERT_NE(pWave, nullptr);
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  // The black pixels of the arrow, and the white ones of its embossed shadow.
  auto count = [&](DWORD colour) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(ToolWnd(), 1160), &r);
    int n = 0;
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
      for (int x = r.left + 3; x < r.right - 3; ++x) n += OrvaScreenPixel(x, y) == colour;
    return n;
  };
  ASSERT_FALSE(::IsWindowEnabled(::GetDlgItem(ToolWnd(), 1160)));
  EXPECT_EQ(count(0x000000), 0);
  EXPECT_GT(count(0xFFFFFF), 0);
  EXPECT_GT(count(0x808080), 0);
  pWave->SetBlock(4000, 4300, Redraw::yes);
  Click(1161);
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(ToolWnd(), 1160)));
  EXPECT_GT(count(0x000000), 0);
}

TEST_F(FindPatternTest, FirstNextAfterGetFindsTheNearestCopyAndNoCopyTwice)
{
  // The pattern at 1 s, an exact copy at 8 s and a 10 % quieter copy at 11 s, in noise.
  const int s = 8000;
  const std::vector<int16_t> p = Burst(300);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1500.0);
  std::vector<int16_t> x(13 * s);
  for (int16_t& v : x) v = int16_t(noise(random));
  std::copy(p.begin(), p.end(), x.begin() + s);
  std::copy(p.begin(), p.end(), x.begin() + 8 * s);
  for (int i = 0; i < 300; ++i) x[11 * s + i] = int16_t(0.9 * p[i]);
  WriteWav(Path("c.wav"), 1, 16, s, int(x.size()), [&](int f, int) { return x[f]; });
  CWaveWnd* pWave = StartOn(Path("c.wav"));
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  // A block dragged over the pattern leaves the cursor at its end.
  pWave->SetBlock(s, s + 300, Redraw::yes);
  // PatternSearchTest steps from 500 frames before the cursor with a bound 10 after it. From 8300
  // that covers the original at 7999 again, which the bound 8310 must reject.
  pWave->SetCursor(s + 300, CursorMove::redraw);
  Click(1161);
  ASSERT_EQ(GetFindPatternState().nCount, 300);
  // Get must leave cursor and block alone, or the first Next would not start from the end of the
  // dragged block.
  ASSERT_EQ(pWave->GetBlockEnd(), pWave->GetCursor());
  for (int at : {8 * s, 11 * s}) {
    Click(1160);
    EXPECT_EQ(pWave->GetCursor(), at - 1);
    EXPECT_EQ(pWave->GetBlockEnd(), at + 299);
  }
  Click(1160);
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  EXPECT_EQ(pWave->GetCursor(), 11 * s - 1);
  Click(IDCANCEL);
}

// The tool dragged by its caption towards a corner of the screen stops at the frame's edges: its step
// buttons stay on the screen and a click on Next still finds the copy.
TEST_F(FindPatternTest, DraggedToolStaysInsideTheFrameWithItsStepButtonsInReach)
{
  const int s = 8000;
  const std::vector<int16_t> p = Burst(300);
  std::vector<int16_t> x(4 * s);
  // A fixed background between -300 and 300, far below the burst's peak, needs no random numbers.
  for (size_t i = 0; i < x.size(); ++i) x[i] = int16_t((i * 7919) % 601) - 300;
  std::copy(p.begin(), p.end(), x.begin() + s);
  std::copy(p.begin(), p.end(), x.begin() + 3 * s);
  WriteWav(Path("c.wav"), 1, 16, s, int(x.size()), [&](int f, int) { return x[f]; });
  WriteWav(Path("other.wav"), 1, 16, s, s, [](int f, int) { return (f * 37) % 4000 - 2000; });
  CWaveWnd* pWave = StartOn(Path("c.wav"));
  ASSERT_NE(pWave, nullptr);
  ASSERT_NE(Frame()->OpenFile(Path("other.wav").c_str(), FALSE), nullptr);
  // The second file adds another wave window, so the one with the copies is made active again
  // before the tool works on it.
  pWave->MDIActivate();
  pWave->SetBlock(s, s + 300, Redraw::yes);
  pWave->SetCursor(s + 300, CursorMove::redraw);
  OrvaRunUntilIdle();
  SendCommand(40071);
  ASSERT_NE(ToolWnd(), nullptr);
  Click(1161);
  ASSERT_EQ(GetFindPatternState().nCount, 300);

  RECT frame;
  Frame()->GetWindowRect(&frame);
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  for (POINT corner : {POINT{cx - 1, cy - 1}, POINT{0, 0}, POINT{cx - 1, 0}, POINT{0, cy - 1}}) {
    RECT caption;
    // Read again for each corner, because the previous drag has moved the tool.
    ASSERT_TRUE(OrvaGetCaptionRect(ToolWnd(), &caption));
    OrvaDrag(caption.left + 20, (caption.top + caption.bottom) / 2, corner.x, corner.y, 8);
    OrvaRunUntilIdle();
    RECT tool, next;
    ::GetWindowRect(ToolWnd(), &tool);
    ::GetWindowRect(::GetDlgItem(ToolWnd(), 1160), &next);
    EXPECT_GE(tool.left, frame.left) << corner.x << "," << corner.y;
    EXPECT_GE(tool.top, frame.top) << corner.x << "," << corner.y;
    EXPECT_LE(tool.right, frame.right) << corner.x << "," << corner.y;
    EXPECT_LE(tool.bottom, frame.bottom) << corner.x << "," << corner.y;
    // The arrow of Next is drawn on the screen, where the user can click it.
    int nBlack = 0;
    // The loops are clipped to the screen. A button wholly outside it leaves nothing to count, and
    // the check for black pixels fails.
    for (int y = std::max(0, int(next.top) + 3); y < std::min(cy, int(next.bottom) - 3); ++y)
      for (int x = std::max(0, int(next.left) + 3); x < std::min(cx, int(next.right) - 3); ++x)
        nBlack += OrvaScreenPixel(x, y) == 0x000000;
    EXPECT_GT(nBlack, 0) << corner.x << "," << corner.y;
  }
  RECT next;
  ::GetWindowRect(::GetDlgItem(ToolWnd(), 1160), &next);
  // Clicks the screen point directly, without the helper. From the block's end at 8300 the next
  // copy is the one at 24000, so the cursor lands on 23999.
  OrvaClick((next.left + next.right) / 2, (next.top + next.bottom) / 2);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetCursor(), 3 * s - 1);
  Click(IDCANCEL);
}
