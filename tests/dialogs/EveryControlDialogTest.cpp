// The dialog of every control kind, run as a user runs it: keys, clicks, typing, data exchange.
#include "tests/dialogs/DialogTestSupport.h"

#include <map>

namespace {

// The initial member values are what the first exchange puts into the controls, so tests compare
// against them. The counters are raised by the message map handlers and show which notifications
// arrived.
class CEveryDialog : public CDialog {
 public:
  explicit CEveryDialog(CWnd* pParent) : CDialog(IDD_EVERY, pParent) {}

  CString m_name = "Take 1";
  int m_count = 5;
  float m_gain = 1.5f;
  // An index into the strings added in OnInitDialog: 1 is "Careful".
  int m_mode = 1;
  CString m_rate = "44100";
  int m_file = 2;
  int m_dither = 1;
  // The position within the radio group that starts at IDC_LEFT: 0 is IDC_LEFT, 1 is IDC_RIGHT and
  // 2 is IDC_BOTH.
  int m_channel = 2;
  int m_scroll = 30;
  CSpinButtonCtrl m_spin;
  int m_clicks = 0;
  int m_selChanges = 0;
  // Counts EN_CHANGE from the exchange's own writes as well as from typing.
  int m_editChanges = 0;
  // The itemState of the latest draw request for IDC_OWNER, kept so that a test can see how the
  // button was last drawn.
  UINT m_lastDrawState = 0;
  int m_ownerClicks = 0;

  // Runs in both directions, as pDX says. Each DDV call directly follows the DDX call for the same
  // control, because a failed check puts the focus on the control exchanged last. A failure
  // abandons the rest of the exchange, so the members further down keep their old values.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Control(pDX, IDC_SPIN, m_spin);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 20);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDV_MinMaxInt(pDX, m_count, 1, 100);
    DDX_Text(pDX, IDC_GAIN, m_gain);
    DDV_MinMaxFloat(pDX, m_gain, 0.0f, 10.0f);
    DDX_CBIndex(pDX, IDC_MODE, m_mode);
    DDX_CBString(pDX, IDC_RATE, m_rate);
    DDX_LBIndex(pDX, IDC_FILES, m_file);
    DDX_Check(pDX, IDC_DITHER, m_dither);
    DDX_Radio(pDX, IDC_LEFT, m_channel);
    DDX_Scroll(pDX, IDC_SCROLL, m_scroll);
  }

