// CLogoWnd: the program's logo bitmap in a small popup that the finished animation bounces around.
#pragma once

#include "platform/afxwin/GdiObject.h"
#include "platform/afxwin/Wnd.h"

class CLogoWnd : public CWnd {
 public:
  CLogoWnd(CWnd* pOwner, int x, int y);
  ~CLogoWnd() override;
  SIZE Size() const { return m_size; }

 protected:
  afx_msg void OnPaint();
  CBitmap m_bitmap;
  SIZE m_size = {0, 0};
  DECLARE_MESSAGE_MAP()
};
