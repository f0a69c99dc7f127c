/*
 * Keeps the registry of live drawing objects and the state of device contexts behind the GDI
 * calls. A handle is the object's own address, accepted only while that address is in the live
 * set, so creation ends with Register and deletion starts by leaving the set. A DC holds plain
 * pointers to its pen, brush, font and bitmap in a DcState, which SaveDC copies; DeleteObject
 * therefore searches current and saved states before freeing. Regions are copied instead, so
 * nothing points at them. Changes of origin, visible region, clip or bitmap must invalidate the
 * cached clip, which EffectiveClip rebuilds on demand.
 */
#include "platform/gdi/GdiPrivate.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace gdi {

namespace {

// A function-local static is built on first use, so registration works even during the start-up of
// other static objects.
std::unordered_set<Object*>& Live()
{
  static std::unordered_set<Object*> live;
  return live;
}

// The DCs among the live objects, kept apart so that InUse need not walk all of them. Register
// adds to it and DeleteDC must remove from it, or InUse would read a freed DC.
std::vector<Dc*>& AllDcs()
{
  static std::vector<Dc*> dcs;
  return dcs;
}

// Borrowed, not owned. GetDeviceCaps takes its size for DCs without a surface of their own.
OrvaSurface* g_screen = nullptr;

Pen* MakeStockPen(int style, COLORREF color)
{
  Pen* p = new Pen;
  p->style = style;
  p->color = color;
  p->stock = true;
  Register(p);
  return p;
}

Brush* MakeStockBrush(int style, COLORREF color)
{
  Brush* b = new Brush;
  b->style = style;
  b->color = color;
  b->stock = true;
  Register(b);
  return b;
}

// The copy stops one byte short of the field, and since the LOGFONTA starts zeroed, the name stays
// terminated however long it is.
Font* MakeStockFont(const char* face, int height, int weight, int pitch)
{
  Font* f = new Font;
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = (BYTE)pitch;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  Register(f);
  return f;
}

// Builds the stock objects and registers them like others, so that their handles pass Find. The
// constructor must not call Find or Get: both go through TheStock and would re-enter the
// initialisation of its static. The slots are indexed by the Windows stock numbers; those not
// assigned here, such as DEFAULT_PALETTE, stay null.
struct Stock {
  Object* objects[18] = {};
  Bitmap* bitmap = nullptr;
  Stock()
  {
    objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    objects[OEM_FIXED_FONT] = MakeStockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[ANSI_FIXED_FONT] = MakeStockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    objects[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    objects[DEVICE_DEFAULT_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    objects[SYSTEM_FIXED_FONT] = MakeStockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[DEFAULT_GUI_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    // The 1x1 monochrome bitmap a new memory DC starts with. NewBitmap does not register what it
    // returns, so that is done here. Its stock flag keeps selectedIn unset, which lets any number
    // of memory DCs hold it at once.
    bitmap = NewBitmap(1, 1, 1);
    bitmap->stock = true;
    Register(bitmap);
  }
};

Stock& TheStock()
{
  static Stock stock;
  return stock;
}

// Tells whether a DC refers to the object now or would after RestoreDC. The saved states count
// too, as they hold bare pointers that would dangle if the object were freed.
bool InUse(Object* o)
{
  auto uses = [o](const DcState& s) { return s.pen == o || s.brush == o || s.font == o || s.bitmap == o; };
  for (Dc* dc : AllDcs()) {
    if (uses(dc->s)) return true;
    for (const DcState& s : dc->saved)
      if (uses(s)) return true;
  }
  return false;
}

}  // namespace

// Recursive because locked calls nest: ClipWithRect calls ExtSelectClipRgn, which calls GetDc and
// then Find, and each takes the lock again on the same thread.
std::recursive_mutex& Lock()
{
  static std::recursive_mutex lock;
  return lock;
}

// The type must be final by now, as it decides whether the object also joins the DC list.
void Register(Object* o)
{
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Live().insert(o);
  if (o->type == OBJ_DC || o->type == OBJ_MEMDC) AllDcs().push_back(static_cast<Dc*>(o));
}

// The address is looked up before it is dereferenced, so a stale or made-up handle gives null
// instead of a read of freed memory. The lock taken here ends with the call; a caller that goes on
// to use the object needs its own lock around both, or another thread could delete it in between.
Object* Find(HGDIOBJ h, DWORD type)
{
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Creates the stock objects if this is the first call, so that the set is complete before it is
  // searched.
  TheStock();
  Object* o = (Object*)h;
  if (!Live().count(o)) return nullptr;
  if (type && o->type != type) return nullptr;
  return o;
}

// Window and memory DCs have different type codes, so the lookup accepts any type and the check
// follows.
Dc* GetDc(HDC hdc)
{
  Object* o = Find(hdc, 0);
  if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) return nullptr;
  return static_cast<Dc*>(o);
}

Bitmap* StockBitmap()
{
  return TheStock().bitmap;
}

// The bitmap stays null, which is right for window DCs; memory DCs must set one afterwards. Values
// not set here come from the member initialisers of DcState.
DcState DefaultState()
{
  Stock& st = TheStock();
  DcState s;
  s.pen = static_cast<Pen*>(st.objects[BLACK_PEN]);
  s.brush = static_cast<Brush*>(st.objects[WHITE_BRUSH]);
  s.font = static_cast<Font*>(st.objects[SYSTEM_FONT]);
  return s;
}

OrvaSurface* Dc::Surface() const
{
  if (memory) return s.bitmap ? &s.bitmap->surface : nullptr;
  return windowSurface;
}

// Intersects the surface's bounds, the visible region and the selected clip. The clip is relative
// to the DC's origin and is shifted first: with origin (100, 50), a clip of (0, 0, 20, 10) covers
// (100, 50, 120, 60) of the surface. Without a surface the result is empty. The reference is to
// the cache itself, so its contents change when the clip is rebuilt after Invalidate.
const RectList& Dc::EffectiveClip() const
{
  if (clipValid) return clipCache;
  clipCache.clear();
  OrvaSurface* surf = Surface();
  if (surf) {
    clipCache = RectsFrom(RECT{0, 0, surf->width, surf->height});
    if (hasVisible && !memory) clipCache = CombineRects(clipCache, visible, RGN_AND);
    if (s.hasClip) {
      // Shifts a copy, because the stored clip must stay in device coordinates for later calls and
      // a changed origin.
      RectList c = s.clip;
      OffsetRects(c, origin.x, origin.y);
      clipCache = CombineRects(clipCache, c, RGN_AND);
    }
  }
  clipValid = true;
  return clipCache;
}

// Returns an unregistered bitmap with zeroed pixels, or null for a size out of range; the caller
// fills it in and calls Register. The area limit is 2^28 pixels, one DWORD each even for
// monochrome: 16384 x 16384 just passes, 32767 x 8193 does not. The surface points into store, so
// store must not be resized afterwards. The stride counts pixels, not bytes.
Bitmap* NewBitmap(int width, int height, int bitsPixel)
{
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || (int64_t)width * height > (1 << 28))
    return nullptr;
  Bitmap* b = new Bitmap;
  b->bitsPixel = bitsPixel;
  b->store.assign((size_t)width * height, 0);
  b->surface.width = width;
  b->surface.height = height;
  b->surface.pixels = b->store.data();
  b->surface.stride = width;
  return b;
}

}  // namespace gdi

