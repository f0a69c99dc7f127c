// Times typed into Edit > Go to (G) as a user writes them: hours, minutes, seconds and a fraction
// of up to three digits.
#include "ProgramTestSupport.h"

#include "windows/GoToDlg.h"

using namespace program_test;

namespace {

class TypedTimesTest : public ProgramTest {};

TEST_F(TypedTimesTest, GoToTakesEachFormOfTime)
{
  StartEmpty();
  WriteWav(Path("LONG.WAV"), 1, 16, 8000, 8000 * 80, [](int f, int) { return f % 2000 - 1000; });
  WriteWav(Path("OTHER.WAV"), 1, 16, 8000, 8000 * 80, [](int f, int) { return f % 500 - 250; });
  CWaveWnd* pOther = Open(Path("OTHER.WAV"));
  CWaveWnd* pLong = Open(Path("LONG.WAV"));
  ASSERT_TRUE(pOther && pLong);
  ClickCaption(pLong);
  const struct {
    const char* text;
    int nMs;
  } cases[] = {
    {"1:02.5", 62500},  // minutes and seconds
    {"75", 75000},      // seconds beyond a minute
    {".5", 500},        // a fraction alone
    {"1.2345", 1234},   // digits past the third do not count
    {":30", 30000},     // nothing before the colon
    {"0:00:07.25", 7250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CDialogScript go;
    go.Then(IDD_GOTO, [&](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_GOTO_TEXT, c.text);
      CDialogScript::Press(hDlg, IDOK);
    });
    Keys({'G'});
    ASSERT_TRUE(go.Finished());
    EXPECT_EQ(pLong->GetCursor(), c.nMs * 8);
  }
}

}  // namespace
