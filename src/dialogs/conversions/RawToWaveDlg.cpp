// CRawToWaveDlg: the layout of a headerless file and the name of the WAVE file it becomes.
#include "dialogs/conversions/RawToWaveDlg.h"

#include "core/WaveFile.h"
#include "dialogs/process/OutputChooser.h"
#include "dialogs/conversions/RawWaveConversions.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// The output name, rate and two indices are references to the caller's variables, which must
// outlive the dialog. The input name is held in a member of its own.
CRawToWaveDlg::CRawToWaveDlg(CWnd* pParent, LPCSTR lpszInput, CString& strOutput, int& nRate,
                             int& nChannelsIndex, int& nBitsIndex, LONGLONG nDataBytes)
    : COwnerDialog(IDD_RAW_TO_WAVE, pParent, TRUE, 0, nullptr),
      m_strInput(lpszInput),
      m_strOutput(strOutput),
      m_nRate(nRate),
      m_nChannelsIndex(nChannelsIndex),
      m_nBitsIndex(nBitsIndex),
      m_nDataBytes(nDataBytes)
{
  SetHelpContext(20120);
}

BOOL CRawToWaveDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetDlgItemFileName(m_hWnd, IDC_RAW_INPUT, m_strInput);
  SetDlgItemFileName(m_hWnd, IDC_RAW_OUTPUT, m_strOutput);
  // A rate without a button of its own, such as 48000, selects the "Other" button.
  int nRadio = m_nRate == 11025   ? IDC_RAW_11K
               : m_nRate == 22050 ? IDC_RAW_22K
               : m_nRate == 44100 ? IDC_RAW_44K
                                  : IDC_RAW_OTHER;
  // The ids from IDC_RAW_11K to IDC_RAW_OTHER, 1070 to 1080, also enclose the channel and bit
  // buttons 1073 to 1076. Those must be checked after this call, which would otherwise clear them.
  CheckRadioButton(IDC_RAW_11K, IDC_RAW_OTHER, nRadio);
  // The edit gets the rate even when a fixed rate is selected, so it is already filled when the
  // user turns to "Other".
  SetDlgItemInt(IDC_RAW_OTHER_RATE, UINT(m_nRate), FALSE);
  GetDlgItem(IDC_RAW_OTHER_RATE)->EnableWindow(nRadio == IDC_RAW_OTHER);
  CheckRadioButton(IDC_RAW_MONO, IDC_RAW_STEREO, m_nChannelsIndex ? IDC_RAW_STEREO : IDC_RAW_MONO);
  CheckRadioButton(IDC_RAW_8BIT, IDC_RAW_16BIT, m_nBitsIndex ? IDC_RAW_16BIT : IDC_RAW_8BIT);
  return TRUE;
}

void CRawToWaveDlg::OnRateRadio()
{
  // All four rate buttons lead here, so the edit is enabled exactly while "Other" is checked.
  GetDlgItem(IDC_RAW_OTHER_RATE)->EnableWindow(IsDlgButtonChecked(IDC_RAW_OTHER));
}

BOOL CRawToWaveDlg::CheckNames()
{
  CMainFrame* pFrame = GetMainFrame();
  // The pair of names is checked only once the output name alone has passed. Without a main frame
  // there is nothing to ask and the names pass.
  return !pFrame || (pFrame->CheckDestination(m_strOutput, TRUE, 0) == 0 &&
                     pFrame->CheckSourceAndDestination(m_strInput, m_strOutput, TRUE, 0) == 0);
}

