// Toolbox > Direct X over the source window's file: the list of plug-ins, the generated page, the run
// into the destination and its history record; a cancelled run or no plug-ins leave everything as it was.
#include "tests/shell/ShellTestSupport.h"

#include "dialogs/DialogCommands.h"
#include "dialogs/plugins/DirectXListDlg.h"
#include "dialogs/plugins/DirectXPlugInDlg.h"
#include "dialogs/plugins/PlugInRunner.h"
#include "platform/backends/AudioBackend.h"
#include "platform/plugins/PlugIns.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/Controls.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/InfoFile.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <cmath>
#include <cstring>

namespace {

// The links in the test folder point at these five libraries, so the expected list of plug-ins
// does not depend on what else is installed in /usr/lib/ladspa. The noise library is linked too,
// although it adds no line to the list that the first test expects.
const char* const kSdkLibraries[] = {"amp.so", "delay.so", "filter.so", "noise.so", "sine.so"};

// Holds LADSPA_PATH for one scope. The destructor removes the variable instead of putting an
// earlier value back, so these objects are not for nesting: the end of an inner one would leave
// the outer scope without its path.
class ScopedLadspaPath {
 public:
  explicit ScopedLadspaPath(const std::string& path) { ::setenv("LADSPA_PATH", path.c_str(), 1); }
  ~ScopedLadspaPath() { ::unsetenv("LADSPA_PATH"); }
};

std::vector<int16_t> Samples(const std::string& path)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<int16_t> samples(data.size() / 2);
  // The low byte comes first in a WAV file. The bytes FE FF join to 65534, which the cast to
  // int16_t turns into -2. An odd byte at the end of the data is dropped by the division above.
  for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t(data[2 * i] | (data[2 * i + 1] << 8));
  return samples;
}

std::vector<std::string> ListLines(HWND hDlg)
{
  std::vector<std::string> lines;
  int n = int(::SendDlgItemMessageA(hDlg, IDC_PLUGIN_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; i++) {
    // LB_GETTEXT takes no buffer size, so this buffer has to be longer than the longest plug-in
    // name in the list.
    char text[512] = "";
    ::SendDlgItemMessageA(hDlg, IDC_PLUGIN_LIST, LB_GETTEXT, i, (LPARAM)text);
    lines.push_back(text);
  }
  return lines;
}

// Picks the line of a name in the list dialog and double-clicks it.
void Choose(HWND hDlg, const std::string& name)
{
  std::vector<std::string> lines = ListLines(hDlg);
  auto it = std::find(lines.begin(), lines.end(), name);
  // ASSERT leaves this helper but not the test, so a missing name is reported and no double click
  // is sent. The notification further down is sent by hand because LB_SETCURSEL moves the
  // selection without telling the dialog.
  ASSERT_NE(it, lines.end()) << name;
  ::SendDlgItemMessageA(hDlg, IDC_PLUGIN_LIST, LB_SETCURSEL, WPARAM(it - lines.begin()), 0);
  ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_LIST, LBN_DBLCLK),
                 (LPARAM)::GetDlgItem(hDlg, IDC_PLUGIN_LIST));
}

// Fixture for the runs through the frame window. A test sets LADSPA_PATH itself, calls OpenPair,
// prepares its dialog script and its message box answers, and then calls Command. Tests that call
// DirectXProcess directly skip OpenPair and use the fixture for its folder and file helpers.
class PlugInHostTest : public ShellTest {
 protected:
  void SetUp() override
  {
    // The base class goes first, because app and dir are used right below.
    ShellTest::SetUp();
    app.AddCommandTarget(GetDialogCommands());
    sdk = dir / "sdk";
    std::filesystem::create_directories(sdk);
    // create_symlink throws when the link is there already, so this needs a folder that is new for
    // the test.
    for (const char* name : kSdkLibraries)
      std::filesystem::create_symlink(std::filesystem::path("/usr/lib/ladspa") / name, sdk / name);
  }

