/*
 * Gives the menu tests one application object, a message pump and a hook that plays scripted input
 * while a menu waits. SetUp comes first, since it registers the resources and starts the screen.
 * TearDown clears the script before it destroys the main window, so nothing captured by a finished
 * test is called.
 */
#include "MenuTestSupport.h"

namespace menutest {

namespace {

std::function<void(int)> g_script;
int g_step = 0;

void IdleTrampoline(int, HWND)
{
  if (g_script) g_script(g_step++);
}

CWinApp& App()
{
  static CWinApp app("menus");
  return app;
}

}  // namespace

void Pump()
{
  CWinThread* pThread = &App();
  MSG msg;
  for (int n = 0; n < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++n) {
    // PumpMessage would take WM_QUIT out of the queue; it is left there for TearDown to remove.
    if (msg.message == WM_QUIT) break;
    pThread->PumpMessage();
  }
  OrvaRunUntilIdle();
}

void SetMenuScript(std::function<void(int)> script)
{
  g_script = std::move(script);
  g_step = 0;
  OrvaSetModalIdleProc(g_script ? IdleTrampoline : nullptr);
}

POINT Center(const RECT& rc)
{
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void ClickPopupItem(HMENU hMenu, int nPos)
{
  RECT rc;
  ASSERT_TRUE(GetMenuItemRect(nullptr, hMenu, UINT(nPos), &rc));
  POINT p = Center(rc);
  OrvaClick(p.x, p.y);
}

void MenuTest::SetUp()
{
  static bool registered = false;
  if (!registered) {
    OrvaRegisterResources_menus();
    registered = true;
  }
  App();
  OrvaStartHeadless(800, 600);
}

void MenuTest::TearDown()
{
  SetMenuScript(nullptr);
  if (CWnd* pMain = App().m_pMainWnd) {
    if (pMain->m_hWnd) pMain->DestroyWindow();
    App().m_pMainWnd = nullptr;
  }
  OrvaRunUntilIdle();
  // Destroying the main window asked the loop to end; the next test starts afresh.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace menutest
