// File names in UTF-8, as Linux file systems hold them: the chart opens and its caption is the name.
#include "ShellTestSupport.h"

#include "windows/ChartWnd.h"

TEST_F(ShellTest, ChartOfAUtf8NamedFileOpensWithTheNameAsItsCaption)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  std::string name = Path("\xC3\x84 \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC.wav");
  WriteWav(name, 1, 300);
  CChartWnd* pChart = pFrame->OpenFile(name.c_str(), FALSE);
  ASSERT_NE(pChart, nullptr);
  OrvaRunUntilIdle();
  CString caption;
  pChart->GetWindowText(caption);
  EXPECT_NE(std::string(LPCSTR(caption)).find(name), std::string::npos) << LPCSTR(caption);
}
