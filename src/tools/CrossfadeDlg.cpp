/*
 * Runs the modal crossfade of two wave windows taken from the main frame. The fade length is held
 * both in milliseconds and in samples; whichever field is typed in drives the other, and
 * m_bInUpdate stops the fields from answering each other. OnOK and OnAudition check the names and
 * formats and then call Crossfade, which passes both inputs and their cursors to WriteCrossfade.
 * An audition goes to a temporary file that is reused until the length or curve changes or the
 * dialog ends. A run that writes the real output also stores the settings in the statics, for the
 * next opening to read.
 */
#include "tools/CrossfadeDlg.h"

#include "dialogs/process/OutputChooser.h"
#include "platform/afxwin/Controls.h"
#include "platform/base/Files.h"
#include "shell/MainFrame.h"
#include "tools/WaveFrames.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"

#include <algorithm>
#include <cstdio>

BEGIN_MESSAGE_MAP(CCrossfadeDlg, COwnerDialog)
ON_CONTROL(EN_UPDATE, 1064, OnUpdateTime)
ON_CONTROL(EN_UPDATE, 1067, OnUpdateSamples)
ON_CONTROL(EN_KILLFOCUS, 1064, OnKillFocusTime)
ON_CONTROL(EN_KILLFOCUS, 1067, OnKillFocusSamples)
ON_WM_VSCROLL()
ON_BN_CLICKED(1062, OnChangeOutput)
ON_BN_CLICKED(1072, OnAudition)
ON_BN_CLICKED(1070, OnLinear)
ON_BN_CLICKED(1071, OnLogarithmic)
END_MESSAGE_MAP()

BOOL CCrossfadeDlg::s_bFirstUse = TRUE;
// OnInitDialog reads this and the other stored settings only when s_bFirstUse is FALSE; the first
// opening sets its own defaults.
int CCrossfadeDlg::s_nTime = 1000;
int CCrossfadeDlg::s_nSamples = 22050;
BOOL CCrossfadeDlg::s_bLinear = TRUE;
CString CCrossfadeDlg::s_strOutput = "RESULTxx.WAV";

void DoCrossfade(CWnd* pFrame)
{
  CCrossfadeDlg* pDlg = new (std::nothrow) CCrossfadeDlg(pFrame);
  if (!pDlg) {
    ErrorBoxId(5281);
    return;
  }
  pDlg->DoModal();
  delete pDlg;
}

CCrossfadeDlg::CCrossfadeDlg(CWnd* pParent) : COwnerDialog(11033, pParent, TRUE, 1, nullptr)
{
  SetHelpContext(20138);
}

CCrossfadeDlg::~CCrossfadeDlg()
{
  DiscardAudition();
}

void CCrossfadeDlg::DiscardAudition()
{
  // m_bAuditionValid tells whether m_strAudition names a finished file on disk. The name stays set
  // after the file is removed, so test the flag and not the name.
  if (m_bAuditionValid && !m_strAudition.IsEmpty()) std::remove(m_strAudition);
  m_bAuditionValid = FALSE;
}

