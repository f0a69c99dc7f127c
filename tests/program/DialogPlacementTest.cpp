// Where the processing dialogs open: centred over the wave window they work on.
#include "ProgramTestSupport.h"

using namespace program_test;

namespace {

class DialogPlacementTest : public ProgramTest {};

// Each dialog, opened from its menu with two windows open and the source placed away from the
// frame's corner, is centred over the source window.
TEST_F(DialogPlacementTest, ProcessingDialogsOpenCentredOverTheSource)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  CWnd* pSource = Frame()->GetSourceWnd();
  ASSERT_NE(pSource, nullptr);
  // Mix reads the destination window too.
  Frame()->SetDestinationWnd(pSource == pFirst ? pSecond : pFirst);
  RECT client;
  pSource->GetParent()->GetClientRect(&client);
  pSource->MoveWindow(client.right / 3, client.bottom / 3, client.right / 2, client.bottom / 2);
  Pump();
  RECT source;
  pSource->GetWindowRect(&source);
  const UINT commands[] = {ID_TOOLBOX_MIX,          ID_TOOLBOX_RESAMPLE,    ID_TOOLBOX_CD_FORMAT,
                           ID_TOOLBOX_CHANGE_SPEED, ID_TOOLBOX_TRIM_LENGTH, ID_TOOLBOX_ADJUST_RPM,
                           ID_TOOLBOX_EQUALIZE};
  for (UINT nCommand : commands) {
    EXPECT_EQ(ChooseCommand(nCommand) & (MF_GRAYED | MF_DISABLED), 0) << nCommand;
    ASSERT_FALSE(DialogWatch::rects.empty()) << nCommand;
    EXPECT_NE(DialogWatch::seen.front(), 0) << nCommand;
    const RECT& dialog = DialogWatch::rects.front();
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (source.left + source.right) / 2, 1) << nCommand;
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (source.top + source.bottom) / 2, 1) << nCommand;
  }
}

}  // namespace
