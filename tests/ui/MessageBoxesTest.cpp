/*
 * Drives the message box helpers with a script that stands in for the user, then checks what each
 * box was given. COrvaMessageBoxScript records boxes in the order they open, so the checks go by
 * index. It must exist before the first helper is called.
 */
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include "platform/mm/WaveApi.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"

TEST(MessageBoxes, KindsIconsButtonsAndCaption)
{
  COrvaMessageBoxScript boxes;
  // Answers the first box only; the second question gets no scripted answer and returns its
  // default button.
  boxes.Answer(IDNO);
  EXPECT_EQ(QuestionBox("Continue?", MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(QuestionBoxId(IDS_FILE_TOO_LARGE, 0), IDYES);  // the default button
  EXPECT_EQ(ErrorBox("Bad."), IDOK);
  // The Id form returns 0 where ErrorBox returns IDOK, so callers can't swap them freely.
  EXPECT_EQ(ErrorBoxId(IDS_CANT_READ_HEADER), 0);
  EXPECT_EQ(InfoBox("Note."), IDOK);
  InfoBoxId(IDS_FILE_TOO_LARGE);
  const auto& b = boxes.Boxes();
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].type, (UINT)(MB_DEFBUTTON2 | MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(b[1].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(b[1].text, "ORVA does not support files larger than 2.1 GB.");
  EXPECT_EQ(b[2].type, (UINT)MB_ICONSTOP);
  EXPECT_EQ(b[3].text, "Couldn't read the header of the file");
  EXPECT_EQ(b[4].type, (UINT)MB_ICONINFORMATION);
  for (const auto& box : b) EXPECT_EQ(box.caption, "OrvaPro 98");
}

TEST(MessageBoxes, MissingStringShowsAnEmptyBox)
{
  COrvaMessageBoxScript boxes;
  EXPECT_EQ(ErrorBoxId(65000), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "");
  EXPECT_EQ(boxes.Boxes()[0].type, (UINT)MB_ICONSTOP);
}

TEST(MessageBoxes, MultimediaErrorsShowTheSystemText)
{
  char expected[256];
  for (DWORD code : {(DWORD)MMSYSERR_NOMEM, (DWORD)MMSYSERR_ALLOCATED, (DWORD)12345}) {
    // A fresh script for each code keeps the count at one box.
    COrvaMessageBoxScript boxes;
    MciErrorBox(code);
    mciGetErrorStringA(code, expected, sizeof(expected));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText(), expected);
    EXPECT_EQ(boxes.Boxes()[0].type, (UINT)MB_ICONSTOP);
  }
}

TEST(MessageBoxes, SystemVersionTests)
{
  EXPECT_TRUE(IsNewShell());
  EXPECT_TRUE(IsWindowsNT());
}
