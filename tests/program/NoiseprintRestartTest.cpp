// The noiseprint library and the audition time across a restart of the program: a first run (a
// process of its own) takes a print from a noise-only block, adds it to the library, sets the local
// processing time in the DeNoise test run, runs DeNoise and ends with File > Exit; a second start
// finds the library and the time, makes the entry current again and DeNoise gives the same result.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeNoiseDlg.h"
#include "platform/user/CommDlg.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/NoisePrintEstimate.h"

#include <cmath>

using namespace program_test;

namespace {

const int kPrintRate = 22050;

std::string LibraryPath(const std::filesystem::path& dir)
{
  return (dir / "home" / "orvawin.npl").string();
}
std::string SamplePath(const std::filesystem::path& dir, int n)
{
  return (dir / "home" / (std::to_string(n) + ".nps")).string();
}

class NoiseprintRestartTest : public ProgramTest {
 protected:
  // OTHER.WAV and TAPE.WAV open, TAPE.WAV the source with its noise-only first second as the block.
  CWaveWnd* OpenTape()
  {
    Open(Path("OTHER.WAV"));
    CWaveWnd* pTape = Open(Path("TAPE.WAV"));
    if (!pTape) return nullptr;
    Frame()->SetSourceWnd(pTape);
    pTape->SetBlock(0, kPrintRate - 1, Redraw::yes);
    return pTape;
  }
  // Restore > DeNoise over the whole file: the name of the print it shows, and the result's window.
  std::string RunDeNoise()
  {
    std::string name;
    CDialogScript script;
    script.Then(IDD_DENOISE, [&](HWND hDlg) {
      name = CDialogScript::GetText(hDlg, 1105);
      CDialogScript::SetCheck(hDlg, 1083, TRUE);
      CDialogScript::Press(hDlg, IDOK);
    });
    COrvaMessageBoxScript boxes;  // the engine's report
    EXPECT_GE(ChooseCommand(ID_RESTORE_DENOISE, FALSE, FALSE), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
    return name;
  }
  // The first run of the program, in this (child) process.
  void FirstRun()
  {
    StartEmpty();
    CWaveWnd* pTape = OpenTape();
    ASSERT_NE(pTape, nullptr);
    // Restore > NoisePrint: the studio with the manager on top; Take, Add under a name, Close; in the
    // test run, off line, 2.5 s typed and the source played, then Close.
    CDialogScript script;
    script.Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_TAKE); })
      .Then(
        IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_ADD); },
        [] { return GetCurrentNoiseModels().m_nEnd == kPrintRate - 1; })
      .Then(IDD_NOISEPRINT_ADD,
            [](HWND hDlg) {
              CDialogScript::SetText(hDlg, IDC_NP_NAME, "Tape hiss");
              CDialogScript::Press(hDlg, IDOK);
            })
      .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
      .Then(IDD_DENOISE_TEST,
            [](HWND hDlg) {
              CDialogScript::SetCheck(hDlg, 1341, FALSE);
              CDialogScript::SetText(hDlg, 4001, "2.5");
              CDialogScript::Press(hDlg, 1099);
            })
      // Close once the stretch has been played (a click while it plays stops it).
      .Then(
        IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); },
        [pTape] { return !pTape->IsPlaying(); });
    ASSERT_GE(ChooseCommand(ID_RESTORE_NOISEPRINT, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done();
    EXPECT_FLOAT_EQ(Frame()->m_fLocalProcessingTime, 2.5f);
    EXPECT_EQ(RunDeNoise(), "Tape hiss");
    // The result's window closed, so that the workspace holds the two files.
    CWaveWnd* pResult = Frame()->GetDestinationWnd();
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(std::string((LPCSTR)pResult->GetPathName()), Path("RESULT.WAV"));
    ClickCaption(pResult);
    ChooseCommand(ID_FILE_CLOSE);
    ASSERT_EQ(Frame()->GetWaveCharts().size(), 2u);
    // Alt+F, X: File > Exit.
    const HWND hFrame = Frame()->m_hWnd;
    Keys({'F', 'X'}, TRUE);
    ASSERT_FALSE(::IsWindow(hFrame));
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
  }
};

