/*
 * Fills the screen with black while a long run works, showing a blue pie for the percentage and a
 * field of changing sprites. The caller's calls to SetPercent drive it: each takes at most one of
 * the window's own timer messages, lets Tick advance the sprites and the logo, and then reads the
 * input. It returns 0 to go on, 1 for Esc or a quit request, and -1 for another key or a left
 * press. The constructor hides the pointer and holds back the desktop's screen saver; the
 * destructor undoes both, so the object has to be destroyed when the run ends.
 */
#include "ui/ProgressAnimationWnd.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/afxwin/Dc.h"
#include "platform/afxwin/GdiObject.h"
#include "ui/MessagePump.h"

CProgressAnimationWnd::CProgressAnimationWnd(CWnd* pOwner, UINT nInterval)
{
  HDC hdc = ::GetDC(nullptr);
  m_cx = ::GetDeviceCaps(hdc, HORZRES);
  m_cy = ::GetDeviceCaps(hdc, VERTRES);
  ::ReleaseDC(nullptr, hdc);
  // Left is made even and right odd: a screen width of 1000 gives 474 and 525.
  m_pie.left = int(m_cx * 0.475) & ~1;
  m_pie.right = (m_pie.left + int(m_cx * 0.05)) | 1;
  m_pie.top = int(m_cy * 0.47);
  m_pie.bottom = m_pie.top + int(m_cy * 0.06);

  LPCSTR cls = AfxRegisterWndClass(0, nullptr, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, m_cx, m_cy, pOwner ? pOwner->m_hWnd : nullptr, nullptr);
  if (m_hWnd) {
    SetFocus();
    for (UINT_PTR id = 1; id < 1000 && !m_nTimer; ++id)
      if (SetTimer(id, nInterval)) m_nTimer = id;
  }
  for (int i = 0; i < 11; ++i) m_bitmaps[i].LoadBitmap(171 + i);
  const COLORREF colours[12] = {RGB(255, 0, 0),   RGB(255, 0, 0),     RGB(255, 0, 0),     RGB(0, 128, 0),
                                RGB(0, 255, 0),   RGB(0, 255, 0),     RGB(0, 0, 255),     RGB(0, 255, 255),
                                RGB(0, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 0)};
  for (int i = 0; i < 12; ++i) m_brushes[i].CreateSolidBrush(colours[i]);
  srand(unsigned(time(nullptr)));
  if (m_hWnd && m_cx > 16 && m_cy > 20)
    for (int i = 0; i < 128; ++i) {
      do {
        m_sprites[i] = {rand() % (m_cx - 16), rand() % (m_cy - 20)};
      } while (InPieZone(m_sprites[i].x, m_sprites[i].y) || (m_sprites[i].x == 0 && m_sprites[i].y == 0));
      DrawSprite(i, 10, 0, MERGECOPY);
    }
  // A negative frame is a wait and rises by two per step in Tick: -4 goes to -2, then to 0, and
  // frame 1 is drawn next.
  const int starts[8] = {-1, -1, -1, -1, -10, -4, -5, -3};
  for (int k = 0; k < 8; ++k) {
    m_slotSprite[k] = k;
    m_slotPeriod[k] = k % 4 + 1;
    m_slotFrame[k] = starts[k];
  }
  // The animation is the screen saver while it runs; the desktop's own waits.
  if (!::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &m_bScreenSaverWasActive, 0))
    m_bScreenSaverWasActive = FALSE;
  ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
  // ShowCursor keeps a count, and the pointer is hidden only while it is below zero.
  while (::ShowCursor(FALSE) >= 0) {
  }
  PumpMessages();
}

CProgressAnimationWnd::~CProgressAnimationWnd()
{
  if (m_hWnd && m_nTimer) KillTimer(m_nTimer);
  if (m_bScreenSaverWasActive) ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);
  delete m_pLogo;
  while (::ShowCursor(TRUE) < 0) {
  }
  if (m_hWnd) DestroyWindow();
}

void CProgressAnimationWnd::DrawPie(int p)
{
  CClientDC dc(this);
  if (p == 101) {
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(BLACK_BRUSH);
    dc.Ellipse(&m_pie);
    return;
  }
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush brush(RGB(0, 0, 255));
  CPen* pOldPen = dc.SelectObject(&pen);
  CBrush* pOldBrush = dc.SelectObject(&brush);
  int cx = (m_pie.left + m_pie.right) / 2;
  int cy = (m_pie.top + m_pie.bottom) / 2;
  // The angle runs clockwise from the top, while Pie draws counterclockwise from the first point
  // to the second. At 25, a is 1.57 and the first point lies right of the centre, so the top right
  // quarter is filled.
  double a = p * 6.28 / 100;
  ::Pie(dc.m_hDC, m_pie.left, m_pie.top, m_pie.right, m_pie.bottom, cx + int(30 * sin(a)),
        cy - int(30 * cos(a)), cx, m_pie.top);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Ellipse(&m_pie);
  dc.SelectObject(pOldPen);
  dc.SelectObject(pOldBrush);
}

