// The detection window in the real program: a wave file and the detection file the DeClick engine
// wrote for it, opened together by File > Open. What the user sees is checked: the ticks of every row
// against the flags in the file at several resolutions, the scroll bars, bits painted with the mouse
// and their undo in the file, the order in which Find bits lands on runs of flags, and edits through
// the detection paste buffer.
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include "ShellTestSupport.h"

#include "core/DetFile.h"
#include "tests/support/DetectionFlags.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "tests/support/DialogScript.h"
#include "tests/support/FileFaults.h"
#include "windows/BinaryWnd.h"
#include "windows/FilePrompts.h"
#include "windows/FindBitsDlg.h"
#include "windows/VisibleBitsDlg.h"
#include "windows/WaveWnd.h"

#include <cmath>
#include <functional>

namespace {

const DWORD kWhite = 0xFFFFFF;

std::string g_saveName, g_saveFolder;
void AnswerSaveName(LPOPENFILENAMEA, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  pAnswer->bOk = TRUE;
  pAnswer->folder = g_saveFolder;
  pAnswer->names = {g_saveName};
}

void WriteFlags(const std::string& path, const std::vector<BYTE>& flags)
{
  CDetFile file;
  ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_EQ(file.Seek(0, FILE_BEGIN), 0);
  ASSERT_EQ(file.Write(flags.data(), int(flags.size())), int(flags.size()));
  file.Close();
}

class DetectionTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    m_pfnPrevious = OrvaSetFileDialogProc(OrvaFileDialogWindow);
    std::filesystem::current_path(dir);
  }
  void TearDown() override
  {
    OrvaSetFileDialogProc(m_pfnPrevious);
    ShellTest::TearDown();
  }
  void Command(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  // The key goes through the application's message loop, which offers it to the accelerators.
  void Key(UINT vk, BOOL bShift = FALSE, BOOL bControl = FALSE)
  {
    OrvaPressKey(vk, bShift, bControl);
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }

  // A music-like take with clicks, run through the DeClick engine: RESULT.WAV and RESULT.DET.
  void MakeDeClickResult(int nFrames)
  {
    std::vector<int16_t> wave(static_cast<size_t>(nFrames));
    unsigned seed = 12345;
    for (int t = 0; t < nFrames; ++t) {
      double v = 6000 * std::sin(t * 0.031) + 3000 * std::sin(t * 0.0071 + 1.0) + 1500 * std::sin(t * 0.17);
      seed = seed * 1103515245u + 12345u;
      v += double(int(seed >> 16) % 200 - 100);
      if (t % 2777 == 1000) v += 25000;
      if (t % 2777 == 1001) v -= 20000;
      wave[size_t(t)] = int16_t(std::max(-32768.0, std::min(32767.0, v)));
    }
    ::WriteWav(Path("take.wav"), 1, 16, 44100, nFrames, [&](int f, int) { return wave[size_t(f)]; });
    CDeClickParams params;
    CDeClickResults results;
    COrvaMessageBoxScript boxes;
    CEngineRestoreIO io;
    CDeClickEngine engine;
    engine.SetIO(&io);
    ASSERT_EQ(RESTORE_DONE, engine.Run(&params, &results, Path("take.wav").c_str(),
                                       Path("RESULT.WAV").c_str(), Path("RESULT.DET").c_str()));
  }

  // File > Open with both names typed; returns the detection window.
  CBinaryWnd* OpenBoth()
  {
    CDialogScript script;
    script.Then(IDD_OPEN_BUTTONS, [](HWND hButtons) {
      HWND hDialog = ::GetParent(hButtons);
      CDialogScript::SetText(hDialog, edt1, "\"RESULT.WAV\" \"RESULT.DET\"");
      CDialogScript::Press(hDialog, IDOK);
    });
    Command(ID_FILE_OPEN);
    EXPECT_TRUE(script.Finished());
    auto* pBinary = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("RESULT.DET").c_str()));
    if (pBinary) {
      pBinary->MDIActivate();
      OrvaRunUntilIdle();
    }
    return pBinary;
  }

  // Screen point of a client point of a window.
  static POINT At(CWnd* pWnd, int x, int y)
  {
    POINT p{x, y};
    ::ClientToScreen(pWnd->m_hWnd, &p);
    return p;
  }
  // The middle of row j's tick at column c, as the screen shows it.
  static DWORD TickPixel(CBinaryWnd* pWnd, int j, int c)
  {
    CRect client;
    pWnd->GetClientRect(&client);
    const int n = pWnd->GetRowCount();
    const int y0 = client.Height() - 12 - 5, s = (y0 - 5) / n;
    const int yj = y0 - (n - 1 - j) * s;
    POINT p = At(pWnd, 80 + c, yj - s / 2);
    return OrvaScreenPixel(p.x, p.y);
  }
  void ClickBox(CBinaryWnd* pWnd, int nId)
  {
    CWnd* pBox = pWnd->GetDlgItem(nId);
    ASSERT_NE(pBox, nullptr);
    CRect r;
    pBox->GetWindowRect(&r);
    OrvaClick(r.CenterPoint().x, r.CenterPoint().y);
    OrvaRunUntilIdle();
  }

  ORVA_FILE_DIALOG_PROC m_pfnPrevious = nullptr;
};

}  // namespace

