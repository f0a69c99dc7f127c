// The main frame's file opening: dropped files, damaged files, the reopen rules, the recent files and
// the File menu that lists them, the processing source and destination marks.
#include "ShellTestSupport.h"

#include "platform/afxwin/Menu.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "windows/WaveWnd.h"

namespace {

// What OpenFile saves and must always put back.
struct SavedFrameState {
  // The constructor copies these three values at once, so a SavedFrameState is built directly
  // before the OpenFile call under test and after settings that the test changes itself.
  BOOL bAutoStrip;
  WORD wSync;
  INT_PTR nToken;
  explicit SavedFrameState(CMainFrame* p)
      : bAutoStrip(p->m_bAutoStrip), wSync(p->m_wSyncFlags), nToken(p->GetRedrawToken())
  {
  }
  // Compares the frame with the copy by three separate EXPECTs, so one value that was not put back
  // does not hide the other two.
  void Expect(CMainFrame* p) const
  {
    EXPECT_EQ(p->m_bAutoStrip, bAutoStrip);
    EXPECT_EQ(p->m_wSyncFlags, wSync);
    EXPECT_EQ(p->GetRedrawToken(), nToken);
  }
};

// The texts of a menu's items, "-" for a separator.
std::vector<std::string> MenuTexts(CMenu* pMenu)
{
  // Items are read by position, which also reaches separators. The callers can then check places
  // counted from the end of the list.
  std::vector<std::string> texts;
  for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
    if (pMenu->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) {
      texts.push_back("-");
      continue;
    }
    CString s;
    pMenu->GetMenuString(i, s, MF_BYPOSITION);
    texts.push_back((LPCSTR)s);
  }
  return texts;
}

std::string Upper(std::string s)
{
  // The cast to unsigned char matters for paths with bytes above 127: std::toupper has undefined
  // behaviour for a negative char value.
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

}  // namespace

TEST_F(ShellTest, DroppedFilesOpenInNewWindows)
{
  WriteWav(Path("first.wav"), 2);
  WriteWav(Path("second.wav"), 1);
  ASSERT_TRUE(Start({Path("first.wav")}));
  CMainFrame* pFrame = Frame();
  ASSERT_EQ(pFrame->GetCharts().size(), 1u);

  // The string has to outlive the drop, since files holds just a pointer to its characters.
  std::string second = Path("second.wav");
  const char* files[] = {second.c_str()};
  POINT p = OrvaClientCenter(pFrame->m_hWnd);
  OrvaInjectDropFiles(p.x, p.y, files, 1);
  // The drop is worked off here. Without this run the chart count below could be taken before the
  // new window exists.
  OrvaRunUntilIdle();

  std::vector<CChartWnd*> charts = pFrame->GetCharts();
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(pFrame->m_nWaveWindows, 2);
  EXPECT_NE(pFrame->FindChildByPath(second.c_str()), nullptr);
  EXPECT_TRUE(pFrame->IsOpenFile(second.c_str()));
  // Automatic strip shows the new chart in a row of its own.
  CRect a, b;
  charts[0]->GetWindowRect(&a);
  charts[1]->GetWindowRect(&b);
  // Equal widths together with an empty intersection mean that the two charts lie in separate rows
  // instead of side by side or on top of each other.
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_FALSE(CRect().IntersectRect(&a, &b));
  EXPECT_TRUE(charts[0]->IsWindowVisible() && charts[1]->IsWindowVisible());
}

TEST_F(ShellTest, DamagedFileGivesItsMessageAndNoWindow)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  {
    // The inner block closes the stream, so the bytes are on disk before OpenFile reads the file.
    std::ofstream out(Path("broken.wav"), std::ios::binary);
    out << "RIFF\x10\0\0\0WAVEjunk";
  }
  SavedFrameState saved(pFrame);
  // The script has to exist before OpenFile runs, because the message box comes up inside that
  // call and is looked up in Boxes() afterwards.
  COrvaMessageBoxScript script;
  EXPECT_EQ(pFrame->OpenFile(Path("broken.wav").c_str(), FALSE), nullptr);
  OrvaRunUntilIdle();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.LastText(), "Couldn't read the header of the file\n" + Path("broken.wav"));
  EXPECT_TRUE(pFrame->GetCharts().empty());
  // A refused file leaves no trace in the bookkeeping: neither the open files nor the recent files
  // nor the window count take it. Just m_bOpenFailed records the attempt.
  EXPECT_TRUE(pFrame->m_openFiles.empty());
  EXPECT_TRUE(pFrame->m_recentFiles.empty());
  EXPECT_EQ(pFrame->m_nWaveWindows, 0);
  EXPECT_TRUE(pFrame->m_bOpenFailed);
  saved.Expect(pFrame);
}

