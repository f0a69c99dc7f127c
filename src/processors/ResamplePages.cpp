/*
 * Moves the settings of the resampling processors between parameter records and dialog controls.
 * SetParameters copies a record into the page's members and, once there is a window,
 * UpdateData(FALSE) shows them; GetParameters runs UpdateData(TRUE) and writes the members to the
 * record. Both directions pass through DoDataExchange, where a number that is refused is
 * highlighted and the last accepted value stays. Without a window the pages work on the members
 * alone. OnInitDialog fills the combos before the first exchange, because that exchange selects
 * entries by index.
 */
#include "processors/ResamplePages.h"
#include "resources/resource.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/user/CommCtrl.h"
#include "processors/ResampleParams.h"
#include "ui/RememberedChoices.h"
#include "ui/TimeTexts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

enum : int {
  IDC_QUALITY = 1107,
  IDC_OTHER_RATE = 1176,
  IDC_RATE = 1182,
  IDC_HZ = 1183,
  IDC_PHASE_NONE = 1297,
  IDC_PHASE_LEFT = 1298,
  IDC_PHASE_RIGHT = 1299,
  IDC_CD_QUALITY = 1300,
  IDC_LENGTH = 1059,
  IDC_LENGTH_SPIN = 1188,
  IDC_RESET = 1169,
  IDC_LAMP = 1404,
  IDC_INPUT_RPM = 1414,
  IDC_OUTPUT_RPM = 1416,
  IDC_INPUT_RPM_EDIT = 1180,
  IDC_OUTPUT_RPM_EDIT = 1179,
};

// The order matters: index 0 stands for filter order 8 and index 1 for order 4 wherever a page
// converts its quality.
const std::initializer_list<const char*> kQualities = {"Very good", "Good"};

// A number written with "%f", trailing zeros removed.
CString NumberText(double d)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", d);
  return TrimNumberText(buf);
}

void ShowItem(HWND hDlg, int nID, BOOL bShow)
{
  if (HWND h = ::GetDlgItem(hDlg, nID)) ::ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

int ClampRate(double dRate)
{
  // Written as a negated comparison so that NaN gives 0 too, like zero and negative rates. The
  // upper limit is tested before the cast, since converting a double beyond the int range is
  // undefined.
  if (!(dRate > 0.0)) return 0;
  return dRate >= double(INT_MAX) ? INT_MAX : int(dRate);
}

}  // namespace

// ---- the rate entry

const int CRateEntryPage::kRates[8] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};

// clang-format off
BEGIN_MESSAGE_MAP(CRateEntryPage, CProcessPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_RATE, OnRateSelect)
END_MESSAGE_MAP()
// clang-format on

CRateEntryPage::CRateEntryPage(UINT nIDTemplate, CWnd* pParent) : CProcessPage(nIDTemplate, pParent) {}

// The entries have to stay in the order of kRates, with Other last at index 8, because the combo
// index is used directly as the table index and compared with RATE_OTHER.
void CRateEntryPage::FillRateCombo()
{
  FillCombo(IDC_RATE, {"8000 Hz", "11025 Hz", "16000 Hz", "22050 Hz", "24000 Hz", "32000 Hz", "44100 Hz",
                       "48000 Hz", "Other"});
}

// For an input of 44100 the range is 2205 .. 100000, as 44100 x 20 = 882000 is cut to 100000. An
// input rate of 0 gives 100 .. 0, so no rate is accepted until the format is known. The product is
// taken in 64 bits so that it cannot overflow.
BOOL CRateEntryPage::IsValidOtherRate(int nRate) const
{
  int nInput = int(m_format.nSamplesPerSec);
  return nRate >= std::max(100, nInput / 20) && nRate <= std::min<long long>(100000, (long long)nInput * 20);
}

int CRateEntryPage::GetSelectedRate() const
{
  if (m_nRateIndex >= 0 && m_nRateIndex < RATE_OTHER) return kRates[m_nRateIndex];
  if (m_nRateIndex == RATE_OTHER) return m_nOtherRate;
  return 0;
}

// With no quality selected (-1) the order passed in comes back, so the record keeps the one it
// had.
int CRateEntryPage::OrderOfQuality(int nQuality, int nOrder)
{
  return nQuality == 0 ? 8 : nQuality == 1 ? 4 : nOrder;
}

