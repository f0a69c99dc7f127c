// Helpers of the UI framework tests: a headless screen, a parent window that records the messages its
// controls send, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"

struct CRecordedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  double dValue;  // *(double*)lParam of WM_OVERVIEW_CLICK
};

// A top-level window that records the notifications of its children.
class CRecordingParent : public CWnd {
 public:
  BOOL CreateAt(int x, int y, int cx, int cy);
  std::vector<CRecordedMessage> m_messages;
  std::vector<CRecordedMessage> Of(UINT message) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Saves the screen to the build folder when the test failed.
  void SaveScreenOnFailure();
  // A client point of a window in screen coordinates.
  static POINT ToScreen(HWND hWnd, int x, int y);
};

// The pixel of a DC (0x00BBGGRR).
COLORREF PixelOf(HDC hdc, int x, int y);
