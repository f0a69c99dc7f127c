// The Filter Builder as a user works it: steps inserted with the mouse on the canvas, settings in a
// property sheet, the store kept across a restart, MyFilter runs over a file and a block.
#include "filterbuilder/FilterBuilderCommands.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "filterbuilder/FilterBuilderView.h"
#include "filterbuilder/FBPropPages.h"
#include "filterbuilder/FilterKinds.h"
#include "ui/PathNames.h"
#include "tests/processing/ProcessingTestSupport.h"

namespace {

class FilterBuilderUiTest : public ProcessingTest {
 protected:
  void SetUp() override
  {
    ProcessingTest::SetUp();
    app.AddCommandTarget(GetFilterBuilderCommands());
  }
  static CFilterBuilderView* Canvas(HWND hDlg)
  {
    return dynamic_cast<CFilterBuilderView*>(
      CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_FILTER_CANVAS)));
  }
  static CFilter* Current(HWND hDlg)
  {
    CFilterBuilderView* pView = Canvas(hDlg);
    return pView ? pView->GetFilter() : nullptr;
  }
  // A point of an item on the screen, dx, dy from its centre (or its connector).
  static POINT ScreenPoint(HWND hDlg, const CPoint& canvas)
  {
    CFilterBuilderView* pView = Canvas(hDlg);
    const CPoint scroll = pView->GetScrollPosition();
    POINT pt = {canvas.x - scroll.x, canvas.y - scroll.y};
    ::ClientToScreen(pView->m_hWnd, &pt);
    return pt;
  }
  static int Steps(HWND hDlg)
  {
    CFilter* pFilter = Current(hDlg);
    int n = 0;
    for (int i = 0; pFilter && i < pFilter->GetCount(); ++i) n += pFilter->GetItem(i)->IsProcessor();
    return n;
  }
  // Chooses the tool in the list, switches to Insert and clicks at the File item before End.
  static void InsertTool(HWND hDlg, int nTool)
  {
    HWND hList = ::GetDlgItem(hDlg, IDC_FB_TOOLS);
    ::SendMessageA(hList, LB_SETCURSEL, WPARAM(nTool), 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_FB_TOOLS, LBN_SELCHANGE), LPARAM(hList));
    CDialogScript::Press(hDlg, IDC_FB_INSERT);
    CFilter* pFilter = Current(hDlg);
    const POINT pt =
      ScreenPoint(hDlg, pFilter->GetItem(pFilter->GetPrev(pFilter->m_nTail))->GetConnectorPoint());
    OrvaInjectMouseMove(pt.x, pt.y + 1);
    OrvaClick(pt.x, pt.y);
  }
  static int StepIndex(HWND hDlg, const CRuntimeClass* pClass)
  {
    CFilter* pFilter = Current(hDlg);
    for (int i = 0; pFilter && i < pFilter->GetCount(); ++i)
      if (pFilter->GetItem(i)->GetRuntimeClass() == pClass) return i;
    return -1;
  }
  static CPoint Centre(HWND hDlg, int n)
  {
    const CFilterItem* pItem = Current(hDlg)->GetItem(n);
    return CPoint(pItem->m_nCentreX, pItem->m_nCentreY);
  }
  // Screenshots for the record, into $ORVA_PNG_DIR when it is set.
  static void Png(const char* name)
  {
    if (const char* png = std::getenv("ORVA_PNG_DIR"))
      OrvaSaveScreen((std::string(png) + "/fb-" + name + ".png").c_str());
  }
};

