// The small pictures of the Open and Save dialogs (16 by 16 pixels): folders, the root's drive, files
// and the faces of the buttons beside the folder combo, each painted from a map of colour letters.
#include "platform/user/CommDlgPrivate.h"
#include "platform/user/Controls.h"

namespace commdlg {
namespace {

using Picture = const char* const[16];

// '.' leaves the background; the other letters are the classic sixteen colours.
COLORREF PaletteColour(char c)
{
  // Matching is case-sensitive: 'G' is bright green while 'g' is mid grey. A letter used in a
  // picture needs a case here, or its pixels stay unpainted in the normal drawing.
  switch (c) {
    case 'k':
      return RGB(0, 0, 0);
    case 'W':
      return RGB(255, 255, 255);
    case 'S':
      return RGB(192, 192, 192);
    case 'g':
      return RGB(128, 128, 128);
    case 'Y':
      return RGB(255, 255, 0);
    case 'd':
      return RGB(128, 128, 0);
    case 'G':
      return RGB(0, 255, 0);
    case 'b':
      return RGB(0, 0, 128);
    default:
      // CLR_INVALID can't clash with a real colour, because RGB leaves the top byte zero. It
      // therefore serves as the "paint nothing" answer for '.' and for unknown letters alike.
      return CLR_INVALID;
  }
}

// Each map must hold 16 strings of 16 characters. The compiler doesn't check this: a missing row
// would be a null pointer, and a short row would make the drawing loops read past its end.
Picture kFolder = {"................", "................", "..ddddd.........", ".dWYWYWd........",
                   "dWYWYWYWddddddd.", "dWWWWWWWWWWWWWdk", "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk",
                   "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk",
                   "dWYYYYYYYYYYYYdk", "dddddddddddddddk", ".kkkkkkkkkkkkkkk", "................"};

Picture kDrive = {"................", "................", "................", "................",
                  "................", "................", "WWWWWWWWWWWWWWW.", "WSSSSSSSSSSSSSgk",
                  "WSSSSSSSSSSSSSgk", "WSSSSSSSSSSGGSgk", "WSSSSSSSSSSSSSgk", "Wggggggggggggggk",
                  ".kkkkkkkkkkkkkkk", "................", "................", "................"};

Picture kFile = {"..kkkkkkkk......", "..kWWWWWWkk.....", "..kWWWWWWkWk....", "..kWWWWWWkkkk...",
                 "..kWWWWWWWWWk...", "..kWWWWWWWWWk...", "..kWbbWbbbWWk...", "..kWWWWWWWWWk...",
                 "..kWbbbWbbWWk...", "..kWWWWWWWWWk...", "..kWbbWbbbbWk...", "..kWWWWWWWWWk...",
                 "..kWWWWWWWWWk...", "..kWWWWWWWWWk...", "..kkkkkkkkkkk...", "................"};

// Same folder as kFolder, with a bent arrow in black over rows 6 to 11, so a change to the
// folder's shape has to be made in both maps.
Picture kUpFolder = {"................", "................", "..ddddd.........", ".dWYWYWd........",
                     "dWYWYWYWddddddd.", "dWWWWWWWWWWWWWdk", "dWYYYYkYYYYYYYdk", "dWYYYkkkYYYYYYdk",
                     "dWYYkkkkkYYYYYdk", "dWYYYYkYYYYYYYdk", "dWYYYYkYYYYYYYdk", "dWYYYYkkkkkkYYdk",
                     "dWYYYYYYYYYYYYdk", "dddddddddddddddk", ".kkkkkkkkkkkkkkk", "................"};

// From row 8 down this matches kFolder. Above that a yellow spark replaces the upper right corner,
// and the dots around it cut into the folder so that the background sets the spark off.
Picture kNewFolder = {"...........Y....", "........Y..Y..Y.", "..ddddd..Y.Y.Y..", ".dWYWYWd...Y....",
                      "dWYWYWYWYYY.YYY.", "dWWWWWWWWW.Y....", "dWYYYYYYYY.Y.Y..", "dWYYYYYYYYY..YYk",
                      "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk", "dWYYYYYYYYYYYYdk",
                      "dWYYYYYYYYYYYYdk", "dddddddddddddddk", ".kkkkkkkkkkkkkkk", "................"};

Picture kListView = {"................", "................", ".bb.kkkk........", ".bb.............",
                     "................", ".bb.kkkk...bb.kk", ".bb.........bb..", "................",
                     ".bb.kkkk...bb.kk", ".bb.........bb..", "................", ".bb.kkkk...bb.kk",
                     ".bb.........bb..", "................", "................", "................"};

Picture kDetailsView = {"................", "................", ".bb.kkkkkk.kk.kk", ".bb.............",
                        "................", ".bb.kkkkkk.kk.kk", ".bb.............", "................",
                        ".bb.kkkkkk.kk.kk", ".bb.............", "................", ".bb.kkkkkk.kk.kk",
                        ".bb.............", "................", "................", "................"};

const char* const* PictureOf(SmallIcon icon)
{
  switch (icon) {
    case SmallIcon::folder:
      return kFolder;
    case SmallIcon::drive:
      return kDrive;
    case SmallIcon::file:
      return kFile;
    case SmallIcon::upFolder:
      return kUpFolder;
    case SmallIcon::newFolder:
      return kNewFolder;
    case SmallIcon::listView:
      return kListView;
    case SmallIcon::detailsView:
      return kDetailsView;
  }
  // Reached only by a value outside the cases above. Returning a real picture means the callers
  // never need a null test.
  return kFile;
}

}  // namespace

void DrawSmallIcon(HDC hdc, int x, int y, SmallIcon icon)
{
  const char* const* rows = PictureOf(icon);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      COLORREF c = PaletteColour(rows[row][col]);
      // x and y are the top left corner. With x = 10 and y = 20, the 'd' at row 2, column 2 of
      // kFolder lands on (12, 22) in RGB(128, 128, 0).
      if (c != CLR_INVALID) SetPixelV(hdc, x + col, y + row, c);
    }
}

// Gives an embossed look from the shape alone: letters are only compared with '.', so differently
// coloured areas merge into one grey silhouette.
void DrawSmallIconDisabled(HDC hdc, int x, int y, SmallIcon icon)
{
  const char* const* rows = PictureOf(icon);
  // Pass 0 paints white one pixel right and down, and pass 1 paints grey at the true position. The
  // grey must come last to cover the overlap, leaving white just along lower right edges and in
  // gaps. A dot at (2, 2) with x = y = 0 gives white at (3, 3), then grey at (2, 2). The offset
  // makes the painted area up to 17 by 17 pixels.
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col)
        if (rows[row][col] != '.')
          SetPixelV(hdc, x + col + 1 - pass, y + row + 1 - pass,
                    pass ? RGB(128, 128, 128) : RGB(255, 255, 255));
}

}  // namespace commdlg
