// The DeClick road through the real program: F2 on the source window, the DeClick form driven
// through its controls, the engine's run over the block or the whole file, the result's windows,
// history record and tree entry; the reconciliation of an existing result; Duplicate.
// The engine's headers come first: the program's resource names would clash with its message enums.
#include "restoration/EngineRestoreIO.h"
#include "restoration/StereoEngine.h"

#include "ProcessingTestSupport.h"

#include "core/DetFile.h"
#include "tests/support/DetectionFlags.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScreenPixels.h"
#include "core/DiskFile.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/backends/AudioBackend.h"
#include "filerecords/HistoryItem.h"
#include "fileui/FileCopies.h"

#include <cmath>
#include <cstdio>

namespace {

// The 16-bit samples of one channel of a canonical stereo file.
std::vector<SHORT> Channel(const std::vector<uint8_t>& data, int c)
{
  std::vector<SHORT> s(data.size() / 4);
  for (size_t f = 0; f < s.size(); ++f) s[f] = SHORT(data[4 * f + 2 * c] | (data[4 * f + 2 * c + 1] << 8));
  return s;
}

// Counts the paints a window gets while it is watched.
struct CPaintCounter {
  static inline HWND s_hWnd = nullptr;
  static inline WNDPROC s_pfnOld = nullptr;
  static inline int s_nPaints = 0;
  explicit CPaintCounter(HWND hWnd)
  {
    s_hWnd = hWnd;
    s_nPaints = 0;
    s_pfnOld = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)Proc);
  }
  ~CPaintCounter()
  {
    if (::IsWindow(s_hWnd)) ::SetWindowLongPtrA(s_hWnd, GWLP_WNDPROC, (LONG_PTR)s_pfnOld);
  }
  static LRESULT CALLBACK Proc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
  {
    if (nMsg == WM_PAINT) ++s_nPaints;
    return ::CallWindowProcA(s_pfnOld, hWnd, nMsg, wParam, lParam);
  }
};

}  // namespace

// F2 on a registered stereo source with a block: the DeClick form's Process repairs the clicks
// inside the block, leaves every frame outside it (and its two extra frames) as it was, and the
// result comes with its detection file, its kind-21 record and its tree entry.
TEST_F(ProcessingTest, DeClickOverTheBlockRepairsItsClicksAndNothingElse)
{
  const int kFrames = 44100 * 6, kFirst = 44100, kLast = 44100 * 4;
  const std::string source = Path("TAPE__00.WAV");
  ClickedStereo signal(source, kFrames);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(kFirst, kLast, Redraw::yes);

  COrvaMessageBoxScript boxes;  // a frame without detection windows refuses the .DET with a message
  CDialogScript script;
  std::string resultName;
  script.Then(IDD_DECLICK, [&](HWND hDlg) {
    resultName = CDialogScript::GetText(hDlg, IDC_RESULT_NAME);
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, IDC_RANGE_BLOCK), BST_CHECKED);
    // Music, and the default length of detection alarms.
    Click(hDlg, IDC_DECLICK_MUSIC);
    Click(hDlg, IDC_DECLICK_DEFAULT);
    EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_DECLICK_ALARM), "50");
    CDialogScript::Press(hDlg, IDOK);
  });
  OrvaRunUntilIdle();
  CPaintCounter paints(pWave->m_hWnd);
  Key(VK_F2);
  ASSERT_TRUE(script.Finished());
  // The source is drawn as the windows of the result open, and once more when drawing comes back at
  // the end of the run, not again for each other window.
  EXPECT_LE(CPaintCounter::s_nPaints, 5);
  const std::string result = Path("TAPE__01.WAV"), detection = Path("TAPE__01.DET");
  EXPECT_NE(resultName.find("TAPE__01.WAV"), std::string::npos);

  // The result's window, its detection file as long as the source, the record and the tree entry.
  EXPECT_NE(Frame()->FindChildByPath(result.c_str()), nullptr);
  const std::vector<BYTE> flags = ReadDetectionFlags(detection);
  ASSERT_EQ(int(flags.size()), kFrames);
  CInfoFile info;
  CString strInfo;
  MakeInfoFileName(result.c_str(), strInfo);
  ASSERT_EQ(info.Read(strInfo), InfoReadResult::Ok);
  // A partial result's record lists the DeClick among its local processing.
  ASSERT_EQ(info.GetLocalKindCount(), 1);
  EXPECT_EQ(info.GetLocalKind(0), HISTORY_RETOUCH);
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(source.c_str())), TreeOpenResult::Ok);
  EXPECT_TRUE(tree.GetEntry(1).bUsed);
  EXPECT_EQ(tree.GetEntry(1).nParent, 0);
  tree.Close();

  // Outside the block and its two extra frames the result is the source, byte for byte.
  const std::vector<uint8_t> in = DataOf(source), out = DataOf(result);
  ASSERT_EQ(in.size(), out.size());
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 4 * kFirst, out.begin()));
  EXPECT_TRUE(std::equal(in.begin() + 4 * (kLast + 3), in.end(), out.begin() + 4 * (kLast + 3)));

  // Inside it the clicks are found and filled as the engine's quality test measures them.
  const BYTE kAlarm[2] = {0x02, 0x08};
  int nClicks = 0, nDetected = 0;
  double errSum = 0, clickSum = 0;
  for (int c = 0; c < 2; ++c) {
    const std::vector<SHORT> repaired = Channel(out, c);
    for (const restore_test::Click& k : signal.clicks[c]) {
      if (k.pos < kFirst + 2048 || k.pos + k.len > kLast - 2048) continue;
      ++nClicks;
      BOOL bHit = FALSE;
      for (int t = k.pos; t < k.pos + k.len; ++t) {
        bHit |= (flags[t] & kAlarm[c]) != 0;
        errSum += std::pow(repaired[t] - signal.clean[c][t], 2);
        clickSum += std::pow(signal.dirty[c][t] - signal.clean[c][t], 2);
      }
      nDetected += bHit;
    }
  }
  ASSERT_GT(nClicks, 100);
  std::printf("clicks %d: detection %.3f, residual %.3f of the clicks' rms\n", nClicks,
              double(nDetected) / nClicks, std::sqrt(errSum / clickSum));
  EXPECT_GE(double(nDetected) / nClicks, 0.97);
  EXPECT_LE(std::sqrt(errSum), 0.35 * std::sqrt(clickSum));
}

