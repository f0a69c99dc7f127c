/*
 * Keeps the vocal suppressor's settings as positions in three ascending value tables and moves
 * them between the scroll bars, the labels and a parameter record. The input rate has to be known
 * before a record is loaded or read out: the two frequency limits are converted with it, and it
 * decides which table entries can be chosen. The members hold the state while there is no window;
 * once there is one, DoDataExchange carries them to and from the controls. A user action reads the
 * controls, refreshes what is enabled and reports the change.
 */
#include "processors/SuppressVocalPage.h"

#include "platform/afxwin/Controls.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/SuppressVocalParams.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

enum : int {
  IDC_ATTENUATION = 1347,
  IDC_BASS_BAR = 1348,
  IDC_TREBLE_BAR = 1349,
  IDC_ATTENUATION_LABEL = 1435,
  IDC_BASS = 1436,
  IDC_BASS_LABEL = 1437,
  IDC_TREBLE = 1438,
  IDC_TREBLE_LABEL = 1439,
};

const int kFrame = 1024;

int Clamp(int n, int nLow, int nHigh)
{
  return std::max(nLow, std::min(n, nHigh));
}

// The first entry at or above the value; the last when none is.
int FirstAtOrAbove(const int* pTable, int nCount, double dValue)
{
  // Needs an ascending table: 172.3 in the bass table stops at position 4 (200 Hz), while 900
  // passes every entry and gives position 13.
  for (int i = 0; i < nCount; ++i)
    if (pTable[i] >= dValue) return i;
  return nCount - 1;
}

}  // namespace

// The table lengths also appear as plain numbers (13, 14, 10, 11) in the range, exchange and
// record code below, so a table that grows or shrinks needs those changed too.
const int CSuppressVocalPage::kAttenuation[14] = {0, 10, 20, 30, 40, 50, 60, 70, 75, 80, 85, 90, 95, 100};
const int CSuppressVocalPage::kBass[14] = {40,  80,  120, 160, 200, 240, 280,
                                           320, 360, 400, 500, 600, 700, 800};
const int CSuppressVocalPage::kTreble[11] = {5000,  6000,  7000,  8000,  9000, 10000,
                                             11000, 13000, 15000, 18000, 21000};

// clang-format off
BEGIN_MESSAGE_MAP(CSuppressVocalPage, CProcessPage)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(IDC_BASS, OnRetrievalClick)
  ON_BN_CLICKED(IDC_TREBLE, OnRetrievalClick)
END_MESSAGE_MAP()
// clang-format on

CSuppressVocalPage::CSuppressVocalPage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

int CSuppressVocalPage::UsableEntries(const int* pTable, int nCount) const
{
  // Stops at the first entry that reaches half the rate: at 22050 Hz the treble table has 7 usable
  // entries, 5000 to 11000, and at 8000 Hz it has none.
  int n = 0;
  while (n < nCount && pTable[n] < int(m_format.nSamplesPerSec / 2)) ++n;
  return n;
}

void CSuppressVocalPage::SetRanges()
{
  if (!m_hWnd) return;
  int nBass = UsableEntries(kBass, int(std::size(kBass)));
  int nTreble = UsableEntries(kTreble, int(std::size(kTreble)));
  ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_ATTENUATION), SB_CTL, 0, 13, TRUE);
  ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_BASS_BAR), SB_CTL, 0, std::max(0, nBass - 1), TRUE);
  ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_TREBLE_BAR), SB_CTL, 0, std::max(0, nTreble - 1), TRUE);
}

void CSuppressVocalPage::EnableBars()
{
  if (!m_hWnd) return;
  BOOL bBassUsable = UsableEntries(kBass, int(std::size(kBass))) > 0;
  BOOL bTrebleUsable = UsableEntries(kTreble, int(std::size(kTreble))) > 0;
  EnableItem(IDC_BASS, bBassUsable);
  EnableItem(IDC_TREBLE, bTrebleUsable);
  // A bar needs a usable table and its check box on; the box needs only the table, so a retrieval
  // that is off can be turned on again.
  EnableItem(IDC_BASS_BAR, bBassUsable && m_nBass);
  EnableItem(IDC_TREBLE_BAR, bTrebleUsable && m_nTreble);
}

BOOL CSuppressVocalPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  // The ranges come first because a scroll bar limits a position to its range. EnableBars comes
  // last because the exchange may clear a retrieval that has no usable entry.
  SetRanges();
  UpdateData(FALSE);
  EnableBars();
  return TRUE;
}

void CSuppressVocalPage::SetFormatInfo(WAVEFORMATEX format)
{
  CProcessPage::SetFormatInfo(format);
  SetRanges();
  if (m_hWnd) UpdateData(FALSE);
  EnableBars();
}

void CSuppressVocalPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  int nBassUsable = UsableEntries(kBass, int(std::size(kBass)));
  int nTrebleUsable = UsableEntries(kTreble, int(std::size(kTreble)));
  // Positions always index inside the tables, and inside what the rate allows.
  m_nAttenuationPos = Clamp(m_nAttenuationPos, 0, 13);
  // A lower rate pulls a position down: treble position 10 becomes 6 at 22050 Hz.
  m_nBassPos = Clamp(m_nBassPos, 0, std::max(0, nBassUsable - 1));
  m_nTreblePos = Clamp(m_nTreblePos, 0, std::max(0, nTrebleUsable - 1));
  if (!nBassUsable) m_nBass = 0;
  if (!nTrebleUsable) m_nTreble = 0;
  DDX_Scroll(pDX, IDC_ATTENUATION, m_nAttenuationPos);
  DDX_Scroll(pDX, IDC_BASS_BAR, m_nBassPos);
  DDX_Scroll(pDX, IDC_TREBLE_BAR, m_nTreblePos);
  DDX_Check(pDX, IDC_BASS, m_nBass);
  DDX_Check(pDX, IDC_TREBLE, m_nTreble);
  // When the controls are being read, the exchange has just replaced the positions limited above,
  // so they are limited again before they index the tables for the labels.
  m_nAttenuationPos = Clamp(m_nAttenuationPos, 0, 13);
  m_nBassPos = Clamp(m_nBassPos, 0, int(std::size(kBass)) - 1);
  m_nTreblePos = Clamp(m_nTreblePos, 0, int(std::size(kTreble)) - 1);

  CString text;
  text.Format("%1.2f", kAttenuation[m_nAttenuationPos] / 100.0);
  ::SetDlgItemTextA(m_hWnd, IDC_ATTENUATION_LABEL, text);
  text.Format("%d Hz", kBass[m_nBassPos] / 10 * 10);
  ::SetDlgItemTextA(m_hWnd, IDC_BASS_LABEL, text);
  text.Format("%d kHz", kTreble[m_nTreblePos] / 1000);
  ::SetDlgItemTextA(m_hWnd, IDC_TREBLE_LABEL, text);
}

BOOL CSuppressVocalPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CSuppressVocalParams*>(&params);
  int nRate = int(m_format.nSamplesPerSec);
  // The rate is a divisor below, so a rate of 0 is refused. On FALSE the record has not been
  // touched.
  if (!pRecord || nRate <= 0 || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_fAttenuation = float(kAttenuation[Clamp(m_nAttenuationPos, 0, 13)] / 100.0);
  // The division truncates: 200 Hz at 44100 Hz is 200 * 1024 / 44100 = 4.6, stored as 4.
  // SetParameters turns 4 back into 172.3 Hz, and the search upwards finds 200 again.
  pRecord->m_nBass = m_nBass ? kBass[Clamp(m_nBassPos, 0, 13)] * kFrame / nRate : 0;
  pRecord->m_nTreble = m_nTreble ? kTreble[Clamp(m_nTreblePos, 0, 10)] * kFrame / nRate : 0;
  return TRUE;
}

BOOL CSuppressVocalPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CSuppressVocalParams*>(&params);
  if (!pRecord) return FALSE;
  double dRate = double(m_format.nSamplesPerSec);
  // The truncation removes float noise: 0.1f * 100 is slightly above 10 and would otherwise select
  // the entry 20.
  m_nAttenuationPos = FirstAtOrAbove(kAttenuation, 14, std::trunc(double(pRecord->m_fAttenuation) * 100.0));
  m_nBassPos = FirstAtOrAbove(kBass, 14, double(pRecord->m_nBass) * dRate / kFrame);
  m_nTreblePos = FirstAtOrAbove(kTreble, 11, double(pRecord->m_nTreble) * dRate / kFrame);
  m_nBass = pRecord->m_nBass != 0;
  m_nTreble = pRecord->m_nTreble != 0;
  // Without a window the members simply wait for OnInitDialog to show them.
  if (m_hWnd) {
    UpdateData(FALSE);
    EnableBars();
  }
  return TRUE;
}

void CSuppressVocalPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  if (!pScrollBar || !pScrollBar->m_hWnd) return;
  HWND hBar = pScrollBar->m_hWnd;
  int nID = ::GetDlgCtrlID(hBar);
  if (nID != IDC_ATTENUATION && nID != IDC_BASS_BAR && nID != IDC_TREBLE_BAR) return;
  int nMin = 0, nMax = 0;
  ::GetScrollRange(hBar, SB_CTL, &nMin, &nMax);
  int nPos0 = ::GetScrollPos(hBar, SB_CTL);
  int n = nPos0;
  switch (nSBCode) {
    case SB_LINELEFT:
      n -= 1;
      break;
    case SB_LINERIGHT:
      n += 1;
      break;
    case SB_PAGELEFT:
      n -= 10;
      break;
    case SB_PAGERIGHT:
      n += 10;
      break;
    case SB_LEFT:
      n = 0;
      break;
    case SB_RIGHT:
      n = nMax;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      n = int(nPos);
      break;
    // Other codes, such as the end-of-scroll message that follows a move, change no position and
    // must not report another change.
    default:
      return;
  }
  // A page step of 10 can overshoot: from position 3 to the left it gives -7, which becomes 0.
  n = Clamp(n, nMin, nMax);
  ::SetScrollPos(hBar, SB_CTL, n, TRUE);
  // This reads every control, so the retrieval flags are set only afterwards; set earlier, they
  // would be overwritten by the state of the check boxes.
  UpdateData(TRUE);
  // Moving a limit turns its retrieval on.
  if (nID == IDC_BASS_BAR) m_nBass = 1;
  if (nID == IDC_TREBLE_BAR) m_nTreble = 1;
  UpdateData(FALSE);
  EnableBars();
  NotifyChanged();
}

void CSuppressVocalPage::OnRetrievalClick()
{
  UpdateData(TRUE);
  EnableBars();
  NotifyChanged();
}
