// The Filter Builder's forms as a user meets them from the Restore menu and Shift+F12, with two
// files open: steps put on the canvas with the mouse, runs over a block or the visible window, and
// the files written.
#include "ProgramTestSupport.h"

#include "filterbuilder/FBPropPages.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "filterbuilder/FilterBuilderView.h"
#include "filterbuilder/FilterKinds.h"
#include "platform/backends/AudioBackend.h"
#include "tests/filterbuilder/CanvasSupport.h"
#include "platform/user/MessageBox.h"
#include "ui/PathNames.h"

using namespace program_test;
using namespace canvas_test;

namespace {

class FilterBuilderFormsTest : public ProgramTest {
 protected:
  // The screen points dx right of the centre of every step of that class (of every step with none).
  static std::vector<POINT> OnSteps(HWND hDlg, int dx, const CRuntimeClass* pClass = nullptr)
  {
    std::vector<POINT> points;
    CFilter* pFilter = Current(hDlg);
    for (int i = 0; i < pFilter->GetCount(); ++i) {
      const CFilterItem* pItem = pFilter->GetItem(i);
      if (pItem->IsProcessor() && (!pClass || pItem->GetRuntimeClass() == pClass))
        points.push_back(ScreenPoint(hDlg, CPoint(pItem->m_nCentreX + dx, pItem->m_nCentreY)));
    }
    return points;
  }
  // A click on the bypass box of every step of that class (of every step with none).
  static void ClickBypass(HWND hDlg, const CRuntimeClass* pClass = nullptr)
  {
    for (POINT pt : OnSteps(hDlg, 45, pClass)) OrvaClick(pt.x, pt.y);
  }
  // 16-bit mono samples of a canonical file.
  static std::vector<int16_t> Samples(const std::string& path)
  {
    const std::vector<uint8_t> data = DataOf(path);
    std::vector<int16_t> samples(data.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(data[2 * i] | (data[2 * i + 1] << 8));
    return samples;
  }
  // FIRST.WAV and SECOND.WAV (mono, 30000 frames, no symmetry) open in rows, SECOND.WAV the source.
  std::pair<CWaveWnd*, CWaveWnd*> OpenSourceSecond(int nFrames = 30000)
  {
    StartEmpty();
    WriteWav(Path("FIRST.WAV"), 1, 16, 22050, nFrames, [](int f, int) { return (f * 37) % 4000 - 2000; });
    WriteWav(Path("SECOND.WAV"), 1, 16, 22050, nFrames,
             [](int f, int) { return (f * 53) % 6000 - 3000 + f / 20; });
    CWaveWnd* pFirst = Open(Path("FIRST.WAV"));
    CWaveWnd* pSecond = Open(Path("SECOND.WAV"));
    if (!pFirst || !pSecond) return {nullptr, nullptr};
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickToggle(pSecond, IDC_SOURCE_TOGGLE);
    return {pFirst, pSecond};
  }
};

// A Reverse step over a block 3000 frames into the source: the run takes equal margins of 3000
// frames, so exactly the block comes back reversed; the rest of the result, and both open files,
// keep their samples.
TEST_F(FilterBuilderFormsTest, BlockRunReversesExactlyTheBlockOfTheSourceWindow)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  ASSERT_EQ(Frame()->GetSourceWnd(), pSecond);
  const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));
  BuildWithTheMouse({0});

  pSecond->SetBlock(3000, 7999, Redraw::yes);
  COrvaMessageBoxScript boxes;
  CDialogScript run;
  run.Then(IDD_MYFILTER, [](HWND h) {
    EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_BLOCK));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_FB_BLOCK)));
    CDialogScript::Press(h, IDC_FB_PROCESS);
  });
  EXPECT_EQ(ChooseCommand(ID_RESTORE_MYFILTER, FALSE, FALSE) & MF_GRAYED, 0);
  Pump();
  ASSERT_TRUE(run.Finished());
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;

  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_TRUE(pResult);
  EXPECT_EQ(Active(), pResult);
  const std::vector<int16_t> in = Samples(Path("SECOND.WAV")), out = Samples((LPCSTR)pResult->GetPathName());
  ASSERT_EQ(in.size(), out.size());
  for (int f = 0; f < int(in.size()); ++f) {
    const int expected = f >= 3000 && f <= 7999 ? in[size_t(3000 + 7999 - f)] : in[size_t(f)];
    ASSERT_EQ(out[size_t(f)], expected) << "frame " << f;
  }
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), first);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
}

}  // namespace