using namespace gdi;

// Holds the lock to the end of the enclosing scope. It belongs before the handle lookup, so that
// the objects found stay alive while they are used.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard(Lock())

void OrvaSetScreenSurface(OrvaSurface* surface)
{
  GDI_LOCK;
  g_screen = surface;
}

OrvaSurface* OrvaGetScreenSurface()
{
  GDI_LOCK;
  return g_screen;
}

// The surface is borrowed and must outlive the DC. The region's rectangles are copied, so the
// caller may change or delete the region afterwards. Without a valid region, drawing is limited by
// the surface's bounds alone.
HDC OrvaCreateDC(OrvaSurface* surface, POINT ptOrigin, HRGN hrgnVisible)
{
  GDI_LOCK;
  if (!surface) return nullptr;
  Dc* dc = new Dc;
  dc->windowSurface = surface;
  dc->origin = ptOrigin;
  dc->s = DefaultState();
  if (Region* r = Get<Region>(hrgnVisible, OBJ_REGION)) {
    dc->hasVisible = true;
    dc->visible = r->rects;
  }
  Register(dc);
  return (HDC)dc;
}

// Memory DCs are refused, so their origin stays at (0, 0).
BOOL OrvaSetDCOrigin(HDC hdc, POINT ptOrigin)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || dc->memory) return FALSE;
  dc->origin = ptOrigin;
  dc->Invalidate();
  return TRUE;
}

