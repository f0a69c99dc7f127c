// The file dialogs' paths, checks and result buffers, answered by a script.
#include "platform/afxwin/FileDialog.h"
#include "platform/user/MessageBox.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives each test its own folder with two empty files, and two scripts that stand in for the user:
// one answers the common dialogs, the other the message boxes. Tests queue the answers before
// calling DoModal and afterwards look at what the scripts recorded. GoogleTest builds a new
// fixture for each test, so no answers carry over.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // One folder per test: ctest runs the tests of this file side by side.
    folder = ::testing::TempDir() + "orva_filedlg_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an interrupted run may have left, so that only the two files made below exist.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.wav", "b.wav"}) std::fclose(std::fopen((folder + "/" + name).c_str(), "wb"));
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string folder;
  COrvaCommonDialogScript script;
  COrvaMessageBoxScript boxes;
};

TEST_F(FileDialogTest, OpenChecksThatTheFileExistsAndAsksAgain)
{
  CFileDialog dlg(TRUE, "wav", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Wave files (*.wav)|*.wav||");
  // The name becomes "missing.wav" through the default extension and is not found. The dialog
  // reports that in a box and comes up again, taking the second answer within the same DoModal.
  script.Answer(folder, {"missing"});
  script.Answer(folder, {"a"});  // the default extension is added
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(folder + "/a.wav", std::string(dlg.GetPathName()));
  EXPECT_EQ("a.wav", std::string(dlg.GetFileName()));
  EXPECT_EQ("wav", std::string(dlg.GetFileExt()));
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(folder + "/missing.wav\nFile not found.\nPlease verify the correct file name was given.",
            boxes.LastText());
  EXPECT_EQ(2u, script.Dialogs().size());
  // The filter reached the dialog with its bars made terminators.
  EXPECT_STREQ("*.wav", dlg.m_ofn.lpstrFilter + std::strlen(dlg.m_ofn.lpstrFilter) + 1);
}

TEST_F(FileDialogTest, SaveAsksBeforeOverwritingAndCancelStaysCancel)
{
  CFileDialog dlg(FALSE, "wav", "WAVE.WAV", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr);
  // Both files already exist, so picking b.wav raises the overwrite prompt. IDNO leads back to the
  // dialog, and the second pick with IDYES ends it: two dialog answers and two box answers for one
  // DoModal.
  script.Answer(folder, {"b.wav"});
  boxes.Answer(IDNO);
  script.Answer(folder, {"b.wav"});
  boxes.Answer(IDYES);
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(folder + "/b.wav", std::string(dlg.GetPathName()));
  EXPECT_EQ(2u, boxes.Boxes().size());
  EXPECT_EQ("WAVE.WAV", script.Dialogs().front().file) << "the initial name is shown";
  script.Cancel();
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  // No overwrite prompt without the flag; a missing folder is refused with PATHMUSTEXIST.
  CFileDialog plain(FALSE, nullptr, nullptr, OFN_PATHMUSTEXIST, nullptr);
  // This folder is never created, so the first answer is refused and the second one is taken.
  script.Answer(folder + "/nowhere", {"x.wav"});
  script.Answer(folder, {"a.wav"});
  ASSERT_EQ(IDOK, plain.DoModal());
  // LastText still holds the path message although a.wav exists, which shows that no overwrite
  // prompt came after it.
  EXPECT_NE(std::string::npos, boxes.LastText().find("Path does not exist."));
}

TEST_F(FileDialogTest, MultipleSelectionGivesEveryPath)
{
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, nullptr);
  script.Answer(folder, {"a.wav", "b.wav"});
  ASSERT_EQ(IDOK, dlg.DoModal());
  std::vector<std::string> paths;
  // GetNextPathName moves pos on and clears it after the last path, which ends the loop.
  for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(std::string(dlg.GetNextPathName(pos)));
  EXPECT_EQ((std::vector<std::string>{folder + "/a.wav", folder + "/b.wav"}), paths);
  // One name alone comes back as one path.
  script.Answer(folder, {"b.wav"});
  // The same dialog object runs again, so this also shows that the earlier two names do not linger
  // in its result.
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(folder + "/b.wav", std::string(dlg.GetPathName()));
}

TEST_F(FileDialogTest, SmallBufferIsAFailureWithTheSizeNeeded)
{
  // Eight bytes cannot hold the folder and the file name, which forces the failure.
  char buffer[8] = "";
  OPENFILENAME ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  script.Answer(folder, {"a.wav"});
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
  // The size needed comes back in the buffer's first two bytes, low byte first. It is the folder
  // plus 7: one for the slash, five for "a.wav" and one for the terminator. The unsigned casts
  // keep a byte above 127 from turning negative.
  EXPECT_EQ(folder.size() + 7, size_t((unsigned char)buffer[0] | ((unsigned char)buffer[1] << 8)));
  // Without a presenter there is no dialog: Cancel, not an error.
  OrvaSetFileDialogProc(nullptr);
  // The zero expected afterwards also shows that the error of the failed call above does not
  // stick.
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(0u, CommDlgExtendedError());
}

}  // namespace

#include "platform/afxwin/ColorDialog.h"

namespace {

TEST(ColorAndPrintDialogs, ScriptedAnswersAndThePdfPrinter)
{
  COrvaCommonDialogScript script;
  CColorDialog color(RGB(1, 2, 3));
  // Only one colour is queued, so the second DoModal below finds none. It still counts as a dialog
  // shown, hence the 2.
  script.AnswerColor(RGB(10, 20, 30));
  ASSERT_EQ(IDOK, color.DoModal());
  EXPECT_EQ(RGB(10, 20, 30), color.GetColor());
  EXPECT_EQ(IDCANCEL, color.DoModal()) << "no answer left: Cancel";
  EXPECT_EQ(2, script.ColorDialogsShown());

  std::string pdf = ::testing::TempDir() + "orva_print_test.pdf";
  std::remove(pdf.c_str());
  // PD_RETURNDC asks for the printer DC that GetPrinterDC hands over below; the test deletes that
  // DC itself.
  CPrintDialog print(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE);
  script.AnswerPrint(pdf);
  ASSERT_EQ(IDOK, print.DoModal());
  HDC hdc = print.GetPrinterDC();
  ASSERT_TRUE(hdc);
  EXPECT_EQ(ORVA_PRINTER_WIDTH, GetDeviceCaps(hdc, HORZRES));
  // No output name is given here, so the file's place comes from the path in the scripted answer.
  DOCINFO di = {sizeof di, "test", nullptr, nullptr, 0};
  EXPECT_GT(StartDocA(hdc, &di), 0);
  StartPage(hdc);
  RECT rc = {100, 100, 400, 400};
  FillRect(hdc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EndPage(hdc);
  EXPECT_GT(EndDoc(hdc), 0);
  // The DC goes first, then the file is checked and removed.
  DeleteDC(hdc);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  std::remove(pdf.c_str());
  script.AnswerPrint("");
  EXPECT_EQ(IDCANCEL, print.DoModal());
}

}  // namespace
