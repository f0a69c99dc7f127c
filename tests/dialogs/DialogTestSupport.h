// The fixture of the dialog tests: a headless screen, the test resources, an owner window whose
// WM_ENTERIDLE runs the next scripted step each time a modal loop has nothing left to do.
#pragma once

#include "platform/afxwin/CommonControls.h"
#include "platform/afxwin/Controls.h"
#include "platform/afxwin/Dialog.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WindowHooks.h"
#include "tests/dialogs/data/test_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a step: it gets the dialog (or message box) whose loop went idle. When the steps run out,
  // the dialog is ended with -2 so that a test never hangs.
  void Then(std::function<void(HWND hDlg)> step) { s_steps.push_back(std::move(step)); }

  static std::string Text(HWND h);
  static int FocusId(HWND hDlg);  // the id of the dialog item holding the focus (or its parent item)
  static void AltKey(UINT vk);
  static POINT Center(HWND hDlg, int nID) { return OrvaClientCenter(GetDlgItem(hDlg, nID)); }

  HWND m_hOwner = nullptr;

 private:
  static LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  static std::vector<std::function<void(HWND)>> s_steps;
  static size_t s_next;
};