  BOOL OnInitDialog() override
  {
    // The lists are filled before the base OnInitDialog, because that call runs the exchange:
    // selecting index 1 or the string "44100" needs the items to be there already. The scroll
    // range is set early for the same reason.
    for (const char* s : {"Normal", "Careful", "Strict"})
      SendDlgItemMessage(IDC_MODE, CB_ADDSTRING, 0, (LPARAM)s);
    for (const char* s : {"22050", "44100", "48000"})
      SendDlgItemMessage(IDC_RATE, CB_ADDSTRING, 0, (LPARAM)s);
    for (const char* s : {"intro.wav", "take1.wav", "take2.wav", "outro.wav", "noise.wav", "hum.wav"})
      SendDlgItemMessage(IDC_FILES, LB_ADDSTRING, 0, (LPARAM)s);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_SCROLL), SB_CTL, 0, 100, FALSE);
    SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, 60);
    SendDlgItemMessage(IDC_TRACK, TBM_SETTICFREQ, 10);
    SendDlgItemMessage(IDC_TRACK, TBM_SETPOS, TRUE, 40);
    for (const char* s : {"General", "Advanced"}) {
      TCITEMA it = {TCIF_TEXT, 0, 0, (LPSTR)s, 0, 0, 0};
      // Index 9 is past the end, so each tab is appended and the order of the loop is kept.
      SendDlgItemMessage(IDC_TAB, TCM_INSERTITEMA, 9, (LPARAM)&it);
    }
    CDialog::OnInitDialog();
    // m_spin is attached by DDX_Control during the base call, so it has no window to set a range
    // on before that.
    m_spin.SetRange(0, 100);
    // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab stop.
    return TRUE;
  }

  void OnDitherClicked() { ++m_clicks; }
  void OnModeChanged() { ++m_selChanges; }
  void OnNameChanged() { ++m_editChanges; }
  void OnOwnerClicked() { ++m_ownerClicks; }
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
  {
    // Draw requests for other controls go on to the default handling and leave m_lastDrawState
    // alone.
    if (nIDCtl != IDC_OWNER) {
      Default();
      return;
    }
    m_lastDrawState = lpDIS->itemState;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rc(lpDIS->rcItem);
    ::DrawEdge(lpDIS->hDC, &rc, (lpDIS->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED,
               BF_RECT | BF_MIDDLE);
    pDC->SetBkMode(TRANSPARENT);
    ::SetTextColor(lpDIS->hDC, RGB(0, 0, 128));
    ::DrawTextA(lpDIS->hDC, "Level", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEveryDialog, CDialog)
ON_BN_CLICKED(IDC_DITHER, OnDitherClicked)
ON_BN_CLICKED(IDC_OWNER, OnOwnerClicked)
ON_CONTROL(CBN_SELCHANGE, IDC_MODE, OnModeChanged)
ON_CONTROL(EN_CHANGE, IDC_NAME, OnNameChanged)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST_F(DialogTest, TabOrderAndMnemonicsMoveFocusAsOnWindows)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  dlg.m_channel = 0;  // the checked radio button is its group's tab stop
  // Tab visits the tab stops in template order: the combo's edit counts as the combo; labels, group
  // boxes and the unchecked radio buttons are skipped; Shift+Tab goes back and wraps.
  const int order[] = {IDC_NAME,   IDC_COUNT, IDC_GAIN,   IDC_MODE, IDC_RATE,    IDC_FILES,
                       IDC_SCROLL, IDC_TAB,   IDC_DITHER, IDC_KEEP, IDC_PARTIAL, IDC_LEFT,
                       IDC_TRACK,  IDC_OWNER, IDOK,       IDCANCEL, IDC_NAME};
  // Each step checks where the previous key led before it presses the next one. The Tab pressed at
  // the second IDC_NAME is therefore checked by the step after the loop, which expects IDC_COUNT.
  for (int id : order)
    Then([id](HWND h) {
      EXPECT_EQ(FocusId(h), id);
      OrvaPressKey(VK_TAB);
    });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_COUNT);
    // The second argument holds Shift down, so this goes back from IDC_COUNT to IDC_NAME; the next
    // one wraps to IDCANCEL.
    OrvaPressKey(VK_TAB, TRUE);
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_NAME);
    OrvaPressKey(VK_TAB, TRUE);
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDCANCEL);
    AltKey('M');  // a label's mnemonic goes to the control after it
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_MODE);
    AltKey('D');  // a check box's mnemonic focuses and clicks it
  });
  // The lambda may hold dlg by reference, since the steps run inside DoModal while dlg is still
  // alive.
  Then([&dlg](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_DITHER);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_DITHER), 0u);  // it was checked
    EXPECT_EQ(dlg.m_clicks, 1);
    AltKey('L');
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_LEFT);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_LEFT), 1u);
    OrvaPressKey(VK_DOWN);  // arrows move within the group and check auto radio buttons
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_RIGHT);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_RIGHT), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_LEFT), 0u);
    // The first Up goes from IDC_RIGHT to IDC_LEFT, the second from IDC_LEFT round to IDC_BOTH.
    OrvaPressKey(VK_UP);
    OrvaPressKey(VK_UP);  // wraps inside the group
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_BOTH);
    OrvaPressKey(VK_TAB);  // out of the group: the checked radio button was the only stop in it
  });
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDC_TRACK);
    OrvaPressKey(VK_ESCAPE);
  });
  // The steps have to be queued before this call, which does not return until the dialog ends.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Controls that share mnemonics, as captions often do: a shared letter walks the focus between them.
