/*
 * Filter items store themselves, place themselves on the grid, draw their bitmap, label and
 * connector, and answer hit tests. SetPosition has to run before Draw, as it fills in the centre
 * and rectangles that drawing uses. Hit tests instead take points relative to the item's centre
 * and depend on the bitmap size alone. CFilterFile reduces the item to its connector, and
 * CFilterSingleIO adds a bypass box that its hit test toggles.
 */
#include "filterbuilder/FilterItem.h"

#include "filterbuilder/FBPropertyDlg.h"
#include "platform/afx/Archive.h"
#include "platform/afxwin/Dc.h"
#include "platform/afxwin/GdiObject.h"

// The archive stores class names and schema numbers, so renaming a class or changing its number
// makes existing stores unreadable.
IMPLEMENT_SERIAL(CFilterItem, CObject, 1)
IMPLEMENT_SERIAL(CFilterStart, CFilterItem, 1)
IMPLEMENT_SERIAL(CFilterEnd, CFilterItem, 1)
IMPLEMENT_SERIAL(CFilterFile, CFilterItem, 1)
IMPLEMENT_SERIAL(CFilterSingleIO, CFilterItem, 1)

CSize GetFilterBitmapSize(int nBitmapId)
{
  // A negative id means no bitmap; the resulting 0 x 0 size makes hit tests fail everywhere.
  if (nBitmapId < 0) return CSize(0, 0);
  CBitmap bitmap;
  BITMAP info = {};
  if (bitmap.LoadBitmap(UINT(nBitmapId)) && bitmap.GetBitmap(&info))
    return CSize(info.bmWidth, info.bmHeight);
  // Fixed sizes keep layout and hit tests working when the bitmap cannot be loaded.
  switch (nBitmapId) {
    case IDB_FILTER_ITEM:
    case IDB_FILTER_ITEM_SEL:
    case IDB_FILTER_BYPASS:
    case IDB_FILTER_BYPASS_SEL:
      return CSize(112, 20);
    case IDB_FILTER_CONNECTOR:
    case IDB_FILTER_CONNECTOR_HOT:
      return CSize(8, 8);
    case IDB_FILTER_CONNECTOR_KEEP:
      return CSize(10, 10);
    default:
      return CSize(16, 16);
  }
}

CFilterItem::CFilterItem()
{
  std::memset(m_block, 0, sizeof(m_block));
  m_connectorSize = GetFilterBitmapSize(IDB_FILTER_CONNECTOR_HOT);
}

// index, column, the marker -1234, row, bypass, then the block. A record without the marker is an
// older one: the third value is its row and the item is not bypassed.
void CFilterItem::Serialize(CArchive& ar)
{
  // The block's length is not written to the record, so changing what GetParamSize returns breaks
  // the reading of stores already written.
  const UINT nSize = UINT(GetParamSize());
  if (ar.IsStoring()) {
    ar << LONG(m_nIndex) << LONG(m_nColumn) << LONG(FILTER_STORE_MARKER) << LONG(m_nRow) << LONG(m_bBypass);
    ar.Write(m_block, nSize);
    return;
  }
  LONG nIndex, nColumn, nThird;
  ar >> nIndex >> nColumn >> nThird;
  m_nIndex = nIndex;
  m_nColumn = nColumn;
  // The values 2, 1, -1234, 3, 1 read as index 2, column 1, row 3, bypassed; 2, 1, 3 reads as the
  // same place, not bypassed, with the block following at once.
  if (nThird == FILTER_STORE_MARKER) {
    LONG nRow, nBypass;
    ar >> nRow >> nBypass;
    m_nRow = nRow;
    m_bBypass = nBypass != 0;
  } else {
    m_nRow = nThird;
    m_bBypass = 0;
  }
  if (ar.Read(m_block, nSize) != nSize) AfxThrowArchiveException(3 /* endOfFile */);
}

// Both items should be of the same class, since this item's parameter size decides how much is
// copied. Grid place and bypass state are not copied, but the index is, so a caller placing the
// copy in another filter must set it again.
void CFilterItem::CopyFrom(const CFilterItem& other)
{
  std::memcpy(m_block, other.m_block, size_t(GetParamSize()));
  m_nIndex = other.m_nIndex;
}

int CFilterItem::GetBitmapId(BOOL bSelected) const
{
  if (m_bBypass) return bSelected ? IDB_FILTER_BYPASS_SEL : IDB_FILTER_BYPASS;
  return bSelected ? IDB_FILTER_ITEM_SEL : IDB_FILTER_ITEM;
}

void CFilterItem::Draw(CDC* pDC, BOOL bSelected, BOOL bConnectorHighlight, int* pCounter)
{
  CBitmap bitmap;
  BITMAP info = {};
  if (bitmap.LoadBitmap(UINT(GetBitmapId(bSelected))) && bitmap.GetBitmap(&info)) {
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    CBitmap* pOld = memory.SelectObject(&bitmap);
    pDC->BitBlt(m_nCentreX - info.bmWidth / 2, m_nCentreY - info.bmHeight / 2, info.bmWidth, info.bmHeight,
                &memory, 0, 0, SRCCOPY);
    // A bitmap must not be deleted while selected into a DC, so the old one goes back first.
    memory.SelectObject(pOld);
  }
  const CString strName = GetName();
  if (!strName.IsEmpty()) {
    CFont* pOld = pDC->SelectObject(GetFilterLabelFont());
    pDC->TextOut(m_nCentreX, m_nCentreY + 4, strName);
    CString strNumber;
    strNumber.Format("%d", *pCounter);
    pDC->SelectObject(GetFilterNumberFont());
    pDC->TextOut(m_nCentreX - info.bmWidth / 2 + 16, m_nCentreY + 3, strNumber);
    pDC->SelectObject(pOld);
    // Items without a name take no number, so the count runs over named items alone.
    ++*pCounter;
  }
  if (HasInputConnector() || HasOutputConnector()) DrawConnector(pDC, bConnectorHighlight);
}

