#include "Canvas.h"
#include "platform/gdi/SelectedObjects.h"

#include <gtest/gtest.h>

// Selecting twice keeps the object found first; the scope's end puts back every kind it replaced
// and leaves the kinds it never touched alone.
TEST(SelectedObjects, PutsBackTheObjectsFoundFirstAtTheEndOfTheScope)
{
  Canvas c(8, 8);
  HGDIOBJ pen0 = GetCurrentObject(c.dc, OBJ_PEN);
  HGDIOBJ brush0 = GetCurrentObject(c.dc, OBJ_BRUSH);
  HGDIOBJ font0 = GetCurrentObject(c.dc, OBJ_FONT);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  {
    CSelectedObjects selected(c.dc);
    EXPECT_EQ(selected.Select(red), pen0);
    EXPECT_EQ(selected.Select(blue), red);
    selected.Select(brush);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), blue);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
  }
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font0);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bitmap);
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(brush);
}
