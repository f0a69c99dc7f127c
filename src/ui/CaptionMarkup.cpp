#include "ui/CaptionMarkup.h"

#include <cstdio>
#include <cstring>

#include "ui/SysColorBitmap.h"

namespace {

const int kSkinWidth = 128;
const int kSkinHeight = 64;

// Copies a part of the skin, clipped to the skin's 128 x 64 pixels.
void BlitSkin(HDC hdc, int x, int y, int cx, int cy, HDC hdcSkin, int sx, int sy)
{
  if (sx < 0) {
    x -= sx;
    cx += sx;
    sx = 0;
  }
  if (sy < 0) {
    y -= sy;
    cy += sy;
    sy = 0;
  }
  if (sx + cx > kSkinWidth) cx = kSkinWidth - sx;
  if (sy + cy > kSkinHeight) cy = kSkinHeight - sy;
  if (cx > 0 && cy > 0) BitBlt(hdc, x, y, cx, cy, hdcSkin, sx, sy, SRCCOPY);
}

// A strip of the skin's width W - r: one piece for narrow buttons, pieces of 120 (the first from skin
// x 0, the others from x 8) for wide ones.
void BlitStrip(HDC hdc, int x, int y, int nWidth, int nHeight, HDC hdcSkin, int sy, BOOL bWide)
{
  if (!bWide) {
    BlitSkin(hdc, x, y, nWidth, nHeight, hdcSkin, 0, sy);
    return;
  }
  int sx = 0;
  while (nWidth > 0) {
    int piece = nWidth <= kSkinWidth ? nWidth : 120;
    BlitSkin(hdc, x, y, piece, nHeight, hdcSkin, sx, sy);
    x += piece;
    nWidth -= piece;
    sx = 8;
  }
}

}  // namespace

int ButtonKindOf(char ch)
{
  if (ch == '*') return BUTTONKIND_FLAT;
  if (ch == '^' || ch == '}') return ch;
  if (ch >= '!' && ch <= '@') return ch;
  return BUTTONKIND_PLAIN;
}

BOOL IsSkinKind(int nKind)
{
  return nKind != 0 && std::strchr("!#$%=^}", nKind) != nullptr;
}

RECT SkinBorders(int nKind, BOOL bPressed)
{
  switch (nKind) {
    case '!':
      return bPressed ? RECT{2, 5, 0, 1} : RECT{1, 4, 1, 4};
    case '#':
    case '%':
    case '=':
      return bPressed ? RECT{3, 5, 1, 3} : RECT{2, 4, 2, 4};
    case '$':
    case '^':
      return bPressed ? RECT{3, 4, 1, 2} : RECT{2, 3, 2, 3};
    default:
      return RECT{0, 0, 0, 0};
  }
}

CCaptionMarkup ParseCaptionMarkup(LPCSTR lpszCaption)
{
  CCaptionMarkup m;
  std::string s = lpszCaption ? std::string(lpszCaption).substr(0, 127) : std::string();
  if (s.empty()) return m;
  m.nKind = ButtonKindOf(s[0]);
  if (s.size() >= 2 && s[1] == '@') {
    m.bText = TRUE;
    if (s.size() > 2 && s[2] == '|') {
      size_t close = s.find('|', 3);
      std::string color = s.substr(3, close == std::string::npos ? std::string::npos : close - 3);
      m.strText = close == std::string::npos ? "" : s.substr(close + 1).c_str();
      int r = 0, g = 0, b = 0;
      int n = std::sscanf(color.c_str(), "%d,%d,%d", &r, &g, &b);
      if (n == 1) {
        m.bColor = TRUE;
        m.crColor = GetSysColor(r);
      } else if (n == 3) {
        m.bColor = TRUE;
        m.crColor = RGB(r, g, b);
      }
    } else {
      m.strText = s.substr(2).c_str();
    }
  } else {
    // The first character is dropped when it is a kind character.
    char c = s[0];
    bool kindChar = (c >= '!' && c <= '@') || c == '^' || c == '}';
    m.strBitmap = (kindChar ? s.substr(1) : s).c_str();
  }
  return m;
}

