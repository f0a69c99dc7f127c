// A second press of a dialog's owner-drawn button within the double-click time is a press, as the
// first: Real-time's Start then Stop, the markers' Set, the frame's arrows and the filter builder's
// page buttons pressed twice quickly, with two files open; a lamp pressed twice quickly switches twice
// and leaves the next press alone.
#include "ProgramTestSupport.h"
#include "RealTimeScript.h"

#include "filterbuilder/FBPropPages.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "filterbuilder/FilterKinds.h"
#include "platform/backends/AudioBackend.h"
#include "tests/filterbuilder/CanvasSupport.h"
#include "windows/MarkersDlg.h"
#include "windows/SetFrameDlg.h"

#include <chrono>

using namespace program_test;

namespace {

class QuickSecondPressTest : public ProgramTest {
 protected:
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    ProgramTest::TearDown();
  }
  // Two clicks at the middle of a control, one right after the other.
  static void PressTwice(HWND hDlg, int nID)
  {
    const POINT pt = OrvaClientCenter(::GetDlgItem(hDlg, nID));
    OrvaClick(pt.x, pt.y);
    OrvaClick(pt.x, pt.y);
  }
  static std::string Text(HWND hDlg, int nID)
  {
    char text[64] = "";
    ::GetDlgItemTextA(hDlg, nID, text, sizeof text);
    return text;
  }
  // Ready that long after the step before (the time runs from the first look).
  static std::function<bool()> After(int nMilliseconds)
  {
    auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    return [=] {
      const auto now = std::chrono::steady_clock::now();
      if (*start == std::chrono::steady_clock::time_point()) *start = now;
      return now - *start > std::chrono::milliseconds(nMilliseconds);
    };
  }
};

// The noiseprint studio as the filter builder's NoisePrint page starts it: counted, nothing changed.
int g_nStudioRuns = 0;
BOOL CountedStudio(CWaveWnd*, CWnd*)
{
  ++g_nStudioRuns;
  return TRUE;
}

// A double click just left of the centre of the filter's step of that class: its Properties.
void OpenStepProperties(HWND hBuilder, const CRuntimeClass* pClass)
{
  CFilter* pFilter = canvas_test::Current(hBuilder);
  for (int i = 0; pFilter && i < pFilter->GetCount(); ++i)
    if (const CFilterItem* pItem = pFilter->GetItem(i); pItem->GetRuntimeClass() == pClass) {
      const POINT pt = canvas_test::ScreenPoint(hBuilder, CPoint(pItem->m_nCentreX - 20, pItem->m_nCentreY));
      OrvaDoubleClick(pt.x, pt.y);
      return;
    }
}

// Restore > Real-time from the source window's file to the sound card. The Overflow lamp pressed twice
// quickly shows as before and leaves the next press alone: Start starts. Stop then Start within the
// double-click time runs again; Start then Stop within it stops: the button reads Start again and
// nothing more is played.
TEST_F(QuickSecondPressTest, RealTimeStartAndStopInQuickSuccession)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(2, 5 * 44100);
  ASSERT_TRUE(pFirst && pSecond);
  Frame()->SetSourceWnd(pFirst);
  const std::string played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + played).c_str()));
  const std::vector<uint64_t> hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  std::vector<std::string> captions;
  std::vector<uintmax_t> sizes;
  BOOL bLampLit = TRUE;
  auto look = [&](HWND hDlg) {
    captions.push_back(Text(hDlg, IDC_RT_START));
    std::error_code error;
    const uintmax_t nSize = std::filesystem::file_size(played, error);
    sizes.push_back(error ? 0 : nSize);
  };
  CDialogScript script;
  script
    .Then(IDD_REALTIME,
          [&](HWND hDlg) {
            ::SendDlgItemMessageA(hDlg, IDC_RT_IN_FILE, BM_CLICK, 0, 0);
            CDialogScript::Pick(hDlg, IDC_RT_TOOL, kLowPass);
            PressTwice(hDlg, IDC_RT_OVERFLOW);
          })
    .Then(
      IDD_REALTIME,
      [&](HWND hDlg) {
        bLampLit = ::IsDlgButtonChecked(hDlg, IDC_RT_OVERFLOW) == BST_CHECKED;
        CDialogScript::Press(hDlg, IDC_RT_START);
      },
      After(700))
    .Then(
      IDD_REALTIME,
      [&](HWND hDlg) {
        look(hDlg);  // 0: running
        PressTwice(hDlg, IDC_RT_START);
      },
      After(700))
    .Then(IDD_REALTIME, look, After(700))  // 1: running again
    .Then(
      IDD_REALTIME,
      [&](HWND hDlg) {
        look(hDlg);  // 2: still playing
        CDialogScript::Press(hDlg, IDC_RT_START);
      },
      After(300))
    .Then(
      IDD_REALTIME, [&](HWND hDlg) { PressTwice(hDlg, IDC_RT_START); }, After(700))
    .Then(IDD_REALTIME, look, After(300))  // 3: stopped
    .Then(
      IDD_REALTIME,
      [&](HWND hDlg) {
        look(hDlg);  // 4: nothing more played
        CDialogScript::Press(hDlg, IDOK);
      },
      After(500));
  COrvaMessageBoxScript boxes;
  ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_FALSE(bLampLit);
  EXPECT_EQ(captions, (std::vector<std::string>{"#@Stop", "#@Stop", "#@Stop", "#@Sta&rt", "#@Sta&rt"}));
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_GT(sizes[2], sizes[1]);
  EXPECT_EQ(sizes[4], sizes[3]);
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]);
}

