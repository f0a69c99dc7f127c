// The non-client parts that the window layer paints around a client: MDI children and the MDI
// client's scroll bars, sunken edges around scroll bars, and the erase a new window is owed.
#include "UiTest.h"

#include "platform/user/Controls.h"
#include "platform/user/Mdi.h"

using NonClientTest = UiTest;

namespace {

DWORD SysColor(int color)
{
  COLORREF c = GetSysColor(color);
  return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return DefFrameProcA(h, (HWND)GetPropA(h, "client"), msg, wParam, lParam);
}

LRESULT CALLBACK ChildProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // A view that sets its scroll bars as it is created, as the program's windows do.
  if (msg == WM_CREATE && (GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL)) {
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  return DefMDIChildProcA(h, msg, wParam, lParam);
}

// A frame with an MDI client (sunken edge, both scroll bars allowed) filling it.
HWND MakeMdiClient(HWND* pFrame)
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "NcFrame";
  RegisterClassA(&wc);
  wc.lpfnWndProc = ChildProc;
  wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
  wc.lpszClassName = "NcChild";
  RegisterClassA(&wc);
  HWND frame = CreateWindowExA(0, "NcFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400,
                               nullptr, nullptr, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs = {nullptr, 0xFF00};
  RECT rc;
  GetClientRect(frame, &rc);
  HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0,
                                rc.right, rc.bottom, frame, nullptr, nullptr, &ccs);
  SetPropA(frame, "client", client);
  *pFrame = frame;
  return client;
}

}  // namespace

TEST_F(NonClientTest, MdiCreateMakesAChildWithoutTheCallerAskingForWsChild)
{
  HWND frame;
  HWND client = MakeMdiClient(&frame);
  ASSERT_TRUE(client);
  MDICREATESTRUCTA mcs = {"NcChild", "Take", nullptr, 10, 10, 200, 150, WS_VISIBLE, 0};
  HWND child = (HWND)SendMessageA(client, WM_MDICREATE, 0, (LPARAM)&mcs);
  ASSERT_TRUE(child);
  EXPECT_EQ(GetParent(child), client);
  EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ((HWND)SendMessageA(client, WM_MDIGETACTIVE, 0, 0), child);
}

TEST_F(NonClientTest, ScrollBarsSetDuringCreationLeaveTheBackgroundErased)
{
  HWND frame;
  HWND client = MakeMdiClient(&frame);
  HWND child = CreateMDIWindowA("NcChild", "Take", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 150,
                                client, nullptr, 0);
  ASSERT_TRUE(child);
  // And again once it is shown, before it has painted.
  SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 5, 0};
  SetScrollInfo(child, SB_VERT, &si, TRUE);
  OrvaRunUntilIdle();
  POINT p = OrvaClientCenter(child);
  EXPECT_EQ(OrvaScreenPixel(p.x, p.y), SysColor(COLOR_WINDOW));
  RECT rc;
  GetClientRect(child, &rc);
  POINT corner = {rc.right - 1, rc.bottom - 1};
  ClientToScreen(child, &corner);
  EXPECT_EQ(OrvaScreenPixel(corner.x, corner.y), SysColor(COLOR_WINDOW));
}

TEST_F(NonClientTest, SunkenEdgeGoesAroundClientAndScrollBars)
{
  HWND list = MakeWindow("", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 40, 40, 120, 90, nullptr, 0,
                         WS_EX_CLIENTEDGE);
  OrvaRunUntilIdle();
  RECT w;
  GetWindowRect(list, &w);
  // EDGE_SUNKEN: shadow and dark shadow on the top and left, highlight and light on the bottom and right,
  // all the way along, past the scroll bars.
  int midY = (w.top + w.bottom) / 2, midX = (w.left + w.right) / 2;
  EXPECT_EQ(OrvaScreenPixel(w.right - 1, midY), SysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(OrvaScreenPixel(w.right - 2, midY), SysColor(COLOR_3DLIGHT));
  EXPECT_EQ(OrvaScreenPixel(midX, w.bottom - 1), SysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(OrvaScreenPixel(midX, w.bottom - 2), SysColor(COLOR_3DLIGHT));
  EXPECT_EQ(OrvaScreenPixel(w.left + 1, midY), SysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(OrvaScreenPixel(w.left, midY), SysColor(COLOR_BTNSHADOW));
  // The bars lie inside the edge: the vertical one ends two pixels from the right.
  RECT c;
  GetClientRect(list, &c);
  POINT o = {0, 0};
  ClientToScreen(list, &o);
  EXPECT_EQ(o.x + c.right + GetSystemMetrics(SM_CXVSCROLL), w.right - 2);
  EXPECT_EQ(o.y + c.bottom + GetSystemMetrics(SM_CYHSCROLL), w.bottom - 2);
  // The corner between the bars is face-coloured, not left unpainted.
  EXPECT_EQ(OrvaScreenPixel(w.right - 4, w.bottom - 4), SysColor(COLOR_BTNFACE));
}

TEST_F(NonClientTest, MdiClientShowsScrollBarsOnlyWhileAChildLiesOutsideIt)
{
  HWND frame;
  HWND client = MakeMdiClient(&frame);
  HWND child =
    CreateMDIWindowA("NcChild", "Take", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, client, nullptr, 0);
  ASSERT_TRUE(child);
  OrvaRunUntilIdle();
  auto bars = [&]() { return GetWindowLongA(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0) << "the child lies inside";
  RECT w, c;
  GetWindowRect(client, &w);
  GetClientRect(client, &c);
  EXPECT_EQ(c.right, w.right - w.left - 4) << "no room is kept for bars";
  // Every pixel of the client around the child is painted: no strip is left black.
  RECT cw;
  GetWindowRect(child, &cw);
  for (int x = w.left + 2; x < w.right - 2; ++x)
    for (int y = w.top + 2; y < w.bottom - 2; ++y) {
      POINT p = {x, y};
      if (!PtInRect(&cw, p)) {
        ASSERT_NE(OrvaScreenPixel(x, y), 0u) << x << "," << y;
      }
    }

  SetWindowPos(child, nullptr, c.right - 50, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  OrvaRunUntilIdle();
  EXPECT_EQ(bars(), WS_HSCROLL) << "the child reaches past the right side";
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(client, SB_HORZ, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, c.right - 50 + 200 - 1);
  // Scrolling to the end brings the child's right side to the client's.
  SendMessageA(client, WM_HSCROLL, SB_BOTTOM, 0);
  OrvaRunUntilIdle();
  GetWindowRect(child, &cw);
  GetClientRect(client, &c);
  POINT o = {c.right, 0};
  ClientToScreen(client, &o);
  EXPECT_EQ(cw.right, o.x);
  EXPECT_EQ(bars(), 0) << "the child fits again";

  SetWindowPos(child, nullptr, -30, c.bottom - 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  OrvaRunUntilIdle();
  EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL) << "past the left side and the bottom";

  SetWindowPos(child, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  OrvaRunUntilIdle();
  EXPECT_EQ(bars(), 0);
}
