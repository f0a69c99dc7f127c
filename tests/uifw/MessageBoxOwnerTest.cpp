#include "UiTestSupport.h"
#include "ui/MessageBoxes.h"

namespace {

// Serves the first idle turn of a box it owns: notes whether it was usable meanwhile and
// presses OK.
class CBoxOwner : public CRecordingParent {
 public:
  HWND m_hBox = nullptr;
  BOOL m_bEnabledMeanwhile = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_ENTERIDLE && !m_hBox) {
      m_hBox = (HWND)lParam;
      m_bEnabledMeanwhile = ::IsWindowEnabled(m_hWnd);
      ::PostMessageA(m_hBox, WM_COMMAND, IDOK, 0);
      return 0;
    }
    return CRecordingParent::WindowProc(message, wParam, lParam);
  }
};

// Closes a box that no owner serves, so that a fault fails the test instead of hanging it.
void CALLBACK CloseStrayBox(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostMessageA(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
}

class MessageBoxOwnerTest : public UiTest {};

TEST_F(MessageBoxOwnerTest, BoxIsOwnedByTheActiveWindowWhichIsDisabledMeanwhile)
{
  CBoxOwner owner;
  ASSERT_TRUE(owner.CreateAt(100, 80, 400, 300));
  owner.SetActiveWindow();
  OrvaRunUntilIdle();
  ASSERT_EQ(::GetActiveWindow(), owner.m_hWnd);
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 3000, CloseStrayBox);
  EXPECT_EQ(ErrorBox("Bad."), IDOK);
  ::KillTimer(nullptr, nTimer);
  EXPECT_TRUE(owner.m_hBox);
  EXPECT_FALSE(owner.m_bEnabledMeanwhile);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
