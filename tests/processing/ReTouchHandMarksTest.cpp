// Restore > ReTouch (F3) over marks painted by hand in the detection window.
// The engine's headers come first: the program's resource names would clash with its message enums.
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include "ProcessingTestSupport.h"

#include "core/DetFile.h"
#include "tests/support/DetectionFlags.h"
#include "dialogs/restore/DeClickDlg.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "windows/BinaryWnd.h"
#include "windows/FilePrompts.h"
#include "windows/MonitorSourceBar.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/WavFixture.h"
#include "platform/backends/AudioBackend.h"

#include <cmath>
#include <filesystem>

namespace {

class ReTouchTest : public ProcessingTest {
 protected:
  // A take with clicks at frames 1000 + 2777 k (take.wav), its copy RESULT.WAV and an empty RESULT.DET.
  int m_nDropFirst = -1, m_nDropLast = -1;  // a dropout in the take
  void MakeTakeAndEmptyMarks(int nFrames)
  {
    unsigned seed = 12345;
    ::WriteWav(Path("take.wav"), 1, 16, 44100, nFrames, [&](int t, int) {
      double v = 6000 * std::sin(t * 0.031) + 3000 * std::sin(t * 0.0071 + 1.0) + 1500 * std::sin(t * 0.17);
      seed = seed * 1103515245u + 12345u;
      v += double(int(seed >> 16) % 200 - 100);
      if (t % 2777 == 1000) v += 25000;
      if (t % 2777 == 1001) v -= 20000;
      if (t >= m_nDropFirst && t <= m_nDropLast) v = 0.0;
      return int16_t(std::max(-32768.0, std::min(32767.0, v)));
    });
    std::filesystem::copy_file(Path("take.wav"), Path("RESULT.WAV"),
                               std::filesystem::copy_options::overwrite_existing);
    CDetFile det;
    ASSERT_TRUE(det.Open(Path("RESULT.DET").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    const std::vector<BYTE> zeros(size_t(nFrames), 0);
    ASSERT_EQ(det.Write(zeros.data(), nFrames), nFrames);
    det.Close();
  }
  static POINT At(CWnd* pWnd, int x, int y)
  {
    POINT p{x, y};
    ::ClientToScreen(pWnd->m_hWnd, &p);
    return p;
  }
  // take.wav and RESULT.WAV as above, RESULT.DET with the flags given over frames first..last, the
  // three open (the result marked as destination) and the source's block over frames 900..1100.
  CWaveWnd* OpenTrial(BYTE flag, int nFirst, int nLast)
  {
    MakeTakeAndEmptyMarks(kTrialFrames);
    {
      CDetFile det;
      EXPECT_TRUE(det.Open(Path("RESULT.DET").c_str(), DISKFILE_MODE_READWRITE));
      const std::vector<BYTE> marks(size_t(nLast - nFirst + 1), flag);
      det.Seek(nFirst, FILE_BEGIN);
      det.Write(marks.data(), int(marks.size()));
      det.Close();
    }
    take = ReadBytes(Path("take.wav"));
    CWaveWnd* pSource = StartOn(Path("take.wav"));
    if (!pSource) return nullptr;
    // The program's temporary files in a folder of the test's own.
    temp = dir / "temp";
    std::filesystem::create_directories(temp);
    m_strOldTemp = g_strTempFolder;
    g_strTempFolder = (temp.string() + "/").c_str();
    // RESULT.WAV stands for a result this run of the program wrote: it is written over without a question.
    pResult = dynamic_cast<CWaveWnd*>(Frame()->ShowRunResult(Path("RESULT.WAV").c_str(), EChartKind::wave));
    pBinary = dynamic_cast<CBinaryWnd*>(Frame()->OpenFile(Path("RESULT.DET").c_str(), TRUE));
    if (!pResult || !pBinary) return nullptr;
    Frame()->SetDestinationWnd(pResult);
    Frame()->SetSourceWnd(pSource);
    pSource->SetBlock(900, 1100, Redraw::yes);
    pSource->MDIActivate();
    OrvaRunUntilIdle();
    return pSource;
  }
  // F3 over the block with the large-block radio given (0: as the form offers).
  void ReTouchBlock(int nLargeBlockRadio = 0)
  {
    CDialogScript script;
    script.Then(IDD_RETOUCH, [=](HWND hDlg) {
      Click(hDlg, IDC_RANGE_BLOCK);
      if (nLargeBlockRadio) Click(hDlg, nLargeBlockRadio);
      CDialogScript::Press(hDlg, IDOK);
    });
    COrvaMessageBoxScript boxes;
    Key(VK_F3);
    EXPECT_TRUE(script.Finished());
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  }
  // A click on the "Select source" bar, and what follows it.
  static void Choose(HWND hBar, int nId)
  {
    CDialogScript::Press(hBar, nId);
    OrvaRunUntilIdle();
  }
  // The 16-bit samples of frames first..last of a file's data.
  static std::vector<uint8_t> Frames(const std::vector<uint8_t>& file, int nFirst, int nLast)
  {
    return std::vector<uint8_t>(file.begin() + 44 + 2 * nFirst, file.begin() + 44 + 2 * (nLast + 1));
  }
  // Rows drawn yellow: a result on trial (the chart only, not the boxes beside it).
  static bool HasYellow(CWnd* pWnd)
  {
    CRect client;
    pWnd->GetClientRect(&client);
    const std::vector<DWORD> pixels = ClientPixels(pWnd);
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 100; x < client.Width() - 60; ++x)
        if (pixels[size_t(y) * client.Width() + x] == 0xFFFF00) return true;
    return false;
  }
  std::string Caption(CWnd* pWnd)
  {
    char text[256] = "";
    ::GetWindowTextA(pWnd->m_hWnd, text, sizeof text);
    return text;
  }
  void TearDown() override
  {
    ProcessingTest::TearDown();
    if (!temp.empty()) g_strTempFolder = m_strOldTemp;
  }
  int TempWaveCount() const
  {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(temp))
      if (e.path().extension() == ".wav") ++n;
    return n;
  }
  static constexpr int kTrialFrames = 30000;
  std::filesystem::path temp;
  CString m_strOldTemp;
  std::vector<uint8_t> take;
  CWaveWnd* pResult = nullptr;
  CBinaryWnd* pBinary = nullptr;
  ORVA_FILE_DIALOG_PROC m_pfnPrevious = nullptr;
  void ClickBox(CWnd* pWnd, int nId)
  {
    CWnd* pBox = pWnd->GetDlgItem(nId);
    ASSERT_NE(pBox, nullptr);
    CRect r;
    pBox->GetWindowRect(&r);
    OrvaClick(r.CenterPoint().x, r.CenterPoint().y);
    OrvaRunUntilIdle();
  }
};

}  // namespace

