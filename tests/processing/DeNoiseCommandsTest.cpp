// DeNoise and DeHiss from the Restore menu's keys through the real program: a noiseprint taken in
// the noiseprint studio from a noise-only block, the runs over the whole file against the engine
// run here with the dialog's record, their history records, a print of another rate refused, and
// the DeNoise test run's Play result and level drag.
#include "tests/shell/ShellTestSupport.h"

#include "dialogs/restore/DeNoiseCommands.h"
#include "dialogs/restore/DeNoiseDlg.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/process/PendingCommand.h"
#include "core/DiskFile.h"
#include "platform/backends/AudioBackend.h"
#include "platform/user/CommDlg.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintDialogs.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintManager.h"
#include "filerecords/InfoDlg.h"
#include "filerecords/InfoFile.h"
#include "filerecords/HistoryItem.h"
#include "tests/dehiss/DeHissTestSupport.h"
#include "tests/support/DialogScript.h"
#include "ui/GraphCtrl.h"
#include "windows/ShortNameDlg.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <cstring>
#include <fstream>

using namespace dehisstest;

namespace {

const int kRate = 22050;
const int kFrames = kRate * 3;
const int kLead = kRate;  // noise only

// Noise at -50 dBFS, and from the second second on five partials with moving levels.
std::vector<double> NoisyMusic(int nRate, int nFrames, int nLead)
{
  std::vector<double> x = WhiteNoise(nFrames, 100.0, 11);
  const double partials[5] = {220, 330, 495, 880, 1320};
  for (int i = nLead; i < nFrames; ++i) {
    const double t = double(i) / nRate;
    for (int k = 0; k < 5; ++k)
      x[size_t(i)] +=
        1800 * (1.0 + 0.4 * std::sin(2 * kPi * (0.5 + 0.6 * k) * t)) * std::sin(2 * kPi * partials[k] * t);
  }
  return x;
}

void WriteNoisyMusic(const std::string& path, int nRate, int nFrames)
{
  const std::vector<SHORT> s = ToShort(NoisyMusic(nRate, nFrames, nRate));
  WriteWav(path, 1, 16, nRate, nFrames, [&](int f, int) { return int(s[size_t(f)]); });
}

std::vector<SHORT> Samples(const std::string& path)
{
  std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<SHORT> s(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!s.empty()) std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
  return s;
}

// A step's readiness: the condition holds, or some seconds (three unless given) have passed since it
// was first asked (the step then acts, and the test's checks say what went wrong, instead of waiting
// for ever).
std::function<bool()> Once(std::function<bool()> condition,
                           std::chrono::seconds patience = std::chrono::seconds(3))
{
  auto start = std::make_shared<std::chrono::steady_clock::time_point>();
  auto started = std::make_shared<bool>(false);
  return [=] {
    if (!*started) {
      *started = true;
      *start = std::chrono::steady_clock::now();
    }
    return condition() || std::chrono::steady_clock::now() - *start > patience;
  };
}

// The text of an item of the open dialog of a template; empty without one.
std::string OpenDialogText(int nTemplateId, int nID)
{
  HWND hDlg = OrvaFindDialog(nTemplateId);
  return hDlg ? CDialogScript::GetText(hDlg, nID) : std::string();
}

// A wave file whose header counts all the data after it: written and closed.
bool IsClosedWave(const std::string& path)
{
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() <= 44) return false;
  const uint32_t size = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
  return size == bytes.size() - 44;
}

class DeNoiseCommands : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetDialogCommands());
  }

  CWaveWnd* Open(const std::string& path)
  {
    if (!Frame()) {
      if (!Start({path})) return nullptr;
    } else {
      Frame()->OpenFile(path.c_str(), FALSE);
      OrvaRunUntilIdle();
    }
    return dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(path.c_str()));
  }

  // File > Register, keeping the proposed name and copying the file into its tree.
  CWaveWnd* Register(CWaveWnd* pWave)
  {
    CDialogScript script;
    script.Then(IDD_REGISTER_FILE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    script.Then(IDD_INFO_ROOT, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    COrvaMessageBoxScript boxes;
    pWave->SendMessage(WM_COMMAND, ID_FILE_REGISTER, 0);
    OrvaRunUntilIdle();
    return pWave->IsRegistered() ? pWave : nullptr;
  }

  // A key through the application's loop, as a user presses it.
  void Key(UINT vk, BOOL bShift = FALSE)
  {
    OrvaPressKey(vk, bShift, FALSE);
    MSG msg;
    for (int n = 0; n < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT;
         ++n)
      app.PumpMessage();
    OrvaRunUntilIdle();
  }

  // The engine over the whole source file as the frame's record says, into a file of the test.
  std::vector<SHORT> EngineRun(const std::string& source, const CNoiseReductionParams& r, BOOL bDeNoise)
  {
    CWaveFile file;
    EXPECT_TRUE(file.Open(source.c_str(), DISKFILE_MODE_READ));
    CDeHissParams p;
    p.m_pSourceFile = &file;
    p.m_strOutput = Path("reference.wav").c_str();
    p.m_nSmoothing = r.m_nSmoothing;
    p.m_nFrameSize = r.m_nFrameSize;
    p.m_nOverlay = r.m_nOverlay;
    p.m_nCarving = r.m_nCarving;
    p.m_nHissColour = 0;
    p.m_bDeNoise = bDeNoise;
    p.m_fStrength = r.m_fWeight;
    p.m_nStart = 0;
    p.m_nEnd = file.GetLength() - 1;
    EXPECT_EQ(RunDeHissFile(p), 0);
    file.Close();
    return Samples(Path("reference.wav"));
  }
};

// The history record of the result: its kind and 48-byte blob.
struct History {
  int nType = 0;
  std::vector<BYTE> blob;
};

History LastHistory(const CString& result)
{
  History h;
  CInfoFile info;
  CString inf;
  if (!MakeInfoFileName(result, inf) || info.Read(inf) != InfoReadResult::Ok) return h;
  h.nType = info.GetProcessType();
  h.blob.assign(info.GetProcessBlob(), info.GetProcessBlob() + 48);
  return h;
}

}  // namespace

