/*
 * Runs the notch dialog on the shared filter body, with frequency and rejection band as its
 * settings. GetParams packs both into a FilterSettings, the form the base class passes around, and
 * NotchOf turns that back into notch settings for the audition and the on-line preview. Both of
 * these go to the DeHum notcher instead of the IIR filter run.
 */
#include "dialogs/filters/NotchDlg.h"

#include "dialogs/restore/DeHumRun.h"
#include "dialogs/filters/LowpassDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <cstdio>

namespace {

enum { IDD_NOTCH = 164, IDC_NOTCH_SPIN = 1424 };
enum { kCaptionId = 5050, kFrequencyLabelId = 5062, kFrequencyRangeId = 5063, kBandTooWideId = 5287 };
enum : UINT { kBandNotPositiveId = 0x7EA4 };

}  // namespace

CNotchDlg::CNotchDlg(CWaveWnd* pSource, int nRate, NotchSettings* pSettings, CString* pOutput)
    : CFilterDlgBase(IDD_NOTCH, pSource, FILTER_NOTCH, pOutput), m_pSettings(pSettings)
{
  m_nRate = nRate;
  SetHelpContext(20113);
  m_spins.push_back({IDC_NOTCH_SPIN, IDC_FILTER_FREQUENCY, 20.0, double(nRate / 2), 100.0});
}

void CNotchDlg::InitControls()
{
  SetWindowText(LoadProgramString(kCaptionId) + ": " + GetFileNameWithExt(m_strSource));
  ::SetDlgItemTextA(m_hWnd, IDC_FILTER_LABEL, LoadProgramString(kFrequencyLabelId));
  SetItemFloat(IDC_FILTER_FREQUENCY, m_pSettings->fFrequency);
  ::CheckDlgButton(m_hWnd, IDC_FILTER_LINEAR, m_pSettings->nLinearPhase ? BST_CHECKED : BST_UNCHECKED);
  if (::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"})
      ::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_ADDSTRING, 0, LPARAM(item));
  // The attenuation control holds the band in Hz here. Its text is what GetParams reads, so the
  // position in the list plays no part.
  SetItemFloat(IDC_FILTER_ATTENUATION, m_pSettings->fBand);
}

int CNotchDlg::GetParams(FilterSettings& settings, BOOL bMessages)
{
  // Marks the edit while the preview runs, otherwise shows the text if messages are wanted; its -1
  // is GetParams' own result.
  auto refuse = [&](int nID, const CString& strText) {
    if (IsRunning())
      MarkValid(nID, FALSE);
    else if (bMessages)
      ErrorBox(strText);
    return -1;
  };
  const float fLimit = FilterUpperLimit(m_nRate, TRUE);
  const float fFrequency = GetItemFloat(IDC_FILTER_FREQUENCY);
  // Checked before the band, whose upper bound depends on this frequency.
  if (!(fFrequency >= 20.0f && fFrequency < fLimit)) {
    CString strText;
    strText.Format(LoadProgramString(kFrequencyRangeId), long(fLimit));
    return refuse(IDC_FILTER_FREQUENCY, strText);
  }
  MarkValid(IDC_FILTER_FREQUENCY, TRUE);
  char szBand[32] = {0};
  ::GetDlgItemTextA(m_hWnd, IDC_FILTER_ATTENUATION, szBand, sizeof szBand);
  float fBand = 0.0f;
  // Takes the leading number, so "10 Hz" reads as 10; empty text converts nothing and is refused
  // below.
  const BOOL bNumber = std::sscanf(szBand, "%f", &fBand) == 1;
  // The band may be at most half the frequency: at 60 Hz, 30 passes and 31 is refused.
  if (!bNumber || 2.0f * fBand > fFrequency) {
    CString strText;
    strText.Format(LoadProgramString(kBandTooWideId), long(fFrequency) / 2);
    return refuse(IDC_FILTER_ATTENUATION, strText);
  }
  // A band of no width leaves the notcher nothing to design.
  if (!(fBand > 0.0f)) return refuse(IDC_FILTER_ATTENUATION, LoadProgramString(kBandNotPositiveId));
  MarkValid(IDC_FILTER_ATTENUATION, TRUE);
  // The band travels in fHigher, and the attenuation index stays 0 because a notch has none.
  settings = {fFrequency, fBand, 0, ::IsDlgButtonChecked(m_hWnd, IDC_FILTER_LINEAR) == BST_CHECKED};
  return 0;
}

CRunResult CNotchDlg::RunAudition(const FilterSettings& settings, int nFirst, int nLast, LPCSTR lpszPath)
{
  // Starts as failed, so a run that returns without setting an outcome does not count as done.
  CRunResult::EOutcome outcome = CRunResult::failed;
  RunDeHumWithParams(m_pSource, NotchOf(settings), nFirst, nLast, lpszPath, &outcome);
  // An unfinished run has said so already.
  return CRunResult(outcome == CRunResult::done ? CRunResult::done : CRunResult::failed);
}

CProcessParams* CNotchDlg::MakeOnlineParams(const FilterSettings& settings)
{
  // The settings become the last used ones as soon as a preview record is made, without waiting
  // for OK.
  LastNotchSettings() = NotchOf(settings);
  return new CNotcherParams(MakeNotchParams(NotchOf(settings)));
}
