// The Filter Builder as a user works it: steps inserted with the mouse on the canvas, settings in a
// property sheet, the store kept across a restart, MyFilter runs over a file and a block.
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>

#include "dialogs/restore/DeHumRun.h"
#include "filterbuilder/FilterBuilderCommands.h"
#include "tests/filterbuilder/CanvasSupport.h"
#include "filterbuilder/FilterBuilderDlg.h"
#include "filterbuilder/FilterBuilderView.h"
#include "filterbuilder/FBPropPages.h"
#include "filterbuilder/FilterKinds.h"
#include "platform/afxwin/PropertySheet.h"
#include "platform/user/CommCtrl.h"
#include "restoration/NoisePrint.h"
#include "ui/PathNames.h"
#include "tests/processing/ProcessingTestSupport.h"

using namespace canvas_test;

namespace {

// Deterministic noise for the test signals: the remainder of a product that wraps as 32-bit arithmetic
// does, less n / 2.
int Scatter(int f, int n)
{
  // The unsigned product wraps without undefined behaviour. Scatter(1, 301) is 7919 % 301 - 150 =
  // 93 - 150 = -57. From f = 271182 on, the wrapped product can read as negative, and its
  // remainder is then negative too, so for n = 201 the result lies between -300 and 100 rather
  // than -100 and 100.
  return int32_t(uint32_t(f) * 7919u) % n - n / 2;
}

// Keys pressed one at a time while a menu waits for input (the canvas menus track inside the dialog).
std::vector<UINT> g_menuKeys;
// Works as the modal idle procedure: each call that comes from a menu loop takes one key off the
// queue, so the menu can act on it before the next key arrives. Calls from other modal loops leave
// the queue alone.
void PressMenuKeys(int nKind, HWND)
{
  if (nKind != MSGF_MENU || g_menuKeys.empty()) return;
  const UINT vk = g_menuKeys.front();
  // The key leaves the queue before it is pressed, so a nested idle call during the press cannot
  // send it a second time.
  g_menuKeys.erase(g_menuKeys.begin());
  OrvaPressKey(vk);
}
// Installs the key procedure for the lifetime of the object. It must exist before the command that
// opens the dialog is sent. Its destructor puts the former procedure back and drops unused keys,
// which would otherwise reach the next test's menu.
struct MenuKeys {
  ORVA_MODAL_IDLE_PROC old = OrvaSetModalIdleProc(PressMenuKeys);
  ~MenuKeys()
  {
    OrvaSetModalIdleProc(old);
    g_menuKeys.clear();
  }
};

// Adds the Filter Builder's commands to the processing fixture, with helpers that act on the
// canvas through mouse input and read filters back from the store. The helpers that take a dialog
// handle run inside script steps, while that dialog is open.
class FilterBuilderUiTest : public ProcessingTest {
 protected:
  void SetUp() override
  {
    // The base set-up comes first, and the commands are then added to the app it has prepared.
    ProcessingTest::SetUp();
    app.AddCommandTarget(GetFilterBuilderCommands());
  }
  // Chooses the tool in the list, switches to Insert and clicks at the File item before End.
  static void InsertTool(HWND hDlg, int nTool)
  {
    // LB_SETCURSEL does not notify the parent window, so the selection change is sent by hand;
    // without it the dialog would not learn of the chosen tool.
    HWND hList = ::GetDlgItem(hDlg, IDC_FB_TOOLS);
    ::SendMessageA(hList, LB_SETCURSEL, WPARAM(nTool), 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_FB_TOOLS, LBN_SELCHANGE), LPARAM(hList));
    // Insert mode has to be on before the click, because it is the mode that makes a click on a
    // connector add a step. Scripts that add several steps wait for the step count to grow before
    // the next insertion.
    CDialogScript::Press(hDlg, IDC_FB_INSERT);
    ClickLastConnector(hDlg);
  }
  static int StepIndex(HWND hDlg, const CRuntimeClass* pClass)
  {
    // Compares the exact runtime class, so a derived class does not match, and returns the first
    // hit by item index. The result is -1 when no filter is shown or no step fits, and that value
    // must not be passed on to Centre().
    CFilter* pFilter = Current(hDlg);
    for (int i = 0; pFilter && i < pFilter->GetCount(); ++i)
      if (pFilter->GetItem(i)->GetRuntimeClass() == pClass) return i;
    return -1;
  }
  static CPoint Centre(HWND hDlg, int n)
  {
    // Needs a shown filter and a valid index, as neither is checked here. The point is in canvas
    // coordinates; ScreenPoint() takes off the scroll position and converts it for the mouse.
    const CFilterItem* pItem = Current(hDlg)->GetItem(n);
    return CPoint(pItem->m_nCentreX, pItem->m_nCentreY);
  }
  // Right-clicks a step on the canvas; the menu that opens gets the keys.
  static void RightClickStep(HWND hDlg, const CRuntimeClass* pClass, std::vector<UINT> keys)
  {
    // The keys are queued before the click, since the menu's own loop may start asking for input
    // as soon as the click is handled.
    g_menuKeys = std::move(keys);
    const POINT pt = ScreenPoint(hDlg, Centre(hDlg, StepIndex(hDlg, pClass)));
    OrvaClick(pt.x - 20, pt.y, VK_RBUTTON);
  }
  // The processing steps of the stored current filter (or the named one), head to tail.
  static std::vector<CFilterItem*> StoredSteps(CFilterBuilderDoc& doc, LPCSTR lpszName = nullptr)
  {
    // The returned pointers belong to doc, so doc must outlive them and must not be loaded again
    // while they are in use. A store that cannot be read gives an empty list, which the callers'
    // comparisons then report.
    std::vector<CFilterItem*> steps;
    if (!doc.LoadStore(GetFilterStorePath(), TRUE)) return steps;
    if (lpszName) doc.SelectFilterByName(lpszName);
    CFilter* pFilter = doc.GetFilter();
    // Follows the links from the head instead of counting up the indexes, because an item's index
    // tells when it was added, not where it stands in the chain. Items that are not processors,
    // such as File items, are left out.
    for (int n = pFilter ? pFilter->m_nHead : -1; n >= 0; n = pFilter->GetNext(n))
      if (pFilter->GetItem(n)->IsProcessor()) steps.push_back(pFilter->GetItem(n));
    return steps;
  }
  static std::vector<CString> Names(const std::vector<CFilterItem*>& steps)
  {
    std::vector<CString> names;
    for (CFilterItem* pItem : steps) names.push_back(pItem->GetName());
    return names;
  }
  // Screenshots for the record, into $ORVA_PNG_DIR when it is set.
  static void Png(const char* name)
  {
    // Without the variable no picture is written. No check depends on the pictures, so a failed
    // save goes unnoticed.
    if (const char* png = std::getenv("ORVA_PNG_DIR"))
      OrvaSaveScreen((std::string(png) + "/fb-" + name + ".png").c_str());
  }
};

