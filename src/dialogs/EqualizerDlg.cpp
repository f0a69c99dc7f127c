/*
 * Runs the equalizer dialog: sliders edit the caller's band values, and the outcome can be heard
 * before the file is processed. There are two ways to listen. Off line, PreviewResult processes a
 * short stretch around the cursor into a temporary file and plays it, and m_bResultCurrent tells
 * whether that file still matches the settings. On line, m_online plays in real time, takes new
 * parameters as the sliders move, and a timer copies its state to the strip and lamps. Playback
 * has to stop before the temporary file is deleted and the dialog ends.
 */
#include "dialogs/EqualizerDlg.h"

#include "core/WaveFile.h"
#include "dialogs/EqPresetsDlg.h"
#include "dialogs/EqualizerRun.h"
#include "dialogs/OutputChooser.h"
#include "platform/base/Files.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "ui/SliderBar.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstdio>

namespace {

// Control ids are computed from the band number, so each run must stay consecutive. A band's value
// field is its slider id plus 900 (101 gives 1001), which does not hold for the gain pair. Ten
// labels take 2001 to 2010, right below the gain value at 2011, so an eleventh would collide.
enum : int {
  IDC_PRESETS = 4,
  IDC_FIRST_SLIDER = 101,
  IDC_GAIN_SLIDER = 211,
  IDC_FIRST_VALUE = 1001,
  IDC_GAIN_VALUE = 2011,
  IDC_FIRST_LABEL = 2001,
  IDC_CHANGE = 1087,
  IDC_OUTPUT = 1088,
  IDC_LINEAR_PHASE = 1114,
  IDC_STRIP = 1112,
  IDC_CLIP = 2373,
  IDC_SECONDS = 4001,
  IDC_PLAY_SOURCE = 4002,
  IDC_PLAY_RESULT = 4003,
  IDC_RANGE_LABEL = 4004,
  IDC_ONLINE = 4005,
  IDC_RANGE_LABEL2 = 4006,
  IDC_RANGE_LIST = 4007,
  IDC_SECONDS_LABEL = 4008,
  IDC_END_LAMP = 4009,
  IDB_GAIN_THUMB = 378,
  IDB_CLIP_DOWN = 384,
  IDB_CLIP_UP = 385,
  IDB_END_UP = 370,
  IDB_END_DOWN = 371,
  IDS_CAPTION = 5039,
  IDS_SAME_NAME = 5040,
  IDS_CHOOSE_OUTPUT = 5041,
  IDS_BAD_SECONDS = 5283,
  IDS_OUTPUT = 5296,
  SLIDER_MIN = -15,
  SLIDER_MAX = 15,
};

// Label values for a band at full scale; BandLabel shrinks them for lower sample rates.
const float g_centres[CEqualizerDlg::MAX_BANDS] = {31.5f, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
// The order is the meaning: a list index becomes m_nRangeMode, which the switch in
// OnRangeModeChange tests by number.
const char* const g_rangeModes[] = {"From cursor", "Entire file", "Local", "Block"};

CString FileNameOf(LPCSTR lpszPath)
{
  std::string name, ext;
  OrvaSplitPath(lpszPath, nullptr, &name, &ext);
  return CString((name + ext).c_str());
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CEqualizerDlg, COwnerDialog)
  ON_BN_CLICKED(IDC_CHANGE, OnChangeOutputFile)
  ON_MESSAGE(WM_SLIDER_NOTIFY, OnSliderChanged)
  ON_BN_CLICKED(IDC_PLAY_SOURCE, OnPlaySource)
  ON_BN_CLICKED(IDC_PLAY_RESULT, OnPlayResult)
  ON_BN_CLICKED(IDC_PRESETS, OnPresets)
  ON_MESSAGE(WM_OVERVIEW_CLICK, OnOverviewClick)
  ON_BN_CLICKED(IDC_CLIP, OnClipIndicator)
  ON_BN_CLICKED(IDC_ONLINE, OnOnline)
  ON_BN_CLICKED(IDC_LINEAR_PHASE, OnResultStale)
  ON_CONTROL(EN_UPDATE, IDC_SECONDS, OnResultStale)
  ON_CONTROL(CBN_SELCHANGE, IDC_RANGE_LIST, OnRangeModeChange)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()
// clang-format on

CEqualizerDlg::CEqualizerDlg(CWaveWnd* pSource, int* pBands, int* pLinearPhase, CString* pOutput,
                             LPCSTR lpszSource, int nBands, BOOL bHideChooser)
    : COwnerDialog(TemplateFor(nBands), pSource, TRUE, 1, nullptr),
      m_pSource(pSource),
      m_pBands(pBands),
      m_pLinearPhase(pLinearPhase),
      m_pOutput(pOutput),
      m_strSource(lpszSource),
      m_nBands(std::clamp(nBands, 8, 10)),
      m_nGain(GetEqualizerSettings().m_nGain),
      m_bHideChooser(bHideChooser),
      m_clipLamp(IDB_CLIP_UP, IDB_CLIP_DOWN),
      m_endLamp(IDB_END_UP, IDB_END_DOWN)
{
  // The bands, phase and output name stay the caller's and are reached through pointers, which
  // must outlive the dialog. The band count is clamped to 8 to 10 in step with TemplateFor: 5
  // gives the 8-band template and 8 bands, 12 gives 10 of both.
  SetHelpContext(20024);
  CMainFrame* pFrame = GetMainFrame();
  m_bOnLine = pFrame ? pFrame->m_bOnLineTuning : FALSE;
  m_online.SetSource(lpszSource, StartEqualizerProcessor);
  // Each call builds a new parameter object from the current settings. Both callbacks capture
  // this, so they may run only while the dialog object lives.
  m_online.m_makeParams = [this] {
    auto* pParams = new CEqualizerParams;
    MakeParams(*pParams);
    return static_cast<CProcessParams*>(pParams);
  };
  m_online.m_applyRange = [this](CRealTimePreview&) { OnRangeModeChange(); };
}

CEqualizerDlg::~CEqualizerDlg()
{
  // Covers a dialog that goes without OnOK or OnCancel; after either of them both calls find
  // nothing left to do. m_online is stopped directly because StopPreview may also touch controls.
  m_online.Stop();
  DeletePreviewFile();
}

UINT CEqualizerDlg::TemplateFor(int nBands)
{
  // Called while the base class is still being constructed, so the choice may depend on the
  // argument alone.
  return nBands <= 8 ? IDD_EQUALIZER_8 : nBands == 9 ? IDD_EQUALIZER_9 : IDD_EQUALIZER_10;
}

CString CEqualizerDlg::BandLabel(int nRate, int nBand)
{
  if (nBand < 0 || nBand >= MAX_BANDS) return CString();
  // These bands would lie above half the sample rate: at 22050 the limit is 11025, so 16000 gets
  // no label, and at 11025 the 8000 band goes too.
  if ((nBand == 8 && nRate <= 11025) || (nBand == 9 && nRate <= 22050)) return CString();
  const float r = float(nRate);
  // Each rate is scaled against the next standard rate at or above it, and rates over 44100 are
  // not scaled. At 32000 the factor is about 0.726, so the 1000 band is labelled 725.
  const float k = nRate <= 11025 ? r / 11025 : nRate <= 22050 ? r / 22050 : nRate <= 44100 ? r / 44100 : 1.0f;
  char text[32];
  // The integer format below would cut 31.5 to 31.
  if (nBand == 0 && (nRate == 11025 || nRate == 22050 || nRate == 44100))
    std::snprintf(text, sizeof text, "31.5");
  else
    std::snprintf(text, sizeof text, "%d", int(g_centres[nBand] * k));
  return CString(text);
}

BOOL CEqualizerDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  m_online.Attach(this, IDC_PLAY_SOURCE, IDC_PLAY_RESULT);
  CString caption;
  caption.Format(LoadProgramString(IDS_CAPTION), LPCSTR(FileNameOf(m_strSource)));
  SetWindowText(caption);
  ShowOutputName();
  CheckDlgButton(IDC_LINEAR_PHASE, *m_pLinearPhase ? BST_CHECKED : BST_UNCHECKED);
  UpdateSliders();
  if (m_bHideChooser)
    if (HWND h = ::GetDlgItem(m_hWnd, IDC_CHANGE)) ::ShowWindow(h, SW_HIDE);

  // Without a source window the labels are those of a 44100 file.
  const int nRate = m_pSource ? m_pSource->GetSampleRate() : 44100;
  for (int i = 0; i < m_nBands; ++i) ::SetDlgItemTextA(m_hWnd, IDC_FIRST_LABEL + i, BandLabel(nRate, i));

  if (auto* pGain =
        dynamic_cast<CSliderBar*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_GAIN_SLIDER))))
    pGain->SetThumbBitmap(IDB_GAIN_THUMB);
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_CLIP)) {
    // Attached only if the template has the control, which is why later code tests m_hWnd.
    // Disabled and unchecked is the lamp's off state.
    m_clipLamp.Attach(h);
    m_clipLamp.EnableWindow(FALSE);
    m_clipLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_END_LAMP)) {
    m_endLamp.Attach(h);
    m_endLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }

  if (CMainFrame* pFrame = GetMainFrame()) m_fLastValid = pFrame->m_fLocalProcessingTime;
  // The seconds must be in the field before UpdateOverviewRange, which reads them back to mark the
  // stretch.
  SetItemFloat(IDC_SECONDS, m_fLastValid);
  m_bResultCurrent = FALSE;
  UpdateOverviewRange(TRUE, TRUE);
  // Set before UpdatePreviewControls, which takes m_bOnLine from this box.
  CheckDlgButton(IDC_ONLINE, m_bOnLine ? BST_CHECKED : BST_UNCHECKED);
  // Tries ids 1 to 99 until one is accepted, for a tick every 100 ms. If none is, m_nTimer stays 0
  // and the strip and lamps do not follow playback.
  for (UINT_PTR id = 1; !m_nTimer && id < 100; ++id) m_nTimer = SetTimer(id, 100, nullptr);
  ::SendDlgItemMessageA(m_hWnd, IDC_RANGE_LIST, CB_RESETCONTENT, 0, 0);
  for (const char* mode : g_rangeModes)
    ::SendDlgItemMessageA(m_hWnd, IDC_RANGE_LIST, CB_ADDSTRING, 0, LPARAM(mode));
  ::SendDlgItemMessageA(m_hWnd, IDC_RANGE_LIST, CB_SETCURSEL, WPARAM(m_nRangeMode), 0);
  UpdatePreviewControls();
  return TRUE;
}

