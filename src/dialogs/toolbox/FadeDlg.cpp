/*
 * Sets up a fade, draws its curve and applies it to a wave file in steps of five frames. Time and
 * frame count describe one length: editing either computes the other, then Changed drops the
 * audition file and redraws. ApplyFade writes the faded range to a temporary file, which an
 * audition keeps for playing and a real run copies back into the source once the undo is prepared.
 * m_bUpdating silences the edit handlers while the program itself writes to the fields. The chosen
 * values reach the shared store only when a real run starts.
 */
#include "dialogs/toolbox/FadeDlg.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Controls.h"
#include "platform/base/Files.h"
#include "dialogs/ProcessingChoices.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBlockFrames = 8192;
// In milliseconds; it matches the 20 seconds from which m_nMaxFrames is computed.
constexpr int kMaxTime = 20000;

// A reference to the array itself, so a write through it changes the shared choices; index 0 is
// fade in, 1 fade out.
FadeSettings (&g_fade)[2] = ProcessingChoices().fade;

struct SpinStep {
  int nSpin;
  int nEdit;
  int nStep;
};

// Two spins, a fine and a coarse one, can serve the same edit field.
const SpinStep kSpins[] = {
  {IDC_FADE_TIME_SPIN, IDC_FADE_TIME, 200},      {IDC_FADE_TIME_SPIN_LARGE, IDC_FADE_TIME, 1000},
  {IDC_FADE_FRAMES_SPIN, IDC_FADE_FRAMES, 1000}, {IDC_FADE_FRAMES_SPIN_LARGE, IDC_FADE_FRAMES, 10000},
  {IDC_FADE_LEVEL_SPIN, IDC_FADE_LEVEL, 3},
};

CString IntText(int n)
{
  CString s;
  s.Format("%d", n);
  return s;
}

}  // namespace

FadeSettings& GetFadeSettings(int nDirection)
{
  return g_fade[nDirection ? 1 : 0];
}

float FadeLevelFactor(int nLevel)
{
  // Level 0 skips the loop and gives 1; -6 gives about 0.501.
  float f = 1.0f;
  for (int i = 0; i < -nLevel; i++) f *= 0.8912509f;
  return f;
}

// J is the gain at the quiet end. The steps run from 0 to nSteps - 1, and nSteps must be at least
// 2, since the logarithm of 1 would make the divisor zero. With J = 0 and 100 steps, step 9 of a
// fade in gives 0.09 on the line but log 10 / log 100 = 0.5 on the logarithmic curve.
float FadeGain(int nDirection, int nShape, int n, int nSteps, float J)
{
  const float H = float(nSteps);
  if (nDirection == fadeIn) {
    if (nShape) return J + (1.0f - J) * float(n) / H;
    return J + float(std::log10(double(n + 1)) / std::log10(double(nSteps))) * (1.0f - J);
  }
  if (nShape) return J + (1.0f - float(n) / H) * (1.0f - J);
  return J + float(std::log10(double(nSteps - n)) / std::log10(double(nSteps))) * (1.0f - J);
}

// ---------------------------------------------------------------- the curve

void CFadeGraphWnd::SetShape(int nDirection, int nShape)
{
  m_nDirection = nDirection;
  m_nShape = nShape;
  m_bDrawFirst = nShape != 0;
  // The same points serve both directions; a fade out only mirrors them.
  m_bMirrored = nDirection == fadeOut;
}

void CFadeGraphWnd::DrawCurve()
{
  SetShape(m_nDirection, m_nShape);
  CCurveGraphWnd::DrawCurve();
}

// ---------------------------------------------------------------- the dialog

CFadeDlg::CFadeDlg(CWaveWnd* pSource, int nDirection)
    : COwnerDialog(nDirection == fadeOut ? IDD_FADE_OUT : IDD_FADE_IN, pSource, TRUE, 0, nullptr),
      m_pSource(pSource),
      m_nDirection(nDirection == fadeOut ? fadeOut : fadeIn)
{
  SetHelpContext(m_nDirection == fadeOut ? 20137 : 20136);
}

