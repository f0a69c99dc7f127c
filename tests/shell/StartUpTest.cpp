// Start-up and shut-down of the program: the command-line file, the splash wait, the registry state
// value, message-box captions, closing every chart with the frame.
#include "ShellTestSupport.h"

#include "platform/afxwin/WinApp.h"
#include "platform/backends/FileAudio.h"
#include "resources/resource.h"
#include "shell/SplashDlg.h"
#include "core/TempFolderLock.h"
#include "windows/WaveWnd.h"
#include "tests/support/HoldingChild.h"

#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Distinct screen colours on a horizontal line of a window's client area.
size_t ColoursOnRow(CWnd* pWnd, int y)
{
  CRect client;
  pWnd->GetClientRect(&client);
  std::set<DWORD> colours;
  for (int x = 100; x < client.right - 10; x += 2) {
    POINT p{x, y};
    pWnd->ClientToScreen(&p);
    colours.insert(OrvaScreenPixel(p.x, p.y));
  }
  return colours.size();
}

// Keeps what reaches it.
class CKeyWindow : public CWnd {
 public:
  std::vector<UINT> messages;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_KEYDOWN || message == WM_USER + 7 || message == WM_LBUTTONDOWN)
      messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST_F(ShellTest, StartedWithStereoFileShowsBothChannelsInAWaveWindow)
{
  WriteWav(Path("song.wav"), 2);
  ASSERT_TRUE(Start({Path("song.wav")}));
  CMainFrame* pFrame = Frame();
  ASSERT_NE(pFrame, nullptr);
  EXPECT_TRUE(pFrame->IsWindowVisible());
  CString caption;
  pFrame->GetWindowText(caption);
  EXPECT_STREQ(caption, "OrvaPro 98 - NoName.dgr");

  std::vector<CChartWnd*> charts = pFrame->GetCharts();
  ASSERT_EQ(charts.size(), 1u);
  auto* pWave = dynamic_cast<CWaveWnd*>(charts[0]);
  ASSERT_NE(pWave, nullptr);
  EXPECT_TRUE(pWave->IsStereo());
  EXPECT_EQ(pWave->GetChannelView(), 0);
  EXPECT_EQ(pFrame->m_nWaveWindows, 1);
  EXPECT_EQ(pFrame->GetSourceWnd(), pWave);

  // Both bands of the window carry a drawn waveform.
  OrvaRunUntilIdle();
  CRect client;
  pWave->GetClientRect(&client);
  EXPECT_GT(ColoursOnRow(pWave, client.Height() / 4), 1u);
  EXPECT_GT(ColoursOnRow(pWave, client.Height() * 3 / 4), 1u);

  // The splash is gone; the wait read the clock until more than 3 seconds had passed.
  EXPECT_EQ(OrvaFindControl(nullptr, IDC_SPLASH_VERSION), nullptr);
  EXPECT_GE(g_nClockReadings, 5);
}

TEST_F(ShellTest, StartUpWritesTheStateValueAndCaptionsFrameworkBoxes)
{
  ASSERT_TRUE(Start());
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\BRL\\OrvaPro 98\\State", 0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  char value[16] = "";
  DWORD cb = sizeof value;
  EXPECT_EQ(RegQueryValueExA(hKey, "Running", nullptr, nullptr, (LPBYTE)value, &cb), ERROR_SUCCESS);
  EXPECT_STREQ(value, "Off");
  RegCloseKey(hKey);

  COrvaMessageBoxScript script;
  AfxMessageBox("Something happened.");
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].caption, "OrvaPro 98");
}

TEST_F(ShellTest, SplashWaitEndsOnKeyOrClickWithoutDispatchingIt)
{
  ASSERT_TRUE(Start());
  CKeyWindow target;
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "target", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                              nullptr, nullptr));
  for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
    target.messages.clear();
    target.PostMessage(WM_USER + 7, 0, 0);
    target.PostMessage(message, message == WM_KEYDOWN ? VK_RETURN : 0, 0);
    g_nClockStep = 0;  // time stands still: only the input can end the wait
    EXPECT_TRUE(app.WaitForSplash(3));
    OrvaRunUntilIdle();
    // The message before it was dispatched; the one that ended the wait reached nobody.
    EXPECT_EQ(target.messages, std::vector<UINT>{WM_USER + 7});
  }

  // Without input the wait lasts while the elapsed whole seconds are at most 3.
  g_nClockStep = 1;
  g_nClockReadings = 0;
  EXPECT_FALSE(app.WaitForSplash(3));
  EXPECT_EQ(g_nClockReadings, 5);
  target.DestroyWindow();
}

