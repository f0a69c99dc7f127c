/*
 * Tests the small controls and drawing helpers one at a time: bitmap box, image button, micro
 * scroll, check boxes, info popup, curve graph, clipped line and message pump. The control tests
 * place a child in m_parent, feed it messages or injected mouse and key input, and then read its
 * state, its pixels or the messages the parent recorded. Input and painting take effect when
 * OrvaRunUntilIdle runs the queue, so it stands between an action and its checks. Several expected
 * numbers are layout results that follow from the sizes given in the test.
 */
#include "UiTestSupport.h"
#include "resources/resource.h"
#include "ui/BitmapBox.h"
#include "ui/CurveGraphWnd.h"
#include "ui/ImageButton.h"
#include "ui/InfoPopupWnd.h"
#include "ui/MessagePump.h"
#include "ui/MyCheckBox.h"
#include "ui/SpinControl.h"
#include "ui/SysColorBitmap.h"

namespace {

class SmallControlsTest : public UiTest {
 protected:
  // The base class starts the headless screen, so it has to run before the parent window is
  // created.
  void SetUp() override
  {
    UiTest::SetUp();
    ASSERT_TRUE(m_parent.CreateAt(10, 10, 500, 300));
  }
  CRecordingParent m_parent;
};

TEST_F(SmallControlsTest, BitmapBoxCentresItsBitmapAndClears)
{
  CBitmapBox::RegisterClass();
  HWND h = CreateWindowExA(0, "BitmapBox", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 40, m_parent.m_hWnd,
                           (HMENU)3, nullptr, nullptr);
  CBitmapBox* pBox = static_cast<CBitmapBox*>(CWnd::FromHandlePermanent(h));
  ASSERT_TRUE(pBox);
  // A 32 x 16 white bitmap.
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 16);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all = {0, 0, 32, 16};
  FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // A bitmap can be selected into only one DC at a time, so it leaves this one before the box gets
  // it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  pBox->SetBitmap(bmp);
  OrvaRunUntilIdle();
  HDC hdc = GetDC(h);
  // Centred in 100 x 40, the bitmap starts at (100 - 32) / 2 = 34 and (40 - 16) / 2 = 12 and
  // covers columns 34..65 and rows 12..27. The two white pixels are its opposite corners; the two
  // black ones lie just outside them.
  EXPECT_EQ(GetPixel(hdc, 34, 12), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(hdc, 65, 27), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(hdc, 33, 12), 0u);
  EXPECT_EQ(GetPixel(hdc, 66, 28), 0u);
  pBox->SetBitmap(nullptr);
  OrvaRunUntilIdle();
  EXPECT_EQ(GetPixel(hdc, 40, 20), 0u);
  ReleaseDC(h, hdc);
}

TEST_F(SmallControlsTest, ImageButtonTogglesOnClickAndAlwaysNotifies)
{
  HWND h = CreateWindowExA(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20,
                           m_parent.m_hWnd, (HMENU)44, nullptr, nullptr);
  CImageButton button;
  ASSERT_TRUE(button.Attach(h));
  OrvaRunUntilIdle();
  POINT in = ToScreen(h, 10, 10), out = ToScreen(h, 60, 60);
  OrvaClick(in.x, in.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
  auto notes = m_parent.Of(WM_COMMAND);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(LOWORD(notes[0].wParam), 44);
  EXPECT_EQ(HIWORD(notes[0].wParam), BN_CLICKED);
  // Pressed inside, released outside: no toggle, still a notification.
  Sleep(GetDoubleClickTime() + 20);
  // The press and the release are injected separately so that the button goes up at a different
  // place from where it went down.
  OrvaInjectMouseButton(in.x, in.y, VK_LBUTTON, TRUE);
  OrvaInjectMouseButton(out.x, out.y, VK_LBUTTON, FALSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
  EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 2u);
  // Any key toggles; a disabled button ignores everything.
  OrvaPressKey('X');
  OrvaRunUntilIdle();
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 0);
  button.EnableWindow(FALSE);
  OrvaClick(in.x, in.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 0);
  // The third notification came from the key; the click on the disabled button adds none.
  EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 3u);
  // The unchecked lamp (380) shows its dark grey centre.
  HDC hdc = GetDC(h);
  EXPECT_EQ(GetPixel(hdc, 4 + 5, 4 + 5), 0x808080u);
  ReleaseDC(h, hdc);
  // The button object goes out of scope here while the window still belongs to m_parent, so the
  // two are separated first.
  button.UnsubclassWindow();
}