CFadeDlg::~CFadeDlg()
{
  // Covers an end of the dialog that went through neither OnOK nor OnCancel; after those there is
  // nothing left to delete.
  DeleteAuditionFile();
}

BOOL CFadeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  const CWaveHeader& header = m_pSource->GetWaveFile().Header();
  m_nRate = int(header.m_nSamplesPerSec);
  m_nBits = header.m_wBitsPerSample;
  m_bMono = header.m_nChannels == 1;
  // Twenty seconds, rounded down to whole thousands: 11025 Hz gives 220500, so 220000.
  m_nMaxFrames = int(20.0 * m_nRate) / 1000 * 1000;
  m_nMinLevel = m_nBits == 16 ? -96 : -48;
  FadeSettings& s = GetFadeSettings(m_nDirection);
  if (s.bFirstUse) {
    m_nTime = 1000;
    m_nFrames = std::clamp(m_nRate, 0, m_nMaxFrames);
    m_nLevel = m_nMinLevel;
    m_nShape = 1;
    s.bFirstUse = FALSE;
    // Remembered so that OnCancel can give the first use back.
    m_bConsumedFirstUse = TRUE;
  } else {
    m_nTime = s.nTime;
    m_nFrames = s.nFrames;
    m_nShape = s.nShape;
    m_nLevel = s.nLevel;
    // Keeps the level at the same place in the range when the sample size differs from last time:
    // -48 set for 8 bits becomes -96 for 16, and -60 set for 16 bits becomes -30 for 8.
    if (m_nBits > s.nBits) m_nLevel *= 2;
    if (m_nBits < s.nBits) m_nLevel /= 2;
    m_nLevel = std::max(m_nLevel, m_nMinLevel);
  }
  CheckRadioButton(IDC_FADE_LINEAR, IDC_FADE_LOG, m_nShape ? IDC_FADE_LINEAR : IDC_FADE_LOG);
  m_bUpdating = TRUE;
  WriteItem(IDC_FADE_TIME, m_nTime);
  WriteItem(IDC_FADE_FRAMES, m_nFrames);
  WriteItem(IDC_FADE_LEVEL, m_nLevel);
  m_bUpdating = FALSE;
  SetWindowText(CString(m_nDirection == fadeOut ? "Fade Out: " : "Fade In: ") +
                GetFileNameWithExt(m_pSource->GetPathName()));

  const char* const texts[8] = {"[dB]", "0", "", "", "0", "", "", "[ms]"};
  // Labels 0 to 3 belong to the level axis, 4 to 7 to the time axis; the empty ones are filled
  // with numbers below.
  for (int i = 0; i < 8; i++) m_labels[i].strText = texts[i];
  CCurveGraphWnd::AlignAxisLabels(m_labels);
  m_labels[2].strText = IntText(m_nMinLevel / 2);
  m_labels[3].strText = IntText(m_nMinLevel);
  UpdateTimeLabels();
  m_data.nFirstCount = 2;
  // The graph works on the dialog's own arrays through these pointers, so a later change needs
  // only new values and a redraw.
  m_data.pFirst = m_line;
  m_data.pFirstScreen = m_lineScreen;
  m_data.nSecondCount = 50;
  m_data.pSecond = m_log;
  m_data.pSecondScreen = m_logScreen;
  ComputeCurve();
  m_graph.m_pData = &m_data;
  m_graph.m_pLabels = m_labels;
  m_graph.m_nLabelCount = 8;
  m_graph.SetShape(m_nDirection, m_nShape);
  if (CWnd* pPlace = GetDlgItem(IDC_FADE_GRAPH)) {
    CRect rect;
    pPlace->GetWindowRect(&rect);
    ScreenToClient(&rect);
    rect.DeflateRect(2, 2);
    m_graph.CreateGraph(this, rect);
  }
  return TRUE;
}