BOOL CCrossfadeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  CMainFrame* pFrame = GetMainFrame();
  m_pInput1 = pFrame ? pFrame->GetSourceWnd() : nullptr;
  m_pInput2 = pFrame ? pFrame->GetDestinationWnd() : nullptr;
  // Without both windows there is nothing to join. EndDialog called from here closes the dialog
  // before it is shown.
  if (!m_pInput1 || !m_pInput2) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_strInput1 = m_pInput1->GetPathName();
  m_strInput2 = m_pInput2->GetPathName();
  m_nCursor1 = m_pInput1->GetCursor();
  m_nCursor2 = m_pInput2->GetCursor();
  m_strOutput = s_bFirstUse ? MakePathInCurrentDir("RESULT.WAV") : s_strOutput;
  m_nRate1 = m_pInput1->GetSampleRate();
  m_nRate2 = m_pInput2->GetSampleRate();
  // TIME_MAX / 1000 is 20 seconds, and the sample count is rounded down to a whole thousand: 11025
  // Hz gives 220500, which becomes 220000.
  m_nMax = int((long long)TIME_MAX / 1000 * m_nRate1 / 1000 * 1000);
  m_nMin = 0;
  // The bottom of the level axis, at about 6 dB for each bit: 8 bits give -48 and 16 bits give
  // -96.
  m_nLevel = m_pInput1->Is8Bit() ? -48 : -96;
  if (s_bFirstUse) {
    m_nTime = 1000;
    m_nSamples = std::clamp(m_nRate1, m_nMin, m_nMax);
    m_bLinear = TRUE;
    s_bFirstUse = FALSE;
    // Remembered so that OnCancel can give the first use back.
    m_bThisFirstUse = TRUE;
  } else {
    m_nTime = s_nTime;
    m_nSamples = s_nSamples;
    m_bLinear = s_bLinear;
  }
  m_nTypedTime = m_nTime;
  m_nTypedSamples = m_nSamples;
  CheckRadioButton(1070, 1071, m_bLinear ? 1070 : 1071);
  // Setting the text of an edit control sends EN_UPDATE; the flag makes OnUpdateLength ignore both
  // of these.
  m_bInUpdate = TRUE;
  SetItemInt(1064, m_nTime);
  SetItemInt(1067, m_nSamples);
  m_bInUpdate = FALSE;
  SetDlgItemFileName(m_hWnd, 1073, m_strInput1);
  SetDlgItemFileName(m_hWnd, 1060, m_strInput2);
  SetDlgItemFileName(m_hWnd, 1061, m_strOutput);
  m_labels[0].strText = "[dB]";
  m_labels[1].strText = "0";
  m_labels[2].strText.Format("%d", m_nLevel / 2);
  m_labels[3].strText.Format("%d", m_nLevel);
  m_labels[7].strText = "[ms]";
  CCurveGraphWnd::AlignAxisLabels(m_labels);
  UpdateLabels();
  m_view.SetLogarithmic(!m_bLinear);
  // The view gets a pointer to the dialog's own array, so UpdateLabels can change the texts in
  // place and only has to repaint.
  m_view.m_pLabels = m_labels;
  m_view.m_nLabelCount = 8;
  CRect rect;
  if (CWnd* pFrameItem = GetDlgItem(1063)) {
    pFrameItem->GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.DeflateRect(2, 2);
    m_view.CreateGraph(this, rect);
    // Above the frame it sits in.
    if (m_view.m_hWnd) ::SetWindowPos(m_view.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return TRUE;
}

void CCrossfadeDlg::UpdateLabels()
{
  // The time axis is centred on the joint: 1000 ms is labelled -500, 0 and 500. Lengths of 0 and 1
  // ms halve to zero and leave the labels blank.
  if (m_nTime / 2 <= 0) {
    m_labels[4].strText = m_labels[5].strText = m_labels[6].strText = "";
  } else {
    m_labels[4].strText.Format("%d", -m_nTime / 2);
    m_labels[5].strText = "0";
    m_labels[6].strText.Format("%d", m_nTime / 2);
  }
  if (m_view.m_bCreated) m_view.Invalidate();
}

void CCrossfadeDlg::SetField(int nID, int nValue)
{
  TemporaryChange<BOOL> updating(m_bInUpdate, TRUE);
  SetItemInt(nID, nValue);
}

void CCrossfadeDlg::OnUpdateTime()
{
  OnUpdateLength(LengthField::time);
}

void CCrossfadeDlg::OnUpdateSamples()
{
  OnUpdateLength(LengthField::samples);
}

// The time (ms) and the sample count are one length: what is typed in one field sets the other; a
// value out of range is reported and set to the nearer end in both.
void CCrossfadeDlg::OnUpdateLength(LengthField field)
{
  const BOOL bTime = field == LengthField::time;
  const int nId = bTime ? 1064 : 1067, nOtherId = bTime ? 1067 : 1064;
  // Only the field with the focus drives the other one, so text set by the program in an unfocused
  // field starts nothing.
  if (m_bInUpdate || ::GetFocus() != ::GetDlgItem(m_hWnd, nId)) return;
  // From here nValue belongs to the field typed in and nOther to the one derived from it, so one
  // body serves both directions.
  int& nValue = bTime ? m_nTime : m_nSamples;
  int& nOther = bTime ? m_nSamples : m_nTime;
  int& nTyped = bTime ? m_nTypedTime : m_nTypedSamples;
  int& nOtherTyped = bTime ? m_nTypedSamples : m_nTypedTime;
  const int nMin = bTime ? int(TIME_MIN) : m_nMin, nMax = bTime ? int(TIME_MAX) : m_nMax;
  m_bInUpdate = TRUE;
  const int a = GetItemInt(nId);
  nTyped = a;
  if (a < nMin || a > nMax) {
    CString text;
    text.Format(bTime ? 5198u : 5199u, long(nMin), long(nMax));
    ErrorBox(text);
    const BOOL bLow = a < nMin;
    m_nTime = bLow ? TIME_MIN : TIME_MAX;
    m_nSamples = bLow ? m_nMin : m_nMax;
    nTyped = nValue;
    SetItemInt(nId, nValue);
    SetItemInt(nOtherId, nOther);
    if (CWnd* p = GetDlgItem(nId)) p->SetFocus();
  } else {
    nValue = a;
    // At 44100 Hz, 500 ms gives 44100 * 500 / 1000 = 22050 samples, and 22050 samples give 500 ms
    // back. The products are 64-bit because a long fade at a high rate exceeds an int. The clamp
    // matters because m_nMax is rounded down: at 11025 Hz, 20000 ms gives 220500 and is held to
    // 220000. A zero rate gives 0 ms instead of a division by zero.
    if (bTime)
      m_nSamples = int(std::clamp<long long>((long long)m_nRate1 * a / 1000, m_nMin, m_nMax));
    else
      m_nTime =
        m_nRate1 > 0 ? int(std::clamp<long long>((long long)a * 1000 / m_nRate1, TIME_MIN, TIME_MAX)) : 0;
    SetItemInt(nOtherId, nOther);
  }
  nOtherTyped = nOther;
  m_bInUpdate = FALSE;
  UpdateLabels();
  // The temporary file was written with the old length.
  DiscardAudition();
}

void CCrossfadeDlg::OnKillFocusTime()
{
  // Rewrites the field from the last number read from it or derived for it, which replaces any
  // leftover text that does not match.
  SetField(1064, m_nTypedTime);
}

void CCrossfadeDlg::OnKillFocusSamples()
{
  SetField(1067, m_nTypedSamples);
}

void CCrossfadeDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  int nDirection = nSBCode == SB_LINEUP ? 1 : nSBCode == SB_LINEDOWN ? -1 : 0;
  if (!nDirection || !pScrollBar) return;
  int nSpinner = ::GetDlgCtrlID(pScrollBar->m_hWnd);
  int nField = nSpinner <= 1066 ? 1064 : 1067;
  // 1065 and 1066 step the time by 200 and 1000 ms; 1068 and the remaining spinner step the
  // samples by 1000 and 10000.
  int nStep = nSpinner == 1065 ? 200 : nSpinner == 1066 ? 1000 : nSpinner == 1068 ? 1000 : 10000;
  // The focus has to move before the text is set, because OnUpdateLength ignores a field without
  // it.
  if (CWnd* p = GetDlgItem(nField)) p->SetFocus();
  int v = GetItemInt(nField);
  // Steps land on multiples of nStep: from 1250 with a step of 200, 1250 / 200 is 6, so up gives 7
  // * 200 = 1400 and down gives 5 * 200 = 1000.
  long long nNew = (long long)nStep * (nDirection + v / nStep);
  if (nField == 1064)
    nNew = std::clamp<long long>(nNew, TIME_MIN, TIME_MAX);
  else
    nNew = std::clamp<long long>(nNew, m_nMin, m_nMax);
  SetItemInt(nField, int(nNew));  // the field's update handler follows
}