TEST_F(NoiseprintRestartTest, TheLibraryAndTheAuditionTimeOutliveTheProgram)
{
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  uint32_t seed = 5;
  WriteWav(Path("TAPE.WAV"), 1, 16, kPrintRate, 3 * kPrintRate, [&](int f, int) {
    seed = seed * 1664525u + 1013904223u;
    double v = (double(seed >> 8) / double(1 << 24) - 0.5) * 800;
    if (f >= kPrintRate) v += 5000 * std::sin(2 * M_PI * 440.0 * f / kPrintRate);
    return int(std::lround(v));
  });
  const std::vector<uint8_t> tape = DataOf(Path("TAPE.WAV"));

  // The first run ends as the program does: its own process leaves, and with it "0.nps".
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FirstRun();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  const int status = WaitForChild(child, 300);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The library: one entry, named, then the next sample number 2 (the entry owns "1.nps", half a
  // second of the block); the working copy is gone.
  const std::vector<uint8_t> library = ReadBytes(LibraryPath(dir));
  ASSERT_GT(library.size(), 2u + 1498u + 4u);
  EXPECT_EQ(library[0] | library[1] << 8, 1);
  EXPECT_EQ(library[2] | library[3] << 8, 39);
  EXPECT_STREQ(reinterpret_cast<const char*>(library.data() + 4), "Tape hiss");
  const size_t n = library.size();
  EXPECT_EQ(library[n - 4] | library[n - 3] << 8 | library[n - 2] << 16 | library[n - 1] << 24, 2);
  EXPECT_FALSE(std::filesystem::exists(SamplePath(dir, 0)));
  const std::vector<uint8_t> sample = DataOf(SamplePath(dir, 1));
  ASSERT_EQ(sample.size(), size_t(kPrintRate / 2 * 2));
  EXPECT_TRUE(std::equal(sample.begin(), sample.end(), tape.begin()));
  std::filesystem::rename(Path("RESULT.WAV"), Path("FIRST.WAV"));
  const std::vector<uint8_t> first = DataOf(Path("FIRST.WAV"));
  ASSERT_EQ(first.size(), tape.size());

  // The second start: the workspace back, the library listed, the entry made current by the list,
  // its sample copied to the working copy, the time typed before shown again.
  StartEmpty();
  ASSERT_EQ(Frame()->GetWaveCharts().size(), 2u);
  CWaveWnd* pTape = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("TAPE.WAV").c_str()));
  ASSERT_NE(pTape, nullptr);
  Frame()->SetSourceWnd(pTape);
  std::vector<std::string> listed;
  BOOL bAuditionBefore = TRUE, bAuditionAfter = FALSE;
  std::string seconds, name;
  CDialogScript script;
  script
    .Then(IDD_NOISEPRINT_MANAGER,
          [&](HWND hDlg) {
            HWND hList = ::GetDlgItem(hDlg, IDC_NP_LIST);
            for (int i = 0; i < int(::SendMessageA(hList, CB_GETCOUNT, 0, 0)); ++i) {
              char text[64] = "";
              ::SendMessageA(hList, CB_GETLBTEXT, i, LPARAM(text));
              listed.push_back(text);
            }
            bAuditionBefore = ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_NP_AUDITION));
            ::SendMessageA(hList, CB_SETCURSEL, 0, 0);
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_NP_LIST, CBN_SELCHANGE), LPARAM(hList));
            bAuditionAfter = ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_NP_AUDITION));
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_DENOISE_TEST, [&](HWND hDlg) {
      seconds = CDialogScript::GetText(hDlg, 4001);
      name = CDialogScript::GetText(hDlg, 1105);
      CDialogScript::Press(hDlg, IDOK);
    });
  ASSERT_GE(ChooseCommand(ID_RESTORE_NOISEPRINT, FALSE, FALSE), 0);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(listed, std::vector<std::string>{"Tape hiss"});
  EXPECT_FALSE(bAuditionBefore);
  EXPECT_TRUE(bAuditionAfter);
  EXPECT_FLOAT_EQ(Frame()->m_fLocalProcessingTime, 2.5f);
  EXPECT_EQ(std::stof(seconds), 2.5f) << seconds;
  EXPECT_EQ(name, "Tape hiss");
  EXPECT_EQ(ReadBytes(SamplePath(dir, 0)), ReadBytes(SamplePath(dir, 1)));
  // The manager's Close saved the library as it was read.
  EXPECT_EQ(ReadBytes(LibraryPath(dir)), library);

  EXPECT_EQ(RunDeNoise(), "Tape hiss");
  EXPECT_TRUE(DataOf(Path("RESULT.WAV")) == first);
  EXPECT_EQ(DataOf(Path("TAPE.WAV")), tape);

  // The entry exported, removed (its sample goes with it), and imported under a new name: the
  // export file is the entry as the library holds it; the imported entry owns no sample.
  Frame()->SetSourceWnd(pTape);
  OrvaSetFileDialogProc(m_pfnFileDialog);
  COrvaCommonDialogScript files;
  files.Answer(dir.string(), {"hiss.npt"});
  files.Answer(dir.string(), {"hiss.npt"});
  COrvaMessageBoxScript boxes;
  int nAfterRemove = -1;
  CDialogScript manage;
  manage.Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_EXPORT); })
    .Then(
      IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_REMOVE); },
      [this] { return std::filesystem::exists(Path("hiss.npt")); })
    .Then(
      IDD_NOISEPRINT_MANAGER,
      [&](HWND hDlg) {
        nAfterRemove = int(::SendDlgItemMessageA(hDlg, IDC_NP_LIST, CB_GETCOUNT, 0, 0));
        CDialogScript::Press(hDlg, IDC_NP_IMPORT);
      },
      [this] { return !std::filesystem::exists(SamplePath(dir, 1)); })
    .Then(IDD_NOISEPRINT_ADD,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, IDC_NP_NAME, "Imported");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  ASSERT_GE(ChooseCommand(ID_RESTORE_NOISEPRINT, FALSE, FALSE), 0);
  ASSERT_TRUE(manage.Finished()) << manage.Done();
  EXPECT_EQ(boxes.LastText(), "Noiseprint exported successfuly.");
  EXPECT_EQ(nAfterRemove, 0);
  EXPECT_FALSE(std::filesystem::exists(SamplePath(dir, 1)));
  std::vector<uint8_t> exported = {'O', 'R', 'V', 'A', 'N', 'P', 'T'};
  exported.insert(exported.end(), library.begin() + 2, library.end() - 4);
  EXPECT_TRUE(ReadBytes(Path("hiss.npt")) == exported);
  const std::vector<uint8_t> imported = ReadBytes(LibraryPath(dir));
  ASSERT_EQ(imported.size(), library.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < imported.size(); ++i)
    if (imported[i] != library[i]) changed.push_back(i - 2);  // an offset in the entry
  EXPECT_STREQ(reinterpret_cast<const char*>(imported.data() + 4), "Imported");
  for (size_t at : changed) EXPECT_TRUE((at >= 2 && at < 34) || (at >= 1250 && at < 1256)) << at;
  EXPECT_EQ(imported[2 + 1250], 0);  // no sample
}

