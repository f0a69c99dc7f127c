// Markers through the real program: the markers dialog sets, goes to and removes markers, "." and
// "," step between them, Alt+arrows step a hundred columns.
#include "ShellTestSupport.h"

#include "tests/support/DialogScript.h"
#include "windows/MarkersDlg.h"
#include "windows/WaveWnd.h"

namespace {

CWaveWnd* ActiveWave(CMainFrame* pFrame)
{
  return dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart());
}

void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

// A click on a dialog button; a second click on the same button waits out the double-click time, as
// two quick clicks on an owner-drawn button are a double click.
void Press(HWND hDlg, int nID)
{
  static HWND hLast = nullptr;
  HWND hButton = ::GetDlgItem(hDlg, nID);
  if (hButton == hLast) OrvaRunFor(::GetDoubleClickTime() + 20);
  hLast = hButton;
  CDialogScript::Press(hDlg, nID);
  OrvaRunUntilIdle();
}

// The menu state of a command in the frame's menu bar as the user finds it on opening the menu.
BOOL IsGreyed(CMainFrame* pFrame, UINT nID)
{
  HMENU hMenu = ::GetMenu(pFrame->m_hWnd);
  pFrame->SendMessage(WM_INITMENU, WPARAM(hMenu), 0);
  return (::GetMenuState(hMenu, nID, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

}  // namespace

TEST_F(ShellTest, MarkersDialogSetsGoesToAndRemovesNumberedMarkers)
{
  WriteWav(Path("take.wav"), 2, 40000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  Command(pFrame, ID_CHART_RES_10);
  EXPECT_FALSE(IsGreyed(pFrame, ID_SET_REMOVE_MARKERS));

  Command(pFrame, ID_SET_REMOVE_MARKERS);
  HWND hDlg = OrvaFindDialog(IDD_NUMBERED_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_TRUE(IsGreyed(pFrame, ID_SET_REMOVE_MARKERS));
  EXPECT_TRUE(IsGreyed(pFrame, ID_SET_REMOVE_CLICK_MARKERS));
  // A second markers dialog is not opened while one is.
  Command(pFrame, ID_SET_REMOVE_CLICK_MARKERS);
  EXPECT_EQ(OrvaFindDialog(IDD_CLICK_MARKERS), nullptr);
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_NUMBER), "1");
  // The Position field follows the cursor while the selected number is unset.
  pWave->SetCursor(1200, CursorMove::all);
  OrvaRunUntilIdle();
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_POSITION), std::string(pWave->FormatTime(1200)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_MARKER_GO_TO)));

  Press(hDlg, IDC_MARKER_SET);
  pWave->SetCursor(3000, CursorMove::all);
  OrvaRunUntilIdle();
  Press(hDlg, IDC_MARKER_SET);
  EXPECT_EQ(pWave->GetNumberedMarkers(), (std::vector<int>{1200, 3000}));
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_NUMBER), "3");
  if (HasFailure()) OrvaSaveScreen("marks-markers-dialog.png");

  // Number 1 selected: its position, in bold, stays while the cursor moves; Go to goes there.
  CDialogScript::SetText(hDlg, IDC_MARKER_NUMBER, "1");
  OrvaRunUntilIdle();
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_POSITION), std::string(pWave->FormatTime(1200)));
  pWave->SetCursor(7000, CursorMove::all);
  OrvaRunUntilIdle();
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_POSITION), std::string(pWave->FormatTime(1200)));
  Press(hDlg, IDC_MARKER_GO_TO);
  EXPECT_EQ(pWave->GetCursor(), 1200);

  // Remove leaves number 2 in place; removing the last one empties the list.
  Press(hDlg, IDC_MARKER_REMOVE);
  EXPECT_EQ(pWave->GetNumberedMarkers(), (std::vector<int>{-1, 3000}));
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_NUMBER), "1");
  CDialogScript::SetText(hDlg, IDC_MARKER_NUMBER, "2");
  OrvaRunUntilIdle();
  Press(hDlg, IDC_MARKER_REMOVE);
  EXPECT_TRUE(pWave->GetNumberedMarkers().empty());

  Press(hDlg, IDOK);
  EXPECT_EQ(OrvaFindDialog(IDD_NUMBERED_MARKERS), nullptr);
  EXPECT_EQ(CMarkersDlg::GetOpen(), nullptr);
  EXPECT_FALSE(IsGreyed(pFrame, ID_SET_REMOVE_CLICK_MARKERS));
}

