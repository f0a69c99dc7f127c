/*
 * Puts cutoff, attenuation and linear phase into the dialog's controls and reads them back for
 * both the low-pass and the high-pass, the type choosing template, caption and spin. GetParams
 * fills the settings only once the cutoff has passed its range check, whose upper end follows the
 * sampling rate.
 */
#include "dialogs/filters/LowpassDlg.h"

#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>

namespace {

enum { IDD_LOWPASS = 154, IDD_HIGHPASS = 162 };
enum { kLowpassCaptionId = 5052, kHighpassCaptionId = 5051, kCutoffLabelId = 5057, kCutoffRangeId = 5054 };

}  // namespace

// The limit grows in proportion to the rate within each class: 8000 Hz gives 8000 * 5000 / 11025,
// about 3628 Hz, and 48000 Hz about 21769. bNotch matters only up to 11025.
float FilterUpperLimit(int nRate, BOOL bNotch)
{
  const float fRate = float(nRate);
  if (nRate <= 11025) return fRate * (bNotch ? 4500.0f : 5000.0f) / 11025.0f;
  if (nRate <= 22050) return fRate * 10000.0f / 22050.0f;
  return fRate * 20000.0f / 44100.0f;
}

// pSettings is kept as a pointer, read by InitControls and written by StoreParams, so it must
// outlive the dialog.
CLowpassDlg::CLowpassDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput, int nType)
    : CFilterDlgBase(nType == FILTER_HIGHPASS ? IDD_HIGHPASS : IDD_LOWPASS, pSource, nType, pOutput),
      m_pSettings(pSettings)
{
  m_nRate = nRate;
  SetHelpContext(nType == FILTER_HIGHPASS ? 20111 : 20110);
  m_spins.push_back(
    {nType == FILTER_HIGHPASS ? 1421 : 1420, IDC_FILTER_FREQUENCY, 20.0, double(nRate / 2), 100.0});
}

void CLowpassDlg::InitControls()
{
  CString strCaption = LoadProgramString(m_nType == FILTER_HIGHPASS ? kHighpassCaptionId : kLowpassCaptionId);
  SetWindowText(strCaption + ": " + GetFileNameWithExt(m_strSource));
  ::SetDlgItemTextA(m_hWnd, IDC_FILTER_LABEL, LoadProgramString(kCutoffLabelId));
  SetItemFloat(IDC_FILTER_FREQUENCY, m_pSettings->fFrequency);
  // Filled only when empty, so that entries are not doubled; their order is the index kept in
  // nAttenuation.
  if (::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"20", "40", "80"})
      ::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_ADDSTRING, 0, LPARAM(item));
  ::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_SETCURSEL, WPARAM(m_pSettings->nAttenuation), 0);
  ::CheckDlgButton(m_hWnd, IDC_FILTER_LINEAR, m_pSettings->nLinearPhase ? BST_CHECKED : BST_UNCHECKED);
}

int CLowpassDlg::GetParams(FilterSettings& settings, BOOL bMessages)
{
  const float fLimit = FilterUpperLimit(m_nRate);
  const float fCutoff = GetItemFloat(IDC_FILTER_FREQUENCY);
  // The limit itself is refused, and the negated test also turns away a NaN.
  if (!(fCutoff >= 20.0f && fCutoff < fLimit)) {
    if (IsRunning()) {
      MarkValid(IDC_FILTER_FREQUENCY, FALSE);
    } else if (bMessages) {
      CString strText;
      strText.Format(LoadProgramString(kCutoffRangeId), long(fLimit));
      ErrorBox(strText);
    }
    return -1;
  }
  MarkValid(IDC_FILTER_FREQUENCY, TRUE);
  settings.fFrequency = fCutoff;
  settings.fHigher = 0.0f;
  // Without a selection CB_GETCURSEL gives -1, which becomes index 0, "20".
  settings.nAttenuation =
    std::max(0, int(::SendDlgItemMessageA(m_hWnd, IDC_FILTER_ATTENUATION, CB_GETCURSEL, 0, 0)));
  settings.nLinearPhase = ::IsDlgButtonChecked(m_hWnd, IDC_FILTER_LINEAR) == BST_CHECKED;
  return 0;
}