// Take in the manager (Restore > NoisePrint) over blocks of three lengths: 2047 frames are refused
// and leave no print ("none"); 2048 frames make a print without an audition sample;
// half a second and one frame more make one with its sample.
TEST_F(NoiseprintRestartTest, TakeFollowsTheBlockLength)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  uint32_t seed = 9;
  WriteWav(Path("TAPE.WAV"), 1, 16, kPrintRate, kPrintRate, [&](int, int) {
    seed = seed * 1664525u + 1013904223u;
    return int(seed >> 20) - 2048;
  });
  CWaveWnd* pTape = OpenTape();
  ASSERT_NE(pTape, nullptr);
  struct Row {
    int nFrames;
    int nBoxes;
    const char* name;
    BOOL bAdd, bAudition;
  };
  const Row rows[] = {
    {2047, 1, "none", FALSE, FALSE},
    {2048, 0, "Anonymous", TRUE, FALSE},
    {kPrintRate / 2 + 1, 0, "Anonymous", TRUE, TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nFrames);
    std::filesystem::remove(SamplePath(dir, 0));
    pTape->SetBlock(0, row.nFrames - 1, Redraw::yes);
    GetCurrentNoiseModels().m_nEnd = -1;
    COrvaMessageBoxScript boxes;
    BOOL bAdd = FALSE, bAudition = FALSE;
    CDialogScript script;
    script.Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_TAKE); })
      .Then(
        IDD_NOISEPRINT_MANAGER,
        [&](HWND hDlg) {
          bAdd = ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_NP_ADD));
          bAudition = ::IsWindowEnabled(::GetDlgItem(hDlg, IDC_NP_AUDITION));
          CDialogScript::Press(hDlg, IDOK);
        },
        [&] { return !boxes.Boxes().empty() || GetCurrentNoiseModels().m_nEnd == row.nFrames - 1; })
      .Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    ASSERT_GE(ChooseCommand(ID_RESTORE_NOISEPRINT, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(int(boxes.Boxes().size()), row.nBoxes);
    if (row.nBoxes)
      EXPECT_EQ(boxes.LastText(),
                "The selected block is too small - it should contain at least 2048 samples.");
    EXPECT_EQ(std::string((LPCSTR)Frame()->m_strNoisePrintName), row.name);
    if (!row.nBoxes) EXPECT_EQ(bAdd, row.bAdd);  // a refused take leaves Add as it was
    EXPECT_EQ(bAudition, row.bAudition);
    EXPECT_EQ(std::filesystem::exists(SamplePath(dir, 0)), bool(row.bAudition));
  }
}

