// The editing tools that stay open beside the charts (Smart Cut, Smart Mute, Crossfade cut) while
// the windows they work on close.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"

using namespace program_test;

namespace {

class EditToolsTest : public ProgramTest {};

// Each tool is opened on the maximised middle one of three files; File > Exit then closes the
// windows one by one, and every window shown maximised in turn tells the tools of its view.
TEST_F(EditToolsTest, ToolsOnAClosedWindowOutliveTheProgramsEnd)
{
  for (UINT nTool :
       {UINT(ID_TOOLBOX_CROSSFADE_CUT), UINT(ID_TOOLBOX_SMART_CUT), UINT(ID_TOOLBOX_SMART_MUTE)}) {
    SCOPED_TRACE(nTool);
    StartEmpty();
    std::vector<CWaveWnd*> waves;
    for (const char* name : {"A.WAV", "B.WAV", "C.WAV"}) {
      WriteWav(Path(name), 1, 20000);
      waves.push_back(Open(Path(name)));
      ASSERT_TRUE(waves.back());
    }
    ClickCaption(waves[1]);
    DragBlock(waves[1]);
    ASSERT_TRUE(waves[1]->HasBlock());
    Frame()->MDIMaximize(waves[1]);
    Pump();
    COrvaMessageBoxScript boxes;
    ASSERT_GE(ChooseCommand(nTool, FALSE, FALSE), 0);
    const HWND hFrame = Frame()->m_hWnd;
    ASSERT_GE(ChooseCommand(ID_FILE_EXIT), 0);
    EXPECT_FALSE(::IsWindow(hFrame));
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    OrvaRunUntilIdle();
    DropQuit();
    bStarted = FALSE;
  }
}

}  // namespace
