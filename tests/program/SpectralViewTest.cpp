// The Spectral view stays open and bound while the user goes on with the program: with two files
// open it is opened from its menu, then further menu commands run, each of which reaches the tool
// through the frame's notifications.
#include "ProgramTestSupport.h"

#include "platform/user/MessageBox.h"
#include "resources/resource.h"

using namespace program_test;

namespace {

class SpectralViewTest : public ProgramTest {
 protected:
  HWND ToolWindow()
  {
    HWND hTool = nullptr;
    ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND h, LPARAM l) -> BOOL {
        if (OrvaDialogTemplateId(h) != 279) return TRUE;
        *reinterpret_cast<HWND*>(l) = h;
        return FALSE;
      },
      LPARAM(&hTool));
    return hTool;
  }
  static std::string Caption(HWND h)
  {
    char text[256] = "";
    ::GetWindowTextA(h, text, sizeof text);
    return text;
  }
};

TEST_F(SpectralViewTest, StaysUsableWhileLaterMenuCommandsRearrangeTheWindows)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 44100);
  WriteWav(Path("B.WAV"), 1, 44100);
  CWaveWnd* a = Open(Path("A.WAV"));
  CWaveWnd* b = Open(Path("B.WAV"));
  ASSERT_TRUE(a && b);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(b);
  ASSERT_EQ(Active(), b);
  COrvaMessageBoxScript boxes;
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));

  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool && ::IsWindowVisible(hTool));
  EXPECT_EQ(Caption(hTool), "Spectral View: B.WAV");

  // Each of these resizes the charts, which tells the tool of a cursor change while it works.
  for (UINT nID : {UINT(ID_OPTIONS_COLORS), UINT(ID_WINDOW_CASCADE_ALL), UINT(ID_FILE_INFO),
                   UINT(ID_WINDOW_TILE_ROWS), UINT(ID_OPTIONS_COLORS)}) {
    SCOPED_TRACE(nID);
    ClickCaption(nID == ID_FILE_INFO ? a : b);
    EXPECT_GE(ChooseCommand(nID), 0);
    ASSERT_TRUE(::IsWindow(hTool));
  }
  EXPECT_EQ(Caption(hTool), "Spectral View: B.WAV");
  // It follows the window made active.
  ClickCaption(a);
  EXPECT_EQ(Caption(hTool), "Spectral View: A.WAV");
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

// Closes the tool by its Cancel from a timer: the timer comes due while the tool binds a newly
// activated window and dispatches the waiting messages.
HWND g_hClosingTool = nullptr;
void CALLBACK CancelTool(HWND, UINT, UINT_PTR nTimer, DWORD)
{
  ::KillTimer(nullptr, nTimer);
  if (::IsWindow(g_hClosingTool)) ::SendMessageA(g_hClosingTool, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(SpectralViewTest, ClosedWhileItBindsANewlyActiveWindow)
{
  StartEmpty();
  WriteWav(Path("A.WAV"), 1, 44100);
  WriteWav(Path("B.WAV"), 1, 44100);
  CWaveWnd* a = Open(Path("A.WAV"));
  CWaveWnd* b = Open(Path("B.WAV"));
  ASSERT_TRUE(a && b);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(b);
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  g_hClosingTool = ToolWindow();
  ASSERT_TRUE(g_hClosingTool);
  ::SetTimer(nullptr, 0, 0, &CancelTool);
  ClickCaption(a);
  EXPECT_FALSE(::IsWindow(g_hClosingTool));
  EXPECT_EQ(Active(), a);
  // The program goes on: the tool opens again on A.
  ASSERT_GE(ChooseCommand(40070, FALSE, FALSE), 0);
  HWND hTool = ToolWindow();
  ASSERT_TRUE(hTool);
  EXPECT_EQ(Caption(hTool), "Spectral View: A.WAV");
}

}  // namespace
