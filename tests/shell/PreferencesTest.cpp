// Options > Preferences: the two pages edited as a user would, kept by Save setup across a restart;
// values the pages refuse keep the dialog open on the field with its message.
#include "ShellTestSupport.h"

#include "resources/resource.h"
#include "shell/PrefGeneralPage.h"
#include "shell/PrefSoundCardPage.h"
#include "shell/PreferencesDlg.h"
#include "tests/support/DialogScript.h"
#include "ui/ProgramState.h"

namespace {

// Drives the dialog through its real controls. The pages are windows of their own, found by their
// template, while the tab control and the buttons belong to the dialog itself.
class PreferencesTest : public ShellTest {
 protected:
  // Clicks a tab of the dialog's tab control.
  static void ClickTab(HWND hDlg, int nTab)
  {
    HWND hTabs = ::GetDlgItem(hDlg, 1196);
    RECT rc{};
    ::SendMessageA(hTabs, TCM_GETITEMRECT, WPARAM(nTab), LPARAM(&rc));
    // The middle of the tab, in the tab control's client coordinates; it has to be converted
    // because the click is given in screen coordinates.
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(hTabs, &pt);
    OrvaClick(pt.x, pt.y);
    OrvaRunUntilIdle();
  }
  static HWND Page(int nTemplate) { return OrvaFindDialog(nTemplate); }
  static BOOL Checked(HWND hPage, int nID) { return ::IsDlgButtonChecked(hPage, nID) == BST_CHECKED; }
};

}  // namespace

TEST_F(PreferencesTest, ChangedValuesAreKeptBySaveSetupAcrossARestart)
{
  ASSERT_TRUE(Start());
  // Stays in place for the whole test, so a message raised by any of the edits is recorded and can
  // be checked to be absent.
  COrvaMessageBoxScript boxes;
  {
    CDialogScript script;
    script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
      HWND hGeneral = Page(IDD_PREF_GENERAL);
      ASSERT_NE(hGeneral, nullptr);
      // The built-in values as shown.
      EXPECT_EQ(CDialogScript::GetText(hGeneral, IDC_PREF_UNDO_SIZE), "40000");
      EXPECT_EQ(CDialogScript::GetText(hGeneral, IDC_PREF_RESOLUTION), "1");
      EXPECT_TRUE(Checked(hGeneral, IDC_PREF_PEAK_HOLD));
      CDialogScript::SetCheck(hGeneral, IDC_PREF_AUTOSAVE, FALSE);
      CDialogScript::SetCheck(hGeneral, IDC_PREF_FULL_PATHS, FALSE);
      CDialogScript::SetCheck(hGeneral, IDC_PREF_TIME_SYNC, TRUE);
      CDialogScript::SetCheck(hGeneral, IDC_PREF_PEAK_HOLD, FALSE);
      CDialogScript::SetText(hGeneral, IDC_PREF_UNDO_SIZE, "12345");
      // Typed in odd case on purpose: the words are accepted in any case and come back after the
      // restart as "View all".
      CDialogScript::SetText(hGeneral, IDC_PREF_RESOLUTION, "view ALL");
      ClickTab(hDlg, 1);
      HWND hSound = Page(IDD_PREF_SOUND_CARD);
      ASSERT_NE(hSound, nullptr);
      // The first page is hidden, not lost: its edits must still be there when Save setup is
      // pressed from the second one.
      EXPECT_FALSE(::IsWindowVisible(hGeneral));
      EXPECT_EQ(CDialogScript::GetText(hSound, IDC_PREF_PLAY_BUFFERS), "16");
      CDialogScript::SetText(hSound, IDC_PREF_PLAY_BUFFERS, "20");
      CDialogScript::SetText(hSound, IDC_PREF_LOCAL_PLAY, "2.5");
      CDialogScript::SetText(hSound, IDC_PREF_RESPONSE_DELAY, "300");
      CDialogScript::SetCheck(hSound, IDC_PREF_PLAY_AND_SHOW, TRUE);
      OrvaRunUntilIdle();
      // A picture of the dialog is saved just when the environment variable names a folder; the
      // test's result does not depend on it.
      if (const char* png = std::getenv("ORVA_PNG_DIR"))
        OrvaSaveScreen((std::string(png) + "/rec-prefs.png").c_str());
      CDialogScript::Press(hDlg, IDC_PREF_SAVE_SETUP);
    });
    SendCommand(ID_OPTIONS_PREFERENCES);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  // Save setup also applies the values to the running frame, not just to the stored setup.
  EXPECT_FALSE(Frame()->m_bFullPathNames);
  EXPECT_EQ(Frame()->m_nUndoSize, 12345);

  Restart();
  // The autosave box on the General page is this member of the frame. Frame() is called anew after
  // Restart rather than kept in a pointer from before.
  EXPECT_FALSE(Frame()->m_bAutoGroup);
  EXPECT_FALSE(Frame()->m_bPeakHold);
  // 2.5 has an exact binary form, so the float can be compared for equality.
  EXPECT_EQ(Frame()->m_fLocalPlayTime, 2.5f);
  // What the dialog shows after the restart.
  CDialogScript script;
  script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
    HWND hGeneral = Page(IDD_PREF_GENERAL);
    EXPECT_FALSE(Checked(hGeneral, IDC_PREF_AUTOSAVE));
    EXPECT_FALSE(Checked(hGeneral, IDC_PREF_FULL_PATHS));
    EXPECT_TRUE(Checked(hGeneral, IDC_PREF_TIME_SYNC));
    EXPECT_FALSE(Checked(hGeneral, IDC_PREF_PEAK_HOLD));
    // A box the first dialog never touched, to show that saving leaves the other settings as they
    // were.
    EXPECT_TRUE(Checked(hGeneral, IDC_PREF_CLIPPING_LOCK));
    // Without the autogroup file the undo size starts at its default.
    EXPECT_EQ(CDialogScript::GetText(hGeneral, IDC_PREF_UNDO_SIZE), "40000");
    EXPECT_EQ(CDialogScript::GetText(hGeneral, IDC_PREF_RESOLUTION), "View all");
    ClickTab(hDlg, 1);
    HWND hSound = Page(IDD_PREF_SOUND_CARD);
    EXPECT_EQ(CDialogScript::GetText(hSound, IDC_PREF_PLAY_BUFFERS), "20");
    EXPECT_EQ(CDialogScript::GetText(hSound, IDC_PREF_LOCAL_PLAY), "2.5");
    EXPECT_EQ(CDialogScript::GetText(hSound, IDC_PREF_RESPONSE_DELAY), "300");
    EXPECT_TRUE(Checked(hSound, IDC_PREF_PLAY_AND_SHOW));
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  SendCommand(ID_OPTIONS_PREFERENCES);
  EXPECT_TRUE(script.Finished());
}