void DrawButtonFrame(HDC hdc, const DRAWITEMSTRUCT* pDis, int nKind)
{
  if (nKind != BUTTONKIND_PLAIN) return;
  const RECT& rc = pDis->rcItem;
  BOOL bPressed = (pDis->itemState & ODS_SELECTED) != 0;
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, 2, 2);
  HPEN hDark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HPEN hWhite = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(hdc, hDark);
  if (!bPressed) {
    MoveToEx(hdc, rc.left + 1, rc.bottom - 2, nullptr);
    LineTo(hdc, rc.right - 2, rc.bottom - 2);
    LineTo(hdc, rc.right - 2, rc.top + 1);
    SelectObject(hdc, hWhite);
    LineTo(hdc, rc.left + 1, rc.top + 1);
    LineTo(hdc, rc.left + 1, rc.bottom - 2);
    SelectObject(hdc, hDark);
    MoveToEx(hdc, rc.left + 2, rc.bottom - 3, nullptr);
    LineTo(hdc, rc.right - 3, rc.bottom - 3);
    LineTo(hdc, rc.right - 3, rc.top + 2);
  } else {
    MoveToEx(hdc, rc.left + 1, rc.bottom - 2, nullptr);
    LineTo(hdc, rc.left + 1, rc.top + 1);
    LineTo(hdc, rc.right - 2, rc.top + 1);
  }
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(hDark);
  DeleteObject(hWhite);
}

namespace {

const char kLampProp[] = "OrvaPictureLamp";

// Where a skinned button is drawn: the canvas DC, the item's DC, the origin of the button on the
// canvas, its size, the pressed offset and the skin's borders.
struct SkinCanvas {
  HDC hdc;
  HDC hdcItem;
  int ox, oy, W, H, p;
  int l, t, r, b;
};

// The face of a skin kind from its BUTTON_xU/xD bitmap: corners as they are, edges stretched.
void DrawSkinFace(const SkinCanvas& c, int nKind)
{
  char name[16];
  std::snprintf(name, sizeof(name), "BUTTON_%c%c", char(nKind), c.p ? 'D' : 'U');
  HBITMAP hSkin = AfxLoadSysColorBitmap(OrvaGetInstanceHandle(), name);
  if (!hSkin) return;
  HDC hdc = c.hdc;
  const int ox = c.ox, oy = c.oy, W = c.W, H = c.H, l = c.l, t = c.t, r = c.r, b = c.b;
  HDC hdcSkin = CreateCompatibleDC(c.hdcItem);
  HGDIOBJ oldSkin = SelectObject(hdcSkin, hSkin);
  BOOL bWide = W >= kSkinWidth;
  int right = ox + W, bottom = oy + H;
  if (!bWide)
    BlitSkin(hdc, ox, oy, W - r, H - b, hdcSkin, 0, 0);
  else
    BlitStrip(hdc, ox, oy, W - r, t, hdcSkin, 0, TRUE);
  BlitSkin(hdc, right - r, oy, r, t, hdcSkin, kSkinWidth - r, 0);
  BlitSkin(hdc, ox, oy + t, l, H - t - b, hdcSkin, 0, t);
  BlitSkin(hdc, right - r, oy + t, r, H - t - b, hdcSkin, kSkinWidth - r, t);
  BlitStrip(hdc, ox, bottom - b, W - r, b, hdcSkin, kSkinHeight - b, bWide);
  BlitSkin(hdc, right - r, bottom - b, r, b, hdcSkin, kSkinWidth - r, kSkinHeight - b);
  SelectObject(hdcSkin, oldSkin);
  DeleteDC(hdcSkin);
  DeleteObject(hSkin);
}

// The bitmap: centred (pressed one pixel down and right on flat and plain buttons), or inside the
// skin's borders.
// The bitmap of a disabled button, embossed: its dark pixels in the highlight colour one pixel down and
// right, then in the shadow colour in their place; the rest stays the face.
void DrawDisabledBitmap(HDC hdc, int x, int y, HDC hdcBmp, SIZE bm)
{
  auto dark = [&](int i, int j) {
    COLORREF c = GetPixel(hdcBmp, i, j);
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x80;
  };
  for (COLORREF cr : {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)}) {
    const int d = cr == GetSysColor(COLOR_BTNHIGHLIGHT) ? 1 : 0;
    for (int j = 0; j < bm.cy; ++j)
      for (int i = 0; i < bm.cx; ++i)
        if (dark(i, j)) SetPixel(hdc, x + i + d, y + j + d, cr);
  }
}

