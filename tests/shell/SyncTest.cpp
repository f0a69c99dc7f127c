// View synchronisation through the real program: two wave windows, keys and commands in one, the
// Synchronization dialog's choices, time sync and the numbered markers.
#include "ShellTestSupport.h"

#include "shell/SynchronizationDlg.h"
#include "tests/support/DialogScript.h"
#include "windows/ChartInfoDlg.h"
#include "windows/MarkersDlg.h"
#include "windows/WaveWnd.h"

namespace {

void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

int ScrollPos(CWnd* pWnd)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(pWnd->m_hWnd, SB_HORZ, &si);
  return si.nPos;
}

class SyncTest : public ShellTest {
 protected:
  // Two stereo takes open, the first one active.
  void OpenTwo(int nRateA = 22050, int nRateB = 22050, int nFrames = 200000)
  {
    auto square = [](int f, int c) { return int16_t((c ? 9000 : 20000) * ((f / 40) % 2 ? 1 : -1)); };
    WriteWav(Path("a.wav"), 2, 16, nRateA, nFrames, square);
    WriteWav(Path("b.wav"), 2, 16, nRateB, nFrames, square);
    ASSERT_TRUE(Start({Path("a.wav")}));
    a = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
    b = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("b.wav").c_str(), FALSE));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Frame()->MDIActivate(a);
    OrvaRunUntilIdle();
    ASSERT_EQ(Frame()->GetActiveChart(), a);
  }
  // The dialog answered: the radio clicked and, under Custom, the feature boxes set.
  void RunDialog(int nRadio, std::vector<int> checked = {})
  {
    CDialogScript script;
    script.Then(IDD_SYNCHRONIZATION, [&](HWND hDlg) {
      if (::testing::Test::HasFailure()) OrvaSaveScreen("marks-sync-dialog.png");
      CDialogScript::Press(hDlg, nRadio);
      for (int i = 0; i < SYNC_FEATURE_ROWS; ++i) {
        int id = g_syncRows[i].nControl;
        CDialogScript::SetCheck(hDlg, id, std::find(checked.begin(), checked.end(), id) != checked.end());
      }
      CDialogScript::Press(hDlg, IDOK);
    });
    Command(Frame(), ID_SYNC_DIALOG);
    EXPECT_TRUE(script.Finished());
  }
  CWaveWnd* a = nullptr;
  CWaveWnd* b = nullptr;
};

}  // namespace

