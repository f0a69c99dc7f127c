/*
 * Lets the user set the balance, gain and inversion of a two-file mix, choose its output and
 * audition it. The dialog holds balance in percent and gain in dB, while the record holds a ratio
 * and a factor; ReadControls and WriteControls convert between them. Slider moves update the
 * fields at once and are passed to a running preview. The preview timer copies the processor's
 * clip state to a lamp, and a click on the lit lamp clears both. The caller must fill in the
 * second input and the output name before DoModal.
 */
#include "dialogs/toolbox/MixDlg.h"

#include <cmath>
#include <cstdio>

#include "dialogs/toolbox/MixRun.h"
#include "dialogs/process/OutputChooser.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/MixSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "ui/SliderBar.h"

namespace {
enum {
  kTemplateId = 11104,
  kHelpId = 20021,
  kOutputTitleId = 5177,
  IDC_INPUT1 = 1177,
  IDC_OUTPUT = 1178,
  IDC_INPUT2 = 1179,
  IDC_BALANCE = 1409,
  IDC_GAIN = 212,
  IDC_CLIP = 1410,
  IDC_GAIN_TEXT = 1411,
  IDC_SHARE1 = 1311,
  IDC_SHARE2 = 1312,
  IDC_OUTPUT_CHANGE = 1416,
  IDC_INVERT1 = 1417,
  IDC_INVERT2 = 1418
};

// The file name of a path shortened to the item's width.
void ShowFileName(HWND hDlg, int nID, const CString& strPath)
{
  if (HWND hItem = ::GetDlgItem(hDlg, nID))
    ::SetWindowTextA(hItem, FitTextToWidth(GetFileName(strPath), hItem));
}

}  // namespace

BEGIN_MESSAGE_MAP(CMixDlg, CAuditionDlg<CMixParams>)
ON_MESSAGE(WM_SLIDER_NOTIFY, OnSliderMoved)
ON_BN_CLICKED(IDC_INVERT1, OnInvertClicked)
ON_BN_CLICKED(IDC_INVERT2, OnInvertClicked)
ON_BN_CLICKED(IDC_OUTPUT_CHANGE, OnSelectOutput)
ON_BN_CLICKED(IDC_CLIP, OnClipIndicator)
END_MESSAGE_MAP()

CMixDlg::CMixDlg(CWaveWnd* pSource) : CAuditionDlg<CMixParams>(kTemplateId, pSource, StartMixProcessor)
{
  SetHelpContext(kHelpId);
  // The mix preview is put in first, so that the source name set next goes to it.
  m_online.UsePreview(std::make_unique<CMixRealTimePreview>());
  m_online.SetSource(pSource ? (LPCSTR)pSource->GetPathName() : "", StartMixProcessor);
}

CMixDlg::~CMixDlg() = default;

BOOL CMixDlg::OnInitDialog()
{
  CAuditionDlg<CMixParams>::OnInitDialog();
  if (HWND hClip = ::GetDlgItem(m_hWnd, IDC_CLIP)) {
    m_clip.Attach(hClip);
    m_clip.EnableWindow(FALSE);
    m_clip.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  // The second input is assigned after construction, so it can be handed to the preview only here.
  if (auto* pMix = dynamic_cast<CMixRealTimePreview*>(&m_online.GetPreview()))
    pMix->m_strSecondSource = m_strInput2;
  WriteControls(GetCommitted());
  if (m_clip.m_hWnd) {
    // The lamp starts dark and disabled; only a lit lamp can be clicked.
    m_clip.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    m_clip.EnableWindow(FALSE);
  }
  // The focus starts on the first setting, so that Enter runs the mix rather than the output chooser.
  GotoDlgCtrl(GetDlgItem(IDC_BALANCE));
  // FALSE tells the dialog manager to leave the focus where it was just set.
  return FALSE;
}

void CMixDlg::DoDataExchange(CDataExchange* pDX)
{
  CAuditionDlg<CMixParams>::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) {
    if (m_pSource) ShowFileName(m_hWnd, IDC_INPUT1, m_pSource->GetPathName());
    ShowFileName(m_hWnd, IDC_OUTPUT, m_strOutput);
    ShowFileName(m_hWnd, IDC_INPUT2, m_strInput2);
  }
  DDX_Check(pDX, IDC_INVERT1, m_bInvert1);
  DDX_Check(pDX, IDC_INVERT2, m_bInvert2);
}

void CMixDlg::ShowLabels()
{
  char text[32];
  // The numbers are cut to whole ones, so -2.5 dB shows as -2. The balance is the second input's
  // share: 30 shows 30% there and 70% for the first.
  std::snprintf(text, sizeof text, "%d dB", int(m_dGain));
  SetDlgItemText(IDC_GAIN_TEXT, text);
  std::snprintf(text, sizeof text, "%d%%", int(m_dBalance));
  SetDlgItemText(IDC_SHARE2, text);
  std::snprintf(text, sizeof text, "%d%%", int(100.0 - m_dBalance));
  SetDlgItemText(IDC_SHARE1, text);
}

void CMixDlg::ReadControls(CMixParams& params)
{
  // Fetches the check boxes only; balance and gain are already current from OnSliderMoved. Without
  // a window the fields are used as they are.
  if (m_hWnd) UpdateData(TRUE);
  params.m_dRatio = m_dBalance / 100.0;
  // 6 dB becomes a factor of about 1.995, 0 dB exactly 1.
  params.m_dGain = std::pow(10.0, m_dGain / 20.0);
  params.m_bInvertFirst = m_bInvert1 != 0;
  params.m_bInvertSecond = m_bInvert2 != 0;
}

