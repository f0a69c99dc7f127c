// Toolbox > Find pattern with two files open: the pattern got from a block of one file, the steps
// in the window that is active, the library added to through the name dialog and stored in
// orvawin.pat, and neither file changed.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "platform/user/WindowHooks.h"
#include "resources/resource.h"
#include "shell/SynchronizationDlg.h"
#include "tools/FindPatternDlgBase.h"

#include <cmath>
#include <random>

using namespace program_test;

namespace {

const int kPatternRate = 8000;

// A burst of 300 samples, planted in noise.
int16_t PlantedBurst(int i)
{
  const double t = i / 300.0;
  return int16_t(9000 * std::sin(M_PI * t) * std::sin(2 * M_PI * (3 + 25 * t) * t));
}

// Noise with the burst at each place; frames from nSilent on are digital silence.
std::vector<int16_t> NoiseWithBursts(int nFrames, const std::vector<int>& places, int nSilent, unsigned seed)
{
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, 1200.0);
  std::vector<int16_t> x(size_t(nFrames), 0);
  for (int f = 0; f < nSilent; ++f) x[size_t(f)] = int16_t(noise(random));
  for (int at : places)
    for (int i = 0; i < 300; ++i) x[size_t(at + i)] = PlantedBurst(i);
  return x;
}

class FindPatternToolTest : public ProgramTest {
 protected:
  void TearDown() override
  {
    GetFindPatternState() = CFindPatternState();
    ProgramTest::TearDown();
  }
  HWND Tool()
  {
    CFindPatternDlgBase* p = CFindPatternDlgBase::GetOpenTool();
    return p ? p->m_hWnd : nullptr;
  }
  void Click(int nID)
  {
    HWND h = ::GetDlgItem(Tool(), nID);
    ASSERT_NE(h, nullptr);
    const POINT pt = OrvaClientCenter(h);
    OrvaClick(pt.x, pt.y);
    Pump();
  }
  std::string Text(int nID) { return CDialogScript::GetText(Tool(), nID); }
  std::vector<uint8_t> Library() { return ReadBytes((dir / "home" / "orvawin.pat").string()); }
};

// The block of A.WAV at its first burst is the pattern; Next in A finds its second burst, and in B,
// once active, B's burst. A pattern of silence finds nothing and says so.
TEST_F(FindPatternToolTest, StepsRunInTheActiveWindowAndTheLibraryIsStored)
{
  StartEmpty();
  const std::vector<int16_t> a = NoiseWithBursts(20000, {3000, 9000}, 20000, 1),
                             b = NoiseWithBursts(20000, {5000}, 15000, 2);
  WriteWav(Path("A.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return a[size_t(f)]; });
  WriteWav(Path("B.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return b[size_t(f)]; });
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  ASSERT_TRUE(pA && pB);
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
  Frame()->RestoreSync(SYNC_NONE);
  ClickCaption(pA);
  pA->SetBlock(3000, 3300, Redraw::yes);
  pA->SetCursor(3000, CursorMove::redraw);
  COrvaMessageBoxScript boxes;
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Text(1164), "None");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Tool(), 1162)));
  Click(1161);  // Get
  ASSERT_EQ(GetFindPatternState().nCount, 300);
  EXPECT_EQ(Text(1164), "Anonymous");

  Click(1160);  // Next
  EXPECT_EQ(pA->GetBlockStart(), 8999);
  EXPECT_EQ(pA->GetBlockEnd(), 9299);
  EXPECT_EQ(pA->GetCursor(), 8999);
  ClickCaption(pB);
  pB->SetCursor(0, CursorMove::redraw);
  Click(1160);
  EXPECT_EQ(pB->GetBlockStart(), 4999);
  EXPECT_EQ(pB->GetBlockEnd(), 5299);
  EXPECT_EQ(pA->GetBlockStart(), 8999);  // A keeps its hit
  Click(1159);                           // Previous from B's hit: nothing before it
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  EXPECT_EQ(pB->GetBlockStart(), 4999);
  ASSERT_TRUE(boxes.Boxes().size() == 1u) << boxes.LastText();

  // Named "Click" through the Add dialog; "CLICK" is the same name.
  CDialogScript script;
  for (const char* name : {"Click", "CLICK"})
    script.Then(288, [name](HWND hDlg) {
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1165), "");
      CDialogScript::Press(hDlg, 1165);
      OrvaType(name);
      CDialogScript::Press(hDlg, IDOK);
    });
  Click(1162);
  EXPECT_EQ(Text(1164), "Click");
  Click(1162);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(boxes.LastText(), "The pattern with this name already exists.");
  EXPECT_EQ(Text(1164), "Anonymous");  // the refused name leaves no pattern selected
  Click(IDOK);                         // Close
  EXPECT_EQ(Tool(), nullptr);

  // One pattern: the class written once, then count, name and samples.
  std::vector<uint8_t> want = {1, 0, 0xFF, 0xFF, 1, 0, 19, 0};
  for (char ch : std::string("CFindPatternPattern")) want.push_back(uint8_t(ch));
  for (uint8_t v : {44, 1, 0, 0, 5}) want.push_back(v);
  for (char ch : std::string("Click")) want.push_back(uint8_t(ch));
  for (int i = 0; i < 300; ++i) {
    want.push_back(uint8_t(a[size_t(3000 + i)] & 0xFF));
    want.push_back(uint8_t(uint16_t(a[size_t(3000 + i)]) >> 8));
  }
  EXPECT_EQ(Library(), want);

  // Silence as the pattern: the step says so and moves nothing.
  pB->SetBlock(16000, 16100, Redraw::yes);
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Text(1164), "Anonymous");  // the current pattern is kept
  ::SendDlgItemMessageA(Tool(), 1107, CB_SETCURSEL, 0, 0);
  ::SendMessageA(Tool(), WM_COMMAND, MAKEWPARAM(1107, CBN_SELCHANGE), LPARAM(::GetDlgItem(Tool(), 1107)));
  EXPECT_EQ(Text(1164), "Click");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Tool(), 1165)));  // Rename
  Click(1161);
  EXPECT_EQ(Text(1164), "Anonymous");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Tool(), 1165)));
  pB->SetCursor(100, CursorMove::redraw);
  const size_t nBefore = boxes.Boxes().size();
  Click(1160);
  ASSERT_EQ(boxes.Boxes().size(), nBefore + 2);
  EXPECT_EQ(boxes.Boxes()[nBefore].text, "select a nonzero reference pattern.");
  EXPECT_EQ(boxes.LastText(), "Pattern not found!");
  EXPECT_EQ(pB->GetBlockStart(), 16000);
  EXPECT_EQ(pB->GetCursor(), 100);
  Click(IDOK);
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

