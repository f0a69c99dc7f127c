/*
 * Checks that cursors 106 and 107, once the program's resources are loaded, match their .cur files
 * byte for byte in hot spot and both masks, and that an unknown id yields null.
 */
#include "platform/backends/DisplayBackend.h"
#include "platform/base/Resource.h"
#include "platform/user/Display.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

unsigned Word(const std::vector<unsigned char>& f, size_t at)
{
  // Little-endian: bytes 0x34 0x12 give 0x1234. There is no bounds check, so at + 1 must lie
  // inside f.
  return f[at] | (f[at + 1] << 8);
}

}  // namespace

// The graph control's cursors are loaded with their own pictures, as drawn in their files.
TEST(CursorResources, GraphCursorsHaveTheHotSpotAndMasksOfTheirFiles)
{
  OrvaLoadProgramResources();
  struct Case {
    int id;
    const char* file;
  } cases[] = {{106, "add_handle.cur"}, {107, "shift_curve.cur"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(ORVA_SOURCE_DIR) + "/resources/cursors/" + c.file, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 22 bytes of directory, a 40-byte bitmap header, two 4-byte palette entries and two 128-byte
    // masks: 326 in all.
    ASSERT_GE(f.size(), 22u + 40 + 8 + 256);
    HCURSOR h = LoadCursorA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(c.id));
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, LoadCursorA(nullptr, IDC_ARROW));
    const ORVA_CURSOR_IMAGE* image = OrvaGetCursorImage(h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    // In a .cur directory entry, offsets 10 and 12 hold the hot spot.
    EXPECT_EQ(image->hotSpot.x, LONG(Word(f, 10)));
    EXPECT_EQ(image->hotSpot.y, LONG(Word(f, 12)));
    // The file's masks are bottom up, XOR first; the cursor's are top down.
    size_t bits = Word(f, 18) + Word(f, 20) * 65536u + 40 + 8;
    // 32 rows of 4 bytes; the loops below index up to 127.
    ASSERT_EQ(image->xorMask.size(), 128u);
    ASSERT_EQ(image->andMask.size(), 128u);
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int b = 0; b < 4; ++b) {
        // Row 0 compares with file row 31, at byte 124 of the mask.
        EXPECT_EQ(image->xorMask[size_t(y * 4 + b)], f[bits + size_t((31 - y) * 4 + b)]) << y;
        EXPECT_EQ(image->andMask[size_t(y * 4 + b)], f[bits + 128 + size_t((31 - y) * 4 + b)]) << y;
        // An AND byte of 0xFF masks out all eight pixels.
        opaque += image->andMask[size_t(y * 4 + b)] != 0xFF;
      }
    EXPECT_GT(opaque, 0);  // a picture, not an empty one
  }
  EXPECT_EQ(LoadCursorA(OrvaGetInstanceHandle(), MAKEINTRESOURCE(108)), nullptr);
}
