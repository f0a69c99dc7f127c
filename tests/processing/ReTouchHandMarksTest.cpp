// Restore > ReTouch (F3) over marks painted by hand in the detection window.
// The engine's headers come first: the program's resource names would clash with its message enums.
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"

#include "ProcessingTestSupport.h"

#include "core/DetFile.h"
#include "tests/support/DetectionFlags.h"
#include "dialogs/DeClickDlg.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "windows/BinaryWnd.h"
#include "windows/FilePrompts.h"

#include <cmath>
#include <filesystem>

namespace {

class ReTouchTest : public ProcessingTest {
 protected:
  // A take with clicks at frames 1000 + 2777 k (take.wav), its copy RESULT.WAV and an empty RESULT.DET.
  void MakeTakeAndEmptyMarks(int nFrames)
  {
    unsigned seed = 12345;
    ::WriteWav(Path("take.wav"), 1, 16, 44100, nFrames, [&](int t, int) {
      double v = 6000 * std::sin(t * 0.031) + 3000 * std::sin(t * 0.0071 + 1.0) + 1500 * std::sin(t * 0.17);
      seed = seed * 1103515245u + 12345u;
      v += double(int(seed >> 16) % 200 - 100);
      if (t % 2777 == 1000) v += 25000;
      if (t % 2777 == 1001) v -= 20000;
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
  COrvaMessageBoxScript boxes;
  Key(VK_F3);
  for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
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
