/*
 * Runs a two-state toggle button that paints itself and keeps its own check and pressed state.
 * Mouse and key handlers change that state by sending the window BM_SETCHECK and BM_SETSTATE,
 * whose handlers store the value and ask for a repaint only when it differs. A mouse press takes
 * the focus and the capture; the release decides whether to toggle, clears the pressed state and
 * then notifies the parent. A key press toggles and notifies at once, and the key's release only
 * clears the pressed state.
 */
#include "ui/ImageButton.h"

#include "ui/SysColorBitmap.h"

BEGIN_MESSAGE_MAP(CImageButton, CWnd)
ON_WM_PAINT()
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
ON_MESSAGE(BM_SETSTATE, OnSetState)
ON_MESSAGE(BM_GETSTATE, OnGetState)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CImageButton::CImageButton(int nUncheckedId, int nCheckedId)
    : m_nCheckedId(nCheckedId ? nCheckedId : 381), m_nUncheckedId(nUncheckedId ? nUncheckedId : 380)
{
}

void CImageButton::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The picture is built in memory and copied in one step, which avoids flicker.
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* pOldCanvas = mem.SelectObject(&canvas);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  CPen pen(PS_SOLID, 1, face);
  CBrush brush(face);
  CPen* pOldPen = mem.SelectObject(&pen);
  CBrush* pOldBrush = mem.SelectObject(&brush);
  mem.Rectangle(&rc);
  // The old pen and brush go back before the local ones are destroyed.
  mem.SelectObject(pOldPen);
  mem.SelectObject(pOldBrush);
  CBitmap bmp;
  int nID = SendMessage(BM_GETCHECK) ? m_nCheckedId : m_nUncheckedId;
  if (LoadSysColorBitmap(&bmp, UINT(nID))) {
    SIZE s = GetBitmapSize(bmp);
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap* pOld = src.SelectObject(&bmp);
    mem.BitBlt((rc.Width() - s.cx) / 2, (rc.Height() - s.cy) / 2, s.cx, s.cy, &src, 0, 0, SRCCOPY);
    src.SelectObject(pOld);
  }
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOldCanvas);
}

LRESULT CImageButton::OnSetCheck(WPARAM wParam, LPARAM)
{
  if (int(wParam) != m_nCheck) {
    m_nCheck = int(wParam);
    Invalidate(FALSE);
  }
  return 0;
}

LRESULT CImageButton::OnGetCheck(WPARAM, LPARAM)
{
  return m_nCheck;
}

LRESULT CImageButton::OnSetState(WPARAM wParam, LPARAM)
{
  if (int(wParam) != m_nState) {
    m_nState = int(wParam);
    Invalidate(FALSE);
  }
  return 0;
}

LRESULT CImageButton::OnGetState(WPARAM, LPARAM)
{
  return m_nState;
}

void CImageButton::OnSetFocus(CWnd*)
{
  m_bFocused = TRUE;
}

void CImageButton::OnKillFocus(CWnd*)
{
  // Losing the focus drops the pressed state, so a release that follows no longer toggles.
  SendMessage(BM_SETSTATE, 0);
  m_bFocused = FALSE;
}

void CImageButton::Notify()
{
  CWnd* pParent = GetParent();
  if (pParent) pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), LPARAM(m_hWnd));
}

void CImageButton::OnLButtonDown(UINT, CPoint)
{
  if (!IsWindowEnabled()) return;
  SetFocus();
  SendMessage(BM_SETSTATE, 4);
  // With the capture, the release arrives here even when the mouse has left the button.
  SetCapture();
  m_bPressedHere = TRUE;
}

void CImageButton::OnLButtonDblClk(UINT nFlags, CPoint point)
{
  // A quick second press toggles again, as a second click does.
  OnLButtonDown(nFlags, point);
}

void CImageButton::OnLButtonUp(UINT, CPoint point)
{
  // A release without a press on this button (pressed elsewhere, released over it) does nothing.
  if (!IsWindowEnabled() || !m_bPressedHere) return;
  m_bPressedHere = FALSE;
  CRect rc;
  GetClientRect(&rc);
  // State 4 is the value set by the press. A release outside the button skips the toggle but still
  // reaches Notify.
  if ((m_nState & 4) && rc.PtInRect(point)) SendMessage(BM_SETCHECK, !SendMessage(BM_GETCHECK));
  SendMessage(BM_SETSTATE, 0);
  ReleaseCapture();
  // Comes last, so a parent that asks for the check state in its handler gets the new one.
  Notify();
}

void CImageButton::OnKeyDown(UINT, UINT, UINT)
{
  if (!IsWindowEnabled()) return;
  SendMessage(BM_SETCHECK, !SendMessage(BM_GETCHECK));
  SendMessage(BM_SETSTATE, 4);
  Notify();
}

void CImageButton::OnKeyUp(UINT, UINT, UINT)
{
  if (IsWindowEnabled()) SendMessage(BM_SETSTATE, 0);
}
