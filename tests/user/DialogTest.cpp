#include "UiTest.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/Dialog.h"

using DialogWindowTest = UiTest;

namespace {

OrvaDialogTemplate SmallDialog()
{
  OrvaDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.cx = 120;
  t.cy = 60;
  t.caption = "Fonts";
  t.hasFont = true;
  t.pointSize = 8;
  t.faceName = "MS Sans Serif";
  OrvaDialogItem label;
  label.windowClass.isId = false;
  label.windowClass.name = "Static";
  label.text.isId = false;
  label.text.name = "Label";
  label.style = WS_VISIBLE | SS_LEFT;
  label.id = 100;
  label.x = 7;
  label.y = 7;
  label.cx = 100;
  label.cy = 8;
  t.items.push_back(label);
  return t;
}

TEXTMETRICA MetricsOf(HFONT font)
{
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICA tm = {};
  GetTextMetricsA(hdc, &tm);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return tm;
}

}  // namespace

TEST_F(DialogWindowTest, FontGivenByWmSetFontOutlivesTheDialogAndTheTemplateFontIsFreed)
{
  // A program-wide small font, as the charts use for their labels.
  HFONT small = CreateFontA(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Small Fonts");
  ASSERT_NE(small, nullptr);
  TEXTMETRICA before = MetricsOf(small);

  for (int round = 0; round < 2; ++round) {
    HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, SmallDialog(), nullptr, nullptr, 0, FALSE);
    ASSERT_NE(hDlg, nullptr);
    HFONT own = (HFONT)SendMessageA(hDlg, WM_GETFONT, 0, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, small);
    SendMessageA(hDlg, WM_SETFONT, (WPARAM)small, TRUE);
    SendDlgItemMessageA(hDlg, 100, WM_SETFONT, (WPARAM)small, TRUE);
    EXPECT_EQ((HFONT)SendMessageA(hDlg, WM_GETFONT, 0, 0), small);
    OrvaRunUntilIdle();
    DestroyWindow(hDlg);
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_EQ(GetObjectType(small), DWORD(OBJ_FONT));
    EXPECT_EQ(GetObjectType(own), 0u) << "the template's font is left behind";
  }
  TEXTMETRICA after = MetricsOf(small);
  EXPECT_EQ(after.tmHeight, before.tmHeight);
  EXPECT_EQ(after.tmAveCharWidth, before.tmAveCharWidth);
  EXPECT_EQ(after.tmWeight, before.tmWeight);
  DeleteObject(small);
}

TEST_F(DialogWindowTest, EditMovesAndDeletesByCharacterInUtf8Text)
{
  OrvaRegisterControlClasses();
  HWND top = MakeWindow("Top", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 20, top,
                              (HMENU)1, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  auto text = [&] {
    char buf[100] = "";
    GetWindowTextA(edit, buf, sizeof buf);
    return std::string(buf);
  };
  auto sel = [&] {
    DWORD a = 0, b = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    return std::make_pair(int(a), int(b));
  };
  // "ÄΩ日本.wav" in UTF-8: 2 + 2 + 3 + 3 bytes before ".wav".
  SetWindowTextA(edit, "\xC3\x84\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC.wav");
  SendMessageA(edit, EM_SETSEL, 0, 0);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(sel(), std::make_pair(4, 7)) << "the selection covers one whole character";
  OrvaPressKey(VK_DELETE);
  OrvaPressKey(VK_BACK);
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC3\x84\xE6\x9C\xAC.wav");
  // A code-page letter typed into UTF-8 text is stored as UTF-8.
  OrvaInjectChar('\xE9');
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC3\x84\xC3\xA9\xE6\x9C\xAC.wav");
  // Characters beyond the code page, as a display's text input gives them, go in as UTF-8.
  SetWindowTextA(edit, ".wav");
  SendMessageA(edit, EM_SETSEL, 0, 0);
  for (DWORD code : {0xC4u, 0x3A9u, 0x65E5u, 0x672Cu}) {
    if (code < 0x100)
      OrvaInjectChar(char(code));
    else
      OrvaInjectCodePoint(code);
  }
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC3\x84\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC.wav") << "the Ä typed first joins as UTF-8";
  EXPECT_EQ(sel(), std::make_pair(10, 10));
  // In text that is not UTF-8, a byte is a character.
  SetWindowTextA(edit, "\xC4\xCE\xA9");
  SendMessageA(edit, EM_SETSEL, 3, 3);
  OrvaPressKey(VK_BACK);
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC4\xCE");
  // A click between two ideographs puts the caret between them, never inside one.
  SetWindowTextA(edit, "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5");
  HDC hdc = GetDC(edit);
  HGDIOBJ old = SelectObject(hdc, (HFONT)SendMessageA(edit, WM_GETFONT, 0, 0));
  SIZE one{};
  GetTextExtentPoint32A(hdc, "\xE6\x97\xA5", 3, &one);
  SelectObject(hdc, old);
  ReleaseDC(edit, hdc);
  RECT rc;
  GetWindowRect(edit, &rc);
  for (int x = rc.left + 1; x < rc.left + 3 * one.cx; x += 2) {
    OrvaClick(x, (rc.top + rc.bottom) / 2);
    OrvaRunUntilIdle();
    EXPECT_EQ(sel().first % 3, 0) << "caret inside a character at x " << x;
  }
  DestroyWindow(top);
}