void CEqualizerDlg::ShowOutputName()
{
  CString text;
  text.Format(LoadProgramString(IDS_OUTPUT), LPCSTR(FileNameOf(*m_pOutput)));
  ::SetDlgItemTextA(m_hWnd, IDC_OUTPUT, text);
}

void CEqualizerDlg::UpdateSliders()
{
  // Bands are stored as slider positions, which run opposite to the number shown: a stored -6
  // displays 6. The gain is stored as shown, so it is negated for the slider instead.
  for (int i = 0; i < m_nBands; ++i) {
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN),
                          LPARAM(SLIDER_MAX));
    ::SendDlgItemMessageA(m_hWnd, IDC_FIRST_SLIDER + i, WM_SLIDER_SETPOS, WPARAM(m_pBands[i]), 3);
    ::SetDlgItemInt(m_hWnd, IDC_FIRST_VALUE + i, UINT(-m_pBands[i]), TRUE);
  }
  ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETRANGE, WPARAM(SLIDER_MIN), LPARAM(SLIDER_MAX));
  ::SendDlgItemMessageA(m_hWnd, IDC_GAIN_SLIDER, WM_SLIDER_SETPOS, WPARAM(-m_nGain), 3);
  ::SetDlgItemInt(m_hWnd, IDC_GAIN_VALUE, UINT(m_nGain), TRUE);
}

