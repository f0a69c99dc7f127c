// The wave windows tell the registered tool listeners about cursor moves, activation, channel views
// and view changes.
#include "tests/shell/ShellTestSupport.h"

#include "windows/WaveToolHooks.h"
#include "windows/WaveWnd.h"

#include <string>
#include <vector>

namespace {

struct Recorder : CWaveToolListener {
  std::vector<std::string> events;
  void OnCursorMoved(CWaveWnd* pWnd, int nPosition) override
  {
    events.push_back("cursor " + Name(pWnd) + " " + std::to_string(nPosition));
  }
  void OnWaveActivated(CWaveWnd* pWnd) override { events.push_back("activated " + Name(pWnd)); }
  void OnChannelViewChanged(CWaveWnd* pWnd, int nView) override
  {
    events.push_back("view " + Name(pWnd) + " " + std::to_string(nView));
  }
  void OnWaveViewChanged(CWaveWnd* pWnd) override { events.push_back("zoom " + Name(pWnd)); }
  static std::string Name(CWaveWnd* pWnd)
  {
    if (!pWnd) return "none";
    std::string path = (LPCSTR)pWnd->GetPathName();
    return path.substr(path.find_last_of('/') + 1);
  }
  bool Has(const std::string& e) const
  {
    for (const std::string& x : events)
      if (x == e) return true;
    return false;
  }
};

class WaveToolHooks : public ShellTest {
 protected:
  void TearDown() override
  {
    UnregisterWaveToolListener(&recorder);
    ShellTest::TearDown();
  }
  Recorder recorder;
};

TEST_F(WaveToolHooks, CursorChannelViewZoomAndActivationReachTheListener)
{
  WriteWav(Path("a.wav"), 2, 20000);
  WriteWav(Path("b.wav"), 1, 20000);
  RegisterWaveToolListener(&recorder);
  RegisterWaveToolListener(&recorder);  // once only
  ASSERT_TRUE(Start({Path("a.wav")}));
  auto* pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
  ASSERT_NE(pA, nullptr);

  // A click in the chart moves the cursor; the listener hears the new frame once.
  recorder.events.clear();
  CRect rc;
  pA->GetClientRect(&rc);
  POINT pt = {pA->SampleToPixel(pA->GetFirstVisible()) + 40, rc.Height() / 2};
  pA->ClientToScreen(&pt);
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  const std::string cursor = "cursor a.wav " + std::to_string(pA->GetCursor());
  EXPECT_GT(pA->GetCursor(), 0);
  int nCursorEvents = 0;
  for (const std::string& e : recorder.events) nCursorEvents += e == cursor;
  EXPECT_EQ(nCursorEvents, 1);

  // The channel toggles report the new view; zooming reports a view change.
  recorder.events.clear();
  SendCommand(ID_VIEW_LEFT_CHANNEL);
  EXPECT_TRUE(recorder.Has("view a.wav 2"));
  SendCommand(ID_VIEW_LEFT_CHANNEL);
  EXPECT_TRUE(recorder.Has("view a.wav 0"));
  recorder.events.clear();
  pA->SetVerticalZoom(4);
  pA->SetResolution(pA->GetResolution() * 2);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"zoom a.wav", "zoom a.wav"}));

  // Opening another window activates it (with its cursor); the first one is let go without an unbind,
  // since a wave window follows.
  recorder.events.clear();
  Frame()->OpenFile(Path("b.wav").c_str(), FALSE);
  OrvaRunUntilIdle();
  EXPECT_TRUE(recorder.Has("activated b.wav"));
  EXPECT_TRUE(recorder.Has("cursor b.wav 0"));
  EXPECT_FALSE(recorder.Has("activated none"));

  // The skip flag keeps one activation from reporting the cursor.
  recorder.events.clear();
  pA->m_bSkipToolCursorOnActivate = TRUE;
  Frame()->MDIActivate(pA);
  OrvaRunUntilIdle();
  EXPECT_TRUE(recorder.Has("activated a.wav"));
  EXPECT_FALSE(recorder.Has(cursor));
  EXPECT_FALSE(pA->m_bSkipToolCursorOnActivate);

  // Unregistered, it hears nothing more.
  UnregisterWaveToolListener(&recorder);
  recorder.events.clear();
  pA->SetCursor(100, CursorMove::redraw | CursorMove::ensureVisible);
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
