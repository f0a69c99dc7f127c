// Shared set-up of the menu tests: resources, a headless screen, the application object, a message
// pump that offers messages to PreTranslateMessage (accelerators), and a script that runs while a
// menu waits for input.
#pragma once

#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/Automation.h"
#include "platform/user/WindowHooks.h"

#include <functional>
#include <gtest/gtest.h>

void OrvaRegisterResources_menus();

namespace menutest {

// Runs the thread's messages through CWinThread::PumpMessage until none is left.
void Pump();
// Called (once per wait) while a menu waits for input; the step counter starts at 0.
void SetMenuScript(std::function<void(int step)> script);
POINT Center(const RECT& rc);
// Clicks the item of an open pop-up.
void ClickPopupItem(HMENU hMenu, int nPos);

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace menutest