// A null region lifts the restriction, whereas an empty one hides everything: hasVisible is then
// set and the intersection has nothing left.
BOOL OrvaSetDCVisibleRegion(HDC hdc, HRGN hrgnVisible)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || dc->memory) return FALSE;
  Region* r = Get<Region>(hrgnVisible, OBJ_REGION);
  dc->hasVisible = r != nullptr;
  dc->visible = r ? r->rects : RectList();
  dc->Invalidate();
  return TRUE;
}

POINT OrvaGetDCOrigin(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  return dc ? dc->origin : POINT{0, 0};
}

OrvaSurface* OrvaGetDCSurface(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  return dc ? dc->Surface() : nullptr;
}

// Returns the drawing state to its defaults and forgets the saved levels. The bitmap is carried
// over because its selectedIn link still names this DC. Origin and visible region lie outside
// DcState and are kept.
BOOL OrvaResetDC(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  Bitmap* bm = dc->s.bitmap;
  dc->saved.clear();
  dc->s = DefaultState();
  dc->s.bitmap = bm;
  dc->Invalidate();
  return TRUE;
}

// The given DC is only validated, and null is allowed; nothing is taken from it. The new DC starts
// with the monochrome 1x1 stock bitmap, so a bitmap must be selected before drawing of a useful
// size.
HDC CreateCompatibleDC(HDC hdc)
{
  GDI_LOCK;
  if (hdc && !GetDc(hdc)) return nullptr;
  Dc* dc = new Dc;
  dc->type = OBJ_MEMDC;
  dc->memory = true;
  dc->s = DefaultState();
  dc->s.bitmap = StockBitmap();
  Register(dc);
  return (HDC)dc;
}

BOOL DeleteDC(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  // Done while the DC is still registered and intact, as ending the job works on it.
  if (dc->printer) ClosePrinter(dc);
  // Hands the drawn pixels to the DIB section's view and frees the bitmap for other DCs; otherwise
  // selectedIn would point at the deleted DC and SelectObject would refuse the bitmap.
  if (dc->s.bitmap && dc->s.bitmap->selectedIn == dc) {
    dc->s.bitmap->PushDib();
    dc->s.bitmap->selectedIn = nullptr;
  }
  Live().erase(dc);
  auto& dcs = AllDcs();
  dcs.erase(std::remove(dcs.begin(), dcs.end(), dc), dcs.end());
  delete dc;
  return TRUE;
}

// The result is the number of levels now saved, which is also the 1-based level RestoreDC takes.
// Zero means failure.
int SaveDC(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  int n = (int)dc->saved.size();
  // A negative number counts back from the newest level: with three saved, -1 gives level 3 and -2
  // gives level 2. Zero and levels beyond the stack are refused.
  int level = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
  if (level < 1 || level > n) return FALSE;
  Bitmap* before = dc->s.bitmap;
  dc->s = dc->saved[level - 1];
  // Drops the restored level and those above it: restoring level 2 of 3 leaves only level 1.
  dc->saved.resize(level - 1);
  dc->Invalidate();
  // selectedIn follows the current bitmap only, not those in saved states, so a change of bitmap
  // must release the old one and link the restored one, as SelectObject does.
  if (dc->memory && before != dc->s.bitmap) {
    if (before && before->selectedIn == dc) {
      before->PushDib();
      before->selectedIn = nullptr;
    }
    if (dc->s.bitmap && !dc->s.bitmap->stock) dc->s.bitmap->selectedIn = dc;
  }
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  Object* o = Find(h, 0);
  if (!dc || !o) return nullptr;
  switch (o->type) {
    case OBJ_PEN: {
      HGDIOBJ old = Handle(dc->s.pen);
      dc->s.pen = static_cast<Pen*>(o);
      return old;
    }
    case OBJ_BRUSH: {
      HGDIOBJ old = Handle(dc->s.brush);
      dc->s.brush = static_cast<Brush*>(o);
      return old;
    }
    case OBJ_FONT: {
      HGDIOBJ old = Handle(dc->s.font);
      dc->s.font = static_cast<Font*>(o);
      return old;
    }
    case OBJ_BITMAP: {
      Bitmap* b = static_cast<Bitmap*>(o);
      // Bitmaps go only into memory DCs and into one DC at a time; selecting the bitmap again into
      // the DC that holds it is allowed.
      if (!dc->memory || (b->selectedIn && b->selectedIn != dc)) return nullptr;
      Bitmap* old = dc->s.bitmap;
      // The old bitmap is released before the new one is linked. When both are the same, the link
      // is cleared here and set again below; the reverse order would leave it cleared.
      if (old && old->selectedIn == dc) {
        old->PushDib();
        old->selectedIn = nullptr;
      }
      dc->s.bitmap = b;
      dc->Invalidate();
      if (!b->stock) b->selectedIn = dc;
      return Handle(old);
    }
    // The region is copied into the clip, so there is no previous handle to give back; the
    // returned value is the kind of the resulting clip, cast to a handle.
    case OBJ_REGION:
      return (HGDIOBJ)(LONG_PTR)SelectClipRgn(hdc, (HRGN)h);
    default:
      return nullptr;
  }
}

