// The recent-commands list: texts from the wave window's menu, the last ten distinct table commands.
#include "ShellTestSupport.h"

#include "resources/resource.h"
#include "shell/RecentCommands.h"

TEST(RecentCommands, TextsComeFromTheWaveMenuAndTheFixedTestEntries)
{
  CRecentCommands commands;
  const auto& table = commands.GetTable();
  ASSERT_EQ(table.size(), 48u);  // 43 distinct menu commands and 5 test entries
  EXPECT_EQ(table[0].nID, 40048);
  EXPECT_STREQ(table[0].strText, "De&Click\bF2");
  EXPECT_STREQ(table[1].strText, "De&Hiss    \bF4");
  EXPECT_EQ(table[43].nID, 40051);
  EXPECT_STREQ(table[43].strText, "Test DeClick");
  for (const auto& e : table) EXPECT_FALSE(e.strText.IsEmpty()) << e.nID;
}

TEST(RecentCommands, KeepsTheLastTenDistinctTableCommandsNewestLast)
{
  CRecentCommands commands;
  const auto& table = commands.GetTable();
  for (int i = 0; i < 11; ++i) commands.Add(UINT(table[size_t(i)].nID));
  ASSERT_EQ(commands.GetCount(), 10);
  EXPECT_EQ(commands.GetAt(0).nID, table[1].nID);
  EXPECT_EQ(commands.GetAt(9).nID, table[10].nID);

  // Given again, a command moves to the end and none is lost; File > Open never enters.
  commands.Add(UINT(table[3].nID));
  commands.Add(ID_FILE_OPEN);
  ASSERT_EQ(commands.GetCount(), 10);
  EXPECT_EQ(commands.GetAt(9).nID, table[3].nID);
  EXPECT_EQ(commands.GetAt(2).nID, table[4].nID);
  EXPECT_EQ(commands.GetAt(10).nID, -1);
  EXPECT_TRUE(commands.GetAt(10).strText.IsEmpty());
}

TEST_F(ShellTest, FrameRecordsEveryCommandBeforeRoutingIt)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  pFrame->SendMessage(WM_COMMAND, 40048, 0);
  pFrame->SendMessage(WM_COMMAND, ID_WINDOW_STRIP, 0);
  ASSERT_EQ(pFrame->GetRecentCommandCount(), 1);
  UINT nID = 0;
  CString text;
  pFrame->GetRecentCommand(0, nID, text);
  EXPECT_EQ(nID, 40048u);
  EXPECT_STREQ(text, "De&Click\bF2");
}