// F3 after marking one click by hand in the detection window: ReTouch repairs the marked samples of
// the result and leaves every other frame, the unmarked clicks included, as it was.
TEST_F(ReTouchTest, ReTouchRepairsOnlyWhatWasMarkedByHand)
{
  MakeTakeAndEmptyMarks(30000);
  const std::vector<uint8_t> take = ReadBytes(Path("take.wav"));
  CWaveWnd* pSource = StartOn(Path("take.wav"));
  ASSERT_NE(pSource, nullptr);
  // File > Open with both names typed.
  m_pfnPrevious = OrvaSetFileDialogProc(OrvaFileDialogWindow);
  std::filesystem::current_path(dir);
  CDialogScript open;
  open.Then(IDD_OPEN_BUTTONS, [](HWND hButtons) {
    HWND hDialog = ::GetParent(hButtons);
    CDialogScript::SetText(hDialog, edt1, "\"RESULT.WAV\" \"RESULT.DET\"");
    CDialogScript::Press(hDialog, IDOK);
  });
  Command(ID_FILE_OPEN);
  OrvaSetFileDialogProc(m_pfnPrevious);
  ASSERT_TRUE(open.Finished());
  auto* pResult = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("RESULT.WAV").c_str()));
  auto* pBinary = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("RESULT.DET").c_str()));
  ASSERT_NE(pResult, nullptr);
  ASSERT_NE(pBinary, nullptr);
  Frame()->SetDestinationWnd(pResult);
  ASSERT_STREQ(Frame()->m_strDefaultDetName, Path("RESULT.DET").c_str());

  // Bit 1 painted with the mouse over the click at frames 1000 and 1001.
  pBinary->MDIActivate();
  Command(ID_CHART_RES_10);
  ClickBox(pBinary, IDC_BINARY_EDIT_BIT + 1);
  Key(VK_F6);
  ASSERT_EQ(pBinary->GetBitMode(), 1);
  CRect client;
  pBinary->GetClientRect(&client);
  const int y = client.Height() / 2;
  int x0 = 0, x1 = 0;
  for (int x = 0; x < client.Width(); ++x) {
    if (pBinary->PixelToSample(x) <= 990) x0 = x;
    if (!x1 && pBinary->PixelToSample(x) >= 1010) x1 = x;
  }
  ASSERT_GT(x1, x0);
  POINT a = At(pBinary, x0, y), b = At(pBinary, x1, y);
  OrvaInjectKey(VK_SHIFT, TRUE);
  OrvaDrag(a.x, a.y, b.x, b.y, 8);
  OrvaInjectKey(VK_SHIFT, FALSE);
  OrvaRunUntilIdle();
  const std::vector<BYTE> flags = ReadDetectionFlags(Path("RESULT.DET"));
  int lo = -1, hi = -1;
  for (int t = 0; t < int(flags.size()); ++t)
    if (flags[size_t(t)]) {
      if (lo < 0) lo = t;
      hi = t;
    }
  ASSERT_LE(lo, 1000);
  ASSERT_GE(hi, 1001);
  ASSERT_LT(hi - lo, 100);

  // F3 from the source window, over the range changed by hand (Auto).
  pSource->MDIActivate();
  OrvaRunUntilIdle();
  CDialogScript script;
  script.Then(IDD_RETOUCH, [](HWND hDlg) {
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, IDC_RANGE_AUTO)));
    Click(hDlg, IDC_RANGE_AUTO);
    CDialogScript::Press(hDlg, IDOK);
  });
  // RESULT.WAV was opened, not written by a run of this session: it is written over only when asked.
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  Key(VK_F3);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The file already exists. Overwrite?\n" + Path("RESULT.WAV"));
  ASSERT_TRUE(script.Finished());
  const std::vector<uint8_t> result = ReadBytes(Path("RESULT.WAV"));
  ASSERT_EQ(result.size(), take.size());
  auto sample = [](const std::vector<uint8_t>& bytes, int t) {
    return int(int16_t(bytes[44 + 2 * size_t(t)] | (bytes[45 + 2 * size_t(t)] << 8)));
  };
  // The Auto range (the marks and ten pixels each side) is the source window's block; the run rewrites
  // it and nothing else.
  const int nFirst = pSource->GetBlockStart(), nLast = pSource->GetBlockEnd();
  EXPECT_LE(nFirst, lo);
  EXPECT_GE(nLast, hi);
  EXPECT_LT(nLast - nFirst, 400);
  int nChanged = 0;
  for (int t = 0; t < 30000; ++t) {
    if (sample(result, t) == sample(take, t)) continue;
    ++nChanged;
    EXPECT_TRUE(t >= nFirst && t <= nLast) << "frame " << t << " changed outside the range";
  }
  EXPECT_GT(nChanged, 0);
  // The marked click is gone; the next one, unmarked, is still there.
  const int nNeighbours = (sample(take, 998) + sample(take, 1003)) / 2;
  EXPECT_LT(std::abs(sample(result, 1000) - nNeighbours), 8000);
  EXPECT_EQ(sample(result, 1000 + 2777), sample(take, 1000 + 2777));

  // The repair is on trial in the result window; Accept keeps it. No block was marked by hand, so
  // the run had no large-block repair and its view is the compact one.
  HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
  ASSERT_NE(hBar, nullptr);
  Choose(hBar, IDC_SOURCE_ACCEPT);
  EXPECT_EQ(OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT), nullptr);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), result);

  // Again over the whole file: the engine writes the result anew under the open window, which takes
  // the new file without calling it changed by another program.
  CDialogScript whole;
  whole.Then(IDD_RETOUCH, [](HWND hDlg) {
    Click(hDlg, IDC_RANGE_ALL);
    CDialogScript::Press(hDlg, IDOK);
  });
  pSource->MDIActivate();
  OrvaRunUntilIdle();
  COrvaMessageBoxScript later;
  Key(VK_F3);
  ASSERT_TRUE(whole.Finished());
  for (const auto& box : later.Boxes())
    EXPECT_EQ(box.text.find("changed or replaced"), std::string::npos) << box.text;
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")).size(), take.size());
  EXPECT_EQ(pResult->GetLength(), 30000);
}

