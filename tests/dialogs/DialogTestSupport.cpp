/*
 * Runs scripted steps inside modal dialogs, whose loops block the test that opened them. A test
 * queues closures in the static s_steps and then opens the dialog; when that loop goes idle, the
 * owner window gets WM_ENTERIDLE and OwnerProc runs the next closure with the dialog's handle. The
 * queue outlives the fixture objects, so SetUp empties it and creates the owner before a test adds
 * steps.
 */
#include "tests/dialogs/DialogTestSupport.h"

void OrvaRegisterResources_test();

std::vector<std::function<void(HWND)>> DialogTest::s_steps;
size_t DialogTest::s_next = 0;

namespace {

// A program's own control class made from a template: a level meter.
LRESULT CALLBACK MeterProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    RECT bar = {rc.left + 2, rc.top + 3, rc.left + (rc.right - rc.left) * 2 / 3, rc.bottom - 3};
    HBRUSH green = CreateSolidBrush(RGB(0, 192, 0));
    FillRect(hdc, &bar, green);
    DeleteObject(green);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void DialogTest::SetUp()
{
  OrvaStartHeadless(1024, 768);
  // Window classes last for the whole process, so they are registered once, while the queue and
  // owner are renewed per test.
  static bool once = false;
  if (!once) {
    once = true;
    OrvaRegisterResources_test();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MeterProc;
    wc.lpszClassName = "TestMeter";
    RegisterClassA(&wc);
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "TestOwner";
    wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
    RegisterClassA(&wc);
  }
  s_steps.clear();
  s_next = 0;
  m_hOwner = CreateWindowExA(0, "TestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 740,
                             nullptr, nullptr, nullptr, nullptr);
  OrvaRunUntilIdle();
}

void DialogTest::TearDown()
{
  if (HasFailure()) {
    std::string name =
      std::string("failed-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    OrvaSaveScreen(name.c_str());
  }
  if (IsWindow(m_hOwner)) DestroyWindow(m_hOwner);
  OrvaRunUntilIdle();
}

LRESULT CALLBACK DialogTest::OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ENTERIDLE) {
    HWND hDlg = (HWND)lParam;
    // The index moves on before the step runs, so a step that starts another modal loop gets the
    // following step.
    if (s_next < s_steps.size())
      s_steps[s_next++](hDlg);
    else
      EndDialog(hDlg, -2);
    return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

std::string DialogTest::Text(HWND h)
{
  char buf[512] = "";
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

int DialogTest::FocusId(HWND hDlg)
{
  // Climbs to the direct child of hDlg, so an edit inside a combo reports the combo's id.
  HWND f = GetFocus();
  while (f && GetParent(f) != hDlg) f = GetParent(f);
  return f ? GetDlgCtrlID(f) : 0;
}

void DialogTest::AltKey(UINT vk)
{
  OrvaInjectKey(VK_MENU, TRUE);
  OrvaInjectKey(vk, TRUE);
  OrvaInjectKey(vk, FALSE);
  OrvaInjectKey(VK_MENU, FALSE);
}
