/*
 * Edits, stores, checks, lays out and draws a graph of filter items whose links are item indexes
 * held in arrays parallel to m_items. Adding or removing an item therefore has to change the
 * items, the four link arrays and the highlight flags together, and it clears m_bLayoutValid.
 * Layout turns the links into rows and columns, SetGeometry turns those into canvas positions, and
 * drawing and hit testing rely on the results, so after an edit they come in that order. The
 * filter owns its items, while the two fonts are shared between filters.
 */
#include "filterbuilder/Filter.h"

#include <algorithm>
#include <cmath>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afxwin/Dc.h"
#include "platform/afxwin/GdiObject.h"

IMPLEMENT_SERIAL(CFilter, CObject, 1)

namespace {

// Created by the getters on first use; null means that there is no font yet.
CFont* g_pLabelFont = nullptr;
CFont* g_pNumberFont = nullptr;

CFont* MakeFont(int nHeight, int nWeight, LPCSTR lpszFace)
{
  CFont* pFont = new CFont;
  // A negative height asks for the character height, without the internal leading that a positive
  // cell height includes.
  pFont->CreateFont(nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, lpszFace);
  return pFont;
}

}  // namespace

CFont* GetFilterLabelFont()
{
  if (!g_pLabelFont) g_pLabelFont = MakeFont(-8, FW_BOLD, "MS Sans Serif");
  return g_pLabelFont;
}

CFont* GetFilterNumberFont()
{
  if (!g_pNumberFont) g_pNumberFont = MakeFont(-9, FW_NORMAL, "Small Fonts");
  return g_pNumberFont;
}

// The pointers go back to null so that the next getter call builds a new font; pointers handed out
// earlier are invalid afterwards.
void DeleteFilterFonts()
{
  delete g_pLabelFont;
  delete g_pNumberFont;
  g_pLabelFont = g_pNumberFont = nullptr;
}

CFilter::CFilter() = default;

CFilter::~CFilter()
{
  RemoveAll();
}

// Editing ---------------------------------------------------------------------------------------------

CFilterItem* CFilter::Clone(const CFilterItem* pPrototype) const
{
  // Going through the runtime class keeps the prototype's derived type. The caller owns the
  // result, and gets null when the class cannot be created or is no CFilterItem.
  CObject* pObject = pPrototype->GetRuntimeClass()->CreateObject();
  CFilterItem* pItem = dynamic_cast<CFilterItem*>(pObject);
  if (!pItem) {
    delete pObject;
    return nullptr;
  }
  pItem->CopyFrom(*pPrototype);
  return pItem;
}

// Appends a copy of the prototype, so existing indexes stay valid. Just the new item's own links
// are written here; the links of its neighbours back to it are left to the caller, as in
// InsertAfter and InsertBefore.
int CFilter::AddItem(const CFilterItem* pPrototype, int nNext, int nNext2, int nPrev, int nPrev2)
{
  CFilterItem* pItem = Clone(pPrototype);
  if (!pItem) return -1;
  const int n = GetCount();
  pItem->m_nIndex = n;
  m_items.push_back(pItem);
  for (auto& links : m_links) links.push_back(NO_LINK);
  SetLink(NEXT, n, nNext);
  SetLink(NEXT2, n, nNext2);
  SetLink(PREV, n, nPrev);
  SetLink(PREV2, n, nPrev2);
  m_highlight.push_back(0);
  m_bLayoutValid = FALSE;
  // In an empty filter head and tail are -1, and so are the missing links, so the first item
  // passes both tests and becomes head and tail 0. Later, an item added with nPrev 3 while the
  // tail is 3 becomes the new tail.
  if (nPrev == m_nTail || nPrev2 == m_nTail) m_nTail = n;
  if (nNext == m_nHead || nNext2 == m_nHead) m_nHead = n;
  return n;
}

int CFilter::GetLink(ELink link, int nIndex) const
{
  if (!IsValid(nIndex)) return -1;
  const WORD w = m_links[link][size_t(nIndex)];
  return w == NO_LINK ? -1 : int(w);
}