void DrawSkinBitmap(const SkinCanvas& c, int nKind, HBITMAP hBitmap, SIZE bm, BOOL bDisabled)
{
  int x, y;
  if (nKind == BUTTONKIND_FLAT || nKind == BUTTONKIND_PLAIN) {
    x = (c.W - bm.cx) / 2 + c.p;
    y = (c.H - bm.cy) / 2 + c.p;
  } else if (IsSkinKind(nKind)) {
    x = c.l + (c.W - c.l - c.r - bm.cx) / 2;
    y = c.t + (c.H - c.t - c.b - bm.cy) / 2;
  } else {
    x = c.p;
    y = c.p;
  }
  HDC hdcBmp = CreateCompatibleDC(c.hdcItem);
  HGDIOBJ oldBmp = SelectObject(hdcBmp, hBitmap);
  if (bDisabled)
    DrawDisabledBitmap(c.hdc, c.ox + x, c.oy + y, hdcBmp, bm);
  else
    BitBlt(c.hdc, c.ox + x, c.oy + y, bm.cx, bm.cy, hdcBmp, 0, 0, SRCCOPY);
  SelectObject(hdcBmp, oldBmp);
  DeleteDC(hdcBmp);
}

// The text (without its '&') centred on its point, the access character underlined; its extent.
SIZE DrawSkinText(const SkinCanvas& c, int nKind, const std::string& text, int amp, COLORREF cr)
{
  HDC hdc = c.hdc;
  int rx, ry;
  if (nKind == BUTTONKIND_PLAIN) {
    rx = c.W / 2 + c.p;
    ry = c.H / 2 + c.p + 5;
  } else if (IsSkinKind(nKind)) {
    rx = c.l + (c.W - c.l - c.r) / 2;
    ry = c.t + (c.H - c.t - c.b) / 2;
  } else {
    rx = c.p;
    ry = c.p;
  }
  SIZE extent = {0, 0};
  GetTextExtentPoint32A(hdc, text.c_str(), int(text.size()), &extent);
  int x0 = c.ox + rx - extent.cx / 2, y0 = c.oy + ry - extent.cy / 2;
  SetTextColor(hdc, cr);
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  TextOutA(hdc, x0, y0, text.c_str(), int(text.size()));
  if (amp >= 0 && amp < int(text.size())) {
    SIZE before = {0, 0}, ch = {0, 0};
    if (amp > 0) GetTextExtentPoint32A(hdc, text.c_str(), amp, &before);
    GetTextExtentPoint32A(hdc, text.c_str() + amp, 1, &ch);
    HPEN hPen = CreatePen(PS_SOLID, 1, cr);
    HGDIOBJ op = SelectObject(hdc, hPen);
    MoveToEx(hdc, x0 + before.cx - 1, y0 + ch.cy - 1, nullptr);
    LineTo(hdc, x0 + before.cx + ch.cx - 1, y0 + ch.cy - 1);
    SelectObject(hdc, op);
    DeleteObject(hPen);
  }
  return extent;
}

// A dotted frame one pixel around a centred box of the size s.
void DrawSkinFocusFrame(const SkinCanvas& c, SIZE s)
{
  const int p = c.p;
  int left = (c.W - s.cx) / 2 - 1 + p, top = (c.H - s.cy) / 2 - 1 + p;
  int right = left + s.cx + 2, bottom = top + s.cy + 2;
  if (left - p < 0) return;
  for (int x = left; x < right; x += 2) {
    SetPixel(c.hdc, c.ox + x, c.oy + top, RGB(0, 0, 0));
    SetPixel(c.hdc, c.ox + x, c.oy + bottom - 1, RGB(0, 0, 0));
  }
  for (int y = top; y < bottom; y += 2) {
    SetPixel(c.hdc, c.ox + left, c.oy + y, RGB(0, 0, 0));
    SetPixel(c.hdc, c.ox + right - 1, c.oy + y, RGB(0, 0, 0));
  }
}

// A caption without its '&' markers; amp gets the place of the first (-1: none).
std::string StripAccessMarker(LPCSTR lpszText, int& amp)
{
  std::string text;
  amp = -1;
  if (!lpszText) return text;
  for (const char* s = lpszText; *s; s++) {
    if (*s == '&') {
      if (amp < 0) amp = int(text.size());
    } else {
      text += *s;
    }
  }
  return text;
}

}  // namespace

void SetPictureLamp(HWND hButton)
{
  if (hButton) SetPropA(hButton, kLampProp, HANDLE(1));
}

