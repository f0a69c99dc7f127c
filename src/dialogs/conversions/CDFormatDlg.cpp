/*
 * Shows and collects the two CD format settings, channel inversion and resampling quality, and
 * auditions them. Values move between the fields and CDFORMATRECORD blobs through SetParams and
 * GetParams, and the exchange ties the fields to the controls. A rendered audition goes through
 * ConvertToCDFormat, an on-line one through the processor fed by MakePreviewParams.
 */
#include "dialogs/conversions/CDFormatDlg.h"

#include "dialogs/conversions/CDFormatConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/conversions/RateChoice.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "windows/WaveWnd.h"

namespace {
enum { kTemplateId = 11080, kHelpId = 20163, IDC_INVERSION = 1297, IDC_QUALITY = 1300 };
}

BEGIN_MESSAGE_MAP(CCDFormatDlg, CPreviewProcessDlg)
ON_BN_CLICKED(1297, OnRefresh)
ON_BN_CLICKED(1298, OnRefresh)
ON_BN_CLICKED(1299, OnRefresh)
ON_CONTROL(CBN_SELCHANGE, IDC_QUALITY, OnRefresh)
END_MESSAGE_MAP()

CCDFormatDlg::CCDFormatDlg(CWaveWnd* pSource)
    : CHistoryParamsDlg(kTemplateId, pSource, NewCDFormatItem(), NewCDFormatItem())
{
  SetHelpContext(kHelpId);
  // SetParams instead of ShowParams, which would exchange with controls that do not exist yet.
  SetParams(&CDFormatDefaults());
}

CCDFormatDlg::~CCDFormatDlg() = default;

void CCDFormatDlg::DoDataExchange(CDataExchange* pDX)
{
  CPreviewProcessDlg::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_INVERSION, m_nInversion);
  DDX_CBIndex(pDX, IDC_QUALITY, m_nQuality);
}

BOOL CCDFormatDlg::OnInitDialog()
{
  // Filled only when empty, so items are not doubled, and before the base class call, so that the
  // exchange has items to select.
  if (::SendDlgItemMessageA(m_hWnd, IDC_QUALITY, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"Very good", "Good"})
      ::SendDlgItemMessageA(m_hWnd, IDC_QUALITY, CB_ADDSTRING, 0, LPARAM(item));
  CPreviewProcessDlg::OnInitDialog();
  if (m_pSource) {
    const CWaveHeader& h = m_pSource->GetWaveFile().Header();
    // Inversion applies to the copy made from a mono source, so a stereo source has nothing to
    // choose.
    if (h.m_nChannels == 2)
      for (int nID = 1297; nID <= 1299; ++nID) ::EnableWindow(::GetDlgItem(m_hWnd, nID), FALSE);
    // At 44100 Hz the conversion bypasses the resampler and the filter order has no effect.
    if (h.m_nSamplesPerSec == 44100) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_QUALITY), FALSE);
  }
  return TRUE;
}

CHistoryItem* CCDFormatDlg::GetDefaults()
{
  return &CDFormatDefaults();
}

void CCDFormatDlg::ShowParams(CHistoryItem* pParams)
{
  if (!UpdateData(TRUE)) return;
  SetParams(pParams);
  UpdateData(FALSE);
}

void CCDFormatDlg::SetParams(CHistoryItem* pParams)
{
  if (!pParams) return;
  const CDFORMATRECORD r = RecordOf<CDFORMATRECORD>(*pParams);
  m_nInversion = r.nInversion;
  // Order 4 selects "Good"; any other stored value shows as "Very good".
  m_nQuality = r.nQuality == 4 ? 1 : 0;
}

CHistoryItem* CCDFormatDlg::GetParams(CHistoryItem* pParams)
{
  if (!pParams) return pParams;
  CDFORMATRECORD r = RecordOf<CDFORMATRECORD>(*pParams);
  r.nInversion = m_nInversion;
  r.nQuality = CRateChoice::QualityAt(m_nQuality, r.nQuality);
  pParams->Load(&r);
  return pParams;
}

int CCDFormatDlg::RunProcess(int nFirst, int nLast)
{
  if (!UpdateData(TRUE)) return 0;
  const CDFORMATRECORD r = RecordOf<CDFORMATRECORD>(CDFormatDefaults());
  // The inclusive nLast becomes an exclusive end: frames 0 to 99 are passed as 0 and 100.
  return ConvertToCDFormat(m_pSource->GetWaveFile(), m_result, r.nQuality, r.nInversion, nFirst, nLast + 1,
                           nullptr, nullptr);
}

void CCDFormatDlg::SetProcessorFactory()
{
  SetFactory(StartCDFormatProcessor);
}

CProcessParams* CCDFormatDlg::MakePreviewParams()
{
  // A scratch item takes the control values, so the stored records stay unchanged.
  std::unique_ptr<CHistoryItem> pItem(NewCDFormatItem());
  if (!ReadControls(pItem.get())) return nullptr;
  const CDFORMATRECORD r = RecordOf<CDFORMATRECORD>(*pItem);
  auto* pParams = new CCDFormatParams;
  pParams->m_nPhaseInversion = r.nInversion;
  pParams->m_nFilterOrder = r.nQuality;
  return pParams;
}
