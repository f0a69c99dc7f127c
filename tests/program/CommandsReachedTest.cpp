// Commands as a user reaches them: keys, shared menu letters, the Restore menu's entries, the
// register question, files named on the command line, one window per file, the Open dialog's Info.
#include "ProgramTestSupport.h"

#include "core/DetFile.h"
#include "platform/backends/FileAudio.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "platform/user/CommDlg.h"
#include "shell/ButtonBar.h"
#include "windows/ChartInfoDlg.h"
#include "windows/FileInfoDlg.h"
#include "windows/FilePrompts.h"

#include <csignal>

using namespace program_test;

namespace {

class CommandsReachedTest : public ProgramTest {
 protected:
  CWaveWnd* StartOnTwo(int nChannelsB = 1, int nFrames = 20000)
  {
    StartEmpty();
    WriteWav(Path("A.WAV"), 1, nFrames);
    WriteWav(Path("B.WAV"), nChannelsB, nFrames);
    a = Open(Path("A.WAV"));
    b = Open(Path("B.WAV"));
    if (!a || !b) return nullptr;
    Frame()->SetSourceWnd(a);
    ChooseCommand(ID_WINDOW_TILE_ROWS);
    ClickCaption(b);
    return b;
  }
  CWaveWnd* a = nullptr;
  CWaveWnd* b = nullptr;
};

// The Go to dialog's template.
const int kGoToDialog = 271;

TEST_F(CommandsReachedTest, GoToOpensItsDialogFromTheMenuAndTheKey)
{
  ASSERT_TRUE(StartOnTwo());
  int nState = ChooseCommand(ID_CHART_GO_TO);
  EXPECT_FALSE(nState & MF_GRAYED);
  EXPECT_EQ(DialogWatch::seen, std::vector<int>{kGoToDialog});
  // G on the active chart.
  CDialogScript script;
  script.Then(kGoToDialog, [](HWND hDlg) {
    CDialogScript::SetText(hDlg, 1116, "50%");
    CDialogScript::Press(hDlg, IDOK);
  });
  Keys({'G'});
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(b->GetCursor(), 10000);
}

// Go to m and a marker in time mode: the active window's marker frame as it stands, never read as
// milliseconds; a marker that does not exist keeps the dialog open without a message.
TEST_F(CommandsReachedTest, GoToAMarkerTakesTheActiveWindowsMarkerFrame)
{
  ASSERT_TRUE(StartOnTwo(2, 40000));
  ASSERT_EQ(Active(), b);
  Frame()->m_bTimeScaleSeconds = 1;
  a->SetMarker(5000, 100, 1, TRUE);
  a->SetMarker(6000, 0, 0, FALSE);
  b->SetMarker(31000, 100, 1, TRUE);  // B
  b->SetMarker(12345, 0, 0, FALSE);   // 1
  COrvaMessageBoxScript boxes;
  struct {
    std::vector<const char*> typed;
    int nCursor;
  } cases[] = {
    {{"mB"}, 31000},
    {{"m1"}, 12345},
    {{"mA", "mi", "m0", "m2", "m"}, -1},  // none of them set: the dialog stays until Cancel
  };
  for (auto& c : cases) {
    b->SetCursor(777, TRUE, FALSE, FALSE);
    CDialogScript script;
    for (const char* typed : c.typed)
      script.Then(kGoToDialog, [typed](HWND hDlg) {
        CDialogScript::SetText(hDlg, 1116, typed);
        CDialogScript::Press(hDlg, IDOK);
      });
    if (c.nCursor < 0) script.Then(kGoToDialog, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
    Keys({'G'});
    EXPECT_TRUE(script.Finished()) << c.typed[0];
    EXPECT_EQ(b->GetCursor(), c.nCursor < 0 ? 777 : c.nCursor) << c.typed[0];
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

TEST_F(CommandsReachedTest, GreyedCommandsCannotRunFromKeysOrDirectly)
{
  ASSERT_TRUE(StartOnTwo());
  uint64_t hashB = HashOf(Path("B.WAV"));
  COrvaMessageBoxScript boxes;
  // No block: Shift+Del (Cut) and a Cut sent as a menu would send it do nothing; an empty paste
  // buffer: Shift+Ins (Paste insert) does nothing and says nothing.
  OrvaInjectKey(VK_SHIFT, TRUE);
  Keys({VK_DELETE, VK_INSERT});
  OrvaInjectKey(VK_SHIFT, FALSE);
  Frame()->SendMessage(WM_COMMAND, ID_CHART_CUT, 0);
  Frame()->SendMessage(WM_COMMAND, ID_CHART_PASTE_INSERT, 0);
  Pump();
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  EXPECT_EQ(b->GetLength(), 20000);
}

TEST_F(CommandsReachedTest, TheRecentCommandsListOnlyCommandsThatRan)
{
  StartEmpty();
  // With no window Fade in is greyed; sent as its menu item would send it, the gate drops it.
  // (Menus and keys never send a greyed command; no key leads to Fade in.)
  COrvaMessageBoxScript boxes;
  Frame()->SendMessage(WM_COMMAND, 40034, 0);
  Pump();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  WriteWav(Path("A.WAV"), 1, 20000);
  CWaveWnd* pA = Open(Path("A.WAV"));
  ASSERT_TRUE(pA);
  auto recent = [&] {
    // The recent commands follow Info and a separator.
    std::vector<UINT> v;
    BOOL bListed = FALSE;
    for (auto [nID, nState] : ContextMenu(pA)) {
      if (bListed && !(nState & MF_SEPARATOR)) v.push_back(nID);
      if (nID == ID_CHART_INFO) bListed = TRUE;
    }
    return v;
  };
  EXPECT_EQ(recent(), std::vector<UINT>{});
  // Fade in chosen from the menu (its dialog cancelled) ran: it is listed.
  ChooseCommand(40034);
  EXPECT_EQ(DialogWatch::seen.size(), 1u);
  EXPECT_EQ(recent(), std::vector<UINT>{40034});
}

// Sends SIGTERM once a box holds the frame disabled.
HWND g_hTermFrame = nullptr;
BOOL g_bTermSent = FALSE;
void CALLBACK TerminateWhileABoxWaits(HWND, UINT, UINT_PTR nTimer, DWORD)
{
  if (g_bTermSent || !::IsWindow(g_hTermFrame) || ::IsWindowEnabled(g_hTermFrame)) return;
  g_bTermSent = TRUE;
  ::KillTimer(nullptr, nTimer);
  ::kill(::getpid(), SIGTERM);
}

TEST_F(CommandsReachedTest, TerminationWhileTheStartUpErrorBoxWaitsEndsCleanly)
{
  // A damaged file named on the command line: its error box waits for an answer when the signal
  // comes.
  std::ofstream(Path("BAD.WAV"), std::ios::binary) << std::string("RIFF\x10\0\0\0WAVEfmt junk", 20);
  std::filesystem::current_path(dir);
  g_bTermSent = FALSE;
  g_hTermFrame = nullptr;
  // The frame is the first top-level window made; the timer waits for it to be disabled.
  UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, [](HWND h, UINT m, UINT_PTR id, DWORD t) {
    if (!g_hTermFrame && AfxGetMainWnd()) g_hTermFrame = AfxGetMainWnd()->m_hWnd;
    TerminateWhileABoxWaits(h, m, id, t);
  });
  Start({"BAD.WAV"});
  ::KillTimer(nullptr, nTimer);
  EXPECT_TRUE(g_bTermSent);
  // The box ended, start-up finished, and the program's loop closed the frame; no temporary file is
  // left.
  EXPECT_EQ(app.Run(), 0);
  bStarted = FALSE;
  EXPECT_FALSE(::IsWindow(g_hTermFrame));
  EXPECT_EQ(app.GetMainFrame(), nullptr);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp", error))
    ADD_FAILURE() << entry.path();
  EXPECT_TRUE(std::filesystem::exists(Path("BAD.WAV")));
}

TEST_F(CommandsReachedTest, PlayAllFromTheMenuWithABlockPlaysTheWholeFile)
{
  ASSERT_TRUE(StartOnTwo());
  const std::string out = Path("played.wav");
  OrvaSetAudioBackend(std::make_shared<CFileAudio>(out, "", AudioPace::fast));
  DragBlock(b);
  ASSERT_TRUE(b->HasBlock());
  int nState = ChooseCommand(ID_PLAY_ALL, FALSE, FALSE);
  EXPECT_FALSE(nState & MF_GRAYED);
  for (int n = 0; n < 2000 && b->IsPlaying(); ++n) {
    ::Sleep(5);
    Pump();
  }
  EXPECT_FALSE(b->IsPlaying());
  OrvaSetAudioBackend(nullptr);
  EXPECT_EQ(DataOf(out).size(), size_t(20000 * 2));
}

TEST_F(CommandsReachedTest, ALetterSharedByTwoItemsMovesBetweenThemAndEnterRuns)
{
  ASSERT_TRUE(StartOnTwo());
  auto dialogsOf = [this](std::vector<UINT> keys) {
    DialogWatch::seen.clear();
    DialogWatch::hFrame = Frame()->m_hWnd;
    UINT_PTR nTimer = ::SetTimer(nullptr, 0, 5, &DialogWatch::Tick);
    Keys(keys, TRUE);
    ::KillTimer(nullptr, nTimer);
    return DialogWatch::seen;
  };
  // Toolbox: "Sc&ale" and "F&ade" share A. The menu opens on Scale; A moves to Fade, A again back
  // to Scale; Escape leaves without running either; Enter runs Scale (its dialog).
  EXPECT_TRUE(dialogsOf({'T', 'A', 'A', VK_ESCAPE, VK_ESCAPE}).empty());
  EXPECT_EQ(Frame()->GetActiveChart(), b);
  EXPECT_EQ(dialogsOf({'T', 'A', 'A', VK_RETURN}).size(), 1u);
}

TEST_F(CommandsReachedTest, RestoreMenuHoldsSuppressLeadVocal)
{
  ASSERT_TRUE(StartOnTwo(2));
  std::vector<int> path = PathOf(40114);
  ASSERT_EQ(path.size(), 2u);
  HMENU hBar = ::GetMenu(Frame()->m_hWnd);
  EXPECT_EQ(ItemText(hBar, path[0]), "Restore");
  EXPECT_EQ(ItemText(::GetSubMenu(hBar, path[0]), path[1]), "Suppress lead vocal");
  // The source A is mono: the command answers with its message or its dialog, never a change of A.
  uint64_t hashA = HashOf(Path("A.WAV"));
  COrvaMessageBoxScript boxes;
  int nState = ChooseMenu(path);
  EXPECT_FALSE(nState & MF_GRAYED);
  EXPECT_TRUE(!boxes.Boxes().empty() || !DialogWatch::seen.empty());
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
}

TEST_F(CommandsReachedTest, RegisterQuestionOnlyBeforeTheMarkedCommands)
{
  ASSERT_TRUE(StartOnTwo());
  Frame()->m_bPromptToRegister = TRUE;
  const char* question = "Do you want to register this file?";
  struct Case {
    UINT nID;
    bool bAsks;
  };
  const Case cases[] = {
    {40048, true},  {40050, true},  {40047, true},  {40093, true},  {40108, true},  {40013, false},
    {40016, false}, {40022, false}, {40075, false}, {40105, false}, {40056, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nID);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);
    Frame()->SetSourceWnd(a);
    ChooseCommand(c.nID);
    bool bAsked = false;
    for (const auto& box : boxes.Boxes()) bAsked |= box.text == question;
    EXPECT_EQ(bAsked, c.bAsks);
    for (CChartWnd* pChart : Frame()->GetCharts())
      if (pChart != a && pChart != b) pChart->SendMessage(WM_CLOSE);
    Pump();
  }
}

// ReTouch asks as DeClick does, once its detection and destination windows are there.
TEST_F(CommandsReachedTest, ReTouchAsksTheRegisterQuestionAsDeClickDoes)
{
  ASSERT_TRUE(StartOnTwo());
  Frame()->m_bPromptToRegister = TRUE;
  const char* question = "Do you want to register this file?";
  Frame()->SetSourceWnd(a);
  Frame()->SetDestinationWnd(b);
  {
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDNO);
    ChooseCommand(ID_RESTORE_DECLICK);  // names the default detection file after B
  }
  const std::string det = (const char*)Frame()->m_strDefaultDetName;
  ASSERT_FALSE(det.empty());
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(det.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    const std::vector<BYTE> flags(20000 / 8, 0);
    ASSERT_EQ(file.Write(flags.data(), int(flags.size())), int(flags.size()));
  }
  ASSERT_NE(Frame()->OpenFile(det.c_str(), TRUE), nullptr);
  ClickCaption(a);
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  ChooseCommand(ID_RESTORE_RETOUCH);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().front().text, question);
  EXPECT_FALSE(a->IsRegistered());
}

