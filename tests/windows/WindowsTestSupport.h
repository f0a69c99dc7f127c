// Helpers of the window tests: WAV files built in the test, a headless screen with an MDI frame (the
// application's main window) holding the charts, and a host that records what the charts report.
#pragma once

#include "platform/afxwin/MdiFrameWnd.h"
#include "platform/afxwin/WinApp.h"
#include "resources/ProgramResources.h"
#include "platform/user/Automation.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A canonical PCM file; sample(frame, channel) gives the value (16-bit signed or 8-bit unsigned).
inline void WriteWav(const std::string& path, int channels, int bits, int rate, int frames,
                     const std::function<int(int, int)>& sample)
{
  std::vector<uint8_t> data;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) PutLe(data, uint32_t(sample(f, c)), bits / 8);
  std::vector<uint8_t> out;
  int align = channels * bits / 8;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, uint32_t(36 + data.size()), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * align, 4);
  PutLe(out, align, 2);
  PutLe(out, bits, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  std::ofstream(path, std::ios::binary)
    .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    SetChartHost(&host);
    dir = std::filesystem::temp_directory_path() /
          ("orva_windows_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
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
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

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
