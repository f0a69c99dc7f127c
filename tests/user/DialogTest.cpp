/*
 * Creates dialogs and edits on the test screen and checks fonts, UTF-8 editing, the mapping of
 * dialog units to pixels, and drawing. SmallDialog supplies the template that the dialog tests use
 * or empty and refill. The two picture tests read a reference PNG with ReadPng and compare it
 * pixel by pixel with the client area on the screen. Input and painting take effect when
 * OrvaRunUntilIdle runs, so it comes before the checks that depend on them.
 */
#include "UiTest.h"

#include "platform/base/ResourceFormats.h"
#include "platform/user/Dialog.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>

using DialogWindowTest = UiTest;

namespace {

// Fills the label field by field: isId = false makes the class and the text count as names rather
// than numeric ids. Tests that need other controls clear the items and reuse the rest of the
// template.
OrvaDialogTemplate SmallDialog()
{
  OrvaDialogTemplate t = TemplateDialog(120, 60, "Fonts");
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

// Selects the font into a memory DC of its own, so no window is needed. The old object goes back
// before the DC is deleted, which leaves the font free to be deleted later.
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

  // The second round uses the same small font again, so damage done to it by destroying the first
  // dialog would show.
  for (int round = 0; round < 2; ++round) {
    HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, SmallDialog(), nullptr, nullptr, 0, FALSE);
    ASSERT_NE(hDlg, nullptr);
    HFONT own = (HFONT)SendMessageA(hDlg, WM_GETFONT, 0, 0);
    ASSERT_NE(own, nullptr);
    // The dialog must start with a font made from its template; otherwise the checks after
    // DestroyWindow could not tell the two owners apart.
    ASSERT_NE(own, small);
    SendMessageA(hDlg, WM_SETFONT, (WPARAM)small, TRUE);
    SendDlgItemMessageA(hDlg, 100, WM_SETFONT, (WPARAM)small, TRUE);
    EXPECT_EQ((HFONT)SendMessageA(hDlg, WM_GETFONT, 0, 0), small);
    OrvaRunUntilIdle();
    DestroyWindow(hDlg);
    EXPECT_FALSE(IsWindow(hDlg));
    // The caller still owns the font it gave by WM_SETFONT, while the dialog frees the one it made
    // itself, even though that was no longer in use. GetObjectType returns 0 for a handle that is
    // gone.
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
  // EM_GETSEL writes byte offsets, not character counts, so the expected values below add up the
  // UTF-8 lengths.
  auto sel = [&] {
    DWORD a = 0, b = 0;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    return std::make_pair(int(a), int(b));
  };
  // "ÄΩ日本.wav" in UTF-8: 2 + 2 + 3 + 3 bytes before ".wav".
  SetWindowTextA(edit, "\xC3\x84\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC.wav");
  SendMessageA(edit, EM_SETSEL, 0, 0);
  // Two steps pass the 2-byte letters to offset 4; the third, with Shift, selects the 3-byte
  // ideograph from 4 to 7.
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_RIGHT, TRUE);
  OrvaRunUntilIdle();
  EXPECT_EQ(sel(), std::make_pair(4, 7)) << "the selection covers one whole character";
  // Delete removes the selected ideograph, then Backspace removes the whole 2-byte letter before
  // the caret, the bytes CE A9. The caret is left at offset 2.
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
    // Codes below 0x100 go in as a code-page byte, the others as a code point. The first letter
    // thus arrives while the text is still plain ".wav", which holds nothing that marks it as
    // UTF-8.
    if (code < 0x100)
      OrvaInjectChar(char(code));
    else
      OrvaInjectCodePoint(code);
  }
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC3\x84\xCE\xA9\xE6\x97\xA5\xE6\x9C\xAC.wav") << "the Ä typed first joins as UTF-8";
  // The caret stands after all four characters: 2 + 2 + 3 + 3 = 10 bytes.
  EXPECT_EQ(sel(), std::make_pair(10, 10));
  // In text that is not UTF-8, a byte is a character.
  SetWindowTextA(edit, "\xC4\xCE\xA9");
  // C4 opens a 2-byte sequence but CE does not continue it, so the text as a whole is not UTF-8.
  // Backspace then removes A9 alone, although CE A9 would be one letter in valid text.
  SendMessageA(edit, EM_SETSEL, 3, 3);
  OrvaPressKey(VK_BACK);
  OrvaRunUntilIdle();
  EXPECT_EQ(text(), "\xC4\xCE");
  // A click between two ideographs puts the caret between them, never inside one.
  SetWindowTextA(edit, "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5");
  HDC hdc = GetDC(edit);
  // Measures with the edit's own font, so that the loop below spans the three ideographs as they
  // are drawn.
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
    // Each ideograph takes 3 bytes, so a caret between characters is at offset 0, 3, 6 or 9.
    EXPECT_EQ(sel().first % 3, 0) << "caret inside a character at x " << x;
  }
  DestroyWindow(top);
}

