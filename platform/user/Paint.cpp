// Update regions, visible regions, the device contexts of windows and painting.
#include "platform/user/UserPrivate.h"

#include "platform/base/WinStyles.h"

#include <atomic>
#include <strings.h>
#include <unordered_map>

namespace user {

namespace {

// Set by MarkScreenDirty and read and cleared in one atomic exchange by TakeScreenDirty, so a mark
// made between a read and a separate clear cannot be lost.
std::atomic<bool> g_dirty{false};
// A DC handed out by GetDC, GetDCEx, GetWindowDC or BeginPaint, with what its visible region is made of,
// so that the region follows the windows above it while the DC lives.
struct WindowDc {
  HWND hwnd = nullptr;
  // True puts the DC's origin at the client corner, false at the window corner, which takes in the
  // frame.
  bool client = true;
  bool clipChildren = false;
  HRGN extraClip = nullptr;  // screen coordinates, owned; NULL for none
};
// MakeDC adds an entry when it is given a window. Whole-screen DCs have none, so RefreshDcRegions
// passes them by and WindowFromDC gives null for them.
std::unordered_map<HDC, WindowDc> g_dcs;
// Filled on the first client DC request of such a window and kept until OnWindowGone; ReleaseDC
// leaves these DCs alive.
std::unordered_map<HWND, HDC> g_ownDcs;  // CS_OWNDC windows

RECT ClientBox(const Wnd* w)
{
  return RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

bool Intersects(const RECT& a, const RECT& b)
{
  // IntersectRect gives 0 for an empty result, so rectangles that merely touch do not count:
  // {0,0,10,10} and {10,0,20,10} have no common pixel.
  RECT r;
  return IntersectRect(&r, &a, &b) != 0;
}

void SubtractRect(HRGN rgn, const RECT& rc)
{
  HRGN r = CreateRectRgnIndirect(&rc);
  CombineRgn(rgn, rgn, r, RGN_DIFF);
  DeleteObject(r);
}

// UpdateWindow paints a window on its own thread alone, so when another thread marks it, the
// owner's queue is woken to notice the pending paint.
void WakeOwner(const Wnd* w)
{
  if (w->threadId != GetCurrentThreadId())
    if (std::shared_ptr<CMessageQueue> q = CMessageQueue::FromThreadId(w->threadId)) q->Wake();
}

// Adds a region given in screen coordinates to a window and the children it covers.
void InvalidateScreenRegion(Wnd* w, HRGN screen, bool erase)
{
  // A hidden window ends the walk here, and with it the children, which cannot be seen either.
  if (!w->Visible()) return;
  RECT rcWin = ScreenWindowRect(w);
  if (!RectInRegion(screen, &rcWin)) return;
  RECT rcCli = ScreenClientRect(w);
  // Non-client part.
  if (!EqualRect(&rcWin, &rcCli)) {
    HRGN nc = CreateRectRgnIndirect(&rcWin);
    // What is left of the window rectangle without the client area is the frame. No region is kept
    // for it: one touched pixel sets the flag for the whole frame.
    SubtractRect(nc, rcCli);
    CombineRgn(nc, nc, screen, RGN_AND);
    RECT box;
    if (GetRgnBox(nc, &box) != NULLREGION) w->ncPaintPending = true;
    DeleteObject(nc);
  }
  HRGN cli = CreateRectRgnIndirect(&rcCli);
  CombineRgn(cli, cli, screen, RGN_AND);
  RECT box;
  if (GetRgnBox(cli, &box) != NULLREGION) {
    // hrgnUpdate is kept in client coordinates, so the screen region is shifted by the client
    // corner before it is stored.
    OffsetRgn(cli, -rcCli.left, -rcCli.top);
    if (!w->hrgnUpdate) {
      w->hrgnUpdate = cli;
      // The window owns the region from here on; the null keeps the DeleteObject below from
      // destroying it.
      cli = nullptr;
    } else {
      CombineRgn(w->hrgnUpdate, w->hrgnUpdate, cli, RGN_OR);
    }
    if (erase) w->erasePending = true;
  }
  if (cli) DeleteObject(cli);
  WakeOwner(w);
  // The children get the same screen region and each cuts it to its own rectangles, so no
  // translation is needed on the way down.
  for (Wnd* c : w->children) InvalidateScreenRegion(c, screen, erase);
}

// Takes a region in client coordinates out of the pending update; a null region validates the
// whole client area and drops the pending erase too.
void ValidateClient(Wnd* w, HRGN rgnClient)
{
  if (!w->hrgnUpdate) return;
  if (!rgnClient) {
    DeleteObject(w->hrgnUpdate);
    w->hrgnUpdate = nullptr;
    w->erasePending = false;
    return;
  }
  CombineRgn(w->hrgnUpdate, w->hrgnUpdate, rgnClient, RGN_DIFF);
  RECT box;
  // An empty region must not stay behind: NeedsPaint tests the pointer and not the area, so the
  // window would go on asking for WM_PAINT with nothing to draw.
  if (GetRgnBox(w->hrgnUpdate, &box) == NULLREGION) {
    DeleteObject(w->hrgnUpdate);
    w->hrgnUpdate = nullptr;
    w->erasePending = false;
  }
}

// Drops the record and the clip region it owns, but not the DC itself; the caller decides whether
// that is deleted.
void ForgetDc(HDC hdc)
{
  auto it = g_dcs.find(hdc);
  if (it == g_dcs.end()) return;
  if (it->second.extraClip) DeleteObject(it->second.extraClip);
  g_dcs.erase(it);
}

// Windows were shown, hidden, moved or restacked: every live DC gets its window's visible region again.
void RefreshDcRegions()
{
  for (auto& [hdc, entry] : g_dcs) {
    Wnd* w = FromHandle(entry.hwnd);
    if (!w) continue;
    HRGN vis = VisibleRegion(w, entry.client, entry.clipChildren);
    // The extra clip is in screen coordinates, so it stays at its place on the screen when the
    // window moves.
    if (entry.extraClip) CombineRgn(vis, vis, entry.extraClip, RGN_AND);
    OrvaSetDCOrigin(hdc, entry.client ? ClientOrigin(w) : WindowOrigin(w));
    OrvaSetDCVisibleRegion(hdc, vis);
    DeleteObject(vis);
  }
}

// Makes or reuses a DC whose drawing is limited to the visible part of the window, cut further by
// extraClip. The caller keeps ownership of extraClip.
HDC MakeDC(Wnd* w, bool client, bool clipChildren, HRGN extraClip /* screen coords, may be NULL */)
{
  OrvaSurface* screen = Screen();
  if (!w) return OrvaCreateDC(screen, POINT{0, 0}, nullptr);
  HRGN vis = VisibleRegion(w, client, clipChildren);
  if (extraClip) CombineRgn(vis, vis, extraClip, RGN_AND);
  POINT origin = client ? ClientOrigin(w) : WindowOrigin(w);
  HDC hdc;
  auto own = g_ownDcs.find(w->hwnd);
  // A CS_OWNDC window gets the same DC handle each time, with origin and region brought up to
  // date. A window DC (client false) is a new one even for such a window.
  if (client && own != g_ownDcs.end()) {
    hdc = own->second;
    OrvaSetDCOrigin(hdc, origin);
    OrvaSetDCVisibleRegion(hdc, vis);
  } else if (client && (w->cls->style & CS_OWNDC)) {
    hdc = OrvaCreateDC(screen, origin, vis);
    g_ownDcs[w->hwnd] = hdc;
  } else {
    hdc = OrvaCreateDC(screen, origin, vis);
  }
  DeleteObject(vis);
  // When an own DC is handed out again it still has a record, whose clip region would leak if the
  // entry were simply overwritten.
  ForgetDc(hdc);
  WindowDc& entry = g_dcs[hdc];
  entry = WindowDc{w->hwnd, client, clipChildren, nullptr};
  if (extraClip) {
    // A copy is stored because BeginPaint and GetDCEx delete their region straight after this
    // call, while RefreshDcRegions needs it as long as the DC lives.
    entry.extraClip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(entry.extraClip, extraClip, nullptr, RGN_COPY);
  }
  return hdc;
}

}  // namespace

void MarkScreenDirty()
{
  g_dirty = true;
}

bool TakeScreenDirty()
{
  return g_dirty.exchange(false);
}

// Says nothing about visibility; UpdateWindow checks that separately.
bool NeedsPaint(const Wnd* w)
{
  return w->hrgnUpdate || w->ncPaintPending || w->internalPaint;
}

void OnWindowGone(Wnd* w)
{
  ScrollForget(w->hwnd);
  if (w->hrgnUpdate) {
    DeleteObject(w->hrgnUpdate);
    w->hrgnUpdate = nullptr;
  }
  auto own = g_ownDcs.find(w->hwnd);
  if (own != g_ownDcs.end()) {
    // The record goes first, while the handle that is its key still names a living DC.
    ForgetDc(own->second);
    DeleteDC(own->second);
    g_ownDcs.erase(own);
  }
  // Other DCs of the window lose their record but are not deleted. A later ReleaseDC finds no
  // entry and goes on to DeleteDC.
  for (auto it = g_dcs.begin(); it != g_dcs.end();) {
    if (it->second.hwnd != w->hwnd) {
      ++it;
      continue;
    }
    if (it->second.extraClip) DeleteObject(it->second.extraClip);
    it = g_dcs.erase(it);
  }
}

// A tab control without WS_CLIPSIBLINGS lies under the controls placed over it in the same dialog,
// as when they paint after it: it does not hide them, and they clip it.
static bool UnderLaterSiblings(const Wnd* w)
{
  // A parent that has a parent itself is not the desktop, so top-level windows are ruled out.
  // Class names compare without regard to case.
  return w->parent && w->parent->parent && (w->style & WS_CHILD) && !(w->style & WS_CLIPSIBLINGS) && w->cls &&
         strcasecmp(w->cls->name.c_str(), WC_TABCONTROL) == 0;
}

// The part of the screen a window covers: a child covers no more than its parent's client area.
static RECT CoveredRect(const Wnd* w)
{
  RECT rc = ScreenWindowRect(w);
  // The desktop does not clip here. If the child lies wholly outside its parent's client area the
  // result is an empty rectangle, and subtracting that changes nothing.
  if (w->parent && w->parent->parent) {
    RECT pc = ScreenClientRect(w->parent);
    IntersectRect(&rc, &rc, &pc);
  }
  return rc;
}

// Returns a new region in screen coordinates that the caller must delete. It starts from the
// window's own rectangle and takes away what cuts or covers it on the way up to the desktop.
HRGN VisibleRegion(Wnd* w, bool client, bool clipChildren)
{
  // A hidden window gets an empty region and not null, so callers can combine and delete the
  // result without a test.
  if (!IsVisibleOnScreen(w)) return CreateRectRgn(0, 0, 0, 0);
  RECT rc = client ? ScreenClientRect(w) : ScreenWindowRect(w);
  HRGN rgn = CreateRectRgnIndirect(&rc);
  OrvaSurface* screen = Screen();
  HRGN bounds = CreateRectRgn(0, 0, screen->width, screen->height);
  CombineRgn(rgn, rgn, bounds, RGN_AND);
  DeleteObject(bounds);
  // Clipped by each parent's client area and by the siblings above it and above each parent.
  for (Wnd* a = w; a->parent; a = a->parent) {
    if (a->parent->parent) {
      RECT pc = ScreenClientRect(a->parent);
      HRGN p = CreateRectRgnIndirect(&pc);
      CombineRgn(rgn, rgn, p, RGN_AND);
      DeleteObject(p);
    }
    // Siblings listed before a window lie above it, so the walk normally stops at the window
    // itself. With siblings E, T, C and T a tab control as described above, T is cut by both E and
    // C, while C is cut by E and not by T.
    bool below = false;
    for (Wnd* s : a->parent->children) {
      if (s == a) {
        if (!UnderLaterSiblings(a)) break;
        below = true;
        continue;
      }
      // Transparent siblings (group boxes) draw only their frames and let the ones below show.
      if (!s->Visible() || (s->exStyle & WS_EX_TRANSPARENT) || (!below && UnderLaterSiblings(s))) continue;
      SubtractRect(rgn, CoveredRect(s));
    }
  }
  // Here transparent children are cut out as well, unlike transparent siblings.
  if (clipChildren)
    for (Wnd* c : w->children)
      if (c->Visible()) SubtractRect(rgn, CoveredRect(c));
  return rgn;
}

void InvalidateScreenRect(const RECT& rc, Wnd* except)
{
  // The live DCs come first: painting started by the marks below must already find regions that
  // match the new window positions.
  RefreshDcRegions();
  HRGN rgn = CreateRectRgnIndirect(&rc);
  Wnd* d = Desktop();
  // With the desktop passed as except the walk starts at its children, so the desktop's own
  // background is not marked.
  if (d != except)
    InvalidateScreenRegion(d, rgn, true);
  else
    for (Wnd* c : d->children) InvalidateScreenRegion(c, rgn, true);
  DeleteObject(rgn);
}

// Marks one window and its descendants; a null scope or the desktop widens this to the whole
// screen.
void InvalidateScreenRectIn(const RECT& rc, Wnd* scope)
{
  if (!scope || scope == Desktop()) {
    InvalidateScreenRect(rc, nullptr);
    return;
  }
  RefreshDcRegions();
  HRGN rgn = CreateRectRgnIndirect(&rc);
  InvalidateScreenRegion(scope, rgn, true);
  DeleteObject(rgn);
}

// Applies the RDW_ flags to one window and, where they or its style say so, to its children. Both
// rcClient and hrgn are in client coordinates; hrgn wins if both are given, and with neither the
// whole client area is meant.
void InvalidateWindow(Wnd* w, const RECT* rcClient, HRGN hrgn, UINT flags)
{
  RECT client = ClientBox(w);
  if (flags & RDW_INVALIDATE) {
    HRGN add;
    if (hrgn) {
      // A copy is needed, as the region is trimmed below and may then become the window's own,
      // while hrgn still belongs to the caller.
      add = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(add, hrgn, nullptr, RGN_COPY);
    } else if (rcClient) {
      add = CreateRectRgnIndirect(rcClient);
    } else {
      add = CreateRectRgnIndirect(&client);
    }
    HRGN box = CreateRectRgnIndirect(&client);
    CombineRgn(add, add, box, RGN_AND);
    DeleteObject(box);
    RECT r;
    if (GetRgnBox(add, &r) != NULLREGION) {
      if (!w->hrgnUpdate) {
        w->hrgnUpdate = add;
        add = nullptr;
      } else {
        CombineRgn(w->hrgnUpdate, w->hrgnUpdate, add, RGN_OR);
      }
      if (flags & RDW_ERASE) w->erasePending = true;
    }
    if (add) DeleteObject(add);
    // This does not depend on the client part above, so an empty rectangle with RDW_FRAME marks
    // the frame alone. RedrawBars relies on that.
    if (flags & RDW_FRAME) w->ncPaintPending = true;
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    WakeOwner(w);
  }
  if (flags & RDW_VALIDATE) {
    if (hrgn || rcClient) {
      HRGN sub = hrgn ? hrgn : CreateRectRgnIndirect(rcClient);
      ValidateClient(w, sub);
      // Only a region made here from the rectangle is deleted; the caller's stays.
      if (!hrgn) DeleteObject(sub);
    } else {
      ValidateClient(w, nullptr);
    }
    if (flags & RDW_NOFRAME) w->ncPaintPending = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  }
  // Comes after the invalidation, so RDW_NOERASE wins if RDW_ERASE is given with it.
  if (flags & RDW_NOERASE) w->erasePending = false;

  // RDW_ALLCHILDREN forces the descent even against RDW_NOCHILDREN. With neither flag, children
  // are included when the window would paint over them, that is without WS_CLIPCHILDREN.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (children && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
    RECT area = rcClient ? *rcClient : client;
    // Children are handled by the bounding box of the region, so one lying in a gap of its shape
    // is included too.
    if (hrgn) GetRgnBox(hrgn, &area);
    for (Wnd* c : w->children) {
      if (!c->Visible() || !Intersects(area, c->rcWindow)) continue;
      RECT inChild = area;
      // Moves the area into the child's client coordinates: {0,0,100,50} for a child whose client
      // starts at 20,30 becomes {-20,-30,80,20}. The recursive call trims what sticks out.
      OffsetRect(&inChild, -c->rcClient.left, -c->rcClient.top);
      UINT childFlags = flags | RDW_ALLCHILDREN;
      if ((flags & RDW_INVALIDATE) && !EqualRect(&c->rcWindow, &c->rcClient)) childFlags |= RDW_FRAME;
      // RDW_UPDATENOW is held back from the children so that it starts no painting in the middle
      // of the marking; the outermost call paints below.
      InvalidateWindow(c, &inChild, nullptr, childFlags & ~RDW_UPDATENOW);
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // Painting runs the window's own code, which may destroy it, so the handle is kept and looked
    // up again instead of trusting the pointer.
    HWND h = w->hwnd;
    UpdateWindow(h);
    if (Wnd* again = FromHandle(h)) {
      if (flags & RDW_ALLCHILDREN || !(again->style & WS_CLIPCHILDREN)) {
        // The child list can change while a child paints, hence a copy of handles, each resolved
        // just before its use.
        std::vector<HWND> kids;
        for (Wnd* c : again->children) kids.push_back(c->hwnd);
        for (HWND k : kids)
          if (Wnd* c = FromHandle(k)) InvalidateWindow(c, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      }
    }
  }
}

void PaintDesktop(HDC hdc, const RECT& rc)
{
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_DESKTOP));
}

}  // namespace user

