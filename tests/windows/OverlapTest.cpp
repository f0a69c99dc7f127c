// A chart under a dialog: repainting the chart leaves the dialog's pixels alone.
#include "WindowsTestSupport.h"

#include "platform/user/CommDlg.h"
#include "platform/user/Dialog.h"

namespace {

// Carries state between the test body and the window procedure, which has no context argument of
// its own. The test sets hChart before the dialog opens; RepaintUnderDialog fills in the rest.
struct OverlapCheck {
  HWND hChart = nullptr;
  HWND hDialog = nullptr;
  // Stays -1 until a comparison has run, so a dialog that never idled can be told from one with 0
  // changed pixels.
  int nChanged = -1;
  RECT rcShared = {};
};
OverlapCheck g_check;

// Reads the screen row by row with right and bottom excluded: a 3 by 2 rectangle gives 6 values,
// an empty one gives none.
std::vector<DWORD> Pixels(const RECT& rc)
{
  std::vector<DWORD> v;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) v.push_back(OrvaScreenPixel(x, y));
  return v;
}

WNDPROC g_frameProc = nullptr;

// Inside the Open dialog's loop: repaints the chart beneath it, then closes the dialog.
void RepaintUnderDialog(HWND hWnd)
{
  if (g_check.nChanged < 0) {
    g_check.hDialog = ::GetAncestor(hWnd, GA_ROOT);
    RECT rcDialog, rcChart;
    ::GetWindowRect(g_check.hDialog, &rcDialog);
    ::GetWindowRect(g_check.hChart, &rcChart);
    ::IntersectRect(&g_check.rcShared, &rcDialog, &rcChart);
    std::vector<DWORD> before = Pixels(g_check.rcShared);
    ::InvalidateRect(g_check.hChart, nullptr, TRUE);
    ::RedrawWindow(g_check.hChart, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    std::vector<DWORD> after = Pixels(g_check.rcShared);
    g_check.nChanged = 0;
    // Each differing pixel adds 1. Both vectors cover the same rectangle, so their lengths match.
    for (size_t i = 0; i < before.size(); ++i) g_check.nChanged += before[i] != after[i];
  }
  // Outside the if, so a dialog that idles again after the measurement still gets an Escape and
  // the modal call can return.
  OrvaPressKey(VK_ESCAPE);
}

LRESULT CALLBACK FrameIdleProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // WM_ENTERIDLE also arrives for menus; only with MSGF_DIALOGBOX is lParam the dialog's handle.
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) RepaintUnderDialog(HWND(lParam));
  return CallWindowProcA(g_frameProc, hWnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(WindowsTest, ChartRepaintLeavesTheDialogAboveItAlone)
{
  std::string a = Path("a.wav");
  WriteWav(a, 1, 16, 8000, 40000, [](int f, int) { return (f * 37) % 20000 - 10000; });
  CWaveWnd* pChart = Open(a, 900, 500);
  ASSERT_NE(pChart, nullptr);
  g_check = OverlapCheck{};
  g_check.hChart = pChart->m_hWnd;
  char file[1024] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = frame->m_hWnd;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST;
  ORVA_FILE_DIALOG_PROC oldDialog = OrvaSetFileDialogProc(OrvaFileDialogWindow);
  // The frame owns the dialog and so receives its WM_ENTERIDLE. The hook must be in place before
  // the modal call below and come off after it.
  g_frameProc = WNDPROC(::SetWindowLongPtrA(frame->m_hWnd, GWLP_WNDPROC, LONG_PTR(FrameIdleProc)));
  ::GetOpenFileNameA(&ofn);
  ::SetWindowLongPtrA(frame->m_hWnd, GWLP_WNDPROC, LONG_PTR(g_frameProc));
  OrvaSetFileDialogProc(oldDialog);
  ASSERT_GE(g_check.nChanged, 0) << "the Open dialog did not wait for input";
  // An empty overlap would compare no pixels and leave nChanged at 0, passing the next check
  // without testing anything.
  EXPECT_FALSE(::IsRectEmpty(&g_check.rcShared)) << "the dialog does not cover the chart";
  EXPECT_EQ(g_check.nChanged, 0) << "pixels of the dialog painted over by the chart";
}

TEST_F(WindowsTest, ClosingAChartLeavesTheOthersDrawingWithTheSmallFont)
{
  std::string a = Path("a.wav"), b = Path("b.wav");
  WriteWav(a, 1, 16, 8000, 4000, [](int f, int) { return (f % 200) * 100 - 10000; });
  WriteWav(b, 2, 16, 8000, 4000, [](int f, int c) { return c ? f : -f; });
  CWaveWnd* pA = Open(a, 400, 200);
  ASSERT_NE(pA, nullptr);
  CWaveWnd* pB = CWaveWnd::OpenWindow(b.c_str(), nullptr, frame, CRect(420, 0, 900, 300));
  ASSERT_NE(pB, nullptr);
  OrvaRunUntilIdle();
  // With pB already active, closing pA does not change the activation, which could alter pB's
  // caption and spoil the comparison.
  ASSERT_EQ(frame->MDIGetActive(), pB);
  // The whole window drawn again, as after any change.
  auto picture = [&] {
    pB->RedrawWindow(nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    OrvaRunUntilIdle();
    CRect r;
    pB->GetWindowRect(&r);
    return Pixels(r);
  };
  std::vector<DWORD> before = picture();
  // Copied before the close, because pA may not be usable afterwards.
  HWND hA = pA->m_hWnd;
  ::SendMessageA(hA, WM_CLOSE, 0, 0);
  OrvaRunUntilIdle();
  ASSERT_FALSE(::IsWindow(hA));
  EXPECT_EQ(picture(), before) << "labels and info bar drawn in another font";
}
