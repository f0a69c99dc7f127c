// A headless screen for each test; a failing test leaves a PNG of the screen in the test's temporary
// folder. Test windows of the class "TestWnd" log what they receive.
#pragma once

#include "platform/base/ResourceFormats.h"
#include "platform/user/Automation.h"
#include "platform/user/Display.h"
#include "platform/user/WindowHooks.h"
#include "platform/user/WinUser.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A window of the class TestWnd (its procedure logs and calls DefWindowProc).
  static HWND MakeWindow(LPCSTR text, DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr,
                         UINT id = 0, DWORD exStyle = 0);
  static std::vector<LoggedMessage>& Log();
  static std::vector<LoggedMessage> LogOf(HWND hwnd, UINT message);
  // Index of the first logged message, -1 when none.
  static int FirstIndex(HWND hwnd, UINT message);
};

// An in-memory dialog template: a visible modal frame with a caption, in 8-point "MS Sans Serif",
// cx by cy dialog units, no items yet.
OrvaDialogTemplate TemplateDialog(int cx, int cy, const char* caption);
// The classic 8-point "MS Sans Serif" the dialogs and menus use.
HFONT ClassicFont();

// An item of an in-memory dialog template: a child of the given window class, visible, with its
// text given as a string and its place in dialog units.
OrvaDialogItem TemplateItem(const char* cls, const char* text, DWORD style, int id, int x, int y, int cx,
                            int cy, DWORD exStyle = 0);

// Registers the test classes: "TestWnd" (CS_DBLCLKS) and "TestWndNoDbl".
void RegisterTestClasses();
LRESULT CALLBACK TestWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
