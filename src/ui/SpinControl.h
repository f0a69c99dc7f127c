// The "MicroScroll" spin-button class (two arrows stacked: the upper sends the parent WM_VSCROLL
// SB_LINEUP, the lower SB_LINEDOWN, with the control's handle; held down, the arrow repeats) and
// CSpinControl, the wrapper that attaches to such a window or creates one.
#pragma once

#include "platform/afxwin/Wnd.h"

// Sent by callers after each step (wParam 1); the control takes it as a refresh.
#define WM_MICROSCROLL_REFRESH 0x405

// Registers "MicroScroll" once (the application does it at start-up); TRUE when registered.
BOOL RegisterMicroScrollClass();
void UnregisterMicroScrollClass();

class CSpinControl : public CWnd {
  DECLARE_DYNCREATE(CSpinControl)
 public:
  CSpinControl() = default;
  // Wraps an existing "MicroScroll" window; the destructor lets it go without destroying it.
  explicit CSpinControl(HWND hWnd);
  ~CSpinControl() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL m_bAttached = FALSE;
};
