/*
 * Implements a slider made of two windows: the bar, which paints the track and ticks and holds
 * range and position, and a child thumb, which paints itself and forwards its mouse messages to
 * the bar. Keys, clicks on the track, drags and position messages end in SetPos, which clamps the
 * position, moves the thumb and notifies the parent unless notices are switched off. The window
 * classes must be registered before a control can be made from them, and OnCreate reads the
 * starting range and position from the window text.
 */
#include "ui/SliderBar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "resources/resource.h"
#include "ui/SysColorBitmap.h"

CString g_strSliderBarClass;
CString g_strSliderBarHClass;

namespace {

// The orientation passed here is provisional: OnCreate sets it again from the window's
// proportions.
CSliderBar* MakeVertical()
{
  return new CSliderBar(FALSE);
}
CSliderBar* MakeHorizontal()
{
  return new CSliderBar(TRUE);
}

void BlitBitmap(CDC& dc, CBitmap& bmp, int x, int y)
{
  if (!bmp.m_hObject) return;
  SIZE s = GetBitmapSize(bmp);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOld = mem.SelectObject(&bmp);
  dc.BitBlt(x, y, s.cx, s.cy, &mem, 0, 0, SRCCOPY);
  // The old bitmap goes back before mem is destroyed, leaving bmp free to be selected again.
  mem.SelectObject(pOld);
}

}  // namespace

void RegisterSliderBarClasses()
{
  RegisterCustomClass(g_strSliderBarClass, IDS_CLASS_SLIDERBAR, CS_OWNDC | CS_HREDRAW | CS_VREDRAW,
                      SliderBarWndProc, IDC_ARROW, nullptr);
  RegisterCustomClass(g_strSliderBarHClass, IDS_CLASS_SLIDERBARH, CS_OWNDC | CS_HREDRAW | CS_VREDRAW,
                      SliderBarHWndProc, IDC_ARROW, nullptr);
}

void UnregisterSliderBarClasses()
{
  UnregisterCustomClass(g_strSliderBarClass);
  UnregisterCustomClass(g_strSliderBarHClass);
}

LRESULT CALLBACK SliderBarWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<CSliderBar>(hWnd, nMsg, wParam, lParam, MakeVertical);
}

LRESULT CALLBACK SliderBarHWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  return AdoptCustomWindow<CSliderBar>(hWnd, nMsg, wParam, lParam, MakeHorizontal);
}

// ---- the thumb