int CFilter::InsertAfter(int nIndex, const CFilterItem* pPrototype)
{
  // A negative index adds an item without links, which is how a first item gets in.
  if (nIndex < 0) return AddItem(pPrototype, -1, -1, -1, -1);
  if (!IsValid(nIndex)) return -1;
  // With 0 -> 1 and an insertion after 0, the new item 2 gets next 1 and prev 0; then 0's next and
  // 1's prev become 2, giving 0 -> 2 -> 1.
  const int nOldNext = GetNext(nIndex);
  const int n = AddItem(pPrototype, nOldNext, -1, nIndex, -1);
  if (n < 0) return -1;
  SetLink(NEXT, nIndex, n);
  if (nOldNext >= 0) SetLink(PREV, nOldNext, n);
  return n;
}

int CFilter::InsertBefore(int nIndex, const CFilterItem* pPrototype)
{
  if (nIndex < 0) return AddItem(pPrototype, -1, -1, -1, -1);
  if (!IsValid(nIndex)) return -1;
  const int nOldPrev = GetPrev(nIndex);
  const int n = AddItem(pPrototype, nIndex, -1, nOldPrev, -1);
  if (n < 0) return -1;
  if (nOldPrev >= 0) {
    // The predecessor may reach this item through its second link, so the link that pointed here
    // is the one redirected and the branch keeps its side.
    if (GetLink(NEXT2, nOldPrev) == nIndex)
      SetLink(NEXT2, nOldPrev, n);
    else
      SetLink(NEXT, nOldPrev, n);
  }
  SetLink(PREV, nIndex, n);
  return n;
}

int CFilter::InsertTool(int nIndex, const CRuntimeClass* pClass)
{
  if (!IsValid(nIndex) || !pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(CFilterSingleIO))) return -1;
  CObject* pObject = pClass->CreateObject();
  CFilterItem* pTool = dynamic_cast<CFilterItem*>(pObject);
  if (!pTool) {
    delete pObject;
    return -1;
  }
  CFilterFile file;
  CFilterItem* pItem = GetItem(nIndex);
  int n = -1;
  if (pItem->HasInputConnector()) {
    // The order becomes predecessor, tool, File, item; in the output case below it is item, tool,
    // File, old successor. Both are appended to m_items, so n still names the tool after the File
    // has been added.
    n = InsertBefore(nIndex, pTool);
    if (n >= 0) InsertAfter(n, &file);
  } else if (pItem->HasOutputConnector()) {
    n = InsertAfter(nIndex, pTool);
    if (n >= 0) InsertAfter(n, &file);
  }
  // The filter holds a clone made by AddItem, so this prototype is still owned here.
  delete pTool;
  return n;
}

void CFilter::RemoveAt(int n)
{
  if (!IsValid(n)) return;
  int s[4];
  for (int k = 0; k < 4; ++k) {
    // The removed item's links are read before the arrays shrink and are already renumbered: when
    // item 1 goes, its link to 2 is kept as 1.
    s[k] = GetLink(ELink(k), n);
    if (s[k] > n) --s[k];
  }
  if (n == m_nHead) m_nHead = s[NEXT];
  if (n == m_nTail) m_nTail = s[PREV];
  delete m_items[size_t(n)];
  m_items.erase(m_items.begin() + n);
  m_highlight.erase(m_highlight.begin() + n);
  for (auto& links : m_links) links.erase(links.begin() + n);
  for (int i = n; i < GetCount(); ++i) m_items[size_t(i)]->m_nIndex = i;
  // A link to the removed item takes over that item's own link of the same kind, and higher links
  // move down by one. Removing 1 from 0 -> 1 -> 2 gives item 0 the next link 1, and the former
  // item 2, now 1, the prev link 0.
  for (int k = 0; k < 4; ++k) {
    for (WORD& w : m_links[k]) {
      if (w == NO_LINK) continue;
      if (w == n)
        w = WORD(s[k] < 0 ? NO_LINK : s[k]);
      else if (w > n)
        --w;
    }
  }
  // Head and tail above the removed index move down with the items.
  if (m_nHead > n) --m_nHead;
  if (m_nTail > n) --m_nTail;
  m_bLayoutValid = FALSE;
}

