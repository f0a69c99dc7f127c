// A host window for the parameter pages in the tests: it counts the change notices, makes a
// page on its template as its child, and acts on the controls as a user does.
#pragma once

#include "ProcessorTestSupport.h"

#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "processors/ProcessPage.h"
#include "resources/ProgramResources.h"

#include <memory>
#include <string>

namespace proc_test {

inline int g_nChanges = 0;

inline LRESULT CALLBACK HostProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_PAGE_CHANGED) ++g_nChanges;
  return DefWindowProcA(h, msg, wParam, lParam);
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    OrvaStartHeadless(800, 600);
    OrvaLoadProgramResources();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "ProcessPageHost";
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    m_hHost = CreateWindowExA(0, "ProcessPageHost", "Host", WS_POPUP | WS_VISIBLE, 20, 20, 500, 300, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_hHost);
    g_nChanges = 0;
  }
  void TearDown() override
  {
    if (m_pPage && m_pPage->m_hWnd) m_pPage->DestroyWindow();
    m_pPage.reset();
    DestroyWindow(m_hHost);
    OrvaRunUntilIdle();
  }
  template <class P>
  P* MakePage(int nRate, int nChannels = 2)
  {
    auto* pPage = new P(CWnd::FromHandle(m_hHost));
    m_pPage.reset(pPage);
    pPage->SetFormatInfo(PcmFormat(nChannels, nRate));
    EXPECT_TRUE(pPage->CreateModeless(CWnd::FromHandle(m_hHost)));
    pPage->ShowWindow(SW_SHOW);
    OrvaRunUntilIdle();
    return pPage;
  }
  HWND Item(int nID) { return GetDlgItem(m_pPage->m_hWnd, nID); }
  std::string Text(int nID)
  {
    char buf[64] = "";
    GetWindowTextA(Item(nID), buf, sizeof buf);
    return buf;
  }
  // The user pastes a text over the whole of an edit (or of a combo's edit).
  void Paste(int nID, const char* text)
  {
    SendMessageA(Item(nID), WM_SETTEXT, 0, LPARAM(text));
    if (nID == 1031)
      SendMessageA(m_pPage->m_hWnd, WM_COMMAND, MAKEWPARAM(nID, CBN_EDITCHANGE), LPARAM(Item(nID)));
    OrvaRunUntilIdle();
  }
  // The user replaces the text of an edit (or of a combo's edit) key by key.
  void Type(int nID, const char* text)
  {
    HWND h = Item(nID);
    char cls[32] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (std::string(cls) == "ComboBox") h = GetWindow(h, GW_CHILD) ? GetWindow(h, GW_CHILD) : h;
    OrvaClick(OrvaClientCenter(h).x, OrvaClientCenter(h).y);
    OrvaPressKey(VK_END);
    for (int i = 0; i < 16; ++i) OrvaPressKey(VK_BACK);
    OrvaType(text);
    OrvaRunUntilIdle();
  }
  // The user picks an item of a drop-down list with the keys.
  void Choose(int nID, int nIndex)
  {
    SetFocus(Item(nID));
    OrvaPressKey(VK_HOME);
    for (int i = 0; i < nIndex; ++i) OrvaPressKey(VK_DOWN);
    OrvaRunUntilIdle();
  }
  // The user clicks the upper or the lower arrow of an up-down control.
  void Arrow(int nID, bool bUpper)
  {
    RECT rc;
    GetWindowRect(Item(nID), &rc);
    OrvaClick((rc.left + rc.right) / 2, bUpper ? rc.top + 2 : rc.bottom - 3);
    OrvaRunUntilIdle();
  }
  bool Enabled(int nID) { return IsWindowEnabled(Item(nID)) != FALSE; }
  bool Visible(int nID) { return IsWindowVisible(Item(nID)) != FALSE; }
  // Saves the screen (the page over its host) for a look at the layout.
  void SaveScreen(const char* name)
  {
    OrvaRunUntilIdle();
    OrvaSaveScreen((::testing::TempDir() + name).c_str());
  }
  // Red text pixels shown in the control.
  bool ShowsRed(int nID)
  {
    OrvaRunUntilIdle();
    RECT rc;
    GetWindowRect(Item(nID), &rc);
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        DWORD c = OrvaScreenPixel(x, y);
        if (((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) return true;
      }
    return false;
  }
  HWND m_hHost = nullptr;
  std::unique_ptr<CProcessPage> m_pPage;
};

}  // namespace proc_test
