/*
 * Carries filter settings between CFilterParams records and the dialog controls, for pages with
 * one cutoff, pages with two band edges and a page where the user picks the type. GetParameters
 * runs UpdateData(TRUE), which goes through DoDataExchange and takes the controls in, and then
 * fills the record; SetParameters goes the other way. An entry that fails its check is highlighted
 * and the stored frequency keeps its earlier value. Spin arrows and type changes follow one
 * pattern: read the controls, change the stored values, write them back and call NotifyChanged.
 */
#include "processors/FilterPages.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/user/CommCtrl.h"

#include <algorithm>
#include <cmath>

namespace {

// The position in this list is what the records hold as the option, so 1 stands for "40";
// reordering would change the meaning of stored records.
const std::initializer_list<const char*> kAttenuations = {"20", "40", "80"};

// One arrow step: +100 for a negative delta (the upper arrow of the default range), -100 for a
// positive one, cut to whole hundreds.
double StepHundred(double f, int nDelta)
{
  // Cutting comes after the step, so a value off the hundreds moves to 1300 from 1250 going up,
  // but to 1100 going down.
  f += nDelta < 0 ? 100.0 : nDelta > 0 ? -100.0 : 0.0;
  return std::trunc(f / 100.0) * 100.0;
}

// The upper bound is applied last and wins if dHalf is below 20. With dHalf 22050, 0 becomes 20
// and 22100 becomes 22050.
double Limit(double f, double dHalf)
{
  if (f < 20.0) f = 20.0;
  if (f > dHalf) f = dHalf;
  return f;
}

}  // namespace

// ---- what the edge pages share

CFilterEdgePage::CFilterEdgePage(UINT nIDTemplate, CWnd* pParent, int nKind, int nAttenuationID)
    : CProcessPage(nIDTemplate, pParent), m_nKind(nKind), m_nAttenuationID(nAttenuationID)
{
}

BOOL CFilterEdgePage::OnInitDialog()
{
  // The list is filled before the base class runs, so an exchange made during its initialisation
  // finds the entry it has to select.
  FillCombo(m_nAttenuationID, kAttenuations);
  return CProcessPage::OnInitDialog();
}

void CFilterEdgePage::SetFormatInfo(WAVEFORMATEX format)
{
  CProcessPage::SetFormatInfo(format);
  if (m_hWnd) UpdateData(TRUE);
}

// ---- low- and high-pass

CCutoffPage::CCutoffPage(UINT nIDTemplate, CWnd* pParent, int nKind, const IDS& ids)
    : CFilterEdgePage(nIDTemplate, pParent, nKind, ids.nAttenuation), m_ids(ids)
{
}

CLowPassPage::CLowPassPage(CWnd* pParent) : CCutoffPage(IDD, pParent, 1, {1229, 1228, 1227}) {}
CHighPassPage::CHighPassPage(CWnd* pParent) : CCutoffPage(IDD, pParent, 2, {1231, 1232, 1233}) {}

void CCutoffPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    SetItemFloat(m_ids.nEdit, m_fCutoff);
  } else {
    float f = GetItemFloat(m_ids.nEdit);
    if (MarkValid(m_ids.nEdit, IsValidFrequency(f))) m_fCutoff = f;
  }
  DDX_CBIndex(pDX, m_ids.nAttenuation, m_nAttenuation);
}

BOOL CCutoffPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CFilterParams*>(&params);
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_nKind = m_nKind;
  pRecord->m_block.single.fCutoff = m_fCutoff;
  pRecord->m_block.single.nOption = m_nAttenuation;
  return TRUE;
}

BOOL CCutoffPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CFilterParams*>(&params);
  if (!pRecord) return FALSE;
  m_fCutoff = pRecord->m_block.single.fCutoff;
  m_nAttenuation = pRecord->m_block.single.nOption;
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

