// Dialogs built from pages, used with the keyboard alone: Tab and Shift+Tab go round every control of
// the dialog through its page, Ctrl+Tab turns the pages, and Enter and Esc do what OK and Cancel do,
// wherever the focus is.
#include "ProgramTestSupport.h"
#include "RealTimeScript.h"

#include "resources/resource.h"
#include "shell/PrefGeneralPage.h"
#include "shell/PrefSoundCardPage.h"
#include "shell/PreferencesDlg.h"

using namespace program_test;

namespace {

using PagedDialogKeysTest = ProgramTest;

// The control with the focus sits on a page of the dialog, not on the dialog itself.
bool FocusOnPage(HWND hDlg)
{
  HWND hFocus = ::GetFocus();
  return hFocus && ::IsChild(hDlg, hFocus) && ::GetParent(hFocus) != hDlg;
}

// Steps that note the focus, then press Tab (with Shift when asked), nSteps times.
void WalkWithTab(CDialogScript& script, int nTemplateId, int nSteps, std::vector<int>& seen, BOOL bShift)
{
  for (int i = 0; i < nSteps; ++i)
    script.Then(nTemplateId, [&seen, bShift](HWND) {
      seen.push_back(FocusId());
      OrvaPressKey(VK_TAB, bShift);
    });
}

bool Holds(const std::vector<int>& seen, std::initializer_list<int> ids)
{
  return std::all_of(ids.begin(), ids.end(),
                     [&](int id) { return std::find(seen.begin(), seen.end(), id) != seen.end(); });
}

}  // namespace