TEST_F(DetectionTest, RowsShowTheFlagsOfEachColumnAtEveryResolution)
{
  MakeDeClickResult(60000);
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_EQ(flags.size(), 60000u);
  ASSERT_GT(std::count_if(flags.begin(), flags.end(), [](BYTE b) { return b & 2; }), 0);
  const int firstFlag =
    int(std::find_if(flags.begin(), flags.end(), [](BYTE b) { return b != 0; }) - flags.begin());
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  ASSERT_NE(Frame()->FindChildByPath(Path("RESULT.WAV").c_str()), nullptr);
  // A mono companion: rows 1 and 2, time at its rate.
  ASSERT_EQ(pBinary->GetRowCount(), 2);
  EXPECT_EQ(pBinary->GetRowBit(0), 1);
  EXPECT_EQ(pBinary->GetRowBit(1), 2);
  EXPECT_EQ(pBinary->GetSampleRate(), 44100);
  char caption[300] = "";
  ::GetWindowTextA(pBinary->m_hWnd, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find("(Binary)"), std::string::npos) << caption;

  // Page Up doubles and Ctrl+Page Up multiplies by ten up to a million samples a column; at each
  // resolution every column shows a tick exactly where one of its samples has the row's bit. The
  // first flags are scrolled to the left edge while the resolution allows it.
  for (int res : {1, 2, 20, 200, 2000, 20000, 200000, 1000000}) {
    SCOPED_TRACE(res);
    while (pBinary->GetResolution() < res) {
      BOOL bCtrl = pBinary->GetResolution() * 10 <= res;
      Key(VK_PRIOR, FALSE, bCtrl);
      OrvaRunUntilIdle();
    }
    ASSERT_EQ(pBinary->GetResolution(), res);
    pBinary->ScrollToSample(std::max(0, firstFlag - 37 * res), 0);
    pBinary->Invalidate();
    OrvaRunUntilIdle();
    const int first = pBinary->GetFirstVisible();
    CRect client;
    pBinary->GetClientRect(&client);
    const int columns = std::min(600, client.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 80 - 120);
    const int cursorColumn = pBinary->SampleToPixel(pBinary->GetCursor()) - 80;
    int ticks = 0;
    for (int c = 0; c < columns; ++c) {
      if (c == cursorColumn) continue;
      BYTE expected = 0;
      for (long long t = first + (long long)c * res; t < first + (long long)(c + 1) * res && t < 60000; ++t)
        expected |= flags[size_t(t)];
      for (int j = 0; j < 2; ++j) {
        const BOOL bSet = (expected >> pBinary->GetRowBit(j)) & 1;
        ticks += bSet;
        ASSERT_EQ(TickPixel(pBinary, j, c) == kWhite, bool(bSet)) << "column " << c << " row " << j;
      }
    }
    if (60000 / res > 1) {
      EXPECT_GT(ticks, 0);
    }
    // The indicator boxes show the flags of the cursor's column.
    BYTE atCursor = 0;
    for (long long t = first + (long long)cursorColumn * res;
         t < first + (long long)(cursorColumn + 1) * res && t < 60000; ++t)
      if (t >= 0) atCursor |= flags[size_t(t)];
    for (int j = 0; j < 2; ++j) {
      const int bit = pBinary->GetRowBit(j);
      CRect box;
      pBinary->GetDlgItem(IDC_BINARY_INDICATOR + bit)->GetWindowRect(&box);
      EXPECT_EQ(OrvaScreenPixel(box.CenterPoint().x, box.CenterPoint().y) == 0xFFFF00,
                bool((atCursor >> bit) & 1))
        << "indicator of bit " << bit;
    }
  }
  OrvaSaveScreen(Path("det-window.png").c_str());
}