// The result window of a whole-file run draws its columns from what the run wrote: the same as from
// the samples, and an edit in it shows at once and as the samples give it.
TEST_F(ProcessingTest, TheResultWindowDrawsAsItsSamplesBeforeAndAfterAnEdit)
{
  const std::string source = Path("TAPE__00.WAV");
  ClickedStereo signal(source, 44100 * 30);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, IDC_RANGE_ALL, TRUE);
    CDialogScript::Press(hDlg, IDOK);
  });
  Key(VK_F2);
  ASSERT_TRUE(script.Finished());
  auto* pResult = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("TAPE__01.WAV").c_str()));
  ASSERT_NE(pResult, nullptr);
  ASSERT_NE(pResult->GetWaveFile().GetPeakSummary(), nullptr);
  const std::vector<DWORD> opened = FitPixels(pResult);
  ASSERT_GT(pResult->GetResolution(), 2 * CPeakSummary::kBlockFrames);

  pResult->SetBlock(44100 * 5, 44100 * 12, Redraw::yes);
  pResult->SendMessage(WM_COMMAND, ID_WAVE_MUTE);
  OrvaRunUntilIdle();
  ASSERT_TRUE(pResult->GetWaveFile().GetPeakSummary()->WaitUntilBuilt());
  const std::vector<DWORD> muted = FitPixels(pResult);
  pResult->GetWaveFile().KeepPeakSummary(FALSE);
  EXPECT_TRUE(FitPixels(pResult) == muted);
  EXPECT_FALSE(muted == opened);

  pResult->SendMessage(WM_COMMAND, ID_CHART_UNDO);
  OrvaRunUntilIdle();
  pResult->ClearBlock();
  const std::vector<DWORD> undone = FitPixels(pResult);
  EXPECT_TRUE(undone == opened);
}

// Esc in the engine's progress window during a whole-file run: the user is told, and neither a
// record nor a tree entry is made for the incomplete result.
TEST_F(ProcessingTest, EscapeDuringAWholeFileRunRegistersNothing)
{
  const std::string source = Path("TAPE__00.WAV");
  ClickedStereo signal(source, 44100 * 30);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);

  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) {
    CDialogScript::SetCheck(hDlg, IDC_RANGE_ALL, TRUE);
    CDialogScript::Press(hDlg, IDOK);
    OrvaPressKey(VK_ESCAPE, FALSE, FALSE);  // waits in the queue for the progress window
  });
  Key(VK_F2);
  ASSERT_TRUE(script.Finished());
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.LastText(),
            "The processing was interrupted. Its result is incomplete and was not entered in the processing "
            "history.");
  CString strInfo;
  MakeInfoFileName(Path("TAPE__01.WAV").c_str(), strInfo);
  EXPECT_FALSE(std::filesystem::exists((LPCSTR)strInfo));
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(source.c_str())), TreeOpenResult::Ok);
  EXPECT_FALSE(tree.GetEntry(1).bUsed);
  tree.Close();
  EXPECT_EQ(Frame()->FindChildByPath(Path("TAPE__01.WAV").c_str()), nullptr);
}