TEST_F(DeNoiseCommands, F5WithAStudioPrintAndF4ReduceTheNoiseAsTheEngineDoes)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  ASSERT_NE(Register(pWave), nullptr);
  const std::string source = (LPCSTR)pWave->GetPathName();
  Frame()->SetSourceWnd(pWave);
  pWave->SetBlock(0, kLead - 1, Redraw::yes);

  // F5: Select opens the studio with the manager on top; Take the print from the block, add it to
  // the library under a name, close both, run over the whole file.
  CDialogScript script;
  script.Then(IDD_DENOISE, [](HWND hDlg) { CDialogScript::Press(hDlg, 1073); })
    .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_TAKE); })
    // Add once Take has made the print from the block (its progress pump would drop the click).
    .Then(
      IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_ADD); },
      [] { return GetCurrentNoiseModels().m_nEnd == kLead - 1; })
    .Then(IDD_NOISEPRINT_ADD,
          [](HWND hDlg) {
            CDialogScript::SetText(hDlg, 1109, "Tape lead-in");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(IDD_DENOISE, [](HWND hDlg) {
      OrvaSaveScreen((::testing::TempDir() + "denoise-run.png").c_str());
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1105), "Tape lead-in");
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDOK)));
      CDialogScript::SetCheck(hDlg, 1083, TRUE);
      CDialogScript::Press(hDlg, IDOK);
    });
  {
    COrvaMessageBoxScript boxes;  // the engine's report at the end
    Key(VK_F5);
    EXPECT_TRUE(script.Finished()) << script.Done();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
  ASSERT_EQ(GetCurrentNoisePrint().m_nSets, 1);
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const CString denoised = pResult->GetPathName();
  EXPECT_NE(denoised, CString(source.c_str()));
  const std::vector<SHORT> in = Samples(source), out = Samples((LPCSTR)denoised);
  EXPECT_EQ(out, EngineRun(source, Frame()->GetNoiseprintHolderRecord(), TRUE));
  const size_t a = kRate / 4, n = kRate / 2;
  const double denoiseDrop = Db(Rms(in, a, n) / Rms(out, a, n));
  std::printf("DeNoise from the menu: noise-only %.2f dB\n", denoiseDrop);
  EXPECT_GT(denoiseDrop, 10.0);
  History h = LastHistory(denoised);
  EXPECT_EQ(h.nType, HISTORY_DENOISE);
  ASSERT_EQ(h.blob.size(), 48u);
  EXPECT_STREQ(reinterpret_cast<const char*>(h.blob.data() + 12), "Tape lead-in");

  // F4 at gain 5.5 (bar position 29) on the same source.
  Frame()->SetDestinationWnd(nullptr);
  Frame()->SetSourceWnd(pWave);
  CDialogScript dehiss;
  dehiss.Then(IDD_DEHISS, [](HWND hDlg) {
    ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 29), LPARAM(::GetDlgItem(hDlg, 1095)));
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1094), "5.50");
    OrvaSaveScreen((::testing::TempDir() + "denoise-dehiss-run.png").c_str());
    CDialogScript::SetCheck(hDlg, 1083, TRUE);
    CDialogScript::Press(hDlg, IDOK);
  });
  {
    COrvaMessageBoxScript boxes;
    Key(VK_F4);
    EXPECT_TRUE(dehiss.Finished());
  }
  pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const CString dehissed = pResult->GetPathName();
  EXPECT_NE(dehissed, denoised);
  const std::vector<SHORT> hissOut = Samples((LPCSTR)dehissed);
  EXPECT_FLOAT_EQ(Frame()->GetNoiseReductionParams().m_fWeight, 5.5f);
  EXPECT_EQ(hissOut, EngineRun(source, Frame()->GetNoiseReductionParams(), FALSE));
  const double dehissDrop = Db(Rms(in, a, n) / Rms(hissOut, a, n));
  std::printf("DeHiss from the menu: noise-only %.2f dB\n", dehissDrop);
  EXPECT_GT(dehissDrop, 14.0);
  h = LastHistory(dehissed);
  EXPECT_EQ(h.nType, HISTORY_DEHISS);
  ASSERT_EQ(h.blob.size(), 48u);
  float gain;
  std::memcpy(&gain, h.blob.data(), 4);
  EXPECT_FLOAT_EQ(gain, 5.5f);
}

TEST_F(DeNoiseCommands, APrintOfAnotherRateIsRefusedAndTheDialogStaysOpen)
{
  // The print comes from a 22050 Hz file; the source is at 44100 Hz.
  const std::string other = Path("other.wav");
  WriteNoisyMusic(other, 44100, 44100);
  const std::vector<SHORT> s = ToShort(NoisyMusic(kRate, kRate, kRate));
  CMemoryWaveView view(1, kRate, 16);
  view.SetFrames16(s);
  view.m_nBlockStart = 0;
  view.m_nBlockEnd = kRate - 1;
  CDeHissProgress quiet;
  CWaveWnd* pWave = Open(other);
  ASSERT_NE(pWave, nullptr);
  ASSERT_TRUE(TakeNoisePrint(view, quiet));
  Frame()->SetSourceWnd(pWave);
  std::string shown;
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DENOISE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(
      IDD_DENOISE,
      [&](HWND hDlg) {
        shown = "open";
        CDialogScript::Press(hDlg, IDCANCEL);
      },
      Once([&] { return !boxes.Boxes().empty(); }));
  Frame()->m_bPromptToRegister = FALSE;
  Frame()->SendMessage(WM_COMMAND, 40047, 0);
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(shown, "open");
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().back().text,
            "The currently displayed noiseprint has been created using a soundfile with a different sampling "
            "frequency and/or resolution. Cannot proceed.");
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
}

