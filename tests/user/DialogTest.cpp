#include "UiTest.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/Dialog.h"

using DialogTest = UiTest;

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

TEST_F(DialogTest, FontGivenByWmSetFontOutlivesTheDialogAndTheTemplateFontIsFreed)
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