// The tool switched to its bar by the minimise box and back by the bar's maximise box: the bar steps
// with the kept options, and the full form comes back with its options and the pattern.
TEST_F(FindPatternToolTest, TheBarStepsWithTheKeptOptionsAndTheFullFormComesBack)
{
  StartEmpty();
  const std::vector<int16_t> a = NoiseWithBursts(20000, {3000, 9000}, 20000, 1);
  WriteWav(Path("A.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return a[size_t(f)]; });
  WriteWav(Path("B.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return a[size_t(f)]; });
  CWaveWnd* pB = Open(Path("B.WAV"));
  CWaveWnd* pA = Open(Path("A.WAV"));
  ASSERT_TRUE(pA && pB);
  Frame()->RestoreSync(SYNC_NONE);
  pA->SetBlock(3000, 3300, Redraw::yes);
  pA->SetCursor(3000, CursorMove::redraw);
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  Click(1161);
  ASSERT_EQ(GetFindPatternState().nCount, 300);
  // Shape "Excellent" chosen from its list with the keys.
  Click(1108);
  Keys({VK_HOME, VK_RETURN});
  ASSERT_EQ(::SendDlgItemMessageA(Tool(), 1108, CB_GETCURSEL, 0, 0), 0);

  auto box = [&](int nHit) {
    RECT rc;
    ASSERT_TRUE(OrvaGetCaptionButtonRect(Tool(), nHit, &rc));
    OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    Pump();
  };
  box(HTMINBUTTON);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(OrvaDialogTemplateId(Tool()), 11055);
  Click(1160);
  EXPECT_EQ(pA->GetBlockStart(), 8999);
  EXPECT_EQ(pB->HasBlock(), FALSE);
  box(HTMAXBUTTON);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(OrvaDialogTemplateId(Tool()), 286);
  EXPECT_EQ(::SendDlgItemMessageA(Tool(), 1108, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(::SendDlgItemMessageA(Tool(), 1109, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(1164), "Anonymous");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Tool(), 1159)));
  Click(1159);  // Previous from the second burst finds the first
  EXPECT_EQ(pA->GetBlockStart(), 2999);
  Click(IDOK);
}

// The tool's accuracy options and library selection are part of the setup: Options > Preferences >
// Save setup writes them and the next run of the program opens the tool with them.
TEST_F(FindPatternToolTest, TheOptionsAreKeptInTheSetupForTheNextRun)
{
  StartEmpty();
  const std::vector<int16_t> a = NoiseWithBursts(20000, {3000, 9000}, 20000, 1);
  WriteWav(Path("A.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return a[size_t(f)]; });
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  CWaveWnd* pA = Open(Path("A.WAV"));
  ASSERT_NE(pA, nullptr);
  pA->SetBlock(3000, 3300, Redraw::yes);
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  Click(1161);
  CDialogScript names;
  names.Then(288, [](HWND hDlg) {
    CDialogScript::Press(hDlg, 1165);
    OrvaType("Burst");
    CDialogScript::Press(hDlg, IDOK);
  });
  Click(1162);
  ASSERT_TRUE(names.Finished());
  // Shape "Excellent", Length "Fair".
  Click(1108);
  Keys({VK_HOME, VK_RETURN});
  Click(1110);
  Keys({VK_END, VK_RETURN});
  Click(IDOK);
  ASSERT_EQ(Tool(), nullptr);

  CDialogScript preferences;
  preferences.Then(298, [](HWND hDlg) { CDialogScript::Press(hDlg, 120); });
  ChooseCommand(ID_OPTIONS_PREFERENCES, FALSE, FALSE);
  ASSERT_TRUE(preferences.Finished());

  // A new run: the program's own values are the built-in ones until the setup is read.
  StopProgram();
  for (int i : {FIND_LENGTH, FIND_SCALE, FIND_SHAPE}) FindPatternSetting(i) = 2;
  FindPatternSetting(FIND_SELECTION) = -1;
  GetFindPatternState() = CFindPatternState();

  StartEmpty();
  pA = Open(Path("A.WAV"));
  ASSERT_NE(pA, nullptr);
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(::SendDlgItemMessageA(Tool(), 1108, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(::SendDlgItemMessageA(Tool(), 1109, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(::SendDlgItemMessageA(Tool(), 1110, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(Text(1164), "Burst");
  EXPECT_EQ(GetFindPatternState().nCount, 300);
  Click(IDOK);
}

// In a stereo file the pattern from the right channel is found in either channel, the nearest copy
// first; a pattern renamed to a name the library holds already keeps that name.
TEST_F(FindPatternToolTest, StereoCopiesInEitherChannelAndRenaming)
{
  StartEmpty();
  const std::vector<int16_t> left = NoiseWithBursts(20000, {12000}, 20000, 3),
                             right = NoiseWithBursts(20000, {2000, 5000}, 20000, 4);
  WriteWav(Path("S.WAV"), 2, 16, kPatternRate, 20000,
           [&](int f, int c) { return (c ? right : left)[size_t(f)]; });
  WriteWav(Path("M.WAV"), 1, 16, kPatternRate, 20000, [&](int f, int) { return left[size_t(f)]; });
  CWaveWnd* pM = Open(Path("M.WAV"));
  CWaveWnd* pS = Open(Path("S.WAV"));
  ASSERT_TRUE(pS && pM);
  Frame()->RestoreSync(SYNC_NONE);
  pS->SetBlock(2000, 2300, Redraw::yes);
  pS->SetCursor(2000, CursorMove::redraw);
  ChooseCommand(ID_TOOLBOX_FIND_PATTERN, FALSE, FALSE);
  ASSERT_NE(Tool(), nullptr);
  CDialogScript script;
  script
    .Then(294, [](HWND hDlg) { CDialogScript::Press(hDlg, 7); })  // Right
    .Then(288,
          [](HWND hDlg) {
            CDialogScript::Press(hDlg, 1165);
            OrvaType("One");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(288,
          [](HWND hDlg) {
            CDialogScript::Press(hDlg, 1165);
            OrvaType("Two");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(11056, [](HWND hDlg) {
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1165), "Two");
      CDialogScript::Press(hDlg, 1165);
      OrvaPressKey(VK_END);
      for (int i = 0; i < 3; ++i) OrvaPressKey(VK_BACK);
      OrvaType("ONE");
      CDialogScript::Press(hDlg, IDOK);
    });
  Click(1161);
  ASSERT_EQ(GetFindPatternState().nCount, 300);
  EXPECT_EQ(GetFindPatternState().pattern[0], right[2000]);
  Click(1160);
  EXPECT_EQ(pS->GetBlockStart(), 4999);  // the right channel's copy
  Click(1164);                           // elsewhere first: two clicks on Next would be a double click
  Click(1160);
  EXPECT_EQ(pS->GetBlockStart(), 11999);  // the left channel's
  EXPECT_FALSE(pM->HasBlock());

  Click(1162);
  Click(1162);
  Click(1165);  // Rename "Two"
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(Text(1164), "ONE");
  ASSERT_EQ(::SendDlgItemMessageA(Tool(), 1107, CB_GETCOUNT, 0, 0), 2);
  char name[64] = "";
  ::SendDlgItemMessageA(Tool(), 1107, CB_GETLBTEXT, 0, LPARAM(name));
  EXPECT_STREQ(name, "One");
  ::SendDlgItemMessageA(Tool(), 1107, CB_GETLBTEXT, 1, LPARAM(name));
  EXPECT_STREQ(name, "ONE");
  Click(IDOK);
}

}  // namespace
