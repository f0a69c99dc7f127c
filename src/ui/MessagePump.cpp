#include "ui/MessagePump.h"

void RepostQuit(const MSG& msg)
{
  PostQuitMessage(int(msg.wParam));
}

void PumpMessages()
{
  MSG msg;
  int nCount = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      RepostQuit(msg);
      return;
    }
    if (msg.message == WM_PAINT) {
      UpdateWindow(msg.hwnd);
    } else {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (++nCount > 1000) return;
  }
}

void PumpDialogMessages(HWND hDlg)
{
  MSG msg;
  while (PeekMessageA(&msg, hDlg, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  HWND hItem = GetDlgItem(hDlg, 1);
  if (hItem)
    while (PeekMessageA(&msg, hItem, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}
