/*
 * Provides two custom window classes, one showing a bitmap and one leaving its surface to others.
 * Each window procedure passes its window and a factory function to AdoptCustomWindow, while each
 * Create registers its class before making the window.
 */
#include "ui/BitmapBox.h"

#include "resources/resource.h"
#include "ui/SysColorBitmap.h"

CString g_strBitmapBoxClass;
CString g_strDrawAreaClass;

namespace {
CBitmapBox* MakeBox()
{
  return new CBitmapBox;
}
CDrawArea* MakeArea()
{
  return new CDrawArea;
}
}  // namespace

LRESULT CALLBACK BitmapBoxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<CBitmapBox>(hWnd, nMsg, wParam, lParam, MakeBox);
}

LRESULT CALLBACK DrawAreaWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<CDrawArea>(hWnd, nMsg, wParam, lParam, MakeArea);
}

BOOL CBitmapBox::RegisterClass()
{
  // The redraw styles repaint the whole box on a size change, which the centred bitmap needs.
  return RegisterCustomClass(g_strBitmapBoxClass, IDS_CLASS_BITMAPBOX, CS_OWNDC | CS_HREDRAW | CS_VREDRAW,
                             BitmapBoxWndProc, IDC_ARROW, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void CBitmapBox::UnregisterClass()
{
  UnregisterCustomClass(g_strBitmapBoxClass);
}

BOOL RegisterDrawAreaClass()
{
  // Without a background brush, Windows does not erase what has been drawn there.
  return RegisterCustomClass(g_strDrawAreaClass, IDS_CLASS_DRAWAREA, CS_OWNDC | CS_HREDRAW | CS_VREDRAW,
                             DrawAreaWndProc, IDC_ARROW, nullptr);
}

void UnregisterDrawAreaClass()
{
  UnregisterCustomClass(g_strDrawAreaClass);
}

BEGIN_MESSAGE_MAP(CBitmapBox, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CBitmapBox::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID, CCreateContext*)
{
  if (!RegisterClass()) return FALSE;
  return CreateEx(0, g_strBitmapBoxClass, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// The old handle is deleted first because the CBitmap member holds one at a time. This may be
// called before the window exists; the first paint then shows the bitmap.
void CBitmapBox::SetBitmap(HBITMAP hBitmap)
{
  if (m_bitmap.m_hObject) m_bitmap.DeleteObject();
  m_bHasBitmap = FALSE;
  if (hBitmap) m_bHasBitmap = m_bitmap.Attach(hBitmap);
  if (m_hWnd) Invalidate(TRUE);
}

void CBitmapBox::OnPaint()
{
  // Constructed before the early return because it validates the window; otherwise WM_PAINT would
  // keep coming.
  CPaintDC dc(this);
  if (!m_bHasBitmap) return;
  CRect rc;
  GetClientRect(&rc);
  SIZE s = GetBitmapSize(m_bitmap);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOld = mem.SelectObject(&m_bitmap);
  // A bitmap 60 wide in a box 100 wide starts at 20; one 140 wide starts at -20 and is cropped on
  // both sides.
  dc.BitBlt(rc.left + (rc.Width() - s.cx) / 2, rc.top + (rc.Height() - s.cy) / 2, s.cx, s.cy, &mem, 0, 0,
            SRCCOPY);
  // Deselected so that SetBitmap can delete it later.
  mem.SelectObject(pOld);
}

BEGIN_MESSAGE_MAP(CDrawArea, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CDrawArea::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext*)
{
  if (!RegisterDrawAreaClass()) return FALSE;
  return CreateEx(0, g_strDrawAreaClass, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// Marks the client area as painted without drawing, which stops further WM_PAINT messages.
void CDrawArea::OnPaint()
{
  ValidateRect(nullptr);
}