LRESULT CEqualizerDlg::OnSliderChanged(WPARAM wParam, LPARAM lParam)
{
  const int nId = HIWORD(lParam);
  // A negative position arrives in an unsigned WPARAM; the cast to int brings its sign back.
  const int p = int(wParam);
  if (nId == IDC_GAIN_SLIDER) {
    m_nGain = -p;
    ::SetDlgItemInt(m_hWnd, IDC_GAIN_VALUE, UINT(m_nGain), TRUE);
  } else if (nId >= IDC_FIRST_SLIDER && nId < IDC_FIRST_SLIDER + m_nBands) {
    // For id 104 and position -6, band 3 becomes -6 and field 1004 shows 6. The caller's array
    // changes at once, not on OK.
    m_pBands[nId - IDC_FIRST_SLIDER] = p;
    ::SetDlgItemInt(m_hWnd, nId + 900, UINT(-p), TRUE);
  }
  // Both ways of listening are served: the temporary file no longer matches, and a running preview
  // gets the new values.
  m_bResultCurrent = FALSE;
  ApplyOnlineParams();
  return 0;
}

void CEqualizerDlg::MakeParams(CEqualizerParams& params) const
{
  params.m_nBandCount = SHORT(m_nBands);
  // Bands the dialog does not show are set to 0, and the caller's array is not read past m_nBands.
  for (int i = 0; i < MAX_BANDS; ++i) params.m_nBand[i] = i < m_nBands ? SHORT(m_pBands[i]) : SHORT(0);
  params.m_nLinearPhase = SHORT(*m_pLinearPhase ? 1 : 0);
  params.m_nGain = SHORT(m_nGain);
}