void CRateEntryPage::ExchangeRate(CDataExchange* pDX)
{
  // The index is exchanged first, because the test for Other below depends on it when reading.
  DDX_CBIndex(pDX, IDC_RATE, m_nRateIndex);
  HWND hOther = ::GetDlgItem(m_hWnd, IDC_OTHER_RATE);
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    text.Format("%d", m_nOtherRate);
    ::SetDlgItemTextA(m_hWnd, IDC_OTHER_RATE, text);
    return;
  }
  // The edit counts only while Other is selected and the edit is visible; otherwise m_nOtherRate
  // stays. IsWindowVisible is also FALSE while a parent window is hidden.
  if (m_nRateIndex != RATE_OTHER || !hOther || !::IsWindowVisible(hOther)) return;
  int nRate = 0;
  if (std::sscanf(ItemText(IDC_OTHER_RATE), "%d", &nRate) == 1 && IsValidOtherRate(nRate)) {
    m_nOtherRate = nRate;
    RemoveHighlight(IDC_OTHER_RATE);
  } else {
    AddHighlight(IDC_OTHER_RATE);
  }
}

// A rate of 11025 selects index 1 and leaves 44100 as the proposal for Other; 12345 is not in the
// table and selects index 8 with 12345 in the edit. The rate is not checked against the input
// here.
void CRateEntryPage::SelectRate(int nRate)
{
  m_nOtherRate = 44100;
  m_nRateIndex = RATE_OTHER;
  for (int i = 0; i < RATE_OTHER; ++i)
    if (kRates[i] == nRate) m_nRateIndex = i;
  if (m_nRateIndex == RATE_OTHER) m_nOtherRate = nRate;
}

void CRateEntryPage::ShowOtherEdit()
{
  // Read from the control and not from m_nRateIndex, because OnRateSelect calls this without an
  // exchange, when the member still holds the old index. After a change of the member,
  // UpdateData(FALSE) therefore has to come first.
  int nIndex = int(::SendDlgItemMessageA(m_hWnd, IDC_RATE, CB_GETCURSEL, 0, 0));
  BOOL bOther = nIndex == RATE_OTHER;
  ShowItem(m_hWnd, IDC_OTHER_RATE, bOther);
  ShowItem(m_hWnd, IDC_HZ, bOther);
  if (bOther) {
    HWND hEdit = ::GetDlgItem(m_hWnd, IDC_OTHER_RATE);
    ::SetFocus(hEdit);
    ::SendMessageA(hEdit, EM_SETSEL, 0, -1);
  } else {
    // A hidden edit no longer supplies the rate, so its error mark is cleared with it.
    RemoveHighlight(IDC_OTHER_RATE);
  }
}

void CRateEntryPage::OnRateSelect()
{
  ShowOtherEdit();
}

void CRateEntryPage::SetLocked(BOOL bLocked)
{
  CProcessPage::SetLocked(bLocked);
  if (!m_hWnd) return;
  EnableItem(IDC_RATE, !bLocked);
  EnableItem(IDC_OTHER_RATE, !bLocked);
}

// ---- Resample

// clang-format off
BEGIN_MESSAGE_MAP(CResamplePage, CRateEntryPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_QUALITY, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_OTHER_RATE, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CResamplePage::CResamplePage(CWnd* pParent) : CRateEntryPage(IDD, pParent) {}

BOOL CResamplePage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillRateCombo();
  FillCombo(IDC_QUALITY, kQualities);
  UpdateData(FALSE);
  ShowOtherEdit();
  return TRUE;
}

void CResamplePage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_QUALITY, m_nQuality);
  ExchangeRate(pDX);
}

BOOL CResamplePage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CResampleParams*>(&params);
  // A record of another class is refused before the controls are read.
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  int nRate = GetSelectedRate();
  // With no rate selected GetSelectedRate gives 0, and the record keeps its own rate.
  if (nRate > 0) pRecord->m_nOutFreq = nRate;
  pRecord->m_nFilterOrder = OrderOfQuality(m_nQuality, pRecord->m_nFilterOrder);
  return TRUE;
}

BOOL CResamplePage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CResampleParams*>(&params);
  if (!pRecord) return FALSE;
  // Any order other than 8 shows as "Good", so an order of 6 would be written back as 4 by the
  // next GetParameters.
  m_nQuality = pRecord->m_nFilterOrder != 8 ? 1 : 0;
  SelectRate(pRecord->m_nOutFreq);
  if (m_hWnd) {
    UpdateData(FALSE);
    ShowOtherEdit();
  }
  return TRUE;
}

// ---- CD format

// clang-format off
BEGIN_MESSAGE_MAP(CCDFormatPage, CProcessPage)
  ON_BN_CLICKED(IDC_PHASE_NONE, OnAnyChange)
  ON_BN_CLICKED(IDC_PHASE_LEFT, OnAnyChange)
  ON_BN_CLICKED(IDC_PHASE_RIGHT, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_CD_QUALITY, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CCDFormatPage::CCDFormatPage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

BOOL CCDFormatPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillCombo(IDC_CD_QUALITY, kQualities);
  UpdateData(FALSE);
  // A format set before the window existed had no effect on the controls, since EnableByFormat
  // returns early then, so it is applied here.
  EnableByFormat();
  return TRUE;
}

void CCDFormatPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  // The radio's position in its group is the record's value itself: 0 none, 1 left, 2 right.
  DDX_Radio(pDX, IDC_PHASE_NONE, m_nPhase);
  DDX_CBIndex(pDX, IDC_CD_QUALITY, m_nQuality);
}

BOOL CCDFormatPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CCDFormatParams*>(&params);
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_nFilterOrder = m_nQuality == 0 ? 8 : m_nQuality == 1 ? 4 : pRecord->m_nFilterOrder;
  // With no radio checked m_nPhase is -1, and the record's inversion is left alone.
  if (m_nPhase >= 0 && m_nPhase <= 2) pRecord->m_nPhaseInversion = m_nPhase;
  return TRUE;
}

BOOL CCDFormatPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CCDFormatParams*>(&params);
  if (!pRecord) return FALSE;
  m_nQuality = pRecord->m_nFilterOrder != 8 ? 1 : 0;
  m_nPhase = pRecord->m_nPhaseInversion;
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CCDFormatPage::SetFormatInfo(WAVEFORMATEX format)
{
  CProcessPage::SetFormatInfo(format);
  EnableByFormat();
}

void CCDFormatPage::EnableByFormat()
{
  if (!m_hWnd) return;
  BOOL bMono = m_format.nChannels == 1;
  for (int nID : {IDC_PHASE_NONE, IDC_PHASE_LEFT, IDC_PHASE_RIGHT}) EnableItem(nID, bMono);
  // The output rate is fixed at 44100, so an input at that rate needs no conversion and the filter
  // quality has no use.
  EnableItem(IDC_CD_QUALITY, m_format.nSamplesPerSec != 44100);
}

// ---- Trim length

// clang-format off
BEGIN_MESSAGE_MAP(CTrimLengthPage, CProcessPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_QUALITY, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_LENGTH, OnLengthChange)
  ON_BN_CLICKED(IDC_RESET, OnReset)
  ON_NOTIFY(UDN_DELTAPOS, IDC_LENGTH_SPIN, OnLengthStep)
END_MESSAGE_MAP()
// clang-format on

CTrimLengthPage::CTrimLengthPage(CWnd* pParent)
    : CProcessPage(IDD, pParent), m_lamp(IDB_LAMP_DARK, IDB_LAMP_RED)
{
}

BOOL CTrimLengthPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillCombo(IDC_QUALITY, kQualities);
  // The lamp only shows the change: a click does not switch it.
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_LAMP)) {
    // Attached before UpdateData(FALSE), which ends by sending the lamp its state.
    m_lamp.Attach(hLamp);
    m_lamp.EnableWindow(FALSE);
  }
  UpdateData(FALSE);
  return TRUE;
}

void CTrimLengthPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_QUALITY, m_nQuality);
  if (!pDX->m_bSaveAndValidate) {
    ::SetDlgItemTextA(m_hWnd, IDC_LENGTH, NumberText(m_dLength));
  } else {
    float f = 0.0f;
    if (std::sscanf(ItemText(IDC_LENGTH), "%f", &f) == 1 && IsValidLength(f)) {
      m_dLength = f;
      RemoveHighlight(IDC_LENGTH);
    } else {
      AddHighlight(IDC_LENGTH);
    }
  }
  // Taken from the last accepted length in both directions, so a refused text does not change the
  // lamp. A length of 94 lights it, 95 and 105 do not.
  m_nLamp = IsLampOn(m_dLength) ? 1 : 0;
  if (m_lamp.m_hWnd) m_lamp.SendMessage(BM_SETCHECK, m_nLamp ? BST_CHECKED : BST_UNCHECKED, 0);
}

BOOL CTrimLengthPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CTrimLengthParams*>(&params);
  // The converted rate comes from the input's rate: none without one.
  if (!pRecord || m_format.nSamplesPerSec == 0 || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_nFilterOrder = m_nQuality == 0 ? 8 : m_nQuality == 1 ? 4 : pRecord->m_nFilterOrder;
  // At 44100 and 95 % this gives 41895. The declared rate of -1 keeps the output at 44100, so the
  // 41895 samples made from one second play in 0.95 seconds.
  pRecord->m_nOutFreq = ClampRate(std::trunc(double(m_format.nSamplesPerSec) * m_dLength / 100.0));
  pRecord->m_nDeclaredFreq = -1;
  return TRUE;
}

