/*
 * Two dialog pages edit one CNotcherParams record. The comb page carries its four fields over as
 * they are, while the notch page shows the width in the unit of the frequency and converts it to
 * and from the record's percentage. UpdateData drives both directions: members to controls, or
 * texts through range tests into members. A text that fails its test is highlighted and the member
 * keeps its last valid value, so a record can differ from what the dialog shows.
 */
#include "processors/NotcherPages.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/user/CommCtrl.h"
#include "processors/NotcherParams.h"

#include <cmath>
#include <cstdio>

namespace {

// Both pages use the frequency edit and spin ids, so a change to these two affects both dialogs.
enum : int {
  IDC_FREQUENCY = 1356,
  IDC_FREQUENCY_SPIN = 1360,
  IDC_BANDWIDTH = 1361,
  IDC_BANDWIDTH_SPIN = 1362,
  IDC_MULTIPLICITY = 1363,
  IDC_MULTIPLICITY_SPIN = 1364,
  IDC_ODD = 1359,
  IDC_EVEN = 1365,
  IDC_ALL = 1366,
  IDC_REJECTION = 1031,
};

BOOL ScanDouble(const CString& text, double& dValue)
{
  double d = 0.0;
  // Only the start of the text has to be a number: "50 Hz" reads as 50. Infinities and NaN are
  // refused, and on failure dValue is left untouched.
  if (std::sscanf(text, "%lf", &d) != 1 || !std::isfinite(d)) return FALSE;
  dValue = d;
  return TRUE;
}

void SetRange(HWND hDlg, int nID, int nLow, int nHigh)
{
  ::SendDlgItemMessageA(hDlg, nID, UDM_SETRANGE32, WPARAM(nLow), LPARAM(nHigh));
}

}  // namespace

// ---- comb filter

// clang-format off
BEGIN_MESSAGE_MAP(CCombFilterPage, CProcessPage)
  ON_CONTROL(EN_CHANGE, IDC_FREQUENCY, OnFrequencyChange)
  ON_CONTROL(EN_CHANGE, IDC_MULTIPLICITY, OnMultiplicityChange)
  ON_CONTROL(EN_CHANGE, IDC_BANDWIDTH, OnAnyChange)
  ON_NOTIFY(UDN_DELTAPOS, IDC_FREQUENCY_SPIN, OnFrequencyStep)
  ON_NOTIFY(UDN_DELTAPOS, IDC_BANDWIDTH_SPIN, OnBandwidthStep)
  ON_BN_CLICKED(IDC_ODD, OnAnyChange)
  ON_BN_CLICKED(IDC_EVEN, OnAnyChange)
  ON_BN_CLICKED(IDC_ALL, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CCombFilterPage::CCombFilterPage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

BOOL CCombFilterPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  SetRange(m_hWnd, IDC_FREQUENCY_SPIN, 1, 30000);
  SetRange(m_hWnd, IDC_BANDWIDTH_SPIN, 1, 100);
  // The same 1 to 100 as the test in TakeMultiplicity. The other two spins have step handlers that
  // set their own limits; this one has none.
  SetRange(m_hWnd, IDC_MULTIPLICITY_SPIN, 1, 100);
  return TRUE;
}

BOOL CCombFilterPage::ReadNumber(int nID, double& dValue) const
{
  return ScanDouble(ItemText(nID), dValue);
}

void CCombFilterPage::TakeFrequency()
{
  double f;
  // The order matters: f has no value until ReadNumber succeeds.
  if (ReadNumber(IDC_FREQUENCY, f) && IsValidFrequency(f)) {
    m_dFrequency = f;
    RemoveHighlight(IDC_FREQUENCY);
  } else {
    AddHighlight(IDC_FREQUENCY);
  }
}

void CCombFilterPage::TakeBandwidth()
{
  double b;
  if (ReadNumber(IDC_BANDWIDTH, b) && IsValidBandwidth(b)) {
    m_dBandwidth = b;
    RemoveHighlight(IDC_BANDWIDTH);
  } else {
    AddHighlight(IDC_BANDWIDTH);
  }
}

void CCombFilterPage::TakeMultiplicity()
{
  int n = 0;
  // Reads a whole number and ignores what follows it, so "2.7" is taken as 2.
  if (std::sscanf(ItemText(IDC_MULTIPLICITY), "%d", &n) == 1 && n >= 1 && n <= 100) {
    m_nMultiplicity = n;
    RemoveHighlight(IDC_MULTIPLICITY);
  } else {
    AddHighlight(IDC_MULTIPLICITY);
  }
}

void CCombFilterPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  // The record's harmonic set is the zero-based position in the radio group that starts at
  // IDC_ODD, so reordering the buttons in the dialog would change the meaning of stored values.
  DDX_Radio(pDX, IDC_ODD, m_nHarmonicSet);
  if (!pDX->m_bSaveAndValidate) {
    SetItemFloat(IDC_BANDWIDTH, float(m_dBandwidth));
    SetItemFloat(IDC_FREQUENCY, float(m_dFrequency));
    ::SetDlgItemInt(m_hWnd, IDC_MULTIPLICITY, UINT(m_nMultiplicity), TRUE);
    return;
  }
  // A bad text here is only highlighted and does not make the exchange fail, so GetParameters
  // still delivers the last valid values.
  TakeBandwidth();
  TakeFrequency();
  TakeMultiplicity();
}

BOOL CCombFilterPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CNotcherParams*>(&params);
  // Without a window there are no texts to read, and the members are handed out as SetParameters
  // or the defaults left them.
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_dFrequency = m_dFrequency;
  pRecord->m_dBandwidth = m_dBandwidth;
  pRecord->m_nMultiplicity = m_nMultiplicity;
  pRecord->m_nHarmonicSet = m_nHarmonicSet;
  return TRUE;
}

