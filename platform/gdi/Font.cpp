/*
 * Turns logical fonts into FreeType faces with Windows-style metrics, then measures and draws text
 * with them. ResolveFont tries font files added by the program, then raster strikes, then an
 * installed TrueType file, and keeps the resulting FontInstance on the Font. Instances are cached
 * by keys made of file, size and flags, and many fonts can share one; each renders its glyphs at
 * first use. MeasureText and DrawGlyphs both walk the text through ForEachGlyph, so measured and
 * drawn widths agree. The entry points that reach these shared tables take the recursive lock, and
 * the inner functions rely on that.
 */
#include "platform/gdi/GdiPrivate.h"
#include "platform/base/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unistd.h>

namespace gdi {

namespace {

// The values index the first dimension of kFiles, so both must keep the same order.
enum class Family { Sans, Serif, Mono };

// Windows faces and the installed families that stand in for them. Faces that were bitmap fonts come in
// a few sizes only: the character heights in pixels at 96 dpi, smallest first.
struct FaceInfo {
  const char* name;
  Family family;
  // Null for a face that takes any size; otherwise ResolveFont snaps the request to one of these.
  const int* sizes;
  int sizeCount;
  // Makes the face bold whatever weight is asked for.
  bool bold;
};

const int kSansSerifSizes[] = {11, 13, 16, 19, 24, 32};
const int kSystemSizes[] = {14};

const FaceInfo kFaces[] = {
  {"MS Sans Serif", Family::Sans, kSansSerifSizes, 6, false},
  {"MS Serif", Family::Serif, kSansSerifSizes, 6, false},
  {"Small Fonts", Family::Sans, nullptr, 0, false},
  {"System", Family::Sans, kSystemSizes, 1, true},
  {"Arial", Family::Sans, nullptr, 0, false},
  {"Helvetica", Family::Sans, nullptr, 0, false},
  {"Tahoma", Family::Sans, nullptr, 0, false},
  {"Verdana", Family::Sans, nullptr, 0, false},
  {"MS Shell Dlg", Family::Sans, kSansSerifSizes, 6, false},
  {"Times New Roman", Family::Serif, nullptr, 0, false},
  {"Times", Family::Serif, nullptr, 0, false},
  {"Courier New", Family::Mono, nullptr, 0, false},
  {"Courier", Family::Mono, nullptr, 0, false},
  {"Fixedsys", Family::Mono, nullptr, 0, false},
  {"Terminal", Family::Mono, nullptr, 0, false},
};

// Font files, most wanted first, for each family in the order regular, bold, italic, bold italic.
const char* const kFiles[3][4][4] = {
  {{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", nullptr}},
  {{"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", nullptr}},
  {{"/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf", nullptr},
   {"/usr/share/fonts/truetype/liberation/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf", nullptr}},
};

// Returns a pointer into kFiles, or null when none of the files can be read. The fallback search
// starts at the wanted family and wraps round, so Mono tries Mono, Sans, then Serif, and a wrong
// style of the right family wins over another family.
const char* FindFile(Family family, bool bold, bool italic)
{
  // Bold adds 1 and italic 2, which matches the order regular, bold, italic, bold italic.
  const char* const* list = kFiles[(int)family][(bold ? 1 : 0) + (italic ? 2 : 0)];
  for (int i = 0; list[i]; ++i)
    if (access(list[i], R_OK) == 0) return list[i];
  // Any style of the family, then any family.
  for (int f = 0; f < 3; ++f)
    for (int s = 0; s < 4; ++s)
      for (int i = 0; kFiles[(f + (int)family) % 3][s][i]; ++i)
        if (access(kFiles[(f + (int)family) % 3][s][i], R_OK) == 0)
          return kFiles[(f + (int)family) % 3][s][i];
  return nullptr;
}

bool SameFace(const char* a, const char* b)
{
  return strcasecmp(a, b) == 0;
}

// Windows-1252 to Unicode.
unsigned ToUnicode(unsigned char c)
{
  // Only 0x80 to 0x9F differ from Unicode, so 0x80 becomes 0x20AC while 0xE9 stays 0xE9.
  static const unsigned short high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                          0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

// Started at the first call and tried once. A failure leaves null for the rest of the run, so code
// that opens a face from a file has to make sure of it first.
FT_Library Library()
{
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

}  // namespace

// A rendered character: width * rows coverage bytes, 0 to 255, row by row without padding. left is
// the offset from the pen, and top counts upwards from the baseline to the first row.
struct Glyph {
  // Means that rendering was tried, not that it worked; a failed glyph stays blank and is not
  // tried again.
  bool loaded = false;
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<BYTE> coverage;
};

namespace {

// Faces asked for characters that the font's own face lacks (Greek, Cyrillic, CJK), in order.
const char* const kFallbackFiles[] = {
  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
  "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
  "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
  "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
// Also the size of the fallback arrays in each FontInstance.
const int kFallbackCount = int(sizeof kFallbackFiles / sizeof kFallbackFiles[0]);

// Fills g from one glyph of the face at its current size, so the size must be selected before. If
// FreeType can't load the glyph, g is left as it was.
void RenderGlyph(FT_Face face, FT_UInt index, bool mono, Glyph& g, int embolden = 0)
{
  FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Glyph(face, index, flags)) return;
  FT_GlyphSlot slot = face->glyph;
  // The advance is in 64ths of a pixel and is rounded to the nearest: 480 (7.5 pixels) gives 8.
  g.advance = (int)((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = (int)slot->bitmap.width;
  g.rows = (int)slot->bitmap.rows;
  g.coverage.assign((size_t)g.width * g.rows, 0);
  for (int y = 0; y < g.rows; ++y) {
    // Rows are pitch bytes apart, which can be more than their pixels need.
    const unsigned char* src = slot->bitmap.buffer + y * slot->bitmap.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Mono bitmaps hold eight pixels a byte, highest bit first: x = 10 is bit 0x20 of byte 1.
      // They are spread to 0 or 255 so that drawing handles one format.
      BYTE v = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0)
                                                             : src[x];
      g.coverage[(size_t)y * g.width + x] = v;
    }
  }
  // With embolden 1 a row 0, 255, 0 becomes 0, 255, 255, 0.
  if (embolden > 0 && g.width > 0) {
    // Bold made from a regular strike: each row OR-ed with itself one pixel to the right.
    std::vector<BYTE> wide((size_t)(g.width + embolden) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        if (BYTE v = g.coverage[(size_t)y * g.width + x])
          for (int k = 0; k <= embolden; ++k) {
            BYTE& d = wide[(size_t)y * (g.width + embolden) + x + k];
            d = std::max(d, v);
          }
    g.width += embolden;
    g.coverage.swap(wide);
  }
  // Blank glyphs such as the space grow too, in step with the widths that ResolveBitmap reports.
  g.advance += embolden;
}

// An empty box for a character no installed face has.
void BoxGlyph(int em, int ascent, Glyph& g)
{
  // For em 16 and ascent 14 the box is 8 wide and 10 high, with 1 pixel on either side and an
  // advance of 10. The minimum of 3 keeps a hole in the middle.
  g.width = std::max(3, em / 2);
  g.rows = std::max(3, ascent * 3 / 4);
  g.left = std::max(1, em / 10);
  // The top equals the height, so the box stands on the baseline.
  g.top = g.rows;
  g.advance = g.width + 2 * g.left;
  g.coverage.assign((size_t)g.width * g.rows, 0);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (y == 0 || y == g.rows - 1 || x == 0 || x == g.width - 1) g.coverage[(size_t)y * g.width + x] = 255;
}

}  // namespace

// One face at one size, with its metrics and the glyphs rendered so far. Instances stay in
// InstanceCache and are shared by Font objects, so nothing in them may depend on a single Font.
struct FontInstance {
  // Can be shared with the underlined, struck-out or italic variants that ResolveFont makes, so it
  // doesn't belong to one instance alone. Null when no font file could be opened.
  FT_Face face = nullptr;
  // Character height in pixels. The outline and fallback faces are set to it as well, so that
  // borrowed characters match in size.
  int em = 0;
  bool mono = false;
  bool rawCodes = false;      // fonts added by the program are looked up by byte code first
  bool bitmap = false;        // a strike of a .fon face: glyphs by code-page-1252 byte only
  int embolden = 0;           // pixels added to each glyph of a bold made from a regular strike
  FT_Face outline = nullptr;  // a bitmap face's outline stand-in for characters it lacks
  std::string reportedName;
  TEXTMETRICA tm{};
  int underlinePos = 1;
  int underlineThickness = 1;
  Glyph glyphs[256];                      // by Windows-1252 byte
  // References to the elements survive later insertions, so a Glyph& stays good while other
  // characters are added.
  std::unordered_map<DWORD, Glyph> wide;  // other characters, by code point
  FT_Face fallback[kFallbackCount] = {};
  bool fallbackTried[kFallbackCount] = {};

  Glyph& GlyphOf(unsigned char c)
  {
    Glyph& g = glyphs[c];
    if (g.loaded) return g;
    g.loaded = true;
    // Without a face the text still takes up room, half an em a character, but has no pixels.
    if (!face) {
      g.advance = std::max(1, em / 2);
      return g;
    }
    if (bitmap) {
      // The byte is used as it is, against the charmap chosen in ResolveBitmap. tm.tmDefaultChar
      // stands in for missing bytes, so tm must be filled before the first glyph is asked for.
      FT_UInt index = FT_Get_Char_Index(face, c);
      if (!index) index = FT_Get_Char_Index(face, tm.tmDefaultChar);
      RenderGlyph(face, index, true, g, embolden);
      return g;
    }
    FT_UInt index = rawCodes ? FT_Get_Char_Index(face, c) : 0;
    if (!index) index = FT_Get_Char_Index(face, ToUnicode(c));
    // A missing space is not turned into a visible '?'. If '?' is missing too, index 0 draws the
    // face's own missing-character glyph.
    if (!index && c != ' ') index = FT_Get_Char_Index(face, '?');
    RenderGlyph(face, index, mono, g);
    return g;
  }

  // A character by code point: the face's own glyph, else a fallback face's, else a box.
  Glyph& GlyphOfCode(DWORD code)
  {
    // Codes equal to their Windows-1252 byte use the byte table, so plain and UTF-8 text share
    // those glyphs.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return GlyphOf((unsigned char)code);
    // A strike knows only bytes, so the code is searched for backwards: 0x20AC is found at byte
    // 0x80.
    if (bitmap)
      for (unsigned c = 0x80; c < 0xA0; ++c)
        if (ToUnicode((unsigned char)c) == code) return GlyphOf((unsigned char)c);
    // Creates an empty entry on the first request; the loaded flag tells it from a finished one.
    Glyph& g = wide[code];
    if (g.loaded) return g;
    g.loaded = true;
    if (!face) {
      g.advance = std::max(1, em / 2);
      return g;
    }
    if (FT_UInt index = bitmap ? 0 : FT_Get_Char_Index(face, code)) {
      RenderGlyph(face, index, mono, g);
      return g;
    }
    // Only ResolveBitmap sets an outline face; for other instances this step falls through.
    if (FT_UInt index = outline ? FT_Get_Char_Index(outline, code) : 0) {
      RenderGlyph(outline, index, mono, g);
      return g;
    }
    for (int i = 0; i < kFallbackCount; ++i) {
      FT_Face f = Fallback(i);
      if (FT_UInt index = f ? FT_Get_Char_Index(f, code) : 0) {
        RenderGlyph(f, index, mono, g);
        return g;
      }
    }
    // The box is cached like any glyph, so the search through the fallback faces isn't repeated
    // for this code.
    BoxGlyph(em, tm.tmAscent, g);
    return g;
  }

  // Opens a fallback face at its first use and sizes it to em, so em must be set by then. Returns
  // null when the file is absent or can't be opened.
  FT_Face Fallback(int i)
  {
    if (!fallbackTried[i]) {
      // Set before the attempt, so that a missing file is not looked for again with each new
      // character.
      fallbackTried[i] = true;
      if (access(kFallbackFiles[i], R_OK) == 0 && Library() &&
          FT_New_Face(Library(), kFallbackFiles[i], 0, &fallback[i]) == 0)
        FT_Set_Pixel_Sizes(fallback[i], 0, em);
      else
        fallback[i] = nullptr;
    }
    return fallback[i];
  }
};

namespace {

// Faces of font files the program added with AddFontResource.
struct AddedFace {
  std::string family;
  std::string file;
  // Number of the face within its file, handed back to FreeType when the face is opened again.
  int index;
  bool scalable;
  // Height of the first strike; 0 for scalable faces, where it is not used.
  int strikeHeight;
};

std::vector<AddedFace>& Added()
{
  static std::vector<AddedFace> added;
  return added;
}

// One map serves the three ways of resolving a font. Its entries don't move when others are
// inserted, and the resolvers rely on that when they hold a reference to an entry.
std::map<std::string, FontInstance*>& InstanceCache()
{
  static auto* cache = new std::map<std::string, FontInstance*>;  // lives as long as the program
  return *cache;
}

// Finds a face among the added files by name and height; the other fields of the request play no
// part. Returns null when no name matches or the file no longer opens, and ResolveFont then goes
// on to its other sources.
FontInstance* ResolveAdded(const LOGFONTA& lf, const char* name)
{
  const AddedFace* pick = nullptr;
  for (const AddedFace& a : Added()) {
    if (!SameFace(a.family.c_str(), name)) continue;
    // Bitmap faces: the largest strike not taller than asked for, else the smallest.
    int want = lf.lfHeight < 0 ? -std::max<LONG>(lf.lfHeight, -100000) : lf.lfHeight;
    // A scalable face replaces any strike found so far, and a later scalable face replaces an
    // earlier one.
    if (!pick || a.scalable) {
      pick = &a;
    } else if (!pick->scalable) {
      // With strikes of 12, 16 and 20, a request for 18 gets 16, and a request for 10 gets 12
      // because none fits.
      bool fits = a.strikeHeight <= want, pickFits = pick->strikeHeight <= want;
      if ((fits && (!pickFits || a.strikeHeight > pick->strikeHeight)) ||
          (!fits && !pickFits && a.strikeHeight < pick->strikeHeight))
        pick = &a;
    }
  }
  if (!pick) return nullptr;
  FT_Face face = nullptr;
  // Opened before the cache is asked, because the em size in the key depends on the face's own
  // measures. On a hit the new face is closed again.
  if (!Library() || FT_New_Face(Library(), pick->file.c_str(), pick->index, &face)) return nullptr;
  int em = 0;
  if (pick->scalable) {
    // A cell height is scaled down to an em: with 1000 units per em and 1200 from ascender to
    // descender, lfHeight 24 gives em 20.
    double upem = face->units_per_EM, height = face->ascender - face->descender;
    em = lf.lfHeight < 0
           ? -std::max<LONG>(lf.lfHeight, -100000)
           : (int)std::lround((lf.lfHeight ? lf.lfHeight : 16) * upem / (height > 0 ? height : upem));
    em = std::clamp(em, 1, 1000);
  }
  // For strikes em stays 0 here, since the face index already settles the size.
  std::string key = pick->file + "#" + std::to_string(pick->index) + "|" + std::to_string(em);
  FontInstance*& fi = InstanceCache()[key];
  if (fi) {
    FT_Done_Face(face);
    return fi;
  }
  fi = new FontInstance;
  fi->face = face;
  fi->rawCodes = true;
  fi->reportedName = pick->family;
  // The size must be chosen before the metrics are read and before the first glyph is rendered.
  if (pick->scalable)
    FT_Set_Pixel_Sizes(face, 0, em);
  else
    FT_Select_Size(face, 0);
  const FT_Size_Metrics& m = face->size->metrics;
  fi->em = m.y_ppem;
  TEXTMETRICA& tm = fi->tm;
  // Metrics are in 64ths and are rounded up so that the cell holds the whole glyph: 845 gives 14.
  // FreeType's descender is negative below the baseline, hence the sign change for tmDescent.
  tm.tmAscent = (LONG)((m.ascender + 63) >> 6);
  tm.tmDescent = (LONG)((-m.descender + 63) >> 6);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - m.y_ppem);
  tm.tmMaxCharWidth = (LONG)((m.max_advance + 63) >> 6);
  // Renders 'x' through GlyphOf, so face, rawCodes and the size have to be in place by now.
  tm.tmAveCharWidth = std::max(1, fi->GlyphOf('x').advance);
  tm.tmWeight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmPitchAndFamily =
    (BYTE)((FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH) | (pick->scalable ? TMPF_TRUETYPE : 0));
  return fi;
}

// Windows' raster faces and the .fon files with free stand-ins for them: one 1252 charmap without an
// encoding, a strike a face, drawn in two colours.
struct BitmapFace {
  const char* name;
  // File name relative to BitmapFolder().
  const char* file;
};

const BitmapFace kBitmapFaces[] = {
  {"MS Sans Serif", "sserife.fon"},
  {"MS Shell Dlg", "sserife.fon"},
  {"Small Fonts", "smalle.fon"},
  {"System", "vgasys.fon"},
};

const char kDefaultBitmapFolder[] = "/usr/share/wine/fonts";

std::string& BitmapFolder()
{
  static std::string folder = kDefaultBitmapFolder;
  return folder;
}

struct Strike {
  // Number of the face in the .fon file.
  int index;
  // A copy of the header, so the strike can be judged after its face is closed.
  FT_WinFNT_HeaderRec h;
};

// The strikes of a .fon file by height, read once.
const std::vector<Strike>& StrikesOf(const std::string& path)
{
  // Keyed by full path, so a change of folder leads to other entries. The lists don't change once
  // filled, which keeps the pointers from PickStrike valid.
  static auto* cache = new std::map<std::string, std::vector<Strike>>;
  auto found = cache->find(path);
  if (found != cache->end()) return found->second;
  // The entry exists before the file is opened, so an unreadable file is remembered as having no
  // strikes.
  std::vector<Strike>& list = (*cache)[path];
  FT_Face probe = nullptr;
  // Face index -1 asks FreeType only how many faces the file holds.
  if (!Library() || access(path.c_str(), R_OK) != 0 || FT_New_Face(Library(), path.c_str(), -1, &probe))
    return list;
  int faces = (int)probe->num_faces;
  FT_Done_Face(probe);
  for (int i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), path.c_str(), i, &face)) continue;
    Strike s{i, {}};
    // A strike without a fixed size is left out, because ResolveBitmap selects size 0 of the face
    // it opens.
    if (FT_Get_WinFNT_Header(face, &s.h) == 0 && s.h.pixel_height > 0 && face->num_fixed_sizes > 0)
      list.push_back(s);
    FT_Done_Face(face);
  }
  // PickStrike takes the front as the smallest and the back as the largest.
  std::sort(list.begin(), list.end(),
            [](const Strike& a, const Strike& b) { return a.h.pixel_height < b.h.pixel_height; });
  return list;
}

// The largest strike not taller than asked for (a cell height when lfHeight > 0, a character height when
// < 0), else the smallest; none when the request is well beyond the largest, which the outline face draws.
const Strike* PickStrike(const std::vector<Strike>& strikes, LONG lfHeight)
{
  if (strikes.empty()) return nullptr;
  bool cell = lfHeight >= 0;
  // Widened before the sign change, because the lowest LONG has no positive counterpart. Height 0
  // counts as a cell height of 16.
  long long want = lfHeight < 0 ? -(long long)lfHeight : lfHeight > 0 ? lfHeight : 16;
  auto size = [&](const Strike& s) {
    return cell ? s.h.pixel_height : s.h.pixel_height - s.h.internal_leading;
  };
  // For cell heights 13, 16 and 20, a request for 18 gets 16 and one for 22 still gets 20, but 23
  // gets none.
  if (want > size(strikes.back()) + 2) return nullptr;
  const Strike* pick = &strikes.front();
  for (const Strike& s : strikes)
    if (size(s) <= want) pick = &s;
  return pick;
}

// Makes or finds an instance for one strike of a raster face. It returns null for a name not in
// kBitmapFaces, a missing file, or a height beyond the strikes, and ResolveFont then uses a
// TrueType file.
FontInstance* ResolveBitmap(const LOGFONTA& lf, const char* name)
{
  if (lf.lfItalic || lf.lfEscapement) return nullptr;  // no slanted or turned strikes
  const BitmapFace* bf = nullptr;
  for (const BitmapFace& b : kBitmapFaces)
    if (SameFace(b.name, name)) bf = &b;
  if (!bf) return nullptr;
  std::string path = BitmapFolder() + "/" + bf->file;
  const Strike* s = PickStrike(StrikesOf(path), lf.lfHeight);
  if (!s) return nullptr;
  const FT_WinFNT_HeaderRec& h = s->h;
  // Only a strike lighter than semibold is thickened; one that is already bold is used as it is.
  int embolden = lf.lfWeight >= FW_SEMIBOLD && h.weight < FW_SEMIBOLD ? 1 : 0;
  // The height is not in the key, so requests that lead to the same strike share an instance. The
  // three digits are embolden, underline and strikeout: "110" is a thickened, underlined font.
  std::string key = path + "#" + std::to_string(s->index) + "|" + std::to_string(embolden) +
                    std::to_string(lf.lfUnderline != 0) + std::to_string(lf.lfStrikeOut != 0);
  // If the open below fails, the entry stays null, and the next request takes it as not made and
  // tries again.
  FontInstance*& fi = InstanceCache()[key];
  if (fi) return fi;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), path.c_str(), s->index, &face)) return nullptr;
  // FreeType picks only a Unicode charmap by itself, so this one has to be set, or byte lookups
  // would find nothing.
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->encoding == FT_ENCODING_NONE) FT_Set_Charmap(face, face->charmaps[i]);
  FT_Select_Size(face, 0);
  fi = new FontInstance;
  fi->face = face;
  fi->bitmap = true;
  fi->mono = true;
  fi->embolden = embolden;
  fi->em = h.pixel_height - h.internal_leading;
  fi->reportedName = face->family_name ? face->family_name : bf->name;
  if (const char* file = FindFile(Family::Sans, h.weight >= FW_SEMIBOLD || embolden, false)) {
    if (FT_New_Face(Library(), file, 0, &fi->outline) == 0)
      FT_Set_Pixel_Sizes(fi->outline, 0, fi->em);
    else
      fi->outline = nullptr;
  }
  TEXTMETRICA& tm = fi->tm;
  tm.tmHeight = h.pixel_height;
  tm.tmAscent = h.ascent;
  tm.tmDescent = h.pixel_height - h.ascent;
  tm.tmInternalLeading = h.internal_leading;
  tm.tmExternalLeading = h.external_leading;
  // The widths include the extra pixel that RenderGlyph adds to each advance.
  tm.tmAveCharWidth = h.avg_width + embolden;
  tm.tmMaxCharWidth = h.max_width + embolden;
  tm.tmWeight = embolden ? FW_BOLD : h.weight;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = (BYTE)h.first_char;
  tm.tmLastChar = (BYTE)h.last_char;
  // The header counts the default and break characters from first_char: 32 and 95 give 127.
  tm.tmDefaultChar = (BYTE)(h.first_char + h.default_char);
  tm.tmBreakChar = (BYTE)(h.first_char + h.break_char);
  tm.tmPitchAndFamily = h.pitch_and_family;
  tm.tmCharSet = h.charset;
  tm.tmDigitizedAspectX = h.horizontal_resolution;
  tm.tmDigitizedAspectY = h.vertical_resolution;
  return fi;
}

}  // namespace

