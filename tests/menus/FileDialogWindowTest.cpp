// The Open dialog's window: the folder's entries, moving between folders, and the answer.
#include "MenuTestSupport.h"
#include "platform/user/CommDlg.h"
#include "platform/user/Controls.h"
#include "platform/user/Dialog.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace menutest;

namespace {

std::function<void(HWND hDlg, int step)> g_onIdle;
int g_idleStep = 0;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && g_onIdle) g_onIdle((HWND)lParam, g_idleStep++);
  return DefWindowProcA(h, msg, wParam, lParam);
}

std::string ListItem(HWND hDlg, int i)
{
  char text[256] = "";
  SendDlgItemMessageA(hDlg, 1120, LB_GETTEXT, WPARAM(i), (LPARAM)text);
  return text;
}

TEST_F(MenuTest, OpenDialogWindowListsFoldersAndMatchingFilesAndAnswers)
{
  std::string folder = ::testing::TempDir() + "orva_open_window";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/sub");
  for (const char* name : {"a.wav", "b.WAV", "notes.txt"})
    std::fclose(std::fopen((folder + "/" + name).c_str(), "wb"));
  folder = std::filesystem::canonical(folder).string();

  WNDCLASSA wc = {0,       OwnerProc,      0, 0, nullptr, nullptr, nullptr, (HBRUSH)(COLOR_BTNFACE + 1),
                  nullptr, "OrvaOpenOwner"};
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "OrvaOpenOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700,
                               500, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  std::vector<std::string> entries;
  std::string png = ::testing::TempDir() + "menus_open_dialog.png";
  std::string folderShown;
  g_idleStep = 0;
  g_onIdle = [&](HWND hDlg, int step) {
    if (step == 0) {
      int n = int(SendDlgItemMessageA(hDlg, 1120, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) entries.push_back(ListItem(hDlg, i));
      OrvaSaveScreen(png.c_str());
      SetDlgItemTextA(hDlg, 1152, "sub");  // a folder: the dialog goes there
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 1) {
      char text[512] = "";
      GetDlgItemTextA(hDlg, 1088, text, sizeof text);
      folderShown = text;
      SetDlgItemTextA(hDlg, 1152, "..");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else if (step == 2) {
      SetDlgItemTextA(hDlg, 1152, "a");
      PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    } else {
      PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    }
  };
  ORVA_FILE_DIALOG_PROC old = OrvaSetFileDialogProc(OrvaFileDialogWindow);
  char file[260] = "";
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = "Wave files (*.WAV)\0*.wav\0All files (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrDefExt = "wav";
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  BOOL ok = GetOpenFileNameA(&ofn);
  OrvaSetFileDialogProc(old);
  g_onIdle = nullptr;
  DestroyWindow(owner);
  std::filesystem::remove_all(folder);
  std::printf("screen: %s\n", png.c_str());

  EXPECT_EQ((std::vector<std::string>{"[..]", "[sub]", "a.wav", "b.WAV"}), entries)
    << "folders first, then the files the filter matches without regard to case";
  EXPECT_EQ(folder + "/sub", folderShown);
  ASSERT_TRUE(ok);
  EXPECT_EQ(folder + "/a.wav", std::string(file));
  EXPECT_EQ(1u, ofn.nFilterIndex);
}

}  // namespace