  // A 16-bit source and an existing destination of one tree (information files, no tree file yet),
  // open and marked.
  void OpenPair(int channels, int frames = 6000)
  {
    source = Path("TAPE__00.WAV");
    destination = Path("TAPE__01.WAV");
    // The low bit is set in each sample, so halving always lands between two integers and the
    // rounding is put to the test. The peak of 30001 also makes a gain of 3 clip. The two channels
    // get different frequencies, so swapped channels would show.
    WriteWav(source, channels, 16, 22050, frames,
             [](int f, int c) { return int(std::lround(std::sin(f * (c ? 0.031 : 0.017)) * 30001)) | 1; });
    // Ten mono frames of a constant make the old destination easy to tell from the result of a
    // run, by its size as well as its content.
    WriteWav(destination, 1, 16, 22050, 10, [](int, int) { return 7; });
    for (const std::string& path : {source, destination}) {
      CInfoFile info;
      info.InitFromWave(path.c_str());
      // The destination names the source as its origin, which ties the two files into one tree.
      if (path == destination) info.SetText(INFO_SOURCE, source.c_str());
      CString strInfo;
      // A failed ASSERT here or below ends OpenPair and not its caller. That is why callers check
      // HasFatalFailure right after the call.
      ASSERT_TRUE(MakeInfoFileName(path.c_str(), strInfo));
      ASSERT_TRUE(info.Write(strInfo));
    }
    ASSERT_TRUE(Start({source}));
    Frame()->OpenFile(destination.c_str(), FALSE);
    // Pending messages are worked off before the windows are looked up by path.
    OrvaRunUntilIdle();
    auto* pSource = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(source.c_str()));
    auto* pDestination = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(destination.c_str()));
    // The cast gives null for a window that was not found as well as for one of another class, so
    // this check covers both.
    ASSERT_TRUE(pSource && pDestination);
    Frame()->SetSourceWnd(pSource);
    Frame()->SetDestinationWnd(pDestination);
  }

  void Command()
  {
    // SendMessage returns after the command has been handled, dialogs included. Whatever answers
    // those dialogs and message boxes must therefore be set up before Command is called.
    Frame()->SendMessage(WM_COMMAND, 40107, 0);
    OrvaRunUntilIdle();
  }

  // The process record of the destination's information file.
  std::string DestinationHistory()
  {
    CString strInfo;
    MakeInfoFileName(destination.c_str(), strInfo);
    CInfoFile info;
    // A record that cannot be read gives an empty string, so the caller's comparison fails and
    // shows it. Otherwise the text is the process type, a blank and the description, as in "23
    // Plug-In: Mono Amplifier."
    if (info.Read(strInfo) != InfoReadResult::Ok) return "";
    return std::to_string(info.GetProcessType()) + " " + std::string((LPCSTR)info.DescribeProcessing());
  }

  // The name is fixed and matches the destination that OpenPair sets, not one that a test chooses
  // itself.
  std::string DestinationInfo() { return (dir / "TAPE__01.INF").string(); }

  std::filesystem::path sdk;
  std::string source, destination;
};

}  // namespace

// Follows one run from the menu command to the files: list dialog, page, overwrite question, new
// samples, history record and active window.
TEST_F(PlugInHostTest, MonoAmplifierAtHalfGainHalvesEverySampleAndIsRecorded)
{
  ScopedLadspaPath path(sdk.string());
  OpenPair(1);
  ASSERT_FALSE(HasFatalFailure());
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);  // overwrite the destination
  std::vector<std::string> lines;
  std::string caption, group;
  CDialogScript script;
  // The steps answer the dialogs in this order. They store what they see in the locals above,
  // since the dialogs are gone by the time Command returns.
  script
    .Then(IDD_DIRECTX_LIST,
          [&](HWND hDlg) {
            lines = ListLines(hDlg);
            Choose(hDlg, "Mono Amplifier");
          })
    .Then(IDD_DIRECTX_PLUGIN, [&](HWND hDlg) {
      char text[256] = "";
      ::GetWindowTextA(hDlg, text, sizeof text);
      caption = text;
      group = CDialogScript::GetText(hDlg, IDC_PLUGIN_GROUP);
      // A row of the page takes four control ids, with the edit at offset 1 and the slider at
      // offset 2. This is the edit of the first row.
      CDialogScript::SetText(hDlg, IDC_PLUGIN_FIRST_CONTROL + 1, "0.5");
      CDialogScript::Press(hDlg, IDOK);
    });
  Command();
  EXPECT_TRUE(script.Finished());
  // The whole list is compared, so an extra line fails as well. The lines follow the order of the
  // library names, and a stereo plug-in has no place here because the source is mono.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Mono Amplifier", "Simple Delay Line", "Simple Low Pass Filter",
                                      "Simple High Pass Filter", "Sine Oscillator (Freq:audio, Amp:control)",
                                      "Sine Oscillator (Freq:control, Amp:audio)"}));
  EXPECT_EQ(caption, "Mono Amplifier");
  EXPECT_EQ(group, "Mono Amplifier");
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
  EXPECT_EQ(boxes.LastText(), "File already exists. Overwrite?\n" + destination);

  std::vector<int16_t> in = Samples(source), out = Samples(destination);
  // The destination takes the length of the source; its own ten frames are gone.
  ASSERT_EQ(out.size(), in.size());
  int nWorst = 0;
  // Doubling the output keeps the comparison in integers. For an input of 101 the half is 50.5, so
  // 50 or 51 is written, and doubled that is 100 or 102, off by 1.
  for (size_t i = 0; i < in.size(); i++) nWorst = std::max(nWorst, std::abs(out[i] * 2 - in[i]));
  EXPECT_LE(nWorst, 2);  // within one step of the halved value
  EXPECT_EQ(DestinationHistory(), "23 Plug-In: Mono Amplifier.");
  EXPECT_EQ(Frame()->GetActiveChart(), Frame()->FindChildByPath(destination.c_str()));
  // The window has to show the new file: it was opened with 10 frames and now has 6000.
  EXPECT_EQ(Frame()->GetActiveChart()->GetLength(), int(in.size()));
}