TEST_F(SyncTest, FullSyncMovesTheOtherWindowWithKeysPagesAndChannelCommands)
{
  OpenTwo();
  struct {
    const char* name;
    std::function<void()> act;
  } steps[] = {
    {"Right", [] { OrvaPressKey(VK_RIGHT); }},
    {"Ctrl+Right", [] { OrvaPressKey(VK_RIGHT, FALSE, TRUE); }},
    {"Page Up", [] { OrvaPressKey(VK_PRIOR); }},
    {"Ctrl+Page Up", [] { OrvaPressKey(VK_PRIOR, FALSE, TRUE); }},
    {"End", [] { OrvaPressKey(VK_END); }},
    {"Page Down", [] { OrvaPressKey(VK_NEXT); }},
    {"Home", [] { OrvaPressKey(VK_HOME); }},
    {"Alt+Right",
     [] {
       OrvaInjectKey(VK_MENU, TRUE);
       OrvaPressKey(VK_RIGHT);
       OrvaInjectKey(VK_MENU, FALSE);
     }},
    {"Resolution 1000", [this] { Command(Frame(), ID_CHART_RES_1000); }},
  };
  for (auto& s : steps) {
    int nCursor = a->GetCursor(), nRes = a->GetResolution();
    s.act();
    OrvaRunUntilIdle();
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(a->GetCursor() != nCursor || a->GetResolution() != nRes);
    // The other window's cursor is snapped to its column (End puts the cursor on the last sample).
    EXPECT_EQ(b->GetCursor() / a->GetResolution(), a->GetCursor() / a->GetResolution());
    EXPECT_EQ(b->GetResolution(), a->GetResolution());
    EXPECT_EQ(b->GetFirstVisible(), a->GetFirstVisible());
    EXPECT_EQ(ScrollPos(b), ScrollPos(a));
  }
  // The vertical zoom and the centre value of the view.
  OrvaPressKey(VK_UP);
  OrvaPressKey(VK_UP);
  OrvaRunUntilIdle();
  EXPECT_EQ(a->GetVerticalZoom(), 4);
  EXPECT_EQ(b->GetVerticalZoom(), 4);
  EXPECT_EQ(b->GetCenterValue(), a->GetCenterValue());

  // A block made with Shift+Right is copied; a Ctrl+click (selecting nothing) clears the other's.
  Command(Frame(), ID_CHART_RES_1);
  OrvaPressKey(VK_RIGHT, TRUE);
  OrvaPressKey(VK_RIGHT, TRUE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(a->HasBlock());
  EXPECT_TRUE(b->HasBlock());
  EXPECT_EQ(b->GetBlockStart(), a->GetBlockStart());
  EXPECT_EQ(b->GetBlockEnd(), a->GetBlockEnd());
  POINT p{400, 150};
  a->ClientToScreen(&p);
  OrvaInjectKey(VK_CONTROL, TRUE);
  OrvaClick(p.x, p.y);
  OrvaInjectKey(VK_CONTROL, FALSE);
  OrvaRunUntilIdle();
  EXPECT_FALSE(a->HasBlock());
  EXPECT_FALSE(b->HasBlock());
  EXPECT_EQ(b->GetCursor(), a->GetCursor());

  Command(Frame(), ID_CHART_INFO);
  EXPECT_FALSE(a->IsInfoBarShown());
  EXPECT_FALSE(b->IsInfoBarShown());
  EXPECT_FALSE(::IsWindowVisible(b->GetInfoBar()->m_hWnd));
  Command(Frame(), ID_VIEW_RIGHT_CHANNEL);
  EXPECT_EQ(a->GetChannelView(), 1);
  EXPECT_EQ(b->GetChannelView(), 1);
  Command(Frame(), ID_VIEW_LEFT_CHANNEL);
  EXPECT_EQ(b->GetChannelView(), 2);
}

TEST_F(SyncTest, DialogChoosesWhatIsCopied)
{
  OpenTwo();
  // Under Full every feature box is greyed.
  {
    CDialogScript script;
    std::vector<BOOL> enabled;
    script.Then(IDD_SYNCHRONIZATION, [&](HWND hDlg) {
      EXPECT_EQ(::IsDlgButtonChecked(hDlg, IDC_SYNC_FULL), UINT(BST_CHECKED));
      for (int i = 0; i < SYNC_FEATURE_ROWS; ++i)
        enabled.push_back(::IsWindowEnabled(::GetDlgItem(hDlg, g_syncRows[i].nControl)));
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(Frame(), ID_SYNC_DIALOG);
    EXPECT_EQ(enabled, std::vector<BOOL>(SYNC_FEATURE_ROWS, FALSE));
    EXPECT_EQ(Frame()->m_wSyncFlags, 0x8000);
  }

  // Custom with the cursor only: the cursor is copied, the resolution is not.
  RunDialog(IDC_SYNC_CUSTOM, {104});
  EXPECT_EQ(Frame()->m_wSyncFlags, 0x0001);
  OrvaPressKey(VK_PRIOR);
  OrvaPressKey(VK_RIGHT);
  OrvaRunUntilIdle();
  EXPECT_EQ(a->GetResolution(), 2);
  EXPECT_EQ(b->GetResolution(), 1);
  EXPECT_EQ(a->GetCursor(), 2);
  EXPECT_EQ(b->GetCursor(), 2);
  // Command 502 adds the resolution to the custom set and copies it at once.
  Command(Frame(), ID_SYNC_FIRST + 1);
  EXPECT_EQ(Frame()->m_wSyncFlags, 0x0003);
  EXPECT_TRUE(Frame()->IsSyncEnabled(1));
  EXPECT_EQ(b->GetResolution(), 2);
  Command(Frame(), ID_SYNC_FIRST + 1);
  EXPECT_EQ(Frame()->m_wSyncFlags, 0x0001);

  // None: nothing is copied; the boxes are greyed and keep the custom bits for later.
  RunDialog(IDC_SYNC_NONE, {109});
  EXPECT_EQ(Frame()->m_wSyncFlags, 0x4000 | 0x0001);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_PRIOR);
  OrvaRunUntilIdle();
  EXPECT_EQ(a->GetCursor(), 4);
  EXPECT_EQ(a->GetResolution(), 4);
  EXPECT_EQ(b->GetCursor(), 2);
  EXPECT_EQ(b->GetResolution(), 2);
  Command(Frame(), ID_VIEW_RIGHT_CHANNEL);
  EXPECT_EQ(b->GetChannelView(), 0);

  // The dialog shows the kept bits, greyed under None.
  CDialogScript script;
  script.Then(IDD_SYNCHRONIZATION, [](HWND hDlg) {
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, IDC_SYNC_NONE), UINT(BST_CHECKED));
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, 104), UINT(BST_CHECKED));
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, 105), UINT(BST_UNCHECKED));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, 104)));
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(Frame(), ID_SYNC_DIALOG);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(Frame()->m_wSyncFlags, 0x4001);
}