bool CProgressAnimationWnd::InPieZone(int x, int y) const
{
  // The margins are a sprite's width and height, as x and y are its top left corner.
  return x >= m_pie.left - 16 && x < m_pie.right && y >= m_pie.top - 20 && y < m_pie.bottom;
}

void CProgressAnimationWnd::DrawSprite(int i, int nBitmap, int nBrush, DWORD rop)
{
  if (!m_hWnd) return;
  CClientDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* pOldBmp = mem.SelectObject(&m_bitmaps[nBitmap]);
  // The brushes form four groups of three: sprite 6 with nBrush 1 takes entry 7. MERGECOPY ANDs
  // the bitmap with that brush, so white pixels take its colour and black ones stay black.
  CBrush* pOldBrush = dc.SelectObject(&m_brushes[(i % 4) * 3 + nBrush]);
  dc.BitBlt(m_sprites[i].x, m_sprites[i].y, 16, 20, &mem, 0, 0, rop);
  dc.SelectObject(pOldBrush);
  mem.SelectObject(pOldBmp);
}

void CProgressAnimationWnd::Tick()
{
  if (m_pLogo && m_pLogo->m_hWnd) MoveLogo();
  for (int k = 0; k < 8; ++k) {
    if (++m_slotTicks[k] <= m_slotPeriod[k]) continue;
    m_slotTicks[k] = 0;
    int frame = ++m_slotFrame[k];
    if (frame > 26) {
      int s;
      bool held;
      // Eight slots cannot hold all 128 sprites, so the search ends, and no sprite gets into two
      // slots.
      do {
        s = rand() % 128;
        held = false;
        for (int j = 0; j < 8; ++j) held = held || m_slotSprite[j] == s;
      } while (held);
      m_slotSprite[k] = s;
      m_slotFrame[k] = -1;
      POINT& pt = m_sprites[s];
      do {
        pt = {rand() % m_cx - 16, rand() % m_cy - 20};
      } while (InPieZone(pt.x, pt.y) || (pt.x >= -16 && pt.x <= 0 && pt.y >= -20 && pt.y <= 0));
      DrawSprite(s, 10, 0, MERGECOPY);
    } else if (frame < 0) {
      ++m_slotFrame[k];
    } else {
      // Frames 0 to 10 run through bitmaps 10 down to 0, 11 to 14 hold bitmap 0, 15 to 25 run back
      // up, and 26 blacks the sprite out. Frame 20 gives bitmap 5 and so brush 1.
      int bmp = frame <= 10 ? 10 - frame : (frame <= 14 ? 0 : (frame <= 25 ? frame - 15 : 10));
      int brush = (bmp >= 3 && bmp <= 6) ? 1 : (bmp <= 2 ? 2 : 0);
      DrawSprite(m_slotSprite[k], bmp, brush, frame == 26 ? BLACKNESS : MERGECOPY);
    }
  }
}

void CProgressAnimationWnd::MoveLogo()
{
  SIZE size = m_pLogo->Size();
  int x = m_logoPos.x + m_velocity.x;
  // At an edge only the direction turns; the position on this axis waits for the next tick.
  if (x + size.cx >= m_cx || x <= 0)
    m_velocity.x = -m_velocity.x;
  else
    m_logoPos.x = x;
  int y = m_logoPos.y + m_velocity.y;
  if (y + size.cy >= m_cy || y <= 0)
    m_velocity.y = -m_velocity.y;
  else
    m_logoPos.y = y;
  m_pLogo->SetWindowPos(nullptr, m_logoPos.x, m_logoPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CProgressAnimationWnd::SetPercent(int p)
{
  if (p == 101 && !m_pLogo && m_hWnd) {
    m_logoPos = {m_cx / 2 - 14, m_cy / 2 - 14};
    m_velocity = {1, 1};
    m_pLogo = new CLogoWnd(this, m_logoPos.x, m_logoPos.y);
    KillTimer(m_nTimer);
    m_nTimer = 0;
    for (UINT_PTR id = 260; id < 1260 && !m_nTimer; ++id)
      if (SetTimer(id, 100)) m_nTimer = id;
  }
  // At 0 both lines of the pie would point straight up, and Pie would fill the whole ellipse.
  if (p == 0) p = 1;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    // The quit request passes every filter; it stays for the program's loop and cancels the run.
    if (msg.message == WM_QUIT) {
      RepostQuit(msg);
      return 1;
    }
    if (msg.hwnd != m_hWnd || msg.wParam != m_nTimer) continue;
    DispatchMessageA(&msg);
    Tick();
    if (p != m_nShown) {
      m_nShown = p;
      DrawPie(p);
    }
    // One step per call keeps the pace to the timer, however often the caller reports.
    break;
  }
  if (m_pLogo && m_pLogo->m_hWnd)
    while (PeekMessageA(&msg, m_pLogo->m_hWnd, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      RepostQuit(msg);
      return 1;
    }
    if (msg.message == WM_PAINT)
      DispatchMessageA(&msg);
    else if (msg.message == WM_LBUTTONDOWN)
      return -1;
    else if (msg.message == WM_KEYDOWN)
      return msg.wParam == VK_ESCAPE ? 1 : -1;
  }
  return 0;
}