namespace {

// What the sizes of a face file are made from.
struct FaceMeasures {
  // In font units, with descent positive downwards. The defaults serve when there is no file or it
  // doesn't open, so sizes and metrics can still be worked out.
  double upem = 2048, ascent = 0.905 * 2048, descent = 0.212 * 2048;
};

// The measures of a face file, read at its first use; a face opened for it is handed back in face.
FaceMeasures MeasuresOf(const char* file, FT_Face& face)
{
  // Keyed by the path text. A file that failed to open is kept too, with the default measures.
  static std::map<std::string, FaceMeasures> known;
  if (!file) return FaceMeasures();
  auto it = known.find(file);
  if (it != known.end()) return it->second;
  FaceMeasures m;
  // On a hit above, face stays as the caller set it. A face opened here belongs to the caller, who
  // must keep it or close it.
  if (Library() && FT_New_Face(Library(), file, 0, &face)) face = nullptr;
  if (face) {
    m.upem = face->units_per_EM;
    TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    // The OS/2 Windows measures come first; without them the face's ascender and descender serve,
    // the latter with its sign turned.
    if (os2 && os2->usWinAscent) {
      m.ascent = os2->usWinAscent;
      m.descent = os2->usWinDescent;
    } else {
      m.ascent = face->ascender;
      m.descent = -face->descender;
    }
  } else {
    m.ascent = 0.905 * m.upem;
    m.descent = 0.212 * m.upem;
  }
  known.emplace(file, m);
  return m;
}

}  // namespace