using namespace user;

HDC GetDC(HWND hWnd)
{
  EnsureStarted();
  // No window means the whole screen, while a handle that resolves to nothing gives null below.
  if (!hWnd) return MakeDC(nullptr, true, false, nullptr);
  Wnd* w = FromHandle(hWnd);
  if (!w) return nullptr;
  if (w == Desktop()) return MakeDC(nullptr, true, false, nullptr);
  return MakeDC(w, true, (w->style & WS_CLIPCHILDREN) != 0, nullptr);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
  EnsureStarted();
  Wnd* w = hWnd ? FromHandle(hWnd) : nullptr;
  if (hWnd && !w) return nullptr;
  if (!w || w == Desktop()) return MakeDC(nullptr, true, false, nullptr);
  bool client = !(flags & DCX_WINDOW);
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
  HRGN extra = nullptr;
  // Without one of these two flags the region has no effect. It is copied before shifting, so the
  // caller's region is unchanged.
  if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    // The region comes in the DC's own coordinates.
    POINT o = client ? ClientOrigin(w) : WindowOrigin(w);
    extra = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(extra, hrgnClip, nullptr, RGN_COPY);
    OffsetRgn(extra, o.x, o.y);
    if (flags & DCX_EXCLUDERGN) {
      // Exclusion is turned into an intersection: the part visible now, less the region, becomes
      // the clip. Parts of the window uncovered later are therefore not added to this DC.
      HRGN all = VisibleRegion(w, client, clipChildren);
      CombineRgn(all, all, extra, RGN_DIFF);
      DeleteObject(extra);
      extra = all;
    }
  }
  HDC hdc = MakeDC(w, client, clipChildren, extra);
  if (extra) DeleteObject(extra);
  return hdc;
}

