// The Hardware info dialog: what it shows and the devices and folder it hands back.
#include "ShellTestSupport.h"

#include "platform/mm/WaveApi.h"
#include "shell/HardwareInfoDlg.h"

#include <functional>
#include <map>

namespace {

// DoModal does not return until the dialog closes, so whatever must happen while it is open is
// stored here and run from the timer callback.
std::function<void(HWND)> g_onOpen;

// Ticks before the dialog is visible return with the timer still running, so the next one tries
// again. The timer is killed before the handler is called, so the handler runs once per dialog.
void CALLBACK DriveHardwareInfo(HWND, UINT, UINT_PTR nID, DWORD)
{
  HWND hDlg = OrvaFindWindow(nullptr, nullptr, "Hardware info");
  if (!hDlg || !IsWindowVisible(hDlg)) return;
  KillTimer(nullptr, nID);
  g_onOpen(hDlg);
}

std::string ItemText(HWND hDlg, int nID)
{
  char text[256] = "";
  GetDlgItemTextA(hDlg, nID, text, sizeof text);
  return text;
}

std::string ComboText(HWND hDlg, int nID, int nIndex)
{
  char text[256] = "";
  SendDlgItemMessageA(hDlg, nID, CB_GETLBTEXT, WPARAM(nIndex), LPARAM(text));
  return text;
}

}  // namespace

TEST_F(ShellTest, HardwareInfoShowsTheFactsAndHandsBackTheDevices)
{
  ASSERT_TRUE(Start({}));
  ASSERT_GT(waveOutGetNumDevs(), 0u);
  struct {
    UINT nButton;
    int nPlaySelection, nRecordSelection;
    int nPlay, nRecord;  // afterwards
  } cases[] = {
    {IDOK, 0, 1, -1, 0},      // "Wave mapper" stores -1
    {IDCANCEL, 0, 0, 0, -1},  // Cancel changes nothing
  };
  for (auto& c : cases) {
    // Entry 0 of each list is the mapper (-1) and entry n is device n - 1. These start values
    // therefore show as entries 1 and 0, and the OK case swaps both.
    int nPlay = 0, nRecord = -1;
    CString strFolder = "/tmp/orva/";
    std::map<int, std::string> shown;
    // -2 is neither a list index nor CB_ERR (-1), so it remains only if the handler never ran.
    int nPlayShown = -2, nRecordShown = -2, nPlayCount = 0;
    std::string mapper;
    g_onOpen = [&](HWND hDlg) {
      for (int nID : {1001, 1002, 1003, 1004}) shown[nID] = ItemText(hDlg, nID);
      nPlayShown = int(SendDlgItemMessageA(hDlg, IDC_HARDWARE_PLAY, CB_GETCURSEL, 0, 0));
      nRecordShown = int(SendDlgItemMessageA(hDlg, IDC_HARDWARE_RECORD, CB_GETCURSEL, 0, 0));
      nPlayCount = int(SendDlgItemMessageA(hDlg, IDC_HARDWARE_PLAY, CB_GETCOUNT, 0, 0));
      mapper = ComboText(hDlg, IDC_HARDWARE_PLAY, 0);
      if (c.nButton == IDOK) OrvaSaveScreen((::testing::TempDir() + "shell_hardware_info.png").c_str());
      SendDlgItemMessageA(hDlg, IDC_HARDWARE_PLAY, CB_SETCURSEL, WPARAM(c.nPlaySelection), 0);
      SendDlgItemMessageA(hDlg, IDC_HARDWARE_RECORD, CB_SETCURSEL, WPARAM(c.nRecordSelection), 0);
      // Posted, not sent: the button is handled after this handler has returned.
      PostMessageA(hDlg, WM_COMMAND, c.nButton, 0);
    };
    // Must be set before DoModal blocks.
    SetTimer(nullptr, 0, 1, DriveHardwareInfo);
    // The byte count is 3 MB plus half a MB, shown as 3.5 with leading blanks.
    CHardwareInfoDlg dialog(Frame(), "/:", "1234.5 MB", LONGLONG(3) * 1048576 + 524288, &nPlay, &nRecord,
                            strFolder);
    EXPECT_EQ(dialog.DoModal(), INT_PTR(c.nButton));
    EXPECT_EQ(shown[1001], "/:");
    EXPECT_EQ(shown[1002], "1234.5 MB");
    EXPECT_EQ(shown[1003], "   3.5 MB");
    EXPECT_EQ(shown[1004], "/tmp/orva/");
    EXPECT_EQ(mapper, "Wave mapper");
    EXPECT_EQ(nPlayCount, int(waveOutGetNumDevs()) + 1);
    EXPECT_EQ(nPlayShown, 1);    // device 0
    EXPECT_EQ(nRecordShown, 0);  // the wave mapper
    EXPECT_EQ(nPlay, c.nPlay);
    EXPECT_EQ(nRecord, c.nRecord);
    EXPECT_STREQ(strFolder, "/tmp/orva/");
  }
}