// Returns the instance for a font and doesn't return null, even when no font file exists. The
// result is kept on the Font, so fonts added or removed later don't affect one that has been
// resolved.
FontInstance* ResolveFont(Font* font)
{
  if (font->instance) return font->instance;
  const LOGFONTA& lf = font->lf;
  // One byte longer than the field, so the copy ends in a zero even when the name fills it.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  // Added files come first, so a program's own font wins over a built-in face of the same name.
  if (FontInstance* added = ResolveAdded(lf, name)) {
    font->instance = added;
    return added;
  }
  if (FontInstance* raster = ResolveBitmap(lf, name)) {
    font->instance = raster;
    return raster;
  }
  const FaceInfo* info = nullptr;
  for (const FaceInfo& f : kFaces)
    if (SameFace(f.name, name)) info = &f;
  Family family = Family::Sans;
  std::string reported;
  if (info) {
    family = info->family;
    reported = info->name;
  } else {
    // An unknown face is chosen by its family bits and pitch. Roman is tested first, so a
    // fixed-pitch roman request still becomes Serif.
    int fam = lf.lfPitchAndFamily & 0xF0;
    if (fam == FF_ROMAN) {
      family = Family::Serif;
      reported = "Times New Roman";
    } else if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || fam == FF_MODERN) {
      family = Family::Mono;
      reported = "Courier New";
    } else {
      reported = "Arial";
    }
  }
  bool bold = lf.lfWeight >= FW_SEMIBOLD || (info && info->bold);
  bool italic = lf.lfItalic != 0;
  const char* file = FindFile(family, bold, italic);
  // The message is printed once per process, not for each font.
  static bool warned = false;
  if (!file && !warned) {
    std::fprintf(stderr,
                 "No TrueType font found (looked in /usr/share/fonts/truetype/liberation and "
                 "dejavu); install fonts-liberation or fonts-dejavu-core. Text will not be drawn.\n");
    warned = true;
  }
  // A face file is opened once for its measures, and again only for a size not made yet.
  FT_Face face = nullptr;
  const FaceMeasures measures = MeasuresOf(file, face);
  const double upem = measures.upem, ascent = measures.ascent, descent = measures.descent;
  // lfHeight < 0 asks for a character height, > 0 for a cell height, 0 for the default.
  int em;
  // With the default measures a cell is 1.117 em high, so lfHeight 16 gives 16 / 1.117, rounded to
  // 14. The limit on negative heights keeps the sign change within range.
  if (lf.lfHeight < 0)
    em = -std::max<LONG>(lf.lfHeight, -100000);
  else
    em = (int)std::lround((lf.lfHeight ? lf.lfHeight : 16) * upem / (ascent + descent));
  // Takes the largest listed size not above the request, else the smallest: em 15 with sizes 11,
  // 13, 16 gives 13.
  if (info && info->sizes) {
    int pick = info->sizes[0];
    for (int i = 0; i < info->sizeCount; ++i)
      if (info->sizes[i] <= em) pick = info->sizes[i];
    if (lf.lfHeight > 0) {
      // Cell heights of those sizes.
      pick = info->sizes[0];
      // The cell height of each size is rounded up before it is compared: at 1.117 em, sizes 13
      // and 16 need 15 and 18 pixels, so lfHeight 18 picks 16.
      for (int i = 0; i < info->sizeCount; ++i)
        if ((int)std::ceil(info->sizes[i] * (ascent + descent) / upem) <= lf.lfHeight) pick = info->sizes[i];
    }
    em = pick;
  }
  em = std::clamp(em, 1, 1000);

  // The reported name is part of the key because faces such as Arial and Helvetica share a file
  // but must answer with their own names. The quality is there because it changes how glyphs are
  // rendered.
  std::string key = std::string(file ? file : "-") + "|" + std::to_string(em) + "|" + reported + "|" +
                    std::to_string(lf.lfQuality == NONANTIALIASED_QUALITY);
  std::map<std::string, FontInstance*>& cache = InstanceCache();
  FontInstance*& fi = cache[key];
  if (!fi) {
    // MeasuresOf leaves face null when it already knew the file, so a new size has to open it
    // here.
    if (!face && file && Library() && FT_New_Face(Library(), file, 0, &face)) face = nullptr;
    fi = new FontInstance;
    fi->face = face;
    // The instance owns the face now; clearing the variable keeps the FT_Done_Face below from
    // closing it.
    face = nullptr;
    fi->em = em;
    fi->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
    fi->reportedName = reported;
    if (fi->face) FT_Set_Pixel_Sizes(fi->face, 0, em);
    TEXTMETRICA& tm = fi->tm;
    double scale = em / upem;
    // The 0.01 stops a tiny excess from adding a pixel: 14.005 gives 14, not 15.
    tm.tmAscent = (LONG)std::ceil(ascent * scale - 0.01);
    tm.tmDescent = (LONG)std::ceil(descent * scale - 0.01);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - em);
    tm.tmExternalLeading = 0;
    int avg = 0;
    if (fi->face) {
      TT_OS2* os2 = (TT_OS2*)FT_Get_Sfnt_Table(fi->face, FT_SFNT_OS2);
      if (os2) avg = (int)std::lround(os2->xAvgCharWidth * scale);
      tm.tmMaxCharWidth = (LONG)std::ceil(fi->face->max_advance_width * scale);
      TT_Postscript* post = (TT_Postscript*)FT_Get_Sfnt_Table(fi->face, FT_SFNT_POST);
      if (post) {
        // The table counts upwards from the baseline, so the sign is turned to count down. The
        // minimum of 1 keeps the line below the baseline.
        fi->underlinePos = std::max(1, (int)std::lround(-post->underlinePosition * scale));
        fi->underlineThickness = std::max(1, (int)std::lround(post->underlineThickness * scale));
      }
    } else {
      tm.tmMaxCharWidth = em;
    }
    // Must not be 0, even when the font has no average width.
    tm.tmAveCharWidth = avg > 0 ? avg : std::max(1, em / 2);
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmCharSet = ANSI_CHARSET;
    // Faces with a size list report neither the TrueType nor the vector bit, although an outline
    // file draws them.
    int fam = family == Family::Serif ? FF_ROMAN : family == Family::Mono ? FF_MODERN : FF_SWISS;
    // The pitch bit is set for variable-pitch fonts.
    tm.tmPitchAndFamily = (BYTE)(fam | (family == Family::Mono ? 0 : TMPF_FIXED_PITCH) |
                                 (info && info->sizes ? 0 : TMPF_TRUETYPE | TMPF_VECTOR));
  }
  // Still set only if the instance was already in the cache, since a new one has taken the face.
  if (face) FT_Done_Face(face);
  // Per-font flags that do not change the glyphs.
  FontInstance* shared = fi;
  // These flags live in the metrics, so each combination gets its own instance with its own glyph
  // table. It borrows the face, which is already at the right size. An underlined font adds "|100"
  // to the key.
  if (lf.lfUnderline || lf.lfStrikeOut || lf.lfItalic) {
    std::string k2 = key + "|" + std::to_string(lf.lfUnderline != 0) + std::to_string(lf.lfStrikeOut != 0) +
                     std::to_string(lf.lfItalic != 0);
    FontInstance*& v = cache[k2];
    if (!v) {
      v = new FontInstance;
      v->face = shared->face;
      v->em = shared->em;
      v->mono = shared->mono;
      v->reportedName = shared->reportedName;
      v->tm = shared->tm;
      v->underlinePos = shared->underlinePos;
      v->underlineThickness = shared->underlineThickness;
      v->tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
      v->tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
      v->tm.tmItalic = lf.lfItalic ? 1 : 0;
    }
    shared = v;
  }
  font->instance = shared;
  return shared;
}