// Shift+F12 with FIRST.WAV marked Destination: a Window run near the end of the source clips the
// right margin at the file's end, the left margin shrinks to match, and only the visible frames of
// FIRST.WAV change (reversed frames of SECOND.WAV); its window shows the new samples.
TEST_F(FilterBuilderFormsTest, WindowRunAtTheEndWritesOnlyTheVisibleFramesIntoTheMarkedDestination)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0});
  ClickToggle(pFirst, IDC_DESTINATION_TOGGLE);
  ASSERT_EQ(Frame()->GetDestinationWnd(), pFirst);
  ClickCaption(pSecond);
  ContextMenu(pSecond, 1);  // Resolution = 10
  Keys({VK_END});
  int a = 0, nLast = 0;
  pSecond->GetVisibleRange(a, nLast);
  const int b = nLast + 1;
  ASSERT_GT(b, 29990) << "the end is in view";
  ASSERT_GT(a, 10000);
  const std::vector<int16_t> source = Samples(Path("SECOND.WAV")), before = Samples(Path("FIRST.WAV"));
  const uint64_t second = HashOf(Path("SECOND.WAV"));

  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript run;
  run.Then(IDD_FILTER_BUILDER_ALL, [](HWND h) {
    CDialogScript::Press(h, IDC_FB_WINDOW);
    CDialogScript::Press(h, IDC_FB_PROCESS);
  });
  OrvaInjectKey(VK_SHIFT, TRUE);
  OrvaPressKey(VK_F12);
  OrvaInjectKey(VK_SHIFT, FALSE);
  Pump();
  ASSERT_TRUE(run.Finished());
  for (auto& box : boxes.Boxes())
    EXPECT_EQ(box.text, "The file already exists. Overwrite?\n" + Path("FIRST.WAV"));

  const std::vector<int16_t> after = Samples(Path("FIRST.WAV"));
  ASSERT_EQ(after.size(), before.size());
  for (int f = 0; f < int(after.size()); ++f) {
    const int expected = f >= a && f < b ? source[size_t(a + b - 1 - f)] : before[size_t(f)];
    ASSERT_EQ(after[size_t(f)], expected) << "frame " << f;
  }
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
  EXPECT_EQ(Frame()->GetDestinationWnd(), pFirst);
  EXPECT_EQ(Active(), pFirst);
  EXPECT_EQ(pFirst->GetWaveFile().GetLength(), 30000);
}

namespace {

// The names, steps per filter and current index of the filter store.
struct StoreView {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> steps;
  int nCurrent = -1;
};
StoreView ReadStore()
{
  StoreView view;
  CFilterBuilderDoc doc;
  if (!doc.LoadStore(GetFilterStorePath(), TRUE)) return view;
  view.nCurrent = doc.m_nCurrent;
  for (int i = 0; i < doc.GetCount(); ++i) {
    view.names.push_back((LPCSTR)doc.m_names[size_t(i)]);
    CFilter* pFilter = doc.GetFilter(i);
    std::vector<std::string> steps;
    for (int n = pFilter->m_nHead; n >= 0; n = pFilter->GetNext(n))
      if (pFilter->GetItem(n)->IsProcessor()) steps.push_back((LPCSTR)pFilter->GetItem(n)->GetName());
    view.steps.push_back(steps);
  }
  return view;
}

// The filter of that row chosen in the names combo with the keyboard.
void ChooseFilterRow(HWND hDlg, int nRow)
{
  CDialogScript::Press(hDlg, IDC_FB_FILTERS);
  OrvaPressKey(VK_HOME);
  for (int i = 0; i < nRow; ++i) OrvaPressKey(VK_DOWN);
  OrvaPressKey(VK_RETURN);
}

}  // namespace