TEST_F(PlugInHostTest, IdentityLatencyAndTwinsGiveTheSourceBackAligned)
{
  // cmt's identity, our delay that reports its latency, and the twin registered last (x3).
  struct Case {
    // The folder becomes LADSPA_PATH for this case alone, and the name is the line chosen in the
    // list.
    std::string folder, name;
    int nFactor;
    // Number of "Test Twin" lines expected in the list; 0 skips that check.
    int nTwinLines;
  } cases[] = {
    {"/usr/lib/ladspa", "Identity (Audio)", 1, 0},
    {ORVA_TEST_LADSPA_DIR, "Test Delay", 1, 2},
    {ORVA_TEST_LADSPA_DIR, "Test Twin", 3, 2},
  };
  // The windows are opened once and serve the three runs, so each later run overwrites the result
  // of the one before.
  OpenPair(1, 3000);
  ASSERT_FALSE(HasFatalFailure());
  for (const Case& c : cases) {
    ScopedLadspaPath path(c.folder);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDYES);
    std::vector<std::string> lines;
    CDialogScript script;
    script
      .Then(IDD_DIRECTX_LIST,
            [&](HWND hDlg) {
              lines = ListLines(hDlg);
              // For the twins Choose takes the first of two equal lines, yet the result must be
              // tripled. The tripling shows that the twin registered last is the one that ran.
              Choose(hDlg, c.name);
            })
      .Then(IDD_DIRECTX_PLUGIN, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    Command();
    EXPECT_TRUE(script.Finished()) << c.name;
    if (c.nTwinLines) {
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Test Twin"), c.nTwinLines);
    }
    std::vector<int16_t> in = Samples(source), out = Samples(destination);
    // A plug-in with latency delivers its samples late. The host must drop the silence in front
    // and still fetch the tail, or the sizes or the samples would differ from the source.
    ASSERT_EQ(out.size(), in.size()) << c.name;
    std::vector<int16_t> want = in;
    // The product is an int, so it cannot wrap before the clamp: 30001 x 3 is 90003 and becomes
    // 32767. The factors are whole numbers, so the comparison below needs no tolerance.
    for (int16_t& s : want) s = int16_t(std::clamp(s * c.nFactor, -32768, 32767));
    EXPECT_EQ(out, want) << c.name;
    // The next run goes to the same destination, marked again.
    Frame()->SetDestinationWnd(dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(destination.c_str())));
    Frame()->SetSourceWnd(dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(source.c_str())));
  }
}

