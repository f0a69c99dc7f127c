/*
 * Draws a grid of heights as a surface in perspective, with hidden lines removed. SetGridSize and
 * SetPoint fill the grid, Recalculate projects it and fits it to the window, and Draw then runs
 * through the rows from row 0, testing pixels against what earlier rows have covered. OnPaint lets
 * Draw write into a memory bitmap and copies that to the window. New heights show after another
 * Recalculate, while marks and the display mode need just a repaint.
 */
#include "tools/3DGraphCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const double kPiApprox = 3.1415;

// COLORREF keeps red in the low byte, a 32-bit DIB pixel keeps blue there: pure red 0x0000FF
// becomes 0xFF0000.
DWORD ToPixel(COLORREF c)
{
  return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | DWORD(GetBValue(c));
}
}  // namespace

BEGIN_MESSAGE_MAP(C3DGraphCtrl, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void C3DGraphCtrl::RotatePoint(CPoint3& p, double ax, double ay, double az)
{
  // The turns follow in the order x, y, z, each working on the result of the one before, so
  // swapping them changes the outcome. Both new coordinates are computed before either is stored
  // because each needs both old ones. A quarter turn about x takes (0, 1, 0) to (0, 0, 1).
  if (ax != 0) {
    const double c = std::cos(ax), s = std::sin(ax);
    const double y = p.y * c - p.z * s, z = p.z * c + p.y * s;
    p.y = y;
    p.z = z;
  }
  if (ay != 0) {
    const double c = std::cos(ay), s = std::sin(ay);
    const double x = p.z * s + p.x * c, z = p.z * c - p.x * s;
    p.x = x;
    p.z = z;
  }
  if (az != 0) {
    const double c = std::cos(az), s = std::sin(az);
    const double x = p.x * c - p.y * s, y = p.y * c + p.x * s;
    p.x = x;
    p.y = y;
  }
}

// Starts from an empty grid and sets the dimensions last, so after a failure the grid is 0 by 0
// and SetPoint and GetHeight reject every index. Clearing m_bCalculated keeps Draw idle until
// Recalculate has run; clearing the coverage lets that call size it to the current window.
BOOL C3DGraphCtrl::SetGridSize(int nRows, int nColumns)
{
  m_heights.clear();
  m_screen.clear();
  m_axisStart.clear();
  m_axisEnd.clear();
  m_coverage.clear();
  m_nRows = m_nColumns = 0;
  m_bCalculated = FALSE;
  if (nRows < 1 || nColumns < 1) return FALSE;
  try {
    const size_t n = size_t(nRows) * size_t(nColumns);
    m_heights.assign(n, 0.0);
    m_screen.assign(n, CScreenPoint{0, 0});
    m_axisStart.assign(size_t(nRows), CScreenPoint{0, 0});
    m_axisEnd.assign(size_t(nRows), CScreenPoint{0, 0});
  } catch (const std::bad_alloc&) {
    m_heights.clear();
    m_screen.clear();
    m_axisStart.clear();
    m_axisEnd.clear();
    return FALSE;
  }
  m_nRows = nRows;
  m_nColumns = nColumns;
  return TRUE;
}

void C3DGraphCtrl::SetPoint(int nRow, int nColumn, double dHeight)
{
  if (nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns) return;
  // Row by row: with 4 columns, row 2, column 1 is element 9.
  m_heights[size_t(nRow) * size_t(m_nColumns) + size_t(nColumn)] = dHeight;
}

double C3DGraphCtrl::GetHeight(int nRow, int nColumn) const
{
  if (nRow < 0 || nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns) return 0.0;
  return m_heights[size_t(nRow) * size_t(m_nColumns) + size_t(nColumn)];
}

// Uses the sines and cosines that Recalculate stores, so it must not run before them. After the
// turns y is the depth: with D = 3000, x = 300 stays 300 at depth 0 but shrinks to 250 at depth
// 600, as 300 * 3000 / 3600. Results are cut to whole units.
void C3DGraphCtrl::Project(const CPoint3& world, double& u, double& w) const
{
  CPoint3 p = world;
  // About z by the azimuth, then about x by the elevation.
  const double x = p.x * m_cosA - p.y * m_sinA, y = p.y * m_cosA + p.x * m_sinA;
  p.x = x;
  p.y = y;
  const double y2 = p.y * m_cosE - p.z * m_sinE, z2 = p.z * m_cosE + p.y * m_sinE;
  p.y = y2;
  p.z = z2;
  const double D = m_dDistance * 1000.0;
  u = std::trunc(p.x * D / (D + p.y));
  w = std::trunc(p.z * D / (D + p.y));
}

// Subtracting mirrors both axes: a larger u lies further left, a larger w higher up. Scale and
// offsets are those of the last Recalculate.
C3DGraphCtrl::CScreenPoint C3DGraphCtrl::Fit(double u, double w) const
{
  return {int(m_X0 - (u + m_offU) * m_dSize / m_dSpan), int(m_Y0 - (w + m_offW) * m_dSize / m_dSpan)};
}

C3DGraphCtrl::CScreenPoint C3DGraphCtrl::BasePoint(int r, int c) const
{
  double u, w;
  // The point below a cell at height 0. Columns spread from -500 in steps of 1000 / m_nColumns, so
  // 4 columns lie at -500, -250, 0 and 250; rows do the same.
  Project({double(c) * 1000.0 / m_nColumns - 500.0, double(r) * 1000.0 / m_nRows - 500.0, 0.0}, u, w);
  return Fit(u, w);
}

void C3DGraphCtrl::Recalculate(BOOL bErase)
{
  if (m_nRows < 1 || m_nColumns < 1) return;
  const double e = m_dElevation * kPiApprox / 180.0, a = m_dAzimuth * -kPiApprox / 180.0;
  m_sinE = e != 0 ? std::sin(e) : 0.0;
  m_cosE = e != 0 ? std::cos(e) : 1.0;
  m_sinA = a != 0 ? std::sin(a) : 0.0;
  m_cosA = a != 0 ? std::cos(a) : 1.0;
  const size_t n = size_t(m_nRows) * size_t(m_nColumns);
  std::vector<double> U(n), W(n), AU(size_t(m_nRows) * 2), AW(size_t(m_nRows) * 2);
  double minU = 1e300, maxU = -1e300, minW = 1e300, maxW = -1e300;
  auto extend = [&](double u, double w) {
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minW = std::min(minW, w);
    maxW = std::max(maxW, w);
  };
  for (int r = 0; r < m_nRows; ++r) {
    const double y = double(r) * 1000.0 / m_nRows - 500.0;
    for (int c = 0; c < m_nColumns; ++c) {
      const size_t i = size_t(r) * size_t(m_nColumns) + size_t(c);
      Project({double(c) * 1000.0 / m_nColumns - 500.0, y, m_heights[i]}, U[i], W[i]);
      extend(U[i], W[i]);
    }
    // The row's two ends at height 0 count towards the extent too, so the base lines also fit the
    // window.
    for (int k = 0; k < 2; ++k) {
      const int c = k ? m_nColumns - 1 : 0;
      const size_t i = size_t(r) * 2 + size_t(k);
      Project({double(c) * 1000.0 / m_nColumns - 500.0, y, 0.0}, AU[i], AW[i]);
      extend(AU[i], AW[i]);
    }
  }
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  CRect inner = client;
  inner.DeflateRect(10, 10);
  // At least 1, since a missing or tiny window becomes negative once the margins are taken off.
  const int Wd = std::max(1, inner.Width()), Ht = std::max(1, inner.Height());
  const double du = maxU - minU, dw = maxW - minW;
  // One scale serves both axes, so proportions hold, and the tighter axis sets it. For an inner
  // area of 200 by 100 and extents of 1000 by 300, 1000 / 200 = 5 exceeds 300 / 100 = 3: the width
  // decides, at 0.2 pixels a unit, and the height takes 60 pixels.
  if (du / Wd > dw / Ht) {
    m_dSpan = du;
    m_dSize = Wd;
  } else {
    m_dSpan = dw;
    m_dSize = Ht;
  }
  // Points that all coincide, as in a single cell of height 0, give a span of 0, by which Fit
  // would divide.
  if (!(m_dSpan > 0)) m_dSpan = 1;
  // The origin is the right and bottom edge of a centred square of m_dSize. In a client area of
  // 220 by 120 with the height deciding, the size is 100 and m_X0 is 210 - 50 = 160, so the square
  // runs from 60 to 160.
  m_X0 = inner.right - (Wd - int(m_dSize)) / 2 - inner.left + 10;
  m_Y0 = inner.bottom - (Ht - int(m_dSize)) / 2 - inner.top + 10;
  // Shifts the smallest value to 0, then centres the shorter extent within the span.
  m_offU = std::trunc((m_dSpan - du) / 2) - minU;
  m_offW = std::trunc((m_dSpan - dw) / 2) - minW;
  for (size_t i = 0; i < n; ++i) m_screen[i] = Fit(U[i], W[i]);
  // The axis points in integers.
  const long span = std::max(1L, long(m_dSpan)), size = long(m_dSize);
  for (int r = 0; r < m_nRows; ++r)
    for (int k = 0; k < 2; ++k) {
      const size_t i = size_t(r) * 2 + size_t(k);
      CScreenPoint p = {int(long(m_X0) - (long(AU[i]) + long(m_offU)) * size / span),
                        int(long(m_Y0) - (long(AW[i]) + long(m_offW)) * size / span)};
      (k ? m_axisEnd : m_axisStart)[size_t(r)] = p;
    }
  if (m_coverage.empty() && client.Width() > 0) m_coverage.resize(size_t(client.Width()));
  m_bCalculated = TRUE;
  if (m_hWnd) InvalidateRect(nullptr, bErase);
}

// One list for each pixel column. Null means outside the table, which DrawLine and Marker treat as
// hidden.
CIntervalList* C3DGraphCtrl::Coverage(int x)
{
  return x >= 0 && size_t(x) < m_coverage.size() ? &m_coverage[size_t(x)] : nullptr;
}

void C3DGraphCtrl::Plot(int x, int y, COLORREF c)
{
  if (m_pPrinter) return;
  if (m_pBits && x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight)
    m_pBits[size_t(y) * size_t(m_nWidth) + size_t(x)] = ToPixel(c);
}

// Steps pixel by pixel along the longer axis and moves on the shorter one when err overflows. From
// (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2). With bTest, hidden pixels
// are skipped; with bRecord, the visible ones are noted for EnterRecords.
void C3DGraphCtrl::DrawLine(CScreenPoint a, CScreenPoint b, BOOL bTest, COLORREF c, BOOL bRecord)
{
  // Taken before the swap below, which loses the direction: a line running left is recorded as
  // covered, others as open.
  const int sign = b.x >= a.x ? 1 : -1;
  const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  const bool bAlongX = dx >= dy;
  // Start at the end with the smaller coordinate on the longer axis.
  if (bAlongX ? a.x > b.x : a.y > b.y) std::swap(a, b);
  const int nLong = bAlongX ? dx : dy, nShort = bAlongX ? dy : dx;
  const int step = bAlongX ? (b.y >= a.y ? 1 : -1) : (b.x >= a.x ? 1 : -1);
  int err = nLong / 2;
  int x = a.x, y = a.y;
  // On the screen the pixels go into the buffer; only a printer needs a pen.
  CPen pen;
  CPen* pOld = nullptr;
  if (m_pPrinter && pen.CreatePen(PS_SOLID, 1, c)) pOld = m_pPrinter->SelectObject(&pen);
  BOOL bRun = FALSE;
  for (int i = 0; i <= nLong; ++i) {
    BOOL bVisible = TRUE;
    if (bTest) {
      const CIntervalList* pCov = Coverage(x);
      // 1000 - y turns the screen's downward y round, so larger values lie higher: y = 120 is
      // tested as 880. EnterRecords must use the same conversion.
      bVisible = pCov && pCov->IsVisible(1000 - y);
    }
    if (bVisible) {
      if (m_pPrinter) {
        const int px = int(x * m_dPrintScale + m_nPrintOffsetX),
                  py = int(y * m_dPrintScale + m_nPrintOffsetY);
        // LineTo leaves out its end point, so the first pixel of each visible run is set on its
        // own; a run of one pixel would otherwise not print.
        if (!bRun) {
          m_pPrinter->SetPixel(px, py, c);
          m_pPrinter->MoveTo(px, py);
        } else {
          m_pPrinter->LineTo(px, py);
        }
      } else {
        Plot(x, y, c);
      }
      if (bRecord) m_records.push_back({x, y, sign < 0});
    }
    bRun = bVisible;
    if (bAlongX) {
      ++x;
    } else {
      ++y;
    }
    err += nShort;
    if (err >= nLong && nLong > 0) {
      err -= nLong;
      if (bAlongX)
        y += step;
      else
        x += step;
    }
  }
  if (pOld) m_pPrinter->SelectObject(pOld);
}

void C3DGraphCtrl::Marker(CScreenPoint p, BOOL bTest)
{
  // Just the centre is tested, so the 3 by 3 block is drawn whole or not at all.
  if (bTest) {
    const CIntervalList* pCov = Coverage(p.x);
    if (!pCov || !pCov->IsVisible(1000 - p.y)) return;
  }
  if (m_pPrinter) {
    const int x0 = int((p.x - 1) * m_dPrintScale + m_nPrintOffsetX),
              y0 = int((p.y - 1) * m_dPrintScale + m_nPrintOffsetY);
    // Plus 2 because FillRect leaves out the right and bottom edges. At scale 4 without offset, x
    // = 10 fills 36 up to 48, three scaled pixels.
    const int x1 = int((p.x + 2) * m_dPrintScale + m_nPrintOffsetX),
              y1 = int((p.y + 2) * m_dPrintScale + m_nPrintOffsetY);
    CBrush green(kGreen);
    CRect rc(x0, y0, x1, y1);
    m_pPrinter->FillRect(&rc, &green);
    return;
  }
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) Plot(p.x + dx, p.y + dy, kGreen);
}