void CFadeDlg::ComputeCurve()
{
  // The level as a share of the range, 0 for no attenuation and 1 for the lowest level: -48 of -96
  // gives 0.5. Both curves start at r and end at 0. With r = 1, logarithmic point 6 is already
  // near 0.5 though only an eighth of the way along.
  const float r = float(m_nLevel) / float(m_nMinLevel);
  m_line[0] = {0.0f, r};
  m_line[1] = {1.0f, 0.0f};
  for (int i = 0; i < 50; i++)
    m_log[i] = {float(i) / 49.0f, r * float(1.0 - std::log10(double(i + 1)) / std::log10(50.0))};
}

void CFadeDlg::UpdateTimeLabels()
{
  // A time of 1 ms halves to 0, so the middle label stays blank.
  m_labels[5].strText = m_nTime / 2 < 1 ? CString() : IntText(m_nTime / 2);
  m_labels[6].strText = m_nTime < 1 ? CString() : IntText(m_nTime);
}

int CFadeDlg::ReadItem(int nID)
{
  CString strText;
  GetDlgItemText(nID, strText);
  // Empty text or a lone minus sign reads as 0, so a negative level can be typed without an error
  // at its first character.
  return int(std::strtol(strText, nullptr, 10));
}

void CFadeDlg::WriteItem(int nID, int nValue)
{
  // Setting the text sends EN_UPDATE before the call returns. The old flag is put back, not
  // cleared, so that a caller holding it keeps it.
  BOOL bWas = m_bUpdating;
  m_bUpdating = TRUE;
  SetDlgItemText(nID, IntText(nValue));
  m_bUpdating = bWas;
}

void CFadeDlg::Changed()
{
  // The audition file was made with the old settings; without it the next audition renders afresh.
  DeleteAuditionFile();
  ComputeCurve();
  m_graph.SetShape(m_nDirection, m_nShape);
  m_graph.Redraw();
}

void CFadeDlg::OnUpdateTime()
{
  // Only typing in the focused field counts; otherwise the two linked fields would keep
  // recomputing each other.
  if (m_bUpdating || ::GetFocus() != GetDlgItem(IDC_FADE_TIME)->m_hWnd) return;
  int t = ReadItem(IDC_FADE_TIME);
  if (t < 0 || t > kMaxTime) {
    // Held while the message box is open, so that no update handler starts a second round; the
    // corrected value is written afterwards.
    m_bUpdating = TRUE;
    CString strText;
    strText.Format(LoadProgramString(m_nDirection == fadeOut ? 5208 : 5207), 0L, long(kMaxTime));
    ErrorBox(strText);
    m_bUpdating = FALSE;
    t = t < 0 ? 0 : kMaxTime;
    m_nFrames = t ? m_nMaxFrames : 0;
    WriteItem(IDC_FADE_TIME, t);
    GetDlgItem(IDC_FADE_TIME)->SetFocus();
  } else {
    // 500 ms at 22050 Hz gives 11025 frames. The clamp matters where the maximum was rounded down:
    // 20000 ms at 11025 Hz gives 220500, cut to 220000.
    m_nFrames = std::clamp(int(double(t) / 1000.0 * m_nRate), 0, m_nMaxFrames);
  }
  m_nTime = t;
  WriteItem(IDC_FADE_FRAMES, m_nFrames);
  UpdateTimeLabels();
  Changed();
}

void CFadeDlg::OnUpdateSamples()
{
  if (m_bUpdating || ::GetFocus() != GetDlgItem(IDC_FADE_FRAMES)->m_hWnd) return;
  int n = ReadItem(IDC_FADE_FRAMES);
  if (n < 0 || n > m_nMaxFrames) {
    m_bUpdating = TRUE;
    CString strText;
    strText.Format(LoadProgramString(5199), 0L, long(m_nMaxFrames));
    ErrorBox(strText);
    m_bUpdating = FALSE;
    n = n < 0 ? 0 : m_nMaxFrames;
    m_nTime = n ? kMaxTime : 0;
    WriteItem(IDC_FADE_FRAMES, n);
    GetDlgItem(IDC_FADE_FRAMES)->SetFocus();
  } else {
    // The reverse conversion: 11025 frames at 22050 Hz give 500 ms. A rate of zero gives 0 instead
    // of a division by zero.
    m_nTime = m_nRate > 0 ? std::clamp(int(double(n) / m_nRate * 1000.0), 0, kMaxTime) : 0;
  }
  m_nFrames = n;
  WriteItem(IDC_FADE_TIME, m_nTime);
  UpdateTimeLabels();
  Changed();
}