TEST_F(FilterBuilderUiTest, ChainBuiltWithTheMouseIsStoredAndRunFromMyFilter)
{
  // Sine with clicks; registered, so the run enters the audio tree.
  const std::string source = Path("take.wav");
  WriteWav(source, 1, 16, 22050, 44100, [](int f, int) {
    const int v = int(4000 * std::sin(f * 0.03)) + ((f * 7919) % 301) - 150;
    return f % 5000 == 2500 ? v + 15000 : v;
  });
  Register(source);
  ASSERT_NE(nullptr, StartOn(source));

  CDialogScript script;
  auto count = [](int n) { return [n] { return Steps(OrvaFindDialog(IDD_FILTER_BUILDER)) == n; }; };
  script
    .Then(IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 7); })  // DeClick
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 3); }, count(1))  // HighPass
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { InsertTool(h, 8); }, count(2))  // DeHiss
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        const POINT pt = ScreenPoint(h, Centre(h, StepIndex(h, RUNTIME_CLASS(CFilterHighPass))));
        OrvaDoubleClick(pt.x - 20, pt.y);
      },
      count(3))
    .Then(IDD_FB_HIGHPASS,
          [this](HWND hPage) {
            CDialogScript::SetText(hPage, 1231, "300");
            Png("properties");
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDOK);
          })
    .Then(
      IDD_FILTER_BUILDER,
      [this](HWND h) {
        Png("11070-chain");
        CDialogScript::Press(h, IDOK);
      },
      [] { return OrvaFindDialog(IDD_FB_HIGHPASS) == nullptr; });
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();

  // The store holds the chain, with the sheet's setting.
  Restart();
  {
    CFilterBuilderDoc doc;
    ASSERT_TRUE(doc.LoadStore(GetFilterStorePath(), TRUE));
    CFilter* pFilter = doc.GetFilter();
    ASSERT_NE(nullptr, pFilter);
    std::vector<CString> names;
    for (int n = pFilter->m_nHead; n >= 0; n = pFilter->GetNext(n))
      if (pFilter->GetItem(n)->IsProcessor()) names.push_back(pFilter->GetItem(n)->GetName());
    EXPECT_EQ((std::vector<CString>{"DeClick", "HighPass", "DeHiss"}), names);
    for (int i = 0; i < pFilter->GetCount(); ++i)
      if (pFilter->GetItem(i)->IsKindOf(RUNTIME_CLASS(CFilterHighPass))) {
        EXPECT_EQ(300, pFilter->GetItem(i)->GetInt(0));
      }
  }

  // MyFilter over the file.
  auto* pSource = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(source.c_str(), FALSE));
  ASSERT_NE(nullptr, pSource);
  Frame()->SetSourceWnd(pSource);
  std::filesystem::create_directory(dir / "temp");
  g_strTempFolder = (dir / "temp").c_str();
  CDialogScript run;
  run.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(run.Finished()) << run.Done();

  // The same steps with the same settings one after the other.
  std::string input = source;
  {
    CFilterBuilderDoc stored;
    ASSERT_TRUE(stored.LoadStore(GetFilterStorePath(), TRUE));
    CFilter* pChain = stored.GetFilter();
    int nStep = 0;
    for (int n = pChain->m_nHead; n >= 0; n = pChain->GetNext(n)) {
      if (!pChain->GetItem(n)->IsProcessor()) continue;
      CFilterBuilderDoc one;
      one.SelectFilter(one.AddFilter("by hand"));
      CFilter& f = *one.GetFilter();
      const int nNew = f.InsertTool(1, pChain->GetItem(n)->GetRuntimeClass());
      f.GetItem(nNew)->CopyFrom(*pChain->GetItem(n));
      const std::string output = Path(("step" + std::to_string(++nStep) + ".wav").c_str());
      ASSERT_EQ(0, f.Run(input.c_str(), output.c_str(), nullptr));
      input = output;
    }
    ASSERT_EQ(3, nStep);
  }
  CWaveWnd* pDestination = Frame()->GetDestinationWnd();
  ASSERT_NE(nullptr, pDestination);
  const std::string result = (LPCSTR)pDestination->GetPathName();
  EXPECT_EQ(DataOf(input), DataOf(result));
  EXPECT_NE(DataOf(source), DataOf(result));
  EXPECT_TRUE(std::filesystem::exists((LPCSTR)GetDetFileName(result.c_str()))) << "the DeClick step's marks";
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(result.c_str(), strInfo));
  CInfoFile info;
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  EXPECT_EQ(17, info.GetProcessType());
  std::vector<int> kinds;
  for (int i = 0; i < info.GetHistoryCount(); ++i) kinds.push_back(info.GetHistoryType(i));
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(std::vector<int>({21, 6, 3}), std::vector<int>(kinds.end() - 3, kinds.end()));
  EXPECT_LE(std::count(kinds.begin(), kinds.end(), 17), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "temp")) << "no temporary file left";
}

// A store of one filter whose steps are the given kinds.
void WriteStore(std::vector<const CRuntimeClass*> steps, std::function<void(CFilter&)> tune = nullptr)
{
  CFilterBuilderDoc doc;
  doc.SelectFilter(doc.AddFilter("Range"));
  CFilter& f = *doc.GetFilter();
  for (const CRuntimeClass* pClass : steps) f.InsertTool(f.GetPrev(f.m_nTail), pClass);
  if (tune) tune(f);
  ASSERT_TRUE(doc.SaveStore(GetFilterStorePath()));
}