// Options > Preferences: Tab and Shift+Tab reach the General page's controls, the tab strip, OK, Save
// setup and Cancel; Ctrl+Tab brings the Sound card page, whose controls Tab then reaches; Esc from a
// page keeps a typed value from the settings, Enter from a page writes it.
TEST_F(PagedDialogKeysTest, PreferencesAreReachedWholeByKeyboard)
{
  StartEmpty();
  ASSERT_TRUE(OpenTwo().second);
  const int nBuffers = Frame()->m_nPlayBuffersPerSecond;
  const std::initializer_list<int> frameIds = {CTabbedDialog::IDC_TABS, IDOK, IDC_PREF_SAVE_SETUP, IDCANCEL};
  const std::initializer_list<int> soundIds = {
    IDC_PREF_LOCAL_PLAY,     IDC_PREF_LOCAL_PROCESSING, IDC_PREF_PLAY_BUFFERS, IDC_PREF_RECORD_BUFFERS,
    IDC_PREF_RESPONSE_DELAY, IDC_PREF_FAKE_VU,          IDC_PREF_PLAY_AND_SHOW};

  for (UINT vkLast : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(vkLast == VK_ESCAPE ? "Esc" : "Enter");
    std::vector<int> forward, backward, sound;
    int nPage = -1;
    BOOL bTyped = FALSE;
    CDialogScript script;
    WalkWithTab(script, IDD_PREFERENCES, 24, forward, FALSE);
    WalkWithTab(script, IDD_PREFERENCES, 24, backward, TRUE);
    script.Then(IDD_PREFERENCES, [](HWND) { OrvaPressKey(VK_TAB, FALSE, TRUE); });
    WalkWithTab(script, IDD_PREFERENCES, 12, sound, FALSE);
    // Tab on to the play buffers, type there and leave with the key.
    for (int i = 0; i < 12; ++i)
      script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
        nPage = int(::SendDlgItemMessageA(hDlg, CTabbedDialog::IDC_TABS, TCM_GETCURSEL, 0, 0));
        if (bTyped) return;
        if (FocusId() != IDC_PREF_PLAY_BUFFERS) return OrvaPressKey(VK_TAB);
        bTyped = TRUE;
        OrvaType("33");
        OrvaPressKey(vkLast);
      });
    script.Then(IDD_PREFERENCES, [](HWND hDlg) {
      ADD_FAILURE() << "the key left the dialog up";
      ::PostMessageA(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    ChooseCommand(ID_OPTIONS_PREFERENCES, FALSE, FALSE);
    EXPECT_EQ(OrvaFindDialog(IDD_PREFERENCES), nullptr);
    EXPECT_TRUE(Holds(forward, frameIds));
    EXPECT_TRUE(
      Holds(forward, {IDC_PREF_AUTOSAVE, IDC_PREF_CLIPPING_LOCK, IDC_PREF_UNDO_SIZE, IDC_PREF_RESOLUTION}));
    EXPECT_TRUE(Holds(backward, frameIds));
    EXPECT_TRUE(
      Holds(backward, {IDC_PREF_AUTOSAVE, IDC_PREF_CLIPPING_LOCK, IDC_PREF_UNDO_SIZE, IDC_PREF_RESOLUTION}));
    EXPECT_TRUE(Holds(sound, frameIds));
    EXPECT_TRUE(Holds(sound, soundIds));
    EXPECT_FALSE(Holds(sound, {IDC_PREF_AUTOSAVE}));
    EXPECT_EQ(nPage, 1);
    EXPECT_TRUE(bTyped);
    EXPECT_EQ(Frame()->m_nPlayBuffersPerSecond, vkLast == VK_RETURN ? 33 : nBuffers);
  }
}

// Restore > Real-time with a tool's page: Tab goes from the dialog into the page and out of it again,
// and Esc with the focus on the page closes the dialog.
TEST_F(PagedDialogKeysTest, RealTimePageIsPartOfTheTabOrderAndEscCloses)
{
  StartEmpty();
  ASSERT_TRUE(OpenTwo().second);
  for (int nTool : {kDeHissTool, kDeNoiseTool, kDeHum, kEqualizer}) {
    SCOPED_TRACE(nTool);
    std::vector<int> seen;
    std::vector<bool> onPage;
    BOOL bEscaped = FALSE;
    CDialogScript script;
    script.Then(IDD_REALTIME, [nTool](HWND hDlg) { CDialogScript::Pick(hDlg, IDC_RT_TOOL, nTool); });
    for (int i = 0; i < 80; ++i)
      script.Then(IDD_REALTIME, [&](HWND hDlg) {
        seen.push_back(FocusId());
        onPage.push_back(FocusOnPage(hDlg));
        // Once the walk has left the page and come back to it, Esc from there.
        const bool bLeft = std::find(onPage.begin(), onPage.end(), false) != onPage.end();
        if (onPage.back() && bLeft && Holds(seen, {IDC_RT_START, IDOK})) {
          bEscaped = TRUE;
          return OrvaPressKey(VK_ESCAPE);
        }
        OrvaPressKey(VK_TAB);
      });
    script.Then(IDD_REALTIME, [](HWND hDlg) {
      ADD_FAILURE() << "the dialog is still up";
      ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
    });
    ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE);
    EXPECT_TRUE(bEscaped);
    EXPECT_EQ(OrvaFindDialog(IDD_REALTIME), nullptr);
    EXPECT_TRUE(Holds(seen, {IDC_RT_TOOL, IDC_RT_BYPASS, IDC_RT_START, IDOK, IDC_RT_IN_CHANGE}));
  }
}

// Restore > Real-time: the fine setting beside a tool's level (a scroll bar on the DeClick, DeHiss and
// DeNoise pages) is reached by Tab like the page's other controls, and the arrow keys move it: the
// value shown beside the level follows.
TEST_F(PagedDialogKeysTest, RealTimeFineSettingsAreReachedByTabAndMovedByArrows)
{
  StartEmpty();
  ASSERT_TRUE(OpenTwo().second);
  const struct {
    int nTool, nBar, nValue;
  } cases[] = {{kDeClickTool, 1264, 1263}, {kDeHissTool, 1269, 1268}, {kDeNoiseTool, 1269, 1268}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nTool);
    std::string strBefore, strAfter;
    // The value shown beside the level, on the page that holds the focus.
    auto shown = [&c] {
      char text[32] = "";
      ::GetDlgItemTextA(::GetParent(::GetFocus()), c.nValue, text, sizeof text);
      return std::string(text);
    };
    BOOL bReached = FALSE;
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) { CDialogScript::Pick(hDlg, IDC_RT_TOOL, c.nTool); });
    for (int i = 0; i < 40; ++i)
      script.Then(IDD_REALTIME, [&](HWND hDlg) {
        if (bReached) return;
        if (FocusId() != c.nBar || !FocusOnPage(hDlg)) return OrvaPressKey(VK_TAB);
        bReached = TRUE;
        strBefore = shown();
        OrvaPressKey(VK_RIGHT);
      });
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      if (bReached) strAfter = shown();
      OrvaPressKey(VK_ESCAPE);
    });
    ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE);
    EXPECT_EQ(OrvaFindDialog(IDD_REALTIME), nullptr);
    ASSERT_TRUE(bReached);
    EXPECT_NE(strAfter, strBefore);
    EXPECT_FALSE(strAfter.empty());
  }
}