int CFilter::RemoveTool(int nIndex)
{
  if (IsValid(nIndex)) {
    // InsertTool leaves a tool and its File at adjacent indexes. If they are 4 and 5, removing 4
    // moves the File down to 4, so the same index is removed twice.
    RemoveAt(nIndex);
    RemoveAt(nIndex);
  }
  return -1;
}

void CFilter::CopyFrom(const CFilter& other)
{
  // This filter is emptied before the other one is read, so the two must be different objects.
  // m_strName is not among the copied fields.
  RemoveAll();
  for (const CFilterItem* pItem : other.m_items) {
    CFilterItem* pClone = Clone(pItem);
    // A plain item stands in for one that cannot be cloned, because the copied links and flags
    // need the same number of items at the same indexes.
    if (!pClone) pClone = new CFilterItem;
    pClone->m_nIndex = int(m_items.size());
    m_items.push_back(pClone);
  }
  for (int k = 0; k < 4; ++k) m_links[k] = other.m_links[k];
  m_highlight = other.m_highlight;
  m_strDescription = other.m_strDescription;
  m_nHead = other.m_nHead;
  m_nTail = other.m_nTail;
  m_bLayoutValid = FALSE;
  m_grid.clear();
}

void CFilter::RemoveAll()
{
  for (CFilterItem* pItem : m_items) delete pItem;
  m_items.clear();
  for (auto& links : m_links) links.clear();
  m_highlight.clear();
  m_nHead = m_nTail = -1;
  m_grid.clear();
  m_nGridColumns = m_nGridRows = 0;
  m_bLayoutValid = FALSE;
  DeleteFilterFonts();
}

// Store -----------------------------------------------------------------------------------------------

namespace {

void WriteWords(CArchive& ar, const std::vector<WORD>& words)
{
  ar.WriteCount(words.size());
  for (WORD w : words) ar << w;
}

void ReadWords(CArchive& ar, std::vector<WORD>& words, size_t nExpected)
{
  const DWORD_PTR nCount = ar.ReadCount();
  // The arrays are indexed by item number, so a length other than the item count is refused.
  if (nCount != nExpected) AfxThrowArchiveException(CArchiveException::badIndex);
  words.resize(nCount);
  for (WORD& w : words) ar >> w;
}

}  // namespace

void CFilter::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // The loading half reads the fields in this same order, so the two halves have to change
    // together.
    ar << LONG(m_nHead) << LONG(m_nTail) << m_strName << m_strDescription;
    ar.WriteCount(m_items.size());
    for (const CFilterItem* pItem : m_items) ar << static_cast<const CObject*>(pItem);
    for (const auto& links : m_links) WriteWords(ar, links);
    WriteWords(ar, m_highlight);
    return;
  }
  RemoveAll();
  LONG nHead, nTail;
  ar >> nHead >> nTail >> m_strName >> m_strDescription;
  m_nHead = nHead;
  m_nTail = nTail;
  const DWORD_PTR nCount = ar.ReadCount();
  // Indexes are kept as WORD and 0xFFFF means no link, so 65534 is the highest accepted count.
  if (nCount >= NO_LINK) AfxThrowArchiveException(CArchiveException::badIndex);
  for (DWORD_PTR i = 0; i < nCount; ++i) {
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CFilterItem));
    CFilterItem* pItem = dynamic_cast<CFilterItem*>(pObject);
    if (!pItem) AfxThrowArchiveException(CArchiveException::badClass);
    pItem->m_nIndex = int(i);
    // Once in m_items, an item is deleted with the filter even when a later read throws.
    m_items.push_back(pItem);
  }
  // Loading compares just the array lengths; link ranges, mirrored links and cycles are left to
  // Check.
  for (auto& links : m_links) ReadWords(ar, links, nCount);
  ReadWords(ar, m_highlight, nCount);
  for (WORD& w : m_highlight) w = w != 0;
  m_bLayoutValid = FALSE;
}

