// The framework's dispatch of scroll messages: the handler gets the sending control as a scroll bar
// object, whatever object, if any, the control has.
#include <gtest/gtest.h>

#include <vector>

#include "platform/afxwin/Controls.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"

namespace {

struct CScrollSeen {
  CScrollBar* pBar;
  BOOL bIsScrollBar;  // what the object says it is
  int nPos;           // read through the scroll bar's own member
};

class CScrollHost : public CWnd {
 public:
  std::vector<CScrollSeen> m_seen;

 protected:
  afx_msg void OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
  {
    if (!pScrollBar) {
      m_seen.push_back({nullptr, FALSE, -1});
      return;
    }
    m_seen.push_back(
      {pScrollBar, pScrollBar->IsKindOf(RUNTIME_CLASS(CScrollBar)), pScrollBar->GetScrollPos()});
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollHost, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST(ScrollMessage, HandlersGetAScrollBarObjectOrNull)
{
  ASSERT_TRUE(OrvaStartHeadless(640, 480));
  CScrollHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                            nullptr));
  auto makeBar = [&](int nID, int nPos) {
    HWND h = ::CreateWindowExA(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 20 * nID, 200, 16,
                               host.m_hWnd, (HMENU)(INT_PTR)nID, nullptr, nullptr);
    ::SetScrollRange(h, SB_CTL, 0, 100, FALSE);
    ::SetScrollPos(h, SB_CTL, nPos, FALSE);
    return h;
  };
  // No object; a scroll bar object of its own; a plain window object (as a dialog's item has).
  HWND hBare = makeBar(1, 11);
  CScrollBar own;
  ASSERT_TRUE(own.Attach(makeBar(2, 22)));
  CWnd plain;
  ASSERT_TRUE(plain.Attach(makeBar(3, 33)));

  struct Case {
    HWND hFrom;
    int nPos;
  } cases[] = {{hBare, 11}, {own.m_hWnd, 22}, {plain.m_hWnd, 33}, {hBare, 11}};
  for (const Case& c : cases) {
    host.m_seen.clear();
    host.SendMessage(WM_HSCROLL, SB_LINERIGHT, LPARAM(c.hFrom));
    ASSERT_EQ(host.m_seen.size(), 1u);
    const CScrollSeen& seen = host.m_seen[0];
    ASSERT_TRUE(seen.pBar);
    EXPECT_EQ(seen.pBar->m_hWnd, c.hFrom);
    EXPECT_TRUE(seen.bIsScrollBar);
    EXPECT_EQ(seen.nPos, c.nPos);
    if (c.hFrom == own.m_hWnd) EXPECT_EQ(seen.pBar, &own);
  }
  // The window's own scroll bar.
  host.m_seen.clear();
  host.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  ASSERT_EQ(host.m_seen.size(), 1u);
  EXPECT_EQ(host.m_seen[0].pBar, nullptr);

  host.DestroyWindow();
  OrvaRunUntilIdle();
}

}  // namespace
