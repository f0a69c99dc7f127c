/*
 * Drives the slider control on a headless screen, through its messages and through simulated mouse
 * input. Each test builds a slider from its window text with Make, then compares the state of the
 * C++ object with the notifications that m_parent recorded. Injected drags and clicks are handled
 * while OrvaRunUntilIdle runs the queue, so the checks come after that call.
 */
#include "ui/SliderBar.h"

#include "UiTestSupport.h"

namespace {

class SliderBarTest : public UiTest {
 protected:
  // The window classes have to be registered before CreateWindowExA can find "SliderBarControl".
  // The C++ object is then looked up from the handle, and the control id 7 comes back later in the
  // notifications.
  CSliderBar* Make(const char* text, int cx, int cy)
  {
    EXPECT_TRUE(m_parent.CreateAt(10, 10, 400, 300));
    RegisterSliderBarClasses();
    HWND h = CreateWindowExA(0, "SliderBarControl", text, WS_CHILD | WS_VISIBLE, 20, 20, cx, cy,
                             m_parent.m_hWnd, (HMENU)7, nullptr, nullptr);
    EXPECT_TRUE(h);
    return static_cast<CSliderBar*>(CWnd::FromHandlePermanent(h));
  }
  CRecordingParent m_parent;
};

TEST_F(SliderBarTest, TextGivesRangePositionAndOrientation)
{
  CSliderBar* pSlider = Make("0,15,0", 20, 100);
  ASSERT_TRUE(pSlider);
  EXPECT_FALSE(pSlider->IsHorizontal());
  EXPECT_EQ(pSlider->GetMin(), 0);
  EXPECT_EQ(pSlider->GetMax(), 15);
  EXPECT_EQ(pSlider->GetPos(), 0);
  EXPECT_EQ(pSlider->GetThumbRect().top, 5);
  // With lParam 2 the value counts back from the maximum: 15 - 3 = 12. With lParam 1, a value of
  // 100 is held at the maximum, 15.
  EXPECT_EQ(pSlider->SendMessage(WM_SLIDER_SETPOS, 3, 2), 12);
  EXPECT_EQ(pSlider->SendMessage(WM_SLIDER_SETPOS, 100, 1), 15);
  // Positions set by message are not reported to the parent.
  EXPECT_TRUE(m_parent.Of(WM_SLIDER_NOTIFY).empty());

  // Text without three numbers gives the range 0..10 with the thumb in the middle. The orientation
  // comes from the shape: 110 x 30 is horizontal, 20 x 100 vertical.
  CSliderBar* pShort = Make("*3", 110, 30);
  EXPECT_EQ(pShort->GetMin(), 0);
  EXPECT_EQ(pShort->GetMax(), 10);
  EXPECT_EQ(pShort->GetPos(), 5);
  EXPECT_TRUE(pShort->IsHorizontal());
  EXPECT_EQ(pShort->SendMessage(WM_SLIDER_SETRANGE, 0, 100), 5);
  // The minimum is in the low word and the maximum in the high word: 100 is 0x64.
  EXPECT_EQ(DWORD(pShort->SendMessage(WM_SLIDER_GETRANGE)), 0x00640000u);
}

TEST_F(SliderBarTest, DraggedThumbReportsPositionsInItsRange)
{
  CSliderBar* pSlider = Make("0,15,0", 110, 20);
  ASSERT_TRUE(pSlider && pSlider->IsHorizontal());
  OrvaRunUntilIdle();
  RECT thumb = pSlider->GetThumbRect();
  POINT from = ToScreen(pSlider->m_hWnd, (thumb.left + thumb.right) / 2, 10);
  POINT to = ToScreen(pSlider->m_hWnd, 105, 10);
  // The drag ends 40 pixels past x 105 and so outside the 110 pixel wide control, which must still
  // follow the mouse and stop at 15.
  OrvaDrag(from.x, from.y, to.x + 40, to.y, 8);
  OrvaRunUntilIdle();
  auto notes = m_parent.Of(WM_SLIDER_NOTIFY);
  ASSERT_FALSE(notes.empty());
  int last = -1;
  for (const auto& n : notes) {
    int pos = int(n.wParam);
    EXPECT_GE(pos, 0);
    EXPECT_LE(pos, 15);
    // A strictly growing position also rules out repeated notifications for moves that change
    // nothing.
    EXPECT_GT(pos, last);  // moving right only
    last = pos;
    EXPECT_EQ(HIWORD(n.lParam), 7);
    EXPECT_EQ(LOWORD(n.lParam), LOWORD(UINT_PTR(pSlider->m_hWnd)));
  }
  EXPECT_EQ(last, 15);
  EXPECT_EQ(pSlider->GetPos(), 15);
  EXPECT_FALSE(GetCapture());
}

TEST_F(SliderBarTest, TrackClickMovesByPageStepWithOneNotification)
{
  CSliderBar* pSlider = Make("0,15,13", 110, 20);
  ASSERT_TRUE(pSlider);
  EXPECT_EQ(pSlider->GetPos(), 13);
  OrvaRunUntilIdle();
  POINT pt = ToScreen(pSlider->m_hWnd, 107, 10);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(pSlider->GetPos(), 15);
  EXPECT_EQ(m_parent.Of(WM_SLIDER_NOTIFY).size(), 1u);
}

TEST_F(SliderBarTest, NegativeRangeMovesThumbEvenWhenPositionLooksUnchanged)
{
  // Old position 14 re-applied in -15..15 is -1: the thumb must move there, and a later absolute -1
  // must leave it in place.
  CSliderBar* pSlider = Make("0,15,14", 20, 100);
  ASSERT_TRUE(pSlider);
  // The old position counts from the new minimum: -15 + 14 = -1.
  EXPECT_EQ(pSlider->SendMessage(WM_SLIDER_SETRANGE, WPARAM(-15), 15), -1);
  RECT expected = pSlider->GetThumbRect(-1);
  RECT shown;
  GetWindowRect(pSlider->m_pThumb->m_hWnd, &shown);
  // Only the first corner is converted, which is enough because just the top is compared.
  ScreenToClient(pSlider->m_hWnd, (POINT*)&shown);
  EXPECT_EQ(shown.top, expected.top);
  EXPECT_EQ(pSlider->SendMessage(WM_SLIDER_SETPOS, WPARAM(-1), 3), -1);
  // The word is unsigned, so the cast to short brings the sign back.
  EXPECT_EQ(short(LOWORD(pSlider->SendMessage(WM_SLIDER_GETRANGE))), -15);
  // Dragging on a negative range stays inside it.
  OrvaRunUntilIdle();
  POINT top = ToScreen(pSlider->m_hWnd, 10, pSlider->GetThumbRect().top + 2);
  OrvaDrag(top.x, top.y, top.x, top.y - 200, 4);
  OrvaRunUntilIdle();
  EXPECT_EQ(pSlider->GetPos(), -15);
  for (const auto& n : m_parent.Of(WM_SLIDER_NOTIFY)) EXPECT_GE(int(n.wParam), -15);
}

}  // namespace