TEST_F(SmallControlsTest, MicroScrollArrowsScrollTheParentAndTheWrapperLetsGo)
{
  ASSERT_TRUE(RegisterMicroScrollClass());
  HWND h = CreateWindowExA(0, "MicroScroll", nullptr, WS_CHILD | WS_VISIBLE, 50, 50, 16, 24, m_parent.m_hWnd,
                           (HMENU)12, nullptr, nullptr);
  ASSERT_TRUE(h);
  {
    // The wrapper lives in a scope of its own: its destructor must let go of the handle without
    // destroying the window, which the IsWindow check after the scope confirms.
    CSpinControl spin(h);
    EXPECT_TRUE(spin.m_bAttached);
    EXPECT_EQ(spin.SendMessage(WM_MICROSCROLL_REFRESH, 1, 0), 0);
  }
  EXPECT_TRUE(IsWindow(h));
  OrvaRunUntilIdle();
  // The control is 24 pixels high, so y 4 falls on the upper arrow and y 20 on the lower one.
  POINT up = ToScreen(h, 8, 4), down = ToScreen(h, 8, 20);
  OrvaClick(up.x, up.y);
  // Waiting longer than the double-click time keeps the second click from being taken as the end
  // of a double click.
  Sleep(GetDoubleClickTime() + 20);
  OrvaClick(down.x, down.y);
  OrvaRunUntilIdle();
  auto notes = m_parent.Of(WM_VSCROLL);
  ASSERT_EQ(notes.size(), 2u);
  // The low word is the scroll code: 0 is SB_LINEUP and 1 is SB_LINEDOWN. lParam holds the
  // control's handle, as usual for a scroll bar control.
  EXPECT_EQ(LOWORD(notes[0].wParam), 0);
  EXPECT_EQ(LOWORD(notes[1].wParam), 1);
  EXPECT_EQ(HWND(notes[0].lParam), h);

  CSpinControl made;
  ASSERT_TRUE(made.Create(WS_CHILD | WS_VISIBLE, CRect(80, 50, 96, 74), &m_parent, 13));
  EXPECT_TRUE(IsWindow(made.m_hWnd));
}

TEST_F(SmallControlsTest, CheckBoxesToggleNotifyAndShareTheirClass)
{
  RECT r = {10, 10, 22, 22};
  {
    CMyCheckBox box(&m_parent, &r, RGB(255, 255, 255), RGB(255, 0, 0), 70, 0);
    box.ShowWindow(SW_SHOW);
    EXPECT_TRUE(CMyCheckBox::IsClassRegistered());
    EXPECT_EQ(box.SetCheck(0), 0);
    OrvaRunUntilIdle();
    POINT pt = ToScreen(box.m_hWnd, 5, 5);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
    EXPECT_EQ(box.GetCheck(), 1);
    auto notes = m_parent.Of(WM_COMMAND);
    ASSERT_EQ(notes.size(), 1u);
    // The whole wParam equals the id because BN_CLICKED, in the high word, is 0.
    EXPECT_EQ(notes[0].wParam, 70u);
    box.EnableToggle(FALSE);
    Sleep(GetDoubleClickTime() + 20);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
    // With toggling off, a click changes neither the state nor the number of notifications.
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 1u);
  }
  // The box was the last live one when its scope ended, so the window class goes with it. The
  // toggle created next has to register it again.
  EXPECT_EQ(CMyCheckBox::GetLiveCount(), 0);
  EXPECT_FALSE(CMyCheckBox::IsClassRegistered());
  CBitmapToggle toggle;
  EXPECT_TRUE(toggle.SetBitmaps(&m_parent, IDB_LAMP_OFF, IDB_LAMP_ON, 71, &r));
  EXPECT_TRUE(CMyCheckBox::IsClassRegistered());
  CBitmapToggle broken;
  // No bitmap has the id 9999, so the set-up fails. The object must still accept later calls, and
  // its check state stays 0.
  EXPECT_FALSE(broken.SetBitmaps(&m_parent, 9999, IDB_LAMP_ON, 72, &r));
  EXPECT_EQ(broken.SetCheck(1), 0);
  broken.SetRect(&r);
}

TEST_F(SmallControlsTest, InfoPopupRowsSplitTheInnerHeight)
{
  CInfoPopupWnd popup;
  popup.m_columns.resize(1);
  popup.m_columns[0].resize(2);
  // Four pixels are kept free at the top and at the bottom: (100 - 8) / 2 rows = 46. The text of
  // row 1, 10 high, is centred in its row: 4 + 46 + 18 = 68.
  EXPECT_EQ(popup.RowHeight(100), 46);
  EXPECT_EQ(popup.RowTextY(100, 10, 1), 4 + 46 + (46 - 10) / 2);
  popup.m_columns.resize(2);
  popup.m_columns[1].resize(3);
  // The column with the most rows decides: 92 / 3 = 30, rounded down.
  EXPECT_EQ(popup.RowHeight(100), 30);
  // A drag anywhere moves it: every point is its caption.
  popup.m_columnWidths = {40, 40};
  popup.m_columns[0][0].strText = "12.5";
  ASSERT_TRUE(popup.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 120), &m_parent, UINT(-1)));
  EXPECT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(50, 50)), HTCAPTION);
  OrvaRunUntilIdle();
}

