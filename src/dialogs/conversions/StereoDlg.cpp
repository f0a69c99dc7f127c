/*
 * Asks which channel to invert and converts mono samples to stereo with that choice, which travels
 * between the radio group, m_nInversion and a STEREORECORD.
 */
#include "dialogs/conversions/StereoDlg.h"

#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "platform/afxwin/DataExchange.h"
#include "windows/WaveWnd.h"

namespace {
enum { kTemplateId = 11075, kHelpId = 20159, IDC_INVERSION = 1285 };
}

CStereoDlg::CStereoDlg(CWaveWnd* pSource)
    : CHistoryParamsDlg(kTemplateId, pSource, NewStereoItem(), NewStereoItem())
{
  SetHelpContext(kHelpId);
  m_nInversion = RecordOf<STEREORECORD>(StereoDefaults()).nInversion;
}

CStereoDlg::~CStereoDlg() = default;

void CStereoDlg::DoDataExchange(CDataExchange* pDX)
{
  CProcessDlg::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_INVERSION, m_nInversion);
}

CHistoryItem* CStereoDlg::GetDefaults()
{
  return &StereoDefaults();
}

void CStereoDlg::ShowParams(CHistoryItem* pParams)
{
  // Reading the controls first keeps the user's other entries, which UpdateData(FALSE) would
  // otherwise overwrite with older member values.
  if (!UpdateData(TRUE)) return;
  SetParams(pParams);
  UpdateData(FALSE);
}

void CStereoDlg::SetParams(CHistoryItem* pParams)
{
  // A null item leaves the current choice as it is.
  if (pParams) m_nInversion = RecordOf<STEREORECORD>(*pParams).nInversion;
}

CHistoryItem* CStereoDlg::GetParams(CHistoryItem* pParams)
{
  if (pParams) {
    const STEREORECORD r{m_nInversion};
    pParams->Load(&r);
  }
  return pParams;
}

int CStereoDlg::RunProcess(int nFirst, int nLast)
{
  // The conversion takes the choice from m_nInversion, so the radio group is read into it first.
  if (!UpdateData(TRUE)) return 0;
  return ConvertToStereo(m_pSource->GetWaveFile(), m_result, m_nInversion, nFirst, nLast, nullptr, nullptr);
}