BOOL CCutoffPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
  if (pHeader && pHeader->code == UDN_DELTAPOS && int(pHeader->idFrom) == m_ids.nSpin) {
    auto* pUpDown = reinterpret_cast<NMUPDOWN*>(lParam);
    // An arrow steps from the number typed in the edit field; if that fails its check, m_fCutoff
    // still holds the last accepted one and the step starts there.
    if (UpdateData(TRUE)) {
      m_fCutoff = float(Limit(StepHundred(m_fCutoff, pUpDown->iDelta), GetHalfRate()));
      UpdateData(FALSE);
    }
    NotifyChanged();
    *pResult = 0;
    return TRUE;
  }
  return CProcessPage::OnNotify(wParam, lParam, pResult);
}

BOOL CCutoffPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int nID = LOWORD(wParam), nCode = HIWORD(wParam);
  // The control ids differ between the derived pages and come in through m_ids, so they are
  // compared here instead of in a message map.
  if ((nID == m_ids.nEdit && nCode == EN_CHANGE) || (nID == m_ids.nAttenuation && nCode == CBN_SELCHANGE)) {
    OnAnyChange();
    return TRUE;
  }
  return CProcessPage::OnCommand(wParam, lParam);
}

// ---- band-pass and band-stop

CBandPage::CBandPage(UINT nIDTemplate, CWnd* pParent, int nKind, const IDS& ids)
    : CFilterEdgePage(nIDTemplate, pParent, nKind, ids.nAttenuation), m_ids(ids)
{
}

CBandPassPage::CBandPassPage(CWnd* pParent) : CBandPage(IDD, pParent, 3, {1275, 1276, 1279, 1280, 1277}) {}
CBandStopPage::CBandStopPage(CWnd* pParent) : CBandPage(IDD, pParent, 5, {1248, 1249, 1231, 1232, 1250}) {}

void CBandPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    SetItemFloat(m_ids.nLower, m_fLower);
    SetItemFloat(m_ids.nUpper, m_fUpper);
  } else {
    float fLower = GetItemFloat(m_ids.nLower);
    float fUpper = GetItemFloat(m_ids.nUpper);
    // Equal or crossed edges, such as 2000 and 2000, mark both fields and store neither. In the
    // right order, each edge is checked and stored on its own.
    if (fLower >= fUpper) {
      AddHighlight(m_ids.nLower);
      AddHighlight(m_ids.nUpper);
    } else {
      if (MarkValid(m_ids.nLower, IsValidFrequency(fLower))) m_fLower = fLower;
      if (MarkValid(m_ids.nUpper, IsValidFrequency(fUpper))) m_fUpper = fUpper;
    }
  }
  DDX_CBIndex(pDX, m_ids.nAttenuation, m_nAttenuation);
}

BOOL CBandPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CFilterParams*>(&params);
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_nKind = m_nKind;
  pRecord->m_block.band.fLower = m_fLower;
  pRecord->m_block.band.fUpper = m_fUpper;
  pRecord->m_block.band.nOption = m_nAttenuation;
  return TRUE;
}

BOOL CBandPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CFilterParams*>(&params);
  if (!pRecord) return FALSE;
  // Another kind may lay out the block differently, so its numbers are not read; the page then
  // starts from 1000 to 2000 Hz and the first attenuation.
  if (pRecord->m_nKind == m_nKind) {
    m_fLower = pRecord->m_block.band.fLower;
    m_fUpper = pRecord->m_block.band.fUpper;
    m_nAttenuation = pRecord->m_block.band.nOption;
  } else {
    m_fLower = 1000.0f;
    m_fUpper = 2000.0f;
    m_nAttenuation = 0;
  }
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

BOOL CBandPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
  int nFrom = pHeader ? int(pHeader->idFrom) : 0;
  if (pHeader && pHeader->code == UDN_DELTAPOS && (nFrom == m_ids.nLowerSpin || nFrom == m_ids.nUpperSpin)) {
    auto* pUpDown = reinterpret_cast<NMUPDOWN*>(lParam);
    if (UpdateData(TRUE)) {
      double dHalf = GetHalfRate();
      if (nFrom == m_ids.nLowerSpin) {
        double f = StepHundred(m_fLower, pUpDown->iDelta);
        // The edges may not meet: with 1950 and 2000, the lower arrow up gives 2050, cut to 2000,
        // which is pulled back to 1999.
        if (f >= m_fUpper) f = m_fUpper - 1.0;
        m_fLower = float(Limit(f, dHalf));
      } else {
        double f = StepHundred(m_fUpper, pUpDown->iDelta);
        if (f <= m_fLower) f = m_fLower + 1.0;
        m_fUpper = float(Limit(f, dHalf));
      }
      UpdateData(FALSE);
    }
    NotifyChanged();
    *pResult = 0;
    return TRUE;
  }
  return CProcessPage::OnNotify(wParam, lParam, pResult);
}

