// The markers and frame dialogs serve the active wave window: with two files open, what is set in the
// dialog lands in the window the user last activated, and the other keeps its own.
#include "ProgramTestSupport.h"

#include "windows/MarkersDlg.h"
#include "windows/SetFrameDlg.h"

using namespace program_test;

namespace {

class ToolsFollowActiveWindowTest : public ProgramTest {
 protected:
  // A click in a chart at that share of its width (the cursor goes there); returns the cursor.
  int ClickChart(CWaveWnd* pWnd, double fShare)
  {
    RECT rc;
    ::GetClientRect(pWnd->m_hWnd, &rc);
    POINT p{LONG(rc.right * fShare), rc.bottom / 2};
    ::ClientToScreen(pWnd->m_hWnd, &p);
    OrvaClick(p.x, p.y);
    Pump();
    return pWnd->GetCursor();
  }
  // A click on a dialog button; successive clicks land 6 pixels apart, so that two on one button are
  // two presses rather than a double click.
  void Press(HWND hDlg, int nID)
  {
    HWND hCtl = ::GetDlgItem(hDlg, nID);
    ASSERT_NE(hCtl, nullptr);
    POINT pt = OrvaClientCenter(hCtl);
    OrvaClick(pt.x + (m_bShift ? 6 : 0), pt.y);
    m_bShift = !m_bShift;
    Pump();
  }
  static std::string Text(HWND hDlg, int nID)
  {
    char text[64] = "";
    ::GetDlgItemTextA(hDlg, nID, text, sizeof text);
    return text;
  }
  BOOL m_bShift = FALSE;
};

TEST_F(ToolsFollowActiveWindowTest, NumberedMarkersGoToTheActiveWindow)
{
  StartEmpty();
  // Nothing is copied between the windows (Window > Synchronization, None).
  Frame()->m_wSyncFlags = 0x4000;
  auto [pFirst, pSecond] = OpenTwo(2, 100000);
  ASSERT_TRUE(pFirst && pSecond);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pFirst);
  const int nFirstMark = ClickChart(pFirst, 0.3);
  ChooseCommand(ID_SET_REMOVE_MARKERS, FALSE, FALSE);
  HWND hDlg = OrvaFindDialog(IDD_NUMBERED_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  // Neither markers command is offered again while the dialog is open.
  EXPECT_TRUE(ChooseCommand(ID_SET_REMOVE_CLICK_MARKERS, TRUE) & MF_GRAYED);
  Press(hDlg, IDC_MARKER_SET);
  EXPECT_EQ(pFirst->GetNumberedMarkers(), std::vector<int>{nFirstMark});
  EXPECT_EQ(Text(hDlg, IDC_MARKER_NUMBER), "2");

  // The second window activated: the dialog offers its first free number and sets its markers.
  ClickCaption(pSecond);
  EXPECT_EQ(Text(hDlg, IDC_MARKER_NUMBER), "1");
  const int nSecondMark = ClickChart(pSecond, 0.6);
  EXPECT_EQ(Text(hDlg, IDC_MARKER_POSITION), std::string(pSecond->FormatTime(nSecondMark)));
  Press(hDlg, IDC_MARKER_SET);
  const int nThirdMark = ClickChart(pSecond, 0.2);
  Press(hDlg, IDC_MARKER_SET);
  EXPECT_EQ(pSecond->GetNumberedMarkers(), (std::vector<int>{nSecondMark, nThirdMark}));
  EXPECT_EQ(pFirst->GetNumberedMarkers(), std::vector<int>{nFirstMark});

  // Back in the first window its own list counts on; "." there finds only its own marker.
  ClickCaption(pFirst);
  EXPECT_EQ(Text(hDlg, IDC_MARKER_NUMBER), "2");
  ClickChart(pFirst, 0.1);
  OrvaType(".");
  Pump();
  EXPECT_EQ(pFirst->GetCursor(), nFirstMark);
  Press(hDlg, IDOK);
  EXPECT_EQ(CMarkersDlg::GetOpen(), nullptr);
}

TEST_F(ToolsFollowActiveWindowTest, FrameIsSetInTheActiveWindowAroundItsCursor)
{
  StartEmpty();
  Frame()->m_fLocalPlayTime = 1.0f;
  // Nothing is copied between the windows (Window > Synchronization, None).
  Frame()->m_wSyncFlags = 0x4000;
  // Eight seconds at 22050 Hz: L = 22050, V = 88200, the frames overlap by 11025 frames at first.
  auto [pFirst, pSecond] = OpenTwo(2, 8 * 22050);
  ASSERT_TRUE(pFirst && pSecond);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  for (CWaveWnd* pWnd : {pFirst, pSecond}) {
    ClickCaption(pWnd);
    const auto items = ContextMenu(pWnd);
    const auto fit =
      std::find_if(items.begin(), items.end(), [](auto& i) { return i.first == ID_CHART_FIT_TO_SIZE; });
    ASSERT_NE(fit, items.end());
    ContextMenu(pWnd, int(fit - items.begin()));
  }
  ClickCaption(pFirst);
  const int nFirst = ClickChart(pFirst, 0.4);
  ChooseCommand(ID_SET_REMOVE_FRAME, FALSE, FALSE);
  HWND hDlg = OrvaFindDialog(IDD_SET_FRAME);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_TRUE(ChooseCommand(ID_SET_REMOVE_FRAME, TRUE) & MF_GRAYED);
  Press(hDlg, IDC_FRAME_SET);
  // The common part of A = cursor - 16537 and B = A + 11025, each 22050 long.
  EXPECT_EQ(pFirst->GetAnalysisFirst(), nFirst - 5512);
  EXPECT_EQ(pFirst->GetAnalysisLast(), nFirst + 5513);

  // The upper frame one step (V / 40 = 2205) left, then the second window: the first cursor move
  // there lays the pair out around the new cursor with the overlap the user set.
  Press(hDlg, IDC_FRAME_UPPER_LEFT);
  ClickCaption(pSecond);
  const int nSecond = ClickChart(pSecond, 0.7);
  ASSERT_GT(nSecond, nFirst + 22050);
  Press(hDlg, IDC_FRAME_SET);
  const float r = float(22050 - 2205 - 11025) / 22050;
  const int A = nSecond - int((1 - r / 2) * 22050);
  EXPECT_EQ(pSecond->GetAnalysisFirst(), A + int((1 - r) * 22050));
  EXPECT_EQ(pSecond->GetAnalysisLast(), A + 22050);
  EXPECT_EQ(pFirst->GetAnalysisFirst(), nFirst - 5512);

  // Remove clears only the active window's frame.
  Press(hDlg, IDC_FRAME_REMOVE);
  EXPECT_EQ(pSecond->GetAnalysisFirst(), -1);
  EXPECT_EQ(pSecond->GetAnalysisLast(), -1);
  EXPECT_EQ(pFirst->GetAnalysisLast(), nFirst + 5513);
  Keys({VK_ESCAPE});
  EXPECT_EQ(CSetFrameDlg::GetOpen(), nullptr);
}

}  // namespace