CString CFilter::Check() const
{
  const int n = GetCount();
  // The lengths are tested first because the range test below indexes the arrays directly.
  for (const auto& links : m_links)
    if (int(links.size()) != n) return "link arrays of the wrong length";
  if (n == 0) return m_nHead == -1 && m_nTail == -1 ? CString() : CString("head or tail without items");
  if (!IsValid(m_nHead) || !IsValid(m_nTail)) return "head or tail out of range";
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      const WORD w = m_links[k][size_t(i)];
      if (w != NO_LINK && w >= n) return "a link past the items";
    }
  // Either slot counts as the mirror, since an item where two branches meet can hold one
  // predecessor in each.
  auto links = [&](int i, ELink a, ELink b, int j) { return GetLink(a, i) == j || GetLink(b, i) == j; };
  for (int i = 0; i < n; ++i) {
    for (ELink k : {NEXT, NEXT2}) {
      const int j = GetLink(k, i);
      if (j >= 0 && !links(j, PREV, PREV2, i)) return "a next link without its prev link";
    }
    for (ELink k : {PREV, PREV2}) {
      const int j = GetLink(k, i);
      if (j >= 0 && !links(j, NEXT, NEXT2, i)) return "a prev link without its next link";
    }
  }
  // No cycle: a depth-first walk from every item that meets an item on its own path fails.
  std::vector<int> state(size_t(n), 0);  // 0 new, 1 on the path, 2 done
  for (int start = 0; start < n; ++start) {
    if (state[size_t(start)]) continue;
    // Each entry is an item and the number of its links already followed. The explicit stack keeps
    // a long chain from using up the call stack.
    std::vector<std::pair<int, int>> stack{{start, 0}};
    state[size_t(start)] = 1;
    while (!stack.empty()) {
      auto& [i, k] = stack.back();
      if (k == 2) {
        state[size_t(i)] = 2;
        stack.pop_back();
        continue;
      }
      const int j = GetLink(k == 0 ? NEXT : NEXT2, i);
      // k refers into the stack, so it is advanced before push_back, which can move the elements
      // and leave the reference dangling.
      ++k;
      // Meeting a finished item again means that two branches join, which is allowed.
      if (j < 0 || state[size_t(j)] == 2) continue;
      if (state[size_t(j)] == 1) return "a cycle";
      state[size_t(j)] = 1;
      stack.push_back({j, 0});
    }
  }
  return CString();
}

// Layout ----------------------------------------------------------------------------------------------

int CFilter::ComputeDepth(int nIndex, int nDepth)
{
  std::set<int> path;
  // Starting with -1 resets the rows and begins at the head; from another start the old rows stay
  // and can only grow.
  if (nIndex == -1) {
    for (CFilterItem* pItem : m_items) pItem->m_nRow = -1;
    if (!IsValid(m_nHead)) return 0;
    nIndex = m_nHead;
  }
  return ComputeDepthFrom(nIndex, nDepth, path);
}

int CFilter::ComputeDepthFrom(int nIndex, int nDepth, std::set<int>& path)
{
  if (!IsValid(nIndex) || !path.insert(nIndex).second) return 0;
  CFilterItem* pItem = GetItem(nIndex);
  pItem->m_nRow = std::max(pItem->m_nRow, nDepth);
  int nRows = nDepth + 1;
  for (ELink k : {NEXT, NEXT2}) {
    const int j = GetLink(k, nIndex);
    if (j >= 0) nRows = std::max(nRows, ComputeDepthFrom(j, nDepth + 1, path));
  }
  // Leaving the path lets another branch reach this item again and push it lower. With 0 -> 1 -> 2
  // -> 3 and a second link 0 -> 3, item 3 ends in row 3 instead of 1, and the result is 4 rows.
  path.erase(nIndex);
  return nRows;
}