// DCs are left to DeleteDC, which has more to undo. Deleting a stock object reports success and
// does nothing; an object in use is kept and the call fails. A bitmap behind a pattern brush can
// be deleted, as the brush has its own copy of the pixels.
BOOL DeleteObject(HGDIOBJ ho)
{
  GDI_LOCK;
  Object* o = Find(ho, 0);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  if (InUse(o)) return FALSE;
  Live().erase(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
  Object* o = Find(h, 0);
  return o ? o->type : 0;
}

// The bound is the size of the stock table; slots left unfilled give null as well.
HGDIOBJ GetStockObject(int i)
{
  GDI_LOCK;
  if (i < 0 || i >= 18) return nullptr;
  return Handle(TheStock().objects[i]);
}

// There is no case for regions, as a DC keeps a copy of the clip and no handle. The bitmap is null
// for a DC that is not a memory DC.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return Handle(dc->s.pen);
    case OBJ_BRUSH:
      return Handle(dc->s.brush);
    case OBJ_FONT:
      return Handle(dc->s.font);
    case OBJ_BITMAP:
      return Handle(dc->s.bitmap);
    default:
      return nullptr;
  }
}

int GetObjectA(HGDIOBJ h, int c, LPVOID pv)
{
  GDI_LOCK;
  Object* o = Find(h, 0);
  if (!o) return 0;
  // With a null buffer, reports the size needed; otherwise copies as much as fits and returns that
  // count, so a short buffer gets a truncated structure.
  auto copy = [c, pv](const void* src, int size) {
    if (!pv) return size;
    int n = std::min(c, size);
    if (n <= 0) return 0;
    std::memcpy(pv, src, n);
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      Pen* p = static_cast<Pen*>(o);
      LOGPEN lp{(UINT)p->style, POINT{p->width, 0}, p->color};
      return copy(&lp, sizeof(lp));
    }
    case OBJ_BRUSH: {
      // lbHatch carries the hatch index or the handle of the source bitmap, depending on style.
      // That handle is only remembered and may no longer be live.
      Brush* b = static_cast<Brush*>(o);
      LOGBRUSH lb{(UINT)b->style, b->color,
                  b->style == BS_HATCHED ? (ULONG_PTR)b->hatch : (ULONG_PTR)b->patternBitmap};
      return copy(&lb, sizeof(lb));
    }
    case OBJ_FONT:
      return copy(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
    case OBJ_BITMAP: {
      Bitmap* b = static_cast<Bitmap*>(o);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b->surface.width;
      ds.dsBm.bmHeight = b->surface.height;
      ds.dsBm.bmPlanes = 1;
      if (b->dibSection) {
        ds.dsBm.bmBitsPixel = b->dibHeader.biBitCount;
        ds.dsBm.bmWidthBytes = DibStride(b->surface.width, b->dibHeader.biBitCount);
        ds.dsBm.bmBits = b->dibView;
        ds.dsBmih = b->dibHeader;
        // The full DIBSECTION is given only to a caller with room for it; a smaller buffer, or a
        // size query with a small count, gets the BITMAP part.
        if (c >= (int)sizeof(DIBSECTION)) return copy(&ds, sizeof(ds));
      } else {
        ds.dsBm.bmBitsPixel = (WORD)b->bitsPixel;
        // Reports monochrome rows as padded to 16 bits, though the store uses a DWORD per pixel:
        // 16 pixels give 2 bytes, 17 give 4.
        ds.dsBm.bmWidthBytes = b->Mono() ? ((b->surface.width + 15) / 16) * 2 : b->surface.width * 4;
      }
      return copy(&ds.dsBm, sizeof(BITMAP));
    }
    case OBJ_REGION:
    default:
      return 0;
  }
}

