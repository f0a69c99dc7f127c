// CProgressAnimationWnd: the full-screen animation over a timed progress dialog. SetPercent does the
// waiting timer ticks and reads the user's input: 0 go on, 1 cancel (Esc, or the program quits), -1
// ended (click, other key).
#pragma once

#include "platform/afxwin/Wnd.h"
#include "ui/LogoWnd.h"

class CProgressAnimationWnd : public CWnd {
 public:
  CProgressAnimationWnd(CWnd* pOwner, UINT nInterval);
  ~CProgressAnimationWnd() override;

  int SetPercent(int nPercent);
  RECT PieBox() const { return m_pie; }
  int Shown() const { return m_nShown; }
  CLogoWnd* Logo() const { return m_pLogo; }

 protected:
  void DrawPie(int nPercent);
  void Tick();
  void MoveLogo();
  void PlaceSprite(int i, bool bAnywhere);
  void DrawSprite(int i, int nBitmap, int nBrush, DWORD rop);
  bool InPieZone(int x, int y) const;
  CBitmap m_bitmaps[11];
  CBrush m_brushes[12];
  POINT m_sprites[128] = {};
  int m_slotSprite[8] = {};
  int m_slotPeriod[8] = {};
  int m_slotTicks[8] = {};
  int m_slotFrame[8] = {};
  CLogoWnd* m_pLogo = nullptr;
  POINT m_logoPos = {0, 0};
  POINT m_velocity = {1, 1};
  int m_cx = 0;
  int m_cy = 0;
  RECT m_pie = {0, 0, 0, 0};
  UINT_PTR m_nTimer = 0;
  int m_nShown = -1;
  BOOL m_bScreenSaverWasActive = FALSE;  // the desktop's screen saver before the animation
};
