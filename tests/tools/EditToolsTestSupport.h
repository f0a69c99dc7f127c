// The real program with the tool commands linked, for the editing tools' tests: samples of a file,
// clicks on a tool's controls and the tool found by its class.
#pragma once

#include "shell/OrvaModelessDialog.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tools/CrossfadeCutDialog.h"
#include "tools/SmartCutDialog.h"
#include "tools/SmartMuteDlg.h"
#include "tools/ToolCommands.h"
#include "windows/WaveWnd.h"

#include <cmath>

class EditToolsTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetToolCommands());
    // The tools' settings live for the run of the program: each test starts from the first run's.
    CSmartCutDialog::s_nPrecision = 2;
    CSmartCutDialog::s_nChannel = 0;
    CSmartCutDialog::s_bCompact = FALSE;
    CSmartMuteDlg::s_nFadeTime = 0;
    CSmartMuteDlg::s_nChannel = 0;
    CSmartMuteDlg::s_bCompact = FALSE;
    CCrossfadeCutDialog::s_nFadeTime = 10;
    CCrossfadeCutDialog::s_bCompact = FALSE;
  }
  CWaveWnd* StartOn(const std::string& path)
  {
    if (!Start({path})) return nullptr;
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
  }
  // The 16-bit samples of a canonical file, channels interleaved.
  static std::vector<int16_t> Samples(const std::string& path)
  {
    std::vector<uint8_t> data = DataOf(path);
    std::vector<int16_t> s(data.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(data[2 * i] | data[2 * i + 1] << 8);
    return s;
  }
  // The open tool of that class (NULL when none).
  CWnd* Tool(const CRuntimeClass* pClass) { return Frame()->FindModeless(pClass); }
  void Press(CWnd* pTool, int nID)
  {
    ASSERT_TRUE(pTool && pTool->m_hWnd);
    // A click on the tool's empty corner first: two quick clicks on one button make a double click.
    RECT r;
    ::GetWindowRect(pTool->m_hWnd, &r);
    OrvaClick(r.right - 3, r.bottom - 3);
    CDialogScript::Press(pTool->m_hWnd, nID);
    OrvaRunUntilIdle();
  }
  // The screen as a picture, when ORVA_PNG_DIR names a folder for them.
  static void Picture(const char* name)
  {
    if (const char* png = std::getenv("ORVA_PNG_DIR"))
      OrvaSaveScreen((std::string(png) + "/" + name).c_str());
  }
  void Undo()
  {
    Frame()->SendMessage(WM_COMMAND, ID_CHART_UNDO, 0);
    OrvaRunUntilIdle();
  }
};