// Shift+F5: Play result off line plays the stretch around the cursor as the engine processes it, and
// a Shift-drag of the model curve 3 dB up sets the weight to about 2.
TEST_F(DeNoiseCommands, TestRunPlaysTheProcessedStretchAndTheLevelDragSetsTheWeight)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  // The wave window is the view the print is taken from.
  pWave->SetBlock(0, kLead - 1, Redraw::yes);
  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(*pWave, quiet));
  pWave->SetCursor(30000, CursorMove::redraw | CursorMove::ensureVisible);
  const std::string out = Path("played.wav");

  double shownWeight = 0.0;
  double dragged = 0.0;
  POINT from = {0, 0}, to = {0, 0};
  CDialogScript script;
  script
    .Then(IDD_DENOISE_TEST,
          [](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, 1341, FALSE);
            CDialogScript::SetText(hDlg, 4001, "0.5");
            CDialogScript::Press(hDlg, 1102);
          })
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        OrvaSaveScreen((::testing::TempDir() + "denoise-test.png").c_str());
        auto* pGraph = dynamic_cast<CGraphCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, 2108)));
        ASSERT_NE(pGraph, nullptr);
        CGraphCurve* pCurve = pGraph->GetCurve(-1);
        ASSERT_NE(pCurve, nullptr);
        // A handle of the curve, Shift-dragged.
        ASSERT_GT(pCurve->GetHandleCount(), 0);
        const int k = pCurve->GetHandle(pCurve->GetHandleCount() / 2).first;
        POINT pt = pCurve->IndexToPoint(k);
        // The row whose value lies 3 dB above the curve's point.
        int best = pt.y;
        for (int y = pt.y; y > pCurve->GetRect().top; --y)
          if (std::fabs(pCurve->PosToValue(POINT{pt.x, y}) - pCurve->GetValue(k) - 3.0) <
              std::fabs(pCurve->PosToValue(POINT{pt.x, best}) - pCurve->GetValue(k) - 3.0))
            best = y;
        dragged = pCurve->PosToValue(POINT{pt.x, best}) - pCurve->GetValue(k);
        from = pt;
        to = {pt.x, best};
        ::ClientToScreen(pGraph->m_hWnd, &from);
        ::ClientToScreen(pGraph->m_hWnd, &to);
        OrvaInjectKey(VK_SHIFT, TRUE);
      },
      [&] { return IsClosedWave(out); })
    .Then(IDD_DENOISE_TEST,
          [&](HWND) {
            OrvaDrag(from.x, from.y, to.x, to.y);
            OrvaInjectKey(VK_SHIFT, FALSE);
          })
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        shownWeight = std::atof(CDialogScript::GetText(hDlg, 1094).c_str());
        OrvaSaveScreen((::testing::TempDir() + "denoise-test-drag.png").c_str());
        CDialogScript::Press(hDlg, IDOK);
      },
      Once([] { return !::GetCapture() && OpenDialogText(IDD_DENOISE_TEST, 1094) != "1.00"; }));
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  Key(VK_F5, TRUE);
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();

  // The stretch: half a second around the cursor, processed by the engine into a temporary file.
  CWaveFile file;
  ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READ));
  CDeHissParams p;
  p.m_pSourceFile = &file;
  p.m_bTempOutput = TRUE;
  p.m_nHissColour = 0;
  p.m_bDeNoise = TRUE;
  p.m_fStrength = 1.0f;
  p.m_nCarving = 3;
  p.m_nOverlay = 4;
  const int half = int(kRate * 0.5 / 2);
  p.m_nStart = 30000 - half;
  p.m_nEnd = 30000 + half;
  ASSERT_EQ(RunDeHissFile(p), 0);
  ASSERT_TRUE(p.m_bTempCreated);
  const std::vector<uint8_t> expected = DataOf((LPCSTR)p.m_strTempName);
  std::filesystem::remove((LPCSTR)p.m_strTempName);
  EXPECT_GE(expected.size(), size_t(2 * half) * 2);
  EXPECT_EQ(DataOf(out), expected);

  std::printf("dragged %.3f dB, weight shown %.2f\n", dragged, shownWeight);
  EXPECT_NEAR(dragged, 3.0, 0.2);
  EXPECT_NEAR(shownWeight, 1.995, 0.1);
  EXPECT_NEAR(Frame()->GetNoiseprintHolderRecord().m_fWeight, std::pow(10.0, dragged / 10.0), 0.01);
}

// Esc during a whole-file DeHiss run: the run stops, and no window, history record or tree entry
// comes of it.
TEST_F(DeNoiseCommands, AnInterruptedRunRegistersNothing)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate * 20);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  ASSERT_NE(Register(pWave), nullptr);
  Frame()->SetSourceWnd(pWave);
  Frame()->SetDestinationWnd(nullptr);
  const int windows = int(Frame()->GetWaveCharts().size());
  const std::string treeFile = (dir / "tape__.SFM").string();
  const std::vector<uint8_t> tree = ReadBytes(treeFile);
  ASSERT_FALSE(tree.empty());
  CDialogScript script;
  script.Then(IDD_DEHISS, [](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, 1083, TRUE);
    CDialogScript::Press(hDlg, IDOK);
    OrvaPressKey(VK_ESCAPE);  // waits in the input queue for the run's first pump
  });
  COrvaMessageBoxScript boxes;
  Frame()->SendMessage(WM_COMMAND, 40050, 0);
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished());
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().back().text.find("Processing interrupted by user."), 0u)
    << boxes.Boxes().back().text;
  EXPECT_EQ(Frame()->GetDestinationWnd(), nullptr);
  EXPECT_EQ(int(Frame()->GetWaveCharts().size()), windows);
  CString result = (dir / "tape__01.WAV").c_str(), inf;
  ASSERT_TRUE(MakeInfoFileName(result, inf));
  EXPECT_FALSE(std::filesystem::exists((LPCSTR)inf));
  // The tree file is as it was (opening the tree would adopt the stopped run's file).
  EXPECT_EQ(ReadBytes(treeFile), tree);
}