// For a 112 x 20 bitmap, x from -56 to 55 and y from -10 to 9 hit; x = 56 is just outside.
BOOL CFilterItem::HitTest(int x, int y) const
{
  const CSize size = GetBitmapSize();
  const int bx = x + size.cx / 2, by = y + size.cy / 2;
  return bx >= 0 && bx < size.cx && by >= 0 && by < size.cy;
}

void CFilterItem::DrawConnector(CDC* pDC, BOOL bHighlight)
{
  CBitmap bitmap;
  BITMAP info = {};
  if (!bitmap.LoadBitmap(UINT(GetConnectorBitmapId(bHighlight))) || !bitmap.GetBitmap(&info)) return;
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap* pOld = memory.SelectObject(&bitmap);
  pDC->BitBlt(m_connectorRect.left, m_connectorRect.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(pOld);
}

CPoint CFilterItem::GetConnectorPoint() const
{
  // An item with both connectors reports the input one, the same precedence SetPosition uses.
  if (HasInputConnector()) return CPoint(m_nCentreX, m_rect.top - m_connectorSize.cx / 2);
  return CPoint(m_nCentreX, m_rect.bottom + m_connectorSize.cx / 2);
}

void CFilterItem::SetPosition(int x, int y, int nCellWidth, int nCellHeight)
{
  m_nCentreX = x;
  m_nCentreY = y;
  const CSize size = GetBitmapSize();
  // Halves are rounded up, so an odd width of 15 gives a half of 8 and a rectangle 16 wide.
  m_nHalfWidth = (size.cx + 1) / 2;
  m_nHalfHeight = (size.cy + 1) / 2;
  m_rect.SetRect(x - m_nHalfWidth, y - m_nHalfHeight, x + m_nHalfWidth, y + m_nHalfHeight);
  const CSize connector = GetFilterBitmapSize(IDB_FILTER_CONNECTOR_HOT);
  if (connector.cx > 0) m_connectorSize = connector;
  const int nHalf = (m_connectorSize.cx + 1) / 2;
  if (HasInputConnector()) {
    // The connector is centred on the cell's edge: with 15 pixel cells and an 8 pixel connector it
    // spans y - 11 to y - 3.
    const int cy = y - nCellHeight / 2;
    m_connectorRect.SetRect(x - nHalf, cy - m_connectorSize.cy / 2, x + nHalf, cy + m_connectorSize.cy / 2);
  } else if (HasOutputConnector()) {
    const int cy = y + nCellHeight / 2;
    m_connectorRect.SetRect(x - nHalf, cy - m_connectorSize.cy / 2, x + nHalf, cy + m_connectorSize.cy / 2);
  }
}

int CFilterItem::EditProperties(CWnd* pParent)
{
  CFBPropertyDlg sheet("Properties", pParent);
  CPropertyPage page(IDD_FB_NO_PROPERTIES);
  sheet.AddPage(&page);
  return int(sheet.DoModal());
}

// Returns 0 for a miss and 1 for a hit on the item; CFilterSingleIO adds 2 for its bypass box.
int CFilterItem::HitTestBypass(int x, int y)
{
  return HitTest(x, y) ? 1 : 0;
}

int CFilterFile::GetConnectorBitmapId(BOOL bHighlight) const
{
  if (bHighlight) return IDB_FILTER_CONNECTOR_HOT;
  return IsKeep() ? IDB_FILTER_CONNECTOR_KEEP : IDB_FILTER_CONNECTOR;
}

// The item is nothing but its connector, so both rectangles coincide and the cell size is ignored.
void CFilterFile::SetPosition(int x, int y, int, int)
{
  m_nCentreX = x;
  m_nCentreY = y;
  const CSize size = GetFilterBitmapSize(IDB_FILTER_CONNECTOR_HOT);
  m_nHalfWidth = (size.cx + 1) / 2;
  m_nHalfHeight = size.cy / 2;
  m_rect.SetRect(x - m_nHalfWidth, y - m_nHalfHeight, x + m_nHalfWidth, y + m_nHalfHeight);
  m_connectorRect = m_rect;
  m_connectorSize = size;
}

int CFilterFile::EditProperties(CWnd*)
{
  // Reported as cancelled, so the canvas records no change.
  return IDCANCEL;
}

// The bypass box: 12 x 12 pixels from (w - 17, h - 17), 5 pixels in from the lower right corner.
int CFilterSingleIO::HitTestBypass(int x, int y)
{
  const CSize size = GetBitmapSize();
  const int bx = x + size.cx / 2, by = y + size.cy / 2;
  if (bx < 0 || bx >= size.cx || by < 0 || by >= size.cy) return 0;
  // In a 112 x 20 bitmap the box covers bx 95 to 106 and by 3 to 14, that is 39 to 50 and -7 to 4
  // from the centre. A hit flips the state, so testing the same click twice would undo it.
  if (bx >= size.cx - 17 && bx < size.cx - 5 && by >= size.cy - 17 && by < size.cy - 5) {
    m_bBypass = !m_bBypass;
    return 2;
  }
  return 1;
}
