// CDC and the device contexts of windows: CPaintDC (BeginPaint/EndPaint), CClientDC (GetDC) and
// CWindowDC (GetWindowDC). SelectObject returns the object that was selected, as a temporary object
// when no object holds its handle.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/GdiObject.h"
#include "platform/user/WinUser.h"

class CWnd;

// Thin wrapper around one GDI handle. The inline members pass m_hDC to the Windows function of the
// same name and hand its result back unchanged, so failures show up as GDI return values, not as
// exceptions. The leading :: matters: without it the member name hides the global function.
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  CDC() = default;
  ~CDC() override;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  operator HDC() const { return this ? m_hDC : nullptr; }
  HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
  static CDC* PASCAL FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();
  BOOL DeleteDC();
  BOOL CreateCompatibleDC(CDC* pDC);
  CWnd* GetWindow() const;
  // Returns the number of the saved state, or 0 on failure. RestoreDC takes that number, or a
  // negative one counted back from the latest save. If two saves return 1 and 2, RestoreDC(1)
  // restores the first state and drops both; RestoreDC(-1) undoes only the second.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

  // Objects.
  CPen* SelectObject(CPen* pPen) { return static_cast<CPen*>(SelectGdiObject(pPen)); }
  // GDI hands back the previous object of the same kind as the one selected, which is what the
  // unchecked static_cast relies on. Keep the result and select it again before the new object is
  // deleted.
  CBrush* SelectObject(CBrush* pBrush) { return static_cast<CBrush*>(SelectGdiObject(pBrush)); }
  CFont* SelectObject(CFont* pFont) { return static_cast<CFont*>(SelectGdiObject(pFont)); }
  CBitmap* SelectObject(CBitmap* pBitmap) { return static_cast<CBitmap*>(SelectGdiObject(pBitmap)); }
  // A region differs from the other objects: GDI uses a copy of it, and the int is the kind of the
  // resulting region (or an error), not the previous object. There is nothing to select back
  // afterwards.
  int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
  // The overload is chosen by the static type of the pointer, so an object held as CGdiObject*
  // comes here and the previous object is returned untyped.
  CGdiObject* SelectObject(CGdiObject* pObject) { return SelectGdiObject(pObject); }
  CGdiObject* SelectStockObject(int nIndex);
  CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }

  // Attributes.
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  // Like the other attribute setters here, it returns the previous value, which the caller can
  // keep and set again when done. A failure gives CLR_INVALID for colors and 0 for the modes.
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nMode) { return ::SetBkMode(m_hDC, nMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
  int SetPolyFillMode(int nMode) { return ::SetPolyFillMode(m_hDC, nMode); }
  CPoint SetBrushOrg(int x, int y);
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const;
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;
  // Converts nCount points in place, so the logical coordinates are lost unless the caller has a
  // copy.
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
  // A RECT is four LONGs in a row, so it can be read as two POINTs. {10, 20, 110, 70} is converted
  // as (10, 20) and (110, 70). With a mapping that flips an axis, the result can have top greater
  // than bottom.
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, (LPPOINT)lpRect, 2); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, (LPPOINT)lpRect, 2); }

  // Clipping.
  int SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }
  // Combines pRgn with the current clipping region as nMode says, for example RGN_AND. A null pRgn
  // is valid only with RGN_COPY, which removes the clipping region. Region coordinates are device
  // units, unlike those of IntersectClipRect.
  int SelectClipRgn(CRgn* pRgn, int nMode)
  {
    return ::ExtSelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr, nMode);
  }
  // Can only make the clipping region smaller. To widen it again, wrap the call in SaveDC and
  // RestoreDC or select a new region.
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(LPCRECT lprc)
  {
    return IntersectClipRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(LPCRECT lprc)
  {
    return ExcludeClipRect(lprc->left, lprc->top, lprc->right, lprc->bottom);
  }
  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
  // True when some part of the rectangle lies inside the clipping region, so it can be used to
  // skip drawing that would not show.
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

  // Lines and shapes.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to, but not including, the end point, and then makes that
  // point the current position. MoveTo must therefore set the start of the first line.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  // Neither uses nor moves the current position, unlike LineTo.
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  // Closes the figure from the last point to the first and fills it with the selected brush, by
  // the rule set with SetPolyFillMode.
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  // Outlined with the selected pen and filled with the selected brush. The right and bottom edges
  // are excluded: with one unit per pixel, (0, 0, 10, 10) covers pixels 0 to 9 each way.
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT lprc) { return Rectangle(lprc->left, lprc->top, lprc->right, lprc->bottom); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT lprc) { return Ellipse(lprc->left, lprc->top, lprc->right, lprc->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  // Uses the brush given here, not the selected one, and leaves out the right and bottom edges.
  void FillRect(LPCRECT lpRect, CBrush* pBrush)
  {
    ::FillRect(m_hDC, lpRect, (HBRUSH)(pBrush ? pBrush->m_hObject : nullptr));
  }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush)
  {
    ::FrameRect(m_hDC, lpRect, (HBRUSH)(pBrush ? pBrush->m_hObject : nullptr));
  }
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  // Drawn by XOR, so a second call with the same rectangle erases the first. Calls must be paired
  // with unchanged coordinates.
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  // lpRect is not const because BF_ADJUST in nFlags shrinks it to the area inside the edge.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // Both pointers are dereferenced without a test, unlike the brush in FillRect, so neither may be
  // null.
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush)
  {
    return ::FillRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject);
  }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h)
  {
    return ::FrameRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject, w, h);
  }
  BOOL InvertRgn(CRgn* pRgn) { return ::InvertRgn(m_hDC, (HRGN)pRgn->m_hObject); }
  BOOL PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, (HRGN)pRgn->m_hObject); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

  // Bitmaps.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
  {
    // A null pSrcDC becomes a null source handle, which suits raster operations that need no
    // source, such as BLACKNESS.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop)
  {
    // When the two sizes differ the picture is scaled, in the way chosen with SetStretchBltMode on
    // this destination context.
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
  }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
  {
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
  }

  // Text.
  BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount)
  {
    return ::TextOutA(m_hDC, x, y, lpszString, nCount);
  }
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount,
                  LPINT lpDxWidths)
  {
    // lpRect is used for clipping or an opaque background according to nOptions. A null lpDxWidths
    // means the font's own spacing.
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
  {
    return ExtTextOut(x, y, nOptions, lpRect, str, UINT(str.GetLength()), lpDxWidths);
  }
  // With DT_CALCRECT nothing is drawn and lpRect is changed to the size the text needs. An nCount
  // of -1 means the text ends at its null.
  int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
  {
    return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
  {
    return DrawText(str, str.GetLength(), lpRect, nFormat);
  }
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
  CSize GetOutputTextExtent(LPCSTR lpszString, int nCount) const { return GetTextExtent(lpszString, nCount); }
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }
  int GetTextFace(int nCount, LPSTR lpszFacename) const
  {
    return ::GetTextFaceA(m_hDC, nCount, lpszFacename);
  }
  // lpBuffer must hold nLastChar - nFirstChar + 1 integers: 'A' to 'Z' needs 26.
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
  {
    return ::GetCharWidthA(m_hDC, nFirstChar, nLastChar, lpBuffer);
  }

 private:
  // The common path of the SelectObject overloads except the one for regions. It returns the base
  // type, and the typed overloads cast it back.
  CGdiObject* SelectGdiObject(CGdiObject* pObject);
};

// Painting a window's update region between BeginPaint and EndPaint.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  // Kept as a handle because EndPaint needs the same window, and the same m_ps, that BeginPaint
  // was given.
  HWND m_hWnd;
};

// The client area of a window (GetDC); NULL for the whole screen.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  // ReleaseDC takes the window along with the context, so the handle is kept for the life of the
  // object.
  HWND m_hWnd;
};

// The whole window, frame included (GetWindowDC); NULL for the whole screen.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