void CEqualizerDlg::ApplyOnlineParams()
{
  // On line the record runs a single pass as it stands.
  m_online.PassParameters();
}

void CEqualizerDlg::OnOK()
{
  // The output may not be the source under another name either.
  if (*m_pOutput == m_strSource || OrvaSameFile(*m_pOutput, m_strSource)) {
    ErrorBoxId(IDS_SAME_NAME);
    return;
  }
  // Stored before the overwrite question, so the gain is kept for the next dialog even if the user
  // declines and stays in this one.
  GetEqualizerSettings().m_nGain = SHORT(m_nGain);
  if (CMainFrame* pFrame = GetMainFrame())
    if (pFrame->CheckOverwrite(*m_pOutput, TRUE) != 0) return;
  *m_pLinearPhase = IsDlgButtonChecked(IDC_LINEAR_PHASE) == BST_CHECKED ? 1 : 0;
  // Playback stops first because it may be using the controls, and the window must still exist for
  // that; only then do the file and the dialog go.
  StopPreview();
  DeletePreviewFile();
  EndDialog(IDOK);
}

void CEqualizerDlg::OnCancel()
{
  // The gain and the phase are not stored on this path. Bands and output name were written to the
  // caller's variables as they changed, so the caller has IDCANCEL to go by.
  StopPreview();
  DeletePreviewFile();
  EndDialog(IDCANCEL);
}

void CEqualizerDlg::DeletePreviewFile()
{
  // The flag, not the name, tells whether a file is owned. Clearing it makes repeated calls
  // harmless and gives the next preview a new name.
  if (m_bPreviewNamed && !m_strPreviewFile.IsEmpty()) ::DeleteFileA(m_strPreviewFile);
  m_bPreviewNamed = FALSE;
  m_bResultCurrent = FALSE;
}