// Runs once a row is finished. Entering pixels while the row is still being drawn would let its
// own segments hide one another.
void C3DGraphCtrl::EnterRecords()
{
  for (const CRecord& rec : m_records)
    if (CIntervalList* pCov = Coverage(rec.x)) {
      if (rec.bCovered)
        pCov->InsertCovered(1000 - rec.y);
      else
        pCov->InsertOpen(1000 - rec.y);
    }
  m_records.clear();
}

// Draws one row and then adds it to the coverage. In frequency mode with a cut column, the surface
// is shown on one side of the cut and a flat base line on the other; otherwise the whole row is
// drawn, with its markers.
void C3DGraphCtrl::DrawRow(int r, BOOL bMarked, BOOL bCutAway)
{
  const COLORREF row = bMarked ? kYellow : m_pPrinter ? kBlack : kWhite;
  const int C = m_nColumns;
  // -1 stands for no column; one past the end becomes the last.
  const int cut = std::clamp(m_nCutColumn, -1, C - 1);
  const int marker = std::clamp(m_nMarkerColumn, -1, C - 1);
  const BOOL bFreq = m_nMode == MODE_FREQUENCY && cut >= 0;
  const int reference = m_nMode == MODE_TIME ? m_nMarkedRow : 0;
  m_records.clear();
  if (bFreq && r < m_nRows - 1) {
    const size_t nBefore = m_records.size();
    DrawLine(Cell(r, cut), Cell(r + 1, cut), FALSE, kGreen, TRUE);
    // This link to the next row counts as covered whichever way it runs, overriding the direction
    // DrawLine noted.
    for (size_t i = nBefore; i < m_records.size(); ++i) m_records[i].bCovered = true;
  }
  // Such a row shrinks to its base line, drawn without recording, so it hides nothing behind it.
  if (bCutAway) {
    DrawLine(m_axisStart[size_t(r)], m_axisEnd[size_t(r)], FALSE, row, FALSE);
    EnterRecords();
    return;
  }
  auto segmentEnd = [&](int c) {
    if (bFreq) return;
    if (r == reference && c == marker) Marker(Cell(r, c), TRUE);
    // Row 0 has no row before it to link to. The link is tested against earlier rows alone, as
    // this row's pixels are not entered yet.
    if (r != reference && c == cut && cut >= 0 && r > 0) {
      if (m_nMarking == 0)
        DrawLine(Cell(r, c), Cell(r - 1, c), TRUE, kGreen, FALSE);
      else
        Marker(Cell(r, c), TRUE);
    }
  };
  // The azimuth picks the side that stays: above 0 the columns up to the cut, otherwise those from
  // the cut on. Both branches draw from the row's start to its end, because the direction decides
  // how pixels are recorded.
  if (!bFreq || m_dAzimuth > 0) {
    const int last = bFreq ? cut : C - 1;
    CScreenPoint prev = m_axisStart[size_t(r)];
    for (int c = 0; c <= last; ++c) {
      DrawLine(prev, Cell(r, c), TRUE, row, TRUE);
      segmentEnd(c);
      prev = Cell(r, c);
    }
    if (!bFreq) {
      DrawLine(prev, m_axisEnd[size_t(r)], TRUE, row, TRUE);
    } else {
      const CScreenPoint base = BasePoint(r, cut);
      DrawLine(Cell(r, cut), base, FALSE, kGreen, TRUE);
      DrawLine(base, m_axisEnd[size_t(r)], FALSE, row, TRUE);
    }
  } else {
    // At column 0 the stored axis point is used, as Fit may round the same spot differently: 160 -
    // 12.5 gives 147 there but 160 - 12 = 148 in the integer form.
    const CScreenPoint base = cut == 0 ? m_axisStart[size_t(r)] : BasePoint(r, cut);
    DrawLine(m_axisStart[size_t(r)], base, FALSE, row, TRUE);
    DrawLine(base, Cell(r, cut), FALSE, kGreen, TRUE);
    CScreenPoint prev = Cell(r, cut);
    for (int c = cut + 1; c < C; ++c) {
      DrawLine(prev, Cell(r, c), TRUE, row, TRUE);
      prev = Cell(r, c);
    }
    DrawLine(prev, m_axisEnd[size_t(r)], TRUE, row, TRUE);
  }
  EnterRecords();
}

