// The crossfade of two files: the weights at the joint, the output around the cursors, and an output
// that is one of the inputs under another name refused before anything is written.
#include "EditToolsTestSupport.h"

#include "tools/Crossfade.h"
#include "shell/SynchronizationDlg.h"
#include "tools/CrossfadeDlg.h"

#include <filesystem>

TEST(CrossfadeWeightsTest, LinearAndLogarithmicStepsOfFiveFrames)
{
  struct Case {
    int k, I;
    BOOL bLog;
    double w2;
  } cases[] = {
    {0, 4, FALSE, 0.0},
    {4, 4, FALSE, 0.0},
    {5, 4, FALSE, 0.25},
    {19, 4, FALSE, 0.75},
    {20, 4, FALSE, 1.0},  // the frames after the last step are pure input 2
    {5, 4, TRUE, std::log10(2.0) / std::log10(4.0)},
    {15, 4, TRUE, std::log10(4.0) / std::log10(4.0)},
    {0, 1, TRUE, 0.0},  // one step: no division by log10(1) = 0
    {4, 1, TRUE, 0.0},
    {5, 1, TRUE, 1.0},
    {3, 0, FALSE, 1.0},
  };
  for (const Case& c : cases) {
    double w1 = -1, w2 = -1;
    CrossfadeWeights(c.k, c.I, c.bLog, w1, w2);
    EXPECT_NEAR(w2, c.w2, 1e-12) << c.k << " " << c.I << " " << c.bLog;
    EXPECT_NEAR(w1 + w2, 1.0, 1e-12) << c.k << " " << c.I << " " << c.bLog;
  }
}

class CrossfadeTest : public EditToolsTest {
 protected:
  // The two inputs marked as source and destination, with their cursors.
  void StartOnInputs(int c1, int c2)
  {
    WriteWav(Path("a.wav"), 1, 16, 8000, 20000, [](int, int) { return 10000; });
    WriteWav(Path("b.wav"), 1, 16, 8000, 20000, [](int f, int) { return -10000 + f % 3; });
    ASSERT_TRUE(Start({Path("a.wav")}));
    Frame()->m_bPromptToRegister = FALSE;
    auto* pA = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("a.wav").c_str()));
    auto* pB = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(Path("b.wav").c_str(), FALSE));
    ASSERT_TRUE(pA && pB);
    // Each window keeps its own cursor.
    Frame()->RestoreSync(SYNC_NONE);
    pA->SetCursor(c1, CursorMove::redraw);
    pB->SetCursor(c2, CursorMove::redraw);
    Frame()->SetSourceWnd(pA);
    Frame()->SetDestinationWnd(pB);
    std::filesystem::current_path(dir);
  }
};

TEST_F(CrossfadeTest, OutputNamingAnInputIsRefusedAndTheJointIsCentredOnTheCursors)
{
  StartOnInputs(10000, 5000);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<uint8_t> a = ReadBytes(Path("a.wav"));
  COrvaMessageBoxScript boxes;
  CCrossfadeDlg::s_bFirstUse = FALSE;
  CCrossfadeDlg::s_strOutput = "./a.wav";
  CCrossfadeDlg::s_bLinear = TRUE;
  CDialogScript script;
  script
    .Then(11033,
          [&](HWND hDlg) {
            // 100 samples typed: 12 ms.
            ::SetFocus(::GetDlgItem(hDlg, 1067));
            CDialogScript::SetText(hDlg, 1067, "100");
            OrvaRunUntilIdle();
            EXPECT_EQ(CDialogScript::GetText(hDlg, 1064), "12");
            CDialogScript::Press(hDlg, IDOK);
          })
    .Then(11033, [&](HWND hDlg) {
      // Still open after the refusal.
      EXPECT_EQ(boxes.LastText(),
                "The name of the output file must be different from the names of the input files.");
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  SendCommand(40041);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(ReadBytes(Path("a.wav")), a);

  CCrossfadeDlg::s_strOutput = Path("out.wav").c_str();
  CDialogScript process;
  process.Then(11033, [&](HWND hDlg) {
    // A refused Process keeps nothing for the next opening.
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1067), "22050");
    ::SetFocus(::GetDlgItem(hDlg, 1067));
    CDialogScript::SetText(hDlg, 1067, "100");
    OrvaRunUntilIdle();
    Picture("edtools-crossfade.png");
    CDialogScript::Press(hDlg, IDOK);
  });
  SendCommand(40041);
  ASSERT_TRUE(process.Finished());
  // h = 50: input 1 up to frame 9949, 101 frames of overlap (input 1's frame 10000 meets input 2's frame
  // 5000 at overlap frame 50), then input 2 from frame 5051.
  const std::vector<int16_t> y = Samples(Path("out.wav"));
  ASSERT_EQ(y.size(), 9950u + 101u + 14949u);
  for (int f = 0; f < int(y.size()); ++f) {
    int want;
    if (f < 9950) {
      want = 10000;
    } else if (f < 10051) {
      int k = f - 9950, x2 = -10000 + (4950 + k) % 3;
      double w2 = (k / 5) / 20.0;
      want = int((1 - w2) * 10000) + int(w2 * x2);
    } else {
      want = -10000 + (f - 10051 + 5051) % 3;
    }
    ASSERT_EQ(y[f], want) << f;
  }
  EXPECT_NE(Frame()->FindChildByPath(Path("out.wav").c_str()), nullptr);
}