TEST_F(DetectionTest, ScrollBarsFollowZoomScrollAndTheDraggedThumb)
{
  const int kLength = 200000;
  MakeDeClickResult(kLength);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  Command(ID_CHART_RES_10);
  ASSERT_EQ(pBinary->GetResolution(), 10);
  const int width = pBinary->GetVisibleWidth();
  const long long units = std::min(32767LL, 8LL * (kLength / 10) / width);
  const int perUnit = int(kLength / units);
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(::GetScrollInfo(pBinary->m_hWnd, SB_HORZ, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, units - 7);
  EXPECT_EQ(si.nPos, 0);

  // The right arrow scrolls one unit; with Ctrl one column, and only that column is read.
  CRect client;
  pBinary->GetClientRect(&client);
  pBinary->ClientToScreen(&client);
  const int thick = ::GetSystemMetrics(SM_CYHSCROLL);
  auto bar = [&](int x) { return POINT{client.left + x, client.bottom + thick / 2}; };
  POINT right = bar(client.Width() - thick / 2);
  OrvaClick(right.x, right.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(::GetScrollInfo(pBinary->m_hWnd, SB_HORZ, &si));
  EXPECT_EQ(si.nPos, 1);
  EXPECT_EQ(pBinary->GetFirstVisible(), perUnit);
  const int readBefore = pBinary->GetColumnsRead();
  OrvaInjectKey(VK_CONTROL, TRUE);
  OrvaClick(right.x, right.y);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pBinary->GetFirstVisible(), perUnit + 10);
  EXPECT_EQ(pBinary->GetColumnsRead() - readBefore, 1);

  // The thumb dragged to the middle: the view follows on release.
  const int track = client.Width() - 2 * thick;
  const int thumbX = thick + int((long long)(track - thick) * 1 / (units - 7)) + thick / 2;
  POINT from = bar(thumbX), to = bar(client.Width() / 2);
  OrvaDrag(from.x, from.y, to.x, to.y);
  OrvaRunUntilIdle();
  ASSERT_TRUE(::GetScrollInfo(pBinary->m_hWnd, SB_HORZ, &si));
  EXPECT_GT(si.nPos, (units - 7) / 3);
  EXPECT_LT(si.nPos, (units - 7) * 2 / 3);
  EXPECT_EQ(pBinary->GetFirstVisible(), si.nPos * perUnit);

  // End: the view stops with at most 20 empty columns after the end of the file.
  Key(VK_END);
  OrvaRunUntilIdle();
  const int columns = pBinary->GetVisibleWidth();
  EXPECT_GE(pBinary->GetFirstVisible(), kLength - (columns - 20) * 10 - 10);
  EXPECT_LE(pBinary->GetFirstVisible(), kLength - (columns - 20) * 10);
}

TEST_F(DetectionTest, MousePaintsTheChosenBitIntoTheFileAndUndoRestoresIt)
{
  MakeDeClickResult(30000);
  const std::vector<BYTE> before = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  Command(ID_CHART_RES_10);

  // Without a chosen bit the mode is refused.
  {
    COrvaMessageBoxScript boxes;
    Key(VK_F6);
    OrvaRunUntilIdle();
    EXPECT_EQ(boxes.LastText(), "Select active bits.");
    EXPECT_EQ(pBinary->GetBitMode(), 0);
  }
  // Bit 1's edit box, then F6: a click paints bit 1 at the sample under the mouse.
  ClickBox(pBinary, IDC_BINARY_EDIT_BIT + 1);
  EXPECT_EQ(pBinary->GetChosenBits(), 2);
  Key(VK_F6);
  OrvaRunUntilIdle();
  ASSERT_EQ(pBinary->GetBitMode(), 1);
  char caption[300] = "";
  ::GetWindowTextA(pBinary->m_hWnd, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find("Set bits mode"), std::string::npos) << caption;

  CRect client;
  pBinary->GetClientRect(&client);
  const int x = 300, y = client.Height() / 2;
  const int sample = pBinary->PixelToSample(x);
  POINT p = At(pBinary, x, y);
  // Shift+press paints whatever the block preference says.
  OrvaInjectKey(VK_SHIFT, TRUE);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  std::vector<BYTE> after = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t t = 0; t < after.size(); ++t)
    ASSERT_EQ(after[t], int(t) == sample ? (before[t] | 2) : before[t]) << "sample " << t;

  // A stroke from right to left paints every sample between the two columns.
  POINT a = At(pBinary, 500, y), b = At(pBinary, 420, y);
  OrvaDrag(a.x, a.y, b.x, b.y, 8);
  OrvaInjectKey(VK_SHIFT, FALSE);
  OrvaRunUntilIdle();
  after = ReadDetectionFlags(Path("RESULT.DET"));
  const int lo = pBinary->PixelToSample(420), hi = pBinary->PixelToSample(500);
  for (int t = lo; t <= hi; ++t) ASSERT_TRUE(after[size_t(t)] & 2) << t;
  for (int t : {lo - 1, hi + 1}) EXPECT_EQ(after[size_t(t)], before[size_t(t)]) << t;
  // Both strokes are drawn (the cursor stands at the end of the second).
  EXPECT_EQ(TickPixel(pBinary, 0, x - 80), kWhite);
  EXPECT_EQ(TickPixel(pBinary, 0, 460 - 80), kWhite);

  // The cursor keys paint too: from the old cursor to the new one.
  const int keyFrom = pBinary->GetCursor();
  for (int i = 0; i < 3; ++i) Key(VK_LEFT);
  EXPECT_EQ(pBinary->GetCursor(), keyFrom - 30);
  after = ReadDetectionFlags(Path("RESULT.DET"));
  for (int t = keyFrom - 30; t <= keyFrom; ++t) ASSERT_TRUE(after[size_t(t)] & 2) << t;
  EXPECT_EQ(after[size_t(keyFrom - 31)], before[size_t(keyFrom - 31)]);

  // Edit > Undo puts the flags of before the strokes back.
  Command(ID_CHART_UNDO);
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), before);
  BYTE column = 0;
  for (int t = sample; t < sample + 10; ++t) column |= before[size_t(t)];
  EXPECT_EQ(TickPixel(pBinary, 0, x - 80) == kWhite, (column & 2) != 0);

  // F8 back to normal: a click only moves the cursor.
  Key(VK_F8);
  OrvaRunUntilIdle();
  EXPECT_EQ(pBinary->GetBitMode(), 0);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), before);
}

