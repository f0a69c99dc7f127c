// Modal loops, templates by id and by name, message boxes and window scroll bars.
#include "tests/dialogs/DialogTestSupport.h"

#include <atomic>
#include <thread>

namespace {

// A minimal dialog procedure: TRUE for WM_INITDIALOG lets the dialog manager set the focus, and OK
// or Cancel ends the dialog with the button's id as its result. FALSE hands the other messages to
// the default handling.
INT_PTR CALLBACK PlainProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(h, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, ModalDialogReturnsEndDialogCodeWhileOwnerIsDisabled)
{
  HWND owner = m_hOwner;
  Then([owner](HWND h) {
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(GetWindow(h, GW_OWNER), owner);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(FocusId(h), IDC_NAME);
    // Ends the dialog with a value that is no button id, so the result can have come from this
    // call alone.
    EndDialog(h, 1234);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_SMALL), owner, PlainProc, 0), 1234);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  // The dialog's window must be gone by the time DialogBoxParamA has returned.
  EXPECT_EQ(OrvaFindWindow(nullptr, nullptr, "Small"), nullptr);
}

TEST_F(DialogTest, TemplatesByNameAndKeysThatEndDialogs)
{
  // By name; Esc is the Cancel button.
  Then([](HWND h) {
    EXPECT_EQ(Text(h), "Named");
    OrvaPressKey(VK_ESCAPE);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "SMALLBYNAME", m_hOwner, PlainProc, 0), IDCANCEL);
  // Enter in an edit presses the default button; the close box is Cancel.
  Then([](HWND h) { OrvaPressKey(VK_RETURN); });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_SMALL), m_hOwner, PlainProc, 0), IDOK);
  Then([](HWND h) {
    RECT rc;
    ASSERT_TRUE(OrvaGetCaptionButtonRect(h, HTCLOSE, &rc));
    // Only the press; the release follows in the next step, after the loop has handled this one.
    OrvaInjectMouseButton((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, VK_LBUTTON, TRUE);
  });
  Then([](HWND h) {
    RECT rc;
    OrvaGetCaptionButtonRect(h, HTCLOSE, &rc);
    OrvaInjectMouseButton((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, VK_LBUTTON, FALSE);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_SMALL), m_hOwner, PlainProc, 0), IDCANCEL);
  // A push button that has the focus is the one Enter presses.
  Then([](HWND h) {
    SendMessageA(h, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(h, IDCANCEL), TRUE);
    // The stored default is still OK while Cancel has the focus, so the IDCANCEL result below
    // shows that Enter followed the focus.
    EXPECT_EQ(LOWORD(SendMessageA(h, DM_GETDEFID, 0, 0)), IDOK);
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(IDD_SMALL), m_hOwner, PlainProc, 0), IDCANCEL);
  // A template that does not exist.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(999), m_hOwner, PlainProc, 0), -1);
  // The two calls report a missing template differently: -1 from the modal one, a null handle from
  // this one.
  EXPECT_EQ(CreateDialogParamA(nullptr, "NOSUCH", m_hOwner, PlainProc, 0), nullptr);
}