void DrawSkinButton(const DRAWITEMSTRUCT* pDis, HBITMAP hBitmap, int nKind, LPCSTR lpszText, BOOL bFocusFrame,
                    BOOL bUseColor, COLORREF crColor)
{
  HDC hdcItem = pDis->hDC;
  const int W = pDis->rcItem.right - pDis->rcItem.left;
  const int H = pDis->rcItem.bottom - pDis->rcItem.top;
  if (W <= 0 || H <= 0) return;
  const int p = (pDis->itemState & ODS_SELECTED) ? 1 : 0;

  // 1. The canvas: a fresh copy of the button-face bitmap for small buttons, else the item DC itself.
  HDC hdc = hdcItem;
  HDC hdcCanvas = nullptr;
  HBITMAP hCanvas = nullptr;
  HGDIOBJ oldCanvas = nullptr;
  int ox = pDis->rcItem.left, oy = pDis->rcItem.top;
  if (W < kSkinWidth && H < kSkinHeight) {
    hCanvas = AfxLoadSysColorBitmap(OrvaGetInstanceHandle(), MAKEINTRESOURCE(259));
    hdcCanvas = CreateCompatibleDC(hdcItem);
    if (hCanvas) {
      oldCanvas = SelectObject(hdcCanvas, hCanvas);
    } else {
      hCanvas = CreateCompatibleBitmap(hdcItem, W, H);
      oldCanvas = SelectObject(hdcCanvas, hCanvas);
      RECT rcAll = {0, 0, W, H};
      FillRect(hdcCanvas, &rcAll, GetSysColorBrush(COLOR_BTNFACE));
    }
    hdc = hdcCanvas;
    ox = oy = 0;
  }
  int saved = SaveDC(hdc);
  if (hdc == hdcItem) {
    HPEN hPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HBRUSH hBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ op = SelectObject(hdc, hPen), ob = SelectObject(hdc, hBrush);
    Rectangle(hdc, ox, oy, ox + W, oy + H);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(hPen);
    DeleteObject(hBrush);
  }
  // 2. The dialog's font.
  SelectObject(hdc, GetCurrentObject(hdcItem, OBJ_FONT));

  // 3. The face.
  RECT bd = SkinBorders(nKind, p);
  const SkinCanvas canvas = {hdc,           hdcItem,       ox, oy, W, H, p, int(bd.left), int(bd.top),
                             int(bd.right), int(bd.bottom)};
  if (nKind == BUTTONKIND_PLAIN) {
    DRAWITEMSTRUCT dis = *pDis;
    dis.rcItem = RECT{ox, oy, ox + W, oy + H};
    DrawButtonFrame(hdc, &dis, nKind);
  } else if (IsSkinKind(nKind)) {
    DrawSkinFace(canvas, nKind);
  }

  // The button that Enter presses has a black frame within its edge.
  if ((pDis->itemState & ODS_DEFAULT) && nKind != BUTTONKIND_FLAT) {
    HGDIOBJ op = SelectObject(hdc, GetStockObject(BLACK_PEN)),
            ob = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, ox + 1, oy + 1, ox + W - 1, oy + H - 1);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
  }

  // 4. The bitmap.
  SIZE bm = GetBitmapSize(hBitmap);
  // A disabled skin button shows its picture greyed, and so does a lamp that is out.
  const BOOL bLamp = pDis->hwndItem && GetPropA(pDis->hwndItem, kLampProp);
  const BOOL bGreyed = (pDis->itemState & ODS_DISABLED) && (IsSkinKind(nKind) || bLamp);
  if (hBitmap && bm.cx > 0) DrawSkinBitmap(canvas, nKind, hBitmap, bm, bGreyed);

  // 5. and 6. The text with its underlined access character.
  int amp;
  const std::string text = StripAccessMarker(lpszText, amp);
  SIZE extent = {0, 0};
  if (!text.empty()) {
    COLORREF cr =
      bUseColor ? crColor : GetSysColor((pDis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    extent = DrawSkinText(canvas, nKind, text, amp, cr);
  }

  // 7. The focus frame around the text, or around the bitmap of a button without text.
  if (bFocusFrame && (pDis->itemState & ODS_FOCUS)) DrawSkinFocusFrame(canvas, !text.empty() ? extent : bm);

  // 9. and 10.
  RestoreDC(hdc, saved);
  if (hdcCanvas) {
    BitBlt(hdcItem, pDis->rcItem.left, pDis->rcItem.top, W, H, hdcCanvas, 0, 0, SRCCOPY);
    SelectObject(hdcCanvas, oldCanvas);
    DeleteDC(hdcCanvas);
    DeleteObject(hCanvas);
  }
}

void DrawMarkupButton(const DRAWITEMSTRUCT* pDis, LPCSTR lpszCaption, HBITMAP hBitmap, BOOL bFlat,
                      BOOL bFocusFrame)
{
  CCaptionMarkup m = ParseCaptionMarkup(lpszCaption);
  int nKind = bFlat ? BUTTONKIND_FLAT : m.nKind;
  if (m.bText)
    DrawSkinButton(pDis, nullptr, nKind, m.strText, bFocusFrame, m.bColor, m.crColor);
  else
    DrawSkinButton(pDis, hBitmap, nKind, nullptr, bFocusFrame, FALSE, 0);
}