BEGIN_MESSAGE_MAP(CSliderThumb, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CSliderThumb::OnPaint()
{
  CPaintDC dc(this);
  CBitmap bmp;
  int nID = m_nBitmapId ? m_nBitmapId : (m_bHorizontal ? IDB_SLIDER_HTHUMB : IDB_SLIDER_VTHUMB);
  // Loaded at each paint, so a changed m_nBitmapId shows at the next one.
  if (LoadSysColorBitmap(&bmp, UINT(nID))) BlitBitmap(dc, bmp, 0, 0);
}

void CSliderThumb::Forward(UINT nMsg, UINT nFlags, CPoint point)
{
  CWnd* pParent = GetParent();
  // Sent, not posted: the slider converts the point from thumb coordinates while the thumb is
  // still where the mouse hit it.
  if (pParent) pParent->SendMessage(nMsg, nFlags, MAKELPARAM(point.x, point.y));
}

void CSliderThumb::OnLButtonDown(UINT nFlags, CPoint point)
{
  Forward(WM_THUMB_LBUTTONDOWN, nFlags, point);
  Default();
}

void CSliderThumb::OnLButtonUp(UINT nFlags, CPoint point)
{
  Forward(WM_THUMB_LBUTTONUP, nFlags, point);
  Default();
}

void CSliderThumb::OnMouseMove(UINT nFlags, CPoint point)
{
  Forward(WM_THUMB_MOUSEMOVE, nFlags, point);
  Default();
}

// ---- the slider

BEGIN_MESSAGE_MAP(CSliderBar, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_SLIDER_SETPOS, OnSetPos)
ON_MESSAGE(WM_SLIDER_SETRANGE, OnSetRange)
ON_MESSAGE(WM_SLIDER_GETPOS, OnGetPos)
ON_MESSAGE(WM_SLIDER_GETRANGE, OnGetRange)
ON_MESSAGE(WM_SLIDER_SETAUX, OnSetAux)
ON_MESSAGE(WM_THUMB_LBUTTONDOWN, OnThumbDown)
ON_MESSAGE(WM_THUMB_LBUTTONUP, OnThumbUp)
ON_MESSAGE(WM_THUMB_MOUSEMOVE, OnThumbMove)
END_MESSAGE_MAP()

CSliderBar::CSliderBar(BOOL bHorizontal) : m_bHorizontal(bHorizontal) {}

CSliderBar::~CSliderBar()
{
  // The slider owns the thumb object that OnCreate makes; the pointer may still be null here.
  delete m_pThumb;
}

// The class name passed in is ignored. One class serves both orientations, as OnCreate decides by
// the rectangle: 200 by 20 is horizontal, a square is vertical.
BOOL CSliderBar::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID, CCreateContext*)
{
  RegisterSliderBarClasses();
  if (g_strSliderBarClass.IsEmpty()) return FALSE;
  return CreateEx(0, g_strSliderBarClass, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CSliderBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (Default() == -1) return -1;
  // The track is never drawn over the thumb.
  ModifyStyle(0, WS_CLIPCHILDREN);
  CString text;
  GetWindowText(text);
  const char* s = text;
  // The window text is an optional '*' for ticks, skipped together with the character after it,
  // then minimum, maximum and offset. "*,10,50,5" gives ticks, the range 10 to 50 and the starting
  // position 15.
  m_bTicks = s[0] == '*';
  const char* params = s;
  if (m_bTicks) params = s[1] ? s + 2 : s + 1;
  m_bHorizontal = lpCreateStruct->cx > lpCreateStruct->cy;

  // Loaded only to measure the thumb, which paints its own copy.
  HBITMAP hThumb = LoadProgramBitmap(m_bHorizontal ? IDB_SLIDER_HTHUMB : IDB_SLIDER_VTHUMB);
  SIZE ts = GetBitmapSize(hThumb);
  if (hThumb) DeleteObject(hThumb);
  m_nThumbWidth = ts.cx;
  m_nThumbHeight = ts.cy;
  m_nEndMargin = 5;
  if (!m_bHorizontal) {
    LoadSysColorBitmap(&m_bmpTrack, IDB_SLIDER_VTRACK);
    LoadSysColorBitmap(&m_bmpEnd, IDB_SLIDER_VEND);
  } else if (!m_bTicks) {
    LoadSysColorBitmap(&m_bmpTrack, IDB_SLIDER_HTRACK);
    LoadSysColorBitmap(&m_bmpEnd, IDB_SLIDER_HEND);
  } else {
    LoadSysColorBitmap(&m_bmpTrack, IDB_SLIDER_HTRACK_TICKS);
    LoadSysColorBitmap(&m_bmpEnd, IDB_SLIDER_HEND_TICKS);
    LoadSysColorBitmap(&m_bmpTick, IDB_SLIDER_TICK);
  }
  // The track bitmap fixes the slider's thickness; the length stays as requested. The resize must
  // come before GetThumbRect, which works from the client area.
  SIZE track = GetBitmapSize(m_bmpTrack);
  int cx = lpCreateStruct->cx, cy = lpCreateStruct->cy;
  if (m_bHorizontal && track.cy > 0)
    cy = track.cy;
  else if (!m_bHorizontal && track.cx > 0)
    cx = track.cx;
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (text.GetLength() > 3) {
    int nMin = 0, nMax = 0, nOffset = 0;
    std::sscanf(params, "%d,%d,%d", &nMin, &nMax, &nOffset);
    m_nMin = nMin;
    m_nMax = nMax;
    m_nPos = nOffset;
  }
  m_pThumb = new CSliderThumb;
  m_pThumb->m_bHorizontal = m_bHorizontal;
  RECT rc = GetThumbRect(m_nPos);
  if (text.GetLength() > 3) {
    // Until here m_nPos holds an offset, not a position. The thumb is created at the minimum and
    // SetPos then adds the offset, with notices off so that the parent hears nothing during
    // creation.
    int nOffset = m_nPos;
    m_nPos = m_nMin;
    rc = GetThumbRect(m_nPos);
    m_pThumb->Create(nullptr, "", WS_CHILD, rc, this, 101);
    m_bNotify = FALSE;
    SetPos(nOffset, 0, TRUE);
    m_bNotify = TRUE;
  } else {
    m_pThumb->Create(nullptr, "", WS_CHILD, rc, this, 101);
  }
  m_pThumb->ShowWindow(SW_SHOW);
  return 0;
}

RECT CSliderBar::GetThumbRect(int nPos)
{
  if (nPos == -1) nPos = m_nPos;
  CRect rc;
  GetClientRect(&rc);
  int W = rc.Width(), H = rc.Height();
  int range = m_nMax - m_nMin;
  if (range <= 0) range = 1;
  int m = m_nEndMargin;
  RECT r;
  if (m_bHorizontal) {
    r.top = (H - m_nThumbHeight) / 2;
    // With a width of 200, a margin of 5 and a thumb of 10, the travel is 180; position 25 of 0 to
    // 100 puts the left edge at 5 + 45 = 50. The wide product keeps large ranges from overflowing.
    r.left = m + int((long long)(W - 2 * m - m_nThumbWidth) * (nPos - m_nMin) / range);
  } else {
    r.left = (W - m_nThumbWidth) / 2;
    r.top = m + int((long long)(H - 2 * m - m_nThumbHeight) * (nPos - m_nMin) / range);
  }
  r.right = r.left + m_nThumbWidth;
  r.bottom = r.top + m_nThumbHeight;
  return r;
}

// Mode 0 counts from the minimum, 1 from the current position, 2 back from the maximum, and 3 is
// absolute. In a range of 10 to 50 at position 15, the value 5 gives 15, 20, 45 and, after
// clamping, 10.
int CSliderBar::SetPos(int nValue, UINT nMode, BOOL bForce)
{
  int old = m_nPos;
  int pos = m_nPos;
  switch (nMode) {
    case 0:
      pos = m_nMin + nValue;
      break;
    case 1:
      pos = m_nPos + nValue;
      break;
    case 2:
      pos = m_nMax - nValue;
      break;
    case 3:
      pos = nValue;
      break;
    default:
      break;
  }
  if (pos > m_nMax) pos = m_nMax;
  if (pos < m_nMin) pos = m_nMin;
  m_nPos = pos;
  // An unchanged position neither moves the thumb nor notifies, unless forced: after a range
  // change the same number can lie elsewhere.
  if (pos == old && !bForce) return pos;
  if (m_pThumb && m_pThumb->m_hWnd) {
    RECT rc = GetThumbRect(pos);
    m_pThumb->MoveWindow(&rc, TRUE);
  }
  // The parent is told after m_nPos and the thumb have changed, so a position read in its handler
  // is the new one.
  if (m_bNotify && m_hWnd) {
    CWnd* pParent = GetParent();
    if (pParent)
      pParent->SendMessage(WM_SLIDER_NOTIFY, WPARAM(pos),
                           MAKELPARAM(LOWORD(UINT_PTR(m_hWnd)), GetDlgCtrlID()));
  }
  // The handles are tested again because the parent's handler ran in between. Painting at once
  // keeps a drag smooth, as WM_PAINT would wait for an empty queue.
  if (m_pThumb && m_pThumb->m_hWnd) m_pThumb->UpdateWindow();
  if (m_hWnd) UpdateWindow();
  return pos;
}

// The thumb keeps the size measured in OnCreate, and a call before the thumb exists is ignored.
void CSliderBar::SetThumbBitmap(int nID)
{
  if (m_pThumb) m_pThumb->m_nBitmapId = nID;
}

void CSliderBar::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  int W = rc.Width(), H = rc.Height();
  BlitBitmap(dc, m_bmpTrack, 0, 0);
  // The end piece goes over the track at the far edge, so it must be drawn second.
  SIZE es = GetBitmapSize(m_bmpEnd);
  if (m_bHorizontal)
    BlitBitmap(dc, m_bmpEnd, W - es.cx, 0);
  else
    BlitBitmap(dc, m_bmpEnd, 0, H - es.cy);
  if (m_bTicks && m_bHorizontal && !m_ticks.empty()) {
    int m = m_nEndMargin;
    // Each tick is a fraction of the thumb's travel, shifted by half a thumb to meet its middle:
    // 0.5 at width 200, margin 5 and thumb 10 gives 5 + 90 + 5 = 100.
    for (float f : m_ticks)
      BlitBitmap(dc, m_bmpTick, m + int(float(W - 2 * m - m_nThumbWidth) * f) + m_nThumbWidth / 2, 0);
  }
  if (::GetFocus() == m_hWnd) dc.DrawFocusRect(&rc);
}