BOOL CBandPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
  int nID = LOWORD(wParam), nCode = HIWORD(wParam);
  if (((nID == m_ids.nLower || nID == m_ids.nUpper) && nCode == EN_CHANGE) ||
      (nID == m_ids.nAttenuation && nCode == CBN_SELCHANGE)) {
    OnAnyChange();
    return TRUE;
  }
  return CProcessPage::OnCommand(wParam, lParam);
}

// ---- filter type

namespace {

enum : int {
  IDC_TYPE = 1107,
  IDC_FIRST_LABEL = 1425,
  IDC_FIRST = 1426,
  IDC_FIRST_SPIN = 1427,
  IDC_SECOND_LABEL = 1428,
  IDC_SECOND = 1429,
  IDC_SECOND_SPIN = 1430,
  IDC_ATTENUATION = 1432,
};

// Indexed by position in the type list, where Band Stop stands before Notch although their kinds
// are 5 and 4. KindOfType and TypeOfKind both read it, so a change to the list has to be made here
// too.
const int kKindOfType[5] = {1, 2, 3, 5, 4};

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CFilterTypePage, CProcessPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_TYPE, OnTypeChange)
  ON_CONTROL(EN_CHANGE, IDC_FIRST, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_SECOND, OnAnyChange)
  ON_CONTROL(CBN_SELCHANGE, IDC_ATTENUATION, OnAnyChange)
END_MESSAGE_MAP()
// clang-format on

CFilterTypePage::CFilterTypePage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

int CFilterTypePage::KindOfType(int nType)
{
  return nType >= 0 && nType < 5 ? kKindOfType[nType] : 1;
}

int CFilterTypePage::TypeOfKind(int nKind)
{
  for (int i = 0; i < 5; ++i)
    if (kKindOfType[i] == nKind) return i;
  return 0;
}

BOOL CFilterTypePage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  FillCombo(IDC_TYPE, {"Low Pass", "High Pass", "Band Pass", "Band Stop", "Notch"});
  FillCombo(IDC_ATTENUATION, kAttenuations);
  m_nType = 0;
  Relabel(m_nType);
  UpdateData(FALSE);
  return TRUE;
}

// Moves the record to the kind of the given type and sets the labels and second-edge controls to
// match. Going from band-pass 500 to 3000 to low-pass keeps 500 as the cutoff; going on to
// band-stop brings back 500 to 3000, because m_dSecond still holds the upper edge.
void CFilterTypePage::Relabel(int nType)
{
  int nKind = KindOfType(nType);
  if (nKind != m_record.m_nKind) {
    // The block's fields lie differently by kind: carry the frequencies, the option and the
    // linear-phase flag over into the new kind's places.
    int nLinear = CFilterParams::IsBandKind(m_record.m_nKind) ? m_record.m_block.band.nLinearPhase
                                                              : m_record.m_block.single.nLinearPhase;
    int nOption = m_record.GetOption();
    float fFirst = m_record.GetFirstFrequency();
    FILTERBLOCK block = {};
    m_record.m_nKind = nKind;
    m_record.m_block = block;
    if (CFilterParams::IsBandKind(nKind)) {
      m_record.m_block.band.fLower = fFirst;
      m_record.m_block.band.fUpper = float(m_dSecond);
      m_record.m_block.band.nLinearPhase = nLinear;
    } else {
      m_record.m_block.single.fCutoff = fFirst;
      m_record.m_block.single.nLinearPhase = nLinear;
    }
    m_record.SetOption(nOption);
  }
  if (!m_hWnd) return;
  BOOL bBand = CFilterParams::IsBandKind(nKind);
  CString strLabel;
  strLabel.LoadString(nKind == 4 ? 5062 : bBand ? 5058 : 5057);
  ::SetDlgItemTextA(m_hWnd, IDC_FIRST_LABEL, strLabel);
  if (bBand) {
    strLabel.LoadString(5059);
    ::SetDlgItemTextA(m_hWnd, IDC_SECOND_LABEL, strLabel);
  }
  for (int nID : {IDC_SECOND_LABEL, IDC_SECOND, IDC_SECOND_SPIN}) EnableItem(nID, bBand);
  ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SPIN, UDM_SETRANGE32, 20, 30000);
  if (bBand) ::SendDlgItemMessageA(m_hWnd, IDC_SECOND_SPIN, UDM_SETRANGE32, 20, 30000);
}