namespace {

// Calls fn(glyph, first byte, byte count) for each character of the text: UTF-8 characters when the
// bytes are UTF-8 text, else one Windows-1252 character a byte.
template <class Fn>
void ForEachGlyph(FontInstance* fi, const char* text, int len, Fn fn)
{
  // The choice is made once for the whole text, so UTF-8 and single-byte characters are not mixed
  // within a call.
  if (!OrvaIsUtf8Text(text, len)) {
    // The cast matters: a plain char can be negative from 0x80 on and would give a wrong index.
    for (int i = 0; i < len; ++i) fn(fi->GlyphOf((unsigned char)text[i]), i, 1);
    return;
  }
  for (int i = 0; i < len;) {
    DWORD code = 0;
    // At least one byte is consumed, so the loop moves on even if no length comes back.
    int n = std::max(1, OrvaUtf8CharLength(text + i, len - i, &code));
    fn(fi->GlyphOfCode(code), i, n);
    i += n;
  }
}

}  // namespace

// The advance of a character goes to its first byte, its other bytes get 0.
int MeasureText(FontInstance* fi, const char* text, int len, int* advances)
{
  int w = 0;
  // advances may be null; otherwise it needs len entries. A two-byte character 7 pixels wide fills
  // in 7, 0, so the entries add up to the returned width.
  ForEachGlyph(fi, text, len, [&](Glyph& g, int i, int n) {
    if (advances)
      for (int k = 0; k < n; ++k) advances[i + k] = k == 0 ? g.advance : 0;
    w += g.advance;
  });
  return w;
}