namespace {

// Gives a control's rectangle in the dialog's client coordinates. MapWindowPoints is told of 2
// points because a RECT is laid out as its top left and bottom right corners.
RECT ChildRect(HWND hDlg, int id)
{
  RECT r;
  GetWindowRect(GetDlgItem(hDlg, id), &r);
  MapWindowPoints(nullptr, hDlg, (POINT*)&r, 2);
  return r;
}

}  // namespace

TEST_F(DialogWindowTest, ControlSizesDoNotDependOnWhereTheControlsStand)
{
  OrvaDialogTemplate t = SmallDialog();
  t.items.clear();
  // Room for the lowest button, which ends at 5 + 45 + 14 = 64, and the rightmost radio, which
  // ends at 113 + 140 = 253.
  t.cx = 260, t.cy = 120;
  // 100x14 buttons and 140x10 radios at positions whose corners round differently.
  for (short i = 0; i < 4; ++i) {
    t.items.push_back(
      TemplateItem("Button", "Go", BS_PUSHBUTTON, 10 + i, short(3 + i), short(5 + 15 * i), 100, 14));
    t.items.push_back(
      TemplateItem("Button", "Left", BS_RADIOBUTTON, 20 + i, short(110 + i), short(7 + 11 * i), 140, 10));
  }
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(hDlg, nullptr);
  for (int i = 0; i < 4; ++i) {
    RECT b = ChildRect(hDlg, 10 + i), r = ChildRect(hDlg, 20 + i);
    // Sizes are mapped by themselves at 6 x 13 pixels per 4 x 8 units: 100 * 6 / 4 = 150, and 14 *
    // 13 / 8 = 22.75 gives 23. Mapping the corners instead would make the second button, from y 20
    // to 34, run from 33 to 55 and be 22 high.
    EXPECT_EQ(b.right - b.left, 150) << i;
    EXPECT_EQ(b.bottom - b.top, 23) << i;
    EXPECT_EQ(r.right - r.left, 210) << i;
    EXPECT_EQ(r.bottom - r.top, 16) << i;
    // Positions round to the nearest pixel, halves up: x 3 gives (18 + 2) / 4 = 5, x 4 gives 26 /
    // 4 = 6.
    EXPECT_EQ(b.left, ((3 + i) * 6 + 2) / 4) << i;
    EXPECT_EQ(r.top, ((7 + 11 * i) * 13 + 4) / 8) << i;
  }
  // MapDialogRect maps the corners; GetDialogBaseUnits gives the System font's units.
  RECT map = {3, 5, 103, 19};
  MapDialogRect(hDlg, &map);
  // 3 * 6 / 4 = 4.5 rounds up to 5, 103 gives 154.5 and so 155, and the bottom 19 gives 30.875 and
  // so 31.
  EXPECT_EQ(map.left, 5);
  EXPECT_EQ(map.right, 155);
  EXPECT_EQ(map.bottom, 31);
  LONG units = GetDialogBaseUnits();
  // These units, 8 x 16, belong to the System font and differ from the 6 x 13 of this dialog's
  // font, so they cannot be used to map its template.
  EXPECT_EQ(LOWORD(units), 8);
  EXPECT_EQ(HIWORD(units), 16);
  DestroyWindow(hDlg);
}

// Reads an 8-bit RGB PNG as 0x00RRGGBB pixels.
static bool ReadPng(const std::string& path, int* w, int* h, std::vector<DWORD>* pixels)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, for example on a damaged file; both the reader
  // and the file are then released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  *w = int(png_get_image_width(png, info));
  *h = int(png_get_image_height(png, info));
  // Other colour types or depths would not fit the 3-byte rows below, so they skip the loop and
  // the function returns false. The width and height are set by then, but the pixels stay empty.
  bool rgb = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
  std::vector<png_byte> row(size_t(*w) * 3);
  pixels->clear();
  for (int y = 0; rgb && y < *h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < *w; ++x)
      pixels->push_back(DWORD(row[3 * x]) << 16 | DWORD(row[3 * x + 1]) << 8 | row[3 * x + 2]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgb;
}