// Takes any CResampleParams, as only the filter order is read, while GetParameters insists on a
// CTrimLengthParams for the declared rate.
BOOL CTrimLengthPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CResampleParams*>(&params);
  if (!pRecord) return FALSE;
  m_nQuality = pRecord->m_nFilterOrder != 8 ? 1 : 0;
  m_dLength = 100.0;
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CTrimLengthPage::OnLengthChange()
{
  // Setting the edit's text sends EN_CHANGE as well, so changes that arrive before the page is
  // initialised are ignored.
  if (!m_bInitialised) return;
  UpdateData(TRUE);
  NotifyChanged();
}

void CTrimLengthPage::OnReset()
{
  m_dLength = 100.0;
  m_nLamp = 0;
  UpdateData(FALSE);
  NotifyChanged();
}

void CTrimLengthPage::OnLengthStep(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  // Reads the typed text first, so that the step starts from what the edit shows.
  if (!UpdateData(TRUE)) return;
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  float x = float(m_dLength);
  // A positive delta lowers the length. A fraction goes to the neighbouring whole number first:
  // 97.5 becomes 97 downwards and 98 upwards, while 97 becomes 96 or 98.
  if (pUpDown->iDelta > 0)
    x = std::floor(x) == x ? x - 1.0f : std::floor(x);
  else if (pUpDown->iDelta < 0)
    x = std::trunc(x) + 1.0f;
  x = std::min(std::max(x, 30.0f), 300.0f);
  m_dLength = x;
  UpdateData(FALSE);
  NotifyChanged();
}

// ---- RPM rate

double& CRpmPage::s_dLastInputRpm = RememberedChoices().dLastInputRpm;
// Both references are bound at start-up to fields of the RememberedChoices object, so assigning to
// them changes that shared object, and the constructor below starts each new page from it.
double& CRpmPage::s_dLastOutputRpm = RememberedChoices().dLastOutputRpm;

// clang-format off
BEGIN_MESSAGE_MAP(CRpmPage, CRateEntryPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_QUALITY, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_OTHER_RATE, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_INPUT_RPM_EDIT, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_OUTPUT_RPM_EDIT, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_INPUT_RPM, OnInputRpmSelect)
  ON_CONTROL(CBN_SELCHANGE, IDC_OUTPUT_RPM, OnOutputRpmSelect)
END_MESSAGE_MAP()
// clang-format on

CRpmPage::CRpmPage(CWnd* pParent)
    : CRateEntryPage(IDD, pParent), m_dInputRpm(s_dLastInputRpm), m_dOutputRpm(s_dLastOutputRpm)
{
  // The base default of -1 would make GetSelectedRate give 0 and GetParameters fail until a rate
  // was chosen.
  m_nRateIndex = 6;  // 44100 Hz
}

BOOL CRpmPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillRateCombo();
  FillCombo(IDC_QUALITY, kQualities);
  // The edits are filled here as well, because ExchangeRpm writes an edit only when Other is
  // selected. A hidden edit thus already holds a number when the user changes to Other.
  for (int nID : {IDC_INPUT_RPM, IDC_OUTPUT_RPM})
    FillCombo(nID, {"16", "33.33", "45", "78.26", "78.8", "80", "Other"});
  ::SetDlgItemTextA(m_hWnd, IDC_INPUT_RPM_EDIT, NumberText(m_dInputRpm));
  ::SetDlgItemTextA(m_hWnd, IDC_OUTPUT_RPM_EDIT, NumberText(m_dOutputRpm));
  UpdateData(FALSE);
  ShowOtherEdit();
  return TRUE;
}