UINT CSliderBar::OnGetDlgCode()
{
  // Without this a dialog would use the arrow keys to move the focus.
  return DLGC_WANTARROWS;
}

void CSliderBar::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // As a track bar: Left and Up a step towards the minimum, Right and Down towards the maximum, Page Up
  // and Page Down a page, Home and End the ends.
  switch (nChar) {
    case VK_LEFT:
    case VK_UP:
      SetPos(-1, 1);
      return;
    case VK_RIGHT:
    case VK_DOWN:
      SetPos(1, 1);
      return;
    case VK_PRIOR:
      SetPos(-m_nPageStep, 1);
      return;
    case VK_NEXT:
      SetPos(m_nPageStep, 1);
      return;
    case VK_HOME:
      SetPos(m_nMin, 3);
      return;
    case VK_END:
      SetPos(m_nMax, 3);
      return;
    default:
      Default();
  }
}

void CSliderBar::OnSetFocus(CWnd* pOldWnd)
{
  // OnPaint draws the focus frame only while this window has the focus, so gaining or losing it
  // needs a repaint.
  Invalidate(FALSE);
  Default();
}

void CSliderBar::OnKillFocus(CWnd* pNewWnd)
{
  Invalidate(FALSE);
  Default();
}

void CSliderBar::DragTo(CPoint point)
{
  // The thumb keeps under the point where it was grabbed: its leading edge moves as far as the
  // mouse, and the position is the one whose thumb lies nearest that edge.
  const int c = m_bHorizontal ? point.x : point.y;
  const int nEdge = m_nGrabEdge + (c - m_nGrabAt);
  CRect rc;
  GetClientRect(&rc);
  const int m = m_nEndMargin;
  const int nSpan = (m_bHorizontal ? rc.Width() - m_nThumbWidth : rc.Height() - m_nThumbHeight) - 2 * m;
  const int nRange = m_nMax - m_nMin > 0 ? m_nMax - m_nMin : 1;
  // At the grab point itself the position is kept exactly; working it back from a whole pixel
  // could land on a neighbour when the range exceeds the travel.
  int v = m_nGrabPos - m_nMin;
  // With a travel of 180, a margin of 5 and a range of 0 to 100, an edge dragged to 59 gives 54 *
  // 100 / 180 = 30. SetPos clamps drags past the ends.
  if (nSpan > 0 && c != m_nGrabAt) v = int(std::lround(double(nEdge - m) * nRange / nSpan));
  SetPos(v, 0);
}