// The range radios of the run form: Block only with a block, Window and Block not on a marked
// destination of another format; a refused range falls back to All.
TEST_F(DeNoiseCommands, RangeRadiosFollowTheBlockAndTheDestinationsFormat)
{
  const std::string path = Path("tape.wav"), other = Path("other.wav");
  WriteNoisyMusic(path, kRate, kRate);
  WriteNoisyMusic(other, 44100, 4410);
  CWaveWnd* pOther = Open(other);
  CWaveWnd* pWave = Open(path);
  ASSERT_TRUE(pWave && pOther);
  Frame()->m_bPromptToRegister = FALSE;
  struct Case {
    bool block;
    bool otherDestination;
    int lastRange;
    BOOL windowEnabled, blockEnabled;
    int checked;
  };
  const Case cases[] = {
    {false, false, 2, TRUE, FALSE, 1083},
    {true, false, 0, TRUE, TRUE, 1085},
    {true, true, 1, FALSE, FALSE, 1083},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checked);
    if (c.block)
      pWave->SetBlock(100, 5000, Redraw::yes);
    else
      pWave->SetBlock(0, 0, Redraw::yes);
    Frame()->SetSourceWnd(pWave);
    Frame()->SetDestinationWnd(c.otherDestination ? pOther : nullptr);
    Frame()->GetNoiseprintHolderRecord().m_nRange = c.lastRange;
    CDialogScript script;
    script.Then(IDD_DENOISE, [&](HWND hDlg) {
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, 1083)));
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hDlg, 1084)), c.windowEnabled);
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(hDlg, 1085)), c.blockEnabled);
      for (int id : {1083, 1084, 1085})
        EXPECT_EQ(::IsDlgButtonChecked(hDlg, id) == BST_CHECKED, id == c.checked) << id;
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Frame()->SendMessage(WM_COMMAND, 40047, 0);
    OrvaRunUntilIdle();
    EXPECT_TRUE(script.Finished());
  }
}

// The Save dialog's answers, in order (a Cancel when they run out).
std::vector<std::string> g_saveAnswers;
void AnswerSave(LPOPENFILENAMEA, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  pAnswer->bOk = !g_saveAnswers.empty();
  if (!pAnswer->bOk) return;
  const std::filesystem::path path(g_saveAnswers.front());
  g_saveAnswers.erase(g_saveAnswers.begin());
  pAnswer->folder = path.parent_path().string();
  pAnswer->names = {path.filename().string()};
}

// Change asks again after a name that is not a WAV file or is the source's, and keeps the first
// acceptable one.
TEST_F(DeNoiseCommands, ChangeKeepsOnlyAWaveNameOtherThanTheSource)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  Frame()->m_bPromptToRegister = FALSE;
  g_saveAnswers = {Path("notes.txt"), path, Path("clean.wav")};
  ORVA_FILE_DIALOG_PROC previous = OrvaSetFileDialogProc(AnswerSave);
  std::string before, shown;
  CDialogScript script;
  script
    .Then(IDD_DENOISE,
          [&](HWND hDlg) {
            before = CDialogScript::GetText(hDlg, 1087);
            CDialogScript::Press(hDlg, 1088);
          })
    .Then(
      IDD_DENOISE,
      [&](HWND hDlg) {
        shown = CDialogScript::GetText(hDlg, 1087);
        CDialogScript::Press(hDlg, IDCANCEL);
      },
      // Change is done when every answer is used and the item shows a new name; the boxes between
      // the answers can take seconds on a slow machine.
      Once([&] { return g_saveAnswers.empty() && OpenDialogText(IDD_DENOISE, 1087) != before; },
           std::chrono::seconds(30)));
  COrvaMessageBoxScript boxes;
  Frame()->SendMessage(WM_COMMAND, 40047, 0);
  OrvaRunUntilIdle();
  OrvaSetFileDialogProc(previous);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(shown, "clean.wav");
  EXPECT_TRUE(g_saveAnswers.empty());
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The output file must have the WAV extention.");
  EXPECT_EQ(boxes.Boxes()[1].text,
            "The name of the output file must be different from the name of the input file.");
}

// Test leaves the run form for the test run, whose Close comes back to the run form; Cancel there
// ends it with nothing pending.
TEST_F(DeNoiseCommands, TestGoesToTheTestRunAndCloseComesBack)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  Frame()->m_bPromptToRegister = FALSE;
  CDialogScript script;
  script.Then(IDD_DENOISE, [](HWND hDlg) { CDialogScript::Press(hDlg, 1274); })
    .Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); })
    .Then(IDD_DENOISE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  Key(VK_F5);
  for (int i = 0; i < 3 && !script.Finished(); ++i) OrvaRunFor(50);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(CPendingCommand::Get(), -1);
  EXPECT_EQ(OrvaFindDialog(IDD_DENOISE), nullptr);
}

// Set in the DeNoise test run raises the current print by the weight, puts it in the place of its
// library entry (name kept) and sets the weight back to 1.
TEST_F(DeNoiseCommands, SetRaisesThePrintByTheWeightAndReplacesItsLibraryEntry)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  pWave->SetBlock(0, kLead - 1, Redraw::yes);
  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(*pWave, quiet));
  {
    CNoisePrintManager library;
    library.Load();
    ASSERT_EQ(library.Add("Hiss floor"), 0);
    library.Select(0);
    ASSERT_TRUE(library.Save());
  }
  const std::vector<double> before = GetCurrentNoisePrint().m_model[0][2].Values();
  CDialogScript script;
  script
    .Then(IDD_DENOISE_TEST,
          [](HWND hDlg) {
            ::SendDlgItemMessageA(hDlg, 1077, CB_SETCURSEL, 3, 0);
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(1077, CBN_SELCHANGE),
                           LPARAM(::GetDlgItem(hDlg, 1077)));
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1094), "5.00");
            CDialogScript::Press(hDlg, 1332);
          })
    .Then(
      IDD_DENOISE_TEST,
      [](HWND hDlg) {
        EXPECT_EQ(CDialogScript::GetText(hDlg, 1094), "1.00");
        EXPECT_EQ(CDialogScript::GetText(hDlg, 1105), "Hiss floor");
        CDialogScript::Press(hDlg, IDOK);
      },
      Once([] { return OpenDialogText(IDD_DENOISE_TEST, 1094) == "1.00"; }));
  Key(VK_F5, TRUE);
  EXPECT_TRUE(script.Finished()) << script.Done();
  CNoisePrintManager library;
  library.Load();
  ASSERT_EQ(library.GetCount(), 1);
  EXPECT_STREQ(library.GetAt(0)->GetName(), "Hiss floor");
  const std::vector<double> after = library.GetAt(0)->m_model[0][2].Values();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_NEAR(after[i], before[i] + 10.0 * std::log10(5.0), 1e-6) << i;
  EXPECT_FLOAT_EQ(Frame()->GetNoiseprintHolderRecord().m_fWeight, 1.0f);
}

