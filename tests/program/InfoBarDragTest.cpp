// A wave window's information bar dragged by a press anywhere on it: Esc leaves it where it was, a
// release puts it where the pointer went, and the other window's bar stays.
#include "ProgramTestSupport.h"

#include "windows/ChartInfoDlg.h"

#include <chrono>
#include <thread>

using namespace program_test;

namespace {

class InfoBarDragTest : public ProgramTest {};

TEST_F(InfoBarDragTest, EscKeepsTheBarAndAReleaseMovesIt)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pSecond);
  ASSERT_TRUE(pFirst->GetInfoBar() && pSecond->GetInfoBar());
  const HWND hBar = pSecond->GetInfoBar()->m_hWnd, hOtherBar = pFirst->GetInfoBar()->m_hWnd;
  auto place = [](HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return rc;
  };
  const RECT start = place(hBar), other = place(hOtherBar);
  // A press on the bar's left part, away from its fields' texts.
  const POINT from{start.left + 3, start.top + 3}, to{from.x + 40, from.y + 25};
  ASSERT_EQ(::GetAncestor(::WindowFromPoint(from), GA_ROOT), ::GetAncestor(hBar, GA_ROOT));

  OrvaInjectMouseButton(from.x, from.y, VK_LBUTTON, TRUE);
  Pump();
  OrvaInjectMouseMove(to.x, to.y);
  Pump();
  Keys({VK_ESCAPE});
  OrvaInjectMouseButton(to.x, to.y, VK_LBUTTON, FALSE);
  Pump();
  RECT now = place(hBar);
  EXPECT_TRUE(::EqualRect(&now, &start)) << now.left << "," << now.top;

  // Past the double-click time, the next press is a press of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
  OrvaDrag(from.x, from.y, to.x, to.y);
  Pump();
  now = place(hBar);
  EXPECT_EQ(now.left - start.left, 40);
  EXPECT_EQ(now.top - start.top, 25);
  const RECT otherNow = place(hOtherBar);
  EXPECT_TRUE(::EqualRect(&otherNow, &other));
  EXPECT_EQ(::GetCapture(), nullptr);
}

}  // namespace