// Two filters renamed to the same name stay two filters: the one chosen in the list is the one
// edited and kept current. New takes the first free "MyFilter n"; Remove asks first; Escape keeps
// what was done.
TEST_F(FilterBuilderFormsTest, FiltersOfOneNameAreChosenByTheirPlaceInTheList)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  auto comboIs = [](std::vector<std::string> names, int nSel) {
    return [names, nSel] {
      HWND h = OrvaFindDialog(IDD_FILTER_BUILDER);
      HWND hCombo = h ? ::GetDlgItem(h, IDC_FB_FILTERS) : nullptr;
      if (!hCombo || int(::SendMessageA(hCombo, CB_GETCOUNT, 0, 0)) != int(names.size())) return false;
      for (size_t i = 0; i < names.size(); ++i) {
        char text[64] = "";
        ::SendMessageA(hCombo, CB_GETLBTEXT, i, LPARAM(text));
        if (names[i] != text) return false;
      }
      return int(::SendMessageA(hCombo, CB_GETCURSEL, 0, 0)) == nSel;
    };
  };
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  CDialogScript names;
  names.Then(IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_NEW); })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_RENAME); },
      comboIs({"MyFilter 1", "MyFilter 2"}, 1))
    .Then(IDD_RENAME_PRESET,
          [](HWND h) {
            EXPECT_EQ(CDialogScript::GetText(h, IDC_PRESET_NAME), "MyFilter 2");
            CDialogScript::SetText(h, IDC_PRESET_NAME, "MyFilter 1");
            CDialogScript::Press(h, IDOK);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { ChooseFilterRow(h, 0); }, comboIs({"MyFilter 1", "MyFilter 1"}, 1))
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 1); }, comboIs({"MyFilter 1", "MyFilter 1"}, 0))
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_NEW); },
      StepsAre(IDD_FILTER_BUILDER, 1))
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_REMOVE); },
      comboIs({"MyFilter 1", "MyFilter 1", "MyFilter 2"}, 2))
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); },
      comboIs({"MyFilter 1", "MyFilter 1"}, 0));
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(names.Finished()) << names.Done();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Are you sure?");

  const StoreView store = ReadStore();
  EXPECT_EQ(store.names, (std::vector<std::string>{"MyFilter 1", "MyFilter 1"}));
  EXPECT_EQ(store.steps, (std::vector<std::vector<std::string>>{{"Maximize"}, {}}));
  EXPECT_EQ(store.nCurrent, 0);
}