// Writes pending drawing out to the DIB sections, so that a caller can then read the pixels
// through its own pointer.
BOOL GdiFlush()
{
  GDI_LOCK;
  for (Object* o : Live())
    if (o->type == OBJ_BITMAP) static_cast<Bitmap*>(o)->PushDib();
  return TRUE;
}

// The mask drops pen type, cap and join flags, and styles after PS_INSIDEFRAME are refused.
// Negative widths become 0. The top byte of a COLORREF holds flags rather than colour and is
// removed, so 0x02FF0000 is stored as 0x00FF0000.
HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
  int style = iStyle & PS_STYLE_MASK;
  if (style > PS_INSIDEFRAME) return nullptr;
  Pen* p = new Pen;
  p->style = style;
  p->width = std::max(0, cWidth);
  p->color = color & 0xFFFFFF;
  Register(p);
  return (HPEN)p;
}

HPEN CreatePenIndirect(const LOGPEN* plpen)
{
  return plpen ? CreatePen(plpen->lopnStyle, plpen->lopnWidth.x, plpen->lopnColor) : nullptr;
}

// The style is left at the BS_SOLID that Brush starts with.
HBRUSH CreateSolidBrush(COLORREF color)
{
  Brush* b = new Brush;
  b->color = color & 0xFFFFFF;
  Register(b);
  return (HBRUSH)b;
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) return nullptr;
  Brush* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = iHatch;
  b->color = color & 0xFFFFFF;
  Register(b);
  return (HBRUSH)b;
}

// Takes a snapshot of the bitmap, so later drawing on it does not alter the brush.
HBRUSH CreatePatternBrush(HBITMAP hbm)
{
  GDI_LOCK;
  Bitmap* bm = Get<Bitmap>(hbm, OBJ_BITMAP);
  if (!bm) return nullptr;
  // The caller may have written to a DIB section directly; without this the snapshot could miss
  // those pixels.
  bm->PullDib();
  Brush* b = new Brush;
  b->style = BS_PATTERN;
  b->patternBitmap = hbm;
  b->patternWidth = bm->surface.width;
  b->patternHeight = bm->surface.height;
  b->patternMono = bm->Mono();
  // Copies row by row because a surface's stride need not equal its width. The pattern is packed:
  // pixel (x, y) is at y * patternWidth + x.
  for (int y = 0; y < bm->surface.height; ++y) {
    const DWORD* row = bm->surface.Row(y);
    b->pattern.insert(b->pattern.end(), row, row + bm->surface.width);
  }
  Register(b);
  return (HBRUSH)b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
  if (!plbrush) return nullptr;
  switch (plbrush->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: {
      Brush* b = new Brush;
      b->style = BS_NULL;
      Register(b);
      return (HBRUSH)b;
    }
    case BS_HATCHED:
      return CreateHatchBrush((int)plbrush->lbHatch, plbrush->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush((HBITMAP)plbrush->lbHatch);
    default:
      return nullptr;
  }
}

// The old origin is handed out before it is overwritten. The clip does not depend on it, so the
// cache stays valid.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->s.brushOrg;
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->s.brushOrg;
  return TRUE;
}

// Attribute setters return the previous value, or the failure value Windows gives.
#define DC_ATTRIBUTE(Set, GetName, type, field, fail, check) \
  type Set(HDC hdc, type value)                              \
  {                                                          \
    GDI_LOCK;                                                \
    Dc* dc = GetDc(hdc);                                     \
    if (!dc || !(check)) return fail;                        \
    type old = (type)dc->s.field;                            \
    dc->s.field = value;                                     \
    return old;                                              \
  }                                                          \
  type GetName(HDC hdc)                                      \
  {                                                          \
    GDI_LOCK;                                                \
    Dc* dc = GetDc(hdc);                                     \
    return dc ? (type)dc->s.field : fail;                    \
  }