// Builds a chain by mouse, reads it back after a restart, runs it through MyFilter and compares
// the result with the same three steps run one at a time. Equal bytes prove both the order and the
// settings of the stored chain.
TEST_F(FilterBuilderUiTest, ChainBuiltWithTheMouseIsStoredAndRunFromMyFilter)
{
  // Sine with clicks; registered, so the run enters the audio tree.
  const std::string source = Path("take.wav");
  WriteWav(source, 1, 16, 22050, 44100, [](int f, int) {
    // The sine and the noise stay within 4150, so a click reaches 19150 at most and does not
    // overflow 16 bits. The clicks fall at 2500, 7500 and so on up to 42500, nine in the 44100
    // frames.
    const int v = int(4000 * std::sin(f * 0.03)) + Scatter(f, 301);
    return f % 5000 == 2500 ? v + 15000 : v;
  });
  Register(source);
  ASSERT_NE(nullptr, StartOn(source));

  // A script is a queue of steps: the dialog to wait for, the action and, optionally, a condition
  // that must hold first. It is filled before the command is sent, because the modal dialog keeps
  // control until it closes.
  CDialogScript script;
  // Makes a condition that holds once the canvas shows n steps. Each insertion moves the connector
  // before End, so the next click must wait until the previous step is in place.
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
        // The double-click opens the property sheet of the HighPass step. It waits for three
        // steps, so the chain is complete and the items have their final places.
        const POINT pt = ScreenPoint(h, Centre(h, StepIndex(h, RUNTIME_CLASS(CFilterHighPass))));
        OrvaDoubleClick(pt.x - 20, pt.y);
      },
      count(3))
    .Then(IDD_FB_HIGHPASS,
          [](HWND hPage) {
            CDialogScript::SetText(hPage, 1231, "300");
            Png("properties");
            // OK belongs to the sheet, not to the page, hence the step up to the page's root
            // window.
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDOK);
          })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        Png("11070-chain");
        CDialogScript::Press(h, IDOK);
      },
      [] { return OrvaFindDialog(IDD_FB_HIGHPASS) == nullptr; });
  // The whole script plays inside this call, which returns after the last step has closed the
  // builder.
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();

  // The store holds the chain, with the sheet's setting.
  Restart();
  {
    // A fresh document read from the file, so the checks see what was saved rather than what the
    // dialog held in memory.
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
        // The text typed into the sheet has come through as the step's integer value 0.
        EXPECT_EQ(300, pFilter->GetItem(i)->GetInt(0));
      }
  }

  // MyFilter over the file.
  auto* pSource = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(source.c_str(), FALSE));
  ASSERT_NE(nullptr, pSource);
  Frame()->SetSourceWnd(pSource);
  // A folder of the test's own, empty at the start, so that the last check can tell whether the
  // run left a file behind.
  std::filesystem::create_directory(dir / "temp");
  g_strTempFolder = (dir / "temp").c_str();
  CDialogScript run;
  // One press is enough: a run that reaches its end closes the dialog, and the command below then
  // returns.
  run.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(run.Finished()) << run.Done();

  // The same steps with the same settings one after the other.
  std::string input = source;
  {
    CFilterBuilderDoc stored;
    ASSERT_TRUE(stored.LoadStore(GetFilterStorePath(), TRUE));
    CFilter* pChain = stored.GetFilter();
    // Rebuilds the run by hand: every processing step gets a filter of its own with copied
    // settings, and the output of one is the input of the next, through step1.wav, step2.wav and
    // step3.wav.
    int nStep = 0;
    for (int n = pChain->m_nHead; n >= 0; n = pChain->GetNext(n)) {
      if (!pChain->GetItem(n)->IsProcessor()) continue;
      CFilterBuilderDoc one;
      one.SelectFilter(one.AddFilter("by hand"));
      CFilter& f = *one.GetFilter();
      const int nNew = f.InsertTool(1, pChain->GetItem(n)->GetRuntimeClass());
      // CopyFrom brings over the stored settings; a newly inserted step would otherwise run with
      // its defaults and the bytes could differ.
      f.GetItem(nNew)->CopyFrom(*pChain->GetItem(n));
      const std::string output = Path(("step" + std::to_string(++nStep) + ".wav").c_str());
      ASSERT_EQ(0, f.Run(input.c_str(), output.c_str(), nullptr));
      input = output;
    }
    // Guards the comparison below: with no steps found, input would still be the source file.
    ASSERT_EQ(3, nStep);
  }
  CWaveWnd* pDestination = Frame()->GetDestinationWnd();
  ASSERT_NE(nullptr, pDestination);
  const std::string result = (LPCSTR)pDestination->GetPathName();
  EXPECT_EQ(DataOf(input), DataOf(result));
  // Equal results alone would also fit two runs that changed nothing, so the data must differ from
  // the source as well.
  EXPECT_NE(DataOf(source), DataOf(result));
  EXPECT_TRUE(std::filesystem::exists((LPCSTR)GetDetFileName(result.c_str()))) << "the DeClick step's marks";
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(result.c_str(), strInfo));
  CInfoFile info;
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  EXPECT_EQ(17, info.GetProcessType());
  std::vector<int> kinds;
  for (int i = 0; i < info.GetHistoryCount(); ++i) kinds.push_back(info.GetHistoryType(i));
  // Checked first because kinds.end() - 3 below would point before the beginning of a shorter
  // list.
  ASSERT_GE(kinds.size(), 3u);
  // The steps leave their own records at the end of the history, in the order in which they ran.
  EXPECT_EQ(std::vector<int>({21, 6, 3}), std::vector<int>(kinds.end() - 3, kinds.end()));
  EXPECT_LE(std::count(kinds.begin(), kinds.end(), 17), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "temp")) << "no temporary file left";
}