TEST_F(ShellTest, ReopeningAnOpenFileReplacesItsWindowOrKeepsItWhenTheUserSaysNo)
{
  WriteWav(Path("a.wav"), 1);
  ASSERT_TRUE(Start({Path("a.wav")}));
  CMainFrame* pFrame = Frame();
  // A window handle is kept instead of the chart pointer, because ::IsWindow can still be asked
  // about a handle after its window has been destroyed.
  HWND hOld = pFrame->GetCharts().at(0)->m_hWnd;

  // Asking is off: the old window closes and a new one opens without a question.
  {
    COrvaMessageBoxScript script;
    SavedFrameState saved(pFrame);
    CChartWnd* pNew = pFrame->OpenFile(Path("a.wav").c_str(), FALSE);
    OrvaRunUntilIdle();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(script.Boxes().empty());
    EXPECT_FALSE(::IsWindow(hOld));
    EXPECT_EQ(pFrame->GetCharts().size(), 1u);
    EXPECT_EQ(pFrame->m_nWaveWindows, 1);
    EXPECT_EQ(pFrame->m_openFiles.size(), 1u);
    saved.Expect(pFrame);
    // The second part needs the handle of the window that is open now; the first one is gone.
    hOld = pNew->m_hWnd;
  }
  // Asking is on and the user says No: nothing changes, everything saved is put back.
  {
    pFrame->m_bAskBeforeReopen = TRUE;
    COrvaMessageBoxScript script;
    // The answer is queued before OpenFile, which asks its question and returns within the same
    // call.
    script.Answer(IDNO);
    SavedFrameState saved(pFrame);
    EXPECT_EQ(pFrame->OpenFile(Path("a.wav").c_str(), FALSE), nullptr);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].caption, "Open");
    // The message shows the path in capitals, although the file was opened with the path as it was
    // written, hence Upper on the expected text.
    EXPECT_EQ(script.LastText(),
              "File " + Upper(Path("a.wav")) + " already open. Do you want to close it and open again?");
    EXPECT_TRUE(::IsWindow(hOld));
    EXPECT_EQ(pFrame->GetCharts().size(), 1u);
    saved.Expect(pFrame);
  }
}