BOOL CCombFilterPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CNotcherParams*>(&params);
  if (!pRecord) return FALSE;
  m_dFrequency = pRecord->m_dFrequency;
  m_dBandwidth = pRecord->m_dBandwidth;
  m_nMultiplicity = pRecord->m_nMultiplicity;
  m_nHarmonicSet = pRecord->m_nHarmonicSet;
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CCombFilterPage::OnFrequencyChange()
{
  // Edit controls also send EN_CHANGE when code sets their text; until the page is initialised
  // such a message must not overwrite or highlight anything.
  if (!m_bInitialised) return;
  TakeFrequency();
  NotifyChanged();
}

void CCombFilterPage::OnMultiplicityChange()
{
  if (!m_bInitialised) return;
  TakeMultiplicity();
  NotifyChanged();
}

// Moves the number in an edit by one whole unit and writes only the text; the caller takes it into
// the member afterwards. Just the sign of nDelta counts, so a delta of 5 still steps by 1. The
// fraction is dropped first: 440.7 goes up to 441 and down to 439. An unreadable text steps from
// dValue instead, and the result is held within dLow..dHigh.
void CCombFilterPage::Step(int nEdit, double& dValue, int nDelta, double dLow, double dHigh)
{
  double d;
  double v = dValue;
  if (ReadNumber(nEdit, d)) v = std::trunc(d);
  v = std::trunc(v + (nDelta < 0 ? -1 : nDelta > 0 ? 1 : 0));
  v = std::min(std::max(v, dLow), dHigh);
  SetItemFloat(nEdit, float(v));
}

void CCombFilterPage::OnFrequencyStep(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  // Within the exchange's test: 10 .. below half the rate.
  Step(IDC_FREQUENCY, m_dFrequency, pUpDown->iDelta, 10.0, std::max(10.0, double(GetHalfRate() - 1)));
  if (m_bInitialised) TakeFrequency();
  *pResult = 0;
  NotifyChanged();
}

void CCombFilterPage::OnBandwidthStep(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  Step(IDC_BANDWIDTH, m_dBandwidth, pUpDown->iDelta, 1.0, 100.0);
  if (m_bInitialised) TakeBandwidth();
  *pResult = 0;
  NotifyChanged();
}

// ---- single notch

// clang-format off
BEGIN_MESSAGE_MAP(CNotchPage, CProcessPage)
  ON_NOTIFY(UDN_DELTAPOS, IDC_FREQUENCY_SPIN, OnFrequencyStep)
  ON_CONTROL(EN_CHANGE, IDC_FREQUENCY, OnAnyChange)
  ON_CONTROL(CBN_EDITCHANGE, IDC_REJECTION, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CNotchPage::CNotchPage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

BOOL CNotchPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillCombo(IDC_REJECTION, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"});
  // A rising range, so that the upper arrow raises the frequency.
  SetRange(m_hWnd, IDC_FREQUENCY_SPIN, 1, 30000);
  UpdateData(FALSE);
  return TRUE;
}

void CNotchPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    SetItemFloat(IDC_REJECTION, float(m_dBand));
    SetItemFloat(IDC_FREQUENCY, float(m_dFrequency));
    return;
  }
  double f = GetItemFloat(IDC_FREQUENCY);
  if (f >= 20.0 && f <= GetHalfRate()) {
    m_dFrequency = f;
    RemoveHighlight(IDC_FREQUENCY);
  } else {
    AddHighlight(IDC_FREQUENCY);
  }
  double b;
  // The width may reach half the sample rate: at 44100 Hz, 22050 is accepted and 22051 is not.
  if (ScanDouble(ItemText(IDC_REJECTION), b) && b >= 1.0 && 2.0 * b <= m_format.nSamplesPerSec) {
    m_dBand = b;
    RemoveHighlight(IDC_REJECTION);
  } else {
    AddHighlight(IDC_REJECTION);
  }
}

BOOL CNotchPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CNotcherParams*>(&params);
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  // A single notch has a fixed multiplicity and harmonic set. SetParameters does not read these
  // two fields, so a comb record loaded here comes back with 1 and 0.
  pRecord->m_nMultiplicity = 1;
  pRecord->m_dFrequency = m_dFrequency;
  // The width becomes a percentage of the frequency: 50 at 2000 Hz gives 2.5, and SetParameters
  // turns 2.5 back into 50. A zero frequency gives 0 instead of a division by zero.
  pRecord->m_dBandwidth = m_dFrequency > 0.0 ? m_dBand * 100.0 / m_dFrequency : 0.0;
  pRecord->m_nHarmonicSet = 0;
  return TRUE;
}

BOOL CNotchPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CNotcherParams*>(&params);
  if (!pRecord) return FALSE;
  m_dFrequency = pRecord->m_dFrequency;
  m_dBand = m_dFrequency * pRecord->m_dBandwidth / 100.0;
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CNotchPage::OnFrequencyStep(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  *pResult = 0;
  // Reads the texts first, so that the step starts from what was typed, or from the last valid
  // frequency if the text is refused.
  if (UpdateData(TRUE)) {
    double f = m_dFrequency + (pUpDown->iDelta < 0 ? -100.0 : pUpDown->iDelta > 0 ? 100.0 : 0.0);
    // Steps land on multiples of 100: 1050 goes up to 1100 (1150 truncated) and down to 900 (950
    // truncated). The limits come after the rounding, so 60 steps down to 20 and not to 0.
    f = std::trunc(f / 100.0) * 100.0;
    if (f < 20.0) f = 20.0;
    if (f > GetHalfRate()) f = GetHalfRate();
    m_dFrequency = f;
    UpdateData(FALSE);
  }
  NotifyChanged();
}