void CMixDlg::WriteControls(const CMixParams& params)
{
  m_dBalance = params.m_dRatio * 100.0;
  // Zero has no logarithm, so a factor of zero or less is shown as the lowest gain; 0.5 gives
  // about -6.02 dB.
  m_dGain = params.m_dGain > 0 ? 20.0 * std::log10(params.m_dGain) : m_dGainLow;
  m_bInvert1 = params.m_bInvertFirst;
  m_bInvert2 = params.m_bInvertSecond;
  // Before the window exists only the fields are set; OnInitDialog calls again to fill the
  // controls.
  if (!m_hWnd) return;
  UpdateData(FALSE);
  // Slider positions run from 0 to 100 over the range: on a range of -20 to 20, a gain of 0 stands
  // at 50.
  const int nBalance = int((m_dBalance - m_dBalanceLow) * 100.0 / (m_dBalanceHigh - m_dBalanceLow));
  const int nGain = int((m_dGain - m_dGainLow) * 100.0 / (m_dGainHigh - m_dGainLow));
  ::SendDlgItemMessageA(m_hWnd, IDC_BALANCE, WM_SLIDER_SETPOS, WPARAM(nBalance), 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_GAIN, WM_SLIDER_SETPOS, WPARAM(nGain), 0);
  ShowLabels();
}

LRESULT CMixDlg::OnSliderMoved(WPARAM wParam, LPARAM lParam)
{
  // The inverse of the positions set in WriteControls; the high word of lParam tells which slider
  // moved.
  const double dPosition = double(int(wParam));
  switch (HIWORD(lParam)) {
    case IDC_GAIN:
      m_dGain = m_dGainLow + dPosition / 100.0 * (m_dGainHigh - m_dGainLow);
      break;
    case IDC_BALANCE:
      m_dBalance = m_dBalanceLow + dPosition / 100.0 * (m_dBalanceHigh - m_dBalanceLow);
      break;
    default:
      return 0;
  }
  ShowLabels();
  ApplyToRunningPreview(FALSE);
  return 0;
}

void CMixDlg::OnSelectOutput()
{
  if (!UpdateData(TRUE)) return;
  if (!COutputChooser::Choose(this, kOutputTitleId, m_strOutput, OutputFiles::wave, OutputRefused::end,
                              [this](const CString& strName) {
                                // The chooser's test accepts a name only if it passes the check
                                // against both inputs; without a frame or source there is nothing
                                // to compare with, so the name passes.
                                CMainFrame* pFrame = GetMainFrame();
                                return !pFrame || !m_pSource ||
                                       pFrame->CheckTwoInputs(m_pSource->GetPathName(), m_strInput2, strName,
                                                              TRUE, 0) == 0;
                              }))
    return;
  ShowFileName(m_hWnd, IDC_OUTPUT, m_strOutput);
}

void CMixDlg::OnClipIndicator()
{
  // A press let go off the lamp leaves it lit, and clickable.
  if (m_clip.SendMessage(BM_GETCHECK) != BST_UNCHECKED) return;
  m_clip.EnableWindow(FALSE);
  auto* pMix = DYNAMIC_DOWNCAST(CMixSoundProcessor, m_online.GetPreview().m_pProcessor);
  // The processor's flag must be cleared too, or the next timer tick would light the lamp again.
  if (IsRunning() && pMix) pMix->SetClipped(FALSE);
}

void CMixDlg::OnPreviewTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent == m_nTimer && m_clip.m_hWnd) {
    auto* pMix = DYNAMIC_DOWNCAST(CMixSoundProcessor, m_online.GetPreview().m_pProcessor);
    const int nClipped = IsRunning() && pMix && pMix->GetClipped() ? BST_CHECKED : BST_UNCHECKED;
    // The lamp is touched only when its state changes, not at every tick. Once the preview stops,
    // the state counts as not clipped and the lamp goes dark.
    if (nClipped != int(m_clip.SendMessage(BM_GETCHECK))) {
      m_clip.SendMessage(BM_SETCHECK, WPARAM(nClipped));
      m_clip.EnableWindow(nClipped == BST_CHECKED);
    }
  }
  CAuditionDlg<CMixParams>::OnPreviewTimer(nIDEvent);
}

int CMixDlg::RunPreviewProcess(int nFirst, int nLast)
{
  if (!m_pSource) return 1;
  // The mix writes the temporary result by its name; the dialog's object lets go of it meanwhile.
  const CString strResult = m_result.GetName();
  // Must come before Close, which would otherwise delete the file.
  m_result.SetDeleteOnClose(FALSE);
  m_result.Close();
  int nResult;
  {
    CProgressDlg progress(this);
    // Mixes only the range asked for, with the committed settings.
    nResult = RunMixFileToFile(m_pSource->GetPathName(), m_strInput2, strResult, GetCommitted(), nFirst,
                               nLast, TRUE, &progress);
    progress.Close();
  }
  // Reopened after a cancelled or failed mix as well, so that m_result holds its file again; if
  // that fails, the file is deleted by name.
  if (!m_result.Open(strResult, 2)) {
    ::DeleteFileA(strResult);
    return 1;
  }
  m_result.SetDeleteOnClose(TRUE);
  m_result.SetParking(TRUE);
  // Cancelling counts as failure here: 0 is returned only for a finished mix.
  return nResult == MIX_DONE ? 0 : 1;
}