void CFilter::Layout()
{
  if (m_bLayoutValid) return;
  m_nDepth = ComputeDepth(-1, 0);
  // -1 marks an item as not placed, which PlaceFrom tests; an item that the head does not reach
  // keeps it.
  for (CFilterItem* pItem : m_items) pItem->m_nColumn = -1;
  int nColumns = 1;
  // An item with both next links opens one more column, so two such items give three columns.
  for (int i = 0; i < GetCount(); ++i) nColumns += GetLink(NEXT, i) >= 0 && GetLink(NEXT2, i) >= 0;
  m_nGridColumns = nColumns;
  m_nGridRows = m_nDepth;
  m_grid.assign(size_t(nColumns) * size_t(std::max(0, m_nDepth)), WORD(NO_LINK));
  if (IsValid(m_nHead)) PlaceItem(m_nHead, 0);
  m_nMaxColumn = -1;
  for (CFilterItem* pItem : m_items) m_nMaxColumn = std::max(m_nMaxColumn, pItem->m_nColumn);
  m_bLayoutValid = TRUE;
}

int CFilter::GetGridCell(int nColumn, int nRow) const
{
  if (nColumn < 0 || nColumn >= m_nGridColumns || nRow < 0 || nRow >= m_nGridRows) return -1;
  const WORD w = m_grid[size_t(nRow) * size_t(m_nGridColumns) + size_t(nColumn)];
  return w == NO_LINK ? -1 : int(w);
}

void CFilter::PlaceItem(int nIndex, int nColumn)
{
  std::set<int> visited;
  PlaceFrom(nIndex, nColumn, visited);
}

void CFilter::PlaceFrom(int n, int nStart, std::set<int>& visited)
{
  if (!IsValid(n) || !visited.insert(n).second) return;
  CFilterItem* pItem = GetItem(n);
  // An item where branches meet keeps the place it got from the first branch.
  if (pItem->m_nColumn >= 0) return;
  const int nRow = pItem->m_nRow;
  if (nRow < 0 || nRow >= m_nGridRows || nStart >= m_nGridColumns) return;
  auto cell = [&](int c, int r) -> WORD& { return m_grid[size_t(r) * size_t(m_nGridColumns) + size_t(c)]; };
  int nOccupied = -1;
  // Searching from the right finds the last taken cell of the row, so the new item goes beyond
  // everything already there.
  for (int c = m_nGridColumns - 1; c >= nStart; --c)
    if (cell(c, nRow) != NO_LINK) {
      nOccupied = c;
      break;
    }
  int nColumn = nStart;
  if (nOccupied >= 0) {
    nColumn = nOccupied + 1;
    // With start column 0 and column 1 the last one taken, the item goes to column 2 and the rows
    // above shift by 2, which brings a predecessor from column 0 to column 2 as well. A
    // predecessor outside the start column ends the search below at once, and nothing moves.
    const int nShift = nOccupied - nStart + 1;
    // The rows of the predecessors that stand in the start column move right, so that the line from
    // them runs straight down into the new column.
    int nTop = nRow;
    std::set<int> seen;
    for (int p = GetPrev(n); p >= 0 && seen.insert(p).second && GetItem(p)->m_nColumn == nStart;
         p = GetPrev(p))
      nTop = GetItem(p)->m_nRow;
    for (int r = nTop; r < nRow; ++r) {
      // Going from right to left copies a cell before something else is moved into it.
      for (int c = m_nGridColumns - 1 - nShift; c >= nStart; --c) {
        const WORD w = cell(c, r);
        if (c + nShift < m_nGridColumns) {
          cell(c + nShift, r) = w;
          if (w != NO_LINK) GetItem(w)->m_nColumn = c + nShift;
        }
      }
      for (int c = nStart; c < nStart + nShift && c < m_nGridColumns; ++c) cell(c, r) = NO_LINK;
    }
    if (nColumn >= m_nGridColumns) nColumn = m_nGridColumns - 1;
  }
  cell(nColumn, nRow) = WORD(n);
  pItem->m_nColumn = nColumn;
  // The first link continues in the same column, the second one starts a column further right.
  PlaceFrom(GetLink(NEXT, n), nColumn, visited);
  PlaceFrom(GetLink(NEXT2, n), nColumn + 1, visited);
}

