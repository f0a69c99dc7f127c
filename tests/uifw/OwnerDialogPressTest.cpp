// The dialog base's owner-drawn buttons: a second press within the double-click time is the click the
// dialog handles, also in a loop that does not offer the messages to the dialog first (as the loops
// that pump during a run or a stream read).
#include "ui/OwnerDialog.h"

#include "UiTestSupport.h"
#include "resources/resource.h"

namespace {

class CPressCountDlg : public COwnerDialog {
 public:
  int m_nPresses = 0;

 protected:
  afx_msg void OnPress() { ++m_nPresses; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPressCountDlg, COwnerDialog)
ON_BN_CLICKED(IDOK, OnPress)
END_MESSAGE_MAP()

class OwnerDialogPressTest : public UiTest {};

TEST_F(OwnerDialogPressTest, TwoQuickPressesAreTwoClicksInAPlainLoop)
{
  CRecordingParent main;
  ASSERT_TRUE(main.CreateAt(100, 80, 600, 400));
  CPressCountDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_PROGRESS, &main, TRUE, FALSE, nullptr));
  dlg.ShowWindow(SW_SHOW);
  OrvaRunUntilIdle();
  const POINT pt = OrvaClientCenter(::GetDlgItem(dlg.m_hWnd, IDOK));
  OrvaClick(pt.x, pt.y);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ(dlg.m_nPresses, 2);
  dlg.DestroyWindow();
}

}  // namespace