void CEqualizerDlg::OnChangeOutputFile()
{
  for (;;) {
    // Each round starts from the current output, so a refused choice is forgotten. Leaving the
    // chooser without a name ends the loop with the output unchanged.
    CString name = *m_pOutput;
    if (!BrowseOutputFile(this, IDC_OUTPUT, IDS_CHOOSE_OUTPUT, name, FALSE, FALSE)) break;
    CMainFrame* pFrame = GetMainFrame();
    if (!pFrame || pFrame->CheckSourceAndDestination(m_strSource, name, TRUE, 0) == 0) {
      *m_pOutput = name;
      break;
    }
  }
  ShowOutputName();
}

void CEqualizerDlg::PreviewResult(BOOL bSource)
{
  if (!m_pSource) return;
  const float s = GetItemFloat(IDC_SECONDS);
  // Written as a negation so that a value that is not a number is refused along with zero and
  // negatives.
  if (!(s > 0)) {
    ErrorBoxId(IDS_BAD_SECONDS);
    return;
  }
  m_fLastValid = s;
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_fLocalProcessingTime = s;
  const int nLength = m_pSource->GetLength();
  if (nLength < 1) return;
  const float n = float(m_pSource->GetSampleRate()) * s;
  // The stretch is centred on the cursor: 2 seconds at 44100 are 88200 frames, so a cursor at
  // 100000 gives 55900 to 144100. nLast is the last frame included, hence the + 1 when playing.
  const int nFirst = std::max(0, m_pSource->GetCursor() - int(n / 2));
  int nLast = nFirst + int(n);
  if (nLast >= nLength) nLast = nLength - 1;
  UpdateOverviewRange(TRUE, TRUE);
  if (bSource) {
    m_pSource->Play(nFirst, nLast + 1);
    return;
  }
  if (!m_bPreviewNamed) {
    // One name serves all previews until DeletePreviewFile; a new name has no result behind it
    // yet.
    m_strPreviewFile = CWaveFile::MakeTempName();
    m_bPreviewNamed = TRUE;
    m_bResultCurrent = FALSE;
  }
  if (!m_bResultCurrent) {
    ::DeleteFileA(m_strPreviewFile);
    // Read from the box because OnOK is what writes the caller's phase value.
    const int nLinear = IsDlgButtonChecked(IDC_LINEAR_PHASE) == BST_CHECKED ? 1 : 0;
    // Only a complete stretch is kept and played.
    if (RunEqualizer(m_pSource, m_nBands, m_pBands, m_nGain, nFirst, nLast, nLinear, m_strPreviewFile) !=
        EQUALIZER_DONE)
      return;
    // Reached only after a complete run, so a failed or cancelled one is computed again on the
    // next click.
    m_bResultCurrent = TRUE;
  }
  POINT pt = {0, 0};
  // The temporary file holds just the stretch, so it plays from frame 0 rather than from nFirst.
  m_pSource->Play(0, nLast - nFirst + 1, m_strPreviewFile, this, &pt, FALSE, TRUE);
}

void CEqualizerDlg::AfterOnlineClick()
{
  if (m_online.IsRunning()) {
    if (m_endLamp.m_hWnd) m_endLamp.ShowWindow(SW_SHOW);
  } else {
    if (m_endLamp.m_hWnd) m_endLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    // While playing, the timer moved the strip's marker; this puts it back on the source's cursor
    // and leaves the marked range alone.
    UpdateOverviewRange(TRUE, FALSE);
  }
}

void CEqualizerDlg::OnPlaySource()
{
  if (!m_bOnLine) {
    PreviewResult(TRUE);
    return;
  }
  // The source plays over the chosen range too.
  if (!m_online.IsRunning()) OnRangeModeChange();
  // The click may start or stop playback, so AfterOnlineClick asks for the state afterwards
  // instead of assuming one.
  m_online.OnPlaySource();
  AfterOnlineClick();
}

