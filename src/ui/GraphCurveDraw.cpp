// Drawing of the curve record, apart from its data so that tools that only build curves need no GDI.
#include <algorithm>

#include "platform/afxwin/Dc.h"
#include "ui/GraphCurve.h"
#include "ui/SysColorBitmap.h"
#include "ui/TransparentBitmap.h"

// Reduces the points to one vertical span per pixel column before drawing, so the number of
// drawing calls depends on the width in pixels and not on the number of points.
void CGraphCurve::Draw(CDC* pDC)
{
  const int n = m_nCount;
  if (n <= 0) return;
  CPen pen(PS_SOLID, 1, m_crColor);
  CPen* pOldPen = pDC->SelectObject(&pen);
  // The flag must still be FALSE in this loop, since IndexToPoint would otherwise return the old
  // cached points. It is set at the end of the function.
  if (!m_bScreenValid) {
    m_points.resize(size_t(n));
    for (int i = 0; i < n; i++) m_points[size_t(i)] = IndexToPoint(i);
  }
  std::vector<int> markers;
  size_t hp = 0;
  for (int i = 0; i < n; i++) {
    while (hp < m_handles.size() && m_handles[hp].first < i) hp++;
    if (hp < m_handles.size() && m_handles[hp].first == i) {
      markers.push_back(i);
      hp++;
    }
  }
  const int firstCol = m_points[0].x, lastCol = m_points[size_t(n - 1)].x;
  if (lastCol >= firstCol) {
    struct Col {
      int top = 0, bottom = 0;
      bool has = false;
    };
    std::vector<Col> cols(size_t(lastCol - firstCol + 1));
    int prevCol = firstCol;
    cols[0] = Col{m_points[0].y, m_points[0].y, true};
    for (int i = 1; i < n; i++) {
      const POINT& p = m_points[size_t(i)];
      if (p.x < firstCol || p.x > lastCol) continue;
      if (p.x == prevCol) {
        Col& c = cols[size_t(p.x - firstCol)];
        c.top = std::min(c.top, int(p.y));
        c.bottom = std::max(c.bottom, int(p.y));
      } else {
        // Columns skipped between two points take the height of the later one. After a point at x
        // 10, one at x 13 with y 40 fills columns 11 to 13 with 40.
        for (int cc = prevCol + 1; cc <= p.x; cc++) cols[size_t(cc - firstCol)] = Col{p.y, p.y, true};
        prevCol = p.x;
      }
    }
    for (int x = firstCol; x < lastCol; x++) {
      const Col& c = cols[size_t(x - firstCol)];
      if (!c.has) continue;
      // LineTo leaves out its end pixel and a span of one pixel gets no line, so the top is set
      // separately.
      pDC->SetPixel(x, c.top, m_crColor);
      if (c.top != c.bottom) {
        pDC->MoveTo(x, c.top);
        pDC->LineTo(x, c.bottom);
      }
      if (x + 1 != lastCol) {
        const Col& d = cols[size_t(x + 1 - firstCol)];
        // Joins neighbouring columns, rising or falling, so that steep stretches show no gaps.
        if (c.top < d.bottom) {
          pDC->MoveTo(x, c.top);
          pDC->LineTo(x + 1, d.bottom);
        } else if (c.bottom > d.top) {
          pDC->MoveTo(x, c.bottom);
          pDC->LineTo(x + 1, d.top);
        }
      }
    }
  }
  // Markers come last so that they lie over the curve, centred on their points.
  if (!markers.empty()) {
    HBITMAP hImage = LoadProgramBitmap(357), hMask = LoadProgramBitmap(358);
    SIZE s = GetBitmapSize(hImage);
    if (hImage && hMask)
      for (int i : markers) {
        POINT p = m_points[size_t(i)];
        DrawTransparentBitmap(*pDC, p.x - s.cx / 2, p.y - s.cy / 2, s.cx, s.cy, hImage, 0, 0, hMask, 0, 0);
      }
    if (hImage) DeleteObject(hImage);
    if (hMask) DeleteObject(hMask);
  }
  // The pen must be out of the device context before its destructor deletes it.
  pDC->SelectObject(pOldPen);
  m_bScreenValid = TRUE;
}
