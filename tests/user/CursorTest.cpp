/*
 * Builds cursor resources byte by byte in memory, registers them and loads them back through
 * LoadCursorA. The first test follows a sound picture from the group entry to the decoded masks,
 * the hot spot and the display's cursor shape. The second covers a truncated picture and names
 * that were never registered. Both call RegisterTestCursors first, which hands over the same
 * static bytes each time.
 */
#include "UiTest.h"
#include "platform/backends/HeadlessDisplay.h"
#include "platform/base/Resource.h"
#include "platform/user/Display.h"

#include <vector>

namespace {

// Resources are little-endian, so the low byte goes first: 0x0F05 becomes 05 0F.
void PutWord(std::vector<BYTE>& v, WORD w)
{
  v.push_back(BYTE(w));
  v.push_back(BYTE(w >> 8));
}

void PutDword(std::vector<BYTE>& v, DWORD d)
{
  PutWord(v, WORD(d));
  PutWord(v, WORD(d >> 16));
}

// An RT_CURSOR of 16 x 16 (rows padded to 4 bytes): row y of the XOR mask is 0x0F00 | y, the AND
// mask is transparent on the left half, the hot spot at (3, 12).
std::vector<BYTE> SixteenPixelCursor()
{
  std::vector<BYTE> v;
  // The hot spot, x then y, stands before the bitmap header in a cursor resource.
  PutWord(v, 3);
  PutWord(v, 12);
  // Header size, width and height. The height is 32 for a 16-row cursor because the XOR and AND
  // masks are stacked in one bitmap.
  for (DWORD d : {40u, 16u, 32u}) PutDword(v, d);
  PutWord(v, 1);
  PutWord(v, 1);
  // The rest of the header is zero except the image size: two masks of 16 rows at 4 bytes, 128
  // bytes.
  for (int i = 0; i < 6; ++i) PutDword(v, i == 1 ? 2 * 4 * 16 : 0);
  PutDword(v, 0);
  PutDword(v, 0x00FFFFFF);
  // Bitmap rows are stored bottom up, so row 15 goes first; row 5 is 0F 05 and two bytes of
  // padding.
  for (int y = 15; y >= 0; --y) v.insert(v.end(), {0x0F, BYTE(y), 0, 0});
  for (int y = 15; y >= 0; --y) v.insert(v.end(), {0xFF, 0x00, 0, 0});
  return v;
}

void RegisterTestCursors()
{
  // Static, so that the bytes outlive this call; registration is given a pointer and a size.
  static const std::vector<BYTE> image = SixteenPixelCursor();
  static const std::vector<BYTE> group = [] {
    std::vector<BYTE> g;
    // Directory header (0, type 2 for cursors, one entry), then the entry: width 16, doubled
    // height 32, one plane, one bit. The size and the id follow, and the id must match the
    // RT_CURSOR registered below.
    for (WORD w : {0, 2, 1, 16, 32, 1, 1}) PutWord(g, w);
    PutDword(g, DWORD(image.size()));
    PutWord(g, 60001);
    return g;
  }();
  // A hot spot and a header size of 40, but the data ends after the first byte of the width.
  static const BYTE damaged[] = {3, 0, 12, 0, 40, 0, 0, 0, 16};
  OrvaRegisterResource(RT_CURSOR, MAKEINTRESOURCE(60001), image.data(), DWORD(image.size()));
  OrvaRegisterResource(RT_GROUP_CURSOR, "PICTURE", group.data(), DWORD(group.size()));
  OrvaRegisterResource(RT_CURSOR, "DAMAGED", damaged, sizeof damaged);
}

}  // namespace

using CursorTest = UiTest;

TEST_F(CursorTest, ResourceCursorCarriesItsPictureTopDownWithItsHotSpot)
{
  RegisterTestCursors();
  HINSTANCE inst = OrvaGetInstanceHandle();
  HCURSOR h = LoadCursorA(inst, "PICTURE");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(LoadCursorA(inst, "PICTURE"), h);  // loaded once
  const ORVA_CURSOR_IMAGE* image = OrvaGetCursorImage(h);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 16);
  EXPECT_EQ(image->hotSpot.x, 3);
  EXPECT_EQ(image->hotSpot.y, 12);
  // 16 rows of 2 bytes: the padding to 4 bytes is gone.
  ASSERT_EQ(image->xorMask.size(), 32u);
  ASSERT_EQ(image->andMask.size(), 32u);
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(image->xorMask[2 * y], 0x0F) << y;
    EXPECT_EQ(image->xorMask[2 * y + 1], y) << y;
    EXPECT_EQ(image->andMask[2 * y], 0xFF) << y;
    EXPECT_EQ(image->andMask[2 * y + 1], 0x00) << y;
  }

  // The headless display records the arrow for a picture it cannot show.
  auto* display = static_cast<CHeadlessDisplay*>(OrvaGetDisplayBackend());
  // The wait shape comes first, so that the arrow seen below proves that SetCursor(h) changed
  // something.
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(display->GetCursorShape(), ORVA_CURSOR_WAIT);
  SetCursor(h);
  EXPECT_EQ(display->GetCursorShape(), ORVA_CURSOR_ARROW);
  EXPECT_EQ(GetCursor(), h);
}

TEST_F(CursorTest, DamagedPictureShowsAsTheArrowAndAMissingResourceGivesNull)
{
  RegisterTestCursors();
  HINSTANCE inst = OrvaGetInstanceHandle();
  HCURSOR damaged = LoadCursorA(inst, "DAMAGED");
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(OrvaGetCursorImage(damaged), nullptr);
  EXPECT_EQ(LoadCursorA(inst, "MISSING"), nullptr);
  EXPECT_EQ(LoadCursorA(inst, MAKEINTRESOURCE(60002)), nullptr);
  EXPECT_EQ(OrvaGetCursorImage(LoadCursorA(nullptr, IDC_ARROW)), nullptr);
}
