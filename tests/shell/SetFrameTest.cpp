// Set/Remove frame: the two frames laid out around the cursor, Set storing their common part as the
// window's analysis frame, the arrows, Remove, and the refusals for short files.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "tests/support/DialogScript.h"
#include "windows/SetFrameDlg.h"
#include "windows/WaveWnd.h"

namespace {

class SetFrameTest : public ShellTest {
 protected:
  CWaveWnd* OpenSeconds(const char* name, int nSeconds)
  {
    WriteWav(Path(name), 2, nSeconds * 22050);
    return dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path(name).c_str(), FALSE));
  }
  // A click on a control of the dialog; clicks in turn land 6 pixels apart, so that two on one
  // button are two presses rather than a double click.
  void Press(int nID)
  {
    HWND hCtl = ::GetDlgItem(OrvaFindDialog(IDD_SET_FRAME), nID);
    ASSERT_NE(hCtl, nullptr);
    POINT pt = OrvaClientCenter(hCtl);
    OrvaClick(pt.x + (m_bShift ? 6 : 0), pt.y);
    m_bShift = !m_bShift;
    OrvaRunUntilIdle();
  }
  BOOL m_bShift = FALSE;
  static void Command(CWaveWnd* pWnd)
  {
    pWnd->SendMessage(WM_COMMAND, ID_SET_REMOVE_FRAME, 0);
    OrvaRunUntilIdle();
  }
  std::pair<int, int> Analysis(CWaveWnd* pWnd) { return {pWnd->GetAnalysisFirst(), pWnd->GetAnalysisLast()}; }
};

}  // namespace

TEST(SetFrameLayout, FramesAroundTheCursor)
{
  struct Case {
    int nRate;
    float fTime;
    int nFile, nCursor;
    float fOverlap;
    int L, V, nViewStart, A, B;
    BOOL bUsable;
  };
  const Case cases[] = {
    // 1 s at 44.1 kHz: frames overlapping by half a frame, their union centred on the cursor.
    {44100, 1.0f, 441000, 200000, 0.5f, 44100, 176400, 111800, 166925, 188975, TRUE},
    // The cursor at 0: the upper frame at 0, the lower one (1 - r) L later.
    {44100, 1.0f, 441000, 0, 0.5f, 44100, 176400, 0, 0, 22050, TRUE},
    // Near the end the pair keeps inside the file.
    {22050, 1.0f, 176400, 176000, 0.5f, 22050, 88200, 88200, 143325, 154350, TRUE},
    // 2 s frames: a 7-s file is viewed whole; a 5-s file is shorter than three frames.
    {22050, 2.0f, 7 * 22050, 80000, 0.5f, 44100, 7 * 22050, 0, 46925, 68975, TRUE},
    {22050, 2.0f, 5 * 22050, 50000, 0.5f, 44100, 5 * 22050, 0, 16925, 38975, FALSE},
    // A negative overlap (frames apart) is kept.
    {22050, 1.0f, 441000, 200000, -0.5f, 22050, 88200, 155900, 172438, 205513, TRUE},
    // 10000 s at 96 kHz: 4L is beyond 32 bits before the file lowers it.
    {96000, 10000.0f, 1000000, 500000, 0.5f, 960000000, 1000000, 0, 0, 0, FALSE},
  };
  for (const Case& c : cases) {
    CSetFrameDlg::Layout l = CSetFrameDlg::ComputeLayout(c.nRate, c.fTime, c.nFile, c.nCursor, c.fOverlap);
    EXPECT_EQ(l.nLength, c.L) << c.nCursor;
    EXPECT_EQ(l.nView, c.V) << c.nCursor;
    EXPECT_EQ(l.bUsable, c.bUsable) << c.nCursor;
    if (!c.bUsable) continue;
    EXPECT_EQ(l.nViewStart, c.nViewStart) << c.nCursor;
    EXPECT_EQ(l.nFirst, c.A) << c.nCursor;
    EXPECT_EQ(l.nSecond, c.B) << c.nCursor;
  }
}