TEST_F(ShellTest, ClickMarkersDialogSetsAndRemovesWithAmplitudesInTheFilesUnits)
{
  // An 8-bit file: the amplitude shows in its units and the spin stops at 128.
  WriteWav(Path("eight.wav"), 1, 8, 22050, 20000, [](int f, int) { return 128 + (f % 50); });
  ASSERT_TRUE(Start({Path("eight.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  CMarkersDlg::s_nLastAmplitude = 32768;
  pWave->SetCursor(500, CursorMove::all);
  Command(pFrame, ID_SET_REMOVE_CLICK_MARKERS);
  HWND hDlg = OrvaFindDialog(IDD_CLICK_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  HWND hList = ::GetDlgItem(hDlg, IDC_MARKER_LIST);
  EXPECT_EQ(::SendMessageA(hList, CB_GETCOUNT, 0, 0), 8);
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_AMPLITUDE), "128");

  // The spin's lower arrow halves the amplitude, the upper one doubles it up to 128.
  RECT spin;
  ::GetWindowRect(::GetDlgItem(hDlg, IDC_MARKER_SPIN), &spin);
  auto arrow = [&](BOOL bUp) {
    OrvaClick((spin.left + spin.right) / 2, bUp ? spin.top + 2 : spin.bottom - 3);
    OrvaRunUntilIdle();
  };
  arrow(FALSE);
  arrow(FALSE);
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_AMPLITUDE), "32");
  EXPECT_EQ(CMarkersDlg::s_nLastAmplitude, 32 * 256);
  for (int i = 0; i < 4; ++i) arrow(TRUE);
  EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_MARKER_AMPLITUDE), "128");
  EXPECT_EQ(CMarkersDlg::s_nLastAmplitude, 32768);
  arrow(FALSE);

  // Set puts marker A at the cursor with the last amplitude; the list marks A and selects B.
  Press(hDlg, IDC_MARKER_SET);
  EXPECT_EQ(pWave->GetMarker(0, TRUE), 500);
  EXPECT_EQ(pWave->GetMarkerValue(0, TRUE), 64);
  char item[8] = "";
  ::SendMessageA(hList, CB_GETLBTEXT, 0, LPARAM(item));
  EXPECT_EQ(std::string(item), std::string("A\x86"));
  EXPECT_EQ(::SendMessageA(hList, CB_GETCURSEL, 0, 0), 1);
  ::SendMessageA(hList, CB_SHOWDROPDOWN, TRUE, 0);
  OrvaRunUntilIdle();
  if (HasFailure()) OrvaSaveScreen("marks-click-markers-dialog.png");
  ::SendMessageA(hList, CB_SHOWDROPDOWN, FALSE, 0);
  OrvaRunUntilIdle();

  // Remove all asks first.
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  Press(hDlg, IDC_MARKER_REMOVE_ALL);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Are you sure you want to remove all markers?");
  EXPECT_EQ(pWave->GetMarker(0, TRUE), -1);
  EXPECT_EQ(pWave->GetHighestClickMarker(), -1);

  // The dialog goes with the program.
  pFrame->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(CMarkersDlg::GetOpen(), nullptr);
  EXPECT_FALSE(::IsWindow(hDlg));
}

TEST_F(ShellTest, PeriodAndCommaStepBetweenNumberedMarkers)
{
  WriteWav(Path("take.wav"), 1, 40000);
  ASSERT_TRUE(Start({Path("take.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pWave = ActiveWave(pFrame);
  ASSERT_NE(pWave, nullptr);
  Command(pFrame, ID_CHART_RES_10);
  pWave->GetNumberedMarkers() = {5000, 1000, -1, 3000, 1005};
  pWave->SetCursor(0, CursorMove::all);
  OrvaRunUntilIdle();
  // At resolution 10 the cursor snaps to its column: 1005 lies within the column of 1000 and is
  // passed going right; going left the marker under the cursor is not a step.
  struct {
    char key;
    int nCursor;
  } steps[] = {{'.', 1000}, {'.', 3000}, {'>', 5000}, {'.', 5000}, {',', 3000}, {'<', 1000}, {',', 1000}};
  // The keys go through the program's message loop, which translates its accelerators.
  auto pump = [this] {
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
  };
  for (auto& s : steps) {
    OrvaType(std::string(1, s.key).c_str());
    pump();
    EXPECT_EQ(pWave->GetCursor(), s.nCursor) << s.key;
  }

  // Alt+Right and Alt+Left step a hundred columns.
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_LEFT);
  OrvaInjectKey(VK_MENU, FALSE);
  pump();
  EXPECT_EQ(pWave->GetCursor(), 1000 + 1000);
  // Releasing Alt after the arrows does not open the menu bar: the next key still reaches the window.
  OrvaPressKey(VK_RIGHT);
  pump();
  EXPECT_EQ(pWave->GetCursor(), 2000 + 10);
}
