// CWaveToRawDlg: the name of the headerless file a wave file becomes.
#include "dialogs/conversions/WaveToRawDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

// The caller's output string is edited through the reference and must outlive the dialog; a
// changed name therefore survives Cancel.
CWaveToRawDlg::CWaveToRawDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput, BOOL bInPlace)
    : COwnerDialog(IDD_WAVE_TO_RAW, pParent, TRUE, 0, nullptr),
      m_strInput(lpszInput),
      m_strOutput(strOutput),
      m_bInPlace(bInPlace)
{
  SetHelpContext(20155);
}

BOOL CWaveToRawDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetDlgItemFileName(m_hWnd, IDC_WAV_INPUT, m_strInput);
  SetDlgItemFileName(m_hWnd, IDC_WAV_OUTPUT, m_strOutput);
  if (CWnd* pNote = GetDlgItem(IDC_WAV_IN_PLACE)) pNote->ShowWindow(m_bInPlace ? SW_SHOW : SW_HIDE);
  // Enter converts: the focus starts on OK, not on Change.
  if (CWnd* pOk = GetDlgItem(IDOK)) {
    GotoDlgCtrl(pOk);
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to the first tab stop.
    return FALSE;
  }
  return TRUE;
}

void CWaveToRawDlg::OnChangeOutput()
{
  COutputChooser::Choose(this, 5137, m_strOutput, OutputFiles::any, OutputRefused::askAgain,
                         [](const CString& strName) {
                           // A wave extension is refused because the result has no header; the
                           // message comes from here, before the refusal is returned.
                           const BOOL bWave = HasWavExtension(strName);
                           if (bWave) ErrorBoxId(5138);
                           return !bWave;
                         });
  // The name is shown again whatever the outcome, so the field follows the string itself.
  SetDlgItemFileName(m_hWnd, IDC_WAV_OUTPUT, m_strOutput);
}

// clang-format off
BEGIN_MESSAGE_MAP(CWaveToRawDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_WAV_OUTPUT_CHANGE, OnChangeOutput)
END_MESSAGE_MAP()
// clang-format on
