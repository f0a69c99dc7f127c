// Save as, Rename and Save paste buffer of a wave window: the bytes land under the new name, a file
// is replaced only after Yes, a window showing the target closes first, and a RAW file saved as a
// wave file gets a header.
#include "ShellTestSupport.h"

#include "core/WorkRecords.h"
#include "platform/base/Process.h"
#include "platform/base/ProgramFolder.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "tests/support/FileFaults.h"
#include "tests/support/HoldingChild.h"
#include "windows/WaveWnd.h"

namespace {

class SaveAsTest : public ShellTest {
 protected:
  void Command(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  CWaveWnd* Open(const char* name)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path(name).c_str(), FALSE));
  }
};

}  // namespace

TEST_F(SaveAsTest, SaveAsCopiesAndAsksBeforeReplacingAnOpenFile)
{
  WriteWav(Path("take.wav"), 2, 3000);
  WriteWav(Path("other.wav"), 1, 500);
  const std::vector<uint8_t> take = ReadBytes(Path("take.wav"));
  const std::vector<uint8_t> other = ReadBytes(Path("other.wav"));
  ASSERT_TRUE(Start({Path("other.wav")}));
  HWND hOther = Frame()->GetActiveChart()->m_hWnd;
  CWaveWnd* pTake = Open("take.wav");
  ASSERT_NE(pTake, nullptr);
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;

  // No to the overwrite question changes nothing.
  dialogs.Answer(dir.string(), {"other.wav"});
  boxes.Answer(IDNO);
  Command(ID_FILE_SAVE_AS);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The file already exists. Overwrite?\n" + Path("other.wav"));
  EXPECT_EQ(ReadBytes(Path("other.wav")), other);
  EXPECT_TRUE(::IsWindow(hOther));

  // Yes closes the window showing it; the window goes on with the copy.
  dialogs.Answer(dir.string(), {"other"});
  boxes.Answer(IDYES);
  Command(ID_FILE_SAVE_AS);
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(ReadBytes(Path("other.wav")), take);
  EXPECT_EQ(ReadBytes(Path("take.wav")), take);
  EXPECT_FALSE(::IsWindow(hOther));
  EXPECT_EQ(std::string(pTake->GetPathName()), Path("other.wav"));
  EXPECT_TRUE(Frame()->IsOpenFile(Path("other.wav").c_str()));
  EXPECT_FALSE(Frame()->IsOpenFile(Path("take.wav").c_str()));
  EXPECT_EQ(dialogs.Dialogs()[0].title, "ORVA: Save File");

  // Names that are not wave files, or that belong to an audio tree, are refused.
  std::ofstream(Path("TAPE1_.SFM")) << "x";
  for (const char* name : {"notes.txt", "tape1_07.wav"}) {
    dialogs.Answer(dir.string(), {name});
    Command(ID_FILE_SAVE_AS);
    EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  }
  EXPECT_EQ(boxes.Boxes()[2].text, "The output file must have the WAV extention.");
  EXPECT_EQ(boxes.Boxes()[3].text,
            "The specified file name may be treated as a part of an existing audio tree. Cannot proceed.");
}

// The destination's name is the program's default result name; its copy under a new name takes it
// over, so the next run writes to the copy and leaves the saved file alone.
TEST_F(SaveAsTest, SaveAsOfTheDefaultResultMovesTheDefaultName)
{
  WriteWav(Path("source.wav"), 1, 500);
  WriteWav(Path("result.wav"), 1, 500);
  ASSERT_TRUE(Start({Path("source.wav")}));
  CWaveWnd* pResult = Open("result.wav");
  ASSERT_NE(pResult, nullptr);
  Frame()->SetDestinationWnd(pResult);
  ASSERT_STREQ(Frame()->m_strDefaultWaveName, Path("result.wav").c_str());
  COrvaCommonDialogScript dialogs;
  dialogs.Answer(dir.string(), {"kept.wav"});
  Command(ID_FILE_SAVE_AS);
  EXPECT_TRUE(std::filesystem::exists(Path("result.wav")));
  EXPECT_STREQ(Frame()->m_strDefaultWaveName, Path("kept.wav").c_str());
  EXPECT_STREQ(Frame()->m_strDefaultDetName, Path("kept.DET").c_str());
  EXPECT_EQ(Frame()->GetDefaultWaveWnd(), pResult);
}

TEST_F(SaveAsTest, RenameMovesTheFileAndRawBecomesWave)
{
  WriteWav(Path("a.wav"), 1, 800);
  const std::vector<uint8_t> a = ReadBytes(Path("a.wav"));
  ASSERT_TRUE(Start({Path("a.wav")}));
  CWaveWnd* pA = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"b.wav"});
  Command(ID_FILE_RENAME);
  EXPECT_FALSE(std::filesystem::exists(Path("a.wav")));
  EXPECT_EQ(ReadBytes(Path("b.wav")), a);
  EXPECT_EQ(std::string(pA->GetPathName()), Path("b.wav"));
  EXPECT_EQ(dialogs.Dialogs()[0].title, "ORVA: Rename file");
  EXPECT_TRUE(boxes.Boxes().empty());

  // The frames of a headerless file, shown with a layout, are renamed into a WAVE file.
  std::vector<uint8_t> frames(a.begin() + 44, a.end());
  std::ofstream(Path("c.raw"), std::ios::binary)
    .write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size()));
  CWaveFile probe;
  ASSERT_TRUE(probe.Open(Path("b.wav").c_str(), DISKFILE_MODE_READ));
  CWaveHeader layout = probe.Header();
  probe.Close();
  CWaveWnd* pRaw = CWaveWnd::OpenWindow(Path("c.raw").c_str(), &layout, Frame(), CRect(0, 0, 300, 200));
  ASSERT_NE(pRaw, nullptr);
  ASSERT_TRUE(pRaw->IsRawFile());
  ASSERT_TRUE(pRaw->RenameFile(Path("d.wav").c_str(), TRUE));
  EXPECT_FALSE(std::filesystem::exists(Path("c.raw")));
  EXPECT_EQ(ReadBytes(Path("d.wav")), a);
  CWaveFile fresh;
  EXPECT_TRUE(fresh.Open(Path("d.wav").c_str(), DISKFILE_MODE_READ));
  EXPECT_EQ(fresh.GetLength(), 800);
  EXPECT_FALSE(pRaw->IsRawFile());
}

