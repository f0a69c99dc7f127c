// What the wave windows show a user with several files open: the information bar after a play is
// stopped, the time axis and the amplitude labels, and the question of a whole-file edit.
#include "ProgramTestSupport.h"

#include "platform/backends/FileAudio.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "ui/ProgramState.h"
#include "ui/TimeTexts.h"
#include "windows/ChartInfoDlg.h"

using namespace program_test;

namespace {

class WaveWindowLooksTest : public ProgramTest {
 protected:
  // Each window whose channel bands are 40 pixels or lower shows text at the top and the bottom of
  // both bands, left of the chart; at least one is that low.
  void CheckSmallBandLabels(const std::vector<CWaveWnd*>& waves);
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    ProgramTest::TearDown();
  }
  // LONG.WAV (40 s at 44100 Hz) and SHORT.WAV opened and tiled in rows, LONG.WAV active; its window.
  CWaveWnd* OpenLongAndShortInRows()
  {
    StartEmpty();
    WriteWav(Path("LONG.WAV"), 1, 16, 44100, 44100 * 40, [](int f, int) { return f % 16000 - 8000; });
    WriteWav(Path("SHORT.WAV"), 1, 4000);
    CWaveWnd* pLong = Open(Path("LONG.WAV"));
    if (!pLong || !Open(Path("SHORT.WAV"))) return nullptr;
    ChooseCommand(ID_WINDOW_TILE_ROWS, FALSE, FALSE);
    ClickCaption(pLong);
    return pLong;
  }
  static std::string BarField(CChartWnd* pWnd, int nID)
  {
    return std::string(pWnd->GetInfoBar()->GetField(nID));
  }
};

// Presses Esc (as injected input) once the play has read the block from frame nFrame on.
struct EscapeDuringPlay {
  int nFrame;
  bool bPressed = false;
  static void Filter(CWaveWnd*, BYTE*, int nFirst, int, void* pContext)
  {
    auto* p = static_cast<EscapeDuringPlay*>(pContext);
    if (p->bPressed || nFirst < p->nFrame) return;
    p->bPressed = true;
    OrvaPressKey(VK_ESCAPE);
  }
};

// Play > Play all stopped by Esc leaves the cursor where the play reached; the bar of that window
// shows that time and value at once, not the time the play started from; the other window's bar
// shows its own cursor.
TEST_F(WaveWindowLooksTest, EscapeStoppedPlayLeavesTheBarAtTheCursor)
{
  StartEmpty();
  OrvaSetAudioBackend(std::make_shared<CFileAudio>(Path("played.wav"), "", AudioPace::fast));
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("LONG.WAV"), 1, 16, 8000, 40000, [](int f, int) { return f % 20000; });
  CWaveWnd* pOther = Open(Path("OTHER.WAV"));
  CWaveWnd* pLong = Open(Path("LONG.WAV"));
  ASSERT_TRUE(pOther && pLong);
  ClickCaption(pLong);
  ASSERT_EQ(BarField(pLong, 101), "0.000");
  EscapeDuringPlay escape{12000};
  pLong->AddPlayFilter(EscapeDuringPlay::Filter, &escape);
  ChooseCommand(ID_PLAY_ALL, FALSE, FALSE);
  pLong->RemovePlayFilter(EscapeDuringPlay::Filter, &escape);
  ASSERT_TRUE(escape.bPressed);
  const int nCursor = pLong->GetCursor();
  ASSERT_GT(nCursor, 8000);
  ASSERT_LT(nCursor, 39000);
  EXPECT_EQ(BarField(pLong, 101), std::string(FormatSampleTime(nCursor, 8000)));
  int nLeft = 0, nRight = 0;
  pLong->GetSamplesAtCursor(nLeft, nRight);
  EXPECT_EQ(BarField(pLong, 106), std::to_string(nLeft));
  EXPECT_EQ(BarField(pOther, 101), std::string(FormatSampleTime(pOther->GetCursor(), 22050)));
}

// Toolbox > Reverse and Edit > Mute without a block ask before they change the whole file, in a box
// with the program's caption as every other box; Yes changes the active file alone.
TEST_F(WaveWindowLooksTest, WholeFileEditsAskUnderTheProgramsCaption)
{
  StartEmpty();
  WriteWav(Path("FIRST.WAV"), 1, 16, 22050, 3000, [](int f, int) { return f; });
  WriteWav(Path("SECOND.WAV"), 1, 16, 22050, 3000, [](int f, int) { return -f; });
  CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
  CWaveWnd* pSecond = Open(Path("SECOND.WAV"));
  ASSERT_TRUE(pFirst && pSecond);
  for (UINT nCommand : {UINT(ID_WAVE_REVERSE), UINT(ID_WAVE_MUTE)}) {
    SCOPED_TRACE(nCommand);
    ClickCaption(pFirst);
    const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    EXPECT_EQ(ChooseCommand(nCommand, FALSE, FALSE) & MF_GRAYED, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "OrvaPro 98");
    EXPECT_NE(boxes.Boxes()[0].text.find(Path("FIRST.WAV")), std::string::npos) << boxes.LastText();
    EXPECT_NE(HashOf(Path("FIRST.WAV")), first);
    EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
  }
}

