// CWaveToRawDlg: the name of the headerless file a wave file becomes.
#include "dialogs/conversions/WaveToRawDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

CWaveToRawDlg::CWaveToRawDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput)
    : COwnerDialog(IDD_WAVE_TO_RAW, pParent, TRUE, 0, nullptr), m_strInput(lpszInput), m_strOutput(strOutput)
{
  SetHelpContext(20155);
}

BOOL CWaveToRawDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetDlgItemFileName(m_hWnd, IDC_WAV_INPUT, m_strInput);
  SetDlgItemFileName(m_hWnd, IDC_WAV_OUTPUT, m_strOutput);
  return TRUE;
}

void CWaveToRawDlg::OnChangeOutput()
{
  COutputChooser::Choose(this, 5137, m_strOutput, OutputFiles::any, OutputRefused::askAgain,
                         [](const CString& strName) {
                           const BOOL bWave = HasWavExtension(strName);
                           if (bWave) ErrorBoxId(5138);
                           return !bWave;
                         });
  SetDlgItemFileName(m_hWnd, IDC_WAV_OUTPUT, m_strOutput);
}

// clang-format off
BEGIN_MESSAGE_MAP(CWaveToRawDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_WAV_OUTPUT_CHANGE, OnChangeOutput)
END_MESSAGE_MAP()
// clang-format on