TEST_F(FilterBuilderUiTest, BlockRunChangesOnlyTheBlockAndBreakChangesNothing)
{
  COrvaMessageBoxScript boxes;
  const std::string source = Path("quiet.wav");
  const int nFrames = 22050 * 20;
  WriteWav(source, 1, 16, 22050, nFrames,
           [](int f, int) { return int(3000 * std::sin(f * 0.02)) + ((f * 7919) % 201) - 100; });
  Register(source);
  CWaveWnd* pSource = StartOn(source);
  ASSERT_NE(nullptr, pSource);
  std::filesystem::create_directory(dir / "temp");
  g_strTempFolder = (dir / "temp").c_str();
  pSource->SetBlock(30000, 59999, TRUE, FALSE);
  WriteStore({RUNTIME_CLASS(CFilterMaximize)});

  CDialogScript script;
  script.Then(IDD_MYFILTER, [](HWND h) {
    EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_BLOCK));
    CDialogScript::Press(h, IDC_FB_PROCESS);
  });
  SendCommand(ID_RESTORE_MYFILTER);
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  ASSERT_TRUE(script.Finished());
  CWaveWnd* pDestination = Frame()->GetDestinationWnd();
  ASSERT_NE(nullptr, pDestination);
  const std::string result = (LPCSTR)pDestination->GetPathName();
  const std::vector<uint8_t> in = DataOf(source), out = DataOf(result);
  ASSERT_EQ(in.size(), out.size());
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 60000, out.begin())) << "before the block";
  EXPECT_TRUE(std::equal(in.begin() + 120000, in.end(), out.begin() + 120000)) << "after the block";
  EXPECT_FALSE(std::equal(in.begin() + 60000, in.begin() + 120000, out.begin() + 60000))
    << "the block is scaled";
  EXPECT_TRUE(std::filesystem::is_empty(dir / "temp"));

  // Break during a slower run: the destination stays byte-equal, no record, no temporary file; Delete
  // from the canvas during the run does nothing.
  WriteStore({RUNTIME_CLASS(CFilterDeHiss), RUNTIME_CLASS(CFilterReverse)});
  Frame()->SetSourceWnd(pSource);
  pSource->SetBlock(1000, nFrames - 1000, TRUE, FALSE);
  const std::vector<uint8_t> before = ReadBytes(result);
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(result.c_str(), strInfo));
  CInfoFile info;
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  const int nRecords = info.GetHistoryCount();
  CDialogScript breaking;
  breaking.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); })
    .Then(
      IDD_MYFILTER,
      [](HWND h) {
        CFilterBuilderView* pView = Canvas(h);
        pView->m_nSelected = StepIndex(h, RUNTIME_CLASS(CFilterDeHiss));
        pView->SendMessage(WM_COMMAND, ID_FILTER_ITEM_DELETE, 0);
        EXPECT_EQ(2, Steps(h)) << "no step is deleted during a run";
        // Break is clicked while the run pumps messages.
        ::SendMessageA(::GetDlgItem(h, IDC_FB_PROCESS), BM_CLICK, 0, 0);
      },
      [] {
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_FB_PROCESS) == "#@&Break";
      })
    .Then(
      IDD_MYFILTER, [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); },
      [] {
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_FB_PROCESS) == "#@&Process";
      });
  SendCommand(ID_RESTORE_MYFILTER);
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  ASSERT_TRUE(breaking.Finished()) << breaking.Done();
  EXPECT_EQ(before, ReadBytes(result));
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  EXPECT_EQ(nRecords, info.GetHistoryCount());
  EXPECT_TRUE(std::filesystem::is_empty(dir / "temp"));
}

TEST_F(FilterBuilderUiTest, RangesNeedTheSourceFormatAndFrequenciesBelowHalfTheRate)
{
  const std::string source = Path("mono.wav");
  WriteWav(source, 1, 16, 22050, 30000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  CWaveWnd* pSource = StartOn(source);
  ASSERT_NE(nullptr, pSource);
  pSource->SetBlock(100, 2000, TRUE, FALSE);
  // A Stereo step: Window and Block are greyed, All is chosen.
  WriteStore({RUNTIME_CLASS(CFilterStereo)});
  CDialogScript script;
  script.Then(IDD_MYFILTER, [](HWND h) {
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_FB_WINDOW)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_FB_BLOCK)));
    EXPECT_TRUE(::IsDlgButtonChecked(h, IDC_FB_ALL));
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(script.Finished());

  // A LowPass at 30000 Hz on a 22050 Hz file is refused before anything runs.
  WriteStore({RUNTIME_CLASS(CFilterLowPass)}, [](CFilter& f) { f.GetItem(3)->SetInt(0, 30000); });
  COrvaMessageBoxScript boxes;
  CDialogScript refused;
  refused.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); })
    .Then(
      IDD_MYFILTER, [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); },
      [&boxes] { return !boxes.Boxes().empty(); });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(refused.Finished());
  EXPECT_NE(std::string::npos, boxes.LastText().find("below half the sampling frequency (11025 Hz)"))
    << boxes.LastText();
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
}

TEST_F(FilterBuilderUiTest, CloseReturnsToTheFormThatOpenedIt)
{
  const std::string source = Path("short.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  // MyFilter -> Test -> Close comes back to MyFilter; MyFilter from the test form forgets the way back.
  CDialogScript script;
  script.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_TEST); })
    .Then(IDD_MYFILTER_TEST, [](HWND h) { CDialogScript::Press(h, IDOK); })
    .Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_TEST); })
    .Then(IDD_MYFILTER_TEST, [](HWND h) { CDialogScript::Press(h, IDC_FB_MYFILTER); })
    .Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDOK); });
  SendCommand(ID_RESTORE_MYFILTER);
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(nullptr, OrvaFindDialog(IDD_MYFILTER)) << "Close after MyFilter opens nothing more";
  EXPECT_EQ(0, CFilterBuilderDlg::PopForm());
}

}  // namespace