void CSliderBar::OnLButtonDown(UINT nFlags, CPoint point)
{
  RECT thumb = GetThumbRect();
  if (m_bHorizontal) {
    if (point.x < thumb.left)
      SetPos(-m_nPageStep, 1);
    else if (point.x >= thumb.right)
      SetPos(m_nPageStep, 1);
  } else {
    if (point.y < thumb.top)
      SetPos(-m_nPageStep, 1);
    else if (point.y >= thumb.bottom)
      SetPos(m_nPageStep, 1);
  }
  Default();
}

void CSliderBar::OnMouseMove(UINT nFlags, CPoint point)
{
  if (m_bDragging) DragTo(point);
  Default();
}

void CSliderBar::OnLButtonUp(UINT nFlags, CPoint point)
{
  if (m_bDragging) {
    // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
    m_bDragging = FALSE;
    ReleaseCapture();
  }
  Default();
}

void CSliderBar::OnCaptureChanged(CWnd* pWnd)
{
  // Losing the capture to another window ends the drag at the position reached.
  if (pWnd != this) m_bDragging = FALSE;
  Default();
}

LRESULT CSliderBar::OnSetPos(WPARAM wParam, LPARAM lParam)
{
  // A position set by message is not reported back, so a parent that sets it gets no notice of its
  // own change.
  m_bNotify = FALSE;
  int pos = SetPos(int(wParam), UINT(lParam));
  m_bNotify = TRUE;
  return pos;
}

