// The sliders of the dialogs as a user handles them: a thumb grabbed anywhere on it stays put until
// it is dragged, and then keeps under the pointer.
#include "ProgramTestSupport.h"

#include "dialogs/filters/EqualizerDlg.h"
#include "platform/user/MessageBox.h"
#include "ui/SliderBar.h"

using namespace program_test;

namespace {

class SliderGrabTest : public ProgramTest {
 protected:
  struct Seen {
    std::string text;
    RECT thumb;
    int nPos;
  };
  static Seen Look(HWND hDlg, int nSlider, int nText)
  {
    HWND hSlider = ::GetDlgItem(hDlg, nSlider);
    Seen s{CDialogScript::GetText(hDlg, nText), {}, int(::SendMessageA(hSlider, WM_SLIDER_GETPOS, 0, 0))};
    ::GetWindowRect(::GetWindow(hSlider, GW_CHILD), &s.thumb);
    return s;
  }
  // A press on the thumb at the fraction f of its length (0 its leading end, 1 its trailing end),
  // moves through the offsets given along its travel, and a release at the last.
  static void Handle(HWND hDlg, int nSlider, double f, const std::vector<int>& moves)
  {
    HWND hSlider = ::GetDlgItem(hDlg, nSlider);
    RECT rc, track;
    ::GetWindowRect(::GetWindow(hSlider, GW_CHILD), &rc);
    ::GetWindowRect(hSlider, &track);
    const BOOL bHorizontal = track.right - track.left > track.bottom - track.top;
    POINT p{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    const int nLength = bHorizontal ? rc.right - rc.left : rc.bottom - rc.top;
    (bHorizontal ? p.x : p.y) = (bHorizontal ? rc.left : rc.top) + int(f * (nLength - 1));
    OrvaInjectMouseButton(p.x, p.y, VK_LBUTTON, TRUE);
    OrvaRunUntilIdle();
    POINT at = p;
    for (int d : moves) {
      at = p;
      (bHorizontal ? at.x : at.y) += d;
      OrvaInjectMouseMove(at.x, at.y);
      OrvaRunUntilIdle();
    }
    OrvaInjectMouseButton(at.x, at.y, VK_LBUTTON, FALSE);
    OrvaRunUntilIdle();
  }
};

struct SliderCase {
  UINT nCommand;
  UINT nTemplate;
  int nSlider;
  int nText;
};

// Toolbox > Equalize (its gain) and Toolbox > Mix (balance and gain), two files open: a thumb pressed
// at either end or its middle and moved there and back is where it was, value and picture; dragged
// by one step's distance it moves one step and stays under the pointer.
TEST_F(SliderGrabTest, AThumbGrabbedAnywhereStaysUntilDraggedAndFollowsThePointer)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  const std::vector<uint64_t> hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  const int kMixDialog = 11104;
  const SliderCase cases[] = {
    {ID_TOOLBOX_EQUALIZE, IDD_EQUALIZER_9, 211, 2011},  // nine bands at 22050 Hz,
    {ID_TOOLBOX_MIX, kMixDialog, 1409, 1311},
    {ID_TOOLBOX_MIX, kMixDialog, 212, 1411},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.nSlider);
    // Mix takes the marked source and destination.
    if (c.nCommand == ID_TOOLBOX_MIX && !Frame()->GetDestinationWnd()) {
      ClickToggle(pFirst, IDC_SOURCE_TOGGLE);
      ClickToggle(pSecond, IDC_DESTINATION_TOGGLE);
    }
    COrvaMessageBoxScript boxes;
    int nRun = 0;
    CDialogScript script;
    script.Then(int(c.nTemplate), [&](HWND hDlg) {
      Pump();
      const Seen before = Look(hDlg, c.nSlider, c.nText);
      for (double f : {0.1, 0.5, 0.9}) {
        Handle(hDlg, c.nSlider, f, {3, 7, 3, 0});
        const Seen after = Look(hDlg, c.nSlider, c.nText);
        EXPECT_EQ(after.text, before.text) << f;
        EXPECT_EQ(after.nPos, before.nPos) << f;
        EXPECT_TRUE(::EqualRect(&after.thumb, &before.thumb)) << f;
      }
      // One step's distance from the thumb's end: one step, the thumb as far as the pointer went.
      auto* pSlider = static_cast<CSliderBar*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, c.nSlider)));
      ASSERT_NE(pSlider, nullptr);
      const RECT now = pSlider->GetThumbRect(), next = pSlider->GetThumbRect(before.nPos + 1);
      const int nStep = pSlider->IsHorizontal() ? next.left - now.left : next.top - now.top;
      ASSERT_GT(nStep, 0);
      Handle(hDlg, c.nSlider, 0.1, {nStep});
      const Seen moved = Look(hDlg, c.nSlider, c.nText);
      EXPECT_EQ(moved.nPos, before.nPos + 1);
      EXPECT_EQ(
        pSlider->IsHorizontal() ? moved.thumb.left - before.thumb.left : moved.thumb.top - before.thumb.top,
        nStep);
      ++nRun;
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    EXPECT_EQ(ChooseCommand(c.nCommand, FALSE, FALSE) & (MF_GRAYED | MF_DISABLED), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(nRun, 1);
  }
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]);
}

}  // namespace
