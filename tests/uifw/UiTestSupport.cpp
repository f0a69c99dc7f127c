/*
 * Supplies the recording parent window and the test base class that starts an 800 x 600 headless
 * screen and saves a picture of it when a test fails.
 */
#include "UiTestSupport.h"

#include <string>

#include "ui/OverViewLite.h"

BOOL CRecordingParent::CreateAt(int x, int y, int cx, int cy)
{
  LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  return CreateEx(0, cls, "Test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, nullptr, nullptr);
}

std::vector<CRecordedMessage> CRecordingParent::Of(UINT message) const
{
  std::vector<CRecordedMessage> out;
  for (const CRecordedMessage& m : m_messages)
    if (m.message == message) out.push_back(m);
  return out;
}

// Messages from WM_USER up are recorded and answered with 0. Commands and scroll messages are
// recorded too, but then go on to the normal processing.
LRESULT CRecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message >= WM_USER || message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL) {
    // The double is copied now because lParam is only a pointer, and its target may be gone when
    // the test reads the record.
    double d = message == WM_OVERVIEW_CLICK ? *(double*)lParam : 0.0;
    m_messages.push_back(CRecordedMessage{message, wParam, lParam, d});
    if (message >= WM_USER) return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void UiTest::SetUp()
{
  OrvaStartHeadless(800, 600);
}

void UiTest::TearDown()
{
  SaveScreenOnFailure();
}

void UiTest::SaveScreenOnFailure()
{
  if (!HasFailure()) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("failed-") + info->test_suite_name() + "-" + info->name() + ".png";
  OrvaSaveScreen(name.c_str());
}

POINT UiTest::ToScreen(HWND hWnd, int x, int y)
{
  POINT pt = {x, y};
  ClientToScreen(hWnd, &pt);
  return pt;
}

COLORREF PixelOf(HDC hdc, int x, int y)
{
  return GetPixel(hdc, x, y);
}