LRESULT CSliderBar::OnSetRange(WPARAM wParam, LPARAM lParam)
{
  // The old position is re-applied as an offset from the new minimum; the thumb always moves.
  int p = m_nPos;
  m_nMin = int(wParam);
  m_nMax = int(lParam);
  m_bNotify = FALSE;
  // Position 20 with a new range of 100 to 110 becomes 120 and is clamped to 110.
  int pos = SetPos(p, 0, TRUE);
  m_bNotify = TRUE;
  return pos;
}

LRESULT CSliderBar::OnGetPos(WPARAM, LPARAM)
{
  return m_nPos;
}

LRESULT CSliderBar::OnGetRange(WPARAM, LPARAM)
{
  // Each limit is cut to 16 bits, the minimum in the low word; a negative one must be read back as
  // a signed short.
  return LRESULT(DWORD(MAKELONG(WORD(m_nMin), WORD(m_nMax))));
}

LRESULT CSliderBar::OnSetAux(WPARAM wParam, LPARAM lParam)
{
  const float* p = (const float*)lParam;
  int n = int(wParam);
  m_ticks.clear();
  // The values are copied, so the caller's array need only last for the call; a null pointer or a
  // count of 0 leaves no ticks.
  if (p && n > 0) m_ticks.assign(p, p + n);
  return 0;
}

LRESULT CSliderBar::OnThumbDown(WPARAM, LPARAM lParam)
{
  CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  if (m_pThumb) m_pThumb->MapWindowPoints(this, &pt, 1);
  const RECT thumb = GetThumbRect();
  m_nGrabAt = m_bHorizontal ? pt.x : pt.y;
  m_nGrabEdge = m_bHorizontal ? thumb.left : thumb.top;
  m_nGrabPos = m_nPos;
  // With the capture on the slider, later moves and the release reach it directly, even outside
  // its window.
  SetCapture();
  m_bDragging = TRUE;
  return 0;
}

LRESULT CSliderBar::OnThumbUp(WPARAM wParam, LPARAM lParam)
{
  // The point is a dummy, as OnLButtonUp does not use it.
  OnLButtonUp(UINT(wParam), CPoint(0, 0));
  return 0;
}

LRESULT CSliderBar::OnThumbMove(WPARAM, LPARAM lParam)
{
  if (m_bDragging && m_pThumb) {
    // Thumb coordinates to the slider's.
    CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
    m_pThumb->MapWindowPoints(this, &pt, 1);
    DragTo(pt);
  }
  return 0;
}