// A store of one filter whose steps are the given kinds.
void WriteStore(std::vector<const CRuntimeClass*> steps, std::function<void(CFilter&)> tune = nullptr)
{
  // Replaces the work in the builder where a test needs only a stored filter. An ASSERT that fails
  // here leaves this helper and not the test, which then goes on with the store as it stands.
  CFilterBuilderDoc doc;
  doc.SelectFilter(doc.AddFilter("Range"));
  CFilter& f = *doc.GetFilter();
  // Each step goes in after the item that precedes the tail at that moment, so the steps end up in
  // the order of the list.
  for (const CRuntimeClass* pClass : steps) f.InsertTool(f.GetPrev(f.m_nTail), pClass);
  // Runs after the last insertion and before the save, so tune can reach every step and its
  // changes are stored.
  if (tune) tune(f);
  ASSERT_TRUE(doc.SaveStore(GetFilterStorePath()));
}

// First a complete run over a block, which must leave the bytes outside it alone, then a run
// stopped by Break over the same destination, which must leave that file, its history and the
// temporary folder as they were.
TEST_F(FilterBuilderUiTest, BlockRunChangesOnlyTheBlockAndBreakChangesNothing)
{
  // Collects the message boxes of both runs. None is expected, so the loops further down turn each
  // one into a failure that quotes its text.
  COrvaMessageBoxScript boxes;
  const std::string source = Path("quiet.wav");
  const int nFrames = 22050 * 20;
  WriteWav(source, 1, 16, 22050, nFrames,
           [](int f, int) { return int(3000 * std::sin(f * 0.02)) + Scatter(f, 201); });
  Register(source);
  CWaveWnd* pSource = StartOn(source);
  ASSERT_NE(nullptr, pSource);
  std::filesystem::create_directory(dir / "temp");
  g_strTempFolder = (dir / "temp").c_str();
  // The end is inclusive, so the block has 30000 frames. At 2 bytes a frame it covers the data
  // bytes from 60000 up to, but not including, 120000, the limits used in the comparisons below.
  pSource->SetBlock(30000, 59999, Redraw::no);
  WriteStore({RUNTIME_CLASS(CFilterMaximize)});

  CDialogScript script;
  script.Then(IDD_MYFILTER, [](HWND h) {
    // The test does not choose Block itself; the dialog must have picked it because the source has
    // a block.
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
  // Must come before the comparisons, which read out at offsets taken from in.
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
  // Nearly the whole file, 439001 frames, so the run lasts long enough for the script to act while
  // it is going on.
  pSource->SetBlock(1000, nFrames - 1000, Redraw::no);
  // Taken after the first run, so the file that Break has to preserve already holds a finished
  // result and its history.
  const std::vector<uint8_t> before = ReadBytes(result);
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(result.c_str(), strInfo));
  CInfoFile info;
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  const int nRecords = info.GetHistoryCount();
  CDialogScript breaking;
  // Three steps on the same dialog: start the run, act while it is going on, and close the dialog
  // after it has stopped. The caption of the Process button tells the script which state has been
  // reached.
  breaking.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); })
    .Then(
      IDD_MYFILTER,
      [](HWND h) {
        CFilterBuilderView* pView = Canvas(h);
        pView->m_nSelected = StepIndex(h, RUNTIME_CLASS(CFilterDeHiss));
        // The command goes straight to the view, past the menu and its greying, so it is the
        // view's handling of the command that is tested here.
        pView->SendMessage(WM_COMMAND, ID_FILTER_ITEM_DELETE, 0);
        EXPECT_EQ(2, Steps(h)) << "no step is deleted during a run";
        // Break is clicked while the run pumps messages.
        ::SendMessageA(::GetDlgItem(h, IDC_FB_PROCESS), BM_CLICK, 0, 0);
      },
      [] {
        // While a run is going on, the Process button reads Break; the same control starts and
        // stops it.
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_FB_PROCESS) == "#@&Break";
      })
    .Then(
      IDD_MYFILTER, [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0); },
      [] {
        // After a break the dialog stays open and the button reads Process again. Only then is
        // Cancel sent, so the run has finished its clean-up.
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_FB_PROCESS) == "#@&Process";
      });
  SendCommand(ID_RESTORE_MYFILTER);
  for (auto& box : boxes.Boxes()) ADD_FAILURE() << box.text;
  ASSERT_TRUE(breaking.Finished()) << breaking.Done();
  EXPECT_EQ(before, ReadBytes(result));
  // The info file is read from disk again, so a record added by the broken run would show in the
  // count.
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
  // With a block set, Block would be the natural choice, so its greying below must come from the
  // step and not from a missing block.
  pSource->SetBlock(100, 2000, Redraw::no);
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
  // Half of 22050 is 11025 Hz, the limit that the message has to name; the step's 30000 Hz lies
  // above it.
  EXPECT_NE(std::string::npos, boxes.LastText().find("below half the sampling frequency (11025 Hz)"))
    << boxes.LastText();
  // The check comes before any output is opened, so no result file may exist.
  EXPECT_FALSE(std::filesystem::exists(Path("RESULT.WAV")));
}