TEST_F(DetectionTest, FindBitsLandsOnRunsInOrderBothWays)
{
  const int kLength = 60000;
  MakeDeClickResult(kLength);
  // Runs of 12 flags planted where the file has none nearby, each after an empty sample.
  std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  const std::vector<int> planted = {4000, 25000, 40500, 59000};
  for (int s : planted) {
    for (int t = s - 30; t < s + 40; ++t) flags[size_t(t)] = 0;
    for (int t = s; t < s + 12; ++t) flags[size_t(t)] = (t % 2) ? 2 : 4;
  }
  WriteFlags(Path("RESULT.DET"), flags);
  // What the search must find with 10: each run of ten flagged samples that follows an empty one.
  const int N = 10;
  std::vector<int> forward, backward;
  for (int s = 1; s + N <= kLength; ++s)
    if (!flags[size_t(s - 1)] &&
        std::all_of(&flags[size_t(s)], &flags[size_t(s + N)], [](BYTE b) { return b; }))
      forward.push_back(s);
  for (int e = kLength - 2; e >= N - 1; --e)
    if (!flags[size_t(e + 1)] &&
        std::all_of(&flags[size_t(e - N + 1)], &flags[size_t(e + 1)], [](BYTE b) { return b; }))
      backward.push_back(e - N + 1);
  for (int s : planted) EXPECT_NE(std::find(forward.begin(), forward.end(), s), forward.end()) << s;

  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  Key('F', FALSE, TRUE);
  OrvaRunUntilIdle();
  CFindBitsDlg* pBar = CFindBitsDlg::GetOpenBar();
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetTarget(), pBinary);
  // A second Ctrl+F is refused: one bar for the program.
  {
    COrvaMessageBoxScript boxes;
    pBinary->SendMessage(WM_COMMAND, ID_BINARY_FIND_BITS);
    OrvaRunUntilIdle();
    EXPECT_EQ(boxes.LastText(), "The 'Find Bits' window is already open.");
  }
  auto press = [&](int nId) {
    HWND hButton = ::GetDlgItem(pBar->m_hWnd, nId);
    ASSERT_NE(hButton, nullptr);
    CRect r;
    ::GetWindowRect(hButton, &r);
    OrvaClick(r.CenterPoint().x, r.CenterPoint().y);
    OrvaRunUntilIdle();
  };
  COrvaMessageBoxScript boxes;
  std::vector<int> found;
  for (size_t i = 0; i < forward.size(); ++i) {
    press(IDC_FIND_NEXT);
    found.push_back(pBinary->GetCursor());
  }
  EXPECT_EQ(found, forward);
  EXPECT_TRUE(boxes.Boxes().empty());
  press(IDC_FIND_NEXT);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(), "Couldn't find selected number of bits in this direction.");
  // The found sample is shown in the middle of the view.
  EXPECT_TRUE(pBinary->IsSampleVisible(pBinary->GetCursor()));

  Key(VK_END);
  OrvaRunUntilIdle();
  press(IDC_FIND_NEXT);
  EXPECT_EQ(boxes.LastText(), "End of the file.");
  found.clear();
  const int startCursor = pBinary->GetCursor();
  std::vector<int> expectedBack;
  for (int s : backward)
    if (s + N - 1 < startCursor) expectedBack.push_back(s);
  for (size_t i = 0; i < expectedBack.size(); ++i) {
    press(IDC_FIND_PREVIOUS);
    found.push_back(pBinary->GetCursor());
  }
  EXPECT_EQ(found, expectedBack);
  Command(ID_CHART_CLOSE);
}