void CCrossfadeDlg::OnLinear()
{
  ChooseCurve(1070);
}

void CCrossfadeDlg::OnLogarithmic()
{
  ChooseCurve(1071);
}

// The curve of the radio button nButton (1070 linear, 1071 logarithmic) once it is checked.
void CCrossfadeDlg::ChooseCurve(int nButton)
{
  if (IsDlgButtonChecked(nButton) != BST_CHECKED) return;
  m_bLinear = nButton == 1070;
  m_view.SetLogarithmic(!m_bLinear);
  m_view.DrawCurve();
  DiscardAudition();
}

void CCrossfadeDlg::OnChangeOutput()
{
  // The callback accepts a name when CheckTwoInputs returns false, and accepts it unchecked when
  // there is no main frame.
  COutputChooser::Choose(
    this, 5056, m_strOutput, OutputFiles::wave, OutputRefused::askAgain, [this](const CString& strName) {
      CMainFrame* pFrame = GetMainFrame();
      return !pFrame || !pFrame->CheckTwoInputs(m_strInput1, m_strInput2, strName, TRUE, PROBLEM_SAME_INPUTS);
    });
  // The audition file is kept here, since its content does not depend on the output name.
  SetDlgItemFileName(m_hWnd, 1061, m_strOutput);
}