// A result shorter than the source (v of w frames) and a block that ends before both lengths: the
// question offers Process; "Copy the missing part" gives the result the source's frames v..w-1 and
// keeps its own frames outside the block.
TEST_F(ProcessingTest, CopyTheMissingPartGivesTheResultTheSourcesLastFrames)
{
  const int w = 44100 * 3, v = w - 20000, kFirst = 20000, kLast = 40000;
  const std::string source = Path("take.wav"), result = Path("RESULT.WAV");
  ClickedStereo signal(source, w);
  WriteWav(result, 2, 16, 44100, v, [](int f, int c) { return (f * 7 + c * 3) % 1000 - 500; });
  const std::vector<uint8_t> before = DataOf(result);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(kFirst, kLast, Redraw::yes);

  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  script.Then(11011, [](HWND hDlg) { CDialogScript::Press(hDlg, IDNO); });
  Key(VK_F2);
  ASSERT_TRUE(script.Finished());

  const std::vector<uint8_t> in = DataOf(source), out = DataOf(result);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_TRUE(std::equal(in.begin() + 4 * v, in.end(), out.begin() + 4 * v));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4 * kFirst, out.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 4 * (kLast + 3), before.end(), out.begin() + 4 * (kLast + 3)));
  EXPECT_EQ(GetDetFileLength(Path("RESULT.DET").c_str()), w);
}

// Restore > Duplicate on a registered source: a byte copy as the result, with an empty detection
// file when asked, entered as kind 12 in its record and in the tree.
TEST_F(ProcessingTest, DuplicateCopiesTheSourceAndRegistersKindTwelve)
{
  const std::string source = Path("TAPE__00.WAV");
  WriteWav(source, 2, 12000);
  Register(source);
  ASSERT_NE(StartOn(source), nullptr);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  Command(ID_RESTORE_DUPLICATE);
  const std::string result = Path("TAPE__01.WAV");
  EXPECT_EQ(ReadBytes(result), ReadBytes(source));
  EXPECT_EQ(GetDetFileLength(Path("TAPE__01.DET").c_str()), 12000);
  EXPECT_NE(Frame()->FindChildByPath(result.c_str()), nullptr);
  CInfoFile info;
  CString strInfo;
  MakeInfoFileName(result.c_str(), strInfo);
  ASSERT_EQ(info.Read(strInfo), InfoReadResult::Ok);
  EXPECT_EQ(info.GetProcessType(), HISTORY_DUPLICATE);
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(source.c_str())), TreeOpenResult::Ok);
  EXPECT_TRUE(tree.GetEntry(1).bUsed);
  tree.Close();
}

// The shortest file DeClick takes is 2048 frames; a test run leaves no temporary files behind,
// also when its form is cancelled.
TEST_F(ProcessingTest, ShortFilesAreRefusedAndTestRunsLeaveNoTemporaryFiles)
{
  WriteWav(Path("short.wav"), 2, 2047);
  WriteWav(Path("enough.wav"), 2, 2048);
  ASSERT_NE(StartOn(Path("short.wav")), nullptr);
  ASSERT_NE(Frame()->OpenFile(Path("enough.wav").c_str(), FALSE), nullptr);
  for (const char* name : {"short.wav", "enough.wav"}) {
    auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path(name).c_str()));
    ASSERT_NE(pWave, nullptr);
    Frame()->SetSourceWnd(pWave);
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    Command(ID_RESTORE_DECLICK);
    EXPECT_EQ(boxes.LastText(),
              std::string(name) == "short.wav" ? "The soundfile is too short for restoration." : "");
    EXPECT_EQ(bool(script.Finished()), std::string(name) == "enough.wav") << name;
  }
  // The program's temporary files go to a folder of the test's own.
  const std::filesystem::path temp = dir / "temp";
  std::filesystem::create_directories(temp);
  g_strTempFolder = (temp.string() + "/").c_str();
  auto count = [&temp] { return std::distance(std::filesystem::directory_iterator(temp), {}); };
  const auto before = count();
  for (int nClose : {IDOK, IDCANCEL}) {
    CDialogScript script;
    script.Then(IDD_DECLICK_TEST, [&](HWND hDlg) {
      EXPECT_GT(count(), before);  // the test run's temporary wave and detection files
      if (nClose == IDOK)
        CDialogScript::Press(hDlg, IDOK);
      else
        OrvaPressKey(VK_ESCAPE, FALSE, FALSE);
    });
    Command(ID_TEST_DECLICK);
    for (int i = 0; i < 100 && !script.Finished(); ++i) OrvaRunUntilIdle();
    EXPECT_TRUE(script.Finished());
    OrvaRunUntilIdle();
    EXPECT_EQ(count(), before) << nClose;
  }
}

