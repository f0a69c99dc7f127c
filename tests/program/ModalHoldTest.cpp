// While a box or a modal dialog is up it holds the whole program: a modeless tool, a wave window and
// the menu bar clicked meanwhile do nothing, the box stays in front, and afterwards all of them work.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "resources/resource.h"
#include "windows/GoToDlg.h"

#include <cmath>

using namespace program_test;

namespace {

// The frontmost shown top-level window.
HWND FrontWindow()
{
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::IsWindowVisible(h)) return h;
  return nullptr;
}

// The Spectrum tool's window: the top-level window with the Linear and Log buttons.
HWND SpectrumToolWindow()
{
  HWND hFound = nullptr;
  ::EnumThreadWindows(
    ::GetCurrentThreadId(),
    [](HWND h, LPARAM l) -> BOOL {
      if (!::GetDlgItem(h, 1077) || !::GetDlgItem(h, 1078) || !::IsWindowVisible(h)) return TRUE;
      *reinterpret_cast<HWND*>(l) = h;
      return FALSE;
    },
    LPARAM(&hFound));
  return hFound;
}

void ClickAt(HWND hWnd)
{
  const POINT p = OrvaClientCenter(hWnd);
  OrvaClick(p.x, p.y);
}

// The box that ends a run, as the user meets it: input is given while it is up, then what it did is
// read on a later turn of the box's loop and the box is closed with Enter.
struct EndBoxWatch {
  static inline std::function<void()> give;
  static inline HWND hBox = nullptr;
  static inline int nStep = 0;
  static inline HWND hActiveAfter = nullptr, hFrontAfter = nullptr;
  static inline BOOL bDeClickOpened = FALSE;

  static BOOL IsEndBox(HWND h)
  {
    for (HWND c = h ? ::GetWindow(h, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[256] = "";
      ::GetWindowTextA(c, text, sizeof text);
      if (std::string(text).rfind("Processing completed", 0) == 0) return TRUE;
    }
    return FALSE;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    if (nStep == 0) {
      if (!IsEndBox(::GetActiveWindow())) return;
      hBox = ::GetActiveWindow();
      nStep = 1;
      give();
    } else if (nStep == 1) {
      nStep = 2;
      hActiveAfter = ::GetActiveWindow();
      hFrontAfter = FrontWindow();
      bDeClickOpened = OrvaFindDialog(IDD_DECLICK) != nullptr;
      // Whatever came up in front of the box goes first.
      if (hActiveAfter != hBox) {
        if (hActiveAfter) ::PostMessageA(hActiveAfter, WM_COMMAND, IDCANCEL, 0);
        OrvaPressKey(VK_ESCAPE);
        OrvaPressKey(VK_ESCAPE);
      }
    } else if (nStep == 2) {
      nStep = 3;
      if (::IsWindow(hBox)) ::PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    }
  }
};

class ModalHoldTest : public ProgramTest {};

}  // namespace

// Toolbox > Spectrum stays open; Edit > Go to > New position; a click on the tool's Log (or Linear)
// button while the Go to box is up changes nothing and leaves the box in front. Once the box is gone
// the tool takes the click.
TEST_F(ModalHoldTest, AModelessToolTakesNoClickWhileTheGoToBoxIsUp)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  ASSERT_GE(ChooseCommand(ID_TOOLBOX_SPECTRUM, FALSE, FALSE), 0);
  const HWND hTool = SpectrumToolWindow();
  ASSERT_TRUE(hTool);
  ClickCaption(pSecond);
  ASSERT_EQ(Active(), pSecond);
  const int nOther = ::IsDlgButtonChecked(hTool, 1078) ? 1077 : 1078;
  HWND hGoTo = nullptr, hActive = nullptr, hFront = nullptr;
  UINT nChecked = BST_CHECKED;
  CDialogScript script;
  script.Then(IDD_GOTO, [&](HWND hDlg) {
    hGoTo = hDlg;
    ClickAt(::GetDlgItem(hTool, nOther));
    ClickAt(::GetDlgItem(hTool, IDCANCEL));  // Update
    Pump();
    nChecked = ::IsDlgButtonChecked(hTool, nOther);
    hActive = ::GetActiveWindow();
    hFront = FrontWindow();
    ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
  });
  ChooseCommand(ID_CHART_GO_TO, FALSE, FALSE);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(nChecked, UINT(BST_UNCHECKED));
  EXPECT_EQ(hActive, hGoTo);
  EXPECT_EQ(hFront, hGoTo);
  // The box gone, the tool works again.
  ASSERT_TRUE(::IsWindowEnabled(hTool));
  ClickAt(::GetDlgItem(hTool, nOther));
  Pump();
  EXPECT_EQ(::IsDlgButtonChecked(hTool, nOther), UINT(BST_CHECKED));
}

// Restore > DeClick run to its end: while the "Processing completed" box is up, a click on the other
// wave window, a click on the menu bar and F2 (DeClick) do nothing; the box stays in front.
TEST_F(ModalHoldTest, TheBoxThatEndsARunHoldsTheProgram)
{
  StartEmpty();
  for (const char* name : {"FIRST.WAV", "SECOND.WAV"})
    WriteWav(Path(name), 1, 16, 22050, 40000,
             [](int f, int) { return int(std::lround(8000 * std::sin(f * 0.01))); });
  CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
  CWaveWnd* pSecond = Open(Path("SECOND.WAV"));
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pFirst);
  const uint64_t second = HashOf(Path("SECOND.WAV"));
  const HWND hSecond = pSecond->m_hWnd;
  EndBoxWatch::nStep = 0;
  EndBoxWatch::give = [hSecond, hFrame = Frame()->m_hWnd] {
    ClickAt(hSecond);
    RECT rc;
    if (::GetMenuItemRect(hFrame, ::GetMenu(hFrame), 0, &rc))
      OrvaClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    OrvaPressKey(VK_F2);
  };
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &EndBoxWatch::Tick);
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  EXPECT_EQ(ChooseCommand(ID_RESTORE_DECLICK, FALSE, FALSE) & MF_GRAYED, 0);
  for (int i = 0; i < 200 && EndBoxWatch::nStep < 3; ++i) OrvaRunFor(10);
  ::KillTimer(nullptr, nTimer);
  Pump();
  ASSERT_EQ(EndBoxWatch::nStep, 3);
  EXPECT_EQ(EndBoxWatch::hActiveAfter, EndBoxWatch::hBox);
  EXPECT_EQ(EndBoxWatch::hFrontAfter, EndBoxWatch::hBox);
  EXPECT_FALSE(EndBoxWatch::bDeClickOpened);
  EXPECT_FALSE(::IsWindow(EndBoxWatch::hBox));
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
  // The box gone, the frame and its windows take input again.
  EXPECT_TRUE(::IsWindowEnabled(Frame()->m_hWnd));
  ClickCaption(pSecond);
  EXPECT_EQ(Active(), pSecond);
}