// Steps switched off with a click on their bypass boxes are kept so in the store, and MyFilter then
// copies the source unchanged; with the DeClick step on, the run's marks open beside the result, and
// a later run without it takes them away with their window.
TEST_F(FilterBuilderFormsTest, BypassedStepsCopyTheSourceAndOnlyADeClickRunLeavesMarks)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0, 7});  // Reverse, DeClick
  CDialogScript bypass;
  bypass.Then(IDD_FILTER_BUILDER, [&](HWND h) {
    ClickBypass(h, RUNTIME_CLASS(CFilterReverse));
    ClickBypass(h, RUNTIME_CLASS(CFilterDeClick));
    CDialogScript::Press(h, IDOK);
  });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(bypass.Finished());
  {
    CFilterBuilderDoc doc;
    ASSERT_TRUE(doc.LoadStore(GetFilterStorePath(), TRUE));
    CFilter* pFilter = doc.GetFilter();
    int nBypassed = 0;
    for (int i = 0; i < pFilter->GetCount(); ++i)
      nBypassed += pFilter->GetItem(i)->IsProcessor() && pFilter->GetItem(i)->m_bBypass;
    EXPECT_EQ(nBypassed, 2);
  }

  auto runAll = [this] {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    CDialogScript run;
    run.Then(IDD_MYFILTER, [](HWND h) {
      EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_ALL));
      CDialogScript::Press(h, IDC_FB_PROCESS);
    });
    ChooseCommand(ID_RESTORE_MYFILTER, FALSE, FALSE);
    Pump();
    EXPECT_TRUE(run.Finished());
  };
  runAll();
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_TRUE(pResult);
  const std::string result = (LPCSTR)pResult->GetPathName();
  EXPECT_EQ(DataOf(result), DataOf(Path("SECOND.WAV")));
  EXPECT_FALSE(std::filesystem::exists((LPCSTR)GetDetFileName(result.c_str())));

  // DeClick on again: the marks come with the result, in a window of their own.
  auto switchDeClick = [&] {
    CDialogScript toggle;
    toggle.Then(IDD_FILTER_BUILDER, [&](HWND h) {
      ClickBypass(h, RUNTIME_CLASS(CFilterDeClick));
      CDialogScript::Press(h, IDOK);
    });
    ClickCaption(pSecond);
    ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
    Pump();
    ASSERT_TRUE(toggle.Finished());
    ClickCaption(pSecond);
  };
  ASSERT_NO_FATAL_FAILURE(switchDeClick());
  runAll();
  const std::string marks = (LPCSTR)GetDetFileName(result.c_str());
  EXPECT_TRUE(std::filesystem::exists(marks));
  EXPECT_TRUE(Frame()->FindChildByPath(marks.c_str()));
  EXPECT_EQ(Frame()->GetDestinationWnd(), Frame()->FindChildByPath(result.c_str()));
  EXPECT_EQ(Frame()->GetCharts().size(), 4u);

  // DeClick off again: the new result has no marks, so the earlier ones go with their window.
  ASSERT_NO_FATAL_FAILURE(switchDeClick());
  runAll();
  EXPECT_EQ(DataOf(result), DataOf(Path("SECOND.WAV")));
  EXPECT_FALSE(std::filesystem::exists(marks));
  EXPECT_FALSE(Frame()->FindChildByPath(marks.c_str()));
  EXPECT_EQ(Frame()->GetCharts().size(), 3u);
}

// Restore > Test > MyFilter: Play result plays the stretch around the cursor through the filter; a
// click on the step's bypass box makes the next Play result process the stretch again, unchanged.
TEST_F(FilterBuilderFormsTest, TestRunPlaysTheStretchThroughTheFilterAndFollowsTheBypassBox)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0});
  ClickCaption(pSecond);
  pSecond->SetCursor(20000, CursorMove::redraw);
  const std::string played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  const std::vector<int16_t> source = Samples(Path("SECOND.WAV"));
  // The stretch of 0.5 s around the cursor: frames 14488..25512.
  const std::vector<int16_t> stretch(source.begin() + 14488, source.begin() + 25513);
  const std::vector<int16_t> reversed(stretch.rbegin(), stretch.rend());
  std::vector<std::vector<int16_t>> plays;
  size_t nSeen = 0;
  auto playedNow = [&] {
    const std::vector<int16_t> all = Samples(played);
    if (all.size() <= nSeen) return false;
    plays.emplace_back(all.begin() + long(nSeen), all.end());
    nSeen = all.size();
    return true;
  };
  auto playResult = [](HWND h) { CDialogScript::Press(h, IDC_PLAY_RESULT); };
  CDialogScript test;
  test
    .Then(IDD_MYFILTER_TEST,
          [&](HWND h) {
            CDialogScript::SetText(h, IDC_AUDITION_SECONDS, "0.5");
            playResult(h);
          })
    .Then(
      IDD_MYFILTER_TEST,
      [&](HWND h) {
        ClickBypass(h);
        playResult(h);
      },
      playedNow)
    .Then(
      IDD_MYFILTER_TEST, [](HWND h) { CDialogScript::Press(h, IDOK); }, playedNow);
  ChooseCommand(ID_TEST_MYFILTER, FALSE, FALSE);
  Pump();
  OrvaSetAudioBackend(nullptr);
  ASSERT_TRUE(test.Finished()) << test.Done();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_TRUE(plays[0] == reversed) << plays[0].size();
  EXPECT_TRUE(plays[1] == stretch) << plays[1].size();
}

