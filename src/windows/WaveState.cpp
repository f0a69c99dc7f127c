// The wave part of the window-state record and the numbered markers stored after it.
#include "platform/afx/Exception.h"
#include "windows/WaveWnd.h"
#include "windows/WindowState.h"

#include <cstring>

namespace {
// Field offsets of the wave part.
enum {
  offSize = 0,
  offKind = 2,
  offPath = 4,
  offPlayCommand = 2528,
  offSpan = 2530,
  offBottom = 2534,
  offTop = 2538,
  offNamed = 2542,
  offSource = 2544,
  offDestination = 2546,
  offStereo = 2548,
  offChannelView = 2550,
  offHighestClick = 2552,
  offHighestSecond = 2554,
  offSlots = 2556,
  offValues = 2684,
  offFrameFirst = 2748,
  offFrameLast = 2752,
  offFrameFlag = 2756,
  offMarkerCount = 2760
};

int ClampField(int v, int lo, int hi)
{
  return std::max(lo, std::min(v, hi));
}
}  // namespace

BOOL CWaveWnd::SaveWaveState(BYTE* pRecord)
{
  if (m_strPath.GetLength() >= WINDOWSTATE_PATH_SIZE) return FALSE;
  WINDOWSTATE::Put16(pRecord + offSize, WINDOWSTATE_SIZE);
  WINDOWSTATE::Put16(pRecord + offKind, 'W');
  std::memcpy(pRecord + offPath, (LPCSTR)m_strPath, size_t(m_strPath.GetLength()) + 1);
  WINDOWSTATE::Put16(pRecord + offPlayCommand, m_nLastPlayCommand);
  WINDOWSTATE::Put32(pRecord + offSpan, m_nSpan);
  WINDOWSTATE::Put32(pRecord + offBottom, m_nBottom);
  WINDOWSTATE::Put32(pRecord + offTop, m_nTop);
  WINDOWSTATE::Put16(pRecord + offNamed, m_bNamed);
  WINDOWSTATE::Put16(pRecord + offSource, m_bSource);
  WINDOWSTATE::Put16(pRecord + offDestination, m_bDestination);
  WINDOWSTATE::Put16(pRecord + offStereo, m_bStereo);
  WINDOWSTATE::Put16(pRecord + offChannelView, m_nChannelView);
  WINDOWSTATE::Put16(pRecord + offHighestClick, m_nHighestClickMarker);
  WINDOWSTATE::Put16(pRecord + offHighestSecond, m_nHighestSecondBank);
  for (int i = 0; i < 32; ++i) {
    WINDOWSTATE::Put32(pRecord + offSlots + 4 * i, m_markerPos[i]);
    WINDOWSTATE::Put16(pRecord + offValues + 2 * i, m_markerValue[i]);
  }
  WINDOWSTATE::Put32(pRecord + offFrameFirst, m_nFrameFirst);
  WINDOWSTATE::Put32(pRecord + offFrameLast, m_nFrameLast);
  WINDOWSTATE::Put32(pRecord + offFrameFlag, m_nFrameFlag);
  WINDOWSTATE::Put32(pRecord + offMarkerCount, int(m_numberedMarkers.size()));
  return TRUE;
}