TEST_F(SyncTest, TimeSyncCarriesTheCursorByTime)
{
  OpenTwo(44100, 22050);
  Frame()->m_bTimeSync = TRUE;
  a->SetCursor(44100, CursorMove::all);
  OrvaRunUntilIdle();
  EXPECT_EQ(b->GetCursor(), 22050);
  a->SetCursor(44101, CursorMove::all);
  OrvaRunUntilIdle();
  EXPECT_EQ(b->GetCursor(), 22050);

  // A page to the right on the first window's bar: the middles of both views show the same time.
  CRect client;
  a->GetClientRect(&client);
  a->ClientToScreen(&client);
  const int bar = ::GetSystemMetrics(SM_CYHSCROLL);
  const int nFirstBefore = a->GetFirstVisible();
  OrvaClick(client.right - 3 * bar, client.bottom + bar / 2);
  OrvaRunUntilIdle();
  ASSERT_GT(a->GetFirstVisible(), nFirstBefore);
  const double middleA = a->GetFirstVisible() + double(a->GetVisibleWidth() / 2) * a->GetResolution();
  const int expected = int(middleA / 2 - double(b->GetVisibleWidth() / 2) * b->GetResolution());
  EXPECT_NEAR(b->GetFirstVisible(), expected, b->GetResolution());
}

TEST_F(SyncTest, NumberedMarkersFollowIncludingOneAtTheFirstSample)
{
  OpenTwo();
  Command(Frame(), ID_SET_REMOVE_MARKERS);
  HWND hDlg = OrvaFindDialog(IDD_NUMBERED_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  CDialogScript::Press(hDlg, IDC_MARKER_SET);  // number 1 at the cursor, sample 0
  OrvaRunUntilIdle();
  a->SetCursor(900, CursorMove::all);
  OrvaRunFor(::GetDoubleClickTime() + 20);
  CDialogScript::Press(hDlg, IDC_MARKER_SET);
  OrvaRunUntilIdle();
  EXPECT_EQ(a->GetNumberedMarkers(), (std::vector<int>{0, 900}));
  EXPECT_EQ(b->GetNumberedMarkers(), (std::vector<int>{0, 900}));
  CDialogScript::SetText(hDlg, IDC_MARKER_NUMBER, "1");
  OrvaRunUntilIdle();
  CDialogScript::Press(hDlg, IDC_MARKER_REMOVE);
  OrvaRunUntilIdle();
  EXPECT_EQ(b->GetNumberedMarkers(), (std::vector<int>{-1, 900}));
  CDialogScript::Press(hDlg, IDOK);
  OrvaRunUntilIdle();
}

TEST_F(SyncTest, WindowOpenedUnderResolutionSyncTakesTheViewInsteadOfFitting)
{
  auto silence = [](int, int) { return int16_t(0); };
  WriteWav(Path("long.wav"), 1, 16, 22050, 200000, silence);
  WriteWav(Path("short.wav"), 1, 16, 22050, 30000, silence);
  ASSERT_TRUE(Start());
  Frame()->m_nDefaultResolution = 0;  // fit each new window
  CChartWnd* pLong = Frame()->OpenFile(Path("long.wav").c_str(), FALSE);
  ASSERT_NE(pLong, nullptr);
  OrvaRunUntilIdle();
  const int nFit = pLong->GetResolution();
  EXPECT_GT(nFit, 100);
  CChartWnd* pShort = Frame()->OpenFile(Path("short.wav").c_str(), FALSE);
  ASSERT_NE(pShort, nullptr);
  OrvaRunUntilIdle();
  EXPECT_EQ(pShort->GetResolution(), nFit);
  EXPECT_EQ(pLong->GetResolution(), nFit);
}