TEST_F(ShellTest, RecentFilesKeepFourWithoutReorderingAndTheFileMenuListsThemNewestFirst)
{
  const char* names[] = {"one.wav", "two.wav", "three.wav", "four.wav", "five.wav"};
  for (const char* name : names) WriteWav(Path(name), 1, 500);
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  for (const char* name : names) ASSERT_NE(pFrame->OpenFile(Path(name).c_str(), FALSE), nullptr);
  std::vector<std::string> expected;
  // Five files are opened and four are kept, so one.wav falls out and expected holds two, three,
  // four and five, oldest first.
  for (int i = 1; i < 5; ++i) expected.push_back(Path(names[i]));
  // Builds the list anew at each call, so the same lambda serves before and after the second
  // opening of three.wav.
  auto recent = [&]() {
    std::vector<std::string> v;
    for (const CString& s : pFrame->m_recentFiles) v.push_back((LPCSTR)s);
    return v;
  };
  EXPECT_EQ(recent(), expected);
  // Opening a listed file again does not move it.
  ASSERT_NE(pFrame->OpenFile(Path("three.wav").c_str(), FALSE), nullptr);
  EXPECT_EQ(recent(), expected);

  // The File popup, opened twice: the recent files newest first before a separator and Exit, and
  // never two separators in a row.
  CMenu* pBar = pFrame->GetMenu();
  ASSERT_NE(pBar, nullptr);
  CMenu* pFile = pBar->GetSubMenu(0);
  ASSERT_NE(pFile, nullptr);
  // The second round shows that filling the popup replaces the entries of the first round.
  // Appending them again would move the places counted from the end or leave a doubled separator.
  for (int round = 0; round < 2; ++round) {
    // The message is sent directly, so the frame fills the popup without a menu being shown on the
    // screen.
    pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)pFile->m_hMenu, 0);
    std::vector<std::string> texts = MenuTexts(pFile);
    // The tail has seven items: separator, four files, separator, Exit. The check also keeps n - 7
    // from wrapping around, since n is unsigned.
    ASSERT_GE(texts.size(), 7u);
    size_t n = texts.size();
    EXPECT_EQ(texts[n - 1], "E&xit");
    EXPECT_EQ(texts[n - 2], "-");
    // expected runs oldest first and the menu newest first: two.wav stands right above the last
    // separator and five.wav three places higher.
    EXPECT_EQ(texts[n - 3], expected[0]);
    EXPECT_EQ(texts[n - 6], expected[3]);
    EXPECT_EQ(texts[n - 7], "-");
    for (size_t i = 1; i < n; ++i) EXPECT_FALSE(texts[i] == "-" && texts[i - 1] == "-") << i;
  }

  // Choosing a recent entry opens it.
  size_t nBefore = pFrame->GetCharts().size();
  // The window of two.wav is closed first. Otherwise choosing its entry would replace an open
  // window and the chart count would not show that anything was opened.
  pFrame->FindChildByPath(Path("two.wav").c_str())->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  ASSERT_EQ(pFrame->GetCharts().size(), nBefore - 1);
  // The first recent-file command belongs to the front of m_recentFiles, which is two.wav, the
  // entry shown lowest in the menu.
  pFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(pFrame->GetCharts().size(), nBefore);
  EXPECT_NE(pFrame->FindChildByPath(Path("two.wav").c_str()), nullptr);
}

TEST_F(ShellTest, FirstWaveFileIsTheSourceAndTheDefaultNamedFileTheDestination)
{
  WriteWav(Path("source.wav"), 1, 500);
  WriteWav(Path("RENOV.WAV"), 1, 500);
  WriteWav(Path("third.wav"), 1, 500);
  ASSERT_TRUE(Start({Path("source.wav")}));
  CMainFrame* pFrame = Frame();
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  ASSERT_NE(pSource, nullptr);
  // The detection and raw names are derived from the wave name by exchanging the extension. The
  // wave name also decides which file becomes the destination when it is opened.
  pFrame->SetDefaultNames(Path("RENOV.WAV").c_str());
  EXPECT_STREQ(pFrame->m_strDefaultDetName, Path("RENOV.DET").c_str());
  EXPECT_STREQ(pFrame->m_strDefaultRawName, Path("RENOV.RAW").c_str());

  CChartWnd* pRenov = pFrame->OpenFile(Path("RENOV.WAV").c_str(), FALSE);
  ASSERT_NE(pRenov, nullptr);
  EXPECT_EQ(pFrame->GetSourceWnd(), pSource);
  EXPECT_EQ(pFrame->GetDestinationWnd(), pRenov);
  // A third wave file takes neither mark: the source stays with the first file and the destination
  // with RENOV.WAV.
  ASSERT_NE(pFrame->OpenFile(Path("third.wav").c_str(), FALSE), nullptr);
  EXPECT_EQ(pFrame->GetDestinationWnd(), pRenov);

  // Closing a marked chart clears its mark and the bookkeeping follows.
  pRenov->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(pFrame->GetDestinationWnd(), nullptr);
  // Three wave windows were open, so source.wav and third.wav remain.
  EXPECT_EQ(pFrame->m_nWaveWindows, 2);
  EXPECT_FALSE(pFrame->IsOpenFile(Path("RENOV.WAV").c_str()));
}