void CEqualizerDlg::OnPlayResult()
{
  if (!m_bOnLine) {
    PreviewResult(FALSE);
    return;
  }
  m_online.OnPlayResult();
  AfterOnlineClick();
}

void CEqualizerDlg::StopPreview()
{
  if (!m_online.IsRunning()) return;
  m_online.Stop();
  // The lamps and strip are updated only while the window still exists.
  if (m_hWnd) AfterOnlineClick();
}

void CEqualizerDlg::OnOnline()
{
  UpdatePreviewControls();
}

void CEqualizerDlg::UpdatePreviewControls()
{
  m_bOnLine = IsDlgButtonChecked(IDC_ONLINE) == BST_CHECKED;
  // Off line the user sets a length in seconds, on line a range from the list; only the matching
  // controls are visible. The hidden seconds field keeps its value, which the Local range still
  // reads.
  for (int id : {IDC_RANGE_LABEL, IDC_SECONDS, IDC_SECONDS_LABEL})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, m_bOnLine ? SW_HIDE : SW_SHOW);
  for (int id : {IDC_RANGE_LABEL2, IDC_RANGE_LIST})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(h, m_bOnLine ? SW_SHOW : SW_HIDE);
  if (!m_bOnLine) StopPreview();
}

void CEqualizerDlg::OnRangeModeChange()
{
  const int nSel = int(::SendDlgItemMessageA(m_hWnd, IDC_RANGE_LIST, CB_GETCURSEL, 0, 0));
  // With nothing selected the list returns a negative index, and the last mode stays in force.
  if (nSel >= 0) m_nRangeMode = nSel;
  if (!m_pSource) return;
  const int nCursor = m_pSource->GetCursor();
  CRealTimePreview& preview = m_online.GetPreview();
  switch (m_nRangeMode) {
    case 0:
      // This mode and the next clear the range alike and differ only in where playback goes: to
      // the cursor or to the start.
      preview.SetRange(-1, -1);
      preview.Seek(nCursor);
      break;
    case 1:
      preview.SetRange(-1, -1);
      preview.Seek(0);
      break;
    case 2: {
      float s = GetItemFloat(IDC_SECONDS);
      if (!(s > 0)) s = m_fLastValid;
      const int nLength = m_pSource->GetLength();
      const float n = float(m_pSource->GetSampleRate()) * s;
      int nFirst = std::max(0, nCursor - int(n / 2));
      int nLast = nFirst + int(n);
      // Near the end the stretch is moved back rather than shortened. With 200000 frames, a cursor
      // at 190000 and 88200 wanted, nLast becomes 199999 and nFirst 111799. The range's end is
      // passed as one past the last frame.
      if (nLast >= nLength) {
        nLast = nLength - 1;
        nFirst = std::max(0, nLast - int(n));
      }
      preview.SetRange(nFirst, nLast + 1);
      preview.Seek(nFirst);
      break;
    }
    default: {
      const int a = m_pSource->GetBlockStart(), b = m_pSource->GetBlockEnd();
      // A block of one frame counts. Without a valid block the preview keeps its earlier range and
      // position.
      if (a >= 0 && b >= a) {
        preview.SetRange(a, b + 1);
        preview.Seek(a);
      }
    }
  }
}