class CSharedLettersDialog : public CDialog {
 public:
  explicit CSharedLettersDialog(CWnd* pParent) : CDialog(IDD_SHARED, pParent) {}
  // Clicks by control id. An id without an entry was never clicked, so an empty map means that no
  // button was pressed.
  std::map<int, int> m_clicks;

  BOOL OnInitDialog() override
  {
    CDialog::OnInitDialog();
    // IDC_PROCESS starts as the checked one, so a mnemonic that wrongly checked IDC_ONLINE while
    // moving the focus would show up in the compared states.
    CheckRadioButton(IDC_ONLINE, IDC_TESTIT, IDC_PROCESS);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    // OK and Cancel are left out, so the map holds just the buttons under test. The command is
    // still passed on, or the dialog could not close.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
      ++m_clicks[LOWORD(wParam)];
    return CDialog::OnCommand(wParam, lParam);
  }
};

TEST_F(DialogTest, SharedMnemonicOnlyMovesTheFocusAndUniqueOnePresses)
{
  struct Case {
    const char* kind;
    char letter;  // shared by a button and another control
    int first;    // the button it reaches from OK
    int second;   // the other control
    UINT press;   // the key that then presses the focused button
    char unique;  // a letter no other control has
    int uniqueId;
    UINT checkedAfter;  // the first button's check after the press
  };
  const Case cases[] = {
    {"push button", 'M', IDC_REMOVE, IDC_FILTERNAME, VK_RETURN, 'S', IDC_SORT, 0},
    {"check box", 'F', IDC_FULLPATH, IDC_RESOLUTION, VK_SPACE, 'K', IDC_KEEPALL, 1},
    {"radio button", 'O', IDC_ONLINE, IDC_PROCESS, VK_SPACE, 'T', IDC_TESTIT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CSharedLettersDialog dlg(CWnd::FromHandle(m_hOwner));
    // Takes the checks of the five buttons in a fixed order, so that two moments can be compared
    // as whole vectors.
    auto states = [](HWND h) {
      std::vector<UINT> v;
      for (int id : {IDC_FULLPATH, IDC_KEEPALL, IDC_ONLINE, IDC_PROCESS, IDC_TESTIT})
        v.push_back(IsDlgButtonChecked(h, id));
      return v;
    };
    std::vector<UINT> before;
    // The steps capture by reference the variables of this iteration, which is sound because
    // DoModal below uses up the steps before the iteration ends.
    Then([&](HWND h) {
      before = states(h);
      // With TRUE as the last argument, the message takes a window handle. Starting from OK makes
      // the mnemonic search begin at the same place in each case.
      SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDOK), TRUE);
      AltKey(c.letter);
    });
    Then([&](HWND h) {
      EXPECT_EQ(FocusId(h), c.first);
      AltKey(c.letter);
    });
    Then([&](HWND h) {
      EXPECT_EQ(FocusId(h), c.second);
      AltKey(c.letter);  // round again
    });
    Then([&](HWND h) {
      EXPECT_EQ(FocusId(h), c.first);
      // Three presses of the shared letter have gone by; for 'M' the focus went to IDC_REMOVE,
      // IDC_FILTERNAME and back to IDC_REMOVE. None of them may count as a click or change a
      // check.
      EXPECT_TRUE(dlg.m_clicks.empty());
      EXPECT_EQ(states(h), before);
      OrvaPressKey(c.press);
    });
    Then([&](HWND h) {
      EXPECT_EQ(dlg.m_clicks[c.first], 1);
      // IDC_REMOVE is a push button and has no check state to compare.
      if (c.first != IDC_REMOVE) EXPECT_EQ(IsDlgButtonChecked(h, c.first), c.checkedAfter);
      AltKey(c.unique);
    });
    Then([&](HWND h) {
      EXPECT_EQ(FocusId(h), c.uniqueId);
      EXPECT_EQ(dlg.m_clicks[c.uniqueId], 1);
      OrvaPressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(DialogTest, DataExchangeRoundTripsAndFailedCheckKeepsDialogOpen)
{
  // Records the message boxes raised while it lives. The next step still gets the dialog itself,
  // not a box.
  COrvaMessageBoxScript boxes;
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  Then([](HWND h) {
    EXPECT_EQ(Text(GetDlgItem(h, IDC_NAME)), "Take 1");
    EXPECT_EQ(Text(GetDlgItem(h, IDC_COUNT)), "5");
    EXPECT_EQ(Text(GetDlgItem(h, IDC_GAIN)), "1.5");
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_MODE, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(GetDlgItem(h, IDC_RATE)), "44100");
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_FILES, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_DITHER), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_BOTH), 1u);
    EXPECT_EQ(GetScrollPos(GetDlgItem(h, IDC_SCROLL), SB_CTL), 30);
    // Moving the focus this way also selects the edit's text, so typing replaces the "5" instead
    // of adding to it.
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_COUNT), TRUE);
    OrvaType("250");
    // Enter presses OK, whose exchange parses 250 and then fails the 1 to 100 check, so the dialog
    // stays open for the next step.
    OrvaPressKey(VK_RETURN);
  });
  Then([&boxes](HWND h) {
    // An ASSERT here leaves just this lambda, which is enough to guard the access to Boxes()[0]
    // below.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.LastText(), "Please enter an integer between 1 and 100.");
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_TRUE(IsWindowVisible(h));
    // The focus is back on the value with its text selected, so typing replaces it.
    EXPECT_EQ(FocusId(h), IDC_COUNT);
    DWORD a = 0, b = 0;
    SendDlgItemMessageA(h, IDC_COUNT, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 0u);
    // The selection runs from 0 to 3, the whole length of "250".
    EXPECT_EQ(b, 3u);
    OrvaType("42");
  });
  Then([](HWND h) {
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_NAME), TRUE);
    OrvaType("Mix");
  });
  Then([](HWND h) {
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_FILES), TRUE);
    // Moves the selection from index 2 to 3, the value expected in m_file after OK.
    OrvaPressKey(VK_DOWN);
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Still the one box from the failed attempt: the second OK passed its checks without a message.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(dlg.m_count, 42);
  EXPECT_EQ(dlg.m_name, CString("Mix"));
  EXPECT_EQ(dlg.m_file, 3);
  EXPECT_FLOAT_EQ(dlg.m_gain, 1.5f);
  EXPECT_EQ(dlg.m_mode, 1);
  EXPECT_EQ(dlg.m_rate, CString("44100"));
  EXPECT_EQ(dlg.m_dither, 1);
  EXPECT_EQ(dlg.m_channel, 2);
  EXPECT_EQ(dlg.m_scroll, 30);
}