void CWaveWnd::LoadWaveState(const BYTE* pRecord, int nVersion)
{
  static const int playCommands[] = {
    ID_PLAY_ALL,         ID_PLAY_WINDOW,     ID_PLAY_BLOCK,          ID_PLAY_LOCAL,
    ID_PLAY_FROM_CURSOR, ID_PLAY_NEXT_LOCAL, ID_PLAY_PREVIOUS_LOCAL, ID_PLAY_MIX};
  int command = WORD(WINDOWSTATE::Get16(pRecord + offPlayCommand));
  for (int c : playCommands)
    if (c == command) m_nLastPlayCommand = command;
  // The vertical view is held within the limits of the file's sample size.
  int nMinSpan = m_b8Bit ? 2 : 512;
  m_nSpan = ClampField(WINDOWSTATE::Get32(pRecord + offSpan), nMinSpan, m_nFullSpan);
  m_nBottom = ClampField(WINDOWSTATE::Get32(pRecord + offBottom), m_nLowest, m_nHighest);
  m_nTop = ClampField(WINDOWSTATE::Get32(pRecord + offTop), m_nBottom, m_nHighest);
  m_bSource = WINDOWSTATE::Get16(pRecord + offSource) != 0;
  m_bDestination = WINDOWSTATE::Get16(pRecord + offDestination) != 0;
  // The stereo field is ignored: the file says.
  int view = WINDOWSTATE::Get16(pRecord + offChannelView);
  m_nChannelView = view >= 0 && view <= 2 ? view : 0;
  m_nHighestClickMarker = ClampField(WINDOWSTATE::Get16(pRecord + offHighestClick), -1, 15);
  // The second bank is slots 16..31: any other stored value means none.
  int second = WINDOWSTATE::Get16(pRecord + offHighestSecond);
  m_nHighestSecondBank = second >= 16 && second <= 31 ? second : -1;
  for (int i = 0; i < 32; ++i) {
    m_markerPos[i] = std::max(-1, WINDOWSTATE::Get32(pRecord + offSlots + 4 * i));
    m_markerValue[i] = short(WINDOWSTATE::Get16(pRecord + offValues + 2 * i));
  }
  m_nStateVersion = nVersion;
  if (nVersion > 21) {
    m_nFrameFirst = std::max(-1, WINDOWSTATE::Get32(pRecord + offFrameFirst));
    m_nFrameLast = std::max(-1, WINDOWSTATE::Get32(pRecord + offFrameLast));
    m_nFrameFlag = WINDOWSTATE::Get32(pRecord + offFrameFlag);
  }
}

BOOL CWaveWnd::WriteExtraState(CFile& file)
{
  try {
    for (int pos : m_numberedMarkers) {
      BYTE bytes[4];
      WINDOWSTATE::Put32(bytes, pos);
      file.Write(bytes, 4);
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL CWaveWnd::ReadExtraState(const BYTE* pRecord, CFile& file)
{
  m_numberedMarkers.clear();
  // Records before version 27 have no numbered markers.
  int count = m_nStateVersion < 27 ? 0 : WINDOWSTATE::Get32(pRecord + offMarkerCount);
  if (count < 0) return FALSE;
  try {
    // Grown as the positions arrive: a count larger than the file allocates nothing in advance.
    for (int i = 0; i < count; ++i) {
      BYTE bytes[4];
      if (file.Read(bytes, 4) != 4) return FALSE;
      m_numberedMarkers.push_back(WINDOWSTATE::Get32(bytes));
    }
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void CWaveWnd::SaveState(BYTE* pRecord)
{
  CChartWnd::SaveState(pRecord);
  // A path too long for the record leaves the record unfilled (size and kind 0): the writer skips it.
  if (!SaveWaveState(pRecord)) WINDOWSTATE::Put16(pRecord + offSize, 0);
}

BOOL CWaveWnd::CreateFromState(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent)
{
  return CreateChart(lpszCaption, dwStyle, rect, pParent);
}

BOOL CWaveWnd::LoadState(const BYTE* pRecord, DWORD dwStyle, CWnd* pParent)
{
  LoadWaveState(pRecord, WINDOWSTATE::Get16(pRecord + WINDOWSTATE::offRecordVersion));
  const int nSpan = m_nSpan, nBottom = m_nBottom, nTop = m_nTop;
  m_bFitOnFirstPaint = FALSE;
  if (!CChartWnd::LoadState(pRecord, dwStyle, pParent)) return FALSE;
  // The window opened at the full value range; the recorded vertical view comes back.
  m_nSpan = nSpan;
  m_nBottom = nBottom;
  m_nTop = nTop;
  UpdateScrollRange();
  CreateToggles();
  UpdateTitle();
  Invalidate();
  return TRUE;
}