// Runs DeHum once as a MyFilter step and once through RunDeHum with the same parameters. The audio
// must match byte for byte, and the step's history entry must be readable by the command's own
// describe function.
TEST_F(FilterBuilderUiTest, DeHumStepRunsAsTheDeHumCommandAndRecordsItsSettings)
{
  const std::string source = Path("hum.wav");
  WriteWav(source, 1, 16, 22050, 22050 * 2, [](int f, int) {
    return int(3000 * std::sin(f * 0.05) + 2000 * std::sin(2 * M_PI * 60.0 * f / 22050.0));
  });
  Register(source);
  CWaveWnd* pSource = StartOn(source);
  ASSERT_NE(nullptr, pSource);
  CNotcherParams params;
  params.m_dFrequency = 60.0;
  params.m_dBandwidth = 20.0;
  params.m_nMultiplicity = 3;
  params.m_nLinearPhase = 1;
  // Finds the step by its type, so the test does not depend on the index that a new item receives.
  // Capturing params by reference is fine, as tune is called before WriteStore returns.
  WriteStore({RUNTIME_CLASS(CDeHumFilterItem)}, [&params](CFilter& f) {
    for (int i = 0; i < f.GetCount(); ++i)
      if (auto* pDeHum = dynamic_cast<CDeHumFilterItem*>(f.GetItem(i))) pDeHum->m_params = params;
  });
  CDialogScript run;
  run.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(run.Finished());
  CWaveWnd* pDestination = Frame()->GetDestinationWnd();
  ASSERT_NE(nullptr, pDestination);
  const std::string result = (LPCSTR)pDestination->GetPathName();

  const std::string byHand = Path("byhand.wav");
  // The source has no block, so the MyFilter run covers the whole file; -1, -1 asks for the same
  // extent here.
  ASSERT_TRUE(RunDeHum(pSource, params, -1, -1, byHand.c_str(), FALSE).IsDone());
  EXPECT_EQ(DataOf(byHand), DataOf(result));
  EXPECT_NE(DataOf(source), DataOf(result));

  // The step's record reads as the DeHum command's.
  CString strInfo;
  ASSERT_TRUE(MakeInfoFileName(result.c_str(), strInfo));
  CInfoFile info;
  ASSERT_EQ(InfoReadResult::Ok, info.Read(strInfo));
  CString strText;
  // If the history has no record of kind 22, strText stays empty and the search below fails.
  for (int i = 0; i < info.GetHistoryCount(); ++i)
    if (info.GetHistoryType(i) == 22) FindHistoryKind(22)->pfnDescribe(info.GetHistoryBlob(i), strText);
  EXPECT_NE(-1, strText.Find("Frequency: 60 Hz, Multiplicity: 3")) << (LPCSTR)strText;
}

// Edits a stored chain through the canvas menu of the builder, then tries the same menu in
// MyFilter, where Delete must have no effect. The keys go through the idle procedure, since the
// menu runs a loop of its own inside the dialog.
TEST_F(FilterBuilderUiTest, CanvasMenuEditsStepsOnlyWhereEditingIsAllowed)
{
  const std::string source = Path("menu.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  WriteStore({RUNTIME_CLASS(CFilterLowPass), RUNTIME_CLASS(CFilterReverse)});
  // Must be alive during both commands below, as both open a menu that waits for keys.
  MenuKeys keys;
  CDialogScript script;
  script.Then(IDD_FILTER_BUILDER, [](HWND h) { RightClickStep(h, RUNTIME_CLASS(CFilterLowPass), {'P'}); })
    .Then(IDD_FB_LOWPASS,
          [](HWND hPage) {
            // Typed on the page as text and read back from the store as the step's integer value
            // 0.
            CDialogScript::SetText(hPage, 1229, "5000");
            CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDOK);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { RightClickStep(h, RUNTIME_CLASS(CFilterReverse), {'D'}); },
      [] { return OrvaFindDialog(IDD_FB_LOWPASS) == nullptr; })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      [] { return Steps(OrvaFindDialog(IDD_FILTER_BUILDER)) == 1; });
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();
  {
    CFilterBuilderDoc doc;
    const std::vector<CFilterItem*> steps = StoredSteps(doc);
    // D has removed the Reverse step and the builder's OK has saved the change, so LowPass alone
    // is left.
    ASSERT_EQ(std::vector<CString>{"LowPass"}, Names(steps));
    EXPECT_EQ(5000, steps[0]->GetInt(0));
  }

  // MyFilter runs the chain but does not edit it: Delete is greyed there.
  CDialogScript run;
  run.Then(IDD_MYFILTER,
           [](HWND h) {
             // D must do nothing on the greyed item, so the menu stays open and needs Escape to
             // close. Without the second key the menu loop would go on waiting.
             RightClickStep(h, RUNTIME_CLASS(CFilterLowPass), {'D', VK_ESCAPE});
           })
    .Then(
      IDD_MYFILTER,
      [](HWND h) {
        EXPECT_EQ(1, Steps(h));
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      },
      [] { return g_menuKeys.empty(); });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(run.Finished()) << run.Done();
  CFilterBuilderDoc doc;
  EXPECT_EQ(std::vector<CString>{"LowPass"}, Names(StoredSteps(doc)));
}