TEST_F(CrossfadeTest, TimeAndSamplesFieldsFollowEachOtherAndClampToTheirRange)
{
  StartOnInputs(10000, 5000);
  ASSERT_FALSE(HasFatalFailure());
  COrvaMessageBoxScript boxes;
  CCrossfadeDlg::s_bFirstUse = TRUE;
  struct Case {
    int nField;
    const char* lpszTyped;
    const char* lpszTime;
    const char* lpszSamples;
    const char* lpszMessage;  // empty: none
  } cases[] = {
    {1064, "500", "500", "4000", ""},
    {1067, "800", "100", "800", ""},
    {1064, "25000", "20000", "160000", "The crossfade time must be greater than 0 and smaller than 20000."},
    {1067, "200000", "20000", "160000",
     "The number of samples must be larger than 0 and smaller than 160000."},
  };
  CDialogScript script;
  script.Then(11033, [&](HWND hDlg) {
    for (const Case& c : cases) {
      const size_t nBoxes = boxes.Boxes().size();
      ::SetFocus(::GetDlgItem(hDlg, c.nField));
      CDialogScript::SetText(hDlg, c.nField, c.lpszTyped);
      OrvaRunUntilIdle();
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1064), c.lpszTime) << c.nField << " " << c.lpszTyped;
      EXPECT_EQ(CDialogScript::GetText(hDlg, 1067), c.lpszSamples) << c.nField << " " << c.lpszTyped;
      if (*c.lpszMessage)
        EXPECT_EQ(boxes.LastText(), c.lpszMessage);
      else
        EXPECT_EQ(boxes.Boxes().size(), nBoxes) << c.lpszTyped;
    }
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  SendCommand(40041);
  ASSERT_TRUE(script.Finished());
}

TEST_F(CrossfadeTest, CurveAxisLabelsStandClearOfEachOtherInsideTheView)
{
  StartOnInputs(10000, 5000);
  ASSERT_FALSE(HasFatalFailure());
  CCrossfadeDlg::s_bFirstUse = TRUE;
  CDialogScript script;
  script.Then(11033, [&](HWND hDlg) {
    // The curve view among the dialog's children.
    CCurveGraphWnd* pView = nullptr;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h && !pView; h = ::GetWindow(h, GW_HWNDNEXT))
      pView = dynamic_cast<CCurveGraphWnd*>(CWnd::FromHandle(h));
    ASSERT_NE(pView, nullptr);
    CCurveGraphWnd& view = *pView;
    view.UpdateWindow();
    ASSERT_TRUE(view.m_pLabels);
    // The box each label's text takes, in the view's font for labels.
    CClientDC dc(&view);
    CFont font;
    font.CreateFont(-8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
    CFont* pOld = dc.SelectObject(&font);
    CRect boxes[8];
    for (int i = 0; i < 8; i++) {
      const CGraphLabel& l = view.m_pLabels[i];
      CSize size = dc.GetTextExtent(l.strText.IsEmpty() ? CString(" ") : l.strText);
      int x = (l.wAlign & TA_CENTER) == TA_CENTER ? l.x - size.cx / 2
              : (l.wAlign & TA_RIGHT)             ? l.x - size.cx
                                                  : l.x;
      int y = (l.wAlign & TA_BOTTOM) ? l.y - size.cy : l.y;
      boxes[i] = CRect(x, y, x + size.cx, y + size.cy);
    }
    dc.SelectObject(pOld);
    CRect client, both;
    view.GetClientRect(&client);
    // No label covers another ("[dB]" above the level axis's "0", the lowest level beside the first
    // time, "[ms]" after the time axis's last number), and the outer ones stay inside the view.
    for (int i = 0; i < 8; i++)
      for (int j = i + 1; j < 8; j++)
        EXPECT_FALSE(both.IntersectRect(&boxes[i], &boxes[j]))
          << (LPCSTR)view.m_pLabels[i].strText << " and " << (LPCSTR)view.m_pLabels[j].strText;
    for (int i : {0, 6, 7}) EXPECT_TRUE(client.left <= boxes[i].left && boxes[i].right <= client.right) << i;
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  SendCommand(40041);
  ASSERT_TRUE(script.Finished());
}

TEST_F(CrossfadeTest, WithoutSourceOrDestinationItAsksForTheFiles)
{
  StartOnInputs(10000, 5000);
  ASSERT_FALSE(HasFatalFailure());
  Frame()->SetDestinationWnd(nullptr);
  COrvaMessageBoxScript boxes;
  SendCommand(40041);
  EXPECT_EQ(boxes.LastText(), "Select the soundfiles you want to crossfade.");
}