void CFadeDlg::OnUpdateLevel()
{
  if (m_bUpdating || ::GetFocus() != GetDlgItem(IDC_FADE_LEVEL)->m_hWnd) return;
  int L = ReadItem(IDC_FADE_LEVEL);
  if (L < m_nMinLevel || L > 0) {
    m_bUpdating = TRUE;
    CString strText;
    strText.Format(LoadProgramString(5209), m_nMinLevel, 0);
    ErrorBox(strText);
    m_bUpdating = FALSE;
    // On a 16-bit file -100 becomes -96, and a positive entry becomes 0.
    L = std::clamp(L, m_nMinLevel, 0);
    WriteItem(IDC_FADE_LEVEL, L);
    GetDlgItem(IDC_FADE_LEVEL)->SetFocus();
  }
  m_nLevel = L;
  Changed();
}

void CFadeDlg::OnKillFocusTime()
{
  // Replaces whatever text was left, such as an empty field, with the value in use.
  WriteItem(IDC_FADE_TIME, m_nTime);
}

void CFadeDlg::OnKillFocusSamples()
{
  WriteItem(IDC_FADE_FRAMES, m_nFrames);
}

void CFadeDlg::OnKillFocusLevel()
{
  WriteItem(IDC_FADE_LEVEL, m_nLevel);
}

void CFadeDlg::OnVScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  // Other scroll codes, such as the end of scrolling, give 0 and are ignored.
  int nDelta = nSBCode == SB_LINEUP ? 1 : (nSBCode == SB_LINEDOWN ? -1 : 0);
  if (!nDelta || !pScrollBar) return;
  const int nID = pScrollBar->GetDlgCtrlID();
  for (const SpinStep& spin : kSpins) {
    if (spin.nSpin != nID) continue;
    CWnd* pEdit = GetDlgItem(spin.nEdit);
    if (!pEdit) return;
    // The focus must be there before the text changes, or the update handler would ignore the new
    // value.
    pEdit->SetFocus();
    int v = ReadItem(spin.nEdit);
    // Moves in whole multiples of the step: 1500 with step 200 counts as 7, so up gives 1600 and
    // down 1200. The clamps below keep the result from raising the handler's range error.
    int nNew = spin.nStep * (nDelta + v / spin.nStep);
    if (spin.nEdit == IDC_FADE_TIME) nNew = std::clamp(nNew, 0, int(kMaxTime));
    if (spin.nEdit == IDC_FADE_FRAMES) nNew = std::clamp(nNew, 0, m_nMaxFrames);
    if (spin.nEdit == IDC_FADE_LEVEL) nNew = std::clamp(nNew, m_nMinLevel, 0);
    // The edit's update handler adjusts the linked value.
    SetDlgItemText(spin.nEdit, IntText(nNew));
    return;
  }
}

void CFadeDlg::OnShapeLinear()
{
  m_nShape = 1;
  Changed();
}

void CFadeDlg::OnShapeLog()
{
  m_nShape = 0;
  Changed();
}

void CFadeDlg::DeleteAuditionFile()
{
  if (m_strAudition.IsEmpty()) return;
  ::DeleteFileA(m_strAudition);
  m_strAudition.Empty();
  m_nAuditionFrames = 0;
}

void CFadeDlg::OnAudition()
{
  // A file left from an earlier audition is played again; Changed has removed it if a setting
  // differs.
  if (m_strAudition.IsEmpty() && !ApplyFade(TRUE)) return;
  if (m_strAudition.IsEmpty() || m_nAuditionFrames <= 0) return;
  m_pSource->Play(0, m_nAuditionFrames, m_strAudition, this);
}