// Shift+F2, off line: Play result processes the stretch of the given seconds around the cursor into
// the test run's temporary file and plays it, which is what the engine gives for that stretch.
TEST_F(ProcessingTest, TestRunPlaysTheEnginesResultOfTheStretchAroundTheCursor)
{
  const std::string source = Path("take.wav"), played = Path("played.wav");
  ClickedStereo signal(source, 44100 * 3);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(44100, CursorMove::redraw);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK_TEST, [](HWND hDlg) {
    if (::IsDlgButtonChecked(hDlg, IDC_TEST_ONLINE) == BST_CHECKED) Click(hDlg, IDC_TEST_ONLINE);
    CDialogScript::SetText(hDlg, IDC_TEST_SECONDS, "1");
    Click(hDlg, IDC_TEST_PLAY_RESULT);
    CDialogScript::Press(hDlg, IDOK);
  });
  Key(VK_F2, TRUE);
  ASSERT_TRUE(script.Finished());
  for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  OrvaSetAudioBackend(nullptr);

  // The engine over frames 22050..66150 in the test, with the record the dialog left, into a file
  // that reaches the range's end.
  CDeClickParams params = Frame()->GetDeClickParams();
  params.m_bRangeGiven = 1;
  params.m_nRangeStart = 22050;
  params.m_nRangeEnd = 66150;
  params.m_bDetectAnew = 1;
  params.m_bSecondOutput = 0;
  const std::string reference = Path("reference.wav");
  WriteWav(reference, 2, 16, 44100, 66151, [](int, int) { return 0; });
  CEngineRestoreIO io;
  CDeClickStereoEngine engine;
  engine.SetIO(&io);
  CDeClickResults results;
  ASSERT_EQ(engine.Run(&params, &results, source.c_str(), reference.c_str(), Path("reference.det").c_str()),
            RESTORE_DONE);
  const std::vector<uint8_t> all = DataOf(reference), sound = DataOf(played), in = DataOf(source);
  ASSERT_EQ(all.size(), size_t(66151 * 4));
  const std::vector<uint8_t> expected(all.begin() + 22050 * 4, all.end());
  EXPECT_EQ(sound.size(), expected.size());
  // Clicks were repaired: the stretch played is not the source's.
  EXPECT_FALSE(std::equal(expected.begin(), expected.end(), in.begin() + 22050 * 4));
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), expected.begin()));
}

// A disk too small for the result: the user is asked before the DeClick form, and No leaves neither a
// result nor a record nor a tree entry.
TEST_F(ProcessingTest, DeClickOnASmallDiskAsksFirstAndNoWritesNothing)
{
  const std::string source = Path("TAPE__00.WAV");
  ClickedStereo signal(source, 44100 * 2);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  OrvaSetDiskFreeLimit(1000);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  Key(VK_F2);
  OrvaSetDiskFreeLimit(0);
  EXPECT_FALSE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The free disk space is too small - the file will be truncated. Continue?");
  EXPECT_FALSE(std::filesystem::exists(Path("TAPE__01.WAV")));
  EXPECT_FALSE(std::filesystem::exists(Path("TAPE__01.DET")));
  CSoundFileManager tree;
  ASSERT_EQ(tree.Open(GetSfmPath(source.c_str())), TreeOpenResult::Ok);
  EXPECT_FALSE(tree.GetEntry(1).bUsed);
  tree.Close();
}

// A disk that fills during the run: one box names the result and the full disk, not a memory
// message, and the result's header counts the frames that were written.
TEST_F(ProcessingTest, DeClickOnAFullDiskSaysWhyAndKeepsWhatWasWritten)
{
  const std::string source = Path("TAPE__00.WAV");
  ClickedStereo signal(source, 44100 * 4);
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  {
    CFileFaults full(CFileFaults::FullDisk("TAPE__01.WAV", 300000));
    Key(VK_F2);
  }
  EXPECT_TRUE(script.Finished());
  std::vector<std::string> texts;
  for (const auto& box : boxes.Boxes()) texts.push_back(box.text);
  EXPECT_EQ(texts, std::vector<std::string>{"Error occured while writing the file " + Path("TAPE__01.WAV") +
                                            ".\nDisk full."});
  const std::vector<uint8_t> result = ReadBytes(Path("TAPE__01.WAV"));
  ASSERT_GT(result.size(), 44u + 4 * 1000);
  const uint32_t nDataSize = result[40] | result[41] << 8 | result[42] << 16 | uint32_t(result[43]) << 24;
  EXPECT_EQ(nDataSize, (result.size() - 44) / 4 * 4);
}