// Browses to one stored filter and inserts its steps into another. OK in the browser only arms the
// insertion; the steps go in with the next click on a connector. Cancel must arm nothing, and the
// browsed filter must stay as it was.
TEST_F(FilterBuilderUiTest, InsertMyFilterCopiesTheBrowsedStepsInTheirOrder)
{
  const std::string source = Path("browse.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  {
    CFilterBuilderDoc doc;
    doc.SelectFilter(doc.AddFilter("Chain"));
    CFilter& chain = *doc.GetFilter();
    for (const CRuntimeClass* pClass :
         {RUNTIME_CLASS(CFilterLowPass), RUNTIME_CLASS(CFilterReverse), RUNTIME_CLASS(CFilterHighPass)}) {
      CFilterItem* pStep = chain.GetItem(chain.InsertTool(chain.GetPrev(chain.m_nTail), pClass));
      // Settings that stand out, so the checks at the end can tell a copy with its values from a
      // new step with defaults.
      if (pStep->IsKindOf(RUNTIME_CLASS(CFilterLowPass))) pStep->SetInt(0, 3000);
      if (pStep->IsKindOf(RUNTIME_CLASS(CFilterHighPass))) pStep->SetInt(0, 200);
      if (pStep->IsKindOf(RUNTIME_CLASS(CFilterReverse))) pStep->m_bBypass = 1;
    }
    chain.m_strDescription = "Three steps";
    // Added and selected last, so Target is the filter that the builder opens with.
    doc.SelectFilter(doc.AddFilter("Target"));
    CFilter& target = *doc.GetFilter();
    target.InsertTool(target.GetPrev(target.m_nTail), RUNTIME_CLASS(CFilterMaximize));
    ASSERT_TRUE(doc.SaveStore(GetFilterStorePath()));
  }

  CDialogScript script;
  // Clicks on the builder's canvas have to wait until the browser has closed, as the browser is in
  // front of it until then.
  auto browserGone = [] { return OrvaFindDialog(IDD_FILTER_BROWSER) == nullptr; };
  script
    .Then(IDD_FILTER_BUILDER,
          [](HWND h) {
            EXPECT_EQ("Target", CDialogScript::GetText(h, IDC_FB_FILTERS));
            CDialogScript::Press(h, IDC_FB_INSERT_MYFILTER);
          })
    .Then(IDD_FILTER_BROWSER,
          [](HWND h) {
            // Looks the filter up by its exact name, so its place in the list does not matter.
            // CB_SETCURSEL sends no notification, so CBN_SELCHANGE follows by hand.
            HWND hCombo = ::GetDlgItem(h, IDC_FB_FILTERS);
            ::SendMessageA(hCombo, CB_SETCURSEL,
                           ::SendMessageA(hCombo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Chain")), 0);
            ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_FB_FILTERS, CBN_SELCHANGE), LPARAM(hCombo));
            EXPECT_EQ("Three steps", CDialogScript::GetText(h, IDC_FB_INFO));
            EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(h, IDC_FB_INFO), GWL_STYLE) & ES_READONLY);
            EXPECT_EQ(3, Steps(h)) << "the browser shows the chosen filter";
            CDialogScript::Press(h, IDOK);
          })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        EXPECT_EQ("Target", CDialogScript::GetText(h, IDC_FB_FILTERS)) << "the builder's filter again";
        // Still the one Maximize step: OK in the browser has changed nothing yet. The click below
        // adds the three browsed steps, and the next script step waits for 1 + 3 = 4.
        EXPECT_EQ(1, Steps(h));
        ClickLastConnector(h);
      },
      browserGone)
    // Cancel in the browser arms nothing: a click on the canvas inserts no step.
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_INSERT_MYFILTER); },
      [] { return Steps(OrvaFindDialog(IDD_FILTER_BUILDER)) == 4; })
    .Then(IDD_FILTER_BROWSER, [](HWND h) { CDialogScript::Press(h, IDCANCEL); })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        ClickLastConnector(h);
        // Lets pending input be handled first, so a step inserted by this click would already be
        // counted.
        OrvaRunUntilIdle();
        EXPECT_EQ(4, Steps(h));
        Png("inserted");
        CDialogScript::Press(h, IDOK);
      },
      browserGone);
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();

  CFilterBuilderDoc doc;
  const std::vector<CFilterItem*> steps = StoredSteps(doc, "Target");
  // The new steps stand between Maximize and End in the order they had in Chain, so index 1 is
  // LowPass and index 3 is HighPass.
  ASSERT_EQ((std::vector<CString>{"Maximize", "LowPass", "Reverse", "HighPass"}), Names(steps));
  EXPECT_EQ(3000, steps[1]->GetInt(0));
  EXPECT_EQ(200, steps[3]->GetInt(0));
  // The copies run even where the original was bypassed: Reverse has 1 in Chain but 0 here.
  for (CFilterItem* pStep : steps) EXPECT_EQ(0, pStep->m_bBypass) << (LPCSTR)pStep->GetName();
  // A second document, because the pointers in steps still refer to the first one.
  CFilterBuilderDoc again;
  const std::vector<CFilterItem*> chain = StoredSteps(again, "Chain");
  ASSERT_EQ(3u, chain.size());
  EXPECT_EQ(1, chain[1]->m_bBypass) << "the browsed filter is left as it was";
}

TEST_F(FilterBuilderUiTest, ModeButtonsShowTheirTips)
{
  const std::string source = Path("tips.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  CDialogScript script;
  script
    .Then(IDD_FILTER_BUILDER,
          [](HWND h) {
            // The pointer is moved and not clicked, so the mode does not change and the tip can
            // come up.
            const POINT pt = OrvaClientCenter(::GetDlgItem(h, IDC_FB_INSERT));
            OrvaInjectMouseMove(pt.x, pt.y);
          })
    .Then(
      IDD_FILTER_BUILDER,
      [](HWND h) {
        HWND hTip = OrvaActiveToolTip();
        EXPECT_TRUE(::IsWindowVisible(hTip));
        // The tip belongs to the dialog window itself.
        EXPECT_EQ(h, ::GetWindow(hTip, GW_OWNER));
        // One tool for each of the three mode buttons, served by a single tip window.
        EXPECT_EQ(3, ::SendMessageA(hTip, TTM_GETTOOLCOUNT, 0, 0));
        Png("tip");
        CDialogScript::Press(h, IDOK);
      },
      [] { return OrvaActiveToolTip() != nullptr; });
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();
}

// The main window's captions seen while a run goes on.
std::set<std::string> g_captions;
// Timer procedure without a window: it runs when a message loop dispatches the timer, so captions
// are gathered only while the run pumps messages. The set keeps repeated captions once.
void CALLBACK NoteCaption(HWND, UINT, UINT_PTR, DWORD)
{
  if (CWnd* pMain = AfxGetMainWnd()) {
    CString strCaption;
    pMain->GetWindowText(strCaption);
    g_captions.insert((LPCSTR)strCaption);
  }
}

TEST_F(FilterBuilderUiTest, MinimisedRunShowsItsProgressInTheMainCaption)
{
  const std::string source = Path("long.wav");
  WriteWav(source, 1, 16, 22050, 22050 * 20,
           [](int f, int) { return int(3000 * std::sin(f * 0.02)) + Scatter(f, 201); });
  ASSERT_NE(nullptr, StartOn(source));
  WriteStore({RUNTIME_CLASS(CFilterDeHiss), RUNTIME_CLASS(CFilterReverse)});
  CString strCaption;
  // Remembered before the run, to check at the end that the progress text has been taken off
  // again.
  Frame()->GetWindowText(strCaption);
  g_captions.clear();
  // With no window given, the return value is the timer's identifier, which KillTimer needs once
  // the command has returned.
  const UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, NoteCaption);
  CDialogScript script;
  script.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_PROCESS); })
    .Then(
      IDD_MYFILTER,
      [this](HWND h) {
        ::ShowWindow(h, SW_MINIMIZE);
        // Minimising the dialog takes the main window with it, so the main caption is what the
        // user can still see.
        EXPECT_TRUE(Frame()->IsIconic());
      },
      [] {
        HWND h = OrvaFindDialog(IDD_MYFILTER);
        return h && CDialogScript::GetText(h, IDC_FB_PROCESS) == "#@&Break";
      });
  SendCommand(ID_RESTORE_MYFILTER);
  ::KillTimer(nullptr, nTimer);
  ASSERT_TRUE(script.Finished()) << script.Done();
  // The script does nothing after minimising, so the dialog can only have closed because the run
  // came to its end.
  EXPECT_EQ(nullptr, OrvaFindDialog(IDD_MYFILTER)) << "the run finished";
  // Looks for a caption such as "42% - " followed by the program's title. sscanf must fill both
  // fields, the number must be from 0 to 99, and the rest is limited to 31 characters to leave
  // room for the terminator.
  const bool bPercent = std::any_of(g_captions.begin(), g_captions.end(), [](const std::string& s) {
    int nPercent = -1;
    char rest[32] = "";
    return std::sscanf(s.c_str(), "%d%% - %31[^\n]", &nPercent, rest) == 2 && nPercent >= 0 &&
           nPercent < 100 && std::string(rest) == "OrvaPro 98";
  });
  EXPECT_TRUE(bPercent);
  EXPECT_FALSE(Frame()->IsIconic()) << "shown again when the dialog closes";
  CString strAfter;
  Frame()->GetWindowText(strAfter);
  EXPECT_EQ(strCaption, strAfter);
}