TEST_F(DialogTest, DefaultButtonMovesWithSetDefId)
{
  HWND hDlg = CreateDialogParamA(nullptr, MAKEINTRESOURCE(IDD_SMALL), m_hOwner, PlainProc, 0);
  ASSERT_NE(hDlg, nullptr);
  HWND ok = GetDlgItem(hDlg, IDOK), cancel = GetDlgItem(hDlg, IDCANCEL);
  // The high word says that a default button exists and the low word holds its id, which is why
  // later checks take LOWORD.
  EXPECT_EQ(SendMessageA(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  SendMessageA(hDlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(LOWORD(SendMessageA(hDlg, DM_GETDEFID, 0, 0)), IDCANCEL);
  // Setting the default id must also swap the two button styles. The mask strips the other style
  // bits from the comparison.
  EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(cancel, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // The item helpers.
  EXPECT_TRUE(SetDlgItemInt(hDlg, IDC_NAME, UINT(-25), TRUE));
  BOOL ok2 = FALSE;
  EXPECT_EQ(int(GetDlgItemInt(hDlg, IDC_NAME, &ok2, TRUE)), -25);
  EXPECT_TRUE(ok2);
  // Read as unsigned, "-25" is not a number: its minus sign makes the translation fail, which
  // clears ok2.
  GetDlgItemInt(hDlg, IDC_NAME, &ok2, FALSE);
  EXPECT_FALSE(ok2);
  DestroyWindow(hDlg);
}

void Help(HWND hWnd, DWORD dwContext)
{
  // The counter is reached through a property of the window that help is asked for, so the
  // property must be set before help can be requested.
  ++*(int*)GetPropA(hWnd, "helpCount");
}

TEST_F(DialogTest, MessageBoxShowsCaptionButtonsAndDefault)
{
  int helps = 0;
  SetPropA(m_hOwner, "helpCount", (HANDLE)&helps);
  OrvaSetHelpProc(Help);
  Then([](HWND h) {
    EXPECT_EQ(Text(h), "OrvaPro 98");
    EXPECT_EQ(Text(GetDlgItem(h, IDYES)), "&Yes");
    EXPECT_EQ(Text(GetDlgItem(h, IDNO)), "&No");
    EXPECT_NE(GetDlgItem(h, IDHELP), nullptr);
    // Without a Cancel button, Esc has nothing to press, and the box must still be open in the
    // next step.
    EXPECT_EQ(GetDlgItem(h, IDCANCEL), nullptr);
    EXPECT_EQ(FocusId(h), IDNO);  // MB_DEFBUTTON2
    OrvaPressKey(VK_F1);
    OrvaPressKey(VK_ESCAPE);  // a Yes/No box cannot be cancelled
  });
  Then([&helps](HWND h) {
    EXPECT_EQ(helps, 1);
    EXPECT_TRUE(IsWindowVisible(h));
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(MessageBoxA(m_hOwner, "Replace the existing file?", "OrvaPro 98",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_HELP),
            IDNO);
  // A button's mnemonic answers; AfxMessageBox goes through the application's DoMessageBox.
  Then([](HWND h) {
    EXPECT_EQ(FocusId(h), IDYES);
    // In a message box the letter alone is enough; Alt is not needed.
    OrvaInjectChar('n');
  });
  EXPECT_EQ(MessageBoxA(m_hOwner, "Keep it?", "Question", MB_YESNO), IDNO);
  Then([](HWND h) {
    // 0xFFFF is the id of the box's text. Its "&" is shown as it stands and not taken as a
    // mnemonic prefix.
    EXPECT_EQ(Text(GetDlgItem(h, 0xFFFF)), "Stopped & saved.");
    OrvaSaveScreen("dialogs-message-box.png");
    OrvaPressKey(VK_RETURN);
  });
  EXPECT_EQ(MessageBoxA(m_hOwner, "Stopped & saved.", nullptr, MB_OK | MB_ICONSTOP), IDOK);
  // The help procedure and the property are both withdrawn here, since the property points to a
  // local variable of this test.
  OrvaSetHelpProc(nullptr);
  RemovePropA(m_hOwner, "helpCount");
}

TEST_F(DialogTest, MessageBoxIsSizedFromItsTextAndIcon)
{
  struct Case {
    const char* text;
    UINT type;
  } cases[] = {
    {"Stopped.", MB_OK | MB_ICONSTOP},
    {"Stopped.", MB_OK},
    {"Replace the existing file?", MB_YESNOCANCEL | MB_ICONQUESTION},
    {"The recording was longer than the disk could hold, so the last part was not written. Free some space "
     "and record it again.\nNothing else was changed.",
     MB_OK | MB_ICONEXCLAMATION},
  };
  for (const Case& k : cases) {
    // The text's own size in the dialog font, wrapped as the box wraps it.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, OrvaDialogFont());
    // The text may be up to 380 pixels wide; DT_CALCRECT draws nothing and replaces right and
    // bottom with the size the wrapped text needs.
    RECT calc = {0, 0, 380, 0};
    DrawTextA(dc, k.text, -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    bool icon = (k.type & MB_ICONMASK) != 0;
    // Captures the case, its measured size and the icon flag by reference; MessageBoxA below runs
    // the step before they go out of scope.
    Then([&](HWND h) {
      SCOPED_TRACE(k.text);
      auto rectOf = [&](HWND c) {
        RECT r;
        GetWindowRect(c, &r);
        // Maps two points, the rectangle's opposite corners, from the screen to the box's client
        // area.
        MapWindowPoints(nullptr, h, (POINT*)&r, 2);
        return r;
      };
      RECT client, text = rectOf(GetDlgItem(h, 0xFFFF));
      GetClientRect(h, &client);
      EXPECT_EQ(text.right - text.left, calc.right);
      EXPECT_EQ(text.bottom - text.top, calc.bottom);
      int below = text.bottom;
      if (icon) {
        RECT i = rectOf(GetDlgItem(h, 20));
        EXPECT_EQ(i.left, 11);
        EXPECT_EQ(i.top, 11);
        EXPECT_EQ(i.right - i.left, 32);
        EXPECT_EQ(i.bottom - i.top, 32);
        // With an icon the text starts at 11 + 32 + 10 = 53.
        EXPECT_EQ(text.left, i.right + 10);
        // A text shorter than the icon is centred on it.
        if (calc.bottom < 32) {
          // A text 13 pixels high would start at 11 + (32 - 13) / 2 = 20, the half being rounded
          // down.
          EXPECT_EQ(text.top, 11 + (32 - calc.bottom) / 2);
        }
        // The buttons go below whichever reaches lower. Beside a short text that is the icon,
        // which ends at 43 and puts the buttons at 59.
        below = std::max<int>(below, i.bottom);
      } else {
        EXPECT_EQ(text.left, 17);
        EXPECT_EQ(text.top, 11);
      }
      // The buttons: 75 x 23, 6 apart, centred, 16 below the text and icon, 11 above the bottom.
      std::vector<RECT> buttons;
      // The ids are listed in their order from left to right, which the spacing check below
      // depends on.
      for (int id : {IDOK, IDYES, IDNO, IDCANCEL})
        if (HWND b = GetDlgItem(h, id)) buttons.push_back(rectOf(b));
      ASSERT_FALSE(buttons.empty());
      for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i].right - buttons[i].left, 75);
        EXPECT_EQ(buttons[i].bottom - buttons[i].top, 23);
        EXPECT_EQ(buttons[i].top, below + 16);
        if (i) {
          EXPECT_EQ(buttons[i].left, buttons[i - 1].right + 6);
        }
      }
      // Equal margins on both sides mean that the row is centred.
      EXPECT_EQ(buttons.front().left, client.right - buttons.back().right);
      EXPECT_EQ(client.bottom, buttons.front().bottom + 11);
      // The wider of text and button row decides. Three buttons take 3 * 75 + 2 * 6 = 237, and 11
      // at either side makes 259.
      EXPECT_EQ(client.right,
                std::max<LONG>(text.right + 17, buttons.back().right - buttons.front().left + 22));
      OrvaPressKey(VK_ESCAPE);
    });
    MessageBoxA(m_hOwner, k.text, "Sizes", k.type);
  }
}

TEST_F(DialogTest, BoxFromAWorkerThreadIsShownByTheInterfaceThread)
{
  DWORD uiThread = GetCurrentThreadId();
  Then([uiThread](HWND h) {
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), uiThread);
    EXPECT_EQ(Text(GetDlgItem(h, 0xFFFF)), "Disk full.");
    OrvaPressKey(VK_RETURN);
  });
  // Written by the worker and read here, hence atomic. Zero means no answer yet, since button ids
  // are not zero.
  std::atomic<int> answer{0};
  HWND owner = m_hOwner;
  std::thread worker(
    [&answer, owner]() { answer = MessageBoxA(owner, "Disk full.", "OrvaPro 98", MB_OKCANCEL); });
  // This thread has to keep running its messages, or the worker's box would never appear; joining
  // first would block both threads. The limit is 500 rounds of 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && answer == 0; ++i) OrvaRunFor(10);
  worker.join();
  EXPECT_EQ(answer, IDOK);
}

TEST_F(DialogTest, AfxMessageBoxGoesThroughTheApplication)
{
  struct CTestApp : CWinApp {
    CTestApp() : CWinApp("OrvaPro 98") {}
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override
    {
      // Notes the help id and then leaves the box to the base class, so the override changes
      // nothing that the user sees.
      m_nLastHelp = nIDPrompt;
      return CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    }
    UINT m_nLastHelp = 0;
  } app;
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDNO);
  EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNO, 20016), IDNO);
  AfxMessageBox("Done.");
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].caption, "OrvaPro 98");
  // Neither call names an icon: the Yes/No box is given the question mark and the plain OK box the
  // exclamation mark.
  EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes.Boxes()[1].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  // The second call passed no help id, so its 0 has replaced the 20016 of the first.
  EXPECT_EQ(app.m_nLastHelp, 0u);
}