// F3 over a block puts the repair on trial in the result window: the "Select source" bar shows the
// result, the block before it and the source, plays each, and Reject gives the file back its bytes.
// While the bar is up the detection window paints no bits and a new ReTouch is refused.
TEST_F(ReTouchTest, PartialRunIsOnTrialUntilRejected)
{
  CWaveWnd* pSource = OpenTrial(2, 995, 1005);
  ASSERT_NE(pSource, nullptr);
  // The detection window in Set bits mode before the run; the run puts it back to normal.
  pBinary->MDIActivate();
  ClickBox(pBinary, IDC_BINARY_EDIT_BIT + 1);
  Key(VK_F6);
  ASSERT_NE(Caption(pBinary).find("Set bits mode"), std::string::npos);
  pSource->MDIActivate();
  OrvaRunUntilIdle();
  ReTouchBlock(IDC_LARGE_NONE);
  EXPECT_EQ(Caption(pBinary).find("bits mode"), std::string::npos) << Caption(pBinary);

  // Large blocks left alone: the bar of three sources, the result shown and acceptable.
  HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
  ASSERT_NE(hBar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(hBar));
  char caption[64] = "";
  ::GetWindowTextA(hBar, caption, sizeof caption);
  EXPECT_STREQ(caption, "Select source");
  EXPECT_EQ(::IsDlgButtonChecked(hBar, IDC_SOURCE_AFTER_LEFT), BST_CHECKED);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_ACCEPT)));
  const std::vector<uint8_t> repaired = ReadBytes(Path("RESULT.WAV"));
  ASSERT_EQ(repaired.size(), take.size());
  EXPECT_NE(Frames(repaired, 900, 1100), Frames(take, 900, 1100));
  EXPECT_EQ(Frames(repaired, 0, 899), Frames(take, 0, 899));
  EXPECT_EQ(Frames(repaired, 1101, kTrialFrames - 1), Frames(take, 1101, kTrialFrames - 1));

  // Bits cannot be painted meanwhile, and a new run is refused.
  pBinary->MDIActivate();
  Key(VK_F6);
  EXPECT_EQ(Caption(pBinary).find("bits mode"), std::string::npos);
  pSource->MDIActivate();
  OrvaRunUntilIdle();
  {
    CDialogScript none;
    none.Then(IDD_RETOUCH, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    COrvaMessageBoxScript boxes;
    Key(VK_F3);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Close the 'Select source' window before processing.");
    EXPECT_EQ(none.Done(), 0u);
  }

  // Play: the block and half a second each side (from frame 0 here), of the file as the window shows
  // it; with Original chosen, of the source.
  const std::string played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  const int nLast = 900 + 201 + 44100 / 2;
  Choose(hBar, IDC_SOURCE_PLAY);
  const std::vector<uint8_t> afterPlayed = DataOf(played);
  Choose(hBar, IDC_SOURCE_ORIGINAL);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_ACCEPT)));
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), repaired);
  Choose(hBar, IDC_SOURCE_PLAY);
  const std::vector<uint8_t> allPlayed = DataOf(played);
  OrvaSetAudioBackend(nullptr);
  EXPECT_EQ(afterPlayed, Frames(repaired, 0, nLast));
  ASSERT_EQ(allPlayed.size(), 2 * afterPlayed.size());
  EXPECT_EQ(std::vector<uint8_t>(allPlayed.begin() + std::ptrdiff_t(afterPlayed.size()), allPlayed.end()),
            Frames(take, 0, nLast));

  // Before processing shows the block as it was; After processing the repair again.
  Choose(hBar, IDC_SOURCE_BEFORE);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), take);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_ACCEPT)));
  Choose(hBar, IDC_SOURCE_AFTER_LEFT);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), repaired);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_ACCEPT)));

  // Reject: the file as before the run, the bar and its files gone, bits can be painted again.
  EXPECT_EQ(TempWaveCount(), 4);
  Choose(hBar, IDC_SOURCE_REJECT);
  EXPECT_EQ(OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT), nullptr);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), take);
  EXPECT_EQ(TempWaveCount(), 0);
  pBinary->MDIActivate();
  Key(VK_F6);
  EXPECT_NE(Caption(pBinary).find("Set bits mode"), std::string::npos);
}

