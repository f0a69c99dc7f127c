/*
 * The canvas turns mouse, keyboard and focus messages into changes to the document's current
 * filter and repaints it. Layout goes through OnUpdate, which measures the grid, sets the scroll
 * range and hands the filter its geometry in content coordinates; client points therefore need the
 * scroll position added before they reach the filter. Insert mode runs from BeginInsert, through
 * SetHotConnector as the mouse or keys move, to EndInsert, which inserts at the hot connector if
 * there is one. The selection and the hot connector are plain indices into the filter, so they
 * have to be dropped or looked up again when items are removed.
 */
#include "filterbuilder/FilterBuilderView.h"

#include <algorithm>

#include "filterbuilder/FilterBuilderDlg.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "platform/afxwin/Dc.h"
#include "platform/afxwin/GdiObject.h"
#include "platform/afxwin/Menu.h"

BEGIN_MESSAGE_MAP(CFilterBuilderView, CScrollView)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
ON_COMMAND(ID_FILTER_ITEM_DELETE, OnItemDelete)
ON_COMMAND(ID_FILTER_ITEM_PROPERTIES, OnItemProperties)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CFilter* CFilterBuilderView::GetFilter() const
{
  return GetDoc() ? GetDoc()->GetFilter() : nullptr;
}

BOOL CFilterBuilderView::IsBusy() const
{
  return m_pDialog && m_pDialog->IsRunning();
}

// The white brush goes into the window class, so background erased by Invalidate(TRUE) matches the
// white that OnDraw fills in.
int CFilterBuilderView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CScrollView::OnCreate(lpCreateStruct) == -1) return -1;
  ::SetClassLongA(m_hWnd, GCL_HBRBACKGROUND, LONG(INT_PTR(::GetStockObject(WHITE_BRUSH))));
  return 0;
}

void CFilterBuilderView::OnInitialUpdate()
{
  CScrollView::OnInitialUpdate();
  OnUpdate(nullptr, 0, nullptr);
}

// Three columns by ten rows give 3 * 160 + 10 = 490 by 10 * 15 + 40 = 190 pixels; in an 800 x 300
// client the grid is centred with offsets 155 and 55. A grid larger than the client gets offset 0
// and is scrolled instead. Without a document just the margins remain.
void CFilterBuilderView::ComputeSizes()
{
  CRect client;
  GetClientRect(&client);
  CFilterBuilderDoc* pDoc = GetDoc();
  const int nColumns = pDoc ? pDoc->GetGraphColumns() : 0;
  const int nRows = pDoc ? pDoc->GetGraphRows() : 0;
  m_nScrollWidth = nColumns * CELL_WIDTH + 2 * MARGIN_X;
  m_nScrollHeight = nRows * CELL_HEIGHT + 2 * MARGIN_Y;
  m_nOffsetX = std::max(0, (client.Width() - m_nScrollWidth) / 2);
  m_nOffsetY = std::max(0, (client.Height() - m_nScrollHeight) / 2);
}

// Also called directly, with null arguments, after the graph has changed. The geometry must be set
// after the second ComputeSizes, since scroll bars alter the client size and with it the centring
// offsets.
void CFilterBuilderView::OnUpdate(CView*, LPARAM, CObject*)
{
  if (!m_hWnd) return;
  ComputeSizes();
  SetScrollSizes(MM_TEXT, CSize(m_nScrollWidth, m_nScrollHeight));
  // The scroll bars may have come or gone.
  ComputeSizes();
  if (CFilter* pFilter = GetFilter()) {
    const CPoint origin = GetGridOrigin();
    pFilter->SetGeometry(origin.x, origin.y, CELL_WIDTH, CELL_HEIGHT);
  }
  m_bChanged = TRUE;
  Invalidate(TRUE);
}