TEST_F(DetectionTest, FindBitsBarIsDetachedWhenTheLastDetectionWindowCloses)
{
  MakeDeClickResult(8000);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  pBinary->SendMessage(WM_COMMAND, ID_BINARY_FIND_BITS);
  OrvaRunUntilIdle();
  CFindBitsDlg* pBar = CFindBitsDlg::GetOpenBar();
  ASSERT_NE(pBar, nullptr);
  HWND hBar = pBar->m_hWnd;
  pBinary->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  ASSERT_EQ(Frame()->FindChildByPath(Path("RESULT.DET").c_str()), nullptr);
  ASSERT_TRUE(::IsWindow(hBar));
  EXPECT_EQ(pBar->GetTarget(), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_FIND_NEXT)));
  // Opened again, the window takes the bar over when it is activated.
  CBinaryWnd* pAgain = dynamic_cast<CBinaryWnd*>(Frame()->OpenFile(Path("RESULT.DET").c_str(), TRUE));
  ASSERT_NE(pAgain, nullptr);
  pAgain->MDIActivate();
  OrvaRunUntilIdle();
  EXPECT_EQ(pBar->GetTarget(), pAgain);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_FIND_NEXT)));
  // The frame takes the bar along when it ends.
  Frame()->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hBar));
  EXPECT_EQ(CFindBitsDlg::GetOpenBar(), nullptr);
}

TEST_F(DetectionTest, CutAndPasteGoThroughThePasteBufferAndKeepNoTemporaryFile)
{
  const int kLength = 3000;
  MakeDeClickResult(kLength);
  std::vector<BYTE> flags(kLength);
  for (int t = 0; t < kLength; ++t) flags[size_t(t)] = BYTE(t % 7 == 0 ? 2 : t % 11 == 0 ? 4 : 0);
  WriteFlags(Path("RESULT.DET"), flags);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  auto fileNames = [&] {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> namesBefore = fileNames();

  // Cut 100 .. 129: the flags after them move down, the cursor goes to 100.
  pBinary->SetBlock(100, 129, Redraw::yes);
  Command(ID_CHART_CUT);
  std::vector<BYTE> expected = flags;
  expected.erase(expected.begin() + 100, expected.begin() + 130);
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), expected);
  EXPECT_EQ(pBinary->GetCursor(), 100);
  EXPECT_EQ(pBinary->GetLength(), kLength - 30);
  EXPECT_EQ(fileNames(), namesBefore);
  // Undo puts them back.
  Command(ID_CHART_UNDO);
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), flags);

  // Paste insert before the last sample; undo takes the 30 flags away again.
  std::vector<BYTE> cut(flags.begin() + 100, flags.begin() + 130);
  pBinary->SetCursor(kLength - 1, CursorMove::redraw | CursorMove::ensureVisible);
  Command(ID_CHART_PASTE_INSERT);
  expected = flags;
  expected.insert(expected.begin() + (kLength - 1), cut.begin(), cut.end());
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), expected);
  EXPECT_EQ(fileNames(), namesBefore);
  Command(ID_CHART_UNDO);
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), flags);

  // Paste fill of 0 .. 100 with the 30 flags writes 0 .. 99; sample 100 keeps its flags.
  pBinary->SetBlock(0, 100, Redraw::yes);
  Command(ID_CHART_PASTE_FILL);
  expected = flags;
  for (int t = 0; t < 100; ++t) expected[size_t(t)] = cut[size_t(t % 30)];
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), expected);
}

