/*
 * Draws clickable two-state controls that share one window class and one black brush. Create
 * registers the class when needed and counts the box; PostNcDestroy counts it off, and the last
 * box releases class and brush. A click flips the state, queues a repaint and tells the parent.
 * Painting goes through the virtual DrawBox, where CBitmapToggle puts its bitmaps in place of the
 * square.
 */
#include "ui/MyCheckBox.h"

#include "ui/SysColorBitmap.h"

namespace {

CString s_strClass;
HBRUSH s_hbrBlack = nullptr;
int s_nLive = 0;

// Registers the shared class under a name of its own (a fresh name after each unregistration).
BOOL RegisterShared()
{
  // A non-empty name doubles as the sign that the class is registered.
  if (!s_strClass.IsEmpty()) return TRUE;
  static int s_nGeneration = 0;
  s_hbrBlack = CreateSolidBrush(RGB(0, 0, 0));
  CString name;
  name.Format("OrvaCheckBox:%d", ++s_nGeneration);
  WNDCLASSA wc = {};
  wc.style = CS_PARENTDC;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = OrvaGetInstanceHandle();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = s_hbrBlack;
  wc.lpszClassName = name;
  if (!RegisterClassA(&wc)) {
    DeleteObject(s_hbrBlack);
    s_hbrBlack = nullptr;
    return FALSE;
  }
  s_strClass = name;
  return TRUE;
}

void ReleaseShared()
{
  if (s_nLive > 0 || s_strClass.IsEmpty()) return;
  UnregisterClassA(s_strClass, OrvaGetInstanceHandle());
  s_strClass.Empty();
  DeleteObject(s_hbrBlack);
  s_hbrBlack = nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMyCheckBox, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

int CMyCheckBox::GetLiveCount()
{
  return s_nLive;
}

BOOL CMyCheckBox::IsClassRegistered()
{
  return !s_strClass.IsEmpty();
}

CMyCheckBox::CMyCheckBox(CWnd* pParent, const RECT* pRect, COLORREF crOutline, COLORREF crFill, int nID,
                         int nChecked)
{
  Create(pParent, pRect, crOutline, crFill, nID, nChecked);
}

CMyCheckBox::~CMyCheckBox()
{
  // Destroyed here, while this class's PostNcDestroy can still be reached and the count is kept
  // right.
  if (m_hWnd) DestroyWindow();
}

BOOL CMyCheckBox::Create(CWnd* pParent, const RECT* pRect, COLORREF crOutline, COLORREF crFill, int nID,
                         int nChecked)
{
  if (!RegisterShared()) return FALSE;
  m_rect = *pRect;
  if (m_pen.m_hObject) m_pen.DeleteObject();
  m_pen.CreatePen(PS_SOLID, 0, crOutline);
  m_crOutline = crOutline;
  m_crFill = crFill;
  m_nID = nID;
  m_nChecked = nChecked;
  m_bToggle = 1;
  // Counted before CreateEx, because a creation that fails midway may already run PostNcDestroy.
  // m_bCounted then tells whether the box was counted off there, so it is never subtracted twice.
  s_nLive++;
  m_bCounted = TRUE;
  if (!CreateEx(0, s_strClass, "MyCheckBox", WS_CHILD, m_rect, pParent, UINT(nID))) {
    if (m_bCounted) {
      m_bCounted = FALSE;
      s_nLive--;
      ReleaseShared();
    }
    return FALSE;
  }
  return TRUE;
}

void CMyCheckBox::PostNcDestroy()
{
  if (m_bCounted) {
    m_bCounted = FALSE;
    s_nLive--;
    ReleaseShared();
  }
}

int CMyCheckBox::SetCheck(int nChecked)
{
  int old = m_nChecked;
  // The parent is not told, so it may call this from its own WM_COMMAND handler without a loop.
  if (nChecked != old) {
    m_nChecked = nChecked;
    if (m_hWnd) Invalidate(TRUE);
  }
  return old;
}

void CMyCheckBox::SetRect(const RECT* pRect)
{
  m_rect = *pRect;
  if (!m_hWnd) return;
  SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate(TRUE);
}

void CMyCheckBox::DrawBox(CDC* pDC)
{
  CBrush fill(m_crFill);
  CPen* pOldPen = pDC->SelectObject(&m_pen);
  CGdiObject* pOldBrush = m_nChecked ? pDC->SelectObject(&fill) : pDC->SelectStockObject(NULL_BRUSH);
  // Rectangle leaves out its right and bottom edges, so a box 10 wide is drawn in columns 0 to 8.
  pDC->Rectangle(0, 0, m_rect.right - m_rect.left - 1, m_rect.bottom - m_rect.top - 1);
  pDC->SelectObject(pOldPen);
  pDC->SelectObject(pOldBrush);
}

void CMyCheckBox::OnClick()
{
  if (!m_bToggle) return;
  // Flipped before the message goes out, so the parent's GetCheck gives the new state.
  m_nChecked = !m_nChecked;
  Invalidate(TRUE);
  CWnd* pParent = GetParent();
  if (pParent) pParent->SendMessage(WM_COMMAND, WPARAM(m_nID), LPARAM(LOWORD(UINT_PTR(m_hWnd))));
}

void CMyCheckBox::OnPaint()
{
  CPaintDC dc(this);
  DrawBox(&dc);
}

void CMyCheckBox::OnLButtonDown(UINT, CPoint)
{
  OnClick();
}

CBitmapToggle::~CBitmapToggle()
{
  // The window goes before the bitmaps it paints from.
  if (m_hWnd) DestroyWindow();
  delete m_pOff;
  delete m_pOn;
}

BOOL CBitmapToggle::SetBitmaps(CWnd* pParent, int nOffId, int nOnId, int nID, const RECT* pRect)
{
  delete m_pOff;
  delete m_pOn;
  m_pOff = new CBitmap;
  m_pOn = new CBitmap;
  HBITMAP hOff = LoadProgramBitmap(UINT(nOffId)), hOn = LoadProgramBitmap(UINT(nOnId));
  if (hOff) m_pOff->Attach(hOff);
  if (hOn) m_pOn->Attach(hOn);
  // Tested after both attachments, so a single loaded bitmap still has an owner that frees it.
  if (!hOff || !hOn) return FALSE;
  return Create(pParent, pRect, 0, 0, nID, 0);
}

void CBitmapToggle::DrawBox(CDC* pDC)
{
  CBitmap* pBmp = m_nChecked ? m_pOn : m_pOff;
  if (!pBmp || !pBmp->m_hObject) return;
  // The bitmap keeps its own size; it is not stretched to the control.
  SIZE s = GetBitmapSize(*pBmp);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* pOld = mem.SelectObject(pBmp);
  pDC->BitBlt(0, 0, s.cx, s.cy, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
}