TEST_F(DialogTest, FailedExchangeShowsTheStandardBoxAndFocusesTheControl)
{
  struct Case {
    int id;
    const char* text;
    const char* message;
  };
  // Parsing and range are separate checks with their own messages. "0" parses but lies below 1,
  // while "99999999999" does not fit an int and so gets the parse message, not the range one.
  // "1,5" fails because a comma is not taken as a decimal point.
  const Case cases[] = {
    {IDC_COUNT, "abc", "Please enter an integer."},
    {IDC_COUNT, "0", "Please enter an integer between 1 and 100."},
    {IDC_COUNT, "99999999999", "Please enter an integer."},
    {IDC_GAIN, "1,5", "Please enter a number."},
    {IDC_GAIN, "12", "Please enter a number between 0 and 10."},
    {IDC_NAME, "a name far longer than twenty", "Please enter no more than 20 characters."},
  };
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  // The dialog is modeless here, so no steps are needed: the test calls UpdateData itself and
  // looks at the result at once.
  ASSERT_TRUE(dlg.Create(IDD_EVERY, CWnd::FromHandle(m_hOwner)));
  dlg.ShowWindow(SW_SHOW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new recorder for each case, so LastText cannot come from an earlier one.
    COrvaMessageBoxScript boxes;
    dlg.m_count = 5;  // a value that passed its parse but not its range check was stored
    dlg.m_gain = 1.5f;
    dlg.m_name = "Take 1";
    // Puts valid values back into the controls, so the text set next is the one thing that can
    // fail.
    dlg.UpdateData(FALSE);
    dlg.SetDlgItemText(c.id, c.text);
    // Moves the focus away first; otherwise the check of FocusId below could pass without the
    // exchange having moved it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDOK));
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(boxes.LastText(), c.message);
    EXPECT_EQ(FocusId(dlg.m_hWnd), c.id);
  }
  // The window has to go before dlg, the local object that handles its messages.
  dlg.DestroyWindow();
}