// Showing looks for the RPM among the combo's entries: 33.33 finds index 1, while 50 finds none,
// selects Other and shows the edit. Reading tries the combo's text as a number first, and turns to
// the edit when that fails, as it does for "Other". Only a number from the edit is checked with
// IsValidRpm.
void CRpmPage::ExchangeRpm(CDataExchange* pDX, int nCombo, int nEdit, int& nIndex, double& dRpm)
{
  HWND hCombo = ::GetDlgItem(m_hWnd, nCombo);
  if (!pDX->m_bSaveAndValidate) {
    int nCount = int(::SendMessageA(hCombo, CB_GETCOUNT, 0, 0));
    nIndex = nCount - 1;  // Other
    for (int i = 0; i + 1 < nCount; ++i) {
      // CB_GETLBTEXT takes no buffer size, so an entry added to the RPM lists has to fit here with
      // its terminating zero.
      char buf[32] = "";
      ::SendMessageA(hCombo, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
      double d = 0.0;
      // An exact comparison is enough, since an RPM chosen from the list was parsed from this same
      // text.
      if (std::sscanf(buf, "%lf", &d) == 1 && d == dRpm) nIndex = i;
    }
    BOOL bOther = nIndex == nCount - 1;
    if (bOther) ::SetDlgItemTextA(m_hWnd, nEdit, NumberText(dRpm));
    ShowItem(m_hWnd, nEdit, bOther);
    return;
  }
  double d = 0.0;
  if (std::sscanf(ItemText(nCombo), "%lf", &d) == 1) {
    dRpm = d;
    RemoveHighlight(nEdit);
  } else if (std::sscanf(ItemText(nEdit), "%lf", &d) == 1 && IsValidRpm(d)) {
    dRpm = d;
    RemoveHighlight(nEdit);
  } else {
    AddHighlight(nEdit);
  }
}

void CRpmPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  // When showing, this has to precede DDX_CBIndex, as it works out the indexes that DDX_CBIndex
  // then selects.
  if (!pDX->m_bSaveAndValidate) {
    ExchangeRpm(pDX, IDC_INPUT_RPM, IDC_INPUT_RPM_EDIT, m_nInputIndex, m_dInputRpm);
    ExchangeRpm(pDX, IDC_OUTPUT_RPM, IDC_OUTPUT_RPM_EDIT, m_nOutputIndex, m_dOutputRpm);
  }
  DDX_CBIndex(pDX, IDC_QUALITY, m_nQuality);
  DDX_CBIndex(pDX, IDC_INPUT_RPM, m_nInputIndex);
  DDX_CBIndex(pDX, IDC_OUTPUT_RPM, m_nOutputIndex);
  ExchangeRate(pDX);
  if (pDX->m_bSaveAndValidate) {
    ExchangeRpm(pDX, IDC_INPUT_RPM, IDC_INPUT_RPM_EDIT, m_nInputIndex, m_dInputRpm);
    ExchangeRpm(pDX, IDC_OUTPUT_RPM, IDC_OUTPUT_RPM_EDIT, m_nOutputIndex, m_dOutputRpm);
  }
}

BOOL CRpmPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CTrimLengthParams*>(&params);
  if (!pRecord) return FALSE;
  BOOL bRead = !m_hWnd || UpdateData(TRUE);
  // Remembered before the checks below, so the RPMs are kept even when this call returns FALSE.
  s_dLastInputRpm = m_dInputRpm;
  s_dLastOutputRpm = m_dOutputRpm;
  int nRate = GetSelectedRate();
  if (!bRead || nRate <= 0 || !(m_dInputRpm > 0.0)) return FALSE;
  pRecord->m_nFilterOrder = OrderOfQuality(m_nQuality, pRecord->m_nFilterOrder);
  pRecord->m_nDeclaredFreq = nRate;
  // With a new rate of 44100, input 45 and output 33.33 this is 32663.4, cut to 32663.
  pRecord->m_nOutFreq = ClampRate(std::trunc(double(nRate) * m_dOutputRpm / m_dInputRpm));
  return TRUE;
}

BOOL CRpmPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CTrimLengthParams*>(&params);
  if (!pRecord) return FALSE;
  m_nQuality = pRecord->m_nFilterOrder != 8 ? 1 : 0;
  // A record written by the Trim length page has -1 here; with a converted rate of 41895 this page
  // then shows Other and 41895.
  SelectRate(pRecord->m_nDeclaredFreq != -1 ? pRecord->m_nDeclaredFreq : pRecord->m_nOutFreq);
  if (m_hWnd) {
    UpdateData(FALSE);
    ShowOtherEdit();
  }
  return TRUE;
}

// The leading digits are enough to tell the entries apart: "33.33" reads as 33 and hides the edit,
// "Other" has no number and shows it.
void CRpmPage::ShowRpmEdit(int nCombo, int nEdit)
{
  long n = 0;
  ShowItem(m_hWnd, nEdit, std::sscanf(ItemText(nCombo), "%ld", &n) != 1);
}

// When Other has just been chosen, UpdateData takes the number from the edit while it is still
// hidden, and ShowRpmEdit then shows it.
void CRpmPage::OnInputRpmSelect()
{
  UpdateData(TRUE);
  ShowRpmEdit(IDC_INPUT_RPM, IDC_INPUT_RPM_EDIT);
  NotifyChanged();
}

void CRpmPage::OnOutputRpmSelect()
{
  UpdateData(TRUE);
  ShowRpmEdit(IDC_OUTPUT_RPM, IDC_OUTPUT_RPM_EDIT);
  NotifyChanged();
}