TEST_F(ShellTest, CommandsOfPartsNotBuiltAreGreyedInTheMenus)
{
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  CMenu* pBar = pFrame->GetMenu();
  ASSERT_NE(pBar, nullptr);
  ASSERT_EQ(pBar->GetMenuItemCount(), 6);
  CMenu* pFile = pBar->GetSubMenu(0);
  // The states are read after this message, which gives the frame its chance to grey or enable the
  // items of the popup.
  pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)pFile->m_hMenu, 0);
  EXPECT_TRUE(pFile->GetMenuState(ID_FILE_RAW_TO_WAV, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(pFile->GetMenuState(ID_FILE_NEW, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(pFile->GetMenuState(ID_FILE_OPEN, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(pFile->GetMenuState(ID_FILE_EXIT, MF_BYCOMMAND) & MF_GRAYED);
  CMenu* pWindow = pBar->GetSubMenu(4);
  // The last argument is the position of the popup in the menu bar, 4 for the Window menu and 0
  // for File above.
  pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)pWindow->m_hMenu, 4);
  EXPECT_FALSE(pWindow->GetMenuState(ID_WINDOW_STRIP, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(pWindow->GetMenuState(ID_SYNC_DIALOG, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(ShellTest, RefreshingTheOpenFilesClosesChartsOfMissingFilesAndDuplicates)
{
  WriteWav(Path("stays.wav"), 1, 300);
  WriteWav(Path("goes.wav"), 1, 300);
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  CChartWnd* pStays = pFrame->OpenFile(Path("stays.wav").c_str(), FALSE);
  ASSERT_NE(pStays, nullptr);
  ASSERT_NE(pFrame->OpenFile(Path("goes.wav").c_str(), FALSE), nullptr);
  // A second window on the same file, made past the frame's bookkeeping.
  auto* pTwin = new CWaveWnd(Path("stays.wav").c_str(), nullptr, FALSE);
  ASSERT_TRUE(pTwin->CreateChart(nullptr, 0, CFrameWnd::rectDefault, pFrame));
  // The file disappears while its window is still open. Together with the twin, the refresh now
  // has two different reasons to close a chart.
  std::filesystem::remove(Path("goes.wav"));

  pFrame->RefreshOpenFiles(FALSE);
  OrvaRunUntilIdle();
  std::vector<CChartWnd*> charts = pFrame->GetCharts();
  // Of three charts one is left: the chart of the missing file and one of the two on stays.wav are
  // closed.
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_STREQ(charts[0]->GetPathName(), Path("stays.wav").c_str());
  ASSERT_EQ(pFrame->m_openFiles.size(), 1u);
  EXPECT_STREQ(pFrame->m_openFiles[0], Path("stays.wav").c_str());
}

namespace {
// The dialog procedure is a plain function without a parameter of the test's own, so the folder
// reaches it through this global, set before the command is sent.
std::string g_openFolder;
void AnswerTwoFiles(LPOPENFILENAMEA, BOOL, ORVA_FILE_DIALOG_ANSWER* pAnswer)
{
  pAnswer->bOk = TRUE;
  pAnswer->folder = g_openFolder;
  pAnswer->names = {"a.wav", "take.dgr"};
}
}  // namespace

TEST_F(ShellTest, FileOpenOpensEveryChosenFileAndTakesOnlyDetNamesForDetectionFiles)
{
  WriteWav(Path("a.wav"), 1, 300);
  WriteWav(Path("take.dgr"), 2, 300);
  ASSERT_TRUE(Start());
  g_openFolder = dir.string();
  // The previous procedure is kept and put back before the checks, so a failing check cannot leave
  // this one installed for later tests.
  ORVA_FILE_DIALOG_PROC pfnOld = OrvaSetFileDialogProc(AnswerTwoFiles);
  COrvaMessageBoxScript script;
  Frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  OrvaRunUntilIdle();
  OrvaSetFileDialogProc(pfnOld);
  EXPECT_TRUE(script.Boxes().empty()) << script.LastText();
  // take.dgr holds wave data and is counted as a wave window: a file chosen in this dialog is not
  // taken for a detection file because of a name without the DET extension.
  EXPECT_EQ(Frame()->m_nWaveWindows, 2);
  EXPECT_NE(Frame()->FindChildByPath(Path("take.dgr").c_str()), nullptr);
}