// A cursor at an exact millisecond reads the same in the info bar and in the Markers dialog.
TEST_F(CommandsReachedTest, TheInfoBarAndTheMarkersDialogShowOneTime)
{
  ASSERT_TRUE(StartOnTwo(2, 40000));
  CDialogScript script;
  script.Then(kGoToDialog, [](HWND hDlg) {
    CDialogScript::SetText(hDlg, 1116, "1.2");
    CDialogScript::Press(hDlg, IDOK);
  });
  Keys({'G'});
  ASSERT_TRUE(script.Finished());
  ASSERT_EQ(b->GetCursor(), 26460);  // 1.2 s at 22050 Hz
  ChooseCommand(ID_SET_REMOVE_MARKERS, FALSE, FALSE);
  HWND hMarkers = OrvaFindDialog(11061);
  ASSERT_NE(hMarkers, nullptr);
  EXPECT_EQ(CDialogScript::GetText(hMarkers, 1048), "1.200");
  ASSERT_NE(b->GetInfoBar(), nullptr);
  EXPECT_EQ(CDialogScript::GetText(b->GetInfoBar()->m_hWnd, 101), "1.200");
}

TEST_F(CommandsReachedTest, NewWindowTakesTheFormatOfAPastedStereoBuffer)
{
  ASSERT_TRUE(StartOnTwo(2));
  DragBlock(b);
  ASSERT_TRUE(b->HasBlock());
  ASSERT_FALSE(ChooseCommand(ID_CHART_COPY) & MF_GRAYED);
  ASSERT_FALSE(Frame()->IsPasteBufferEmpty());
  // File > New: an empty window of its own.
  int nBefore = int(Frame()->GetCharts().size());
  {
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(IDD_SAVE_CHILD, [](HWND hChild) {
      CDialogScript::SetText(::GetParent(hChild), edt1, "NEW.WAV");
      CDialogScript::Press(::GetParent(hChild), IDOK);
    });
    ChooseCommand(ID_FILE_NEW, FALSE, FALSE);
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(int(Frame()->GetCharts().size()), nBefore + 1);
  auto* pNew = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_TRUE(pNew && pNew != a && pNew != b);
  // Paste insert: the empty file takes the buffer's stereo header and the bar's L/R work on it.
  EXPECT_FALSE(ChooseCommand(ID_CHART_PASTE_INSERT) & MF_GRAYED);
  EXPECT_GT(pNew->GetLength(), 0);
  EXPECT_TRUE(pNew->IsStereo());
  HWND hLeft = ::GetDlgItem(Frame()->GetButtonBar()->m_hWnd, 110);
  POINT p = OrvaClientCenter(hLeft);
  OrvaClick(p.x, p.y);
  Pump();
  EXPECT_EQ(pNew->GetChannelView(), 1);
}

TEST_F(CommandsReachedTest, OneFileOneWindowWhateverItsName)
{
  StartEmpty();
  std::filesystem::create_directories(dir / "d");
  WriteWav(Path("d/SONG.WAV"), 1, 3000);
  ASSERT_TRUE(Open(Path("d/SONG.WAV")));
  COrvaMessageBoxScript boxes;
  Open(Path("d/../d/SONG.WAV"));
  int nWindows = 0;
  for (CChartWnd* pChart : Frame()->GetCharts()) nWindows += pChart->GetKind() == 'W';
  EXPECT_EQ(nWindows, 1);
}

TEST_F(CommandsReachedTest, ARecentFileDeletedSinceIsNamedAndNotCreated)
{
  ASSERT_TRUE(StartOnTwo());
  const std::string gone = Path("GONE.WAV");
  WriteWav(gone, 1, 20000);
  CWaveWnd* pGone = Open(gone);
  ASSERT_TRUE(pGone);
  pGone->SendMessage(WM_CLOSE);
  Pump();
  ASSERT_TRUE(std::filesystem::remove(gone));
  const uint64_t hashA = HashOf(Path("A.WAV")), hashB = HashOf(Path("B.WAV"));
  COrvaMessageBoxScript boxes;
  // The File menu lists the recent files once it has been opened.
  ChooseCommand(ID_FILE_EXIT, TRUE);
  std::vector<int> path;
  for (UINT nID = ID_FILE_MRU_FIRST; nID < ID_FILE_MRU_FIRST + 4 && path.empty(); ++nID) {
    std::vector<int> p = PathOf(nID);
    if (!p.empty() && ItemText(::GetSubMenu(::GetMenu(Frame()->m_hWnd), p[0]), p[1]) == gone) path = p;
  }
  ASSERT_FALSE(path.empty());
  ChooseMenu(path);
  EXPECT_FALSE(std::filesystem::exists(gone));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            gone + "\nFile not found.\nPlease verify the correct file name was given.");
  EXPECT_EQ(Frame()->GetCharts().size(), 2u);
  EXPECT_EQ(HashOf(Path("A.WAV")), hashA);
  EXPECT_EQ(HashOf(Path("B.WAV")), hashB);
}

