// Opening a file under Full synchronisation leaves the windows already open where they stand:
// File > Open of the active window's own file under another spelling, and File > New.
#include "ProgramTestSupport.h"

#include "windows/GoToDlg.h"

using namespace program_test;

namespace {

class OpeningKeepsViewsTest : public ProgramTest {};

int ScrollPos(CWnd* pWnd)
{
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(pWnd->m_hWnd, SB_HORZ, &si);
  return si.nPos;
}

}  // namespace

TEST_F(OpeningKeepsViewsTest, OpeningMovesNoOtherWindow)
{
  StartEmpty();
  std::filesystem::create_directories(dir / "dir");
  auto tone = [](int f, int) { return int16_t(8000 * ((f / 50) % 2 ? 1 : -1)); };
  WriteWav(Path("a.wav"), 1, 16, 22050, 22050 * 20, tone);
  WriteWav(Path("b.wav"), 1, 16, 22050, 22050 * 20, tone);
  CWaveWnd* a = Open(Path("a.wav"));
  CWaveWnd* b = Open(Path("b.wav"));
  ASSERT_TRUE(a && b);
  ClickCaption(b);
  ASSERT_EQ(Active(), b);
  const HWND hA = a->m_hWnd;

  struct Case {
    const char* name;
    std::function<void(COrvaCommonDialogScript&)> act;
  } cases[] = {
    {"File > Open of the active file as dir/../b.wav",
     [this](COrvaCommonDialogScript& dialogs) {
       dialogs.Answer(dir.string(), {"dir/../b.wav"});
       ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
     }},
    {"File > New",
     [this](COrvaCommonDialogScript& dialogs) {
       dialogs.Answer(dir.string(), {"fresh.wav"});
       ChooseCommand(ID_FILE_NEW, FALSE, FALSE);
     }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // G, 8: the active window's cursor goes to 8 s, and Full synchronisation takes the other along.
    CDialogScript go;
    go.Then(IDD_GOTO, [](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_GOTO_TEXT, "8");
      CDialogScript::Press(hDlg, IDOK);
    });
    Keys({'G'});
    ASSERT_TRUE(go.Finished());
    ASSERT_EQ(Active()->GetCursor(), 8 * 22050);
    ASSERT_EQ(a->GetCursor(), 8 * 22050);
    const int nFirst = a->GetFirstVisible(), nPos = ScrollPos(a);
    ASSERT_GT(nFirst, 0);

    COrvaCommonDialogScript dialogs;
    const size_t nCharts = Frame()->GetCharts().size();
    c.act(dialogs);
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    ASSERT_TRUE(::IsWindow(hA));
    EXPECT_EQ(Frame()->GetCharts().size(), nCharts + (std::string(c.name) == "File > New" ? 1 : 0));
    EXPECT_EQ(a->GetCursor(), 8 * 22050);
    EXPECT_EQ(a->GetFirstVisible(), nFirst);
    EXPECT_EQ(ScrollPos(a), nPos);
    // The window that was reopened shows its file from the start again; the others keep theirs.
    for (CChartWnd* p : Frame()->GetCharts())
      if (p != a && p != Active()) {
        EXPECT_EQ(p->GetCursor(), 8 * 22050) << (LPCSTR)p->GetPathName();
      }
    ClickCaption(a);
  }
}