BOOL CFadeDlg::ApplyFade(BOOL bAudition)
{
  CWaveFile& source = m_pSource->GetWaveFile();
  const CWaveHeader header = source.Header();
  if (!bAudition) {
    FadeSettings& s = GetFadeSettings(m_nDirection);
    s.nTime = m_nTime;
    s.nFrames = m_nFrames;
    s.nLevel = m_nLevel;
    s.nShape = m_nShape;
    // Kept with the level so that the next dialog can rescale it for another sample size.
    s.nBits = short(header.m_wBitsPerSample);
  }
  const int nLength = source.GetLength();
  int E = std::max(m_nFrames, 10);
  // Two seconds of unfaded sound for the audition, after a fade in or before a fade out.
  const int T = bAudition ? std::clamp(2 * m_nRate, 0, m_nMaxFrames) : 0;
  int v, c;
  if (m_nDirection == fadeIn) {
    // The range v to c includes both ends. For a file of 441000 frames at 22050 Hz and a fade of
    // 22050, T is 44100: the audition of a fade in covers 0 to 66149, that of a fade out 374850 to
    // 440999.
    v = 0;
    c = bAudition ? (E + T < nLength ? E + T - 1 : nLength - 1) : (E < nLength ? E : nLength - 1);
  } else {
    c = nLength - 1;
    v = bAudition ? (E + T < nLength ? nLength - T - E : 0) : std::max(nLength - E, 0);
  }
  const int G = c - v + 1;
  E = std::min(E, G);
  // The gain changes once every five frames, so 1000 frames make 200 steps.
  const int H = E / 5;
  // Fewer than two steps would divide by zero.
  if (v >= c || H < 2) {
    ErrorBoxId(0x7EC3);
    return FALSE;
  }
  const float J = FadeLevelFactor(m_nLevel);
  const int nChannels = header.m_nChannels;

  CString strTemp = CWaveFile::MakeTempName();
  CWaveFile temp;
  // A failure names the user's file: the faded copy is the program's own.
  temp.SetShownName(m_pSource->GetPathName());
  if (strTemp.IsEmpty()) return FALSE;
  if (!temp.Open(strTemp, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
    ::DeleteFileA(strTemp);
    return FALSE;
  }
  std::vector<short> block;
  try {
    block.resize(size_t(kBlockFrames) * nChannels);
  } catch (...) {
    ErrorBoxId(5281);
    temp.Close();
    ::DeleteFileA(strTemp);
    return FALSE;
  }
  CProgressDlg progress(m_pSource);
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  // With conversion on for both files, the loop can handle the samples as shorts; the source gets
  // its former setting back after the loop.
  const BOOL bWasConverting = source.SetConvert8Bit(TRUE);
  temp.SetConvert8Bit(TRUE);
  BOOL bDone = temp.SetHeader(header) && source.Seek(v, 0) >= 0;
  const int nStretch = m_nDirection == fadeIn ? 5 * H : G - E;  // fade in: its end; out: its start
  int nDone = 0;
  while (bDone && nDone < G) {
    const int n = std::min(kBlockFrames, G - nDone);
    if (source.Read(block.data(), n) != n) {
      bDone = FALSE;
      break;
    }
    for (int i = 0; i < n; i++) {
      // Counted from the start of the range, not of the block, so the curve runs on across blocks.
      const int k = nDone + i;
      int nStep;
      if (m_nDirection == fadeIn) {
        if (k >= nStretch) continue;
        nStep = k / 5;
      } else {
        if (k < nStretch) continue;
        // A length of 1003 gives 200 steps and three frames over; those stay on the last step,
        // 199.
        nStep = std::min((k - nStretch) / 5, H - 1);
      }
      const float gain = FadeGain(m_nDirection, m_nShape, nStep, H, J);
      short* p = &block[size_t(i) * nChannels];
      // The gain does not go beyond 1, so the product still fits a short; the fraction is dropped.
      for (int ch = 0; ch < nChannels; ch++) p[ch] = short(int(gain * float(p[ch])));
    }
    if (temp.Write(block.data(), n) != n) {
      // The file layer has told it unless it was kept quiet.
      if (!g_bShowFileErrors && !temp.ReportFullTempFolder(::GetLastError()))
        WriteFailureBoxId(5017, temp.GetShownName());
      bDone = FALSE;
      break;
    }
    nDone += n;
    if (progress.SetPercent(int((long long)nDone * 100 / G), TRUE)) bDone = FALSE;
  }
  source.SetConvert8Bit(bWasConverting);
  temp.FlushHeader();
  progress.Close();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  if (bAudition) {
    m_nAuditionFrames = temp.GetLength();
    temp.Close();
    if (!bDone) {
      ::DeleteFileA(strTemp);
      return FALSE;
    }
    // From here DeleteAuditionFile is responsible for the file.
    m_strAudition = strTemp;
    return TRUE;
  }
  // A cancelled or failed run leaves the file as it was.
  if (bDone) {
    // The undo comes before the first write to the source; if it fails, the source is not touched.
    bDone = m_pSource->PrepareNewUndo(v, c, CChartWnd::undoOverwrite) == 0;
  }
  if (bDone) {
    temp.SetConvert8Bit(FALSE);
    CStoredSamplesScope stored(&source);
    CInPlaceEditScope edit(&source);
    // G faded frames replace the G frames from v on.
    bDone = CopySampleRangeAny(temp, source, 0, G, v, FALSE, 0, 100, nullptr) == 0;
  }
  temp.Close();
  ::DeleteFileA(strTemp);
  m_pSource->Reload();
  return bDone;
}

void CFadeDlg::OnOK()
{
  // EndDialog only asks the modal loop to end; the object and its settings still exist while the
  // fade runs.
  EndDialog(IDOK);
  ApplyFade(FALSE);
  DeleteAuditionFile();
}

void CFadeDlg::OnCancel()
{
  EndDialog(IDCANCEL);
  // The defaults were never accepted, so the next opening offers them again.
  if (m_bConsumedFirstUse) GetFadeSettings(m_nDirection).bFirstUse = TRUE;
  DeleteAuditionFile();
}

// clang-format off
BEGIN_MESSAGE_MAP(CFadeDlg, COwnerDialog)
  ON_CONTROL(EN_UPDATE, IDC_FADE_TIME, OnUpdateTime)
  ON_CONTROL(EN_UPDATE, IDC_FADE_FRAMES, OnUpdateSamples)
  ON_CONTROL(EN_UPDATE, IDC_FADE_LEVEL, OnUpdateLevel)
  ON_CONTROL(EN_KILLFOCUS, IDC_FADE_TIME, OnKillFocusTime)
  ON_CONTROL(EN_KILLFOCUS, IDC_FADE_FRAMES, OnKillFocusSamples)
  ON_CONTROL(EN_KILLFOCUS, IDC_FADE_LEVEL, OnKillFocusLevel)
  ON_WM_VSCROLL()
  ON_BN_CLICKED(IDC_FADE_LINEAR, OnShapeLinear)
  ON_BN_CLICKED(IDC_FADE_LOG, OnShapeLog)
  ON_BN_CLICKED(IDC_FADE_AUDITION, OnAudition)
END_MESSAGE_MAP()
// clang-format on

// ---------------------------------------------------------------- the commands

void RunFadeDialog(CWaveWnd* pSource, int nDirection)
{
  CFadeDlg dialog(pSource, nDirection);
  dialog.DoModal();
}

namespace {

CWaveWnd* ActiveWave()
{
  CMainFrame* pFrame = GetMainFrame();
  // Null also when the active chart is not a wave window; the fade commands then do nothing.
  return pFrame ? dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart()) : nullptr;
}

}  // namespace

void CDialogCommands::OnFadeIn()
{
  if (CWaveWnd* pWave = ActiveWave()) RunFadeDialog(pWave, fadeIn);
}

void CDialogCommands::OnFadeOut()
{
  if (CWaveWnd* pWave = ActiveWave()) RunFadeDialog(pWave, fadeOut);
}

void CDialogCommands::OnUpdateWaveCommand(CCmdUI* pCmdUI)
{
  // The same test the commands make, so an enabled item finds a window to work on.
  pCmdUI->Enable(ActiveWave() != nullptr);
}
