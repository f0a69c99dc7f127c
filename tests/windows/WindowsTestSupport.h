// Helpers of the window tests: WAV files built in the test, a headless screen with an MDI frame (the
// application's main window) holding the charts, and a host that records what the charts report.
#pragma once

#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "resources/ProgramResources.h"
#include "platform/user/Automation.h"
#include "restoration/NoisePrint.h"
#include "ui/RememberedChoices.h"
#include "core/DiskFile.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WavFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline CWinApp& TestApp()
{
  static CWinApp app("windows");
  return app;
}

// An MDI frame that records the chart messages it receives.
class CTestFrame : public CMDIFrameWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> activated, closed;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_CHILD_ACTIVATED) activated.emplace_back(wParam, lParam);
    if (message == WM_CHILD_CLOSED) closed.emplace_back(wParam, lParam);
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
};

struct RecordingHost : CChartHost {
  std::vector<int> features;
  int timeScale = 1;
  int buffersPerSecond = 10;
  void Synchronize(CChartWnd*, int nFeature) override { features.push_back(nFeature); }
  int GetTimeScale() override { return timeScale; }
  int GetPlayBuffersPerSecond() override { return buffersPerSecond; }
  int GetDefaultResolution() override { return 1; }
};

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(OrvaStartHeadless(1024, 768));
    OrvaLoadProgramResources();
    // Each test begins as a new program: nothing an earlier test chose is remembered.
    RememberedChoices() = CRememberedChoices();
    ForgetCurrentNoisePrint();
    SetChartHost(&host);
    // A folder of its own (kept with a PNG of the screen when the test fails).
    dir = MakeTestFolder("orva_windows_");
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir);
    // Temporary files and stored peak summaries of its own: tests running at once share none.
    std::filesystem::create_directories(dir / "temp");
    oldTempFolder = g_strTempFolder;
    g_strTempFolder = (dir / "temp").c_str();
    frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700)));
    TestApp().m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    OrvaRunUntilIdle();
  }
  void TearDown() override
  {
    if (::testing::Test::HasFailure()) OrvaSaveScreen((dir / "failure.png").c_str());
    // Not the main window any more: destroying it must not end the message loop (WM_QUIT).
    TestApp().m_pMainWnd = nullptr;
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    OrvaRunUntilIdle();
    SetChartHost(nullptr);
    g_strTempFolder = oldTempFolder;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  CString oldTempFolder;

  // A wave window whose client area is cx x cy pixels, at the top left of the frame's MDI client.
  CWaveWnd* Open(const std::string& path, int cx = 800, int cy = 400)
  {
    CWaveWnd* pWnd = CWaveWnd::OpenWindow(path.c_str(), nullptr, frame, CRect(0, 0, cx, cy));
    if (!pWnd) return nullptr;
    CRect window, client;
    pWnd->GetWindowRect(&window);
    pWnd->GetClientRect(&client);
    pWnd->MoveWindow(0, 0, cx + window.Width() - client.Width(), cy + window.Height() - client.Height());
    OrvaRunUntilIdle();
    return pWnd;
  }
  // The screen point of a client point of a window.
  static POINT Screen(CWnd* pWnd, int x, int y)
  {
    POINT p{x, y};
    pWnd->ClientToScreen(&p);
    return p;
  }

  RecordingHost host;
  std::filesystem::path dir;
  CTestFrame* frame = nullptr;
};
