/*
 * Checks the replies MessageBox gives under a script, and the default button worked out from the
 * type flags.
 */
#include "platform/user/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, ScriptRecordsBoxesAndAnswersInOrderThenWithTheDefault)
{
  COrvaMessageBoxScript script;
  script.Answer(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Delete?", "OrvaPro 98", MB_YESNO | MB_ICONQUESTION), IDNO);
  // The one scripted answer is used up, so the default applies: the third button of Yes, No,
  // Cancel.
  EXPECT_EQ(MessageBox(nullptr, "Again?", "OrvaPro 98", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Done.", nullptr, MB_OK), IDOK);
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[0].text, "Delete?");
  EXPECT_EQ(script.Boxes()[0].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(script.LastText(), "Done.");
}

TEST(MessageBox, DefaultButtonOfEachKind)
{
  // Without an MB_DEFBUTTON flag the first button is the default, so MB_YESNO gives IDYES.
  struct Case {
    UINT type;
    int id;
  } cases[] = {{MB_OK, IDOK},
               {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
               {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
               {MB_YESNO, IDYES},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(OrvaMessageBoxDefaultButton(c.type), c.id) << c.type;
}