void GetMetrics(FontInstance* fi, TEXTMETRICA* tm)
{
  *tm = fi->tm;
}

const char* FontFaceName(FontInstance* fi)
{
  return fi->reportedName.c_str();
}

int UnderlinePosition(FontInstance* fi)
{
  return fi->underlinePos;
}

int UnderlineThickness(FontInstance* fi)
{
  return fi->underlineThickness;
}

// Paints the glyphs with x, baseline and clipSurface in surface coordinates; the caller has added
// the DC offset. dx, if given, replaces the glyph advances and has one entry for each byte.
void DrawGlyphs(Painter& p, FontInstance* fi, int x, int baseline, const char* text, int len, const INT* dx,
                DWORD pixel, const RECT* clipSurface)
{
  bool mono = p.dc()->Mono();
  int pen = x;
  ForEachGlyph(fi, text, len, [&](Glyph& g, int i, int n) {
    // top counts upwards, so it is subtracted: baseline 20 and top 9 put the first row at 11.
    int gx = pen + g.left, gy = baseline - g.top;
    for (int row = 0; row < g.rows; ++row) {
      int y = gy + row;
      int x0 = gx, x1 = gx + g.width;
      if (clipSurface) {
        if (y < clipSurface->top || y >= clipSurface->bottom) continue;
        x0 = std::max<int>(x0, clipSurface->left);
        x1 = std::min<int>(x1, clipSurface->right);
      }
      const BYTE* cov = &g.coverage[(size_t)row * g.width];
      p.ClipSpans(y, x0, x1, [&](DWORD* out, int a, int b) {
        for (int xx = a; xx < b; ++xx) {
          // A span may start to the right of the glyph after clipping, so coverage is indexed from
          // gx, not from the span.
          unsigned c = cov[xx - gx];
          if (!c) continue;
          // On a mono DC coverage of 128 or more becomes a full pixel and the rest is skipped, so
          // no mixed colours appear.
          if (c == 255 || (mono && c >= 128)) {
            out[xx] = pixel;
          } else if (!mono) {
            DWORD d = out[xx], r = 0;
            for (int sh = 0; sh < 24; sh += 8) {
              int dv = (d >> sh) & 0xFF, sv = (pixel >> sh) & 0xFF;
              // Mixes each of the three low bytes by coverage, and 127 rounds to the nearest: 200
              // under 0 at coverage 64 gives 150.
              r |= (DWORD)((dv * (255 - c) + sv * c + 127) / 255) << sh;
            }
            out[xx] = r;
          }
        }
      });
    }
    // The entries of all bytes of a character are added, which fits the arrays that MeasureText
    // fills.
    if (dx)
      for (int k = 0; k < n; ++k) pen += dx[i + k];
    else
      pen += g.advance;
  });
}

}  // namespace gdi