// Coverage starts empty on each call and rows must go in ascending order, since a row can be
// hidden just by those already entered. Printing tests the same screen coordinates and scales them
// at output, so it hides the same parts.
void C3DGraphCtrl::Draw(CDC* pDC, BOOL bPrinter)
{
  if (!m_bCalculated || m_nRows < 1) return;
  m_pPrinter = bPrinter ? pDC : nullptr;
  const COLORREF base = m_nMarkedRow == 0 ? kYellow : bPrinter ? kBlack : kWhite;
  for (CIntervalList& cov : m_coverage) cov.Reset();
  DrawLine(m_axisStart[0], m_axisEnd[0], FALSE, base, FALSE);
  for (int r = 0; r < m_nRows; ++r) DrawRow(r, r == m_nMarkedRow, m_nMode == MODE_TIME && r < m_nMarkedRow);
  m_pPrinter = nullptr;
}

void C3DGraphCtrl::OnPaint()
{
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  // The picture is drawn into a DIB section kept from paint to paint and copied in one piece.
  if (!m_hDib || rc.Width() != m_nWidth || rc.Height() != m_nHeight) {
    if (m_hDib) ::DeleteObject(m_hDib);
    m_hDib = nullptr;
    m_pBits = nullptr;
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = m_nWidth;
    // A negative height stores the top row first, matching the y * width + x addressing in Plot.
    bi.bmiHeader.biHeight = -m_nHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hDib = ::CreateDIBSection(dc.m_hDC, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_pBits = static_cast<DWORD*>(pBits);
    // On failure the size is reset as well, nothing is copied, and the next paint tries again.
    if (!m_hDib || !m_pBits) {
      if (m_hDib) ::DeleteObject(m_hDib);
      m_hDib = nullptr;
      m_pBits = nullptr;
      m_nWidth = m_nHeight = 0;
      return;
    }
  }
  // Black with a white frame, then the surface.
  const size_t W = size_t(m_nWidth), H = size_t(m_nHeight);
  std::fill(m_pBits, m_pBits + W * H, DWORD(0));
  std::fill(m_pBits, m_pBits + W, DWORD(0xFFFFFF));
  std::fill(m_pBits + (H - 1) * W, m_pBits + H * W, DWORD(0xFFFFFF));
  for (size_t y = 0; y < H; ++y) m_pBits[y * W] = m_pBits[y * W + W - 1] = 0xFFFFFF;
  // The surface goes into the bitmap through Plot, not to dc. Before the first Recalculate nothing
  // is added and the empty frame is shown.
  Draw(&dc, FALSE);
  HDC hMem = ::CreateCompatibleDC(dc.m_hDC);
  HGDIOBJ hOld = ::SelectObject(hMem, m_hDib);
  ::BitBlt(dc.m_hDC, 0, 0, m_nWidth, m_nHeight, hMem, 0, 0, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
}

void C3DGraphCtrl::OnDestroy()
{
  if (m_hDib) ::DeleteObject(m_hDib);
  m_hDib = nullptr;
  m_pBits = nullptr;
  m_nWidth = m_nHeight = 0;
  CStatic::OnDestroy();
}

void C3DGraphCtrl::MarkRow(int nRow, BOOL bRedraw)
{
  if (!m_hWnd || nRow < 0 || nRow >= m_nRows) return;
  m_nMarkedRow = nRow;
  if (!bRedraw) return;
  Invalidate(FALSE);
  // UpdateWindow paints at once; in time mode the repaint waits for the message loop, so several
  // quick calls can share one.
  if (m_nMode != MODE_TIME) UpdateWindow();
}

void C3DGraphCtrl::SetMarkedColumn(int nColumn)
{
  m_nCutColumn = m_nMarkerColumn = nColumn;
  m_nSavedColumn = -1;
  if (m_hWnd) Invalidate(FALSE);
}

void C3DGraphCtrl::TrackColumn(int nColumn)
{
  // Saves the cut column on the first call of a tracking run; later calls keep it. With the cut at
  // 5, tracking 7 and then 9 leaves the cut at 5, the marker at 9 and 5 saved. SetMarkedColumn(9)
  // then moves both to 9 and resets the saved value to -1.
  if (m_nSavedColumn == -1) m_nSavedColumn = m_nCutColumn;
  m_nMarkerColumn = nColumn;
  if (m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void C3DGraphCtrl::SetDisplayMode(int nMode)
{
  if (nMode == m_nMode) return;
  m_nMode = nMode;
  // The projection does not depend on the mode, so a repaint is enough.
  if (m_hWnd) Invalidate(FALSE);
}
