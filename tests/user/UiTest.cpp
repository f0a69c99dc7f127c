/*
 * Gives the window tests their screen, their window classes and a record of the messages received.
 * SetUp starts the display, registers the classes and empties the log; TestWndProc then appends
 * each message to g_log, which Log, LogOf and FirstIndex read. TearDown saves the picture of a
 * failed test before it stops the display. The log is one global for all windows, so a test that
 * cares about a single phase clears it first.
 */
#include "UiTest.h"

#include <cstdio>

namespace {
std::vector<LoggedMessage> g_log;
}

LRESULT CALLBACK TestWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Logged before any handling, so messages that the handling itself sends land after the one that
  // caused them.
  g_log.push_back(LoggedMessage{hWnd, msg, wParam, lParam});
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Capture is opt-in: only a window given a "capture" property takes the mouse on a press.
      if (GetPropA(hWnd, "capture")) SetCapture(hWnd);
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == hWnd) ReleaseCapture();
      break;
    // Tells the sender which thread ran the procedure, so a test can send this from a worker and
    // compare the ids.
    case WM_APP + 2:
      return LRESULT(GetCurrentThreadId());
    default:
      break;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}

OrvaDialogTemplate TemplateDialog(int cx, int cy, const char* caption)
{
  OrvaDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.cx = short(cx);
  t.cy = short(cy);
  t.caption = caption;
  t.hasFont = true;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  return t;
}

HFONT ClassicFont()
{
  return CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

OrvaDialogItem TemplateItem(const char* cls, const char* text, DWORD style, int id, int x, int y, int cx,
                            int cy, DWORD exStyle)
{
  OrvaDialogItem it;
  it.windowClass.isId = false;
  it.windowClass.name = cls;
  it.text.isId = false;
  it.text.name = text;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.exStyle = exStyle;
  it.id = DWORD(id);
  it.x = short(x);
  it.y = short(y);
  it.cx = short(cx);
  it.cy = short(cy);
  return it;
}

void RegisterTestClasses()
{
  // The 16 is the number of extra window bytes, which tests reach through offsets 0 to 15.
  WNDCLASSA wc = {CS_DBLCLKS,
                  TestWndProc,
                  0,
                  16,
                  nullptr,
                  nullptr,
                  LoadCursorA(nullptr, IDC_ARROW),
                  (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1),
                  nullptr,
                  "TestWnd"};
  RegisterClassA(&wc);
  wc.style = 0;
  wc.lpszClassName = "TestWndNoDbl";
  RegisterClassA(&wc);
}

void UiTest::SetUp()
{
  // A fatal failure here makes googletest skip the test body, so no test runs without a screen.
  ASSERT_TRUE(OrvaStartHeadless(640, 480));
  RegisterTestClasses();
  g_log.clear();
  // A quit request left by an earlier test's loop would end this one's at once.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void UiTest::TearDown()
{
  if (HasFailure()) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For example "PaintTest.DemoWindowPicture.png": the suite name is the alias written in
    // TEST_F, not UiTest.
    std::string path = ::testing::TempDir() + info->test_suite_name() + "." + info->name() + ".png";
    if (OrvaSaveScreen(path.c_str())) std::printf("The screen is in %s\n", path.c_str());
  }
  OrvaStopDisplay();
  g_log.clear();
}

HWND UiTest::MakeWindow(LPCSTR text, DWORD style, int x, int y, int cx, int cy, HWND parent, UINT id,
                        DWORD exStyle)
{
  return CreateWindowExA(exStyle, "TestWnd", text, style, x, y, cx, cy, parent, (HMENU)(UINT_PTR)id, nullptr,
                         nullptr);
}

// Returns the log itself, so that Log().clear() takes effect.
std::vector<LoggedMessage>& UiTest::Log()
{
  return g_log;
}

// A copy in order of arrival, which messages logged later do not alter.
std::vector<LoggedMessage> UiTest::LogOf(HWND hwnd, UINT message)
{
  std::vector<LoggedMessage> out;
  for (const LoggedMessage& m : g_log)
    if (m.hwnd == hwnd && m.message == message) out.push_back(m);
  return out;
}

int UiTest::FirstIndex(HWND hwnd, UINT message)
{
  for (size_t i = 0; i < g_log.size(); ++i)
    if (g_log[i].hwnd == hwnd && g_log[i].message == message) return int(i);
  return -1;
}