// A LowPass step put on the canvas starts from the cutoff last used in Toolbox > LowPass.
TEST_F(FilterBuilderFormsTest, NewLowPassStepStartsFromTheToolboxLowPass)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  ClickCaption(pFirst);
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    CDialogScript lowpass;
    lowpass.Then(154, [](HWND h) {
      CDialogScript::SetText(h, 103, "1234");
      CDialogScript::Press(h, IDOK);
    });
    ChooseCommand(ID_TOOLBOX_LOWPASS, FALSE, FALSE);
    Pump();
    ASSERT_TRUE(lowpass.Finished());
  }
  ClickCaption(pSecond);
  std::string shown;
  CDialogScript build;
  build.Then(IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 2); })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        for (POINT pt : OnSteps(h, -20)) OrvaDoubleClick(pt.x, pt.y);
      },
      StepsAre(IDD_FILTER_BUILDER, 1))
    .Then(IDD_FB_LOWPASS,
          [&](HWND hPage) {
            shown = CDialogScript::GetText(hPage, 1229);
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      [] { return OrvaFindDialog(IDD_FB_LOWPASS) == nullptr; });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(build.Finished()) << build.Done();
  EXPECT_EQ(shown, "1234");
}

// A LowPass step's Properties: Up and Down in the cut-off field step it by 1 Hz as the spin's arrows
// do, the up arrow and Up raising it.
TEST_F(FilterBuilderFormsTest, CutoffStepsWithTheArrowKeysAsWithItsArrows)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  std::vector<std::string> shown;
  auto note = [&shown](HWND hPage) { shown.push_back(CDialogScript::GetText(hPage, 1229)); };
  CDialogScript build;
  build.Then(IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 2); })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        for (POINT pt : OnSteps(h, -20)) OrvaDoubleClick(pt.x, pt.y);
      },
      StepsAre(IDD_FILTER_BUILDER, 1))
    .Then(IDD_FB_LOWPASS,
          [&](HWND hPage) {
            note(hPage);
            CDialogScript::Press(hPage, 1229);
            OrvaPressKey(VK_UP);
          })
    .Then(IDD_FB_LOWPASS,
          [&](HWND hPage) {
            note(hPage);
            OrvaPressKey(VK_DOWN);
            OrvaPressKey(VK_DOWN);
          })
    .Then(IDD_FB_LOWPASS,
          [&](HWND hPage) {
            note(hPage);
            ClickSpinArrow(::GetDlgItem(hPage, 1228), TRUE);
          })
    .Then(IDD_FB_LOWPASS,
          [&](HWND hPage) {
            note(hPage);
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      [] { return OrvaFindDialog(IDD_FB_LOWPASS) == nullptr; });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(build.Finished()) << build.Done();
  ASSERT_EQ(shown.size(), 4u);
  const int n = std::atoi(shown[0].c_str());
  EXPECT_EQ(shown, (std::vector<std::string>{std::to_string(n), std::to_string(n + 1), std::to_string(n - 1),
                                             std::to_string(n)}));
}

