// CUnpackDlg: the separation and threshold settings of Toolbox > Unpack.
#include "dialogs/toolbox/UnpackDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "dialogs/toolbox/SilenceDetector.h"
#include "platform/user/CommCtrl.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

enum : int {
  IDC_SEPARATION = 1084,
  IDC_SEPARATION_SPIN = 1085,
  IDC_THRESHOLD = 1086,
  IDC_FIND = 1087,
  IDC_THRESHOLD_SPIN = 1088,
  IDS_NO_SILENCE_AT_START = 5410,
  IDS_NO_SILENCE_IN_BLOCK = 5411,
};

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CUnpackDlg, COwnerDialog)
  ON_NOTIFY(UDN_DELTAPOS, IDC_SEPARATION_SPIN, OnSpinSeparation)
  ON_BN_CLICKED(IDC_FIND, OnFindThreshold)
END_MESSAGE_MAP()
// clang-format on

CUnpackDlg::CUnpackDlg(CWaveWnd* pSource)
    : COwnerDialog(IDD_UNPACK, pSource, TRUE, 1, nullptr),
      m_strSource(pSource ? pSource->GetPathName() : CString()),
      m_pSource(pSource)
{
  SetHelpContext(20176);
}

// Values already on a quarter move a full one: 1.25 goes to 1.5 or 1.0. The last clamp holds the
// ends, since 5.0 up would give 5.25 and 0.5 down 0.25.
float CUnpackDlg::StepSeparation(float fSeparation, BOOL bUp)
{
  // (A text that is no number steps from the lowest time.)
  const float x = std::isnan(fSeparation) ? 0.5f : std::clamp(fSeparation, 0.5f, 5.0f);
  // The next quarter second either way (1.1 goes up to 1.25 and down to 1.0).
  const float y = bUp ? std::floor(x * 4 + 1) / 4 : std::ceil(x * 4 - 1) / 4;
  return std::clamp(y, 0.5f, 5.0f);
}

BOOL CUnpackDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  ::SendDlgItemMessageA(m_hWnd, IDC_SEPARATION_SPIN, UDM_SETRANGE32, 50, 10000);
  ::SendDlgItemMessageA(m_hWnd, IDC_SEPARATION_SPIN, UDM_SETPOS32, 0, LPARAM(int(m_fSeparation * 100)));
  ::SendDlgItemMessageA(m_hWnd, IDC_THRESHOLD_SPIN, UDM_SETRANGE32, 1, 1000);
  ::SendDlgItemMessageA(m_hWnd, IDC_THRESHOLD_SPIN, UDM_SETPOS32, 0, LPARAM(m_nThreshold));
  char caption[128] = "";
  ::GetWindowTextA(m_hWnd, caption, sizeof caption);
  // The whole caption takes at most two thirds of the dialog's width, so the title bar shows it all.
  CRect rc;
  GetWindowRect(&rc);
  SetWindowText(FitTextToWidth(m_strSource, m_hWnd, CString(caption) + ": ", nullptr, rc.Width() * 2 / 3));
  return TRUE;
}

// Going out, both fields are written from the members. Coming in, both texts are checked before
// either member changes, so a bad separation also keeps the old threshold.
void CUnpackDlg::DoDataExchange(CDataExchange* pDX)
{
  COwnerDialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    ::SetDlgItemInt(m_hWnd, IDC_THRESHOLD, UINT(m_nThreshold), FALSE);
    SetItemFloat(IDC_SEPARATION, m_fSeparation);
    return;
  }
  char text[64] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_THRESHOLD, text, sizeof text);
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Refuses empty text, anything after the digits as in 12a, and huge numbers, which strtol turns
  // into a limit value outside 1..1000.
  if (end == text || *end || n < 1 || n > 1000) {
    ErrorBox("The detection threshold must be an integer between 1 and 1000. Please enter another number");
    pDX->Fail();
    return;
  }
  const float f = GetItemFloat(IDC_SEPARATION);
  // The negated form also refuses NaN, which fails both comparisons.
  if (!(f >= 0.5f && f <= 5.0f)) {
    ErrorBox(
      "The maximum separation time cannot be shorter than 0.5 seconds and longer than 5.0 seconds. Please "
      "enter "
      "another number.");
    pDX->Fail();
    return;
  }
  m_nThreshold = int(n);
  m_fSeparation = f;
}

void CUnpackDlg::OnSpinSeparation(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  *pResult = 1;  // the spin's own change is cancelled
  // The step starts from the text in the field, so a typed value not yet stored counts. NaN passes
  // through this clamp and is dealt with in StepSeparation.
  const float x = std::clamp(GetItemFloat(IDC_SEPARATION), 0.5f, 5.0f);
  m_fSeparation = StepSeparation(x, pUpDown->iDelta > 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_SEPARATION_SPIN, UDM_SETPOS32, 0, LPARAM(int(m_fSeparation * 100)));
  SetItemFloat(IDC_SEPARATION, m_fSeparation);
}

void CUnpackDlg::OnFindThreshold()
{
  // Takes over the typed values first: the UpdateData(FALSE) at the end writes both fields and
  // would otherwise undo a separation just typed.
  if (!UpdateData(TRUE)) return;
  CSilenceDetector detector;
  if (!detector.Open(m_strSource)) return;
  const int nBlockFirst = m_pSource ? m_pSource->GetBlockStart() : -1;
  const int nBlockLast = m_pSource ? m_pSource->GetBlockEnd() : -1;
  const BOOL bBlock = nBlockFirst >= 0;
  detector.m_nThreshold = m_nThreshold;
  // Without a block, frames 0 to 1100 are scanned, and frame 1100 is where learn mode sets the
  // threshold. After a refusal the detector's value is not taken over, so the field keeps the
  // user's number.
  if (!detector.Run(bBlock ? nBlockFirst : 0, bBlock ? nBlockLast : 1101)) {
    UpdateData(FALSE);
    return;
  }
  // A measured threshold above 1000 lies outside the field's range and is not accepted as silence.
  // A result of 0, as from digital silence, is raised to 1, the lowest value the field takes.
  if (detector.m_nThreshold > 1000)
    ErrorBoxId(bBlock ? IDS_NO_SILENCE_IN_BLOCK : IDS_NO_SILENCE_AT_START);
  else
    m_nThreshold = std::max(1, detector.m_nThreshold);
  UpdateData(FALSE);
}

void CUnpackDlg::OnOK()
{
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
