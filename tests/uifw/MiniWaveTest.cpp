/*
 * Checks a small waveform control that shows a stretch of a wave file or an envelope handed to it,
 * with a position line that moves in steps. SetUp writes a short file into a temporary directory,
 * Make creates the control by its window class name, and the tests then click, press keys or
 * scroll. A click on the stretch moves the line and tells the parent, whose recorded messages show
 * whether a notice was sent.
 */
#include "fileui/MiniWave.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "core/WaveFile.h"
#include "platform/user/Controls.h"
#include "ui/PathNames.h"

namespace {

class MiniWaveTest : public UiTest {
 protected:
  void SetUp() override
  {
    UiTest::SetUp();
    // mkdtemp writes the final name into this template, so it has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/orva-miniwave-XXXXXX";
    m_dir = mkdtemp(tmpl);
    m_path = m_dir + "/mono.wav";
    CWaveFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    std::vector<short> s(3000);
    for (size_t i = 0; i < s.size(); i++) s[i] = short((i % 50) * 400 - 10000);
    f.Write(s.data(), int(s.size()));
    f.Close();
    ASSERT_TRUE(m_parent.CreateAt(10, 10, 400, 200));
  }
  void TearDown() override
  {
    UiTest::TearDown();
    std::system(("rm -rf '" + m_dir + "'").c_str());
  }
  CMiniWave* Make(int cx, int cy)
  {
    // The window is created by class name, so the class has to be registered first. Make can run
    // twice in one test, so registering again has to be harmless.
    CMiniWave::RegisterClass();
    HWND h = CreateWindowExA(0, "MiniWave", "", WS_CHILD | WS_VISIBLE, 10, 10, cx, cy, m_parent.m_hWnd,
                             (HMENU)9, nullptr, nullptr);
    return static_cast<CMiniWave*>(CWnd::FromHandlePermanent(h));
  }
  std::string m_dir, m_path;
  CRecordingParent m_parent;
};

TEST_F(MiniWaveTest, StretchIsCentredAndTheLineMovesInsideIt)
{
  CMiniWave* pWave = Make(220, 60);
  ASSERT_TRUE(pWave);
  ASSERT_TRUE(pWave->SetSamples(m_path.c_str(), 1000, 1100));
  // 220 pixels less 10 at either side leave 200 columns, and the 100 samples take one column each:
  // they start at (200 - 100) / 2 = 50.
  EXPECT_EQ(pWave->m_nFirstColumn, 50);
  EXPECT_EQ(pWave->m_nLastColumn, 150);
  EXPECT_EQ(pWave->LineX(0), 60);
  EXPECT_EQ(pWave->LineX(15), 160);
  ASSERT_TRUE(pWave->SetSamples(m_path.c_str(), 20, 120));
  // Only 20 samples come before this stretch, so it starts at column 20 and not in the centre.
  EXPECT_EQ(pWave->m_nFirstColumn, 20);
  EXPECT_EQ(pWave->m_nLastColumn, 120);

  // A click in the middle of the stretch picks the middle step and tells the parent.
  OrvaRunUntilIdle();
  // 10 for the margin, 20 for the first column and half of the 100 columns. The steps run from 0
  // to 15, so the middle is 7.5, which becomes step 8.
  POINT pt = ToScreen(pWave->m_hWnd, 10 + 20 + 50, 30);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  auto notes = m_parent.Of(WM_MINIWAVE_POSITION);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wParam, 8u);
  EXPECT_EQ(pWave->GetPosition(), 8);
  HDC hdc = GetDC(pWave->m_hWnd);
  EXPECT_EQ(GetPixel(hdc, pWave->LineX(8), 30), 0x00FFFFu);
  ReleaseDC(pWave->m_hWnd, hdc);
  // Arrow keys move without a message; a cleared clickable flag ignores clicks.
  pWave->SetFocus();
  OrvaPressKey(VK_RIGHT);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetPosition(), 9);
  pWave->m_bClickable = FALSE;
  // x 40 lies inside the stretch, which runs from 30 to 130, so only the cleared flag can keep the
  // line at 9.
  pt = ToScreen(pWave->m_hWnd, 40, 30);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetPosition(), 9);
  EXPECT_EQ(m_parent.Of(WM_MINIWAVE_POSITION).size(), 1u);
}

TEST_F(MiniWaveTest, EmptyStretchNarrowWindowAndMissingFileAreHarmless)
{
  CMiniWave* pWave = Make(220, 60);
  ASSERT_TRUE(pWave->SetSamples(m_path.c_str(), 500, 500));
  EXPECT_EQ(pWave->m_nFirstColumn, pWave->m_nLastColumn);
  OrvaRunUntilIdle();
  POINT pt = ToScreen(pWave->m_hWnd, 120, 30);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_TRUE(m_parent.Of(WM_MINIWAVE_POSITION).empty());
  pWave->SetSteps(1);
  pWave->SetPosition(3);
  // With a single step the only position is 0, so 3 is brought back to it.
  EXPECT_EQ(pWave->GetPosition(), 0);
  OrvaRunUntilIdle();

  CMiniWave* pNarrow = Make(15, 60);
  // 15 pixels are fewer than the two margins of 10, so no column is left to draw in.
  EXPECT_FALSE(pNarrow->SetSamples(m_path.c_str(), 0, 100));
  EXPECT_FALSE(pNarrow->m_bHasData);
  std::string missing = m_dir + "/none.wav";
  EXPECT_FALSE(pWave->SetSamples(missing.c_str(), 0, 100));
  EXPECT_FALSE(FileExists(missing.c_str()));
  OrvaRunUntilIdle();
}

TEST_F(MiniWaveTest, EnvelopeColumnsAndScrollRange)
{
  CMiniWave* pWave = Make(220, 60);
  std::vector<short> s(1000);
  for (size_t i = 0; i < s.size(); i++) s[i] = short(i * 30 - 15000);
  pWave->SetEnvelope(s.data(), 1000, 3);
  // 1000 samples at 3 a column fill 333 columns and leave sample 999 alone in the last one. The
  // samples rise throughout, so a column's minimum is its first sample and its maximum its last: 3
  // and 5 for column 1.
  EXPECT_EQ(pWave->m_nDataCount, 334);
  EXPECT_TRUE(pWave->IsScrollBarShown());
  EXPECT_EQ(pWave->GetScrollMax(), 1);
  EXPECT_EQ(pWave->m_min[1], s[3]);
  EXPECT_EQ(pWave->m_max[1], s[5]);
  EXPECT_EQ(pWave->m_min[333], s[999]);
  int lo = -1, hi = -1;
  GetScrollRange(pWave->m_hWnd, SB_HORZ, &lo, &hi);
  EXPECT_EQ(hi, 1);
  pWave->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(pWave->GetScrollPos(), 1);
  EXPECT_EQ(GetScrollPos(pWave->m_hWnd, SB_HORZ), 1);
  OrvaRunUntilIdle();
  pWave->SetEnvelope(s.data(), 0, 3);
  EXPECT_FALSE(pWave->m_bHasData);
  OrvaRunUntilIdle();
}

}  // namespace