// On line, Play result runs the preview (the button reads Stop); turning On-line off stops it, and
// the button reads the caption of the form again.
TEST_F(DeNoiseCommands, TurningOnLineOffStopsThePreview)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  std::string playing, stopped;
  CDialogScript script;
  script
    .Then(IDD_DEHISS_TEST,
          [](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, 1341, TRUE);
            CDialogScript::Press(hDlg, 1102);
          })
    .Then(
      IDD_DEHISS_TEST,
      [&](HWND hDlg) {
        playing = CDialogScript::GetText(hDlg, 1102);
        CDialogScript::SetCheck(hDlg, 1341, FALSE);
      },
      Once([] { return OpenDialogText(IDD_DEHISS_TEST, 1102) == "#@Stop"; }))
    .Then(
      IDD_DEHISS_TEST,
      [&](HWND hDlg) {
        stopped = CDialogScript::GetText(hDlg, 1102);
        CDialogScript::Press(hDlg, IDOK);
      },
      Once([] { return OpenDialogText(IDD_DEHISS_TEST, 1102) != "#@Stop"; }));
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + Path("preview.wav")).c_str()));
  Key(VK_F4, TRUE);
  for (int i = 0; i < 10 && !script.Finished(); ++i) OrvaRunFor(50);
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(playing, "#@Stop");
  EXPECT_EQ(stopped, "#@Play &result");
  EXPECT_FALSE(Frame()->m_bOnLineTuning);
}

// Shift+F4 on a window without a block: the range list has no "Block", Close keeps the settings.
TEST_F(DeNoiseCommands, DeHissTestRunWithoutABlockOffersNoBlockRange)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  int items = 0;
  CDialogScript script;
  script.Then(IDD_DEHISS_TEST, [&](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, 1341, TRUE);
    items = int(::SendDlgItemMessageA(hDlg, 4007, CB_GETCOUNT, 0, 0));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(hDlg, 4007)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hDlg, 4001)));
    ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 45), LPARAM(::GetDlgItem(hDlg, 1095)));
    OrvaSaveScreen((::testing::TempDir() + "denoise-dehiss-test.png").c_str());
    CDialogScript::Press(hDlg, IDOK);
  });
  Key(VK_F4, TRUE);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(items, 3);
  EXPECT_FLOAT_EQ(Frame()->GetNoiseReductionParams().m_fWeight, 8.0f);
}

TEST(NoiseStrengthScale, ValuesShowInTheEditTheListAndTheBar)
{
  struct Case {
    BOOL bDeHiss;
    double value;
    const char* text;
    int item;
    int pos;
  };
  const Case cases[] = {
    {TRUE, 0.004, "<0.01", 0, 0},  {TRUE, 25.0, ">20.0", 4, 49}, {TRUE, 5.5, "5.50", 2, 29},
    {TRUE, 3.55, "3.55", 1, 9},    {TRUE, 6.7, "6.70", 4, 40},   {FALSE, 1.0, "1.00", 2, 24},
    {FALSE, 0.1, "0.10", 0, 9},    {FALSE, 0.11, "0.11", 1, 9},  {FALSE, 20.0, "20.00", 4, 49},
    {FALSE, 0.005, "<0.01", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(CNoiseStrengthScale::Text(c.value), c.text);
    EXPECT_EQ(CNoiseStrengthScale::ClassOf(c.bDeHiss, c.value), c.item);
    EXPECT_EQ(CNoiseStrengthScale::PositionOf(c.bDeHiss, c.value), c.pos);
  }
  EXPECT_EQ(CNoiseStrengthScale::Clamp(0.00001), 0.0001);
  EXPECT_EQ(CNoiseStrengthScale::Clamp(1e9), 100000.0);
}

TEST(NoiseHistoryRecord, CarriesThePrintNameCutToItsField)
{
  CNoiseReductionParams r = CNoiseReductionParams::DeNoiseDefaults();
  r.m_fWeight = 2.5f;
  r.m_nSmoothing = 1;
  r.m_nCarving = 5;
  r.m_nFrameSize = 4;
  r.m_nOverlay = 0;
  BYTE record[48];
  MakeNoiseHistoryRecord(r, "A print name longer than the thirty-one characters", 1.25f, record);
  const BYTE head[12] = {0x00, 0x00, 0x20, 0x40, 1, 0, 5, 0, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record, head, 12), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 12)),
            std::string("A print name longer than the th"));
  float ratio;
  std::memcpy(&ratio, record + 44, 4);
  EXPECT_EQ(ratio, 1.25f);
  CString text;
  FindHistoryKind(HISTORY_DENOISE)->pfnDescribe(record, text);
  EXPECT_NE(text.Find("NoisePrint: A print name longer than the th, Weight: 2.50"), -1) << (LPCSTR)text;
}

namespace {

double Mean(const std::vector<double>& v)
{
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0.0 : s / double(v.size());
}

// Waits out the double-click time, so that the next click on the same button is a click of its own.
void PauseBetweenClicks()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
}