int CFilter::NumberItems(int nIndex, int nNumber)
{
  std::set<int> visited;
  if (nIndex == -1) {
    if (!IsValid(m_nHead)) return nNumber;
    nIndex = m_nHead;
  }
  return NumberFrom(nIndex, nNumber, visited);
}

int CFilter::NumberFrom(int n, int nNumber, std::set<int>& visited)
{
  if (!IsValid(n) || !visited.insert(n).second) return nNumber;
  CFilterItem* pItem = GetItem(n);
  // Bypassed items and items that do not process use up no number and keep their old m_nRunNumber.
  if (pItem->IsProcessor() && !pItem->m_bBypass) pItem->m_nRunNumber = nNumber++;
  // The second branch is numbered before the first. If a non-processing item leads to processor A
  // by next and to processor B by next2, counting from 1 gives B 1 and A 2.
  nNumber = NumberFrom(GetLink(NEXT2, n), nNumber, visited);
  return NumberFrom(GetLink(NEXT, n), nNumber, visited);
}

// Canvas geometry and drawing -------------------------------------------------------------------------

void CFilter::SetGeometry(int nOriginX, int nOriginY, int nCellWidth, int nCellHeight)
{
  m_nOriginX = nOriginX;
  m_nOriginY = nOriginY;
  m_nCellWidth = nCellWidth;
  m_nCellHeight = nCellHeight;
  // Rows and columns are taken as Layout left them, so positions are current only when the layout
  // is.
  for (CFilterItem* pItem : m_items)
    pItem->SetPosition(nCellWidth * pItem->m_nColumn + nOriginX, nOriginY + nCellHeight * pItem->m_nRow,
                       nCellWidth, nCellHeight);
  UpdateEdgeFlags();
}

void CFilter::UpdateEdgeFlags()
{
  for (int i = 0; i < GetCount(); ++i) {
    CFilterItem* pItem = GetItem(i);
    if (!pItem->IsKindOf(RUNTIME_CLASS(CFilterFile))) continue;
    // The tests for -1 matter because a missing link is also -1 and would otherwise equal a
    // missing head or tail.
    const BOOL bEdge = (m_nTail >= 0 && GetNext(i) == m_nTail) || (m_nHead >= 0 && GetPrev(i) == m_nHead);
    pItem->SetInt(CFilterFile::EDGE, bEdge);
    if (!bEdge) pItem->SetInt(CFilterFile::KEEP, 0);
  }
}

void CFilter::Draw(CDC* pDC, const CRect& clip, int nFirstItem, int nFirstNumber)
{
  // DrawBranch reads the clip from this member to skip items outside it.
  m_clip = clip;
  CFont* pOldFont = pDC->SelectObject(GetFilterNumberFont());
  CPen pen;
  pen.CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  CPen* pOldPen = pDC->SelectObject(&pen);
  pDC->SetTextAlign(TA_BASELINE | TA_CENTER);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkMode(TRANSPARENT);
  int nCounter = nFirstNumber;
  std::set<int> visited;
  if (nFirstItem >= 0)
    DrawBranch(pDC, nFirstItem, nCounter, TRUE, visited);
  else
    DrawBranch(pDC, m_nHead, nCounter, FALSE, visited);
  // The old pen has to be back in the device context before the local pen is destroyed, since GDI
  // objects must not be deleted while selected.
  pDC->SelectObject(pOldPen);
  pDC->SelectObject(pOldFont);
}