TEST_F(DialogTest, DropDownListSelectsByKeyboard)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  Then([](HWND h) {
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_MODE), TRUE);
    // Down changes the selection of the closed list directly, here from 1 to 2.
    OrvaPressKey(VK_DOWN);
  });
  Then([&dlg](HWND h) {
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_MODE, CB_GETCURSEL, 0, 0), 2);
    // The index set by the initial exchange sends no CBN_SELCHANGE, so the count is 1 after the
    // first key.
    EXPECT_EQ(dlg.m_selChanges, 1);
    OrvaPressKey(VK_DOWN);  // already the last item: nothing changes
    // The search ignores case and wraps: from "Strict" at index 2 it comes round to "Normal" at
    // index 0.
    OrvaInjectChar('n');    // the next item that starts with the letter
  });
  Then([&dlg](HWND h) {
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_MODE, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(GetDlgItem(h, IDC_MODE)), "Normal");
    EXPECT_EQ(dlg.m_selChanges, 2);
    AltKey(VK_DOWN);  // drops the list
  });
  Then([](HWND h) {
    EXPECT_TRUE(SendDlgItemMessageA(h, IDC_MODE, CB_GETDROPPEDSTATE, 0, 0));
    // The dropped list is a window of its own outside the dialog, so it is looked up by class and
    // not with GetDlgItem.
    EXPECT_NE(OrvaFindWindow(nullptr, "ComboLBox", nullptr), nullptr);
    EXPECT_TRUE(IsWindowVisible(OrvaFindWindow(nullptr, "ComboLBox", nullptr)));
    // Two moves from index 0 lead to 2, which Enter accepts.
    OrvaPressKey(VK_DOWN);
    OrvaPressKey(VK_DOWN);
    OrvaPressKey(VK_RETURN);  // closes the list; the dialog stays
  });
  Then([&dlg](HWND h) {
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(SendDlgItemMessageA(h, IDC_MODE, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_MODE, CB_GETCURSEL, 0, 0), 2);
    // The two arrow moves in the open list add one notification in total, taking the count from 2
    // to 3.
    EXPECT_EQ(dlg.m_selChanges, 3);
    // Clicking the closed list drops it; clicking an item chooses it.
    POINT pt = Center(h, IDC_MODE);
    OrvaClick(pt.x, pt.y);
  });
  Then([](HWND h) {
    HWND list = OrvaFindWindow(nullptr, "ComboLBox", nullptr);
    ASSERT_TRUE(IsWindowVisible(list));
    RECT item;
    // The rectangle is in the list's client coordinates, so its centre has to be converted before
    // the click, which takes screen coordinates.
    SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&item);
    POINT pt = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &pt);
    OrvaClick(pt.x, pt.y);
  });
  Then([](HWND h) {
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_MODE, CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(SendDlgItemMessageA(h, IDC_MODE, CB_GETDROPPEDSTATE, 0, 0));
    OrvaPressKey(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_mode, 1);  // Cancel exchanges nothing
}

TEST_F(DialogTest, ClicksToggleCheckBoxesAndPressOwnerDrawnButtons)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  Then([](HWND h) {
    POINT pt = Center(h, IDC_DITHER);
    OrvaClick(pt.x, pt.y);
  });
  Then([](HWND h) {
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_DITHER), 0u);
    EXPECT_EQ(FocusId(h), IDC_DITHER);
    POINT pt = Center(h, IDC_DITHER);
    OrvaClick(pt.x, pt.y);
    pt = Center(h, IDC_PARTIAL);
    // The two clicks lead from unchecked through checked to indeterminate.
    for (int i = 0; i < 2; ++i) OrvaClick(pt.x, pt.y);
  });
  Then([&dlg](HWND h) {
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_DITHER), 1u);
    EXPECT_EQ(dlg.m_clicks, 2);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_PARTIAL), UINT(BST_INDETERMINATE));  // a three-state box cycles
    // A press on the owner-drawn button draws it pushed and focused; the release clicks it.
    POINT pt = Center(h, IDC_OWNER);
    // Press and release are in separate steps, so the loop goes idle between them and the button
    // is drawn in its pushed state.
    OrvaInjectMouseButton(pt.x, pt.y, VK_LBUTTON, TRUE);
  });
  Then([&dlg](HWND h) {
    // The mask keeps the two bits of interest, so other state bits cannot disturb the comparison.
    EXPECT_EQ(dlg.m_lastDrawState & (ODS_SELECTED | ODS_FOCUS), UINT(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(dlg.m_ownerClicks, 0);
    POINT pt = Center(h, IDC_OWNER);
    OrvaInjectMouseButton(pt.x, pt.y, VK_LBUTTON, FALSE);
  });
  Then([&dlg](HWND h) {
    // The release has redrawn the button unpushed and sent its one click.
    EXPECT_EQ(dlg.m_lastDrawState & ODS_SELECTED, 0u);
    EXPECT_EQ(dlg.m_ownerClicks, 1);
    OrvaPressKey(VK_ESCAPE);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, EditsTakeTypedCharacters)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  // Starts from an empty field, so the expected text consists of nothing but the typed characters.
  dlg.m_name = "";
  Then([](HWND h) {
    POINT pt = Center(h, IDC_NAME);
    OrvaClick(pt.x, pt.y);
    OrvaType("Hello");
    OrvaPressKey(VK_BACK);
    OrvaPressKey(VK_HOME);
    OrvaType("X");
  });
  Then([&dlg](HWND h) {
    EXPECT_EQ(Text(GetDlgItem(h, IDC_NAME)), "XHell");
    // One for the exchange, five for "Hello", one for Backspace and one for "X" make 8; Home
    // changes no text.
    EXPECT_EQ(dlg.m_editChanges, 8);  // the first is the initial text put in by the exchange
    // Shift+End selects to the end; typing replaces the selection; Ctrl+C / Ctrl+V use the clipboard.
    OrvaPressKey(VK_END, TRUE);
    // The third argument holds Ctrl down. With the caret after "X", the selection is "Hell"; it is
    // copied, replaced by "y" and pasted after it, which gives "XyHell".
    OrvaPressKey('C', FALSE, TRUE);
    OrvaType("y");
    OrvaPressKey('V', FALSE, TRUE);
  });
  Then([](HWND h) {
    // A number field refuses letters.
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_COUNT), TRUE);
    // The old "5" is selected and gets replaced; the "a" is dropped, which leaves "12".
    OrvaType("1a2");
  });
  Then([](HWND h) {
    EXPECT_EQ(Text(GetDlgItem(h, IDC_NAME)), "XyHell");
    EXPECT_EQ(Text(GetDlgItem(h, IDC_COUNT)), "12");
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_name, CString("XyHell"));
  EXPECT_EQ(dlg.m_count, 12);
}

TEST_F(DialogTest, SpinButtonStepsItsBuddy)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  Then([](HWND h) {
    HWND spin = GetDlgItem(h, IDC_SPIN);
    EXPECT_EQ((HWND)SendMessageA(spin, UDM_GETBUDDY, 0, 0), GetDlgItem(h, IDC_COUNT));
    // The arrows sit at the right end of the buddy edit.
    RECT rs, rb;
    GetWindowRect(spin, &rs);
    GetWindowRect(GetDlgItem(h, IDC_COUNT), &rb);
    EXPECT_EQ(rs.top, rb.top);
    EXPECT_EQ(rs.bottom, rb.bottom);
    EXPECT_GE(rs.left, rb.left);
    RECT rc;
    GetWindowRect(spin, &rc);
    // Three pixels below the top edge hits the upper arrow, which takes the buddy from 5 to 6.
    OrvaClick((rc.left + rc.right) / 2, rc.top + 3);
  });
  Then([](HWND h) {
    EXPECT_EQ(Text(GetDlgItem(h, IDC_COUNT)), "6");
    RECT rc;
    GetWindowRect(GetDlgItem(h, IDC_SPIN), &rc);
    // Two clicks near the bottom edge hit the lower arrow and step from 6 to 5 to 4.
    OrvaClick((rc.left + rc.right) / 2, rc.bottom - 3);
    OrvaClick((rc.left + rc.right) / 2, rc.bottom - 3);
  });
  Then([](HWND h) {
    EXPECT_EQ(Text(GetDlgItem(h, IDC_COUNT)), "4");
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_count, 4);
}

TEST_F(DialogTest, EveryControlDialogLooksClassic)
{
  CEveryDialog dlg(CWnd::FromHandle(m_hOwner));
  Then([](HWND h) { SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDC_NAME), TRUE); });
  Then([](HWND h) {
    // Lets outstanding painting finish, so that the saved picture and the pixels read below show
    // the final state.
    OrvaRunUntilIdle();
    OrvaSaveScreen("dialogs-every-control.png");
    // The dialog face, its active caption and the white field of an edit.
    RECT rc;
    GetClientRect(h, &rc);
    // A point just inside the lower right corner, where no control covers the dialog's face.
    POINT face = {rc.right - 4, rc.bottom - 4};
    ClientToScreen(h, &face);
    EXPECT_EQ(OrvaScreenPixel(face.x, face.y), 0xC0C0C0u);
    RECT cap;
    ASSERT_TRUE(OrvaGetCaptionRect(h, &cap));
    EXPECT_EQ(OrvaScreenPixel(cap.left, cap.top + 3), 0x000080u);
    RECT er;
    GetWindowRect(GetDlgItem(h, IDC_GAIN), &er);
    EXPECT_EQ(OrvaScreenPixel(er.right - 5, er.bottom - 5), 0xFFFFFFu);
    // Dialog units follow the dialog's font (6 x 13), not the System font's units (8 x 16).
    LONG units = GetDialogBaseUnits();
    EXPECT_EQ(LOWORD(units), 8);
    EXPECT_EQ(HIWORD(units), 16);
    // The template is 260 units wide and 4 horizontal units make one character width, so the
    // client is 260 * 6 / 4 = 390 pixels wide. The System font's width of 8 would give 520.
    EXPECT_EQ(rc.right, 260 * 6 / 4);
    // The template's size in dialog units; mapped to pixels it must equal the client area the
    // dialog really got.
    RECT map = {0, 0, 260, 214};
    MapDialogRect(h, &map);
    EXPECT_EQ(rc.right, map.right);
    EXPECT_EQ(rc.bottom, map.bottom);
    OrvaPressKey(VK_ESCAPE);
  });
  dlg.DoModal();
}

}  // namespace