TEST_F(DialogWindowTest, LabelsInTheDialogFontMatchTheReferencePicture)
{
  // Without this font file the text could not match the picture, so the test is skipped rather
  // than failed.
  if (access("/usr/share/wine/fonts/sserife.fon", R_OK) != 0) GTEST_SKIP() << "fonts-wine is not installed";
  // tests/user/reference/make-font-scene.py drew the expected client area from the font file's glyphs.
  OrvaDialogTemplate t = SmallDialog();
  t.items.clear();
  t.cx = 110, t.cy = 40;
  // A single & underlines the next letter, here the l, and is not drawn itself; the doubled && in
  // the third label draws one &.
  t.items.push_back(TemplateItem("Static", "Noise &level:", SS_LEFT, 100, 7, 9, 48, 8));
  t.items.push_back(TemplateItem("Static", "1998", SS_RIGHT, 101, 57, 9, 46, 8));
  t.items.push_back(TemplateItem("Static", "Hiss && Hum", SS_CENTER, 102, 7, 23, 97, 8));
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(hDlg, nullptr);
  OrvaRunUntilIdle();
  int w = 0, h = 0;
  std::vector<DWORD> expected;
  ASSERT_TRUE(
    ReadPng(std::string(ORVA_SOURCE_DIR) + "/tests/user/reference/font-scene.png", &w, &h, &expected));
  RECT client;
  GetClientRect(hDlg, &client);
  // The sizes must agree before the pixels are compared, as the picture is indexed by its own
  // width, y * w + x.
  ASSERT_EQ(client.right, w);
  ASSERT_EQ(client.bottom, h);
  POINT o = {0, 0};
  ClientToScreen(hDlg, &o);
  std::string diff;
  // Counts every differing pixel, but the test wrong++ < 10 lets just the first ten into the
  // message.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (OrvaScreenPixel(o.x + x, o.y + y) != expected[size_t(y) * w + x] && wrong++ < 10)
        diff += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  EXPECT_EQ(wrong, 0) << "first differing pixels:" << diff;
  DestroyWindow(hDlg);
}

// The controls have no text, so the comparison covers edges and faces and does not depend on
// fonts.
TEST_F(DialogWindowTest, ControlEdgesMatchTheReferencePicture)
{
  // tests/user/reference/make-edge-scene.py drew the expected client area from the rules of the 3-D edges.
  OrvaDialogTemplate t = SmallDialog();
  t.items.clear();
  t.cx = 110, t.cy = 56;
  t.items.push_back(TemplateItem("Button", "", BS_PUSHBUTTON, 200, 7, 7, 50, 14));
  t.items.push_back(TemplateItem("Button", "", BS_CHECKBOX, 201, 64, 7, 10, 10));
  t.items.push_back(TemplateItem("Button", "", BS_RADIOBUTTON, 202, 80, 7, 10, 10));
  t.items.push_back(TemplateItem("Edit", "", ES_LEFT | WS_BORDER, 203, 7, 26, 50, 12));
  t.items.push_back(TemplateItem("Button", "", BS_GROUPBOX, 204, 64, 26, 40, 24));
  t.items.push_back(TemplateItem("ScrollBar", "", SBS_HORZ, 205, 7, 42, 50, 10));
  HWND hDlg = OrvaCreateDialogFromTemplate(nullptr, t, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(hDlg, nullptr);
  // Without this a focused control could draw a focus mark or a caret that the reference picture
  // does not have.
  SetFocus(nullptr);
  OrvaRunUntilIdle();
  int w = 0, h = 0;
  std::vector<DWORD> expected;
  ASSERT_TRUE(
    ReadPng(std::string(ORVA_SOURCE_DIR) + "/tests/user/reference/edge-scene.png", &w, &h, &expected));
  RECT client;
  GetClientRect(hDlg, &client);
  ASSERT_EQ(client.right, w);
  ASSERT_EQ(client.bottom, h);
  // The client origin on the screen, since OrvaScreenPixel takes screen coordinates and the
  // picture starts at the client's corner.
  POINT o = {0, 0};
  ClientToScreen(hDlg, &o);
  std::string diff;
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (OrvaScreenPixel(o.x + x, o.y + y) != expected[size_t(y) * w + x] && wrong++ < 10)
        diff += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  EXPECT_EQ(wrong, 0) << "first differing pixels:" << diff;
  DestroyWindow(hDlg);
}