// The centre of the first cell in content coordinates, not its corner: without centring it is (5 +
// 80, 20 + 7) = (85, 27). OnUpdate and HitTestClient both use it, so drawing and hit testing stay
// aligned.
CPoint CFilterBuilderView::GetGridOrigin() const
{
  return CPoint(MARGIN_X + CELL_WIDTH / 2 + m_nOffsetX, m_nOffsetY + CELL_HEIGHT / 2 + MARGIN_Y);
}

void CFilterBuilderView::OnDraw(CDC* pDC)
{
  CFilter* pFilter = GetFilter();
  if (!pFilter) return;
  CRect clip;
  GetClientRect(&clip);
  // The DC's origin is shifted by the scroll position, so the visible area has to be moved into
  // content coordinates too.
  clip.OffsetRect(GetScrollPosition());
  pDC->FillSolidRect(&clip, RGB(255, 255, 255));
  const BOOL bKeyItem = m_bKeyHighlight && !IsBusy() && m_nSelected >= 0 && m_nSelected < pFilter->GetCount();
  // The item the keys selected is drawn highlighted; the filter's own flags stay as they are.
  const WORD wFlag = bKeyItem ? pFilter->m_highlight[size_t(m_nSelected)] : 0;
  // Set just for the duration of Draw and put back below, so that highlights made through
  // EnsureItemVisible survive.
  if (bKeyItem) pFilter->m_highlight[size_t(m_nSelected)] = 1;
  pFilter->Draw(pDC, clip, -1, 1);
  if (bKeyItem) pFilter->m_highlight[size_t(m_nSelected)] = wFlag;
  if (::GetFocus() != m_hWnd) return;
  // The focus frames the chosen item; with none (an empty canvas, or while a tool is being placed)
  // it frames the canvas.
  CRect focus;
  if (!m_bInsertMode && m_nSelected >= 0 && m_nSelected < pFilter->GetCount()) {
    focus = pFilter->GetItem(m_nSelected)->GetRect();
    focus.InflateRect(2, 2);
  } else {
    focus = clip;
    focus.DeflateRect(1, 1);
  }
  // DrawFocusRect inverts pixels, so it relies on the white fill and the items having been painted
  // afresh beneath it.
  pDC->DrawFocusRect(&focus);
}

// Gives the filter a point relative to the first cell's centre: unscrolled and without centring, a
// click at (85, 27) becomes (0, 0). The result is an item index or negative; OnLButtonDown takes
// -2 as a click that has already changed the filter, so test once per click.
int CFilterBuilderView::HitTestClient(CPoint point)
{
  CFilter* pFilter = GetFilter();
  if (!pFilter) return -1;
  const CPoint scroll = GetScrollPosition(), origin = GetGridOrigin();
  return pFilter->HitTest(point.x + scroll.x - origin.x, point.y + scroll.y - origin.y);
}

void CFilterBuilderView::OnLButtonDown(UINT, CPoint point)
{
  if (IsBusy()) return;
  // A click anywhere ends insert mode; the tool goes to the connector highlighted last, whatever
  // the click's own position.
  if (m_bInsertMode) {
    EndInsert();
    return;
  }
  ClearKeyHighlight();
  const int n = HitTestClient(point);
  if (n == -2) {
    Invalidate(TRUE);
    m_bChanged = TRUE;
  } else {
    // A click on empty canvas gives -1 and so clears the selection.
    m_nSelected = n;
    Invalidate(FALSE);
  }
}

void CFilterBuilderView::OnLButtonDblClk(UINT, CPoint point)
{
  if (IsBusy() || !m_bPropertiesAllowed) return;
  const int n = HitTestClient(point);
  CFilter* pFilter = GetFilter();
  if (n >= 0 && pFilter && pFilter->GetItem(n)->GetMenuId() >= 0) {
    m_nSelected = n;
    OnItemProperties();
  }
}