TEST_F(SmallControlsTest, CurveGraphFrameTicksAndMappedPoints)
{
  CCurvePointF pts[3] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
  POINT screen[3];
  CCurveGraphData data;
  // The graph works through pointers to these arrays, and the screen array needs room for
  // nFirstCount points. The graph is declared after them and so is destroyed before them.
  data.nFirstCount = 3;
  data.pFirst = pts;
  data.pFirstScreen = screen;
  std::vector<CGraphLabel> labels(8);
  for (size_t i = 0; i < labels.size(); i++) labels[i].strText = "0";
  CCurveGraphWnd graph;
  graph.m_pData = &data;
  graph.m_pLabels = labels.data();
  graph.m_nLabelCount = 8;
  EXPECT_FALSE(graph.m_bCreated);
  ASSERT_TRUE(graph.CreateGraph(&m_parent, RECT{10, 10, 310, 160}));
  // A second creation is refused while the graph has its window.
  EXPECT_FALSE(graph.CreateGraph(&m_parent, RECT{10, 10, 310, 160}));
  graph.Redraw();
  OrvaRunUntilIdle();
  // Redraw fills the screen array. The plot starts at x 36 and spans 228 pixels, so the value 0.5
  // lands at 36 + 114 = 150, which is also the x expected of label 5 below.
  EXPECT_EQ(screen[1].x, 150);
  EXPECT_EQ(screen[1].y, 77);
  EXPECT_EQ(graph.m_rcPlot.left, 36);
  EXPECT_EQ(graph.m_rcPlot.bottom, 132);
  HDC hdc = GetDC(graph.m_hWnd);
  EXPECT_EQ(GetPixel(hdc, 35, 17), 0u);    // frame corner
  EXPECT_EQ(GetPixel(hdc, 266, 77), 0u);   // middle right tick
  EXPECT_EQ(GetPixel(hdc, 150, 134), 0u);  // middle bottom tick
  EXPECT_EQ(GetPixel(hdc, 150, 77), RGB(255, 0, 0));
  ReleaseDC(graph.m_hWnd, hdc);
  EXPECT_EQ(labels[5].x, 265 - 1 - 228 / 2);

  // The logarithm of 0 would be minus infinity; it is held at -11 instead.
  EXPECT_EQ(ClampedLog10(0.0), -11.0);
  EXPECT_DOUBLE_EQ(ClampedLog10(1e-3), -3.0);
}

TEST_F(SmallControlsTest, ClippedVerticalLineLeavesTheClipRows)
{
  HDC screen = GetDC(nullptr);
  CDC dc;
  dc.Attach(CreateCompatibleDC(screen));
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 50, 50);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Reads one pixel column as text, '#' for white and '.' for the rest, so that the index in the
  // string is the y coordinate.
  auto column = [&](int x) {
    std::string s;
    for (int y = 0; y < 50; y++) s += GetPixel(dc, x, y) == 0xFFFFFFu ? '#' : '.';
    return s;
  };
  RECT clip = {10, 20, 30, 30};
  RECT all = {0, 0, 50, 50};
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  dc.SelectStockObject(WHITE_PEN);
  // x 5 lies left of the clip columns 10..29, so this line is drawn whole. The end point is not
  // drawn: 10 to 40 gives the 30 rows 10..39.
  DrawClippedVLine(&dc, POINT{5, 10}, POINT{5, 40}, clip, 1);
  DrawClippedVLine(&dc, POINT{15, 10}, POINT{15, 40}, clip, 1);
  DrawClippedVLine(&dc, POINT{16, 10}, POINT{16, 40}, clip, 0);
  DrawClippedVLine(&dc, POINT{17, 25}, POINT{17, 40}, clip, 1);
  DrawClippedVLine(&dc, POINT{18, 25}, POINT{18, 28}, clip, 1);
  EXPECT_EQ(column(5).substr(10, 30), std::string(30, '#'));
  // The last argument widens the gap by that many rows on both sides. With 1, rows 19..30 stay
  // free, 12 in all, leaving 9 above and 9 below. With 0, just the clip's own rows 20..29 stay
  // free.
  EXPECT_EQ(column(15).substr(10, 30), std::string(9, '#') + std::string(12, '.') + std::string(9, '#'));
  EXPECT_EQ(column(16).substr(10, 30), std::string(10, '#') + std::string(10, '.') + std::string(10, '#'));
  // A line that starts inside the clip has only its lower part, rows 31..39. One that lies wholly
  // inside, as at x 18, draws nothing.
  EXPECT_EQ(column(17).substr(20, 20), std::string(11, '.') + std::string(9, '#'));
  EXPECT_EQ(column(18), std::string(50, '.'));
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bmp);
}

TEST_F(SmallControlsTest, PumpsLeaveQuitForTheirLoop)
{
  PostMessageA(m_parent.m_hWnd, WM_USER + 50, 1, 0);
  PostQuitMessage(3);
  PostMessageA(m_parent.m_hWnd, WM_USER + 50, 2, 0);
  // The pump may handle waiting messages but must not swallow the quit, or the loop that called it
  // would never end. The loop below therefore has to find WM_QUIT with its exit code 3.
  PumpMessages();
  MSG msg;
  bool quit = false;
  while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      EXPECT_EQ(msg.wParam, 3u);
    } else {
      DispatchMessageA(&msg);
    }
  }
  EXPECT_TRUE(quit);
  // One message is enough here, which leaves open how many are handled before the quit is seen.
  EXPECT_GE(m_parent.Of(WM_USER + 50).size(), 1u);
}

}  // namespace
