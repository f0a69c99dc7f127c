// File > New asks for a name until one passes the name checks, asks before replacing a file, never
// empties a file a window shows, and opens the new wave file. Record > CD-Recorder starts the sibling
// program with the current folder as one argument, or says that it could not.
#include "ShellTestSupport.h"

#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "windows/WaveWnd.h"

#include <chrono>
#include <thread>

namespace {

void Command(CMainFrame* pFrame, UINT nID)
{
  pFrame->SendMessage(WM_COMMAND, nID, 0);
  OrvaRunUntilIdle();
}

}  // namespace

TEST_F(ShellTest, FileNewAsksAgainUntilTheNamePassesAndOpensTheNewFile)
{
  WriteWav(Path("kept.wav"), 1, 700);
  WriteWav(Path("shown.wav"), 1, 500);
  const std::vector<uint8_t> kept = ReadBytes(Path("kept.wav"));
  const std::vector<uint8_t> shown = ReadBytes(Path("shown.wav"));
  ASSERT_TRUE(Start({Path("shown.wav")}));
  CMainFrame* pFrame = Frame();
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;

  // Cancel: nothing is made.
  dialogs.Cancel();
  Command(pFrame, ID_FILE_NEW);
  EXPECT_TRUE(pFrame->m_bNewFileCancelled);
  ASSERT_EQ(dialogs.Dialogs().size(), 1u);
  EXPECT_TRUE(dialogs.Dialogs()[0].bSave);
  EXPECT_EQ(dialogs.Dialogs()[0].title, "ORVA - Select a new file name");
  EXPECT_EQ(dialogs.Dialogs()[0].file, "WAVE.WAV");

  // A name without the WAV extension, then the name of a file a window shows, are refused and asked
  // again; an existing file is replaced only after Yes.
  dialogs.Answer(dir.string(), {"take.raw"});
  dialogs.Answer(dir.string(), {"shown.wav"});
  dialogs.Answer(dir.string(), {"kept.wav"});
  boxes.Answer(IDOK);
  boxes.Answer(IDOK);
  boxes.Answer(IDNO);
  Command(pFrame, ID_FILE_NEW);
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The output file must have the WAV extention.");
  EXPECT_NE(boxes.Boxes()[1].text.find("is open in a window"), std::string::npos);
  EXPECT_EQ(boxes.Boxes()[2].text, "The file already exists. Overwrite?\n" + Path("kept.wav"));
  EXPECT_TRUE(pFrame->m_bNewFileCancelled);
  EXPECT_EQ(ReadBytes(Path("kept.wav")), kept);
  EXPECT_EQ(ReadBytes(Path("shown.wav")), shown);
  EXPECT_FALSE(std::filesystem::exists(Path("take.raw")));

  // A new name: an empty wave file, opened in a window.
  const int nCount = pFrame->m_nNewFileCount;
  dialogs.Answer(dir.string(), {"fresh"});
  Command(pFrame, ID_FILE_NEW);
  EXPECT_FALSE(pFrame->m_bNewFileCancelled);
  EXPECT_EQ(pFrame->m_nNewFileCount, nCount + 1);
  CChartWnd* pChart = pFrame->GetActiveChart();
  ASSERT_NE(pChart, nullptr);
  EXPECT_EQ(std::string(pChart->GetPathName()), Path("fresh.wav"));
  EXPECT_EQ(pChart->GetLength(), 0);
  std::vector<uint8_t> made = ReadBytes(Path("fresh.wav"));
  ASSERT_GE(made.size(), 44u);
  EXPECT_EQ(std::string(made.begin(), made.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(made.begin() + 8, made.begin() + 12), "WAVE");
}

TEST_F(ShellTest, CdRecorderStartsTheSiblingProgramWithTheFolderAsOneArgument)
{
  ASSERT_TRUE(Start());
  COrvaMessageBoxScript boxes;
  const std::string program = (dir / "home" / "discwrite").string();

  // Missing: a message, nothing else.
  Command(Frame(), ID_RECORD_CD_WRITER);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The CD-Recorder program " + program + " could not be started.");

  // Present: the folder reaches it as one argument, whatever characters it holds.
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n";
  }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::filesystem::path folder = dir / "a b;touch injected";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  Command(Frame(), ID_RECORD_CD_WRITER);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  std::string args;
  for (int i = 0; i < 500 && args.find('\n', args.find('\n') + 1) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(program + ".args");
    args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(args, "1\n-P" + folder.string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
  EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
}
