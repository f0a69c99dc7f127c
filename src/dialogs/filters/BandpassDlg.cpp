/*
 * Runs one dialog body for two filters, the band-pass and the band-stop, told apart by the type
 * given at construction. The constructor picks the template and records which control ids stand
 * for the two cutoffs and the attenuation list; the other methods reach those controls through the
 * recorded ids. InitControls copies the caller's settings into the controls, and GetParams reads
 * them back, filling its result only when both cutoffs are in range and in order.
 */
#include "dialogs/filters/BandpassDlg.h"

#include "dialogs/filters/LowpassDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>

namespace {

enum { IDD_BANDPASS = 159, IDD_BANDSTOP = 11049 };
enum {
  kBandpassCaptionId = 5049,
  kBandstopCaptionId = 5213,
  kLowerLabelId = 5058,
  kHigherLabelId = 5059,
  kBandpassRangeId = 5060,
  kBandstopRangeId = 5212,
  kCrossedId = 5061
};

}  // namespace

CBandpassDlg::CBandpassDlg(CWaveWnd* pSource, int nRate, FilterSettings* pSettings, CString* pOutput,
                           int nType)
    : CFilterDlgBase(nType == FILTER_BANDSTOP ? IDD_BANDSTOP : IDD_BANDPASS, pSource, nType, pOutput),
      m_pSettings(pSettings)
{
  m_nRate = nRate;
  const BOOL bStop = nType == FILTER_BANDSTOP;
  SetHelpContext(bStop ? 20133 : 20112);
  // The two templates number the same controls differently. A new control that differs between
  // them needs a member here too, or one of the forms will address the wrong window.
  m_nLowerLabel = bStop ? 1101 : IDC_FILTER_LABEL;
  m_nLowerEdit = bStop ? 1096 : IDC_FILTER_FREQUENCY;
  m_nHigherLabel = bStop ? 1100 : IDC_FILTER_HIGHER_LABEL;
  m_nHigherEdit = bStop ? 1097 : IDC_FILTER_HIGHER;
  m_nCombo = bStop ? 1098 : IDC_FILTER_ATTENUATION;
  // Only the band-stop replaces these two ids; the band-pass keeps what the base class has set.
  if (bStop) {
    m_nOutputLabelId = 1102;
    m_nChangeId = 1099;
  }
  // The halving is done in integers before the conversion: a rate of 11025 gives 5512.0, not
  // 5512.5.
  m_spins.push_back({bStop ? 1422 : 1408, m_nLowerEdit, 20.0, double(nRate / 2), 100.0});
  m_spins.push_back({bStop ? 1423 : 1409, m_nHigherEdit, 20.0, double(nRate / 2), 100.0});
}

void CBandpassDlg::InitControls()
{
  CString strCaption =
    LoadProgramString(m_nType == FILTER_BANDSTOP ? kBandstopCaptionId : kBandpassCaptionId);
  SetWindowText(strCaption + ": " + GetFileNameWithExt(m_strSource));
  ::SetDlgItemTextA(m_hWnd, m_nLowerLabel, LoadProgramString(kLowerLabelId));
  ::SetDlgItemTextA(m_hWnd, m_nHigherLabel, LoadProgramString(kHigherLabelId));
  SetItemFloat(m_nLowerEdit, m_pSettings->fFrequency);
  SetItemFloat(m_nHigherEdit, m_pSettings->fHigher);
  // The list is filled only while empty, so a second call adds no duplicates. The order matters,
  // because nAttenuation is the index: 0 is "20" and 2 is "80".
  if (::SendDlgItemMessageA(m_hWnd, m_nCombo, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"20", "40", "80"})
      ::SendDlgItemMessageA(m_hWnd, m_nCombo, CB_ADDSTRING, 0, LPARAM(item));
  ::SendDlgItemMessageA(m_hWnd, m_nCombo, CB_SETCURSEL, WPARAM(m_pSettings->nAttenuation), 0);
  ::CheckDlgButton(m_hWnd, IDC_FILTER_LINEAR, m_pSettings->nLinearPhase ? BST_CHECKED : BST_UNCHECKED);
}

// Returns 0 with settings filled, or -1 with settings untouched. While a preview runs, bad fields
// are marked instead of a message box being raised; otherwise bMessages decides whether anything
// is said.
int CBandpassDlg::GetParams(FilterSettings& settings, BOOL bMessages)
{
  const BOOL bStop = m_nType == FILTER_BANDSTOP;
  const float fLimit = FilterUpperLimit(m_nRate);
  const float fLowest = bStop ? 40.0f : 20.0f;
  const float fLower = GetItemFloat(m_nLowerEdit), fHigher = GetItemFloat(m_nHigherEdit);
  // The lowest value itself passes but the upper limit does not: a band-stop accepts 40 and
  // refuses 39.9.
  auto inRange = [&](float f) { return f >= fLowest && f < fLimit; };
  const BOOL bLowerOk = inRange(fLower), bHigherOk = inRange(fHigher);
  if (!bLowerOk || !bHigherOk) {
    if (IsRunning()) {
      MarkValid(m_nLowerEdit, bLowerOk);
      MarkValid(m_nHigherEdit, bHigherOk);
    } else if (bMessages) {
      CString strText;
      if (bStop)
        strText.Format(LoadProgramString(kBandstopRangeId), 40L, long(fLimit));
      else
        strText.Format(LoadProgramString(kBandpassRangeId), long(fLimit));
      ErrorBox(strText);
    }
    // A band-stop goes on to say what else is wrong.
    if (!bStop) return -1;
  }
  // Equal cutoffs are refused as well, since the band between them would have no width.
  if (!(fLower < fHigher)) {
    if (IsRunning()) {
      MarkValid(m_nLowerEdit, FALSE);
      MarkValid(m_nHigherEdit, FALSE);
    } else if (bMessages) {
      ErrorBoxId(kCrossedId);
    }
    return -1;
  }
  // Only a band-stop gets here with a cutoff out of range, for example 30 and 500: in order, but
  // 30 is below 40. The range has been reported already.
  if (!bLowerOk || !bHigherOk) return -1;
  // Takes away marks that an earlier failed reading may have left.
  MarkValid(m_nLowerEdit, TRUE);
  MarkValid(m_nHigherEdit, TRUE);
  settings.fFrequency = fLower;
  settings.fHigher = fHigher;
  // With nothing selected the list answers -1, which becomes index 0.
  settings.nAttenuation = std::max(0, int(::SendDlgItemMessageA(m_hWnd, m_nCombo, CB_GETCURSEL, 0, 0)));
  settings.nLinearPhase = ::IsDlgButtonChecked(m_hWnd, IDC_FILTER_LINEAR) == BST_CHECKED;
  return 0;
}