LRESULT CALLBACK ScrollingProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_VSCROLL) {
    // Appends each scroll code as one digit, which works because the codes stay below 10. The log
    // is found through a window property, so it must be attached before scrolling starts.
    std::string* log = (std::string*)GetPropA(h, "log");
    *log += char('0' + LOWORD(wParam));
    return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

TEST_F(DialogTest, WindowScrollBarsTakeClientRoomAndSendCodes)
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ScrollingProc;
  wc.lpszClassName = "TestScrolling";
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "TestScrolling", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 10, 10,
                           200, 150, m_hOwner, nullptr, nullptr, nullptr);
  std::string log;
  SetPropA(h, "log", (HANDLE)&log);
  RECT rc;
  GetClientRect(h, &rc);
  // The client loses the scroll bar's width and a border of 1 pixel on either side.
  EXPECT_EQ(rc.right, 200 - 2 - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 200, 0};
  // The requested position 200 becomes 99 - 10 + 1 = 90, the last one that still shows a full
  // page.
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 90);  // clipped to max - page + 1
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 90);
  // Moves the thumb off the end, so that there is track below it to click.
  SetScrollPos(h, SB_VERT, 40, TRUE);
  OrvaRunUntilIdle();
  RECT wr;
  GetWindowRect(h, &wr);
  // The middle of the scroll bar, which lies just inside the 1 pixel border.
  int x = wr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  OrvaClick(x, wr.top + 4);      // the up arrow
  OrvaClick(x, wr.bottom - 4);   // the down arrow
  OrvaClick(x, wr.bottom - 30);  // the track below the thumb
  OrvaRunUntilIdle();
  // The first digits 0, 1 and 3 are line up, line down and page down; the 8 after each is the end
  // of that scroll.
  EXPECT_EQ(log,
            "08"
            "18"
            "38");                          // each press and its SB_ENDSCROLL
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 40);  // the window moves the thumb itself
  // The property points to the local log, so it is removed before the log goes away.
  RemovePropA(h, "log");
  DestroyWindow(h);
}

}  // namespace
