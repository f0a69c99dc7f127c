/*
 * Creates and shows a borderless popup of its bitmap's size right in the constructor, then copies
 * the bitmap in on each paint. The window is destroyed with the object.
 */
#include "ui/LogoWnd.h"

#include "platform/afxwin/Dc.h"

BEGIN_MESSAGE_MAP(CLogoWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLogoWnd::CLogoWnd(CWnd* pOwner, int x, int y)
{
  if (m_bitmap.LoadBitmap("BMP_ORVALOGO2")) {
    BITMAP bm;
    m_bitmap.GetBitmap(&bm);
    m_size = {bm.bmWidth, bm.bmHeight};
  }
  LPCSTR cls = AfxRegisterWndClass(0);
  CreateEx(0, cls, "", WS_POPUP, x, y, m_size.cx, m_size.cy, pOwner ? pOwner->m_hWnd : nullptr, nullptr);
  if (m_hWnd) ShowWindow(SW_SHOWNA);
  // Gives the keyboard back to the owner after the popup appears.
  if (pOwner && pOwner->m_hWnd) pOwner->SetFocus();
}

CLogoWnd::~CLogoWnd()
{
  if (m_hWnd) DestroyWindow();
}

void CLogoWnd::OnPaint()
{
  CPaintDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOld = mem.SelectObject(&m_bitmap);
  dc.BitBlt(0, 0, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
}
