// The frame's name checks over sound files, information files and audio trees made in the test, and
// the preparation of a processing run from the marked windows.
#include "ShellTestSupport.h"

#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "windows/WaveWnd.h"

#include <functional>

namespace {

class NameChecksTest : public ShellTest {
 protected:
  void Wave(const char* name, int channels = 1)
  {
    WriteWav(Path(name), channels, 16, 22050, 1000, [](int, int) { return 0; });
  }
  // An information file beside the sound file, naming the file it was made from.
  void Info(const char* name, const char* source, BOOL bRoot)
  {
    CInfoFile info;
    info.SetI16(INFO_ROOT, bRoot);
    if (source) info.SetText(INFO_SOURCE, Path(source).c_str());
    CString strInfo;
    ASSERT_TRUE(MakeInfoFileName(Path(name).c_str(), strInfo));
    ASSERT_TRUE(info.Write(strInfo));
  }
  // plain.wav (unregistered), reg.wav (registered alone), the tree TAPE01: root 00, 01 from 00 and 02
  // from 01; SONG__00.WAV the root of another tree.
  void MakeFiles()
  {
    Wave("plain.wav");
    Wave("A.WAV");
    Wave("reg.wav");
    Info("reg.wav", nullptr, TRUE);
    for (const char* name : {"TAPE0100.WAV", "TAPE0101.WAV", "TAPE0102.WAV", "SONG__00.WAV"}) Wave(name);
    Info("TAPE0100.WAV", nullptr, TRUE);
    Info("TAPE0101.WAV", "TAPE0100.WAV", FALSE);
    Info("TAPE0102.WAV", "other.wav", FALSE);  // made from another file
    Info("SONG__00.WAV", "TAPE0100.WAV", TRUE);
    CSoundFileManager tree;
    ASSERT_EQ(tree.Open(Path("TAPE0100.WAV").c_str()), TreeOpenResult::Ok);
    tree.AddEntry(1, 0);
    tree.AddEntry(2, 1);
    tree.Close();
    ASSERT_TRUE(std::filesystem::exists(Path("TAPE01.SFM")));
  }
};

}  // namespace

TEST_F(NameChecksTest, EveryProblemBitWithItsMessage)
{
  MakeFiles();
  ASSERT_TRUE(Start({}));
  CMainFrame* pFrame = Frame();
  auto p = [this](const char* name) { return Path(name); };
  using Check = std::function<DWORD(BOOL bShow)>;
  auto sourceAndDestination = [&](const char* source, const char* destination, DWORD dwSkip = 0) -> Check {
    return [=](BOOL bShow) {
      return pFrame->CheckSourceAndDestination(p(source).c_str(), p(destination).c_str(), bShow, dwSkip);
    };
  };
  struct {
    const char* what;
    Check check;
    DWORD dwBits;
    const char* text;
  } cases[] = {
    {"same name", sourceAndDestination("A.WAV", "A.WAV"), 0x1,
     "The source and destination files have the same name."},
    {"not a WAV", sourceAndDestination("plain.wav", "out.raw"), 0x2,
     "The output file must have the WAV extention."},
    {"only the source registered", sourceAndDestination("reg.wav", "plain.wav"), 0x4,
     "The source file is registered while the destination file is not. Cannot proceed."},
    {"skipped", sourceAndDestination("reg.wav", "plain.wav", 0x4), 0, ""},
    {"only the destination registered", sourceAndDestination("plain.wav", "reg.wav"), 0x8,
     "The destination file is registered while the source file is not. Cannot proceed."},
    {"part of a tree",
     [&](BOOL bShow) { return pFrame->CheckDestination(p("TAPE0101.WAV").c_str(), bShow, 0); }, 0x10 | 0x20,
     "The file with the name you have specified is a part of an audio tree. Cannot proceed."},
    {"looks like a tree file", sourceAndDestination("plain.wav", "TAPE0105.WAV"), 0x20,
     "The specified file name may be treated as a part of an existing audio tree. Cannot proceed."},
    {"new name of a tree",
     [&](BOOL bShow) { return pFrame->CheckDestination(p("TAPE0105.WAV").c_str(), bShow, 0); }, 0x20,
     "The specified file name may be treated as a part of an existing audio tree. Cannot proceed."},
    {"no tree of that name", sourceAndDestination("plain.wav", "ZZZZ0105.WAV"), 0, ""},
    {"different trees", sourceAndDestination("TAPE0100.WAV", "SONG__00.WAV"), 0x40 | 0x100,
     "The selected files are the parts of different audio trees. Cannot proceed."},
    {"made from another source", sourceAndDestination("TAPE0100.WAV", "TAPE0102.WAV"), 0x80,
     "The destination file was created from a different source. Change the destination file."},
    {"same inputs",
     [&](BOOL bShow) {
       return pFrame->CheckTwoInputs(p("A.WAV").c_str(), p("A.WAV").c_str(), p("out.wav").c_str(), bShow, 0);
     },
     0x200, "Both input files have the same name. Cannot proceed."},
    {"an input is the output",
     [&](BOOL bShow) {
       return pFrame->CheckTwoInputs(p("plain.wav").c_str(), p("A.WAV").c_str(), p("plain.wav").c_str(),
                                     bShow, 0);
     },
     0x1, "The input and output files have the same name."},
    {"same outputs",
     [&](BOOL bShow) {
       return pFrame->CheckTwoOutputs(p("plain.wav").c_str(), p("o.wav").c_str(), p("o.wav").c_str(), bShow,
                                      0);
     },
     0x400, "Both output files have the same name. Cannot proceed."},
    {"an existing file not to be overwritten",
     [&](BOOL) { return pFrame->CheckOverwrite(p("plain.wav").c_str(), FALSE); }, 0x800, ""},
    {"a new file", [&](BOOL) { return pFrame->CheckOverwrite(p("new.wav").c_str(), FALSE); }, 0, ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.check(FALSE), c.dwBits) << c.what;
    COrvaMessageBoxScript boxes;
    c.check(TRUE);
    EXPECT_EQ(boxes.LastText(), c.text) << c.what;
    EXPECT_LE(boxes.Boxes().size(), 1u) << c.what;
  }
  // The checks never create a tree.
  EXPECT_FALSE(std::filesystem::exists(Path("plain_.SFM")));
  EXPECT_FALSE(std::filesystem::exists(Path("ZZZZ01.SFM")));
}