// The noiseprint studio, as far as the page sees it: it leaves another print current.
int g_studioRuns = 0;
// Stands in for the studio: it loads the built-in print for a stereo format, stores it as the
// current one and counts the call. The counter lets the script wait until the page's button has
// really come this far.
BOOL StereoStudio(CWaveWnd*, CWnd*)
{
  // The fields fit together: 2 channels of 16 bits make 4 bytes a frame, and 44100 * 4 = 176400
  // bytes a second. They differ from the mono 22050 Hz source, so the page's texts must change.
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  if (GetCurrentNoisePrint().LoadDefault(format)) GetCurrentNoisePrint().StoreSettings();
  ++g_studioRuns;
  return TRUE;
}

TEST_F(FilterBuilderUiTest, NoisePrintPageShowsThePrintAndSelectChangesIt)
{
  const std::string source = Path("noise.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  WriteStore({RUNTIME_CLASS(CFilterDeNoise)});
  // Kept so that the real procedure can be put back; the setting is static and would otherwise
  // stay for later tests.
  const CWaveWnd::NOISESTUDIOPROC pfnStudio = CWaveWnd::GetNoiseStudioProc();
  CWaveWnd::SetNoiseStudioProc(StereoStudio);
  g_studioRuns = 0;
  CDialogScript script;
  script
    .Then(IDD_FILTER_BUILDER,
          [](HWND h) {
            const POINT pt = ScreenPoint(h, Centre(h, StepIndex(h, RUNTIME_CLASS(CFilterDeNoise))));
            OrvaDoubleClick(pt.x - 20, pt.y);
          })
    .Then(IDD_FB_DENOISE, [](HWND hPage) { ClickSheetTab(hPage, 1); })
    .Then(IDD_FB_NOISEPRINT,
          [](HWND hPage) {
            // Without a print the built-in one comes in the source's format, with its picture.
            EXPECT_EQ("22050 Hz", CDialogScript::GetText(hPage, 1113));
            EXPECT_EQ("mono", CDialogScript::GetText(hPage, 1115));
            HWND hBox = ::GetDlgItem(hPage, 1108);
            ::UpdateWindow(hBox);
            RECT rc;
            ::GetWindowRect(hBox, &rc);
            // Counts the pixels that are not black, one pixel in from the edges so the frame is
            // left out. More than 20 means that a picture was drawn, without fixing its shape.
            int nLit = 0;
            for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
              for (int x = rc.left + 1; x < rc.right - 1; ++x)
                nLit += (OrvaScreenPixel(x, y) & 0xFFFFFF) != 0;
            EXPECT_GT(nLit, 20) << "the print's picture";
            Png("noiseprint");
            CDialogScript::Press(hPage, 1073);
          })
    .Then(
      IDD_FB_NOISEPRINT,
      [](HWND hPage) {
        // The same page, still open, has read the current print again after the studio returned.
        EXPECT_EQ("44100 Hz", CDialogScript::GetText(hPage, 1113));
        EXPECT_EQ("stereo", CDialogScript::GetText(hPage, 1115));
        CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
      },
      [] { return g_studioRuns == 1; })
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
      [] { return OrvaFindDialog(IDD_FB_NOISEPRINT) == nullptr; });
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  // Put back before the ASSERT, which would leave the test at once if the script had not finished.
  CWaveWnd::SetNoiseStudioProc(pfnStudio);
  ASSERT_TRUE(script.Finished()) << script.Done();
}

TEST_F(FilterBuilderUiTest, CloseReturnsToTheFormThatOpenedIt)
{
  const std::string source = Path("short.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  // MyFilter -> Test -> Close comes back to MyFilter; MyFilter from the test form forgets the way back.
  CDialogScript script;
  // The first Test form is closed with OK and returns to MyFilter. The second is left through its
  // MyFilter button, which must drop the remembered form, so the last OK ends the sequence.
  script.Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_TEST); })
    .Then(IDD_MYFILTER_TEST, [](HWND h) { CDialogScript::Press(h, IDOK); })
    .Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDC_FB_TEST); })
    .Then(IDD_MYFILTER_TEST, [](HWND h) { CDialogScript::Press(h, IDC_FB_MYFILTER); })
    .Then(IDD_MYFILTER, [](HWND h) { CDialogScript::Press(h, IDOK); });
  SendCommand(ID_RESTORE_MYFILTER);
  // Gives a form that is still to be opened the chance to appear before the checks say there is
  // none.
  OrvaRunUntilIdle();
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(nullptr, OrvaFindDialog(IDD_MYFILTER)) << "Close after MyFilter opens nothing more";
  // 0 means that no form is left to return to.
  EXPECT_EQ(0, CFilterBuilderDlg::PopForm());
}

}  // namespace

