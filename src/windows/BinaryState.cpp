// The detection part of the window-state record.
#include "windows/BinaryWnd.h"

#include <cstring>

namespace {
enum { offSize = 0, offKind = 2, offPath = 4, offRowCount = 5056, offVisibleMask = 5058, offEditMask = 5060 };

void Put16(BYTE* p, int v)
{
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
int Get16(const BYTE* p)
{
  return short(WORD(p[0] | (p[1] << 8)));
}
}  // namespace

BOOL CBinaryWnd::SaveBinaryState(BYTE* pRecord)
{
  if (m_strPath.GetLength() >= WINDOWSTATE_PATH_SIZE) return FALSE;
  Put16(pRecord + offSize, WINDOWSTATE_SIZE);
  Put16(pRecord + offKind, 'B');
  std::memset(pRecord + offPath, 0, WINDOWSTATE_PATH_SIZE);
  std::memcpy(pRecord + offPath, (LPCSTR)m_strPath, size_t(m_strPath.GetLength()));
  Put16(pRecord + offRowCount, int(m_rows.size()));
  Put16(pRecord + offVisibleMask, m_nVisibleMask);
  int editMask = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (m_editBoxes[bit] && m_editBoxes[bit]->GetCheck()) editMask |= 1 << bit;
  Put16(pRecord + offEditMask, editMask);
  return TRUE;
}

void CBinaryWnd::LoadBinaryState(const BYTE* pRecord)
{
  // The row count of the record is not trusted: the rows always come from the mask.
  int mask = Get16(pRecord + offVisibleMask) & 0xFF;
  if (!mask) mask = m_bStereo ? 30 : 6;
  m_nVisibleMask = mask;
  RebuildRows();
  m_nLoadedEditMask = Get16(pRecord + offEditMask) & 0xFF;
  if (m_bBoxesCreated)
    for (int bit = 0; bit < 8; ++bit) SetEditBit(bit, (m_nLoadedEditMask >> bit) & 1);
}

void CBinaryWnd::OnStateLoaded()
{
  CreateBoxes(m_nLoadedEditMask);
  RebuildRows();
  LayoutBitBoxes();
  ShowBitsAtCursor();
  m_bPaintingOn = TRUE;
  if (m_hWnd) Invalidate();
}

void CBinaryWnd::SaveState(BYTE* pRecord)
{
  CChartWnd::SaveState(pRecord);
  // A path too long for the record leaves the record unfilled (size and kind 0): the writer skips it.
  if (!SaveBinaryState(pRecord)) Put16(pRecord + offSize, 0);
}

BOOL CBinaryWnd::CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent)
{
  return CreateChart(lpszCaption, dwStyle, rect, pParent);
}

BOOL CBinaryWnd::LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent)
{
  LoadBinaryState(pRecord);
  if (!CChartWnd::LoadState(pRecord, dwStyle, pParent)) return FALSE;
  OnStateLoaded();
  return TRUE;
}