// Each line defines a setter and its getter. A value that fails the last argument's check leaves
// the attribute unchanged. The failure value is 0 for the modes, whose valid values start at 1,
// but not for colours or alignment, where 0 is valid: black, or left and top.
DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID, true)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID, true)
DC_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, 0, value == TRANSPARENT || value == OPAQUE)
DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, 0, value >= R2_BLACK && value <= R2_WHITE)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0,
             value >= BLACKONWHITE && value <= HALFTONE)
DC_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, 0, value == ALTERNATE || value == WINDING)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR, true)

int SetMapMode(HDC hdc, int mode)
{
  // Only MM_TEXT is offered: logical units are pixels.
  return GetDc(hdc) && mode == MM_TEXT ? MM_TEXT : 0;
}

int GetMapMode(HDC hdc)
{
  return GetDc(hdc) ? MM_TEXT : 0;
}

namespace {

// Sets or shifts the point that the member pointer picks, giving the old value first if asked. No
// Invalidate is needed: the clip is kept in device coordinates, so moving the viewport or window
// origin does not move it on the surface.
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, bool relative, LPPOINT lppt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->s.*field;
  if (lppt) *lppt = p;
  if (relative) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT lppt)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->s.*field;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return SetPoint(hdc, &DcState::viewportOrg, x, y, false, lppt);
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt)
{
  return GetPoint(hdc, &DcState::viewportOrg, lppt);
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return SetPoint(hdc, &DcState::viewportOrg, x, y, true, lppt);
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return SetPoint(hdc, &DcState::windowOrg, x, y, false, lppt);
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt)
{
  return GetPoint(hdc, &DcState::windowOrg, lppt);
}

BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
  return SetPoint(hdc, &DcState::windowOrg, x, y, true, lppt);
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
  return GetPoint(hdc, &DcState::current, lppt);
}

// Device = logical + viewport origin - window origin: with origins 10 and 4, x = 20 becomes 26.
// The DC's own origin is left out, so results are relative to the DC and not to the surface. A
// null array is accepted when the count is zero.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || (!lppt && c > 0)) return FALSE;
  for (int i = 0; i < c; ++i) {
    lppt[i].x += dc->s.viewportOrg.x - dc->s.windowOrg.x;
    lppt[i].y += dc->s.viewportOrg.y - dc->s.windowOrg.y;
  }
  return TRUE;
}

// The inverse of LPtoDP with the same offsets: 26 becomes 20 again.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || (!lppt && c > 0)) return FALSE;
  for (int i = 0; i < c; ++i) {
    lppt[i].x -= dc->s.viewportOrg.x - dc->s.windowOrg.x;
    lppt[i].y -= dc->s.viewportOrg.y - dc->s.windowOrg.y;
  }
  return TRUE;
}

// Clipping. The clip region is kept in device coordinates.
int SelectClipRgn(HDC hdc, HRGN hrgn)
{
  return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

namespace {

// Classifies what can really be drawn on, visible region and surface bounds included, not just the
// region selected.
int ClipResult(Dc* dc)
{
  return RegionKind(dc->EffectiveClip());
}

}  // namespace

// Combines a copy of the region with the current clip; the region is taken in device coordinates,
// without the viewport or window origin. A null handle with RGN_COPY removes the clip. A null
// handle with another mode, or a handle that is not a live region, is an error and changes
// nothing.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return ERROR;
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!r) {
    if (mode != RGN_COPY || hrgn) return ERROR;
    dc->s.hasClip = false;
    dc->s.clip.clear();
    dc->Invalidate();
    return ClipResult(dc);
  }
  if (mode == RGN_COPY) {
    dc->s.clip = r->rects;
  } else {
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    RectList current = dc->s.clip;
    // With no clip set, combining starts from the whole surface expressed relative to the DC:
    // 800x600 with origin (100, 50) gives (-100, -50, 700, 550). EffectiveClip adds the origin
    // back.
    if (!dc->s.hasClip) {
      OrvaSurface* surf = dc->Surface();
      current = surf ? RectsFrom(RECT{-dc->origin.x, -dc->origin.y, surf->width - dc->origin.x,
                                      surf->height - dc->origin.y})
                     : RectList();
    }
    dc->s.clip = CombineRects(current, r->rects, mode);
  }
  dc->s.hasClip = true;
  dc->Invalidate();
  return ClipResult(dc);
}

