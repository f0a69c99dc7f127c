// Command routing through the frame: the active child first, then the command targets handed to the
// application, then the frame; every menu command reaches a handler or is greyed.
#include "ShellTestSupport.h"

#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Menu.h"
#include "windows/WaveWnd.h"

#include <set>

namespace {

// Records what the handlers of a command say about its item.
class CProbeCmdUI : public CCmdUI {
 public:
  explicit CProbeCmdUI(UINT nID) { m_nID = nID; }
  void Enable(BOOL bOn) override
  {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetText(LPCSTR) override {}
  BOOL m_bEnabled = TRUE;
};

BOOL IsEnabled(CCmdTarget* pTarget, UINT nID)
{
  CProbeCmdUI ui(nID);
  ui.DoUpdate(pTarget, TRUE);
  return ui.m_bEnabled;
}

// A command no menu carries and only the test's target handles.
const UINT kTargetCommand = 32700;

class CTestTarget : public CCmdTarget {
 public:
  int m_nCompare = 0;
  int m_nCut = 0;
  afx_msg void OnCompare() { ++m_nCompare; }
  afx_msg void OnCut() { ++m_nCut; }
  afx_msg void OnUpdateCompare(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestTarget, CCmdTarget)
ON_COMMAND(kTargetCommand, OnCompare)
ON_UPDATE_COMMAND_UI(kTargetCommand, OnUpdateCompare)
ON_COMMAND(ID_CHART_CUT, OnCut)
END_MESSAGE_MAP()

void CollectCommands(CMenu* pMenu, std::set<UINT>& ids)
{
  for (int i = 0; pMenu && i < pMenu->GetMenuItemCount(); ++i) {
    if (CMenu* pSub = pMenu->GetSubMenu(i))
      CollectCommands(pSub, ids);
    else if (UINT id = pMenu->GetMenuItemID(i); id != 0 && id != UINT(-1))
      ids.insert(id);
  }
}

}  // namespace

TEST_F(ShellTest, CommandTargetsComeAfterTheActiveChildAndBeforeTheFrame)
{
  WriteWav(Path("a.wav"), 1, 5000);
  ASSERT_TRUE(Start({Path("a.wav")}));
  CMainFrame* pFrame = Frame();
  EXPECT_FALSE(IsEnabled(pFrame, kTargetCommand));  // no target offers it: greyed

  CTestTarget target;
  app.AddCommandTarget(&target);
  EXPECT_TRUE(IsEnabled(pFrame, kTargetCommand));
  pFrame->SendMessage(WM_COMMAND, kTargetCommand, 0);
  EXPECT_EQ(target.m_nCompare, 1);

  // The wave window handles Cut before the target could.
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(10, 19, Redraw::yes);
  pFrame->SendMessage(WM_COMMAND, ID_CHART_CUT, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(pWave->GetLength(), 4990);
  EXPECT_EQ(target.m_nCut, 0);
}

// Every command of the frame's and the wave window's menus is either greyed or reaches a handler:
// the frame's menu with no chart open, then all three menus with a wave window holding a block.
TEST_F(ShellTest, EveryMenuCommandReachesAHandlerOrIsGreyed)
{
  WriteWav(Path("a.wav"), 2, 5000);
  ASSERT_TRUE(Start({}));
  CMainFrame* pFrame = Frame();
  auto checkMenus = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      CMenu menu;
      ASSERT_TRUE(menu.LoadMenu(name)) << name;
      std::set<UINT> ids;
      CollectCommands(&menu, ids);
      EXPECT_GT(ids.size(), 5u) << name;
      for (UINT id : ids) {
        if (!IsEnabled(pFrame, id)) continue;
        AFX_CMDHANDLERINFO info{};
        EXPECT_TRUE(pFrame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << name << " command " << id;
      }
    }
  };
  ASSERT_EQ(pFrame->GetActiveChart(), nullptr);
  checkMenus({"MENU_INIT"});

  ASSERT_NE(pFrame->OpenFile(Path("a.wav").c_str(), FALSE), nullptr);
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(10, 19, Redraw::yes);
  checkMenus({"MENU_INIT", "MENU_WAVE", "MENU_FLOATINGWAVE"});
}
