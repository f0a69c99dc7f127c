// Steps of Restore > Real-time that the program tests share.
#pragma once

#include "dialogs/plugins/RealTimeDlg.h"
#include "platform/user/Controls.h"

namespace program_test {

// Places of the tools in the "Current tool" list ("None" comes first).
enum RealTimeTool {
  kDeClickTool = 1,
  kDeHissTool = 2,
  kDeNoiseTool = 3,
  kDeHum = 4,
  kLowPass = 5,
  kBandStop = 8,
  kNotch = 9,
  kEqualizer = 10,
  kResampler = 11,
  kTrimLength = 12,
  kCDFormat = 14
};

// From a file into a file (the source window's file into result.wav beside it) through the tool
// at nTool of the "Current tool" list ("None" comes first), chosen as a user chooses it.
inline void ChooseFileToFileTool(HWND hDlg, int nTool)
{
  for (int nID : {IDC_RT_IN_FILE, IDC_RT_OUT_FILE}) ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
  ::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_SETCURSEL, nTool, 0);
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_RT_TOOL, CBN_SELCHANGE),
                 LPARAM(::GetDlgItem(hDlg, IDC_RT_TOOL)));
}

}  // namespace program_test