// "Both" over a large block (a dropout, rebuilt from the side given) runs the left and the right
// pass: the bar of four sources offers both results, each shown in the block; Accept keeps the one
// shown.
TEST_F(ReTouchTest, BothPassesAreOfferedAndTheAcceptedOneIsKept)
{
  m_nDropFirst = 990;
  m_nDropLast = 1030;
  CWaveWnd* pSource = OpenTrial(4, 990, 1030);
  ASSERT_NE(pSource, nullptr);
  // One pass: the other result's radio is disabled, the one given chosen and shown.
  for (int nRadio : {IDC_LARGE_LEFT, IDC_LARGE_RIGHT}) {
    ReTouchBlock(nRadio);
    HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE);
    ASSERT_NE(hBar, nullptr);
    const int nShown = nRadio == IDC_LARGE_LEFT ? IDC_SOURCE_AFTER_LEFT : IDC_SOURCE_AFTER_RIGHT;
    const int nOther = nRadio == IDC_LARGE_LEFT ? IDC_SOURCE_AFTER_RIGHT : IDC_SOURCE_AFTER_LEFT;
    EXPECT_EQ(::IsDlgButtonChecked(hBar, nShown), BST_CHECKED) << nRadio;
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, nShown))) << nRadio;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hBar, nOther))) << nRadio;
    EXPECT_NE(Frames(ReadBytes(Path("RESULT.WAV")), 990, 1030), Frames(take, 990, 1030)) << nRadio;
    Choose(hBar, IDC_SOURCE_REJECT);
    pSource->MDIActivate();
    OrvaRunUntilIdle();
  }
  ReTouchBlock(IDC_LARGE_BOTH);
  HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE);
  ASSERT_NE(hBar, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_AFTER_LEFT)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, IDC_SOURCE_AFTER_RIGHT)));
  const std::vector<uint8_t> left = ReadBytes(Path("RESULT.WAV"));
  Choose(hBar, IDC_SOURCE_AFTER_RIGHT);
  const std::vector<uint8_t> right = ReadBytes(Path("RESULT.WAV"));
  EXPECT_NE(Frames(left, 990, 1030), Frames(take, 990, 1030));
  EXPECT_NE(Frames(right, 990, 1030), Frames(take, 990, 1030));
  EXPECT_NE(Frames(right, 990, 1030), Frames(left, 990, 1030));

  Choose(hBar, IDC_SOURCE_ACCEPT);
  EXPECT_EQ(OrvaFindDialog(IDD_MONITOR_SOURCE), nullptr);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), right);
}