namespace {

// Turns a logical rectangle into a device region and hands it to ExtSelectClipRgn.
int ClipWithRect(HDC hdc, int left, int top, int right, int bottom, int mode)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return ERROR;
  int dx = dc->s.viewportOrg.x - dc->s.windowOrg.x, dy = dc->s.viewportOrg.y - dc->s.windowOrg.y;
  Region r;
  r.rects = RectsFrom(RECT{left + dx, top + dy, right + dx, bottom + dy});
  // The temporary region lives on the stack and is registered only so that its handle passes Find.
  // It must leave the set before it goes out of scope; the lock, held throughout, keeps other
  // threads from finding it meanwhile.
  Register(&r);
  int result = ExtSelectClipRgn(hdc, (HRGN)&r, mode);
  Live().erase(&r);
  return result;
}

}  // namespace

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
  return ClipWithRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
  return ClipWithRect(hdc, left, top, right, bottom, RGN_AND);
}

// Logical and device units have the same size here, so the offset applies to the stored clip
// directly. With no clip set there is nothing to move, and the current kind is still returned.
int OffsetClipRgn(HDC hdc, int x, int y)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return ERROR;
  if (dc->s.hasClip) OffsetRects(dc->s.clip, x, y);
  dc->Invalidate();
  return ClipResult(dc);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !lprect) return ERROR;
  RectList clip = dc->EffectiveClip();
  RECT box = BoundsOf(clip);
  // From surface to logical coordinates: with an offset of 100, a box from 120 to 160 becomes 20
  // to 60. The box of an empty clip is not shifted.
  if (!clip.empty()) OffsetRect(&box, -dc->Dx(), -dc->Dy());
  *lprect = box;
  return RegionKind(clip);
}

// Gives only the clip selected by the program, in device coordinates, not the visible region.
// Returns 0 and leaves the target region untouched when no clip is set, and -1 for a bad handle.
int GetClipRgn(HDC hdc, HRGN hrgn)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  Region* r = Get<Region>(hrgn, OBJ_REGION);
  if (!dc || !r) return -1;
  if (!dc->s.hasClip) return 0;
  r->rects = dc->s.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  return dc && RectsContain(dc->EffectiveClip(), x + dc->Dx(), y + dc->Dy());
}

// True if some part of the logical rectangle overlaps a rectangle of the clip; an empty rectangle
// is never visible.
BOOL RectVisible(HDC hdc, const RECT* lprect)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc || !lprect) return FALSE;
  RECT r = *lprect;
  OffsetRect(&r, dc->Dx(), dc->Dy());
  RECT tmp;
  for (const RECT& c : dc->EffectiveClip())
    if (IntersectRect(&tmp, &c, &r)) return TRUE;
  return FALSE;
}

int GetDeviceCaps(HDC hdc, int index)
{
  GDI_LOCK;
  Dc* dc = GetDc(hdc);
  if (!dc) return 0;
  // A memory DC reports the screen's size, not that of its bitmap, and 1024x768 while no screen
  // surface is set.
  int width = g_screen ? g_screen->width : 1024;
  int height = g_screen ? g_screen->height : 768;
  if (!dc->memory && dc->windowSurface) {
    width = dc->windowSurface->width;
    height = dc->windowSurface->height;
  }
  switch (index) {
    case DRIVERVERSION:
      return 0x400;
    case TECHNOLOGY:
      return dc->printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // For printers the physical page equals the printable area, which fits the zero offsets below.
    case PHYSICALWIDTH:
      return dc->printer ? width : 0;
    case PHYSICALHEIGHT:
      return dc->printer ? height : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
      return 0;
    case HORZSIZE:
      // Pixels to millimetres at 25.4 mm per inch, in integers and rounded down: 800 pixels at 96
      // dpi give 203200 / 960 = 211.
      return width * 254 / (dc->dpi * 10);
    case VERTSIZE:
      return height * 254 / (dc->dpi * 10);
    case HORZRES:
      return width;
    case VERTRES:
      return height;
    case BITSPIXEL:
      return dc->Mono() ? 1 : 32;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      // Windows uses -1 for a count too large to state, as with more than 8 bits per pixel.
      return dc->Mono() ? 2 : -1;
    case NUMFONTS:
      return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of a 36 by 36 pixel, 36 * 1.414 rounded to 51, so it must change along with
      // ASPECTX and ASPECTY.
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dc->dpi;
    case SIZEPALETTE:
    case NUMRESERVED:
      return 0;
    case COLORRES:
      return 24;
    default:
      return 0;
  }
}
