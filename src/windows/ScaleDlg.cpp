/*
 * Asks for the factor to scale a wave range by and can work out the gain that brings the range's
 * peak to full scale. That gain goes into a field of its own, and the caller's factor changes only
 * in OnOK.
 */
#include "windows/ScaleDlg.h"

#include "core/ScaleRange.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "windows/WaveWnd.h"

#include <cmath>

BEGIN_MESSAGE_MAP(CScaleDlg, COwnerDialog)
ON_COMMAND(IDC_SCALE_FIND_MAX, OnComputeMaximum)
END_MESSAGE_MAP()

CScaleDlg::CScaleDlg(CWaveWnd* pWnd, int nFirst, int nEnd, float* pFactor)
    : COwnerDialog(IDD_SCALE, pWnd, TRUE, 0, nullptr),
      m_pWnd(pWnd),
      m_nFirst(nFirst),
      m_nEnd(nEnd),
      m_pFactor(pFactor)
{
}

BOOL CScaleDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetItemFloat(IDC_SCALE_FACTOR, *m_pFactor);
  ::SetDlgItemTextA(m_hWnd, IDC_SCALE_MAX_GAIN, "");
  return TRUE;
}

void CScaleDlg::OnComputeMaximum()
{
  // Hiding the dialog and pumping messages lets the windows beneath repaint before the search.
  ShowWindow(SW_HIDE);
  PumpMessages();
  short nPeak = 0;
  BOOL bFound = FindPeakInRange(m_nFirst, m_nEnd, &m_pWnd->GetWaveFile(), nPeak);
  ShowWindow(SW_SHOW);
  if (!bFound) return;
  // A silent range would divide by zero.
  if (nPeak == 0) nPeak = 1;
  // A 16-bit peak of 8192 gives a gain of about 4, and an 8-bit peak of 64 gives 2.
  float fFull = m_pWnd->Is8Bit() ? 128.0f : 32767.0f;
  // Only a 16-bit range holding -32768 has a negative peak: it is at full scale.
  float fGain = nPeak < 0 ? -32768.0f / float(nPeak) : fFull / float(nPeak);
  SetItemFloat(IDC_SCALE_MAX_GAIN, fGain);
}

void CScaleDlg::OnOK()
{
  float fFactor = GetItemFloat(IDC_SCALE_FACTOR);
  // The negated test also turns away a value that is not a number.
  if (!(fFactor > 0) || !std::isfinite(fFactor)) {
    ErrorBoxId(5102);
    return;
  }
  *m_pFactor = fFactor;
  EndDialog(IDOK);
}
