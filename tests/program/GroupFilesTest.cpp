// Group > Save as and Group > Open through the menus with several windows open.
#include "ProgramTestSupport.h"

using namespace program_test;

namespace {

class GroupFilesTest : public ProgramTest {};

// A group file holds paths of up to 143 characters: a window whose file lies deeper is not kept, and
// the user is told so by name when the group is saved; the other windows come back.
TEST_F(GroupFilesTest, AWindowWhosePathIsTooLongIsNamedWhenTheGroupIsSaved)
{
  StartEmpty();
  const std::string strLong = OpenNearAndDeep();
  ASSERT_GT(strLong.size(), 143u);
  ASSERT_EQ(Frame()->GetCharts().size(), 2u);

  OrvaSetFileDialogProc(m_pfnFileDialog);  // the file dialogs answer from the script
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"work.dgr"});
  ChooseCommand(ID_GROUP_SAVE_AS);
  ASSERT_TRUE(std::filesystem::exists(Path("work.dgr")));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("at most 143 characters"), std::string::npos);
  EXPECT_NE(boxes.Boxes()[0].text.find(strLong), std::string::npos);
  EXPECT_EQ(boxes.Boxes()[0].text.find("NEAR.WAV"), std::string::npos);

  // Saved again under its name: told again.
  ChooseCommand(ID_GROUP_SAVE);
  EXPECT_EQ(boxes.Boxes().size(), 2u);

  boxes.Answer(IDNO);
  ChooseCommand(ID_GROUP_NEW);
  ASSERT_TRUE(Frame()->GetCharts().empty());
  dialogs.Answer(dir.string(), {"work.dgr"});
  ChooseCommand(ID_GROUP_OPEN);
  ASSERT_EQ(Frame()->GetCharts().size(), 1u);
  EXPECT_EQ(std::string(Frame()->GetCharts()[0]->GetPathName()), Path("NEAR.WAV"));
}

}  // namespace
