// A host window for the parameter pages, as the processing dialogs embed them: it counts the
// change notices it is posted, makes a page on its template as its child, and the helpers act on
// the page as a user would and read what the screen shows.
#pragma once

#include "ProcessorTestSupport.h"

#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "processors/ProcessPage.h"
#include "resources/ProgramResources.h"

#include <memory>
#include <string>

namespace proc_test {

// Change notices the host was posted.
extern int g_nChanges;

class PageHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the page on its template as a child of the host, for a stereo input at the rate.
  template <class P, class... Args>
  P* MakePage(int nRate, Args... args)
  {
    return MakePageFor<P>(PcmFormat(2, nRate), args...);
  }
  template <class P, class... Args>
  P* MakePageFor(WAVEFORMATEX format, Args... args)
  {
    auto* pPage = new P(args..., CWnd::FromHandle(m_hHost));
    EXPECT_TRUE(ShowPage(pPage, format));
    OrvaRunUntilIdle();
    return pPage;
  }
  // Takes the page, gives it the input format and shows it on its template as a child of the
  // host; FALSE when the window could not be made.
  BOOL ShowPage(CProcessPage* pPage, WAVEFORMATEX format);
  void ClosePage();

  HWND Item(int nID) const { return GetDlgItem(m_pPage->m_hWnd, nID); }
  std::string Text(int nID) const;
  bool Enabled(int nID) const { return IsWindowEnabled(Item(nID)) != FALSE; }
  bool Visible(int nID) const { return IsWindowVisible(Item(nID)) != FALSE; }
  bool Checked(int nID) const { return SendMessageA(Item(nID), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int ComboIndex(int nID) const { return int(SendMessageA(Item(nID), CB_GETCURSEL, 0, 0)); }
  int BarPos(int nID) const { return GetScrollPos(Item(nID), SB_CTL); }

  void Click(int nID);
  // Clicks a drop-down list open and picks an item with the keyboard.
  void Choose(int nID, int nItem);
  // Clicks near the left or right end of a horizontal scroll bar (its arrows).
  void ClickArrow(int nID, bool bRight, int nTimes = 1);
  // The user clicks the upper or the lower arrow of an up-down control.
  void Arrow(int nID, bool bUpper);
  // The user replaces the text of an edit (or of a combo's edit) key by key.
  void Type(int nID, const char* text);
  // The user pastes a text over the whole of an edit (or of a combo's edit).
  void Paste(int nID, const char* text);
  // Red text pixels shown in the control.
  bool ShowsRed(int nID);
  // Notices posted since the last call.
  int TakeNotices();
  // Saves the screen (the page over its host) as the file in the test's temporary folder.
  void SaveScreen(const std::string& file);

  HWND m_hHost = nullptr;
  std::unique_ptr<CProcessPage> m_pPage;
};

}  // namespace proc_test