// A Resample step switched off changes no format: MyFilter still offers the block, and the run
// reverses exactly the block.
TEST_F(FilterBuilderFormsTest, StepSwitchedOffLeavesTheFormatAndTheBlockRun)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0, 13});  // Reverse, Resample to 44100 Hz
  CDialogScript bypass;
  bypass.Then(IDD_FILTER_BUILDER, [](HWND h) {
    ClickBypass(h, RUNTIME_CLASS(CFilterResample));
    CDialogScript::Press(h, IDOK);
  });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(bypass.Finished());

  pSecond->SetBlock(12000, 15999, Redraw::yes);
  COrvaMessageBoxScript boxes;
  CDialogScript run;
  run.Then(IDD_MYFILTER, [](HWND h) {
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDC_FB_BLOCK)));
    EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_BLOCK));
    CDialogScript::Press(h, IDC_FB_PROCESS);
  });
  ChooseCommand(ID_RESTORE_MYFILTER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(run.Finished());
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_TRUE(pResult);
  const std::vector<int16_t> in = Samples(Path("SECOND.WAV")), out = Samples((LPCSTR)pResult->GetPathName());
  ASSERT_EQ(in.size(), out.size());
  for (int f = 0; f < int(in.size()); ++f) {
    const int expected = f >= 12000 && f <= 15999 ? in[size_t(12000 + 15999 - f)] : in[size_t(f)];
    ASSERT_EQ(out[size_t(f)], expected) << "frame " << f;
  }
}

// Change in MyFilter sends the result to another file: that file's window is the one marked
// Destination and brought to the front afterwards.
TEST_F(FilterBuilderFormsTest, ResultSentElsewhereByChangeIsTheMarkedDestination)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0});
  const std::string other = Path("OTHER.WAV");
  COrvaMessageBoxScript boxes;
  CDialogScript run;
  run
    .Then(IDD_MYFILTER,
          [&](HWND h) {
            CDialogScript::Press(h, IDC_FB_CHANGE);
            OrvaType((other + "\n").c_str());
          })
    .Then(
      IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); },
      [] {
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_DESTINATION_NAME) == "OTHER.WAV";
      });
  ChooseCommand(ID_RESTORE_MYFILTER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(run.Finished()) << run.Done();
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  ASSERT_TRUE(std::filesystem::exists(other));
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
  CChartWnd* pOther = Frame()->FindChildByPath(other.c_str());
  ASSERT_TRUE(pOther);
  EXPECT_EQ(Frame()->GetDestinationWnd(), pOther);
  EXPECT_EQ(Active(), pOther);
  const std::vector<int16_t> in = Samples(Path("SECOND.WAV"));
  EXPECT_EQ(Samples(other), std::vector<int16_t>(in.rbegin(), in.rend()));
}

namespace {

// Keys pressed in turn, each with Shift when asked.
void Press(std::initializer_list<UINT> keys, BOOL bShift = FALSE)
{
  for (UINT vk : keys) OrvaPressKey(vk, bShift);
}

// From the canvas: back to the Insert button, Insert mode on, the tool list moved by those keys,
// forward to the canvas again, the connector before End made hot and Enter.
void InsertByKeys(std::initializer_list<UINT> toolKeys)
{
  EXPECT_EQ(FocusId(), IDC_FILTER_CANVAS);
  Press({VK_TAB, VK_TAB, VK_TAB}, TRUE);  // to the Insert button
  Press({VK_SPACE, VK_TAB});
  Press(toolKeys);
  Press({VK_TAB, VK_TAB, VK_END, VK_RETURN});
}

// The screen pixels that are not white on the line 2 pixels above an item's bitmap (where the focus
// rectangle runs), once the canvas has painted.
int FocusLine(HWND hDlg, int nItem)
{
  ::UpdateWindow(Canvas(hDlg)->m_hWnd);
  const CRect rc = Current(hDlg)->GetItem(nItem)->GetRect();
  int n = 0;
  for (int x = rc.left - 2; x < rc.right + 2; ++x) {
    const POINT pt = ScreenPoint(hDlg, CPoint(x, rc.top - 2));
    n += (OrvaScreenPixel(pt.x, pt.y) & 0xFFFFFF) != 0xFFFFFF;
  }
  return n;
}

}  // namespace

