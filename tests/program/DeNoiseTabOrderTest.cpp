// DeHiss and DeNoise used with the keyboard: Tab walks each form in its layout order, the controls
// of each group together, and never back up and to the left inside a group.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeNoiseDlg.h"

#include <set>
#include <strings.h>

using namespace program_test;

namespace {

using DeNoiseTabOrderTest = ProgramTest;

// A control's rectangle in the dialog's client coordinates.
CRect RectIn(HWND hDlg, HWND hControl)
{
  CRect rc;
  ::GetWindowRect(hControl, &rc);
  ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// The group boxes of the dialog and the one (by index, -1 for none) that holds a control's centre.
std::vector<CRect> GroupBoxes(HWND hDlg)
{
  std::vector<CRect> groups;
  for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if ((::GetWindowLongA(h, GWL_STYLE) & 0x0F) == BS_GROUPBOX && ::IsWindowVisible(h)) {
      char cls[16] = "";
      ::GetClassNameA(h, cls, sizeof cls);
      if (strcasecmp(cls, "Button") == 0) groups.push_back(RectIn(hDlg, h));
    }
  return groups;
}

int GroupOf(const std::vector<CRect>& groups, const CRect& rc)
{
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].PtInRect(rc.CenterPoint())) return int(i);
  return -1;
}

struct Stop {
  int nId;
  CRect rc;
  int nGroup;
};

}  // namespace

// The forms of DeHiss and DeNoise, each from its menu with two files open: a Tab round visits every
// control once; the controls of a group come one after another, and within a group (or outside every
// group) a next control never lies wholly above the one before it and not to its right.
TEST_F(DeNoiseTabOrderTest, TabFollowsTheLayoutOfEachForm)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo();
  ASSERT_TRUE(pFirst && pSecond);
  const struct {
    UINT nCommand;
    int nTemplate;
  } forms[] = {{ID_TEST_DENOISE, IDD_DENOISE_TEST},
               {ID_TEST_DEHISS, IDD_DEHISS_TEST},
               {ID_RESTORE_DENOISE, IDD_DENOISE},
               {ID_RESTORE_DEHISS, IDD_DEHISS}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.nTemplate);
    ClickCaption(pSecond);
    std::vector<Stop> stops;
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    HWND hStart = nullptr;
    bool bRound = false;
    for (int n = 0; n < 40; ++n)
      script.Then(form.nTemplate, [&](HWND hDlg) {
        HWND h = FocusControl();
        bRound = bRound || h == hStart;
        if (bRound) return;
        if (!hStart) hStart = h;
        const CRect rc = RectIn(hDlg, h);
        stops.push_back({::GetDlgCtrlID(h), rc, GroupOf(GroupBoxes(hDlg), rc)});
        OrvaPressKey(VK_TAB);
      });
    script.Then(form.nTemplate, [](HWND) { OrvaPressKey(VK_ESCAPE); });
    EXPECT_EQ(ChooseCommand(form.nCommand, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    ASSERT_TRUE(script.Finished());
    EXPECT_TRUE(bRound) << "Tab comes back to where it started";
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();

    // The round from the form's top left control.
    auto first = std::min_element(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
      return std::make_pair(a.rc.top, a.rc.left) < std::make_pair(b.rc.top, b.rc.left);
    });
    std::rotate(stops.begin(), first, stops.end());
    std::string walk;
    for (const Stop& stop : stops) walk += std::to_string(stop.nId) + " ";
    SCOPED_TRACE(walk);
    ASSERT_GE(stops.size(), 10u);
    std::set<int> ids, groupsLeft;
    for (size_t i = 0; i < stops.size(); ++i) {
      EXPECT_TRUE(ids.insert(stops[i].nId).second) << stops[i].nId << " is reached twice";
      if (i == 0) continue;
      const Stop &prev = stops[i - 1], &next = stops[i];
      if (next.nGroup != prev.nGroup) {
        if (prev.nGroup >= 0) groupsLeft.insert(prev.nGroup);
        EXPECT_EQ(groupsLeft.count(next.nGroup), 0u) << next.nId << " comes back to a group left before";
        continue;
      }
      EXPECT_FALSE(next.rc.bottom <= prev.rc.top && next.rc.left <= prev.rc.left)
        << next.nId << " lies above and left of " << prev.nId;
    }
  }
}