BOOL CCrossfadeDlg::CheckNames()
{
  // By identity: "./a.wav" is a.wav.
  if (OrvaSameFile(m_strOutput, m_strInput1) || OrvaSameFile(m_strOutput, m_strInput2)) {
    ErrorBoxId(5036);
    return FALSE;
  }
  return TRUE;
}

BOOL CCrossfadeDlg::CheckFormats()
{
  const CWaveHeader& a = m_pInput1->GetWaveFile().Header();
  const CWaveHeader& b = m_pInput2->GetWaveFile().Header();
  // The fade length and its limits are worked out from the first input's rate alone, so the second
  // input has to share it.
  if (a.m_nChannels != b.m_nChannels || a.m_wBitsPerSample != b.m_wBitsPerSample ||
      a.m_nSamplesPerSec != b.m_nSamplesPerSec) {
    ErrorBoxId(5282);
    return FALSE;
  }
  return TRUE;
}

void CCrossfadeDlg::OnOK()
{
  if (!m_pInput1 || !m_pInput2 || !CheckNames()) return;
  CMainFrame* pFrame = GetMainFrame();
  // A true result means the output must not be written, and the dialog stays open.
  if (pFrame && pFrame->CheckOverwrite(m_strOutput, TRUE)) return;
  // The formats are checked before the dialog ends, so a refusal keeps it open.
  if (!CheckFormats()) return;
  // EndDialog only marks the modal loop to end; the object lives until DoModal returns in
  // DoCrossfade, so Crossfade can still use its members.
  EndDialog(IDOK);
  Crossfade(FALSE);
  DiscardAudition();
}

void CCrossfadeDlg::OnCancel()
{
  // A cancelled first opening has stored no settings, so the next one must start from the defaults
  // again.
  if (m_bThisFirstUse) s_bFirstUse = TRUE;
  DiscardAudition();
  EndDialog(IDCANCEL);
}

void CCrossfadeDlg::OnAudition()
{
  if (!m_pInput1 || !m_pInput2 || !CheckNames() || !CheckFormats()) return;
  // A valid audition file is played again without being rewritten.
  if (!m_bAuditionValid && !Crossfade(TRUE)) return;
  CWaveWnd player(m_strAudition, nullptr);
  if (player.GetWaveFile().IsOpened()) player.Play(0, -1, m_strAudition, this);
}

BOOL CCrossfadeDlg::Crossfade(BOOL bAudition)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!bAudition) {
    // Stored before the write, so the settings are kept even if the run fails.
    s_nTime = m_nTime;
    s_nSamples = m_nSamples;
    s_strOutput = m_strOutput;
    s_bLinear = m_bLinear;
    if (pFrame)
      if (CChartWnd* pShown = pFrame->FindChildByPath(m_strOutput)) {
        // The window showing the old output is closed before modeCreate truncates that file.
        pShown->SendMessage(WM_CLOSE);
        PumpMessages();
      }
  }
  CWaveFile out;
  BOOL bOpened = bAudition ? out.OpenTemp() : out.Open(m_strOutput, CFile::modeCreate | CFile::modeReadWrite);
  if (!bOpened) return FALSE;
  if (bAudition) m_strAudition = out.GetName();
  CCrossfadeParams params;
  params.nCursor1 = m_nCursor1;
  params.nCursor2 = m_nCursor2;
  params.nFade = m_nSamples;
  params.bLog = !m_bLinear;
  params.bAudition = bAudition;
  params.nMax = m_nMax;
  params.nMin = m_nMin;
  CProgressDlg progress;
  // When the real output is written the dialog has already ended, so the frame owns the progress
  // window.
  progress.Create(bAudition ? (CWnd*)this : (CWnd*)pFrame);
  CrossfadeResult result =
    WriteCrossfade(m_pInput1->GetWaveFile(), m_pInput2->GetWaveFile(), params, out, &progress);
  progress.Close();
  if (result == crossfadeNoMemory) ErrorBoxId(5281);
  if (result == crossfadeDiskFull) ErrorBoxId(5017);
  // The file is closed whatever the result was, before it is removed or shown in a window.
  out.FlushHeader();
  out.Close();
  if (bAudition) {
    m_bAuditionValid = result == crossfadeDone;
    if (!m_bAuditionValid) std::remove(m_strAudition);
    return m_bAuditionValid;
  }
  // Every result except crossfadeNoMemory opens the output, a full disk included, while the return
  // value is TRUE only for crossfadeDone.
  if (pFrame && result != crossfadeNoMemory) pFrame->ShowRunResult(m_strOutput, EChartKind::wave);
  return result == crossfadeDone;
}