// The results may be partly filled when FALSE is returned, which is why OnOK and OnPreview pass
// locals instead of the members.
BOOL CRawToWaveDlg::ReadLayout(int& nRate, int& nChannelsIndex, int& nBitsIndex)
{
  if (!CheckNames()) return FALSE;
  if (IsDlgButtonChecked(IDC_RAW_11K)) {
    nRate = 11025;
  } else if (IsDlgButtonChecked(IDC_RAW_22K)) {
    nRate = 22050;
  } else if (IsDlgButtonChecked(IDC_RAW_44K)) {
    nRate = 44100;
  } else {
    CString strText;
    GetDlgItemText(IDC_RAW_OTHER_RATE, strText);
    const RawLayoutFault fault = ParseRawRate(strText, nRate);
    if (fault.error != RawLayoutError::none) {
      ShowRawLayoutFault(fault, m_strInput);
      return FALSE;
    }
  }
  nChannelsIndex = IsDlgButtonChecked(IDC_RAW_STEREO) ? 1 : 0;
  nBitsIndex = IsDlgButtonChecked(IDC_RAW_16BIT) ? 1 : 0;
  // Checked last, because the data size can be judged only once channels and bits are known.
  const RawLayoutFault fault = CheckRawLayout(m_nDataBytes, nChannelsIndex, nBitsIndex);
  if (fault.error != RawLayoutError::none) {
    ShowRawLayoutFault(fault, m_strInput);
    return FALSE;
  }
  return TRUE;
}

void CRawToWaveDlg::OnOK()
{
  int nRate, nChannelsIndex, nBitsIndex;
  // On a failed check the base class's OnOK is not reached, so the dialog stays open and the
  // caller's rate and indices are unchanged.
  if (!ReadLayout(nRate, nChannelsIndex, nBitsIndex)) return;
  m_nRate = nRate;
  m_nChannelsIndex = nChannelsIndex;
  m_nBitsIndex = nBitsIndex;
  COwnerDialog::OnOK();
}

void CRawToWaveDlg::OnPreview()
{
  int nRate, nChannelsIndex, nBitsIndex;
  if (!ReadLayout(nRate, nChannelsIndex, nBitsIndex)) return;
  // The indices are 0 or 1: index 1 means two channels in the one case and 16 bits in the other.
  const int nChannels = nChannelsIndex + 1, nBits = nBitsIndex ? 16 : 8;
  const int nAlign = nChannels * nBits / 8;
  // The division drops an incomplete last frame. The cap keeps nCount * nAlign within an int,
  // since nAlign is at most 4: 536870911 * 4 = 2147483644.
  const int nCount = int(std::min<long long>(GetRawFileSize(m_strInput) / nAlign, INT_MAX / 4));
  CWaveHeader header;
  BuildWaveHeader(header, WORD(nChannels), DWORD(nRate), WORD(nAlign), WORD(nBits), DWORD(nCount * nAlign));
  // An input shorter than one frame has nothing to play.
  if (nCount <= 0) return;
  CWaveWnd player(m_strInput, &header);
  // Plays with the layout now on screen; the members are not changed, so a preview followed by
  // Cancel leaves the caller's layout alone.
  player.Play(0, nCount, m_strInput, this, nullptr, FALSE, FALSE, &header);
}

void CRawToWaveDlg::OnChangeOutput()
{
  // The check ignores its argument and tests m_strOutput through CheckNames, so the new name must
  // already be stored there when it runs.
  COutputChooser::Choose(this, 5133, m_strOutput, OutputFiles::wave, OutputRefused::askAgain,
                         [this](const CString&) { return CheckNames(); });
  // Shown again whatever the outcome, so the control matches m_strOutput.
  SetDlgItemFileName(m_hWnd, IDC_RAW_OUTPUT, m_strOutput);
}

// clang-format off
BEGIN_MESSAGE_MAP(CRawToWaveDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_RAW_OUTPUT_CHANGE, OnChangeOutput)
  ON_BN_CLICKED(IDC_RAW_11K, OnRateRadio)
  ON_BN_CLICKED(IDC_RAW_22K, OnRateRadio)
  ON_BN_CLICKED(IDC_RAW_44K, OnRateRadio)
  ON_BN_CLICKED(IDC_RAW_OTHER, OnRateRadio)
  ON_BN_CLICKED(IDC_RAW_PREVIEW, OnPreview)
END_MESSAGE_MAP()
// clang-format on