// Restore > Filter Builder with the keyboard alone: Tab reaches the canvas (which shows its focus
// around the selected step); Insert mode, a tool and Enter on the connector before End put steps in;
// Enter opens the selected step's properties, Space turns its bypass box, Delete removes it. MyFilter
// then writes the source reversed, the bypassed LowPass changing nothing, and neither open file.
TEST_F(FilterBuilderFormsTest, FilterIsBuiltOnTheCanvasWithTheKeyboardAlone)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  const uint64_t first = HashOf(Path("FIRST.WAV")), second = HashOf(Path("SECOND.WAV"));
  int nLowPass = -1;
  int unfocused = -1, focused = -1;
  COrvaMessageBoxScript boxes;
  CDialogScript build;
  build
    .Then(IDD_FILTER_BUILDER,
          [](HWND) {
            // Reverse, the tool the list starts on, before End.
            EXPECT_EQ(FocusId(), IDC_FB_MODIFY);
            Press({VK_TAB, VK_SPACE, VK_TAB, VK_TAB, VK_TAB, VK_END, VK_RETURN});
          })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND) {
        InsertByKeys({VK_DOWN, VK_DOWN});
      },
      StepsAre(IDD_FILTER_BUILDER, 1))
    .Then(
      IDD_FILTER_BUILDER,
      [&](HWND h) {
        // The new LowPass step is the selected one: Enter opens its properties.
        nLowPass = Canvas(h)->m_nSelected;
        ASSERT_GE(nLowPass, 0);
        EXPECT_TRUE(Current(h)->GetItem(nLowPass)->IsKindOf(RUNTIME_CLASS(CFilterLowPass)));
        focused = FocusLine(h, nLowPass);
        OrvaPressKey(VK_RETURN);
      },
      StepsAre(IDD_FILTER_BUILDER, 2))
    .Then(IDD_FB_LOWPASS,
          [](HWND hPage) {
            EXPECT_EQ(FocusId(), 1229);
            OrvaPressKey(VK_HOME);
            OrvaPressKey(VK_END, TRUE);
            OrvaType("1234\n");
          })
    .Then(
      IDD_FILTER_BUILDER,
      [&](HWND h) {
        EXPECT_EQ(Canvas(h)->m_nSelected, nLowPass);
        Press({VK_SPACE});
        InsertByKeys({VK_UP});  // Maximize
      },
      [] { return OrvaFindDialog(IDD_FB_LOWPASS) == nullptr; })
    .Then(
      IDD_FILTER_BUILDER,
      [&](HWND h) {
        EXPECT_TRUE(Current(h)->GetItem(Canvas(h)->m_nSelected)->IsKindOf(RUNTIME_CLASS(CFilterMaximize)));
        Press({VK_DELETE});
      },
      StepsAre(IDD_FILTER_BUILDER, 3))
    .Then(
      IDD_FILTER_BUILDER, [&](HWND h) { Press({VK_TAB}); }, StepsAre(IDD_FILTER_BUILDER, 2))
    .Then(IDD_FILTER_BUILDER, [&](HWND h) {
      EXPECT_EQ(FocusId(), IDC_FB_FILTERS);
      unfocused = FocusLine(h, nLowPass);
      OrvaPressKey(VK_ESCAPE);
    });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(build.Finished()) << build.Done();
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  EXPECT_GT(focused, 20) << "the focus rectangle shows around the selected step";
  EXPECT_EQ(unfocused, 0);

  CFilterBuilderDoc doc;
  ASSERT_TRUE(doc.LoadStore(GetFilterStorePath(), TRUE));
  CFilter* pFilter = doc.GetFilter();
  std::vector<std::string> steps;
  for (int n = pFilter->m_nHead; n >= 0; n = pFilter->GetNext(n)) {
    CFilterItem* pItem = pFilter->GetItem(n);
    if (!pItem->IsProcessor()) continue;
    steps.push_back((LPCSTR)pItem->GetName());
    if (pItem->IsKindOf(RUNTIME_CLASS(CFilterLowPass))) {
      EXPECT_TRUE(pItem->m_bBypass);
      EXPECT_EQ(static_cast<CFilterLowPass*>(pItem)->GetTopFrequency(), 1234);
    } else {
      EXPECT_FALSE(pItem->m_bBypass);
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"Reverse", "LowPass"}));
  for (WORD wFlag : pFilter->m_highlight) EXPECT_EQ(wFlag, 0) << "the keys' selection is not stored";

  CDialogScript run;
  run.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); });
  ChooseCommand(ID_RESTORE_MYFILTER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(run.Finished());
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_TRUE(pResult);
  const std::vector<int16_t> in = Samples(Path("SECOND.WAV"));
  EXPECT_EQ(Samples((LPCSTR)pResult->GetPathName()), std::vector<int16_t>(in.rbegin(), in.rend()));
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), first);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), second);
}