// ReEdit leaves the result in the file and the detection window drawn yellow; a second ReTouch over
// it starts from the file as it was before the first, so Reject then gives back the original bytes.
// A DeClick run gives up a result left on trial.
TEST_F(ReTouchTest, RepeatedRunStartsFromTheUnrepairedFile)
{
  CWaveWnd* pSource = OpenTrial(2, 995, 1005);
  ASSERT_NE(pSource, nullptr);
  ReTouchBlock(IDC_LARGE_NONE);
  HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
  ASSERT_NE(hBar, nullptr);
  const std::vector<uint8_t> repaired = ReadBytes(Path("RESULT.WAV"));
  EXPECT_FALSE(HasYellow(pBinary));
  Choose(hBar, IDC_SOURCE_REEDIT);
  EXPECT_EQ(OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT), nullptr);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), repaired);
  EXPECT_TRUE(HasYellow(pBinary));

  pSource->MDIActivate();
  OrvaRunUntilIdle();
  ReTouchBlock(IDC_LARGE_NONE);
  hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
  ASSERT_NE(hBar, nullptr);
  EXPECT_FALSE(HasYellow(pBinary));
  Choose(hBar, IDC_SOURCE_BEFORE);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), take);
  Choose(hBar, IDC_SOURCE_REJECT);
  EXPECT_EQ(ReadBytes(Path("RESULT.WAV")), take);

  // ReEdit, then DeClick (F2) over the whole file.
  pSource->MDIActivate();
  OrvaRunUntilIdle();
  ReTouchBlock(IDC_LARGE_NONE);
  hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
  ASSERT_NE(hBar, nullptr);
  Choose(hBar, IDC_SOURCE_REEDIT);
  ASSERT_TRUE(HasYellow(pBinary));
  pSource->MDIActivate();
  pSource->SetBlock(0, 0, Redraw::yes);
  OrvaRunUntilIdle();
  CDialogScript script;
  script.Then(IDD_DECLICK, [](HWND hDlg) {
    Click(hDlg, IDC_RANGE_ALL);
    CDialogScript::Press(hDlg, IDOK);
  });
  COrvaMessageBoxScript boxes;
  Key(VK_F2);
  ASSERT_TRUE(script.Finished());
  auto* pDetection = dynamic_cast<CBinaryWnd*>(Frame()->FindChildByPath(Path("RESULT.DET").c_str()));
  ASSERT_NE(pDetection, nullptr);
  EXPECT_FALSE(HasYellow(pDetection));
}