TEST_F(SetFrameTest, SetStoresTheCommonPartAroundTheCursor)
{
  ASSERT_TRUE(Start());
  Frame()->m_fLocalPlayTime = 1.0f;
  CWaveWnd* pWnd = OpenSeconds("long.wav", 8);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetCursor(80000, CursorMove::redraw | CursorMove::ensureVisible);
  Command(pWnd);
  HWND hDlg = OrvaFindDialog(IDD_SET_FRAME);
  ASSERT_NE(hDlg, nullptr);
  // Greyed in the window's menu while the dialog is open.
  CMenu menu;
  menu.Attach(pWnd->GetSharedMenu());
  pWnd->UpdateMenu(&menu);
  EXPECT_TRUE(menu.GetMenuState(ID_SET_REMOVE_FRAME, MF_BYCOMMAND) & MF_GRAYED);
  menu.Detach();

  // Each view shows the cursor's yellow line (V = 88200 from 80000 - 44100) and its frame in blue.
  for (int nView : {IDC_FRAME_UPPER_VIEW, IDC_FRAME_LOWER_VIEW}) {
    RECT rc;
    ::GetWindowRect(::GetDlgItem(hDlg, nView), &rc);
    ::InflateRect(&rc, -1, -1);
    const int w = rc.right - rc.left;
    const int x = rc.left + int(double(w) * 44100 / 88200) - 1;
    int nYellow = 0;
    for (int y = rc.top; y < rc.bottom; ++y) nYellow += OrvaScreenPixel(x, y) == 0xFFFF00u;
    EXPECT_GT(nYellow, (rc.bottom - rc.top) / 2) << nView;
    const int nStart = nView == IDC_FRAME_UPPER_VIEW ? 63463 : 74488;
    const int xFrame = rc.left + int(double(w) * (nStart + 1000 - 35900) / 88200);
    EXPECT_EQ(OrvaScreenPixel(xFrame, (rc.top + rc.bottom) / 2), 0x0000FFu) << nView;
  }

  // L = 22050: A = 80000 - 16537, B = A + 11025; the common part runs from B to A + L.
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(74488, 85513));

  // The upper frame one step (V / 40) left: the common part shrinks from its end.
  Press(IDC_FRAME_UPPER_LEFT);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(74488, 85513 - 2205));

  // The upper frame right of the lower one: the common part starts at the upper frame.
  for (int i = 0; i < 8; ++i) Press(IDC_FRAME_UPPER_RIGHT);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(63463 - 2205 + 8 * 2205, 74488 + 22050));

  Press(IDC_FRAME_REMOVE);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(-1, -1));

  // Frames apart: Set clears the frame, and Center keeps them apart.
  for (int i = 0; i < 13; ++i) Press(IDC_FRAME_LOWER_LEFT);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(-1, -1));
  Press(IDC_FRAME_CENTER);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(-1, -1));

  // A click in a view moves the window's cursor there, and the views follow it.
  {
    HWND hView = ::GetDlgItem(hDlg, IDC_FRAME_LOWER_VIEW);
    RECT rc;
    ::GetWindowRect(hView, &rc);
    const int x = rc.left + (rc.right - rc.left) / 4;
    OrvaClick(x, (rc.top + rc.bottom) / 2);
    OrvaRunUntilIdle();
    const int nExpected = 35900 + int(LONGLONG(x - rc.left + 1) * 88200 / (rc.right - rc.left));
    EXPECT_EQ(pWnd->GetCursor(), nExpected);
    ::InflateRect(&rc, -1, -1);
    const int xLine = rc.left + int(double(rc.right - rc.left) * (nExpected - 35900) / 88200) - 1;
    EXPECT_EQ(OrvaScreenPixel(xLine, rc.top + 1), 0xFFFF00u);
  }

  // Close ends the dialog.
  Press(IDCANCEL);
  EXPECT_EQ(OrvaFindDialog(IDD_SET_FRAME), nullptr);
  EXPECT_EQ(CSetFrameDlg::GetOpen(), nullptr);
}

TEST_F(SetFrameTest, ArrowsStopAtTheEdgesOfTheView)
{
  ASSERT_TRUE(Start());
  Frame()->m_fLocalPlayTime = 1.0f;
  CWaveWnd* pWnd = OpenSeconds("long.wav", 8);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetCursor(80000, CursorMove::redraw | CursorMove::ensureVisible);
  Command(pWnd);
  // The view runs from 35900 for 88200 frames; a frame of 22050 ends at its end at most.
  for (int i = 0; i < 45; ++i) {
    Press(IDC_FRAME_UPPER_RIGHT);
    Press(IDC_FRAME_LOWER_RIGHT);
  }
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(102050, 124100));
  for (int i = 0; i < 45; ++i) Press(IDC_FRAME_LOWER_LEFT);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(-1, -1));
  for (int i = 0; i < 45; ++i) Press(IDC_FRAME_UPPER_LEFT);
  Press(IDC_FRAME_SET);
  EXPECT_EQ(Analysis(pWnd), std::make_pair(35900, 57950));
}

TEST_F(SetFrameTest, ShortFilesAreRefused)
{
  ASSERT_TRUE(Start());
  Frame()->m_fLocalPlayTime = 2.0f;
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDOK);
  CWaveWnd* pShort = OpenSeconds("three.wav", 3);
  Command(pShort);
  EXPECT_EQ(boxes.LastText(), "Cannot set frame - the file is too short.");
  EXPECT_EQ(OrvaFindDialog(IDD_SET_FRAME), nullptr);

  // Five seconds pass the command but hold fewer than three frames: the dialog is disabled.
  CWaveWnd* pFive = OpenSeconds("five.wav", 5);
  Command(pFive);
  HWND hDlg = OrvaFindDialog(IDD_SET_FRAME);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_FRAME_SET)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDCANCEL)));
  // Another window activated becomes the dialog's target.
  CWaveWnd* pLong = OpenSeconds("seven.wav", 7);
  OrvaRunUntilIdle();
  EXPECT_EQ(CSetFrameDlg::GetOpen()->GetTarget(), pLong);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_FRAME_SET)));
  // Closing the frame takes the dialog along.
  Frame()->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(CSetFrameDlg::GetOpen(), nullptr);
}
