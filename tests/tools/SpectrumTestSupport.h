// The real program with the tools' commands linked, and tone files for the spectrum tools.
#pragma once

#include "tests/shell/ShellTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tools/ToolCommands.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <functional>

constexpr double kPi = 3.14159265358979323846;

class ToolsTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetToolCommands());
  }
  CWaveWnd* StartOn(const std::string& path)
  {
    if (!Start({path})) return nullptr;
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
  }
  // A click in the wave window's chart at a visible frame.
  static void ClickAtFrame(CWaveWnd* pWave, int nFrame)
  {
    if (!pWave->IsSampleVisible(nFrame)) {
      pWave->SetResolution(pWave->GetLength() / std::max(1, pWave->GetChartWidth() - 20) + 1);
      OrvaRunUntilIdle();
    }
    CRect rc;
    pWave->GetClientRect(&rc);
    POINT pt = {pWave->SampleToPixel(nFrame), 40};  // above the tool dialogs, which sit in the middle
    pWave->ClientToScreen(&pt);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
  }
  static void SelectCombo(HWND hDlg, int nID, int nIndex)
  {
    ::SendDlgItemMessageA(hDlg, nID, CB_SETCURSEL, WPARAM(nIndex), 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), LPARAM(::GetDlgItem(hDlg, nID)));
    OrvaRunUntilIdle();
  }
  static void Click(HWND hDlg, int nID)
  {
    ::SendMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0);
    OrvaRunUntilIdle();
  }
};

// With ORVA_PICTURES set to a folder, the screen is kept there under the name given.
inline void SavePicture(const char* name)
{
  if (const char* dir = std::getenv("ORVA_PICTURES")) OrvaSaveScreen((std::string(dir) + "/" + name).c_str());
}

// A 16-bit file whose samples come from a function of the frame and the channel (a double, rounded).
inline void WriteSignal(const std::string& path, int nChannels, int nRate, int nFrames,
                        const std::function<double(int, int)>& f)
{
  WriteWav(path, nChannels, 16, nRate, nFrames, [&](int i, int c) {
    const double v = std::round(f(i, c));
    return int(int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
  });
}