// A registered take cleaned by DeClick, then a block of it retouched: the result's information file
// records an accepted ReTouch (its 16-bit flag at offset 530). A rejected repair leaves the flag clear,
// an accepted one sets it and changes nothing else in the file.
TEST_F(ReTouchTest, AcceptedRepairMarksTheInformationFileAsReTouched)
{
  MakeTakeAndEmptyMarks(kTrialFrames);
  Register(Path("take.wav"));
  CWaveWnd* pSource = StartOn(Path("take.wav"));
  ASSERT_NE(pSource, nullptr);
  temp = dir / "temp";
  std::filesystem::create_directories(temp);
  m_strOldTemp = g_strTempFolder;
  g_strTempFolder = (temp.string() + "/").c_str();
  {
    CDialogScript script;
    script.Then(IDD_DECLICK, [](HWND hDlg) {
      Click(hDlg, IDC_RANGE_ALL);
      CDialogScript::Press(hDlg, IDOK);
    });
    COrvaMessageBoxScript boxes;
    Key(VK_F2);
    ASSERT_TRUE(script.Finished());
  }
  CWaveWnd* pCleaned = Frame()->GetDestinationWnd();
  ASSERT_NE(pCleaned, nullptr);
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(pCleaned->GetPathName(), strInfo));
  const auto flag = [&] {
    const std::vector<uint8_t> bytes = ReadBytes((LPCSTR)strInfo);
    return bytes.size() > 531 ? bytes[530] | bytes[531] << 8 : -1;
  };
  ASSERT_EQ(flag(), 0);

  for (int nChoice : {IDC_SOURCE_REJECT, IDC_SOURCE_ACCEPT}) {
    pSource->MDIActivate();
    pSource->SetBlock(900, 1100, Redraw::yes);
    OrvaRunUntilIdle();
    ReTouchBlock(IDC_LARGE_NONE);
    HWND hBar = OrvaFindDialog(IDD_MONITOR_SOURCE_COMPACT);
    ASSERT_NE(hBar, nullptr);
    const std::vector<uint8_t> before = ReadBytes((LPCSTR)strInfo);
    Choose(hBar, nChoice);
    std::vector<uint8_t> after = ReadBytes((LPCSTR)strInfo);
    EXPECT_EQ(flag(), nChoice == IDC_SOURCE_ACCEPT ? 1 : 0);
    ASSERT_EQ(after.size(), before.size());
    after[530] = before[530];
    EXPECT_EQ(after, before);
  }
}
