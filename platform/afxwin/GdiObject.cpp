/*
 * Ties GDI handles to C++ objects through two maps kept per thread. The creation methods pass the
 * new handle to Attach, which enters the object in the permanent map; Detach removes it, and
 * DeleteObject builds on Detach. FromHandle searches the permanent map, then the temporary one,
 * and otherwise makes a temporary object that borrows the handle. AfxDeleteTempGdiObjects, or the
 * end of the thread, removes these temporaries without deleting their handles.
 */
#include "platform/afxwin/GdiObject.h"
#include "platform/afxwin/Dc.h"

#include <unordered_map>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Objects attached to handles, permanent and temporary, per thread.
struct GdiMaps {
  // Filled by Attach and emptied by Detach; the map does not own these objects.
  std::unordered_map<HGDIOBJ, CGdiObject*> permanent;
  // Made by FromHandle and owned by this map.
  std::unordered_map<HGDIOBJ, CGdiObject*> temporary;

  // Temporary objects the thread still holds at its end go with it; their handles stay.
  ~GdiMaps()
  {
    for (auto& entry : temporary) {
      // The destructor calls DeleteObject, which does nothing when the handle is null. Without
      // this line the borrowed handle would be deleted while its real owner may still use it.
      entry.second->m_hObject = nullptr;
      delete entry.second;
    }
  }
};
thread_local GdiMaps t_maps;

// The system hands out the same brush handle for a colour index each time, so comparing handles is
// enough. h must not be null, since an index without a brush would then match; DeleteObject tests
// for null before it calls this.
bool IsSysColorBrush(HGDIOBJ h)
{
  for (int i = 0; i <= COLOR_GRADIENTINACTIVECAPTION; ++i)
    if (GetSysColorBrush(i) == h) return true;
  return false;
}

}  // namespace

CGdiObject::~CGdiObject()
{
  DeleteObject();
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
  if (!hObject) return nullptr;
  // The permanent map comes first, so a handle that was attached after a temporary had been made
  // for it yields the object that holds it.
  auto it = t_maps.permanent.find(hObject);
  if (it != t_maps.permanent.end()) return it->second;
  auto tt = t_maps.temporary.find(hObject);
  if (tt != t_maps.temporary.end()) return tt->second;
  CGdiObject* p;
  // The class follows the GDI type of the handle because the FromHandle versions of the derived
  // classes cast the result down unchecked.
  switch (::GetObjectType(hObject)) {
    case OBJ_PEN:
      p = new CPen;
      break;
    case OBJ_BRUSH:
      p = new CBrush;
      break;
    case OBJ_FONT:
      p = new CFont;
      break;
    case OBJ_BITMAP:
      p = new CBitmap;
      break;
    case OBJ_REGION:
      p = new CRgn;
      break;
    default:
      p = new CGdiObject;
      break;
  }
  // The handle is stored directly and not through Attach, which would enter the temporary in the
  // permanent map.
  p->m_hObject = hObject;
  t_maps.temporary[hObject] = p;
  return p;
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
  // A failed GDI creation call arrives here as a null handle and so becomes FALSE in the creation
  // methods. An object that already holds a handle must be emptied with DeleteObject or Detach
  // before it is filled again.
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  t_maps.permanent[hObject] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
  HGDIOBJ h = m_hObject;
  if (h) {
    auto it = t_maps.permanent.find(h);
    // Two objects can hold the same shared handle, such as a stock pen, and the later Attach then
    // owns the map entry. The earlier object must leave that entry alone when it lets go.
    if (it != t_maps.permanent.end() && it->second == this) t_maps.permanent.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject()
{
  // The map entry goes before the handle does. GDI may reuse a handle value, and a leftover entry
  // would make FromHandle return this object for an unrelated handle.
  HGDIOBJ h = Detach();
  if (!h) return FALSE;
  // Stock objects and system-colour brushes are never deleted.
  if (IsSysColorBrush(h)) return TRUE;
  return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
  return m_hObject ? ::GetObjectA(m_hObject, nCount, lpObject) : 0;
}

UINT CGdiObject::GetObjectType() const
{
  return m_hObject ? UINT(::GetObjectType(m_hObject)) : 0;
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
  return Attach(::GetStockObject(nIndex));
}

// A constructor cannot report failure: if GDI returns no pen, m_hObject stays null, and the caller
// can test GetSafeHandle. The CBrush constructors with arguments behave the same way.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
  CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen)
{
  return Attach(::CreatePenIndirect(lpLogPen));
}

CBrush::CBrush(COLORREF crColor)
{
  CreateSolidBrush(crColor);
}

CBrush::CBrush(int nIndex, COLORREF crColor)
{
  CreateHatchBrush(nIndex, crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
  return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
  return Attach(::CreateHatchBrush(nIndex, crColor));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
  return pBitmap && Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
  return Attach(::CreateBrushIndirect(lpLogBrush));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
  return Attach(::GetSysColorBrush(nIndex));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont)
{
  return Attach(::CreateFontIndirectA(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
  return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                              cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                              lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
  int dpi = 96;
  if (pDC && pDC->m_hDC) dpi = pDC->GetDeviceCaps(LOGPIXELSY);
  LOGFONTA lf = {};
  // The size is in tenths of a point and an inch has 720 of those; adding 360, half the divisor,
  // rounds to the nearest pixel. At 96 dots per inch a size of 80 gives (7680 + 360) / 720 = 11.
  // The negative sign asks for character height rather than cell height.
  lf.lfHeight = -((nPointSize * dpi + 360) / 720);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (lpszFaceName) {
    size_t n = 0;
    // A long name is cut one short of the field, and the zeroed structure supplies the terminator.
    for (; lpszFaceName[n] && n < sizeof(lf.lfFaceName) - 1; ++n) lf.lfFaceName[n] = lpszFaceName[n];
  }
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
  return Attach(::LoadBitmapA(OrvaGetInstanceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
  return Attach(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
  return Attach(::CreateRectRgnIndirect(lpRect));
}

// This object receives the result and must already hold a region, for instance an empty one from
// CreateRectRgn. The return value is the kind of region produced, or ERROR.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
  return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : nullptr,
                      pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr, nCombineMode);
}

void AfxDeleteTempDCs();

// Pointers obtained from FromHandle for unattached handles are invalid after this call. The
// deletions leave both maps untouched, because Detach skips a null handle, so the loop can run
// over the map and clear it afterwards.
void AfxDeleteTempGdiObjects()
{
  for (auto& entry : t_maps.temporary) {
    entry.second->m_hObject = nullptr;  // a temporary never owns its handle
    delete entry.second;
  }
  t_maps.temporary.clear();
  AfxDeleteTempDCs();
}