// Edit > Markers with two windows: Set pressed twice quickly sets two numbered markers at the cursor
// of the active window; the other window keeps none.
TEST_F(QuickSecondPressTest, MarkersSetTwiceQuicklySetsTwoMarkers)
{
  StartEmpty();
  Frame()->m_wSyncFlags = 0x4000;
  auto [pFirst, pSecond] = OpenTwo(2, 100000);
  ASSERT_TRUE(pFirst && pSecond);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pFirst);
  pFirst->SetCursor(30000, CursorMove::redraw);
  ChooseCommand(ID_SET_REMOVE_MARKERS, FALSE, FALSE);
  HWND hDlg = OrvaFindDialog(IDD_NUMBERED_MARKERS);
  ASSERT_NE(hDlg, nullptr);
  PressTwice(hDlg, IDC_MARKER_SET);
  Pump();
  EXPECT_EQ(pFirst->GetNumberedMarkers(), (std::vector<int>{30000, 30000}));
  EXPECT_EQ(Text(hDlg, IDC_MARKER_NUMBER), "3");
  EXPECT_TRUE(pSecond->GetNumberedMarkers().empty());
  Keys({VK_ESCAPE});
}

// Edit > Set frame with two windows: the upper frame's left arrow pressed twice quickly moves the
// frame two steps, and Set puts the common part that follows in the active window.
TEST_F(QuickSecondPressTest, FrameArrowTwiceQuicklyMovesTwoSteps)
{
  StartEmpty();
  Frame()->m_fLocalPlayTime = 1.0f;
  Frame()->m_wSyncFlags = 0x4000;
  // Eight seconds at 22050 Hz: L = 22050, a step V / 40 = 2205, the frames overlap by 11025 at first.
  auto [pFirst, pSecond] = OpenTwo(2, 8 * 22050);
  ASSERT_TRUE(pFirst && pSecond);
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pSecond);
  const int nCursor = 4 * 22050;
  pSecond->SetCursor(nCursor, CursorMove::redraw);
  ChooseCommand(ID_SET_REMOVE_FRAME, FALSE, FALSE);
  HWND hDlg = OrvaFindDialog(IDD_SET_FRAME);
  ASSERT_NE(hDlg, nullptr);
  PressTwice(hDlg, IDC_FRAME_UPPER_LEFT);
  Pump();
  CDialogScript::Press(hDlg, IDC_FRAME_SET);
  Pump();
  // The upper frame from cursor - 16537 two steps left; the lower from cursor - 5512.
  EXPECT_EQ(pSecond->GetAnalysisFirst(), nCursor - 5512);
  EXPECT_EQ(pSecond->GetAnalysisLast(), nCursor - 16537 - 2 * 2205 + 22050);
  EXPECT_EQ(pFirst->GetAnalysisFirst(), -1);
  Keys({VK_ESCAPE});
}

// Restore > Filter Builder with two windows and a filter of a DeClick and a DeNoise step. The DeClick
// page's Default, pressed, then (after the alarm length is typed anew from the keys) pressed again
// quickly, gives the default length back; the NoisePrint page's Select pressed twice quickly runs the
// studio twice. Neither file changes.
TEST_F(QuickSecondPressTest, FilterBuilderPageButtonsTakeAQuickSecondPress)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(1, 22050);
  ASSERT_TRUE(pFirst && pSecond);
  Frame()->SetSourceWnd(pSecond);
  {
    CFilterBuilderDoc doc;
    doc.SelectFilter(doc.AddFilter("Presses"));
    CFilter& filter = *doc.GetFilter();
    for (const CRuntimeClass* pClass : {RUNTIME_CLASS(CFilterDeClick), RUNTIME_CLASS(CFilterDeNoise)})
      filter.InsertTool(filter.GetPrev(filter.m_nTail), pClass);
    ASSERT_TRUE(doc.SaveStore(GetFilterStorePath()));
  }
  const std::vector<uint64_t> hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  const CWaveWnd::NOISESTUDIOPROC pfnStudio = CWaveWnd::GetNoiseStudioProc();
  CWaveWnd::SetNoiseStudioProc(CountedStudio);
  g_nStudioRuns = 0;
  std::string strAlarm;
  int nRuns = -1;
  CDialogScript script;
  script.Then(IDD_FILTER_BUILDER, [](HWND h) { OpenStepProperties(h, RUNTIME_CLASS(CFilterDeClick)); })
    .Then(IDD_FB_DECLICK,
          [](HWND hPage) {
            const POINT pt = OrvaClientCenter(::GetDlgItem(hPage, 1310));
            OrvaClick(pt.x, pt.y);
            OrvaPressKey(VK_TAB, TRUE);  // back to the alarm length
            OrvaType("99");
            OrvaClick(pt.x, pt.y);
          })
    .Then(IDD_FB_DECLICK,
          [&](HWND hPage) {
            strAlarm = Text(hPage, 1308);
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { OpenStepProperties(h, RUNTIME_CLASS(CFilterDeNoise)); },
      [] { return !OrvaFindDialog(IDD_FB_DECLICK); })
    .Then(IDD_FB_DENOISE, [](HWND hPage) { canvas_test::ClickSheetTab(hPage, 1); })
    .Then(IDD_FB_NOISEPRINT, [](HWND hPage) { PressTwice(hPage, 1073); })
    .Then(IDD_FB_NOISEPRINT,
          [&](HWND hPage) {
            nRuns = g_nStudioRuns;
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      [] { return !OrvaFindDialog(IDD_FB_NOISEPRINT); });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  CWaveWnd::SetNoiseStudioProc(pfnStudio);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(strAlarm, "60");
  EXPECT_EQ(nRuns, 2);
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]);
}

}  // namespace