void CEqualizerDlg::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer) return;
  if (m_online.IsRunning()) {
    CRealTimePreview& preview = m_online.GetPreview();
    const int nLength = m_pSource ? m_pSource->GetLength() : 0;
    if (auto* pStrip =
          dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_STRIP))))
      pStrip->SetPosition(nLength > 0 ? double(preview.GetPosition()) / nLength : 0.0);
    // There may be no processor yet or one of another type; the cast then gives NULL and the clip
    // lamp is left as it is.
    auto* pEqualizer = dynamic_cast<CEqualizerSoundProcessor*>(preview.GetProcessor());
    if (pEqualizer && pEqualizer->GetClipped() && m_clipLamp.m_hWnd) {
      // The lamp latches: a later tick without clipping does not put it out, only a click does.
      // Enabling it is what makes that click possible.
      m_clipLamp.EnableWindow(TRUE);
      m_clipLamp.SendMessage(BM_SETCHECK, BST_CHECKED);
    }
    if (m_endLamp.m_hWnd) {
      if (!m_endLamp.IsWindowVisible()) m_endLamp.ShowWindow(SW_SHOW);
      m_endLamp.SendMessage(BM_SETCHECK, preview.IsFinished() ? BST_CHECKED : BST_UNCHECKED);
    }
  } else if (m_endLamp.m_hWnd && m_endLamp.IsWindowVisible()) {
    m_endLamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
}

void CEqualizerDlg::OnClipIndicator()
{
  // The button's check state has already changed when this arrives, so unchecked means the user
  // has just put the lamp out.
  if (m_clipLamp.SendMessage(BM_GETCHECK) != BST_UNCHECKED) return;
  if (m_online.IsRunning())
    if (auto* pEqualizer = dynamic_cast<CEqualizerSoundProcessor*>(m_online.GetPreview().GetProcessor()))
      pEqualizer->ClearClipped();
  m_clipLamp.EnableWindow(FALSE);
}

void CEqualizerDlg::OnPresets()
{
  LoadEqPresetsOnce();
  CEqPresetsDlg dialog(this);
  dialog.DoModal();
}

LRESULT CEqualizerDlg::OnOverviewClick(WPARAM, LPARAM lParam)
{
  const double* pFraction = reinterpret_cast<const double*>(lParam);
  if (!pFraction || !m_pSource) return 0;
  const int nLength = m_pSource->GetLength();
  // A click at fraction 1.0 in 200000 frames gives 200000, which is clamped to the last frame,
  // 199999. An empty file gives 0.
  const int nFrame = std::clamp(int(nLength * *pFraction), 0, std::max(0, nLength - 1));
  m_pSource->SetCursor(nFrame, TRUE, TRUE, TRUE);
  if (m_online.IsRunning()) m_online.GetPreview().Seek(nFrame);
  UpdateOverviewRange(FALSE, TRUE);
  // The previewed stretch is centred on the cursor, so moving the cursor outdates the temporary
  // file.
  m_bResultCurrent = FALSE;
  return 0;
}

void CEqualizerDlg::UpdateOverviewRange(BOOL bPosition, BOOL bRange)
{
  auto* pStrip = dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_STRIP)));
  if (!pStrip || !m_pSource) return;
  const int nLength = m_pSource->GetLength();
  const int nCursor = m_pSource->GetCursor();
  if (bPosition) pStrip->SetPosition(nLength > 0 ? double(nCursor) / nLength : 0.0);
  const float s = GetItemFloat(IDC_SECONDS);
  // With unusable seconds or an empty source the range marked earlier stays on the strip.
  if (!bRange || !(s > 0) || nLength < 1) return;
  const float n = float(m_pSource->GetSampleRate()) * s;
  int nFirst = std::max(0, nCursor - int(n / 2));
  int nLast = nFirst + int(n);
  if (nLast >= nLength) {
    nLast = nLength - 1;
    // As in the Local range, the stretch keeps its length at the end of the file by starting
    // earlier. The strip takes fractions of the whole length, not frames.
    nFirst = std::max(0, nLength - 1 - int(n));
  }
  pStrip->SetRange(double(nFirst) / nLength, double(nLast) / nLength);
}

void CEqualizerDlg::OnResultStale()
{
  // The old file stays on disk until the next result preview replaces it or the dialog closes.
  m_bResultCurrent = FALSE;
}

void CEqualizerDlg::OnDestroy()
{
  // The timer belongs to the window, so it is stopped before the base class handles the
  // destruction.
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  COwnerDialog::OnDestroy();
}