// Pixels of the chart's text colour in a rectangle of a window's client area.
int TextPixels(CWnd* pWnd, const RECT& rc)
{
  int n = 0;
  for (LONG y = rc.top; y < rc.bottom; ++y)
    for (LONG x = rc.left; x < rc.right; ++x) {
      POINT p{x, y};
      pWnd->ClientToScreen(&p);
      n += OrvaScreenPixel(p.x, p.y) == (ChartColors[CHART_FOREGROUND] & 0xFFFFFF);
    }
  return n;
}

// Fourteen stereo files tiled, then stripped: the windows whose channel bands are 40 pixels or lower
// still show the values at the top and bottom of each band left of the chart, as larger ones do.
TEST_F(WaveWindowLooksTest, StereoWindowsInSmallTilesKeepTheirAmplitudeLabels)
{
  StartEmpty();
  std::vector<CWaveWnd*> waves;
  for (int i = 0; i < 14; ++i) {
    const std::string name = Path(("T" + std::to_string(i) + ".WAV").c_str());
    WriteWav(name, 2, 4410);
    waves.push_back(Open(name));
    ASSERT_TRUE(waves.back());
  }
  for (UINT nArrange : {UINT(ID_WINDOW_TILE_ROWS), UINT(ID_WINDOW_STRIP)}) {
    SCOPED_TRACE(nArrange);
    ChooseCommand(nArrange, FALSE, FALSE);
    Pump();
    CheckSmallBandLabels(waves);
  }
}

void WaveWindowLooksTest::CheckSmallBandLabels(const std::vector<CWaveWnd*>& waves)
{
  int nSmall = 0;
  for (CWaveWnd* pWave : waves) {
    RECT client;
    ::GetClientRect(pWave->m_hWnd, &client);
    const int nBand = (client.bottom - 12) / 2;
    if (nBand > 40) continue;
    ++nSmall;
    SCOPED_TRACE(std::string(pWave->GetPathName()) + ", band " + std::to_string(nBand));
    // Right of the S and D toggles, left of the chart: the top and the bottom of each band.
    for (int nTop : {0, nBand}) {
      EXPECT_GT(TextPixels(pWave, RECT{58, nTop + 3, 78, nTop + nBand / 2}), 10);
      EXPECT_GT(TextPixels(pWave, RECT{58, nTop + nBand / 2, 78, nTop + nBand}), 10);
    }
  }
  EXPECT_GT(nSmall, 0);
}

// The time axis of a wave window labels every grid line that has room between the labels of the
// view's ends: a 40-second file at its start and after End.
// The columns of a wave window's axis row that hold text, as runs of columns.
std::vector<std::pair<int, int>> AxisLabels(CWnd* pWnd)
{
  RECT client;
  ::GetClientRect(pWnd->m_hWnd, &client);
  std::vector<std::pair<int, int>> runs;
  for (LONG x = 0; x < client.right; ++x) {
    const bool bInk = TextPixels(pWnd, RECT{x, client.bottom - 10, x + 1, client.bottom - 2}) > 0;
    if (!bInk) continue;
    if (!runs.empty() && x - runs.back().second <= 6)
      runs.back().second = int(x);
    else
      runs.push_back({int(x), int(x)});
  }
  return runs;
}

TEST_F(WaveWindowLooksTest, TimeAxisLabelsEveryGridLineWithRoom)
{
  CWaveWnd* pLong = OpenLongAndShortInRows();
  ASSERT_TRUE(pLong);
  // Grid lines every 100 pixels or so: the second label sits near 180, the first grid line.
  for (int nStep = 0; nStep < 2; ++nStep) {
    SCOPED_TRACE(nStep ? "after End" : "at the start");
    if (nStep) Keys({VK_END});
    const auto runs = AxisLabels(pLong);
    ASSERT_GE(runs.size(), 4u);
    EXPECT_LT(runs[1].first, 220) << "the first grid line's label";
  }
}

// File > New beside a 40-second file and a short one: the empty file's axis shows its start, 0.000,
// and no time past it.
TEST_F(WaveWindowLooksTest, EmptyNewFileShowsNoTimePastItsStart)
{
  CWaveWnd* pLong = OpenLongAndShortInRows();
  ASSERT_TRUE(pLong);
  struct Answer {
    static void CALLBACK Enter(HWND, UINT, UINT_PTR, DWORD)
    {
      if (::GetActiveWindow() != AfxGetMainWnd()->m_hWnd) OrvaPressKey(VK_RETURN);
    }
  };
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 20, &Answer::Enter);
  ChooseCommand(ID_FILE_NEW, FALSE, FALSE);
  ::KillTimer(nullptr, nTimer);
  CChartWnd* pNew = Active();
  ASSERT_TRUE(pNew && pNew != pLong);
  ASSERT_EQ(pNew->GetLength(), 0);
  const auto runs = AxisLabels(pNew);
  ASSERT_EQ(runs.size(), 1u) << "only the start's 0.000";
  EXPECT_LT(runs[0].first, 110);
}

}  // namespace