// The manager opened from the DeNoise test run while the weight is not 1 asks whether to keep the
// change: Yes raises the print's curves by the weight in dB, No leaves them; either way the weight
// is 1 again. At weight 1 nothing is asked.
TEST_F(NoiseprintRestartTest, ManagerAsksToKeepAWeightOtherThanOne)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  WriteWav(Path("TAPE.WAV"), 1, 16, kPrintRate, kPrintRate,
           [](int f, int) { return (f * 7919) % 4001 - 2000; });
  ASSERT_NE(OpenTape(), nullptr);
  struct Row {
    int nPosition;  // of the weight bar; 24 is the weight 1
    int nAnswer;
    double dRaised;  // dB
  };
  const Row rows[] = {{34, IDYES, 10 * std::log10(5.0)}, {34, IDNO, 0.0}, {24, 0, 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.nAnswer);
    std::vector<double> before, after;
    std::string weight;
    COrvaMessageBoxScript boxes;
    if (row.nAnswer) boxes.Answer(row.nAnswer);
    CDialogScript script;
    script
      .Then(IDD_DENOISE_TEST,
            [&](HWND hDlg) {
              before = GetCurrentNoisePrint().m_model[0][2].Values();
              ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, row.nPosition),
                             LPARAM(::GetDlgItem(hDlg, 1095)));
              CDialogScript::Press(hDlg, 1337);
            })
      .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
      .Then(IDD_DENOISE_TEST, [&](HWND hDlg) {
        after = GetCurrentNoisePrint().m_model[0][2].Values();
        weight = CDialogScript::GetText(hDlg, 1094);
        CDialogScript::Press(hDlg, IDOK);
      });
    ASSERT_GE(ChooseCommand(ID_TEST_DENOISE, FALSE, FALSE), 0);
    ASSERT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(int(boxes.Boxes().size()), row.nAnswer ? 1 : 0);
    if (row.nAnswer)
      EXPECT_EQ(boxes.LastText(), "Do you want to keep the changes made to the current noiseprint?");
    EXPECT_EQ(weight, "1.00");
    ASSERT_EQ(after.size(), before.size());
    ASSERT_FALSE(before.empty());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i] - before[i], row.dRaised, 1e-3) << i;
  }
}

}  // namespace