// A destination that is not the last of its branch is the one problem the user may override.
TEST_F(NameChecksTest, ANotLastBranchFileIsAQuestion)
{
  MakeFiles();
  ASSERT_TRUE(Start({}));
  for (int nAnswer : {IDNO, IDYES}) {
    COrvaMessageBoxScript boxes;
    boxes.Answer(nAnswer);
    DWORD dwBits =
      Frame()->CheckSourceAndDestination(Path("TAPE0100.WAV").c_str(), Path("TAPE0101.WAV").c_str(), TRUE, 0);
    EXPECT_EQ(dwBits, nAnswer == IDYES ? 0u : 0x100u);
    EXPECT_EQ(boxes.LastText(),
              "The destination file is not the last file of the audio tree branch. Are you sure you want to "
              "proceed?");
  }
}

TEST_F(NameChecksTest, PrepareProcessingFindsSourceAndDestination)
{
  MakeFiles();
  ASSERT_TRUE(Start({Path("TAPE0100.WAV")}));
  CMainFrame* pFrame = Frame();
  ASSERT_NE(pFrame->OpenFile(Path("plain.wav").c_str(), FALSE), nullptr);
  auto* pTape = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(Path("TAPE0100.WAV").c_str()));
  auto* pPlain = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(Path("plain.wav").c_str()));
  ASSERT_TRUE(pTape && pPlain);
  ASSERT_EQ(pFrame->GetSourceWnd(), pTape);
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;

  // A registered source without a destination window: the tree's next result, beside the source.
  {
    COrvaMessageBoxScript boxes;
    EXPECT_TRUE(pFrame->PrepareProcessing(pSource, strDestination, pDestination));
    EXPECT_EQ(boxes.LastText(), "");
  }
  EXPECT_EQ(pSource, pTape);
  EXPECT_STREQ(strDestination, Path("TAPE0103.WAV").c_str());
  EXPECT_EQ(pDestination, nullptr);
  EXPECT_EQ(pFrame->GetActiveChart(), pTape);

  // A marked destination that the checks refuse.
  pFrame->SetDestinationWnd(pPlain);
  {
    COrvaMessageBoxScript boxes;
    EXPECT_FALSE(pFrame->PrepareProcessing(pSource, strDestination, pDestination));
    EXPECT_EQ(pDestination, pPlain);
    EXPECT_EQ(boxes.LastText(),
              "The source file is registered while the destination file is not. Cannot proceed.");
  }

  // An unregistered source writes RESULT.WAV beside itself.
  pFrame->SetDestinationWnd(nullptr);
  pFrame->SetSourceWnd(pPlain);
  EXPECT_TRUE(pFrame->PrepareProcessing(pSource, strDestination, pDestination));
  EXPECT_STREQ(strDestination, Path("RESULT.WAV").c_str());
  EXPECT_TRUE(pFrame->m_bSameFormat);

  // No source: a message, nothing prepared.
  pPlain->SetSource(FALSE);
  COrvaMessageBoxScript boxes;
  EXPECT_FALSE(pFrame->PrepareProcessing(pSource, strDestination, pDestination));
  EXPECT_EQ(pSource, nullptr);
  EXPECT_EQ(boxes.LastText(), "Select the source file.");
}