TEST_F(CommandsReachedTest, RelativeNameOnTheCommandLineIsTakenFromTheStartFolder)
{
  // A first run in another folder leaves that folder in the automatic group.
  std::filesystem::create_directories(dir / "other");
  std::filesystem::create_directories(dir / "songs");
  std::filesystem::current_path(dir / "other");
  ASSERT_TRUE(Start());
  Frame()->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  app.m_pMainWnd = nullptr;
  app.ExitInstance();
  OrvaRunUntilIdle();
  DropQuit();
  WriteWav(Path("songs/SONG.WAV"), 1, 3000);
  std::filesystem::current_path(dir / "songs");
  COrvaMessageBoxScript boxes;
  ASSERT_TRUE(Start({"SONG.WAV"}));
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  CChartWnd* pChart = Frame()->GetActiveChart();
  ASSERT_TRUE(pChart);
  EXPECT_EQ(std::string(pChart->GetPathName()), (dir / "songs/SONG.WAV").string());
}

}  // namespace

namespace {

TEST_F(CommandsReachedTest, OpenDialogInfoShowsTheNamedFile)
{
  ASSERT_TRUE(StartOnTwo(2));
  std::string shown;
  CDialogScript script;
  script
    .Then(IDD_OPEN_BUTTONS,
          [](HWND hButtons) {
            CDialogScript::SetText(::GetParent(hButtons), edt1, "B.WAV");
            CDialogScript::Press(hButtons, IDC_OPEN_INFO);
          })
    .Then(IDD_FILE_INFO,
          [&shown](HWND hDlg) {
            shown = CDialogScript::GetText(hDlg, IDC_FILE_INFO_NAME);
            ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
          })
    .Then(IDD_OPEN_BUTTONS, [](HWND hButtons) { CDialogScript::Press(::GetParent(hButtons), IDCANCEL); });
  ChooseCommand(ID_FILE_OPEN, FALSE, FALSE);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(shown, Path("B.WAV"));
}

}  // namespace