TEST_F(PlugInHostTest, CancelledOrFailedRunLeavesTheDestinationAsItWas)
{
  ScopedLadspaPath path(ORVA_TEST_LADSPA_DIR);
  source = Path("song.wav");
  destination = Path("out.wav");
  // The source is long enough for at least three progress reports, which the cancelled run needs.
  // The values stay between -10000 and 9999.
  WriteWav(source, 2, 16, 22050, 50000, [](int f, int c) { return (f * 37 + c * 1000) % 20000 - 10000; });
  WriteWav(destination, 1, 16, 22050, 10, [](int, int) { return 7; });
  const std::vector<uint8_t> before = ReadBytes(destination);
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(2);
  auto it =
    std::find_if(list.begin(), list.end(), [](const OrvaPlugInInfo& i) { return i.strName == "Test Gain"; });
  ASSERT_NE(it, list.end());
  // The instance is bound to a sample rate and a channel count, which here match the source file.
  std::unique_ptr<COrvaPlugIn> pGain = COrvaPlugIn::Create(*it, 22050, 2);
  ASSERT_TRUE(pGain);

  // Cancelled on the third report: nothing of the run is left.
  int nReports = 0;
  // A result other than 0 stops the run. The counter is raised first, so the calls return 0, 0 and
  // 1.
  auto cancel = [](double, void* p) { return int(++*static_cast<int*>(p) >= 3); };
  EXPECT_EQ(DirectXProcess(pGain.get(), source.c_str(), destination.c_str(), cancel, &nReports, -1, -1), 0);
  // Exactly three reports also means that the callback is not called again after it has cancelled.
  EXPECT_EQ(nReports, 3);
  // A source that cannot be read (the file's message is shown), and a plug-in made for other channels.
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDOK);
  EXPECT_EQ(
    DirectXProcess(pGain.get(), Path("missing.wav").c_str(), destination.c_str(), nullptr, nullptr, -1, -1),
    0);
  std::unique_ptr<COrvaPlugIn> pMono = COrvaPlugIn::Create(*it, 22050, 1);
  EXPECT_EQ(DirectXProcess(pMono.get(), source.c_str(), destination.c_str(), nullptr, nullptr, -1, -1), 0);
  // One comparison covers the three runs above: the cancelled one, the one without a source and
  // the one with the wrong channel count.
  EXPECT_EQ(ReadBytes(destination), before);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  // A directory iterator gives no particular order, so the names are sorted before they are
  // compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"out.wav", "song.wav"}));

  // A range (as the preview runs it): frames 0 .. rate x time, with the fractions rising to 1.
  std::vector<double> fractions;
  // Returning 0 lets the run go on.
  auto record = [](double d, void* p) {
    static_cast<std::vector<double>*>(p)->push_back(d);
    return 0;
  };
  // The last two arguments are the first frame and the end of the range; -1, -1 elsewhere in this
  // file means the whole source. The instance is the one that was cancelled before, so it must be
  // fit for another run.
  EXPECT_EQ(DirectXProcess(pGain.get(), source.c_str(), destination.c_str(), record, &fractions, 0, 22050),
            1);
  std::vector<uint8_t> in = DataOf(source), out = DataOf(destination);
  // 22050 frames of two channels with two bytes each make 88200 bytes.
  ASSERT_EQ(out.size(), 22050u * 4);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));  // the gain's default is 1
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was
  // reported.
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(PlugInHostTest, FailuresAndEmptyListsEndQuietlyOrWithTheMessage)
{
  OpenPair(1, 500);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<uint8_t> before = ReadBytes(destination);
  // The information file is compared too, because a history record for a run that never took place
  // would change it and leave the samples alone.
  const std::vector<uint8_t> infoBefore = ReadBytes(DestinationInfo());
  {
    // No plug-in at all: no dialog, no message, nothing written.
    ScopedLadspaPath path("");
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    // This step is not meant to run. Should the dialog appear after all, Cancel closes it and
    // Done() counts it, so the test fails instead of waiting.
    script.Then(IDD_DIRECTX_LIST, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    Command();
    EXPECT_EQ(script.Done(), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  {
    // A plug-in that cannot be made.
    ScopedLadspaPath path(ORVA_TEST_LADSPA_DIR);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDOK);
    CDialogScript script;
    // The plug-in is listed although it cannot be made. The failure comes after the choice and
    // before the page, for which the script has no step.
    script.Then(IDD_DIRECTX_LIST, [](HWND hDlg) { Choose(hDlg, "Test Fails"); });
    Command();
    EXPECT_TRUE(script.Finished());
    // A single box also means that the overwrite question was not asked.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText(), "Cannot run selected plug-in.");
  }
  EXPECT_EQ(ReadBytes(destination), before);
  EXPECT_EQ(ReadBytes(DestinationInfo()), infoBefore);
}

TEST_F(PlugInHostTest, PageFollowsTheHintsAndThePreviewTimeSteps)
{
  ScopedLadspaPath path(sdk.string());
  OpenPair(1, 500);
  ASSERT_FALSE(HasFatalFailure());
  std::string cutoff, help;
  std::vector<std::string> times;
  CDialogScript script;
  script.Then(IDD_DIRECTX_LIST, [](HWND hDlg) { Choose(hDlg, "Simple Low Pass Filter"); })
    .Then(IDD_DIRECTX_PLUGIN, [&](HWND hDlg) {
      OrvaSaveScreen((::testing::TempDir() + "plugin_lpf.png").c_str());
      // Above the top of 0 .. rate/2: brought down when the edit is left.
      HWND hEdit = ::GetDlgItem(hDlg, IDC_PLUGIN_FIRST_CONTROL + 1);
      ::SetFocus(hEdit);
      // The text is set while the edit has the focus, so moving the focus to the preview time
      // makes the page check it. The source runs at 22050 Hz, so 30000 has to come down to 11025.
      CDialogScript::SetText(hDlg, IDC_PLUGIN_FIRST_CONTROL + 1, "30000");
      ::SetFocus(::GetDlgItem(hDlg, IDC_PREVIEW_TIME));
      cutoff = CDialogScript::GetText(hDlg, IDC_PLUGIN_FIRST_CONTROL + 1);
      // The slider at its top reads the same.
      EXPECT_EQ(::SendDlgItemMessageA(hDlg, IDC_PLUGIN_FIRST_CONTROL + 2, TBM_GETPOS, 0, 0), 1000);
      times.push_back(CDialogScript::GetText(hDlg, IDC_PREVIEW_TIME));
      CDialogScript::SetText(hDlg, IDC_PREVIEW_TIME, "0.7");
      // The notification is built by hand in the form an up-down control sends before it moves. A
      // negative iDelta lowers the time here: 0.7 less one step of 0.5 would be 0.2, and the lower
      // limit makes it 0.5.
      NMUPDOWN nm{};
      nm.hdr.hwndFrom = ::GetDlgItem(hDlg, IDC_PREVIEW_TIME_SPIN);
      nm.hdr.idFrom = IDC_PREVIEW_TIME_SPIN;
      nm.hdr.code = UDN_DELTAPOS;
      nm.iDelta = -1;
      ::SendMessageA(hDlg, WM_NOTIFY, IDC_PREVIEW_TIME_SPIN, (LPARAM)&nm);
      times.push_back(CDialogScript::GetText(hDlg, IDC_PREVIEW_TIME));
      CDialogScript::SetText(hDlg, IDC_PREVIEW_TIME, "5.0");
      // The same structure is used again with the direction turned round: 5.0 goes up to 5.5.
      nm.iDelta = 1;
      ::SendMessageA(hDlg, WM_NOTIFY, IDC_PREVIEW_TIME_SPIN, (LPARAM)&nm);
      times.push_back(CDialogScript::GetText(hDlg, IDC_PREVIEW_TIME));
      // Help has no file to show; Preview plays a temporary file and deletes it.
      ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_HELP, BN_CLICKED), 0);
      ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PLUGIN_PREVIEW, BN_CLICKED), 0);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  // Counts the files in the temporary folder whose names begin with "dis". The numbers before and
  // after are compared, so files that were there already do no harm.
  auto previews = [] {
    int n = 0;
    char folder[MAX_PATH] = "";
    ::GetTempPathA(sizeof folder, folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().rfind("dis", 0) == 0) n++;
    return n;
  };
  const int nPreviews = previews();
  COrvaMessageBoxScript boxes;
  // This one answer is for the Help message; the count below shows that the preview brought up no
  // box of its own.
  boxes.Answer(IDOK);
  Command();
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(cutoff, "11025");
  EXPECT_EQ(times, (std::vector<std::string>{"5.0", "0.5", "5.5"}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "No help available.");
  EXPECT_EQ(previews(), nPreviews);
  EXPECT_EQ(ReadBytes(destination).size(), 44u + 20);  // Cancel: untouched
}

TEST(PlugInHost, PreviewTimeStepsAndRecordNames)
{
  // One unit of nDelta moves the time by 0.5 s and the result is not below 0.5. From 5.04 a step
  // up gives 5.54 and ends at 5.5, a step down gives 4.54 and ends at 4.6: the tenth is rounded
  // back towards the start.
  struct Case {
    double dTime;
    int nDelta;
    double dWant;
  } cases[] = {{5.0, 1, 5.5},  {5.0, -1, 4.5},  {0.7, -1, 0.5},
               {5.04, 1, 5.5}, {5.04, -1, 4.6}, {1.0, -2, 0.5}};
  for (const Case& c : cases)
    EXPECT_NEAR(CDirectXPlugInDlg::StepPreviewTime(c.dTime, c.nDelta), c.dWant, 1e-9)
      << c.dTime << " " << c.nDelta;

  // A name longer than the record is cut to 255 bytes and terminated; the history describes it.
  std::string longName(300, 'n');
  BYTE record[PLUGIN_RECORD_SIZE];
  // The fill is not zero, so the terminator found at byte 255 must have been written by
  // MakePlugInRecord.
  std::memset(record, 0xFF, sizeof record);
  MakePlugInRecord(longName.c_str(), record);
  EXPECT_EQ(record[254], 'n');
  EXPECT_EQ(record[255], 0);
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(HISTORY_DIRECTX));
  pItem->Load(record);
  CString strText;
  pItem->Describe(strText);
  EXPECT_EQ(std::string((LPCSTR)strText), "Plug-In: " + longName.substr(0, 255) + ".");
  // 255 bytes of name and the terminator.
  EXPECT_EQ(pItem->GetSize(), 256);
}