TEST_F(ShellTest, SplashClosesOnClickOnlyOnceClosable)
{
  ASSERT_TRUE(Start());
  CSplashDlg* pSplash = new CSplashDlg(Frame());
  ASSERT_TRUE(::IsWindow(pSplash->m_hWnd));
  EXPECT_EQ(::GetCapture(), pSplash->m_hWnd);
  CString version;
  pSplash->GetDlgItemText(IDC_SPLASH_VERSION, version);
  EXPECT_STREQ(version, "Version 1.1.08p");

  POINT p = OrvaClientCenter(pSplash->m_hWnd);
  OrvaClick(p.x, p.y);
  OrvaRunUntilIdle();
  EXPECT_TRUE(pSplash->IsWindowVisible());

  // The mouse is captured: a click anywhere reaches the splash (away from the first, so that it is
  // no double click).
  pSplash->m_bClosable = 1;
  OrvaClick(p.x + 300, p.y + 200);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(pSplash->m_hWnd) && pSplash->IsWindowVisible());
  ::ReleaseCapture();
  delete pSplash;
}

TEST_F(ShellTest, ClosingTheFrameClosesEveryChartAndDeletesOnlyItsOwnTemporaryFiles)
{
  // A user's files whose names begin with "wave" are files like any other.
  WriteWav(Path("wave_take3.wav"), 2);
  WriteWav(Path("Waveform.wav"), 1);
  WriteWav(Path("other.wav"), 1);
  std::vector<uint8_t> before = ReadBytes(Path("wave_take3.wav"));
  ASSERT_TRUE(Start({Path("wave_take3.wav")}));
  CMainFrame* pFrame = Frame();
  ASSERT_NE(pFrame->OpenFile(Path("Waveform.wav").c_str(), FALSE), nullptr);
  ASSERT_NE(pFrame->OpenFile(Path("other.wav").c_str(), FALSE), nullptr);
  ASSERT_EQ(pFrame->GetCharts().size(), 3u);
  EXPECT_EQ(ReadBytes(Path("wave_take3.wav")), before);

  std::vector<HWND> windows;
  for (CChartWnd* pChart : pFrame->GetCharts()) windows.push_back(pChart->m_hWnd);
  std::string pasteWave = (LPCSTR)pFrame->m_strWavePasteName, pasteDet = (LPCSTR)pFrame->m_strDetPasteName;
  std::string tempWave = (LPCSTR)pFrame->m_strTempWaveName, tempDet = (LPCSTR)pFrame->m_strTempDetName;
  for (const std::string& name : {pasteWave, pasteDet, tempWave, tempDet}) {
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }

  HWND hFrame = pFrame->m_hWnd;
  pFrame->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_FALSE(::IsWindow(hFrame));
  for (HWND h : windows) EXPECT_FALSE(::IsWindow(h));
  app.m_pMainWnd = nullptr;
  for (const std::string& name : {pasteWave, pasteDet, tempWave, tempDet})
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  EXPECT_EQ(ReadBytes(Path("wave_take3.wav")), before);
  EXPECT_TRUE(std::filesystem::exists(Path("Waveform.wav")));
  EXPECT_TRUE(std::filesystem::exists(Path("other.wav")));
}

namespace {

// A modified chart that asks to stay open whenever it is closed.
class CStubbornWave : public CWaveWnd {
 public:
  CStubbornWave(LPCSTR lpszPath) : CWaveWnd(lpszPath, nullptr, FALSE) { m_bModified = TRUE; }
  BOOL QueryKeepOpen() override
  {
    ++nAsked;
    return TRUE;
  }
  static inline int nAsked = 0;
};

}  // namespace

