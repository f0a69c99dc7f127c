// The detection part of the window-state record.
#include "windows/BinaryWnd.h"
#include "windows/WindowState.h"

#include <cstring>

namespace {
enum {
  offBinarySize = 0,
  offBinaryKind = 2,
  offBinaryPath = 4,
  offRowCount = 5056,
  offVisibleMask = 5058,
  offEditMask = 5060
};

}  // namespace

BOOL CBinaryWnd::SaveBinaryState(BYTE* pRecord)
{
  if (m_strPath.GetLength() >= WINDOWSTATE_PATH_SIZE) return FALSE;
  WINDOWSTATE::Put16(pRecord + offBinarySize, WINDOWSTATE_SIZE);
  WINDOWSTATE::Put16(pRecord + offBinaryKind, 'B');
  std::memset(pRecord + offBinaryPath, 0, WINDOWSTATE_PATH_SIZE);
  std::memcpy(pRecord + offBinaryPath, (LPCSTR)m_strPath, size_t(m_strPath.GetLength()));
  WINDOWSTATE::Put16(pRecord + offRowCount, int(m_rows.size()));
  WINDOWSTATE::Put16(pRecord + offVisibleMask, m_nVisibleMask);
  int editMask = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (m_editBoxes[bit] && m_editBoxes[bit]->GetCheck()) editMask |= 1 << bit;
  WINDOWSTATE::Put16(pRecord + offEditMask, editMask);
  return TRUE;
}

void CBinaryWnd::LoadBinaryState(const BYTE* pRecord)
{
  // The row count of the record is not trusted: the rows always come from the mask.
  int mask = WINDOWSTATE::Get16(pRecord + offVisibleMask) & 0xFF;
  if (!mask) mask = m_bStereo ? 30 : 6;
  m_nVisibleMask = mask;
  RebuildRows();
  m_nLoadedEditMask = WINDOWSTATE::Get16(pRecord + offEditMask) & 0xFF;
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
  if (!SaveBinaryState(pRecord)) WINDOWSTATE::Put16(pRecord + offBinarySize, 0);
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