void CFilter::DrawBranch(CDC* pDC, int n, int& nCounter, BOOL bAlone, std::set<int>& visited)
{
  if (!IsValid(n) || !visited.insert(n).second) return;
  CFilterItem* pItem = GetItem(n);
  // The margin of one cell height also takes in items whose centre lies just outside the clip.
  if (pItem->m_nCentreY > m_clip.top - m_nCellHeight && pItem->m_nCentreY < m_clip.bottom + m_nCellHeight) {
    for (ELink k : {NEXT, NEXT2}) {
      const int t = GetLink(k, n);
      if (t < 0 || bAlone) continue;
      CFilterItem* pTarget = GetItem(t);
      // The second link leaves 8 units further right, so that the two lines of a branching item
      // stay apart; a line arriving from a predecessor other than the target's prev is offset
      // likewise.
      const int x = m_nOriginX + m_nCellWidth * pItem->m_nColumn + (k == NEXT2 ? 8 : 0);
      // The horizontal part runs half a cell below the source's row: row 2 with height 20 and
      // origin 0 gives y 50.
      const int y = m_nOriginY + m_nCellHeight * pItem->m_nRow + m_nCellHeight / 2;
      const int x2 = m_nOriginX + m_nCellWidth * pTarget->m_nColumn + (GetPrev(t) == n ? 0 : 8);
      pDC->MoveTo(x, pItem->GetRect().bottom);
      pDC->LineTo(x, y);
      pDC->LineTo(x2, y);
      pDC->LineTo(x2, pTarget->GetRect().top);
    }
    pItem->Draw(pDC, m_highlight[size_t(n)] != 0, FALSE, &nCounter);
  } else if (!pItem->GetName().IsEmpty()) {
    // A named item outside the clip still takes a number, so numbering further on does not depend
    // on what is visible.
    ++nCounter;
  }
  if (bAlone) return;
  DrawBranch(pDC, GetLink(NEXT, n), nCounter, FALSE, visited);
  DrawBranch(pDC, GetLink(NEXT2, n), nCounter, FALSE, visited);
}

int CFilter::HitTest(int x, int y)
{
  if (m_nCellWidth <= 0 || m_nCellHeight <= 0) return -1;
  // Half a cell is added because grid points are cell centres. With cells of 160 by 15, the point
  // (200, 20) gives 280 / 160 = 1 and 27 / 15 = 1, and HitTestBypass gets the offset (40, 5) from
  // that centre.
  const int cx = x + m_nCellWidth / 2, cy = y + m_nCellHeight / 2;
  // Integer division rounds towards zero, so a small negative value would otherwise count as
  // column or row 0.
  if (cx < 0 || cy < 0) return -1;
  const int nColumn = cx / m_nCellWidth, nRow = cy / m_nCellHeight;
  const int n = GetGridCell(nColumn, nRow);
  if (n < 0 || !IsValid(n)) return -1;
  switch (GetItem(n)->HitTestBypass(x - m_nCellWidth * nColumn, y - m_nCellHeight * nRow)) {
    case 1:
      return n;
    case 2:
      return -2;
    default:
      return -1;
  }
}

int CFilter::HighlightItem(int nIndex, BOOL bKeep, std::vector<CRect>& rects)
{
  // The rectangles of items that lose or gain the highlight are appended to rects, so the caller
  // knows which areas changed. An invalid index without bKeep simply clears the highlight.
  if (!bKeep)
    for (int i = 0; i < GetCount(); ++i)
      if (m_highlight[size_t(i)]) {
        m_highlight[size_t(i)] = 0;
        rects.push_back(GetItem(i)->GetRect());
      }
  if (IsValid(nIndex)) {
    m_highlight[size_t(nIndex)] = 1;
    rects.push_back(GetItem(nIndex)->GetRect());
  }
  return nIndex;
}

int CFilter::FindNearestConnector(int x, int y) const
{
  int nBest = -1;
  double dBest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    const CFilterItem* pItem = GetItem(i);
    if (!pItem->HasInputConnector() && !pItem->HasOutputConnector()) continue;
    const CPoint p = pItem->GetConnectorPoint();
    const double d = std::hypot(double(p.x - x), double(p.y - y));
    // The first candidate is taken whatever its distance; with equal distances the lower index
    // wins.
    if (nBest < 0 || d < dBest) {
      nBest = i;
      dBest = d;
    }
  }
  return nBest;
}

void CFilter::DrawItemConnector(CDC* pDC, int nIndex, BOOL bHighlight)
{
  if (IsValid(nIndex)) GetItem(nIndex)->DrawConnector(pDC, bHighlight);
}