HDC GetWindowDC(HWND hWnd)
{
  EnsureStarted();
  Wnd* w = hWnd ? FromHandle(hWnd) : nullptr;
  if (!w || w == Desktop()) return MakeDC(nullptr, true, false, nullptr);
  // The own DC of a CS_OWNDC window is not used here, since MakeDC hands it out for client DCs
  // alone.
  return MakeDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, nullptr);
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
  auto it = g_dcs.find(hDC);
  // Giving a DC back is taken as the sign that something was drawn; EndPaint reaches this mark
  // through here.
  MarkScreenDirty();
  if (it != g_dcs.end()) {
    auto own = g_ownDcs.find(it->second.hwnd);
    if (own != g_ownDcs.end() && own->second == hDC) return 1;  // a window's own DC stays
    ForgetDc(hDC);
  }
  return DeleteDC(hDC) ? 1 : 0;
}

HWND WindowFromDC(HDC hDC)
{
  auto it = g_dcs.find(hDC);
  return it == g_dcs.end() ? nullptr : it->second.hwnd;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !lpPaint) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  if (w->ncPaintPending) {
    // Cleared before sending, so that a frame invalidated by the handler is marked anew and not
    // lost.
    w->ncPaintPending = false;
    SendMessageA(hWnd, WM_NCPAINT, 1, 0);
    if (!(w = FromHandle(hWnd))) return nullptr;
  }
  HRGN update = w->hrgnUpdate;
  // The update state is taken off the window before WM_ERASEBKGND goes out, so anything
  // invalidated from then on collects for the next WM_PAINT.
  w->hrgnUpdate = nullptr;
  w->internalPaint = false;
  bool erase = w->erasePending;
  w->erasePending = false;
  // Without a pending update the clip is empty and not absent, so drawing through this DC shows
  // nothing.
  if (!update) update = CreateRectRgn(0, 0, 0, 0);
  // rcPaint is read before the shift, because the caller expects client coordinates while MakeDC
  // wants the clip in screen coordinates.
  GetRgnBox(update, &lpPaint->rcPaint);
  POINT o = ClientOrigin(w);
  OffsetRgn(update, o.x, o.y);
  // A window that does not clip its children paints over them: those already drawn (by an
  // UpdateWindow of their own while this one waited) are drawn again after it.
  if (!(w->style & WS_CLIPCHILDREN))
    for (Wnd* c : w->children) InvalidateScreenRegion(c, update, true);
  HDC hdc = MakeDC(w, true, (w->style & WS_CLIPCHILDREN) != 0, update);
  DeleteObject(update);
  lpPaint->hdc = hdc;
  lpPaint->fErase = TRUE;
  // A nonzero answer means the handler erased the background; otherwise fErase stays TRUE and
  // leaves that to the caller.
  if (erase)
    lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
  else
    lpPaint->fErase = FALSE;
  return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
  if (!lpPaint || !lpPaint->hdc) return FALSE;
  ReleaseDC(hWnd, lpPaint->hdc);
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
  Wnd* w = hWnd ? FromHandle(hWnd) : Desktop();
  if (!w) return FALSE;
  if (w == Desktop() && (flags & RDW_INVALIDATE) && (flags & RDW_ALLCHILDREN)) {
    RECT rc = lprcUpdate ? *lprcUpdate : w->rcWindow;
    InvalidateScreenRect(rc, nullptr);
    // The desktop and its descendants have just been marked through screen coordinates, so the
    // flag goes, while others such as RDW_UPDATENOW still take effect.
    flags &= ~RDW_INVALIDATE;
  }
  InvalidateWindow(w, lprcUpdate, hrgnUpdate, flags);
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
  if (!hWnd) {
    RECT rc = lpRect ? *lpRect : Desktop()->rcWindow;
    InvalidateScreenRect(rc, nullptr);
    return TRUE;
  }
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
  // RDW_NOCHILDREN leaves the children's own pending updates in place.
  return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
  return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

