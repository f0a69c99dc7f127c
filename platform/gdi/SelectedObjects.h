// Scoped selection of GDI objects: the objects selected through it stay in the device context until
// the end of the scope, and the pen, brush, font and bitmap they replaced are selected back then,
// so a drawing helper leaves the context as it found it.
#pragma once

#include "platform/gdi/Gdi.h"

class CSelectedObjects {
 public:
  explicit CSelectedObjects(HDC hdc) : m_hdc(hdc) {}
  ~CSelectedObjects() { Restore(); }
  CSelectedObjects(const CSelectedObjects&) = delete;
  CSelectedObjects& operator=(const CSelectedObjects&) = delete;

  // Selects the object; the first object of each kind it replaces is kept for Restore.
  HGDIOBJ Select(HGDIOBJ hObject)
  {
    HGDIOBJ hOld = ::SelectObject(m_hdc, hObject);
    int nKind = KindOf(hObject);
    if (nKind >= 0 && !m_old[nKind] && hOld && hOld != HGDI_ERROR) m_old[nKind] = hOld;
    return hOld;
  }
  // Selects back the objects replaced so far, the last kind first.
  void Restore()
  {
    for (int i = kKinds - 1; i >= 0; --i)
      if (m_old[i]) ::SelectObject(m_hdc, m_old[i]);
    for (HGDIOBJ& h : m_old) h = nullptr;
  }

 private:
  enum { kKinds = 4 };
  static int KindOf(HGDIOBJ h)
  {
    switch (::GetObjectType(h)) {
      case OBJ_PEN:
        return 0;
      case OBJ_BRUSH:
        return 1;
      case OBJ_FONT:
        return 2;
      case OBJ_BITMAP:
        return 3;
      default:
        return -1;
    }
  }

  HDC m_hdc;
  HGDIOBJ m_old[kKinds] = {};
};