// The canvas's menu and Escape by keys. In MyFilter - Test Run a step cannot be deleted: Delete is
// refused and its menu's Delete greyed. In the builder Shift+F10 opens the selected step's menu and D
// deletes it; Escape in insert mode leaves it without inserting, and a second one closes the builder.
TEST_F(FilterBuilderFormsTest, CanvasMenuAndEscapeByKeysFollowTheForm)
{
  auto [pFirst, pSecond] = OpenSourceSecond();
  ASSERT_TRUE(pFirst && pSecond);
  BuildWithTheMouse({0});
  auto toCanvas = [](CDialogScript& script, int nTemplate) {
    for (int i = 0; i < 20; ++i)
      script.Then(nTemplate, [](HWND) {
        if (FocusId() != IDC_FILTER_CANVAS) OrvaPressKey(VK_TAB);
      });
  };
  // Start, the step, End: Home and Down select the step.
  const std::initializer_list<UINT> toStep = {VK_HOME, VK_DOWN};
  {
    CDialogScript test;
    toCanvas(test, IDD_MYFILTER_TEST);
    test
      .Then(IDD_MYFILTER_TEST,
            [&](HWND) {
              Press(toStep);
              Press({VK_DELETE});
              OrvaPressKey(VK_F10, TRUE);
              Press({'D', VK_ESCAPE});
            })
      .Then(IDD_MYFILTER_TEST, [](HWND h) {
        EXPECT_EQ(Steps(h), 1);
        OrvaPressKey(VK_ESCAPE);
      });
    ChooseCommand(ID_TEST_MYFILTER, FALSE, FALSE);
    Pump();
    ASSERT_TRUE(test.Finished()) << test.Done();
  }
  CDialogScript build;
  toCanvas(build, IDD_FILTER_BUILDER);
  build
    .Then(IDD_FILTER_BUILDER,
          [&](HWND) {
            Press(toStep);
            OrvaPressKey(VK_F10, TRUE);
            Press({'D'});
          })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND) {
        Press({VK_TAB, VK_TAB, VK_TAB}, TRUE);
        Press({VK_SPACE, VK_TAB, VK_TAB, VK_TAB, VK_DOWN, VK_ESCAPE});
      },
      StepsAre(IDD_FILTER_BUILDER, 0))
    .Then(IDD_FILTER_BUILDER, [](HWND h) {
      EXPECT_EQ(FocusId(), IDC_FILTER_CANVAS);
      EXPECT_FALSE(Canvas(h)->m_bInsertMode);
      EXPECT_FALSE(::IsDlgButtonChecked(h, IDC_FB_INSERT));
      EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_MODIFY));
      EXPECT_EQ(Steps(h), 0);
      OrvaPressKey(VK_ESCAPE);
    });
  ChooseCommand(ID_RESTORE_FILTER_BUILDER, FALSE, FALSE);
  Pump();
  ASSERT_TRUE(build.Finished()) << build.Done();
  CFilterBuilderDoc doc;
  ASSERT_TRUE(doc.LoadStore(GetFilterStorePath(), TRUE));
  EXPECT_EQ(doc.GetFilter()->GetCount(), 3) << "Start, a File item and End";
}
