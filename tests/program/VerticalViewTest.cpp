// The vertical view through its keys with a 16-bit and an 8-bit window open under full
// synchronisation: the zoom reaches the smallest span in both, and the 8-bit window's scroll bar
// then still stands where its view is.
#include "ProgramTestSupport.h"

#include "shell/ButtonBar.h"
#include "tests/support/WavFixture.h"

using namespace program_test;

namespace {

class VerticalViewTest : public ProgramTest {
 protected:
  std::string Multiplier()
  {
    char text[32] = "";
    ::GetDlgItemTextA(Frame()->GetButtonBarWnd()->m_hWnd, 105, text, sizeof text);
    return text;
  }
  static int Thumb(CWnd* pWnd)
  {
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ::GetScrollInfo(pWnd->m_hWnd, SB_VERT, &si);
    return si.nPos;
  }
  void KeysWith(UINT vkHeld, const std::vector<UINT>& keys)
  {
    OrvaInjectKey(vkHeld, TRUE);
    Keys(keys);
    OrvaInjectKey(vkHeld, FALSE);
    Pump();
  }
};

// Up doubles the zoom up to 128 (a span of 512 values at 16 bits, 2 at 8 bits), in both windows;
// one more beeps. At 8 bits a scroll line is half a value: with the view on 127..129 the thumb
// stands at (255 - 129) x 4 / 2 + 1 = 253 of 507, Shift+Up moves it a line at a time, and Ctrl+Home
// brings the view and the thumb back.
TEST_F(VerticalViewTest, ZoomToTheSmallestSpanWithAnEightBitWindowOpen)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 16, 22050, 20000, [](int f, int) { return (f * 37) % 4000 - 2000; });
  WriteWav(Path("B.WAV"), 1, 8, 22050, 20000, [](int f, int) { return (f * 37) % 200 - 100; });
  CWaveWnd* pA = Open(Path("A.WAV"));
  CWaveWnd* pB = Open(Path("B.WAV"));
  ASSERT_TRUE(pA && pB);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pA);
  Keys({VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP});
  EXPECT_EQ(Multiplier(), "128");
  const int nBeeps = OrvaBeepCount();
  Keys({VK_UP});
  EXPECT_EQ(OrvaBeepCount(), nBeeps + 1);

  ClickCaption(pB);
  EXPECT_EQ(Multiplier(), "128");
  EXPECT_EQ(Thumb(pB), 253);
  KeysWith(VK_SHIFT, {VK_UP, VK_UP});
  EXPECT_EQ(Thumb(pB), 251);
  KeysWith(VK_CONTROL, {VK_HOME});
  EXPECT_EQ(Thumb(pB), 253);
  // Back out: Ctrl+Down divides by 8.
  KeysWith(VK_CONTROL, {VK_DOWN});
  EXPECT_EQ(Multiplier(), "16");
  ClickCaption(pA);
  EXPECT_EQ(Multiplier(), "16");
}

}  // namespace