TEST_F(DetectionTest, SavePasteBufferAsksBeforeReplacingAFileAndRefusesOtherNames)
{
  MakeDeClickResult(4000);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  pBinary->SetBlock(10, 19, Redraw::yes);
  Command(ID_CHART_COPY);
  std::ofstream(Path("OTHER.DET")) << "keep";
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  auto save = [&](const char* name) {
    g_saveName = name;
    g_saveFolder = dir.string();
    ORVA_FILE_DIALOG_PROC pfnOld = OrvaSetFileDialogProc(AnswerSaveName);
    Command(ID_CHART_SAVE_PASTE);
    OrvaSetFileDialogProc(pfnOld);
  };
  COrvaMessageBoxScript boxes;
  save("OTHER.TXT");
  EXPECT_EQ(boxes.LastText(), "The file must have the DET extension.");
  boxes.Answer(IDNO);
  save("OTHER.DET");
  EXPECT_EQ(boxes.LastText(), "The file already exists. Overwrite?\n" + Path("OTHER.DET"));
  std::ifstream kept(Path("OTHER.DET"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
  boxes.Answer(IDYES);
  save("OTHER.DET");
  EXPECT_EQ(ReadDetectionFlags(Path("OTHER.DET")), std::vector<BYTE>(flags.begin() + 10, flags.begin() + 20));
}

TEST_F(DetectionTest, StateRecordKeepsTheMasksWithinTheirBits)
{
  MakeDeClickResult(4000);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  pBinary->SetEditBit(2, TRUE);
  std::vector<BYTE> record(CBinaryWnd::WINDOWSTATE_SIZE, 0);
  ASSERT_TRUE(pBinary->SaveBinaryState(record.data()));
  EXPECT_EQ(record[0] | (record[1] << 8), 7110);
  EXPECT_EQ(record[2], 'B');
  EXPECT_EQ(std::string((const char*)&record[4]), std::string((LPCSTR)pBinary->GetPathName()));
  EXPECT_EQ(record[5056], 2);
  EXPECT_EQ(record[5058], 6);
  EXPECT_EQ(record[5060], 4);

  struct {
    int rowCount, visible, edit;
    int rows, mask, chosen;
  } cases[] = {
    {2, 6, 4, 2, 6, 4},
    {200, 0, 0, 2, 6, 0},           // an empty mask: the companion's default
    {1, 0x1FF, 0x300, 8, 0xFF, 0},  // bits above 7 are dropped
    {-5, 0x100, 2, 2, 6, 2},
    {0, 24, 8, 2, 24, 8},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.visible);
    auto put = [&](int off, int v) {
      record[size_t(off)] = BYTE(v);
      record[size_t(off + 1)] = BYTE(v >> 8);
    };
    put(5056, c.rowCount);
    put(5058, c.visible);
    put(5060, c.edit);
    pBinary->LoadBinaryState(record.data());
    EXPECT_EQ(pBinary->GetRowCount(), c.rows);
    EXPECT_EQ(pBinary->GetVisibleBits(), c.mask);
    EXPECT_EQ(pBinary->GetChosenBits(), c.chosen);
  }
  // The window draws and lays out any of them without a fault.
  pBinary->OnStateLoaded();
  pBinary->UpdateWindow();
  OrvaRunUntilIdle();
}

TEST_F(DetectionTest, AStereoCompanionGivesFourRowsAndTheChannelViewsFollowEachOther)
{
  WriteWav(Path("take.wav"), 2, 3000);
  std::vector<BYTE> flags(3000, 0);
  for (int t = 500; t < 520; ++t) flags[size_t(t)] = 0x1E;
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(Path("take.det").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    ASSERT_EQ(file.Write(flags.data(), 3000), 3000);
    file.Close();
  }
  ASSERT_TRUE(Start({Path("take.det")}));
  Frame()->OpenFile(Path("take.wav").c_str(), FALSE);
  OrvaRunUntilIdle();
  auto* pBinary = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("take.det").c_str()));
  auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("take.wav").c_str()));
  ASSERT_NE(pBinary, nullptr);
  ASSERT_NE(pWave, nullptr);
  EXPECT_EQ(pBinary->GetSampleRate(), 22050);
  auto rows = [&] {
    std::vector<int> r;
    for (int j = 0; j < pBinary->GetRowCount(); ++j) r.push_back(pBinary->GetRowBit(j));
    return r;
  };
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4}));
  pBinary->MDIActivate();
  OrvaRunUntilIdle();
  // The right channel's view shows bits 3 and 4, the left channel's bits 1 and 2; the wave window
  // takes the same view.
  Command(ID_VIEW_RIGHT_CHANNEL);
  EXPECT_EQ(rows(), (std::vector<int>{3, 4}));
  EXPECT_EQ(pWave->GetChannelView(), 1);
  Command(ID_VIEW_LEFT_CHANNEL);
  EXPECT_EQ(rows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(pWave->GetChannelView(), 2);
  // An edit reloads the window: the view's rows stay.
  ClickBox(pBinary, IDC_BINARY_EDIT_BIT + 2);
  pBinary->SetBlock(100, 120, Redraw::yes);
  Command(ID_BINARY_SET_IN_BLOCK);
  EXPECT_EQ(rows(), (std::vector<int>{1, 2}));
  std::vector<BYTE> after = ReadDetectionFlags(Path("take.det"));
  for (int t = 100; t <= 120; ++t) EXPECT_EQ(after[size_t(t)], 4) << t;
  EXPECT_EQ(after[99], 0);
  EXPECT_EQ(after[121], 0);
  // Toggle over a block flips only the chosen bit; the other bits of the same bytes stay.
  pBinary->SetBlock(510, 530, Redraw::yes);
  Command(ID_BINARY_TOGGLE_IN_BLOCK);
  after = ReadDetectionFlags(Path("take.det"));
  for (int t = 510; t <= 530; ++t) EXPECT_EQ(after[size_t(t)], t < 520 ? 0x1A : 0x04) << t;
  Command(ID_VIEW_LEFT_CHANNEL);
  EXPECT_EQ(rows(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(pWave->GetChannelView(), 0);
}

TEST_F(DetectionTest, SaveAsAndRenameGoOnWithTheNewFile)
{
  MakeDeClickResult(4000);
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  auto answer = [&](const char* name, UINT nCommand) {
    g_saveName = name;
    g_saveFolder = dir.string();
    ORVA_FILE_DIALOG_PROC pfnOld = OrvaSetFileDialogProc(AnswerSaveName);
    Command(nCommand);
    OrvaSetFileDialogProc(pfnOld);
  };
  COrvaMessageBoxScript boxes;
  answer("COPY.WAV", ID_FILE_SAVE_AS);
  EXPECT_EQ(boxes.LastText(), "The file must have the DET extension.");
  EXPECT_FALSE(std::filesystem::exists(Path("COPY.WAV")));
  answer("COPY.DET", ID_FILE_SAVE_AS);
  EXPECT_STREQ(pBinary->GetPathName(), Path("COPY.DET").c_str());
  EXPECT_EQ(ReadDetectionFlags(Path("COPY.DET")), flags);
  EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), flags);
  // Rename over an existing file: asked first; No keeps both.
  std::ofstream(Path("MOVED.DET")) << "keep";
  boxes.Answer(IDNO);
  answer("MOVED.DET", ID_FILE_RENAME);
  EXPECT_EQ(boxes.LastText(), "The file already exists. Overwrite?\n" + Path("MOVED.DET"));
  EXPECT_TRUE(std::filesystem::exists(Path("COPY.DET")));
  boxes.Answer(IDYES);
  answer("MOVED.DET", ID_FILE_RENAME);
  EXPECT_FALSE(std::filesystem::exists(Path("COPY.DET")));
  EXPECT_STREQ(pBinary->GetPathName(), Path("MOVED.DET").c_str());
  EXPECT_EQ(ReadDetectionFlags(Path("MOVED.DET")), flags);
  EXPECT_TRUE(Frame()->IsOpenFile(Path("MOVED.DET").c_str()));
  EXPECT_FALSE(Frame()->IsOpenFile(Path("COPY.DET").c_str()));
  // The window still edits its file.
  pBinary->SetEditBit(1, TRUE);
  pBinary->PaintBits(1, 7, 9);
  EXPECT_EQ(ReadDetectionFlags(Path("MOVED.DET"))[8] & 2, 2);
}