// Before a processing command an unregistered source may be registered; a dialog that has already
// asked sets the skip flag.
TEST_F(NameChecksTest, ThePromptToRegisterComesOncePerCommand)
{
  Wave("plain.wav");
  ASSERT_TRUE(Start({Path("plain.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  ASSERT_NE(pSource, nullptr);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  pFrame->PromptToRegister(pSource);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Do you want to register this file?");
  EXPECT_FALSE(pSource->IsRegistered());

  pFrame->m_bSkipRegisterPrompt = TRUE;
  pFrame->PromptToRegister(pSource);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(pFrame->m_bSkipRegisterPrompt);  // cleared for the next command

  pFrame->m_bPromptToRegister = FALSE;
  pFrame->PromptToRegister(pSource);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// The tree tells the frame's windows: a result shown in a window becomes registered; deleting the
// tree closes the windows of its files.
TEST_F(NameChecksTest, TheTreeReachesTheFramesWindows)
{
  MakeFiles();
  Wave("TAPE0103.WAV");
  ASSERT_TRUE(Start({Path("TAPE0103.WAV")}));
  CMainFrame* pFrame = Frame();
  ASSERT_NE(pFrame->OpenFile(Path("TAPE0101.WAV").c_str(), FALSE), nullptr);
  auto* pResult = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(Path("TAPE0103.WAV").c_str()));
  ASSERT_NE(pResult, nullptr);
  EXPECT_FALSE(pResult->IsRegistered());
  ASSERT_TRUE(RegisterProcessResult(Path("TAPE0100.WAV").c_str(), Path("TAPE0103.WAV").c_str(),
                                    HISTORY_REVERSE, nullptr, TRUE, nullptr));
  EXPECT_TRUE(pResult->IsRegistered());

  DeleteAudioTree(Path("TAPE01.SFM").c_str());
  OrvaRunUntilIdle();
  EXPECT_TRUE(pFrame->GetCharts().empty());
  EXPECT_FALSE(std::filesystem::exists(Path("TAPE0103.WAV")));
}

// The destination is made a copy of the source unless it already has the source's format and length.
TEST_F(NameChecksTest, MakeDestinationCopyCopiesOnlyWhenNeeded)
{
  Wave("src.wav", 2);
  WriteWav(Path("same.wav"), 2, 16, 22050, 1000, [](int, int) { return 77; });  // format and length agree
  Wave("mono.wav", 1);
  ASSERT_TRUE(Start({}));
  auto bytes = [this](const char* name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<char> same = bytes("same.wav");
  EXPECT_TRUE(Frame()->MakeDestinationCopy(Path("src.wav").c_str(), Path("same.wav").c_str()));
  EXPECT_EQ(bytes("same.wav"), same);
  for (const char* name : {"mono.wav", "new.wav"}) {
    EXPECT_TRUE(Frame()->MakeDestinationCopy(Path("src.wav").c_str(), Path(name).c_str())) << name;
    EXPECT_EQ(bytes(name), bytes("src.wav")) << name;
  }
  COrvaMessageBoxScript boxes;  // the file layer says why the source cannot be opened
  EXPECT_FALSE(Frame()->MakeDestinationCopy(Path("missing.wav").c_str(), Path("other.wav").c_str()));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Path("other.wav")));
}
