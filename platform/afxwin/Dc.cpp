/*
 * Wraps GDI device contexts in CDC objects and keeps per-thread maps from each HDC to its object.
 * Attach and Detach maintain the permanent map, while FromHandle also creates temporary objects
 * for unknown handles, which live until AfxDeleteTempDCs or the end of the thread. A CDC still
 * holding a handle when destroyed deletes the DC, so the paint, client and window classes give
 * theirs back and detach first.
 */
#include "platform/afxwin/Dc.h"
#include "platform/afxwin/Wnd.h"

#include <unordered_map>

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
// The permanent map only refers to objects owned elsewhere; the temporary map owns its objects.
struct DcMaps {
  std::unordered_map<HDC, CDC*> permanent;
  std::unordered_map<HDC, CDC*> temporary;

  // Temporary objects the thread still holds at its end go with it; their DCs stay.
  ~DcMaps()
  {
    for (auto& entry : temporary) {
      entry.second->m_hDC = entry.second->m_hAttribDC = nullptr;
      delete entry.second;
    }
  }
};
thread_local DcMaps t_dcs;
}  // namespace

// Pointers obtained from FromHandle for unattached DCs dangle after this, so do not store them.
// Handles are nulled first because ~CDC would otherwise delete DCs that belong to others.
void AfxDeleteTempDCs()
{
  for (auto& entry : t_dcs.temporary) {
    entry.second->m_hDC = entry.second->m_hAttribDC = nullptr;
    delete entry.second;
  }
  t_dcs.temporary.clear();
}

CDC::~CDC()
{
  if (m_hDC) DeleteDC();
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
  if (!hDC) return nullptr;
  auto it = t_dcs.permanent.find(hDC);
  if (it != t_dcs.permanent.end()) return it->second;
  auto tt = t_dcs.temporary.find(hDC);
  if (tt != t_dcs.temporary.end()) return tt->second;
  CDC* p = new CDC;
  p->m_hDC = p->m_hAttribDC = hDC;
  t_dcs.temporary[hDC] = p;
  return p;
}

// Refuses null, so a failed creation call passed straight in yields FALSE, and refuses to replace
// a DC already held.
BOOL CDC::Attach(HDC hDC)
{
  if (!hDC || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  t_dcs.permanent[hDC] = this;
  return TRUE;
}

HDC CDC::Detach()
{
  HDC h = m_hDC;
  if (h) {
    auto it = t_dcs.permanent.find(h);
    // Erases the entry only if it is this object's own; a temporary object has none here.
    if (it != t_dcs.permanent.end() && it->second == this) t_dcs.permanent.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC()
{
  // Detaching first keeps a dead handle, which the system may reuse, out of the map.
  HDC h = Detach();
  return h ? ::DeleteDC(h) : FALSE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
  return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

CWnd* CDC::GetWindow() const
{
  return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

// Returns the previously selected object; select it back before destroying pObject.
CGdiObject* CDC::SelectGdiObject(CGdiObject* pObject)
{
  if (!pObject || !m_hDC) return nullptr;
  HGDIOBJ old = ::SelectObject(m_hDC, pObject->m_hObject);
  return old && old != HGDI_ERROR ? CGdiObject::FromHandle(old) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
  HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(nIndex));
  return old && old != HGDI_ERROR ? CGdiObject::FromHandle(old) : nullptr;
}

// Returns the previous origin, as do the other origin setters and MoveTo.
CPoint CDC::SetBrushOrg(int x, int y)
{
  POINT p = {0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &p);
  return p;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
  POINT p = {0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &p);
  return p;
}

CPoint CDC::GetViewportOrg() const
{
  POINT p = {0, 0};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
  POINT p = {0, 0};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &p);
  return p;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
  POINT p = {0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &p);
  return p;
}

CPoint CDC::GetWindowOrg() const
{
  POINT p = {0, 0};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}

CPoint CDC::MoveTo(int x, int y)
{
  POINT p = {0, 0};
  ::MoveToEx(m_hDC, x, y, &p);
  return p;
}

CPoint CDC::GetCurrentPosition() const
{
  POINT p = {0, 0};
  ::GetCurrentPositionEx(m_hDC, &p);
  return p;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
  // An opaque, empty text output fills the rectangle with the background colour, so no brush is
  // needed.
  COLORREF old = ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
  RECT rc = {x, y, x + cx, y + cy};
  FillSolidRect(&rc, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // The negative width reaches back one pixel: with x 0 and cx 10 it spans 10 to 9, which is
  // column 9. The top right and bottom left corners thus take clrBottomRight.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
  SIZE s = {0, 0};
  ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
  return s;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

// EndPaint already releases the DC; Detach then keeps ~CDC from deleting it.
CPaintDC::~CPaintDC()
{
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

// A null window gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
  Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
  ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
  Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
  ::ReleaseDC(m_hWnd, Detach());
}