void CFilterTypePage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  // This is the kind the record still has, which during a type change differs from the newly
  // chosen m_nType. The entries therefore go into the old kind's fields, and Relabel carries them
  // over afterwards.
  int nKind = m_record.m_nKind;
  if (!pDX->m_bSaveAndValidate) {
    m_dFirst = m_record.GetFirstFrequency();
    // A kind with one frequency leaves m_dSecond alone, which is where Relabel finds the upper
    // edge later.
    if (CFilterParams::IsBandKind(nKind)) m_dSecond = m_record.m_block.band.fUpper;
    m_nAttenuation = m_record.GetOption();
  }
  DDX_CBIndex(pDX, IDC_TYPE, m_nType);
  DDX_Text(pDX, IDC_FIRST, m_dFirst);
  DDX_Text(pDX, IDC_SECOND, m_dSecond);
  DDX_CBIndex(pDX, IDC_ATTENUATION, m_nAttenuation);
  if (!pDX->m_bSaveAndValidate) return;

  if (CFilterParams::IsBandKind(nKind)) {
    if (m_dFirst >= m_dSecond) {
      AddHighlight(IDC_FIRST);
      AddHighlight(IDC_SECOND);
    } else {
      if (MarkValid(IDC_FIRST, IsValidFrequency(m_dFirst))) m_record.m_block.band.fLower = float(m_dFirst);
      if (MarkValid(IDC_SECOND, IsValidFrequency(m_dSecond))) m_record.m_block.band.fUpper = float(m_dSecond);
    }
  } else if (MarkValid(IDC_FIRST, IsValidFrequency(m_dFirst))) {
    m_record.m_block.single.fCutoff = float(m_dFirst);
  }
  // The notch's width index goes into the int field the engine reads.
  m_record.SetOption(m_nAttenuation);
}

BOOL CFilterTypePage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CFilterParams*>(&params);
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  pRecord->m_nKind = m_record.m_nKind;
  pRecord->m_block = m_record.m_block;
  return TRUE;
}

BOOL CFilterTypePage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CFilterParams*>(&params);
  if (!pRecord) return FALSE;
  // The kind goes in before Relabel runs, so a valid one matches its type and nothing is
  // converted. Kind 9 is listed as type 0, differs from that type's kind 1 and is turned into a
  // low-pass record.
  m_record.m_nKind = pRecord->m_nKind;
  m_record.m_block = pRecord->m_block;
  m_nType = TypeOfKind(m_record.m_nKind);
  // A kind outside 1..5 is shown as low-pass.
  if (m_hWnd || !CFilterParams::IsValidKind(m_record.m_nKind)) Relabel(m_nType);
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CFilterTypePage::SetLocked(BOOL bLocked)
{
  CProcessPage::SetLocked(bLocked);
  if (m_hWnd) EnableItem(IDC_TYPE, !bLocked);
}

void CFilterTypePage::SetFormatInfo(WAVEFORMATEX format)
{
  CProcessPage::SetFormatInfo(format);
  if (m_hWnd) UpdateData(TRUE);
}

void CFilterTypePage::OnTypeChange()
{
  // The order matters: the controls are read under the old kind, the record is converted, and then
  // the new kind's values are shown. Without the first step, frequencies typed but not yet taken
  // in would be lost.
  if (UpdateData(TRUE)) {
    Relabel(m_nType);
    UpdateData(FALSE);
  }
  NotifyChanged();
}