TEST_F(PlugInHostTest, LargerPageGrowsTheDialogAndMovesTheButtonsBelowIt)
{
  ScopedLadspaPath path("/usr/lib/ladspa");
  OpenPair(1, 500);
  ASSERT_FALSE(HasFatalFailure());
  // The rectangles are copied out while the dialog exists and compared after it has closed.
  RECT group{}, lastEdit{}, process{}, cancel{}, preview{}, destinationText{};
  CDialogScript script;
  script.Then(IDD_DIRECTX_LIST, [](HWND hDlg) { Choose(hDlg, "VCF 303"); })
    .Then(IDD_DIRECTX_PLUGIN, [&](HWND hDlg) {
      OrvaSaveScreen((::testing::TempDir() + "plugin_vcf303.png").c_str());
      // GetWindowRect gives screen coordinates, so the rectangles of different controls can be
      // compared directly.
      auto rect = [hDlg](int nID) {
        RECT rc{};
        ::GetWindowRect(::GetDlgItem(hDlg, nID), &rc);
        return rc;
      };
      group = rect(IDC_PLUGIN_GROUP);
      // Row index 4, four ids to a row, offset 1 for the edit: the edit of the fifth row is at
      // offset 17.
      lastEdit = rect(IDC_PLUGIN_FIRST_CONTROL + 4 * 4 + 1);
      process = rect(IDOK);
      cancel = rect(IDCANCEL);
      preview = rect(IDC_PLUGIN_PREVIEW);
      destinationText = rect(IDC_PLUGIN_DESTINATION);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  Command();
  EXPECT_TRUE(script.Finished());
  // A control that does not exist would leave the rectangle empty, so this proves that there is a
  // fifth row.
  EXPECT_GT(lastEdit.bottom, lastEdit.top);
  EXPECT_LE(lastEdit.bottom, group.bottom);  // the fifth row is inside the grown group box
  EXPECT_GT(process.top, group.bottom);
  // The sums are twice the centres, which avoids halving. A difference of 1 is half a pixel, as
  // happens when one width is odd and the other even.
  EXPECT_LE(std::abs((process.left + process.right) - (group.left + group.right)), 1);
  EXPECT_EQ(cancel.right, group.right);
  EXPECT_EQ(preview.right, group.right);
  EXPECT_LT(destinationText.right, preview.left);
}

TEST_F(PlugInHostTest, EightAndSixteenBitSamplesComeBackScaledAndClipped)
{
  ScopedLadspaPath path(ORVA_TEST_LADSPA_DIR);
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(2);
  auto it =
    std::find_if(list.begin(), list.end(), [](const OrvaPlugInInfo& i) { return i.strName == "Test Gain"; });
  ASSERT_NE(it, list.end());
  struct Case {
    int nBits;
    float fGain;
  } cases[] = {{8, 1}, {8, 0.5f}, {8, 4}, {16, 1}, {16, 0.5f}, {16, 4}};
  for (const Case& c : cases) {
    source = Path("in.wav");
    destination = Path("out.wav");
    // Enough frames for both formats: 8-bit values repeat after 256 frames, and 3000 steps of 23
    // pass through more than the 65536 values of 16 bits.
    const int nFrames = 3000;
    // Every 8-bit value, and 16-bit values across the range with odd ones.
    WriteWav(source, 2, c.nBits, 8000, nFrames, [&](int f, int ch) {
      return c.nBits == 8 ? (f + ch * 7) % 256 : ((f * 23 + ch * 5) % 65536) - 32768;
    });
    auto pGain = COrvaPlugIn::Create(*it, 8000, 2);
    ASSERT_TRUE(pGain);
    // The gain is set on a new instance before the run, so no case inherits the value of the one
    // before.
    pGain->SetControl(0, c.fGain);
    ASSERT_EQ(DirectXProcess(pGain.get(), source.c_str(), destination.c_str(), nullptr, nullptr, -1, -1), 1);
    std::vector<uint8_t> in = DataOf(source), out = DataOf(destination);
    ASSERT_EQ(out.size(), in.size());
    // The same header: format and sizes.
    std::vector<uint8_t> head = ReadBytes(destination), sourceHead = ReadBytes(source);
    head.resize(44), sourceHead.resize(44);
    EXPECT_EQ(head, sourceHead);
    int nWorst = 0;
    for (size_t i = 0; i < in.size(); i += c.nBits / 8) {
      // 8-bit samples are unsigned with silence at 128. A byte of 200 is 72; a gain of 4 makes it
      // 288, which is clipped to 127 and stored as 255.
      double v = c.nBits == 8 ? in[i] - 128 : int16_t(in[i] | (in[i + 1] << 8));
      int got = c.nBits == 8 ? out[i] - 128 : int16_t(out[i] | (out[i + 1] << 8));
      const double dTop = c.nBits == 8 ? 127 : 32767, dBottom = c.nBits == 8 ? -128 : -32768;
      double want = std::clamp(v * c.fGain, dBottom, dTop);
      // Rounding the difference up makes a fraction count as a whole step: 1 against 1.5 counts as
      // 1, while a difference of 1.2 would count as 2 and fail. At gain 1 nothing but exact
      // equality passes.
      nWorst = std::max(nWorst, int(std::ceil(std::abs(got - want))));
    }
    EXPECT_LE(nWorst, c.fGain == 1 ? 0 : 1) << c.nBits << " bits, gain " << c.fGain;
  }
}

// Preview with 0.1 s at 22050 Hz: the plug-in runs over the first 2205 frames of the source into a
// temporary file, which is played (every sample halved by the amplifier at 0.5) and deleted; the
// destination stays as it was.
TEST_F(PlugInHostTest, PreviewPlaysTheFirstSecondsThroughThePlugIn)
{
  ScopedLadspaPath path(sdk.string());
  OpenPair(1);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<uint8_t> before = ReadBytes(destination);
  const std::string played = Path("played.wav");
  // Playback goes into a file, so the test can read back what would have been heard. The backend
  // must be in place before the command starts the preview.
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  CDialogScript script;
  script.Then(IDD_DIRECTX_LIST, [](HWND hDlg) { Choose(hDlg, "Mono Amplifier"); })
    .Then(IDD_DIRECTX_PLUGIN,
          [&](HWND hDlg) {
            CDialogScript::SetText(hDlg, IDC_PLUGIN_FIRST_CONTROL + 1, "0.5");
            CDialogScript::SetText(hDlg, IDC_PREVIEW_TIME, "0.1");
            // Preview does not end the command; the script has a second step for the same page,
            // which cancels it.
            CDialogScript::Press(hDlg, IDC_PLUGIN_PREVIEW);
          })
    .Then(IDD_DIRECTX_PLUGIN, [](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_PREVIEW_TIME, "5.0");
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  Command();
  // The backend is taken away before the file it wrote is read.
  OrvaSetAudioBackend(nullptr);
  EXPECT_TRUE(script.Finished());
  const std::vector<int16_t> in = Samples(source), out = Samples(played);
  // One channel, so 2205 frames are 2205 samples.
  ASSERT_EQ(out.size(), 2205u);
  int nWorst = 0;
  for (size_t i = 0; i < out.size(); i++) nWorst = std::max(nWorst, std::abs(out[i] * 2 - in[i]));
  EXPECT_LE(nWorst, 2);
  EXPECT_TRUE(ReadBytes(destination) == before);
  char folder[MAX_PATH] = "";
  ::GetTempPathA(sizeof folder, folder);
  // No such file may be left at all here, which is stricter than comparing counts before and
  // after.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("dis", 0), 0u) << entry.path();
}