// The Info box holds the current filter's description: typed text stays with its filter when another
// filter is chosen, comes back with it, is in the store and is shown by MyFilter. Save as makes a
// copy named "MyFilter <n>" (no name is asked) with the description and the steps of the original.
TEST_F(FilterBuilderUiTest, InfoKeepsEachFiltersDescriptionAndSaveAsCopiesIt)
{
  const std::string source = Path("info.wav");
  WriteWav(source, 1, 16, 22050, 5000, [](int f, int) { return (f * 37) % 2000 - 1000; });
  ASSERT_NE(nullptr, StartOn(source));
  WriteStore({RUNTIME_CLASS(CFilterLowPass), RUNTIME_CLASS(CFilterReverse)});
  // Chooses by list index and sends the notification that CB_SETCURSEL leaves out, so the dialog
  // switches filters as it does for a user.
  auto choose = [](HWND h, int nItem) {
    HWND hCombo = ::GetDlgItem(h, IDC_FB_FILTERS);
    ::SendMessageA(hCombo, CB_SETCURSEL, WPARAM(nItem), 0);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_FB_FILTERS, CBN_SELCHANGE), LPARAM(hCombo));
  };
  auto combo = [](HWND h) {
    char text[64] = "";
    ::GetDlgItemTextA(h, IDC_FB_FILTERS, text, sizeof text);
    return std::string(text);
  };
  // A step's condition, or three seconds after it was first asked (the checks then say what failed).
  auto within = [](std::function<bool(HWND)> condition) {
    // The start time is shared, because copying the condition into the script would otherwise give
    // each copy its own clock.
    auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    return [=]() mutable {
      // The clock starts with the first question and not when the script is built. All steps are
      // put together in advance, and later ones would otherwise have used up their time before
      // their turn.
      if (*start == std::chrono::steady_clock::time_point()) *start = std::chrono::steady_clock::now();
      HWND h = OrvaFindDialog(IDD_FILTER_BUILDER);
      // After three seconds the condition counts as met, so the step runs anyway and a wrong text
      // shows up in the checks below instead of a script that hangs.
      return (h && condition(h)) || std::chrono::steady_clock::now() - *start > std::chrono::seconds(3);
    };
  };
  // Filled by the steps while the dialog is open and compared after it has closed, so a mismatch
  // does not stop the script halfway.
  std::string shownAfterNew, shownBack, copyName, copyInfo;
  CDialogScript script;
  script
    .Then(IDD_FILTER_BUILDER,
          [](HWND h) {
            const POINT pt = OrvaClientCenter(::GetDlgItem(h, IDC_FB_INFO));
            OrvaClick(pt.x, pt.y);
          })
    .Then(
      IDD_FILTER_BUILDER, [](HWND) { OrvaType("Tape hiss chain"); },
      within([](HWND h) { return ::GetFocus() == ::GetDlgItem(h, IDC_FB_INFO); }))
    .Then(
      IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDC_FB_NEW); },
      within([](HWND h) { return CDialogScript::GetText(h, IDC_FB_INFO) == "Tape hiss chain"; }))
    .Then(
      IDD_FILTER_BUILDER,
      [&](HWND h) {
        shownAfterNew = CDialogScript::GetText(h, IDC_FB_INFO);
        // Item 0 is the stored filter Range, where the text was typed. Switching away from the
        // new, empty filter and back is what shows that the text belongs to its filter.
        choose(h, 0);
        shownBack = CDialogScript::GetText(h, IDC_FB_INFO);
        // Copies Range. The new filter already has the name MyFilter 1, so the copy becomes
        // MyFilter 2.
        CDialogScript::Press(h, IDC_FB_COPY);
      },
      within([&](HWND h) { return combo(h) == "MyFilter 1"; }))
    .Then(
      IDD_FILTER_BUILDER,
      [&](HWND h) {
        copyName = combo(h);
        copyInfo = CDialogScript::GetText(h, IDC_FB_INFO);
        CDialogScript::Press(h, IDOK);
      },
      within([&](HWND h) { return combo(h) == "MyFilter 2"; }));
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  ASSERT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(shownAfterNew, "");
  EXPECT_EQ(shownBack, "Tape hiss chain");
  EXPECT_EQ(copyName, "MyFilter 2");
  EXPECT_EQ(copyInfo, "Tape hiss chain");

  CFilterBuilderDoc doc;
  EXPECT_EQ((std::vector<CString>{"LowPass", "Reverse"}), Names(StoredSteps(doc, "MyFilter 2")));
  CFilterBuilderDoc stored;
  ASSERT_TRUE(stored.LoadStore(GetFilterStorePath(), TRUE));
  stored.SelectFilterByName("Range");
  ASSERT_NE(stored.GetFilter(), nullptr);
  // The text was typed in but not confirmed on its own; leaving the filter and closing with OK
  // must have stored it with the original too.
  EXPECT_EQ(stored.GetFilter()->m_strDescription, CString("Tape hiss chain"));

  // MyFilter shows the current filter (the copy) with its description.
  std::string shownInMyFilter;
  CDialogScript run;
  run.Then(IDD_MYFILTER, [&](HWND h) {
    shownInMyFilter = CDialogScript::GetText(h, IDC_FB_INFO);
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  SendCommand(ID_RESTORE_MYFILTER);
  ASSERT_TRUE(run.Finished()) << run.Done();
  EXPECT_EQ(shownInMyFilter, "Tape hiss chain");
}

namespace {

// A choice in a page's combo box as the list sends it.
void ChooseInCombo(HWND hPage, int nId, int nIndex)
{
  // The message alone would change the list without telling the page, so the notification follows,
  // with the control's identifier and handle as the list sends them.
  HWND hCombo = ::GetDlgItem(hPage, nId);
  ::SendMessageA(hCombo, CB_SETCURSEL, WPARAM(nIndex), 0);
  ::SendMessageA(hPage, WM_COMMAND, MAKEWPARAM(nId, CBN_SELCHANGE), LPARAM(hCombo));
}

// A click on the right arrow of a page's horizontal scroll bar.
void ClickRightArrow(HWND hPage, int nId)
{
  RECT rc;
  ::GetWindowRect(::GetDlgItem(hPage, nId), &rc);
  // Takes the arrow as a square as wide as the bar is high, and clicks its middle: for a bar 16
  // pixels high that is 8 pixels in from the right end.
  OrvaClick(rc.right - (rc.bottom - rc.top) / 2, (rc.top + rc.bottom) / 2);
}

bool Shown(HWND hPage, int nId)
{
  // IsWindowVisible also looks at the parents, so this is true only while the page itself is
  // showing.
  return ::IsWindowVisible(::GetDlgItem(hPage, nId)) != 0;
}

}  // namespace

// The steps' pages answer their lists, scroll bars and spin buttons as the user works them.
TEST_F(FilterBuilderUiTest, StepPagesFollowTheirListsScrollBarsAndSpinButtons)
{
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 16, 22050, 22050, [](int f, int c) { return int(3000 * std::sin(f * 0.02 + c)); });
  ASSERT_NE(nullptr, StartOn(source));
  WriteStore({RUNTIME_CLASS(CFilterDeClick), RUNTIME_CLASS(CFilterDeHiss), RUNTIME_CLASS(CDeHumFilterItem),
              RUNTIME_CLASS(CFilterMono), RUNTIME_CLASS(CFilterResample)});
  // One entry for each step: the class by which the step is found on the canvas, the template of
  // the page that opens, and the work to do on that page.
  struct Page {
    const CRuntimeClass* pStep;
    int nTemplate;
    std::function<void(HWND)> work;
  };
  const std::vector<Page> pages = {
    {RUNTIME_CLASS(CFilterDeClick), IDD_FB_DECLICK,
     [](HWND h) {
       ChooseInCombo(h, 1254, 0);  // smoothing off: its bar goes
       EXPECT_FALSE(Shown(h, 1256));
       EXPECT_EQ("0", CDialogScript::GetText(h, 1255));
       ChooseInCombo(h, 1254, 3);
       EXPECT_TRUE(Shown(h, 1256));
       EXPECT_EQ("0.05", CDialogScript::GetText(h, 1255));
       ClickRightArrow(h, 1256);
       OrvaRunUntilIdle();
       // One arrow click moves one position: 0.05 sits at position 30, and 0.055 is the value at
       // 31.
       EXPECT_EQ("0.055", CDialogScript::GetText(h, 1255));
     }},
    {RUNTIME_CLASS(CFilterDeHiss), IDD_FB_DEHISS,
     [](HWND h) {
       ChooseInCombo(h, 1267, 4);  // very large: position 45
       EXPECT_EQ("8", CDialogScript::GetText(h, 1268));
       ClickRightArrow(h, 1269);
       OrvaRunUntilIdle();
       // Position 46, one past the preset's 45, has the value 8.5.
       EXPECT_EQ("8.5", CDialogScript::GetText(h, 1268));
     }},
    {RUNTIME_CLASS(CDeHumFilterItem), IDD_FB_DEHUM,
     [](HWND h) {
       int nLow = 0, nHigh = 0;
       ::SendDlgItemMessageA(h, 1360, UDM_GETRANGE32, WPARAM(&nLow), LPARAM(&nHigh));
       EXPECT_EQ(1, nLow);
       EXPECT_EQ(10000, nHigh);
     }},
    {RUNTIME_CLASS(CFilterMono), IDD_FB_MONO,
     [](HWND h) {
       EXPECT_EQ("50%", CDialogScript::GetText(h, 1306));
       ClickRightArrow(h, 1290);
       OrvaRunUntilIdle();
       // The two shares are tied together and add up to 100, so moving one to 51% takes the other
       // to 49%.
       EXPECT_EQ("51%", CDialogScript::GetText(h, 1306));
       EXPECT_EQ("49%", CDialogScript::GetText(h, 1307));
     }},
    {RUNTIME_CLASS(CFilterResample), IDD_FB_RESAMPLE,
     [](HWND h) {
       EXPECT_FALSE(Shown(h, 1294));
       ChooseInCombo(h, 1293, 8);  // Other: the rate's field comes, with the focus
       EXPECT_TRUE(Shown(h, 1294));
       EXPECT_EQ(::GetDlgItem(h, 1294), ::GetFocus());
       ChooseInCombo(h, 1293, 3);
       EXPECT_FALSE(Shown(h, 1294));
     }},
  };
  CDialogScript script;
  // Each condition copies the value nOpen has while the script is built, that is the template of
  // the page before it. It is 0 for the first page, which therefore does not wait.
  int nOpen = 0;  // the page whose sheet was opened last
  for (const Page& page : pages) {
    script
      .Then(
        IDD_FILTER_BUILDER,
        [&page](HWND h) {
          const POINT pt = ScreenPoint(h, Centre(h, StepIndex(h, page.pStep)));
          // The lambdas hold page by reference, which works because pages lives until the command
          // below has returned.
          OrvaDoubleClick(pt.x - 20, pt.y);
        },
        [nOpen] { return !nOpen || !OrvaFindDialog(nOpen); })
      .Then(page.nTemplate, [&page](HWND hPage) {
        // Adds the template number to failures inside work, as the same step code serves all five
        // pages.
        SCOPED_TRACE(page.nTemplate);
        page.work(hPage);
        // Cancel closes the sheet without taking over the values, so the pages do not alter the
        // stored chain.
        CDialogScript::Press(::GetAncestor(hPage, GA_ROOT), IDCANCEL);
      });
    nOpen = page.nTemplate;
  }
  // Waits for the last sheet to close, since OK must go to a builder that is taking input again.
  script.Then(
    IDD_FILTER_BUILDER, [](HWND h) { CDialogScript::Press(h, IDOK); },
    [nOpen] { return !OrvaFindDialog(nOpen); });
  SendCommand(ID_RESTORE_FILTER_BUILDER);
  EXPECT_TRUE(script.Finished()) << script.Done();
}
