/*
 * Moves the resampling settings between controls, members and history records, and previews them.
 * ShowParams fills the members from a record, DoDataExchange carries them to and from the
 * controls, and GetParams writes them into a record. Controls reach the members only through
 * UpdateData(TRUE), so ReadControls and MakePreviewParams call it first and give up when it fails.
 * RunProcess takes its values from m_applied, while the on-line preview reads the controls into a
 * record of its own.
 */
#include "dialogs/conversions/ResampleSettingsDlg.h"

#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/ResampleRun.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <cstdio>

namespace {

const UINT kHelpContext = 20160;

}  // namespace

BEGIN_MESSAGE_MAP(CResampleSettingsDlg, CPreviewProcessDlg)
ON_CONTROL(CBN_SELCHANGE, IDC_RATE_LIST, OnRateChange)
ON_BN_CLICKED(IDC_RATE_LIST, OnRateChange)
ON_CONTROL(CBN_SELCHANGE, IDC_RESAMPLE_QUALITY, OnRefresh)
ON_CONTROL(EN_CHANGE, IDC_RATE_OTHER, OnRefresh)
END_MESSAGE_MAP()

CResampleSettingsDlg::CResampleSettingsDlg(CWaveWnd* pSource) : CPreviewProcessDlg(IDD_RESAMPLE, pSource)
{
  SetHelpContext(kHelpContext);
  m_strSourceRate.Format("%d", SourceRate());
  ShowParams(&g_resampleSettings);
}

int CResampleSettingsDlg::SourceRate() const
{
  return m_pSource ? int(m_pSource->GetSampleRate()) : 0;
}

void CResampleSettingsDlg::ShowParams(CHistoryItem* pParams)
{
  auto* pRecord = dynamic_cast<CResampleHistoryItem*>(pParams);
  if (!pRecord) return;
  m_nQualityIndex = CRateChoice::QualityIndexOf(pRecord->GetQuality());
  // Offered in the "Other" field while the record's rate is one of the listed ones.
  m_nOtherRate = 44100;
  m_nRateIndex = CRateChoice::IndexOf(pRecord->GetDestinationRate());
  if (m_nRateIndex == CRateChoice::OTHER_INDEX) m_nOtherRate = pRecord->GetDestinationRate();
}

CHistoryItem* CResampleSettingsDlg::GetParams(CHistoryItem* pParams)
{
  auto* pRecord = dynamic_cast<CResampleHistoryItem*>(pParams);
  if (!pRecord) return pParams;
  const int nQuality = CRateChoice::QualityAt(m_nQualityIndex, pRecord->GetQuality());
  const int nRate = CRateChoice::ChosenRate(m_nRateIndex, m_nOtherRate);
  // A chosen rate that is not above 0 leaves the record's own rate in place. The source rate comes
  // from the window, not from the record.
  pRecord->Set(nRate > 0 ? nRate : pRecord->GetDestinationRate(), nQuality, SourceRate(),
               RESAMPLE_MODE_RESAMPLE);
  return pParams;
}

BOOL CResampleSettingsDlg::ReadControls(CHistoryItem* pParams)
{
  if (!UpdateData(TRUE)) return FALSE;
  GetParams(pParams);
  return TRUE;
}

int CResampleSettingsDlg::RunProcess(int nFirst, int nLast)
{
  // nLast is included here but Resample's end is not: frames 100..199 are passed as 100 and 200.
  const int nResult = Resample(m_pSource, nFirst, nLast + 1, &m_result, m_applied.GetDestinationRate(),
                               m_applied.GetQuality(), FALSE, -1);
  // A stopped run returns 1, just like a failed one.
  return nResult == RESAMPLE_COMPLETE ? 0 : 1;
}

void CResampleSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPreviewProcessDlg::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_RESAMPLE_SOURCE_RATE, m_strSourceRate);
  DDX_CBIndex(pDX, IDC_RESAMPLE_QUALITY, m_nQualityIndex);
  DDX_CBIndex(pDX, IDC_RATE_LIST, m_nRateIndex);
  if (!pDX->m_bSaveAndValidate) {
    CString strOther;
    strOther.Format("%d", m_nOtherRate);
    SetDlgItemText(IDC_RATE_OTHER, strOther);
    return;
  }
  // While "Other" is not shown its text goes unchecked, so leftovers in it cannot block the
  // exchange.
  if (!CRateChoice::IsOtherShown(this)) return;
  // Makes this edit the control that gets the focus back when Fail is called.
  pDX->PrepareEditCtrl(IDC_RATE_OTHER);
  int nRate = 0;
  if (!CRateChoice::ReadOther(this, nRate) || !CRateChoice::IsAcceptable(nRate, SourceRate())) {
    // While the preview plays, the edit turns red and the values stay.
    if (IsRunning()) {
      AddActiveItem(IDC_RATE_OTHER);
      // Returning normally lets UpdateData succeed, so callers go on with the former m_nOtherRate.
      return;
    }
    ErrorBoxId(CRateChoice::FREQUENCY_OUT_OF_RANGE);
    // Fail throws, so the lines below run only for an acceptable rate.
    pDX->Fail();
  }
  RemoveActiveItem(IDC_RATE_OTHER);
  m_nOtherRate = nRate;
}

BOOL CResampleSettingsDlg::OnInitDialog()
{
  // Both lists are filled before the base class initialises, because an index can only be selected
  // once its entry exists. The quality entries must keep the order of m_nQualityIndex.
  CRateChoice::Fill(this);
  SendDlgItemMessage(IDC_RESAMPLE_QUALITY, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(IDC_RESAMPLE_QUALITY, CB_ADDSTRING, 0, LPARAM("Very good"));
  SendDlgItemMessage(IDC_RESAMPLE_QUALITY, CB_ADDSTRING, 0, LPARAM("Good"));
  CPreviewProcessDlg::OnInitDialog();
  OnRateChange();
  return TRUE;
}

void CResampleSettingsDlg::SetProcessorFactory()
{
  SetFactory(StartResampleProcessor);
}

CProcessParams* CResampleSettingsDlg::MakePreviewParams()
{
  if (!UpdateData(TRUE)) return nullptr;
  // A local record, so starting a preview changes neither m_applied nor g_resampleSettings.
  CResampleHistoryItem record;
  GetParams(&record);
  // The new object goes to the caller; nothing here keeps or frees it.
  auto* pParams = new CResampleParams;
  pParams->m_nOutFreq = record.GetDestinationRate();
  pParams->m_nFilterOrder = record.GetQuality();
  return pParams;
}

void CResampleSettingsDlg::EnableRateControls()
{
  for (int nID : {int(IDC_RATE_LIST), int(IDC_RATE_OTHER)})
    if (HWND hItem = ::GetDlgItem(m_hWnd, nID)) ::EnableWindow(hItem, !IsRunning());
}

void CResampleSettingsDlg::OnPlayResult()
{
  // The base goes first, as EnableRateControls reads the running state that playing changes.
  CPreviewProcessDlg::OnPlayResult();
  EnableRateControls();
}

void CResampleSettingsDlg::OnPlaySource()
{
  CPreviewProcessDlg::OnPlaySource();
  EnableRateControls();
}

void CResampleSettingsDlg::UpdatePlayButtons()
{
  CPreviewProcessDlg::UpdatePlayButtons();
  EnableRateControls();
}

void CResampleSettingsDlg::OnRateChange()
{
  UpdateData(TRUE);
  // Runs whether or not the exchange above succeeded, so the "Other" field follows the list even
  // then.
  CRateChoice::ShowOther(this, TRUE);
}