// The temporary wave files of the program in a folder.
std::vector<std::string> TempWaves(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".wav") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The noiseprint panel's Extend rebuilds every frame size from the shown one, Reset takes the print
// again from the block it came from, and Default puts the built-in print in its place.
TEST_F(DeNoiseCommands, PanelExtendResetAndDefault)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  pWave->SetBlock(0, kLead - 1, Redraw::yes);
  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(*pWave, quiet));
  CNoisePrint& print = GetCurrentNoisePrint();
  ASSERT_EQ(print.m_nSets, 1);
  const std::vector<double> taken1 = print.m_model[0][1].Values(), taken2 = print.m_model[0][2].Values();
  // The shown frame size's curve 6 dB up, as if edited.
  {
    CGraphCurve& c = print.m_model[0][2];
    std::vector<double> v = c.Values();
    for (double& x : v) x += 6.0;
    const double lo = c.GetMinimum(), hi = c.GetMaximum();
    c.SetValues(v.data(), int(v.size()));
    c.SetRange(lo, hi);
  }
  const std::vector<double> raised2 = print.m_model[0][2].Values();
  ASSERT_GT(Mean(raised2) - Mean(taken2), 5.0);

  double extended1 = 0.0;
  std::vector<double> extended2, reset1, reset2;
  std::string defaultName;
  BOOL playEnabled = FALSE;
  CDialogScript script;
  auto size = [](int k) { return GetCurrentNoisePrint().m_model[0][k].Values(); };
  script.Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, 1329); })
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        extended1 = Mean(size(1));
        extended2 = size(2);
        CDialogScript::Press(hDlg, 1074);
      },
      Once([&] { return size(1) != taken1; }))
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        reset1 = size(1);
        reset2 = size(2);
        CDialogScript::Press(hDlg, 1330);
      },
      Once([&] { return size(2) != raised2; }))
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        defaultName = CDialogScript::GetText(hDlg, 1105);
        playEnabled = ::IsWindowEnabled(::GetDlgItem(hDlg, 1102));
        OrvaSaveScreen((::testing::TempDir() + "denoise-panel-default.png").c_str());
        CDialogScript::Press(hDlg, IDOK);
      },
      Once([&] { return GetNoisePrintLibraryState().m_nCurrentIndex == -1 && size(2) != taken2; }));
  Key(VK_F5, TRUE);
  EXPECT_TRUE(script.Finished()) << script.Done();

  // Extend: the shown size kept, the others at its level.
  EXPECT_EQ(extended2, raised2);
  std::printf("size 1 before %.2f dB, after Extend %.2f dB; size 2 %.2f dB\n", Mean(taken1), extended1,
              Mean(raised2));
  EXPECT_NEAR(extended1, Mean(raised2), 1.0);
  EXPECT_GT(extended1 - Mean(taken1), 4.0);
  // Reset: every size as taken from the block.
  ASSERT_EQ(reset1.size(), taken1.size());
  ASSERT_EQ(reset2.size(), taken2.size());
  for (size_t i = 0; i < taken1.size(); ++i) ASSERT_NEAR(reset1[i], taken1[i], 1e-6) << i;
  for (size_t i = 0; i < taken2.size(); ++i) ASSERT_NEAR(reset2[i], taken2[i], 1e-6) << i;
  // Default: the built-in print for the source's format.
  CWaveFile file;
  ASSERT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READ));
  WAVEFORMATEX format;
  file.GetFormat(format);
  file.Close();
  CNoisePrint builtIn;
  ASSERT_TRUE(builtIn.LoadDefault(format));
  EXPECT_EQ(defaultName, std::string((LPCSTR)builtIn.GetName()));
  EXPECT_TRUE(playEnabled);
  EXPECT_EQ(GetCurrentNoisePrint().m_model[0][2].Values(), builtIn.m_model[0][2].Values());
  EXPECT_EQ(GetNoisePrintLibraryState().m_nCurrentIndex, -1);
}

// On line, Play source plays the file itself (the button reads Stop, Play result offers the result);
// a second click stops it.
TEST_F(DeNoiseCommands, OnLinePlaySourcePlaysTheFileUnchanged)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  const std::string out = Path("source.wav");
  std::string source, result, stopped;
  CDialogScript script;
  script
    .Then(IDD_DEHISS_TEST,
          [](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, 1341, TRUE);
            ::SendDlgItemMessageA(hDlg, 4007, CB_SETCURSEL, 1, 0);  // Entire file
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(4007, CBN_SELCHANGE),
                           LPARAM(::GetDlgItem(hDlg, 4007)));
            CDialogScript::Press(hDlg, 1099);
          })
    .Then(
      IDD_DEHISS_TEST,
      [&](HWND hDlg) {
        source = CDialogScript::GetText(hDlg, 1099);
        result = CDialogScript::GetText(hDlg, 1102);
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, 1099);
      },
      Once([] { return OpenDialogText(IDD_DEHISS_TEST, 1099) == "#@Stop"; }))
    .Then(
      IDD_DEHISS_TEST,
      [&](HWND hDlg) {
        stopped = CDialogScript::GetText(hDlg, 1099);
        CDialogScript::Press(hDlg, IDOK);
      },
      Once([] { return OpenDialogText(IDD_DEHISS_TEST, 1099) != "#@Stop"; }));
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  Key(VK_F4, TRUE);
  for (int i = 0; i < 20 && !script.Finished(); ++i) OrvaRunFor(50);
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(source, "#@Stop");
  EXPECT_EQ(result, "#@Play &result");
  EXPECT_EQ(stopped, "#@Play &source");
  const std::vector<SHORT> in = Samples(path), played = Samples(out);
  std::printf("played %zu of %zu frames\n", played.size(), in.size());
  ASSERT_GE(played.size(), size_t(kRate));
  // The file from where the heard sound is found in it to its end, unchanged (where it starts is
  // checked by OnLinePlaySourceStartsAtTheCursor).
  ASSERT_GE(played.size(), in.size());
  size_t skip = 0;
  auto found = in.end();
  // (Under load the processor can keep more than its first buffers: up to a whole file's length.)
  for (; skip + 64 <= played.size() && skip <= in.size() && found == in.end(); skip += 1024)
    found = std::search(in.begin(), in.end(), played.begin() + skip, played.begin() + skip + 64);
  ASSERT_NE(found, in.end());
  skip -= 1024;
  const size_t offset = size_t(found - in.begin());
  std::printf("the source from frame %zu, played frame %zu\n", offset, skip);
  ASSERT_GE(played.size() - skip, in.size() - offset);
  EXPECT_TRUE(std::equal(in.begin() + offset, in.end(), played.begin() + skip)) << offset;
}

