/*
 * Runs a host window that counts posted change notices and drives one page inside it with
 * simulated input. SetUp makes the host, ShowPage puts a page on it, and TearDown closes the page
 * before its host. Posted notices reach the count only when the message queue is run, so the
 * helpers that act on the page end by running it until idle.
 */
#include "PageHost.h"

namespace proc_test {

int g_nChanges = 0;

namespace {

LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_PAGE_CHANGED) ++g_nChanges;
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void PageHostTest::SetUp()
{
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "PageHost";
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  RegisterClassA(&wc);
  m_hHost = CreateWindowExA(0, "PageHost", "Host", WS_POPUP | WS_VISIBLE, 20, 20, 640, 320, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(m_hHost);
  g_nChanges = 0;
}

BOOL PageHostTest::ShowPage(CProcessPage* pPage, WAVEFORMATEX format)
{
  // Owned before anything can fail, so a page whose window is not made is still deleted by
  // ClosePage.
  m_pPage.reset(pPage);
  pPage->SetFormatInfo(format);
  if (!pPage->CreateModeless(CWnd::FromHandle(m_hHost))) return FALSE;
  pPage->ShowWindow(SW_SHOW);
  return TRUE;
}

void PageHostTest::ClosePage()
{
  // The window goes first, while its page object still exists to handle the closing messages.
  if (m_pPage && m_pPage->m_hWnd) m_pPage->DestroyWindow();
  m_pPage.reset();
  OrvaRunUntilIdle();
}

void PageHostTest::TearDown()
{
  // The picture must be taken before ClosePage removes the page from the screen.
  if (HasFailure() && m_pPage)
    SaveScreen("failed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               ".png");
  ClosePage();
  DestroyWindow(m_hHost);
  OrvaRunUntilIdle();
}

std::string PageHostTest::Text(int nID) const
{
  char buf[128] = "";
  GetWindowTextA(Item(nID), buf, sizeof buf);
  return buf;
}

void PageHostTest::Click(int nID)
{
  POINT pt = OrvaClientCenter(Item(nID));
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
}

void PageHostTest::Choose(int nID, int nItem)
{
  SetFocus(Item(nID));
  // Home selects the first item, so nItem counts from zero: 2 presses Down twice and picks the
  // third.
  OrvaPressKey(VK_HOME);
  for (int i = 0; i < nItem; ++i) OrvaPressKey(VK_DOWN);
  OrvaRunUntilIdle();
}

void PageHostTest::ClickArrow(int nID, bool bRight, int nTimes)
{
  RECT rc;
  GetWindowRect(Item(nID), &rc);
  int x = bRight ? rc.right - 3 : rc.left + 2;
  for (int i = 0; i < nTimes; ++i) {
    OrvaClick(x, (rc.top + rc.bottom) / 2);
    OrvaRunUntilIdle();
  }
}

void PageHostTest::Arrow(int nID, bool bUpper)
{
  RECT rc;
  GetWindowRect(Item(nID), &rc);
  OrvaClick((rc.left + rc.right) / 2, bUpper ? rc.top + 2 : rc.bottom - 3);
  OrvaRunUntilIdle();
}

void PageHostTest::Type(int nID, const char* text)
{
  HWND h = Item(nID);
  char cls[32] = "";
  GetClassNameA(h, cls, sizeof cls);
  // A combo without an edit child keeps its own handle.
  if (std::string(cls) == "ComboBox" && GetWindow(h, GW_CHILD)) h = GetWindow(h, GW_CHILD);
  POINT pt = OrvaClientCenter(h);
  OrvaClick(pt.x, pt.y);
  OrvaPressKey(VK_END);
  // Clears texts of up to 16 characters.
  for (int i = 0; i < 16; ++i) OrvaPressKey(VK_BACK);
  OrvaType(text);
  OrvaRunUntilIdle();
}

void PageHostTest::Paste(int nID, const char* text)
{
  SendMessageA(Item(nID), WM_SETTEXT, 0, LPARAM(text));
  // Setting a combo's text from code sends its parent no edit notice, so one is sent by hand.
  if (nID == 1031)
    SendMessageA(m_pPage->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, CBN_EDITCHANGE), LPARAM(Item(nID)));
  OrvaRunUntilIdle();
}

bool PageHostTest::ShowsRed(int nID)
{
  OrvaRunUntilIdle();
  RECT rc;
  GetWindowRect(Item(nID), &rc);
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      DWORD c = OrvaScreenPixel(x, y);
      // Red is the high byte here: 0xC00000 counts (192, 0, 0), while white fails on green and
      // blue.
      if (((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) return true;
    }
  return false;
}

int PageHostTest::TakeNotices()
{
  // Notices still queued are counted before the counter is read and zeroed.
  OrvaRunUntilIdle();
  int n = g_nChanges;
  g_nChanges = 0;
  return n;
}

void PageHostTest::SaveScreen(const std::string& file)
{
  OrvaRunUntilIdle();
  OrvaSaveScreen((::testing::TempDir() + file).c_str());
}

}  // namespace proc_test
