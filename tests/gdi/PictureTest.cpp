/*
 * Paints one 640 by 480 surface from top to bottom: shapes, raster ops with a stretched blit,
 * lines of text, then three text boxes, and saves it as a PNG. Nothing compares the pixels; the
 * assertions look at the save, at the start of the file and at the final deletions. One DC carries
 * its pen, brush, font, ROP2 and background mode from section to section, so moving a section also
 * changes what it draws with. Objects made here are replaced in the DC before they are deleted.
 */
#include "Canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Label(HDC dc, int x, int y, const char* text)
{
  TextOut(dc, x, y, text, (int)std::strlen(text));
}

}  // namespace

// A test picture of shapes, every blit raster op and text in each mapped face, written as
// gdi-test-picture.png in the test's working folder (the build tree) for a person to look at.
TEST(Picture, DrawsAndSavesTheTestPicture)
{
  OrvaSurface* screen = OrvaCreateSurface(640, 480);
  HDC dc = OrvaCreateDC(screen, POINT{0, 0}, nullptr);
  RECT all{0, 0, 640, 480};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  // This font labels the raster ops and is also what the text loop puts back before it deletes its
  // own fonts, so it has to live until the cleanup.
  HFONT small = CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Small Fonts");
  SelectObject(dc, small);
  SetBkMode(dc, TRANSPARENT);

  // Shapes.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(128, 0, 0));
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SelectObject(dc, yellow);
  Rectangle(dc, 10, 10, 70, 50);
  RoundRect(dc, 80, 10, 140, 50, 16, 16);
  SelectObject(dc, thick);
  Ellipse(dc, 150, 10, 220, 50);
  SelectObject(dc, hatch);
  // The last four numbers are two points that give the start and end directions from the centre,
  // here (260, 35). The curve runs counterclockwise from (290, 35) to (260, 10), which leaves the
  // upper right quarter.
  Pie(dc, 230, 10, 290, 60, 290, 35, 260, 10);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // Around the centre (330, 35), the two points cut off the cap at the top. The hatch brush is
  // still selected and fills it.
  Chord(dc, 300, 10, 360, 60, 360, 20, 300, 20);
  Arc(dc, 370, 10, 430, 60, 430, 35, 370, 35);
  const POINT star[] = {{470, 10}, {485, 55}, {445, 27}, {495, 27}, {455, 55}};
  // The star's edges cross each other. WINDING fills its middle too, where ALTERNATE would leave a
  // hole.
  SetPolyFillMode(dc, WINDING);
  SelectObject(dc, yellow);
  Polygon(dc, star, 5);
  SelectObject(dc, dot);
  MoveToEx(dc, 510, 10, nullptr);
  LineTo(dc, 630, 10);
  LineTo(dc, 630, 60);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const POINT wave[] = {{510, 40}, {530, 20}, {550, 55}, {570, 25}, {590, 45}, {610, 30}};
  // Polyline takes its points from the array alone and neither uses nor moves the current position
  // that the LineTo calls above rely on.
  Polyline(dc, wave, 6);
  RECT edge{10, 70, 70, 100};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  RECT sunken{80, 70, 140, 100};
  DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
  RECT etched{150, 70, 210, 100};
  DrawEdge(dc, &etched, EDGE_ETCHED, BF_RECT);
  RECT focus{220, 70, 280, 100};
  DrawFocusRect(dc, &focus);
  // XOR with a white pen inverts the pixels under the outline, and the null brush selected below
  // keeps the inside untouched. The mode belongs to the DC, so it is set back right after the
  // rectangle.
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 290, 70, 350, 100);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, GetStockObject(BLACK_PEN));

  // Each raster op: a source of four quadrants onto a destination of stripes, with a hatched brush.
  Canvas src(24, 24);
  HBRUSH quads[] = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 255, 0)),
                    CreateSolidBrush(RGB(0, 0, 255)), CreateSolidBrush(RGB(0, 0, 0))};
  // Index 0 to 3 runs left to right, then down: i = 3 gives {12, 12, 24, 24}, the black quarter.
  for (int i = 0; i < 4; ++i) {
    RECT q{(i % 2) * 12, (i / 2) * 12, (i % 2) * 12 + 12, (i / 2) * 12 + 12};
    FillRect(src.dc, &q, quads[i]);
  }
  struct Op {
    DWORD rop;
    const char* name;
  } ops[] = {{SRCCOPY, "SRCCOPY"},     {SRCAND, "SRCAND"},       {SRCPAINT, "SRCPAINT"},
             {SRCINVERT, "SRCINVERT"}, {SRCERASE, "SRCERASE"},   {NOTSRCCOPY, "NOTSRCCOPY"},
             {DSTINVERT, "DSTINVERT"}, {MERGECOPY, "MERGECOPY"}, {MERGEPAINT, "MERGEPAINT"},
             {PATCOPY, "PATCOPY"},     {PATINVERT, "PATINVERT"}, {PATPAINT, "PATPAINT"},
             {BLACKNESS, "BLACKNESS"}, {WHITENESS, "WHITENESS"}};
  HBRUSH stripes = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH stripe2 = CreateSolidBrush(RGB(128, 128, 128));
  HBRUSH pattern = CreateHatchBrush(HS_BDIAGONAL, RGB(255, 0, 255));
  SetBkColor(dc, RGB(255, 255, 255));
  for (int i = 0; i < 14; ++i) {
    // Seven cells a row, 90 pixels apart: i = 9, PATCOPY, lands at x = 10 + 2 * 90 = 190 and y =
    // 120 + 60 = 180.
    int x = 10 + (i % 7) * 90, y = 120 + (i / 7) * 60;
    RECT d{x, y, x + 24, y + 24};
    FillRect(dc, &d, stripes);
    // The grey band covers rows 8 to 15 of 24, so it crosses the upper and the lower quadrants and
    // each source colour meets both white and grey.
    RECT half{x, y + 8, x + 24, y + 16};
    FillRect(dc, &half, stripe2);
    SelectObject(dc, pattern);
    // With OPAQUE the gaps between the hatch lines take the white background colour, which makes
    // the pattern a full operand. The label after the blit needs TRANSPARENT again.
    SetBkMode(dc, OPAQUE);
    BitBlt(dc, x, y, 24, 24, src.dc, 0, 0, ops[i].rop);
    SetBkMode(dc, TRANSPARENT);
    Label(dc, x, y + 28, ops[i].name);
  }
  // Takes the pattern brush out of the DC, since it is deleted at the end.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // A stretched copy of the source.
  StretchBlt(dc, 560, 70, 48, 36, src.dc, 0, 0, 24, 24, SRCCOPY);

  // Text in each mapped face.
  const char* faces[] = {"MS Sans Serif", "Small Fonts", "Arial",       "Times New Roman",
                         "Courier New",   "System",      "Unknown Face"};
  int y = 250;
  for (const char* face : faces) {
    // The second letter is needed to tell "Small Fonts" from "System", which also starts with S.
    // Only the former is asked for at 9 pixels.
    HFONT f = CreateFont(face[0] == 'S' && face[1] == 'm' ? -9 : -12, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                         ANSI_CHARSET, 0, 0, 0, 0, face);
    HFONT b = CreateFont(-12, 0, 0, 0, FW_BOLD, 1, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    SelectObject(dc, f);
    // The three high bytes do not form a UTF-8 sequence, so they exercise code page characters.
    // TextOut draws the '&' as it is; prefix handling belongs to DrawText.
    std::string line = std::string(face) + ": Click & hiss removal at 44.1 kHz \xE9\xE8\x80 [dB]";
    Label(dc, 10, y, line.c_str());
    SelectObject(dc, b);
    Label(dc, 400, y, "Bold italic underlined");
    // A font must not be selected in a DC when it is deleted, so the long-lived one goes back
    // first.
    SelectObject(dc, small);
    DeleteObject(f);
    DeleteObject(b);
    // Seven faces from y = 250 end at 250 + 7 * 22 = 404, just above the boxes that start at 410.
    y += 22;
  }
  HFONT dlg = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(dc, dlg);
  RECT box{10, 410, 210, 470};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  DrawText(dc, "&Centred, ellipsis on a long line of text here", -1, &box,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  RECT box2{220, 410, 420, 470};
  FillRect(dc, &box2, GetSysColorBrush(COLOR_INFOBK));
  DrawText(dc, "Word-wrapped text in a tooltip colour that runs over several lines", -1, &box2, DT_WORDBREAK);
  RECT box3{430, 410, 630, 470};
  FillRect(dc, &box3, GetSysColorBrush(COLOR_ACTIVECAPTION));
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  DrawText(dc, "/home/user/recordings/old 78/side A.wav", -1, &box3,
           DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);

  ASSERT_TRUE(OrvaSaveSurfacePng(screen, "gdi-test-picture.png", nullptr));
  FILE* f = std::fopen("gdi-test-picture.png", "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // A PNG starts with the byte 0x89 and then the letters "PNG", so 'P' is at index 1.
  EXPECT_EQ(sig[1], 'P');

  // Releases the dialog font from the DC so that the checked deletions below can succeed.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteDC(dc);
  for (HGDIOBJ o : {(HGDIOBJ)yellow, (HGDIOBJ)hatch, (HGDIOBJ)thick, (HGDIOBJ)dot, (HGDIOBJ)stripes,
                    (HGDIOBJ)stripe2, (HGDIOBJ)pattern, (HGDIOBJ)small, (HGDIOBJ)dlg})
    EXPECT_TRUE(DeleteObject(o));
  for (HBRUSH q : quads) DeleteObject(q);
  OrvaDestroySurface(screen);
}
