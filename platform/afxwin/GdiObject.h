// CGdiObject and its kinds: pens, brushes, fonts, bitmaps and regions. An object owns its handle and
// deletes it when destroyed, unless the handle was detached. FromHandle gives a temporary object for
// a handle that no object holds; temporaries live until the thread's next idle time (CWinApp::OnIdle).
#pragma once

#include "platform/afx/Object.h"
#include "platform/base/Resource.h"
#include "platform/afxwin/Rect.h"
#include "platform/gdi/Gdi.h"

// Pointers to CDC are all this header needs, so the class is declared here without its definition.
class CDC;

// An object holds one handle or none. Attach fills an empty object, Detach empties it and leaves
// the handle alive, and DeleteObject empties it and deletes the handle; after either of the last
// two the object can be filled again.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;

  // Setting this field directly bypasses the thread's map, so FromHandle would not find the
  // object; Attach and Detach keep the two in step.
  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return this ? m_hObject : nullptr; }
  HGDIOBJ GetSafeHandle() const { return this ? m_hObject : nullptr; }
  // The caller does not own the result and must not delete it. The lookup covers the calling
  // thread only: a handle attached on another thread gets a temporary object here.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  BOOL Attach(HGDIOBJ hObject);
  // Responsibility for deleting the returned handle passes to the caller; the result is null if
  // the object was empty.
  HGDIOBJ Detach();
  // Returns FALSE for an empty object, and TRUE for a system-colour brush although that brush
  // stays alive.
  BOOL DeleteObject();
  // Returns 0 for an empty object, without calling GDI.
  int GetObject(int nCount, LPVOID lpObject) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int nIndex);
  // Makes no GDI call; the result says only whether a handle is held.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  // The cast is unchecked, so an object already attached to hPen must really be a CPen. The same
  // rule holds for the FromHandle versions of the classes below.
  static CPen* PASCAL FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
  operator HPEN() const { return (HPEN)GetSafeHandle(); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // A COLORREF is a plain integer, and explicit keeps a number from turning silently into a brush.
  explicit CBrush(COLORREF crColor);
  // nIndex is a hatch style, passed on to CreateHatchBrush; it is not a colour index as in
  // CreateSysColorBrush.
  CBrush(int nIndex, COLORREF crColor);
  static CBrush* PASCAL FromHandle(HBRUSH hBrush)
  {
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
  }
  operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  // Writing class before the name also declares CBitmap, which is defined further down.
  BOOL CreatePatternBrush(class CBitmap* pBitmap);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  // A brush of a system colour; it is not deleted (system brushes stay).
  BOOL CreateSysColorBrush(int nIndex);
};

// A new CFont is empty and needs one of the creation methods before it can be selected.
class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* PASCAL FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
  operator HFONT() const { return (HFONT)GetSafeHandle(); }
  BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
  // nPointSize in tenths of a point, at the screen's 96 dots per inch (or pDC's).
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
  int GetLogFont(LOGFONTA* pLogFont) { return GetObject(sizeof(LOGFONTA), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap)
  {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
  }
  operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  // The number travels inside the pointer argument, so both overloads share one loading path.
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
};

// Apart from the creation methods and FromHandle, the members work on a region that must already
// exist.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* PASCAL FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
  operator HRGN() const { return (HRGN)GetSafeHandle(); }
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  // Changes the held region in place and keeps its handle, whereas CreateRectRgn needs an empty
  // object.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  // RGN_COPY uses only the first source, so the second may be null.
  int CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }
  // pRgn is dereferenced without a test and must not be null, unlike the sources of CombineRgn.
  BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)pRgn->m_hObject); }
  int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
  int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
};

// Deletes the calling thread's temporary GDI and DC objects (made by FromHandle).
void AfxDeleteTempGdiObjects();