TEST_F(DetectionTest, ACutOrInsertThatCannotBeWrittenLeavesTheFileAndNoUndo)
{
  MakeDeClickResult(30000);
  std::vector<BYTE> flags(30000);
  for (int t = 0; t < 30000; ++t) flags[size_t(t)] = BYTE(t % 3 ? 2 : 4);  // a run a flag: many blocks
  WriteFlags(Path("RESULT.DET"), flags);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  pBinary->SetBlock(10, 19, Redraw::yes);
  Command(ID_CHART_COPY);
  for (UINT nCommand : {UINT(ID_CHART_CUT), UINT(ID_CHART_PASTE_INSERT)}) {
    SCOPED_TRACE(nCommand);
    pBinary->SetBlock(100, 20000, Redraw::yes);
    pBinary->SetCursor(50, CursorMove::redraw | CursorMove::ensureVisible);
    COrvaMessageBoxScript boxes;
    {
      CFileFaults full(CFileFaults::FullDisk("~orvawin", 20000));
      Command(nCommand);
    }
    EXPECT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), flags);
    EXPECT_EQ(pBinary->GetLength(), 30000);
    for (auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find("~orvawin"), std::string::npos) << e.path();
    // Nothing was changed, so Undo has nothing to take back.
    Command(ID_CHART_UNDO);
    EXPECT_EQ(ReadDetectionFlags(Path("RESULT.DET")), flags);
  }
}