// Off line, a second Play result without a change plays the stretch already processed; a new
// weight processes it again.
TEST_F(DeNoiseCommands, TwoPlayResultClicksProcessOnce)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  pWave->SetCursor(30000, CursorMove::redraw | CursorMove::ensureVisible);
  const std::filesystem::path temp = dir / "temp";
  std::filesystem::create_directories(temp);
  const CString oldTemp = g_strTempFolder;
  g_strTempFolder = (temp.string() + "/").c_str();
  const std::string out = Path("played.wav");
  std::vector<std::string> first, second, third;
  std::filesystem::file_time_type firstTime, secondTime;
  std::vector<uint8_t> firstPlayed, secondPlayed, thirdPlayed;
  // The file backend appends every play to one file: a play is the data after the previous ones.
  const size_t stretch = size_t(2 * int(kRate * 0.5 / 2)) * 2;
  size_t mark = 0;
  auto size = [&] {
    std::error_code e;
    const auto n = std::filesystem::file_size(out, e);
    return e || n < 44 ? size_t(0) : size_t(n) - 44;
  };
  auto played = [&] { return IsClosedWave(out) && size() >= mark + stretch; };
  auto next = [&](std::vector<std::string>& names, std::vector<uint8_t>& data) {
    names = TempWaves(temp);
    const std::vector<uint8_t> all = DataOf(out);
    data.assign(all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end());
    mark = all.size();
  };
  CDialogScript script;
  script
    .Then(IDD_DENOISE_TEST,
          [](HWND hDlg) {
            CDialogScript::SetCheck(hDlg, 1341, FALSE);
            CDialogScript::SetText(hDlg, 4001, "0.5");
            CDialogScript::Press(hDlg, 1102);
          })
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        next(first, firstPlayed);
        if (!first.empty()) firstTime = std::filesystem::last_write_time(temp / first[0]);
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, 1102);
      },
      Once(played))
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        next(second, secondPlayed);
        if (!second.empty()) secondTime = std::filesystem::last_write_time(temp / second[0]);
        ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), LPARAM(::GetDlgItem(hDlg, 1095)));
        PauseBetweenClicks();
        CDialogScript::Press(hDlg, 1102);
      },
      Once(played))
    .Then(
      IDD_DENOISE_TEST,
      [&](HWND hDlg) {
        next(third, thirdPlayed);
        CDialogScript::Press(hDlg, IDOK);
      },
      Once(played));
  // A print for the DeNoise run.
  pWave->SetBlock(0, kLead - 1, Redraw::yes);
  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(*pWave, quiet));
  pWave->SetBlock(0, 0, Redraw::yes);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  Key(VK_F5, TRUE);
  OrvaSetAudioBackend(nullptr);
  g_strTempFolder = oldTemp;
  EXPECT_TRUE(script.Finished()) << script.Done();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(secondTime == firstTime);
  EXPECT_EQ(secondPlayed, firstPlayed);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_NE(third, first);
  EXPECT_NE(thirdPlayed, firstPlayed);
  EXPECT_FALSE(firstPlayed.empty());
  // Closing the dialog deletes the last one.
  EXPECT_TRUE(TempWaves(temp).empty());
}

// The run refuses the source itself as its result before asking whether to overwrite it.
TEST_F(DeNoiseCommands, TheSourceAsResultIsRefusedBeforeOverwriteIsAsked)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate);
  const std::vector<uint8_t> before = ReadBytes(path);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  pWave->SetBlock(0, kRate / 2, Redraw::yes);
  CDeHissProgress quiet;
  ASSERT_TRUE(TakeNoisePrint(*pWave, quiet));
  pWave->SetBlock(0, 0, Redraw::yes);
  for (BOOL bDeHiss : {TRUE, FALSE}) {
    SCOPED_TRACE(bDeHiss);
    CDialogScript script;
    script.Then(bDeHiss ? IDD_DEHISS : IDD_DENOISE, [](HWND hDlg) {
      CDialogScript::SetCheck(hDlg, 1083, TRUE);
      CDialogScript::Press(hDlg, IDOK);
    });
    script.Then(bDeHiss ? IDD_DEHISS : IDD_DENOISE, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    COrvaMessageBoxScript boxes;
    const int result = bDeHiss ? RestoreDeHiss(pWave, path.c_str()) : RestoreDeNoise(pWave, path.c_str());
    OrvaRunUntilIdle();
    EXPECT_TRUE(script.Finished()) << script.Done();
    EXPECT_NE(result, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The name of the output file must be different from the name of the input file.");
  }
  EXPECT_EQ(ReadBytes(path), before);
}

namespace {

// Shift+F4 on line over range item nRange (4001 holding lpszSeconds), one press of button nButton;
// once the sound device has received nFrames, Close. What the device received.
std::vector<SHORT> PlayOnLine(const std::string& out, int nRange, const char* lpszSeconds, int nButton,
                              size_t nFrames, const std::function<void(UINT, BOOL)>& key)
{
  CDialogScript script;
  script
    .Then(IDD_DEHISS_TEST,
          [&](HWND hDlg) {
            CDialogScript::SetText(hDlg, 4001, lpszSeconds);
            CDialogScript::SetCheck(hDlg, 1341, TRUE);
            ::SendDlgItemMessageA(hDlg, 4007, CB_SETCURSEL, WPARAM(nRange), 0);
            ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(4007, CBN_SELCHANGE),
                           LPARAM(::GetDlgItem(hDlg, 4007)));
            CDialogScript::Press(hDlg, nButton);
          })
    .Then(
      IDD_DEHISS_TEST, [&](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); }, Once([&] {
        std::error_code e;
        const auto n = std::filesystem::file_size(out, e);
        return !e && n >= 44 + 2 * nFrames;
      }));
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + out).c_str()));
  key(VK_F4, TRUE);
  for (int i = 0; i < 20 && !script.Finished(); ++i) OrvaRunFor(50);
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished()) << script.Done();
  // The first nFrames heard (the device goes on writing until the preview stops).
  std::vector<SHORT> heard(nFrames);
  std::ifstream file(out, std::ios::binary);
  file.seekg(44);
  file.read(reinterpret_cast<char*>(heard.data()), std::streamsize(2 * nFrames));
  heard.resize(size_t(file.gcount()) / 2);
  return heard;
}

}  // namespace

// On line, "Local" keeps its whole length at the file's start: 5 s at the cursor 0 loop over frames
// 0..5 × rate, so the last of them is followed by the first.
TEST_F(DeNoiseCommands, OnLineLocalRangeKeepsItsLengthAtTheFilesStart)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate * 8);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  pWave->SetCursor(0, CursorMove::redraw | CursorMove::ensureVisible);
  const std::vector<SHORT> in = Samples(path);
  const std::ptrdiff_t nLocal = 5 * kRate + 1;
  const std::vector<SHORT> played = PlayOnLine(Path("local.wav"), 2, "5.0", 1099, size_t(2 * nLocal),
                                               [this](UINT vk, BOOL bShift) { Key(vk, bShift); });
  ASSERT_GE(played.size(), size_t(2 * nLocal));
  // Where the loop comes back to the range's first frame, and what was heard just before.
  auto wrap = std::search(played.begin() + 1, played.end(), in.begin(), in.begin() + 256);
  ASSERT_NE(wrap, played.end());
  ASSERT_GE(wrap - played.begin(), 256);
  EXPECT_TRUE(std::equal(wrap - 256, wrap, in.begin() + nLocal - 256));
}