void CFilterBuilderView::OnContextMenu(CWnd*, CPoint point)
{
  if (IsBusy()) return;
  if (m_bInsertMode || !m_bPropertiesAllowed) {
    // Clearing the hot connector first makes EndInsert leave the mode without inserting anything.
    // Outside insert mode EndInsert returns at once.
    SetHotConnector(-1);
    EndInsert();
    return;
  }
  CFilter* pFilter = GetFilter();
  int n = -1;
  // WM_CONTEXTMENU carries (-1, -1) when the keyboard asked for the menu.
  if (point.x == -1 && point.y == -1) {
    // From the keyboard: the selected item's menu, at its centre.
    n = pFilter && m_nSelected < pFilter->GetCount() ? m_nSelected : -1;
    if (n >= 0) {
      const CPoint scroll = GetScrollPosition();
      point = CPoint(pFilter->GetItem(n)->m_nCentreX - scroll.x, pFilter->GetItem(n)->m_nCentreY - scroll.y);
      ClientToScreen(&point);
    }
  } else {
    CPoint client = point;
    ScreenToClient(&client);
    n = HitTestClient(client);
  }
  if (n < 0 || !pFilter) return;
  m_nSelected = n;
  const int nMenu = pFilter->GetItem(n)->GetMenuId();
  if (nMenu < 0) return;
  CMenu menu;
  if (!menu.LoadMenu(UINT(nMenu))) return;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return;
  if (!m_bEditingAllowed) pPopup->EnableMenuItem(ID_FILTER_ITEM_DELETE, MF_BYCOMMAND | MF_GRAYED);
  // The point is in screen coordinates. The chosen command comes back to this window as
  // WM_COMMAND, and its handler finds the item through m_nSelected, which is why that was set
  // above.
  pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CFilterBuilderView::OnItemDelete()
{
  CFilter* pFilter = GetFilter();
  if (IsBusy() || !m_bEditingAllowed || !pFilter || m_nSelected < 0) return;
  ClearKeyHighlight();
  pFilter->RemoveTool(m_nSelected);
  // After the removal the old index may name a different item or none.
  m_nSelected = -1;
  OnUpdate(nullptr, 0, nullptr);
}

void CFilterBuilderView::OnItemProperties()
{
  CFilter* pFilter = GetFilter();
  if (!IsBusy() && pFilter && m_nSelected >= 0 && m_nSelected < pFilter->GetCount()) {
    // The sheet is owned by the dialog, which is active again when it closes.
    if (pFilter->GetItem(m_nSelected)->EditProperties(GetParent()) == IDOK) {
      Invalidate(TRUE);
      m_bChanged = TRUE;
    }
  }
  // The selection is dropped whether or not a sheet was shown or accepted; PropertiesByKey puts it
  // back for the keyboard.
  ClearKeyHighlight();
  m_nSelected = -1;
  Invalidate(FALSE);
}

void CFilterBuilderView::OnMouseMove(UINT, CPoint point)
{
  CFilter* pFilter = GetFilter();
  if (!m_bInsertMode || !pFilter) return;
  const CPoint scroll = GetScrollPosition();
  SetHotConnector(pFilter->FindNearestConnector(point.x + scroll.x, point.y + scroll.y));
}

// Windows takes the cursor from the window class on mouse moves, so the class value is changed as
// well as the current cursor.
void CFilterBuilderView::RestoreArrow()
{
  HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
  if (m_hWnd) ::SetClassLongA(m_hWnd, GCL_HCURSOR, LONG(INT_PTR(hArrow)));
  ::SetCursor(hArrow);
}

void CFilterBuilderView::OnDestroy()
{
  // The view deletes itself once its window is gone.
  if (m_pDialog && m_pDialog->m_pView == this) m_pDialog->m_pView = nullptr;
  // The cursor belongs to the window class and would otherwise outlast this window if it closes in
  // insert mode.
  RestoreArrow();
  CScrollView::OnDestroy();
}

void CFilterBuilderView::BeginInsert(const CRuntimeClass* pClass)
{
  if (!m_bInsertMode) {
    HCURSOR hCursor = ::LoadCursor(OrvaGetInstanceHandle(), MAKEINTRESOURCE(IDC_INSERT_CURSOR));
    if (m_hWnd) ::SetClassLongA(m_hWnd, GCL_HCURSOR, LONG(INT_PTR(hCursor)));
    ::SetCursor(hCursor);
    m_bInsertMode = TRUE;
    m_nHotConnector = -1;
    if (m_hWnd) Invalidate(FALSE);
  }
  // Choosing another tool during insert mode swaps just this and keeps the hot connector. For the
  // CFilter class, m_insertFilter has to hold the steps by the time EndInsert runs.
  m_pPendingTool = pClass;
}

int CFilterBuilderView::EndInsert()
{
  if (!m_bInsertMode) return 0;
  RestoreArrow();
  // Saved before SetHotConnector(-1) wipes it. That call also redraws the old connector, so it
  // comes before the filter is changed.
  const int h = m_nHotConnector;
  SetHotConnector(-1);
  m_bInsertMode = FALSE;
  m_nInserted = -1;
  if (m_hWnd) Invalidate(FALSE);
  CFilter* pFilter = GetFilter();
  if (h >= 0 && pFilter && !IsBusy()) {
    if (m_pPendingTool == RUNTIME_CLASS(CFilter)) {
      // The chosen filter's steps from its end backwards, each at the same connector, keep their order.
      std::set<int> seen;
      // For steps A, B, C the loop inserts C, then B, then A at connector h, which leaves A, B, C.
      // The set of visited indices ends the walk if the links form a loop.
      for (int n = m_insertFilter.m_nTail; n >= 0 && seen.insert(n).second; n = m_insertFilter.GetPrev(n)) {
        CFilterItem* pItem = m_insertFilter.GetItem(n);
        if (!pItem->IsKindOf(RUNTIME_CLASS(CFilterSingleIO))) continue;
        const int nNew = pFilter->InsertTool(h, pItem->GetRuntimeClass());
        if (nNew < 0) continue;
        m_nInserted = nNew;
        pFilter->GetItem(nNew)->CopyFrom(*pItem);
        // CopyFrom also copies the source's index, which belongs to the other filter, so the new
        // item's own index is restored.
        pFilter->GetItem(nNew)->m_nIndex = nNew;
      }
    } else if (m_pPendingTool) {
      m_nInserted = pFilter->InsertTool(h, m_pPendingTool);
    }
    OnUpdate(nullptr, 0, nullptr);
  }
  return m_pDialog ? m_pDialog->SetToolMode(0) : 0;
}

// Repaints just the two connectors involved, straight to the window, so following the mouse needs
// no invalidation. An unchanged index returns early.
void CFilterBuilderView::SetHotConnector(int nIndex)
{
  if (nIndex == m_nHotConnector) return;
  CFilter* pFilter = GetFilter();
  const int nOld = m_nHotConnector;
  m_nHotConnector = nIndex;
  if (!pFilter || !m_hWnd) return;
  CClientDC dc(this);
  // Shifts the DC by the scroll position, because connectors are drawn in content coordinates.
  OnPrepareDC(&dc);
  if (nOld >= 0) pFilter->DrawItemConnector(&dc, nOld, FALSE);
  if (nIndex >= 0) pFilter->DrawItemConnector(&dc, nIndex, TRUE);
}

void CFilterBuilderView::ScrollItemIntoView(int n)
{
  CFilter* pFilter = GetFilter();
  if (!pFilter || !m_hWnd || n < 0 || n >= pFilter->GetCount()) return;
  CRect client;
  GetClientRect(&client);
  const CPoint scroll = GetScrollPosition();
  const CFilterItem* pItem = pFilter->GetItem(n);
  const int cx = pItem->m_nCentreX, cy = pItem->m_nCentreY;
  int sy = scroll.y;
  // Scrolls when the item is out of view, bringing it near the middle: with a 300 pixel client at
  // scroll 0, an item at 400 gives 400 - 7 - 150 = 243 and then appears at 157.
  if (cy + CELL_HEIGHT / 2 > scroll.y + client.Height() || cy < scroll.y)
    sy = std::max(0, cy - CELL_HEIGHT / 2 - client.Height() / 2);
  if (cx + CELL_WIDTH / 2 > scroll.x + client.Width() || cx < scroll.x)
    ScrollToPosition(CPoint(std::max(0, cx - CELL_WIDTH / 2 - client.Width() / 2), sy));
  else if (sy != scroll.y)
    ScrollToPosition(CPoint(scroll.x, sy));
}

void CFilterBuilderView::EnsureItemVisible(int n, int, BOOL bScroll)
{
  CFilter* pFilter = GetFilter();
  if (!pFilter || !m_hWnd) return;
  // Scrolling comes first so that the rectangles below are shifted by the new scroll position.
  if (bScroll) ScrollItemIntoView(n);
  const CPoint scroll = GetScrollPosition();
  std::vector<CRect> rects;
  pFilter->HighlightItem(n, FALSE, rects);
  for (CRect& r : rects) {
    r.OffsetRect(-scroll.x, -scroll.y);
    InvalidateRect(&r, FALSE);
  }
}

// Keyboard ---------------------------------------------------------------------------------------------

LRESULT CFilterBuilderView::OnGetDlgCode(WPARAM, LPARAM lParam)
{
  LRESULT code = DLGC_WANTARROWS;
  const MSG* pMsg = reinterpret_cast<const MSG*>(lParam);
  // The dialog manager may ask without a message, in which case lParam is null.
  if (!pMsg || pMsg->message != WM_KEYDOWN || IsBusy()) return code;
  // Enter and Esc stay the dialog's unless the canvas has a use for them.
  CFilter* pFilter = GetFilter();
  const BOOL bProperties = m_bPropertiesAllowed && pFilter && m_nSelected >= 0 &&
                           m_nSelected < pFilter->GetCount() &&
                           pFilter->GetItem(m_nSelected)->GetMenuId() >= 0;
  if (pMsg->wParam == VK_RETURN && (m_bInsertMode || bProperties)) code |= DLGC_WANTMESSAGE;
  if (pMsg->wParam == VK_ESCAPE && m_bInsertMode) code |= DLGC_WANTMESSAGE;
  return code;
}

std::vector<int> CFilterBuilderView::KeyOrder(KeyItems items) const
{
  std::vector<int> order;
  CFilter* pFilter = GetFilter();
  if (!pFilter) return order;
  for (int i = 0; i < pFilter->GetCount(); ++i) {
    const CFilterItem* pItem = pFilter->GetItem(i);
    if (items == KeyItems::connectors ? pItem->HasInputConnector() || pItem->HasOutputConnector()
                                      : pItem->GetBitmapId(FALSE) >= 0)
      order.push_back(i);
  }
  // Ties in row and column keep the order of their indices.
  std::stable_sort(order.begin(), order.end(), [pFilter](int a, int b) {
    const CFilterItem *pA = pFilter->GetItem(a), *pB = pFilter->GetItem(b);
    return std::make_pair(pA->m_nRow, pA->m_nColumn) < std::make_pair(pB->m_nRow, pB->m_nColumn);
  });
  return order;
}

// With order 4, 7, 9 and current 7, Down gives 9, and Down again stays at 9. A current item not in
// the list, such as -1, gives 4 for Down and 9 for Up. An empty list gives -1.
int CFilterBuilderView::KeyStep(const std::vector<int>& order, int nCurrent, UINT nChar)
{
  if (order.empty()) return -1;
  const int nLast = int(order.size()) - 1;
  if (nChar == VK_HOME) return order.front();
  if (nChar == VK_END) return order.back();
  const auto it = std::find(order.begin(), order.end(), nCurrent);
  const BOOL bBack = nChar == VK_UP || nChar == VK_LEFT;
  if (it == order.end()) return bBack ? order.back() : order.front();
  const int nAt = int(it - order.begin());
  return order[size_t(std::clamp(nAt + (bBack ? -1 : 1), 0, nLast))];
}

void CFilterBuilderView::SelectByKey(int nIndex)
{
  m_nSelected = nIndex;
  m_bKeyHighlight = nIndex >= 0;
  ScrollItemIntoView(nIndex);
  Invalidate(FALSE);
}

void CFilterBuilderView::ClearKeyHighlight()
{
  if (!m_bKeyHighlight) return;
  m_bKeyHighlight = FALSE;
  Invalidate(FALSE);
}

void CFilterBuilderView::DeleteByKey()
{
  CFilter* pFilter = GetFilter();
  if (!pFilter || !m_bEditingAllowed || !m_bPropertiesAllowed || m_nSelected < 0 ||
      m_nSelected >= pFilter->GetCount() || pFilter->GetItem(m_nSelected)->GetMenuId() < 0) {
    ::MessageBeep(0);
    return;
  }
  // The item that comes after it in reading order takes its place.
  std::vector<int> order = KeyOrder(KeyItems::drawn);
  // The position is remembered, not the index, since removal may renumber items. In the order 0,
  // 3, 5, 8, deleting 3 remembers position 1 and selects whatever is second afterwards; deleting
  // the last item falls back to the new last one.
  const size_t nAt = size_t(std::find(order.begin(), order.end(), m_nSelected) - order.begin());
  OnItemDelete();
  order = KeyOrder(KeyItems::drawn);
  if (!order.empty()) SelectByKey(order[std::min(nAt, order.size() - 1)]);
}

void CFilterBuilderView::BypassByKey()
{
  CFilter* pFilter = GetFilter();
  if (!pFilter || m_nSelected < 0 || m_nSelected >= pFilter->GetCount() ||
      !pFilter->GetItem(m_nSelected)->IsKindOf(RUNTIME_CLASS(CFilterSingleIO))) {
    ::MessageBeep(0);
    return;
  }
  CFilterItem* pItem = pFilter->GetItem(m_nSelected);
  pItem->m_bBypass = !pItem->m_bBypass;
  Invalidate(TRUE);
  m_bChanged = TRUE;
}

void CFilterBuilderView::PropertiesByKey()
{
  // The selection stays where the keys left it.
  const int n = m_nSelected;
  OnItemProperties();
  CFilter* pFilter = GetFilter();
  // The sheet is modal and handles messages meanwhile, so window and filter are checked again. An
  // index of -1 passes and clears the selection.
  if (m_hWnd && pFilter && n < pFilter->GetCount()) SelectByKey(n);
}

void CFilterBuilderView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  if (IsBusy()) return;
  switch (nChar) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
      if (m_bInsertMode)
        SetHotConnector(KeyStep(KeyOrder(KeyItems::connectors), m_nHotConnector, nChar));
      else
        SelectByKey(KeyStep(KeyOrder(KeyItems::drawn), m_nSelected, nChar));
      return;
    case VK_RETURN:
      if (m_bInsertMode) {
        EndInsert();
        // EndInsert resets m_nInserted, so a value of 0 or more comes from this insertion.
        if (m_nInserted >= 0) SelectByKey(m_nInserted);
      } else if (m_bPropertiesAllowed) {
        PropertiesByKey();
      }
      return;
    case VK_ESCAPE:
      if (m_bInsertMode) {
        SetHotConnector(-1);
        EndInsert();
      }
      return;
    case VK_DELETE:
      if (!m_bInsertMode) DeleteByKey();
      return;
    case VK_SPACE:
      if (!m_bInsertMode) BypassByKey();
      return;
    default:
      CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

void CFilterBuilderView::OnSetFocus(CWnd* pOldWnd)
{
  CScrollView::OnSetFocus(pOldWnd);
  // OnDraw asks who has the focus, so gaining or losing it needs a repaint to show or remove the
  // frame.
  Invalidate(FALSE);
}

void CFilterBuilderView::OnKillFocus(CWnd* pNewWnd)
{
  CScrollView::OnKillFocus(pNewWnd);
  Invalidate(FALSE);
}