// Reports the bounding box of the pending update and leaves the region pending; with bErase it
// sends the pending erase first. The box is read before that message, so the handler cannot change
// the answer.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return FALSE;
  RECT box = {0, 0, 0, 0};
  if (w->hrgnUpdate) GetRgnBox(w->hrgnUpdate, &box);
  if (lpRect) *lpRect = box;
  if (bErase && w->erasePending && w->hrgnUpdate) {
    w->erasePending = false;
    HDC hdc = GetDCEx(hWnd, w->hrgnUpdate, DCX_INTERSECTRGN);
    SendMessageA(hWnd, WM_ERASEBKGND, (WPARAM)hdc, 0);
    ReleaseDC(hWnd, hdc);
  }
  return !IsRectEmpty(&box);
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
  Wnd* w = FromHandle(hWnd);
  if (!w || !hRgn) return ERROR;
  if (!w->hrgnUpdate) {
    SetRectRgn(hRgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  GetUpdateRect(hWnd, nullptr, bErase);
  // The erase message may have destroyed the window or validated it, so both are checked again
  // before copying.
  if (!(w = FromHandle(hWnd)) || !w->hrgnUpdate) {
    SetRectRgn(hRgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  return CombineRgn(hRgn, w->hrgnUpdate, nullptr, RGN_COPY);
}

// Sends WM_PAINT straight to the window procedure without going through the queue. TRUE means the
// window exists, not that it painted.
BOOL UpdateWindow(HWND hWnd)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return FALSE;
  if (IsVisibleOnScreen(w) && NeedsPaint(w) && w->threadId == GetCurrentThreadId())
    SendMessageA(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
  return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
  Wnd* w = FromHandle(hWnd);
  if (!w) return ERROR;
  RECT area = prcScroll
                ? *prcScroll
                : RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  if (prcClip) IntersectRect(&area, &area, prcClip);
  // Pending updates move with the contents.
  if (w->hrgnUpdate) OffsetRgn(w->hrgnUpdate, dx, dy);
  if (flags & SW_SCROLLCHILDREN) {
    // Moving a child can run code that changes the list, so the handles are copied first.
    std::vector<HWND> kids;
    for (Wnd* c : w->children) kids.push_back(c->hwnd);
    for (HWND k : kids) {
      Wnd* c = FromHandle(k);
      if (c)
        SetPos(c, nullptr, c->rcWindow.left + dx, c->rcWindow.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The contents are drawn again rather than copied.
  if (hrgnUpdate) SetRectRgn(hrgnUpdate, area.left, area.top, area.right, area.bottom);
  if (prcUpdate) *prcUpdate = area;
  // The moves above may have destroyed the window, hence the new lookup.
  if ((flags & SW_INVALIDATE) && (w = FromHandle(hWnd)))
    InvalidateWindow(w, &area, nullptr, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0));
  return COMPLEXREGION;
}

BOOL LockWindowUpdate(HWND hWndLock)
{
  return TRUE;
}