using namespace gdi;

// Declares a local guard, so the lock lasts until the function returns.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard(Lock())

// Copies the description and opens no font file; ResolveFont does that when the font is first
// needed.
HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
  if (!lplf) return nullptr;
  Font* f = new Font;
  f->lf = *lplf;
  // The caller's name may fill the whole field, so its last byte is forced to zero.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  Register(f);
  return (HFONT)f;
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                  DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = (BYTE)bItalic;
  lf.lfUnderline = (BYTE)bUnderline;
  lf.lfStrikeOut = (BYTE)bStrikeOut;
  lf.lfCharSet = (BYTE)iCharSet;
  lf.lfOutPrecision = (BYTE)iOutPrecision;
  lf.lfClipPrecision = (BYTE)iClipPrecision;
  lf.lfQuality = (BYTE)iQuality;
  lf.lfPitchAndFamily = (BYTE)iPitchAndFamily;
  // At most LF_FACESIZE - 1 bytes are copied into a zeroed field, which leaves the terminator in
  // place.
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

namespace {

// Accepts a null DC and gives null for it, so callers can pass GetDc's result straight in and test
// once.
FontInstance* DcFont(Dc* dc)
{
  return dc && dc->s.font ? ResolveFont(dc->s.font) : nullptr;
}

}  // namespace

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
  GDI_LOCK;
  FontInstance* fi = DcFont(GetDc(hdc));
  if (!fi || !lptm) return FALSE;
  GetMetrics(fi, lptm);
  return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
  GDI_LOCK;
  FontInstance* fi = DcFont(GetDc(hdc));
  if (!fi) return 0;
  const char* name = FontFaceName(fi);
  int len = (int)std::strlen(name);
  // Without a buffer the answer is the size needed, terminator included; the return below counts
  // only the characters copied.
  if (!lpName) return len + 1;
  if (c <= 0) return 0;
  // Keeps room for the terminator: "Arial" with c = 4 copies "Ari" and returns 3.
  int n = std::min(len, c - 1);
  std::memcpy(lpName, name, n);
  lpName[n] = 0;
  return n;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
  GDI_LOCK;
  FontInstance* fi = DcFont(GetDc(hdc));
  // A null string is accepted only with a count of 0.
  if (!fi || !psizl || c < 0 || (!lpString && c > 0)) return FALSE;
  psizl->cx = MeasureText(fi, lpString, c, nullptr);
  psizl->cy = fi->tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz)
{
  return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                           LPINT lpnDx, LPSIZE lpSize)
{
  GDI_LOCK;
  FontInstance* fi = DcFont(GetDc(hdc));
  if (!fi || !lpSize || cchString < 0 || (!lpszString && cchString > 0)) return FALSE;
  std::vector<int> adv(cchString);
  MeasureText(fi, lpszString, cchString, adv.data());
  int total = 0, fit = 0;
  for (int i = 0; i < cchString; ++i) {
    total += adv[i];
    // Running totals are stored for the whole string, beyond the part that fits too.
    if (lpnDx) lpnDx[i] = total;
    // Advances 6, 7, 0, 5 with room for 13 give totals 6, 13, 13, 18 and a fit of 3, so the later
    // bytes of a character count along with its first.
    if (total <= nMaxExtent) fit = i + 1;
  }
  if (lpnFit) *lpnFit = fit;
  lpSize->cx = total;
  lpSize->cy = fi->tm.tmHeight;
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
  GDI_LOCK;
  FontInstance* fi = DcFont(GetDc(hdc));
  // Only single-byte codes are allowed, and the buffer needs iLast - iFirst + 1 entries.
  if (!fi || !lpBuffer || iFirst > iLast || iLast > 255) return FALSE;
  for (UINT c = iFirst; c <= iLast; ++c) {
    char ch = (char)c;
    lpBuffer[c - iFirst] = MeasureText(fi, &ch, 1, nullptr);
  }
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  FontInstance* fi = DcFont(dc);
  if (!fi || (!lpString && c > 0)) return FALSE;
  Painter p(dc);
  // With nothing to paint on, the call still succeeds, but the current position isn't moved.
  if (!p.Ok()) return TRUE;
  UINT align = dc->s.textAlign;
  // With this flag the current position replaces the x and y that were passed in.
  if (align & TA_UPDATECP) {
    x = dc->s.current.x;
    y = dc->s.current.y;
  }
  int width = 0;
  if (lpDx) {
    for (UINT i = 0; i < c; ++i) width += lpDx[i];
  } else {
    width = MeasureText(fi, lpString, (int)c, nullptr);
  }
  const TEXTMETRICA& tm = fi->tm;
  int left = x;
  // TA_CENTER contains the TA_RIGHT bit, so it must be compared in full and tested first.
  // TA_BASELINE and TA_BOTTOM are related in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    left = x - width / 2;
  else if (align & TA_RIGHT)
    left = x - width;
  // Vertical alignments are reduced to a baseline: with ascent 14, descent 4 and y = 100 it is 114
  // for top and 96 for bottom.
  int baseline = y + tm.tmAscent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    baseline = y;
  else if (align & TA_BOTTOM)
    baseline = y - tm.tmDescent;
  int top = baseline - tm.tmAscent;

  RECT clipRect{};
  bool clipped = lprect && (options & ETO_CLIPPED);
  if (lprect) {
    clipRect = *lprect;
    OffsetRect(&clipRect, p.dx(), p.dy());
  }
  DWORD bk = p.Pixel(dc->s.bkColor);
  // The rectangle is filled whatever the background mode, and before any text so that it doesn't
  // cover the glyphs.
  if (lprect && (options & ETO_OPAQUE)) {
    for (LONG yy = clipRect.top; yy < clipRect.bottom; ++yy)
      p.SolidSpan(yy, clipRect.left, clipRect.right, bk, R2_COPYPEN);
  }
  if (dc->s.bkMode == OPAQUE && c > 0) {
    // The cell spans the text's advance width and full height, so spaces get a background too.
    RECT box{left + p.dx(), top + p.dy(), left + width + p.dx(), top + tm.tmHeight + p.dy()};
    if (clipped) IntersectRect(&box, &box, &clipRect);
    for (LONG yy = box.top; yy < box.bottom; ++yy) p.SolidSpan(yy, box.left, box.right, bk, R2_COPYPEN);
  }
  DWORD fg = p.Pixel(dc->s.textColor);
  DrawGlyphs(p, fi, left + p.dx(), baseline + p.dy(), lpString, (int)c, lpDx, fg,
             clipped ? &clipRect : nullptr);
  // Draws a bar as wide as the text. SolidSpan isn't told about the rectangle, so clipping to it
  // happens here.
  auto line = [&](int yTop, int thick) {
    for (int k = 0; k < thick; ++k) {
      int yy = yTop + k + p.dy();
      int a = left + p.dx(), b = left + width + p.dx();
      if (clipped) {
        if (yy < clipRect.top || yy >= clipRect.bottom) continue;
        a = std::max<int>(a, clipRect.left);
        b = std::min<int>(b, clipRect.right);
      }
      p.SolidSpan(yy, a, b, fg, R2_COPYPEN);
    }
  };
  if (tm.tmUnderlined) line(baseline + UnderlinePosition(fi), UnderlineThickness(fi));
  // Sits a third of the ascent above the baseline: 5 pixels for an ascent of 15.
  if (tm.tmStruckOut) line(baseline - tm.tmAscent / 3, UnderlineThickness(fi));
  // Left-aligned text moves the position to its right end and right-aligned text to its left end;
  // centred text leaves it alone.
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_CENTER)
      ;
    else if (align & TA_RIGHT)
      dc->s.current.x = left;
    else
      dc->s.current.x = left + width;
  }
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
  // Tested before the cast, which would turn a negative count into a huge one.
  if (c < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, (UINT)c, nullptr);
}