// On line, Play source from the cursor is first heard at the cursor's frame, at the file's start
// and inside it.
TEST_F(DeNoiseCommands, OnLinePlaySourceStartsAtTheCursor)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kRate * 3);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  Frame()->SetSourceWnd(pWave);
  const std::vector<SHORT> in = Samples(path);
  const size_t nHeard = 3 * 8192;
  for (const LONG nCursor : {LONG(0), LONG(kRate + 1000)}) {
    pWave->SetCursor(nCursor, CursorMove::redraw | CursorMove::ensureVisible);
    const std::string out = Path(("cursor" + std::to_string(nCursor) + ".wav").c_str());
    const std::vector<SHORT> played =
      PlayOnLine(out, 0, "1.0", 1099, nHeard, [this](UINT vk, BOOL bShift) { Key(vk, bShift); });
    ASSERT_EQ(played.size(), nHeard) << nCursor;
    EXPECT_TRUE(std::equal(played.begin(), played.end(), in.begin() + nCursor)) << nCursor;
  }
}

// Take in the noiseprint manager opened from the DeNoise test run: the panel draws the print taken
// from the block (its model curve, black, through the plot) and a Shift-drag of it sets the weight.
TEST_F(DeNoiseCommands, PanelDrawsAndEditsThePrintTakenInTheManager)
{
  const std::string path = Path("tape.wav");
  WriteNoisyMusic(path, kRate, kFrames);
  CWaveWnd* pWave = Open(path);
  ASSERT_NE(pWave, nullptr);
  WriteNoisyMusic(Path("other.wav"), kRate, kRate);
  ASSERT_NE(Open(Path("other.wav")), nullptr);
  pWave->MDIActivate();
  Frame()->SetSourceWnd(pWave);
  pWave->SetBlock(0, kLead - 1, Redraw::yes);
  // Where the graph draws the current curve's point k: its plot rectangle and the curve's range.
  auto plotPoint = [](CGraphCtrl* pGraph, CGraphCurve* pCurve, int k) {
    const RECT& r = pGraph->m_rcPlot;
    const double v =
      std::clamp(pCurve->GetValue(k) + pCurve->GetOffset(), pCurve->GetMinimum(), pCurve->GetMaximum());
    return POINT{r.left + int(std::floor(double(r.right - r.left) * k / pCurve->GetCount() + 0.5)),
                 r.top + int((pCurve->GetMaximum() - v) * (r.bottom - r.top) /
                             (pCurve->GetMaximum() - pCurve->GetMinimum()))};
  };
  int nPoints = 0, nDrawn = 0;
  BOOL bTakenShown = FALSE;
  POINT from = {0, 0}, to = {0, 0};
  CDialogScript script;
  script.Then(IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, 1337); })
    .Then(IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_NP_TAKE); })
    .Then(
      IDD_NOISEPRINT_MANAGER, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); },
      [] { return GetCurrentNoiseModels().m_nEnd == kLead - 1; })
    .Then(IDD_DENOISE_TEST,
          [&](HWND hDlg) {
            OrvaRunUntilIdle();
            OrvaSaveScreen((::testing::TempDir() + "denoise-panel-taken.png").c_str());
            auto* pGraph = dynamic_cast<CGraphCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, 2108)));
            ASSERT_NE(pGraph, nullptr);
            CGraphCurve* pCurve = pGraph->GetCurve(-1);
            ASSERT_NE(pCurve, nullptr);
            ASSERT_GT(pCurve->GetCount(), 8);
            for (const CGraphCurve& c : GetCurrentNoisePrint().m_model[0])
              if (c.Values() == pCurve->Values()) bTakenShown = TRUE;
            // The curve's points in the left two thirds (the pointer's info box sits top right).
            for (int k = 0; k < pCurve->GetCount() * 2 / 3; ++k) {
              POINT pt = plotPoint(pGraph, pCurve, k);
              ::ClientToScreen(pGraph->m_hWnd, &pt);
              BOOL bBlack = FALSE;
              for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                  if ((OrvaScreenPixel(pt.x + dx, pt.y + dy) & 0xFFFFFF) == 0) bBlack = TRUE;
              ++nPoints;
              nDrawn += bBlack;
            }
            // A handle Shift-dragged 3 dB up.
            ASSERT_GT(pCurve->GetHandleCount(), 0);
            const int k = pCurve->GetHandle(pCurve->GetHandleCount() / 2).first;
            from = plotPoint(pGraph, pCurve, k);
            const RECT& r = pGraph->m_rcPlot;
            to = {from.x, from.y - int(std::lround(3.0 * (r.bottom - r.top) /
                                                   (pCurve->GetMaximum() - pCurve->GetMinimum())))};
            ::ClientToScreen(pGraph->m_hWnd, &from);
            ::ClientToScreen(pGraph->m_hWnd, &to);
            OrvaInjectKey(VK_SHIFT, TRUE);
          })
    .Then(IDD_DENOISE_TEST,
          [&](HWND) {
            OrvaDrag(from.x, from.y, to.x, to.y);
            OrvaInjectKey(VK_SHIFT, FALSE);
          })
    .Then(
      IDD_DENOISE_TEST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); },
      Once([] { return !::GetCapture() && OpenDialogText(IDD_DENOISE_TEST, 1094) != "1.00"; }));
  Key(VK_F5, TRUE);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(bTakenShown);
  std::printf("%d of %d points of the taken curve drawn\n", nDrawn, nPoints);
  EXPECT_GE(nDrawn, nPoints * 4 / 5);
  EXPECT_NEAR(Frame()->GetNoiseprintHolderRecord().m_fWeight, 2.0, 0.3);
}