TEST_F(PreferencesTest, RefusedValuesKeepTheDialogOpenAndCancelChangesNothing)
{
  ASSERT_TRUE(Start());
  // Neither the default of 40000 nor a value typed below, so a refused or cancelled edit that
  // still reached the frame would show.
  Frame()->m_nUndoSize = 777;
  COrvaMessageBoxScript boxes;
  struct Case {
    int nField;
    const char* text;
    const char* message;  // nullptr: accepted
  };
  // The undo size must be above zero. The resolution is refused at 0, at 1000001 and for text that
  // is neither a number nor the words for the whole view.
  const Case cases[] = {
    {IDC_PREF_UNDO_SIZE, "0", "The number specifying the undo buffer size must be positive."},
    {IDC_PREF_UNDO_SIZE, "-5", "The number specifying the undo buffer size must be positive."},
    {IDC_PREF_RESOLUTION, "0", "Wrong value for a default resolution."},
    {IDC_PREF_RESOLUTION, "1000001", "Wrong value for a default resolution."},
    {IDC_PREF_RESOLUTION, "abc", "Wrong value for a default resolution."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The recorder is shared by all the cases, so each one counts from what is already there and
    // expects exactly one box more.
    size_t nBoxes = boxes.Boxes().size();
    CDialogScript script;
    BOOL bStillOpen = FALSE;
    script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
      CDialogScript::SetText(Page(IDD_PREF_GENERAL), c.nField, c.text);
      CDialogScript::Press(hDlg, IDOK);
      OrvaRunUntilIdle();
      // Noted between the two buttons: OK must have left the dialog up. Cancel then ends it,
      // without which the command would not return.
      bStillOpen = ::IsWindowVisible(hDlg);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    SendCommand(ID_OPTIONS_PREFERENCES);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(bStillOpen);
    ASSERT_EQ(boxes.Boxes().size(), nBoxes + 1);
    EXPECT_EQ(boxes.LastText(), c.message);
    EXPECT_EQ(Frame()->m_nUndoSize, 777);
    EXPECT_EQ(Frame()->m_nDefaultResolution, 1);
  }

  // A Sound card value out of range keeps that page when another tab is clicked; Cancel after edits
  // on both pages changes nothing, peak hold included.
  {
    CDialogScript script;
    script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
      // A valid edit on the first page, made before the bad value on the second. Cancel has to
      // drop it as well, which the peak hold check at the end confirms.
      CDialogScript::SetCheck(Page(IDD_PREF_GENERAL), IDC_PREF_PEAK_HOLD, FALSE);
      ClickTab(hDlg, 1);
      HWND hSound = Page(IDD_PREF_SOUND_CARD);
      CDialogScript::SetText(hSound, IDC_PREF_PLAY_BUFFERS, "0");
      // Leaving a page checks its values. The 0 is refused, so the Sound card page stays visible
      // and the tab control still reports index 1.
      ClickTab(hDlg, 0);
      EXPECT_TRUE(::IsWindowVisible(hSound));
      EXPECT_EQ(::SendDlgItemMessageA(hDlg, 1196, TCM_GETCURSEL, 0, 0), 1);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    size_t nBoxes = boxes.Boxes().size();
    SendCommand(ID_OPTIONS_PREFERENCES);
    EXPECT_TRUE(script.Finished());
    // One box in all, from the refused tab click; Cancel does not check the bad value again.
    EXPECT_EQ(boxes.Boxes().size(), nBoxes + 1);
  }
  EXPECT_EQ(Frame()->m_nPlayBuffersPerSecond, 16);
  EXPECT_TRUE(Frame()->m_bPeakHold);

  // Unlimited in any case; a text that is no number leaves the size as it was.
  for (auto [text, nExpected] : {std::pair{"abc", 777}, std::pair{"unLIMITED", 2147483647}}) {
    // The order of the two texts matters: "abc" runs while the size is still 777 and must leave it
    // so, then "unLIMITED" sets the largest 32-bit int. Unlike a bad resolution, "abc" is no
    // reason to keep the dialog open, so OK alone ends it.
    CDialogScript script;
    // A copy: clang 14 refuses a structured binding captured by a lambda.
    const char* lpszText = text;
    script.Then(IDD_PREFERENCES, [&](HWND hDlg) {
      CDialogScript::SetText(Page(IDD_PREF_GENERAL), IDC_PREF_UNDO_SIZE, lpszText);
      CDialogScript::Press(hDlg, IDOK);
    });
    SendCommand(ID_OPTIONS_PREFERENCES);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(Frame()->m_nUndoSize, nExpected) << text;
  }
}