// Restore > Real-time with the Equalizer: Tab reaches a band's slider, whose arrow, Home and End keys
// move it as a track bar's; the band's value above it follows.
TEST_F(PagedDialogKeysTest, RealTimeEqualizerSlidersMoveByKeys)
{
  StartEmpty();
  ASSERT_TRUE(OpenTwo().second);
  const int nFirstSlider = 101, nFirstValue = 1001;
  std::vector<std::string> shown;
  BOOL bReached = FALSE;
  auto value = [&] {
    char text[32] = "";
    ::GetDlgItemTextA(::GetParent(::GetFocus()), nFirstValue, text, sizeof text);
    return std::string(text);
  };
  CDialogScript script;
  script.Then(IDD_REALTIME, [](HWND hDlg) { CDialogScript::Pick(hDlg, IDC_RT_TOOL, kEqualizer); });
  for (int i = 0; i < 40; ++i)
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      if (bReached) return;
      if (FocusId() != nFirstSlider || !FocusOnPage(hDlg)) return OrvaPressKey(VK_TAB);
      bReached = TRUE;
    });
  for (UINT vk : {VK_UP, VK_UP, VK_DOWN, VK_END, VK_HOME})
    script.Then(IDD_REALTIME, [&, vk](HWND) {
      if (!bReached) return;
      OrvaPressKey(vk);
      shown.push_back(value());
    });
  script.Then(IDD_REALTIME, [&](HWND) {
    if (bReached) shown.push_back(value());
    OrvaPressKey(VK_ESCAPE);
  });
  ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE);
  EXPECT_EQ(OrvaFindDialog(IDD_REALTIME), nullptr);
  ASSERT_TRUE(bReached);
  // Each value is read as the next key goes in, so the list runs one key behind.
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "1", "-15", "15"}));
}

// Restore > Real-time: Alt+T and Down walk the Current tool list while the focus stays in it (each
// tool's page comes and goes, its settings untouched); in DeHum's page Up and Down step the
// Frequency field as its arrow buttons do.
TEST_F(PagedDialogKeysTest, ArrowsWalkTheToolListAndStepSpinFields)
{
  StartEmpty();
  ASSERT_TRUE(OpenTwo().second);
  const int kFrequency = 1356;
  std::vector<int> chosen;
  std::vector<std::string> frequencies;
  BOOL bFocusInList = FALSE;
  CDialogScript script;
  script.Then(IDD_REALTIME, [](HWND) {
    OrvaInjectKey(VK_MENU, TRUE);
    OrvaPressKey('T');
    OrvaInjectKey(VK_MENU, FALSE);
    OrvaPressKey(VK_HOME);
  });
  for (int i = 0; i < kDeHum; ++i)
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      chosen.push_back(int(::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_GETCURSEL, 0, 0)));
      OrvaPressKey(VK_DOWN);
    });
  script.Then(IDD_REALTIME, [&](HWND hDlg) {
    chosen.push_back(int(::SendDlgItemMessageA(hDlg, IDC_RT_TOOL, CB_GETCURSEL, 0, 0)));
    bFocusInList = FocusId() == IDC_RT_TOOL;
    CDialogScript::Press(::GetParent(OrvaFindControl(hDlg, kFrequency)), kFrequency);
  });
  for (UINT vk : {VK_UP, VK_UP, VK_DOWN, VK_ESCAPE})
    script.Then(IDD_REALTIME, [&, vk](HWND hDlg) {
      char text[32] = "";
      ::GetWindowTextA(OrvaFindControl(hDlg, kFrequency), text, sizeof text);
      frequencies.push_back(text);
      OrvaPressKey(vk);
    });
  ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 3, kDeHum}));
  EXPECT_TRUE(bFocusInList);
  ASSERT_EQ(frequencies.size(), 4u);
  const int nFirst = std::atoi(frequencies[0].c_str());
  EXPECT_EQ(frequencies, (std::vector<std::string>{std::to_string(nFirst), std::to_string(nFirst + 1),
                                                   std::to_string(nFirst + 2), std::to_string(nFirst + 1)}));
}