// The temporary folders that the setup and the autogroup name (here neither the first one) lose a
// killed copy's temporary files at the start, as the first folder does, but keep them while a running
// copy holds them. Each start runs in a child process, as a separate copy of the program.
TEST_F(ShellTest, AStartClearsTheSetupsTemporaryFolderUnlessARunningCopyHoldsIt)
{
  const std::string other = (dir / "other").string() + "/";
  std::filesystem::create_directories(other);
  auto InChild = [](const std::function<void()>& run) {
    pid_t pid = ::fork();
    if (pid == 0) {
      run();
      ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  auto StartAndLeave = [&] {
    if (!Start()) ::_exit(1);
  };
  // A first run names the folder in its setup, then works in a third one, which its autogroup keeps
  // with the window left open: the next starts use the third folder in the end.
  const std::string wave = Path("SONG.WAV"), third = (dir / "third").string() + "/";
  std::filesystem::create_directories(third);
  WriteWav(wave, 2, 20000);
  ASSERT_TRUE(InChild([&] {
    if (!Start({wave})) ::_exit(1);
    g_strTempFolder = other.c_str();
    if (!Frame()->SaveSetup()) ::_exit(1);
    g_strTempFolder = third.c_str();
    Frame()->SendMessage(WM_CLOSE);
    OrvaRunUntilIdle();
  }));
  auto Touch = [&](const char* name) { std::ofstream(other + name) << "left"; };
  Touch("orvBEEF.wav");
  Touch("keep.wav");
  std::ofstream(third + "orv0A0A.wav") << "left";

  CHoldingChild holder([&] { return CTempFolderLock::Hold(other.c_str()); });
  ASSERT_TRUE(holder.Took());
  EXPECT_TRUE(InChild(StartAndLeave));
  EXPECT_TRUE(std::filesystem::exists(other + "orvBEEF.wav"));
  holder.Kill();

  EXPECT_TRUE(InChild(StartAndLeave));
  EXPECT_FALSE(std::filesystem::exists(other + "orvBEEF.wav"));
  EXPECT_TRUE(std::filesystem::exists(other + "keep.wav"));
  EXPECT_FALSE(std::filesystem::exists(third + "orv0A0A.wav"));
}

TEST_F(ShellTest, ClosingEndsEvenWhenAChartStaysOpen)
{
  WriteWav(Path("plain.wav"), 1, 300);
  WriteWav(Path("kept.wav"), 1, 300);
  ASSERT_TRUE(Start({Path("plain.wav")}));
  CMainFrame* pFrame = Frame();
  auto* pKept = new CStubbornWave(Path("kept.wav").c_str());
  ASSERT_TRUE(pKept->CreateChart(nullptr, 0, CFrameWnd::rectDefault, pFrame));
  ASSERT_EQ(pFrame->GetCharts().size(), 2u);
  HWND hFrame = pFrame->m_hWnd;
  CStubbornWave::nAsked = 0;
  pFrame->SendMessage(WM_CLOSE);
  OrvaRunUntilIdle();
  EXPECT_EQ(CStubbornWave::nAsked, 1);
  EXPECT_FALSE(::IsWindow(hFrame));
  app.m_pMainWnd = nullptr;
}

TEST_F(ShellTest, CommandLineOpensWaveNamesAsWaveChartsAndOtherNamesAsDetectionCharts)
{
  // A group file name is not read as a group: it is taken for a detection file, whose header the
  // detection file refuses with its message, and no window opens.
  WriteWav(Path("session.DGR"), 1, 300);
  COrvaMessageBoxScript script;
  ASSERT_TRUE(Start({Path("session.DGR")}));
  EXPECT_TRUE(Frame()->GetCharts().empty());
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.LastText(), "Couldn't read the header of the file\n" + Path("session.DGR"));
  EXPECT_EQ(script.Boxes()[0].caption, "OrvaPro 98");
  EXPECT_TRUE(Frame()->m_openFiles.empty());

  // A ".wav" name in any case is a wave chart.
  WriteWav(Path("LOUD.WaV"), 1, 300);
  std::string loud = Path("LOUD.WaV");
  const char* files[] = {loud.c_str()};
  POINT p = OrvaClientCenter(Frame()->m_hWnd);
  OrvaInjectDropFiles(p.x, p.y, files, 1);
  OrvaRunUntilIdle();
  EXPECT_EQ(Frame()->m_nWaveWindows, 1);
}

TEST_F(ShellTest, AutosaveRunsAtTheFirstIdleMomentSixMinutesAfterTheLast)
{
  ASSERT_TRUE(Start());
  g_nClockStep = 0;
  const time_t start = app.m_lastAutoSave;
  struct {
    int nSeconds;
    LONG lCount;
    bool bSaves;
  } cases[] = {{359, 0, false}, {400, 1, false}, {360, 0, true}};
  for (const auto& c : cases) {
    app.m_lastAutoSave = start;
    g_nNow = start + c.nSeconds;
    app.OnIdle(c.lCount);
    EXPECT_EQ(app.m_lastAutoSave, c.bSaves ? g_nNow : start) << c.nSeconds << " s, count " << c.lCount;
  }
}

TEST_F(ShellTest, ReopeningAChartThatStaysOpenMakesNoSecondWindow)
{
  WriteWav(Path("kept.wav"), 1, 300);
  ASSERT_TRUE(Start());
  CMainFrame* pFrame = Frame();
  auto* pKept = new CStubbornWave(Path("kept.wav").c_str());
  ASSERT_TRUE(pKept->CreateChart(nullptr, 0, CFrameWnd::rectDefault, pFrame));
  pFrame->AddOpenFile(Path("kept.wav").c_str());
  BOOL bAutoStrip = pFrame->m_bAutoStrip;
  EXPECT_EQ(pFrame->OpenFile(Path("kept.wav").c_str(), FALSE), nullptr);
  EXPECT_EQ(pFrame->GetCharts().size(), 1u);
  EXPECT_EQ(pFrame->m_bAutoStrip, bAutoStrip);
  EXPECT_EQ(pFrame->GetRedrawToken(), 0);
}

TEST_F(ShellTest, PlayAllThroughTheFrameSendsTheFileToTheSoundCard)
{
  WriteWav(Path("song.wav"), 2, 3000);
  std::string out = Path("played.wav");
  OrvaSetAudioBackend(std::make_shared<CFileAudio>(out, "", AudioPace::fast));
  ASSERT_TRUE(Start({Path("song.wav")}));
  Frame()->SendMessage(WM_COMMAND, 1001, 0);
  OrvaRunUntilIdle();
  OrvaSetAudioBackend(nullptr);
  std::vector<uint8_t> source = ReadBytes(Path("song.wav")), played = ReadBytes(out);
  // Every frame of the file, the last one included.
  EXPECT_EQ(played.size(), source.size());
  EXPECT_TRUE(std::equal(played.begin() + 44, played.end(), source.begin() + 44));
}

#include "dsp/ComplexFFT.h"
#include "dsp/DspProgress.h"
#include "dsp/RealFFT.h"

namespace {

TEST_F(ShellTest, DspErrorsAndProgressReachTheUser)
{
  ASSERT_TRUE(Start());
  {
    COrvaMessageBoxScript boxes;
    CRealFFT real;
    EXPECT_FALSE(real.SetSize(4096, nullptr));
    CComplexFFT complex;
    ASSERT_TRUE(complex.Init());
    complex.SetSize(4096, 0);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Too many FFT points.");
    EXPECT_EQ(boxes.Boxes()[1].text, "The size of the FFT window is too large !");
    EXPECT_EQ(boxes.Boxes()[1].type, UINT(MB_ICONSTOP));
    complex.Free();
  }
  // A run without a call-back of its own gets the "Processing" dialog, whose Esc cancels it.
  std::unique_ptr<CDspProgress> pProgress = OpenDspProgress(Frame());
  ASSERT_TRUE(pProgress);
  EXPECT_TRUE(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"));
  EXPECT_EQ(pProgress->SetPercent(10), 0);
  Frame()->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_NE(pProgress->SetPercent(20), 0);
  pProgress.reset();
  OrvaRunUntilIdle();
  EXPECT_FALSE(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"));
}

}  // namespace

#include "restoration/NoisePrintEstimate.h"

namespace {

TEST_F(ShellTest, FrameShowsTheCurrentNoisePrintName)
{
  ASSERT_TRUE(Start());
  const CString old = CurrentNoisePrintName();
  CurrentNoisePrintName() = "Run-in groove";
  EXPECT_STREQ(Frame()->m_strNoisePrintName, "Run-in groove");
  CurrentNoisePrintName() = old;
}

}  // namespace