TEST_F(SaveAsTest, SavePasteBufferWritesTheCopiedFramesButNeverOverItsOwnFile)
{
  WriteWav(Path("a.wav"), 2, 2000);
  const std::vector<uint8_t> a = ReadBytes(Path("a.wav"));
  ASSERT_TRUE(Start({Path("a.wav")}));
  CWaveWnd* pA = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  pA->SetBlock(100, 199, Redraw::yes);
  Command(ID_CHART_COPY);
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"a.wav"});
  Command(ID_CHART_SAVE_PASTE);
  EXPECT_EQ(boxes.LastText(), "The source and destination files have the same name.");
  EXPECT_EQ(ReadBytes(Path("a.wav")), a);

  dialogs.Answer(dir.string(), {"part.wav"});
  Command(ID_CHART_SAVE_PASTE);
  std::vector<uint8_t> part = ReadBytes(Path("part.wav"));
  ASSERT_EQ(part.size(), 44u + 100 * 4);
  EXPECT_TRUE(std::equal(part.begin() + 44, part.end(), a.begin() + 44 + 100 * 4));
  EXPECT_TRUE(std::equal(part.begin() + 20, part.begin() + 36, a.begin() + 20));  // the format
}

// Save as on a full disk names the file the user chose, never the partial copy beside it, and leaves
// neither of them behind; the window keeps its own file.
TEST_F(SaveAsTest, SaveAsOnAFullDiskNamesTheUsersFile)
{
  WriteWav(Path("take.wav"), 2, 30000);
  const std::vector<uint8_t> take = ReadBytes(Path("take.wav"));
  ASSERT_TRUE(Start({Path("take.wav")}));
  COrvaCommonDialogScript dialogs;
  COrvaMessageBoxScript boxes;
  dialogs.Answer(dir.string(), {"copy.wav"});
  {
    CFileFaults full(CFileFaults::FullDisk("copy.wav", 20000));
    Command(ID_FILE_SAVE_AS);
  }
  ASSERT_FALSE(boxes.Boxes().empty());
  for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.text.find("orvacopy"), std::string::npos) << box.text;
  EXPECT_NE(boxes.Boxes()[0].text.find(Path("copy.wav")), std::string::npos) << boxes.Boxes()[0].text;
  EXPECT_FALSE(std::filesystem::exists(Path("copy.wav")));
  EXPECT_FALSE(std::filesystem::exists(Path("copy.wav.orvacopy0")));
  EXPECT_EQ(ReadBytes(Path("take.wav")), take);
}

// A Save as killed part way leaves its partial copy beside the destination; the next start removes it
// as its writer is gone, but never the partial copy of a writer that still runs, whatever its name.
TEST_F(SaveAsTest, KilledSaveAsLeavesNoPartialCopyAfterTheNextStart)
{
  WriteWav(Path("take.wav"), 2, 300000);
  const std::string partial = Path("copy.wav.orvacopy0");
  const int status = RunKilledAtWrite(
    "copy.wav.orvacopy", 4, [&] { return Start({Path("take.wav")}); },
    [&] {
      COrvaCommonDialogScript dialogs;
      dialogs.Answer(dir.string(), {"copy.wav"});
      Command(ID_FILE_SAVE_AS);
    });
  ASSERT_TRUE(KilledBySigkill(status)) << status;
  ASSERT_TRUE(std::filesystem::exists(partial));

  // A running writer's partial copy (another process), and one whose record names this process's id
  // with another start time, as a writer gone long ago whose id was taken again.
  const std::string running = Path("other.wav.orvacopy0"), reused = Path("reused.wav.orvacopy0");
  CHoldingChild writer([&] {
    std::ofstream(running) << std::string(100, 'x');
    return !CWorkRecords::Add(CWorkRecords::Work::copy, running.c_str()).IsEmpty();
  });
  ASSERT_TRUE(writer.Took());
  std::ofstream(reused) << std::string(100, 'x');
  const std::string folder = OrvaGetProgramFolder() + "running/";
  const OrvaProcessId self = OrvaThisProcess();
  std::ofstream(folder + std::to_string(self.dwId) + "-" + std::to_string(self.nStart + 1) + "-0.rec")
    << "copy\n"
    << reused << "\n\n";

  ASSERT_TRUE(Start());
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_FALSE(std::filesystem::exists(reused));
  EXPECT_TRUE(std::filesystem::exists(running));
  writer.Kill();
  Restart();
  EXPECT_FALSE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}