TEST_F(DetectionTest, VisibleBitsChoosesTheRowsAndRefusesNone)
{
  MakeDeClickResult(4000);
  ASSERT_TRUE(Start());
  CBinaryWnd* pBinary = OpenBoth();
  ASSERT_NE(pBinary, nullptr);
  std::vector<int> initial;
  CDialogScript script;
  script
    .Then(IDD_VISIBLE_BITS,
          [&](HWND hDlg) {
            for (int bit = 0; bit < 8; ++bit)
              if (::IsDlgButtonChecked(hDlg, 101 + bit) == BST_CHECKED) initial.push_back(bit);
            for (int bit = 0; bit < 8; ++bit) ::CheckDlgButton(hDlg, 101 + bit, BST_UNCHECKED);
            CDialogScript::Press(hDlg, IDOK);  // none: the dialog stays
            EXPECT_TRUE(::IsWindow(hDlg));
            ::CheckDlgButton(hDlg, 101 + 0, BST_CHECKED);
            ::CheckDlgButton(hDlg, 101 + 7, BST_CHECKED);
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_VISIBLE_BITS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  pBinary->SendMessage(WM_COMMAND, ID_BINARY_VISIBLE_BITS);
  OrvaRunUntilIdle();
  EXPECT_EQ(initial, (std::vector<int>{1, 2}));
  EXPECT_EQ(pBinary->GetVisibleBits(), 0x81);
  ASSERT_EQ(pBinary->GetRowCount(), 2);
  EXPECT_EQ(pBinary->GetRowBit(0), 0);
  EXPECT_EQ(pBinary->GetRowBit(1), 7);
  // Cancel keeps the rows.
  pBinary->SendMessage(WM_COMMAND, ID_BINARY_VISIBLE_BITS);
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(pBinary->GetVisibleBits(), 0x81);
}

// Each in-place edit of a detection file killed (SIGKILL) half way through its writes, in a child that
// runs the program: the file is half changed, so a detection window opening it next warns; the same
// edit run to its end leaves no mark.
TEST_F(DetectionTest, EditsKilledHalfWayAreReportedWhenTheFileIsOpenedAgain)
{
  struct Edit {
    const char* name;
    std::vector<UINT> before;  // commands made whole before the edit, on the first block
    std::function<void(CBinaryWnd*)> run;
    int nKillAtWrite;  // counted in the detection file once the commands before are done
  };
  auto command = [this](UINT nID) { return [this, nID](CBinaryWnd*) { Command(nID); }; };
  // A Shift stroke across the window in set-bits mode.
  auto paint = [this](CBinaryWnd* pBinary) {
    Key(VK_F6);
    CRect client;
    pBinary->GetClientRect(&client);
    POINT a = At(pBinary, 100, client.Height() / 2),
          b = At(pBinary, client.Width() - 40, client.Height() / 2);
    OrvaInjectKey(VK_SHIFT, TRUE);
    OrvaDrag(a.x, a.y, b.x, b.y, 8);
    OrvaInjectKey(VK_SHIFT, FALSE);
    OrvaRunUntilIdle();
  };
  const Edit edits[] = {
    {"SET.DET", {}, command(ID_BINARY_SET_IN_BLOCK), 5},
    {"CLEAR.DET", {}, command(ID_BINARY_CLEAR_IN_BLOCK), 5},
    {"TOGGLE.DET", {}, command(ID_BINARY_TOGGLE_IN_BLOCK), 5},
    {"PAINT.DET", {}, paint, 5},
    {"OVER.DET", {ID_CHART_COPY}, command(ID_CHART_PASTE_OVER), 5},
    {"FILL.DET", {ID_CHART_COPY}, command(ID_CHART_PASTE_FILL), 5},
    {"UNDO.DET", {ID_BINARY_TOGGLE_IN_BLOCK}, command(ID_CHART_UNDO), 5},
    {"UNINSERT.DET", {ID_CHART_COPY, ID_CHART_PASTE_INSERT}, command(ID_CHART_UNDO), 3},
  };
  const int kLength = 200000;
  std::vector<BYTE> flags(kLength);
  for (int t = 0; t < kLength; ++t) flags[size_t(t)] = BYTE(t / 7 % 3);
  // Bit 1 is chosen; the commands before take the first block, the edit the second.
  auto Prepare = [&](CBinaryWnd* pBinary, const Edit& edit, int nFirst, int nCount) {
    ClickBox(pBinary, IDC_BINARY_EDIT_BIT + 1);
    pBinary->SetBlock(0, 49999, Redraw::yes);
    for (UINT nID : edit.before) Command(nID);
    pBinary->SetCursor(nFirst, CursorMove::redraw);
    pBinary->SetBlock(nFirst, nFirst + nCount - 1, Redraw::yes);
  };
  auto Open = [&](const std::string& path) {
    CChartWnd* pChart = Frame()->OpenFile(path.c_str(), TRUE);
    OrvaRunUntilIdle();
    auto* pBinary = dynamic_cast<CBinaryWnd*>(pChart);
    if (pBinary) {
      pBinary->MDIActivate();
      OrvaRunUntilIdle();
    }
    return pBinary;
  };
  for (const Edit& edit : edits) {
    std::string det = Path(edit.name);
    WriteFlags(det, flags);
    std::vector<uint8_t> original = ReadBytes(det);
    COrvaMessageBoxScript answered;
    CBinaryWnd* pBinary = nullptr;
    const int status = RunKilledAtWrite(
      edit.name, edit.nKillAtWrite,
      [&] {
        pBinary = Start() ? Open(det) : nullptr;
        if (pBinary) Prepare(pBinary, edit, 60000, 130000);
        return pBinary != nullptr;
      },
      [&] { edit.run(pBinary); });
    ASSERT_TRUE(KilledBySigkill(status)) << edit.name << " " << status;
    EXPECT_NE(ReadBytes(det), original) << edit.name;
    EXPECT_TRUE(std::filesystem::exists(det + ".orvaedit")) << edit.name;
  }

  ASSERT_TRUE(Start());
  for (const Edit& edit : edits) {
    std::string det = Path(edit.name);
    COrvaMessageBoxScript boxes;
    CBinaryWnd* pBinary = Open(det);
    ASSERT_NE(pBinary, nullptr) << edit.name;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << edit.name;
    EXPECT_EQ(boxes.LastText().rfind(UnfinishedEditWarning(det), 0), 0u) << boxes.LastText();
    EXPECT_FALSE(std::filesystem::exists(det + ".orvaedit")) << edit.name;
    std::vector<uint8_t> before = ReadBytes(det);
    // Here the edit takes flags that the killed one left alone.
    Prepare(pBinary, edit, 10000, 30000);
    edit.run(pBinary);
    EXPECT_NE(ReadBytes(det), before) << edit.name;
    EXPECT_FALSE(std::filesystem::exists(det + ".orvaedit")) << edit.name;
    pBinary->DestroyWindow();
    OrvaRunUntilIdle();
  }
}