// Records each named face of a file for ResolveAdded and returns how many were recorded, 0 if the
// file can't be opened. Only the path is kept, so the file must remain readable until a font that
// uses it is resolved.
int AddFontResourceA(LPCSTR lpFileName)
{
  GDI_LOCK;
  if (!lpFileName || !Library()) return 0;
  FT_Face probe = nullptr;
  if (FT_New_Face(Library(), lpFileName, -1, &probe)) return 0;
  int faces = (int)probe->num_faces;
  FT_Done_Face(probe);
  int added = 0;
  for (int i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), lpFileName, i, &face)) continue;
    // ResolveAdded matches by family name, so a face without one could not be found.
    if (face->family_name) {
      bool scalable = FT_IS_SCALABLE(face);
      int strike = !scalable && face->num_fixed_sizes > 0 ? face->available_sizes[0].height : 0;
      Added().push_back(AddedFace{face->family_name, lpFileName, i, scalable, strike});
      ++added;
    }
    FT_Done_Face(face);
  }
  return added;
}

// Affects fonts resolved from now on; those with an instance keep it. Null brings back the default
// folder.
void OrvaSetBitmapFontFolder(LPCSTR folder)
{
  GDI_LOCK;
  BitmapFolder() = folder ? folder : kDefaultBitmapFolder;
}

BOOL RemoveFontResourceA(LPCSTR lpFileName)
{
  GDI_LOCK;
  if (!lpFileName) return FALSE;
  auto& added = Added();
  size_t before = added.size();
  // Compares the path text exactly as it was added and removes every face under it, even if the
  // file was added more than once. Instances already made stay in the cache.
  added.erase(
    std::remove_if(added.begin(), added.end(), [&](const AddedFace& a) { return a.file == lpFileName; }),
    added.end());
  return added.size() != before;
}
