/*
 * Carries the shared part of the filter dialogs: two ways to hear the source or the filtered
 * result, the range controls, the output name and the closing steps. Off line, PlayProcessedRange
 * filters a stretch into a temporary file and plays it; on line, m_online runs the processor while
 * it plays, and edits in the dialog are passed on to it. Both ways take their values from
 * GetParams, which returns 0 when they can be used. OnInitDialog sets m_bInitialised last, and
 * until then control changes do not reach the preview.
 */
#include "dialogs/filters/FilterDlgBase.h"

#include "core/WaveFile.h"
#include "dialogs/previews/AuditionRange.h"
#include "dialogs/process/OutputChooser.h"
#include "platform/base/Files.h"
#include "platform/user/CommCtrl.h"
#include "processors/FilterParams.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <memory>

namespace {

enum {
  IDC_RANGE_LABEL = 4004,
  IDC_ONLINE = 4005,
  IDC_ONLINE_LABEL = 4006,
  IDC_ONLINE_RANGE = 4007,
  IDC_SECONDS_LABEL = 4008,
  IDC_END_LAMP = 4009,
  IDC_STRIP = 1112,
  IDC_BANDSTOP_CHANGE = 1099
};
enum {
  kSameNameId = 5053,
  kOutputLabelId = 5055,
  kOutputTitleId = 5056,
  kBadSecondsId = 5283,
  kNoPlayDeviceId = 5195
};

// A control that the current template lacks is passed over, so one list of ids serves different
// templates.
void ShowItem(HWND hDlg, int nID, BOOL bShow)
{
  if (HWND h = ::GetDlgItem(hDlg, nID)) ::ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

// Null when the template has no strip or no permanent window object is attached to it, so a caller
// has to test the result before using it.
COverViewLite* StripOf(HWND hDlg)
{
  return dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_STRIP)));
}

}  // namespace

// The spin entry covers the whole id range; OnSpinDelta itself sorts out which spins it serves.
// Both change buttons lead to one handler.
BEGIN_MESSAGE_MAP(CFilterDlgBase, COwnerDialog)
ON_BN_CLICKED(IDC_FILTER_PLAY_SOURCE, OnPlaySource)
ON_BN_CLICKED(IDC_FILTER_PLAY_RESULT, OnPlayResult)
ON_BN_CLICKED(IDC_ONLINE, UpdatePreviewControls)
ON_CONTROL(CBN_SELCHANGE, IDC_ONLINE_RANGE, OnRangeModeChange)
ON_CONTROL(EN_CHANGE, IDC_FILTER_SECONDS, OnChangeRange)
ON_BN_CLICKED(IDC_FILTER_CHANGE, OnChangeOutputFile)
ON_BN_CLICKED(IDC_BANDSTOP_CHANGE, OnChangeOutputFile)
// The settings of the five templates refresh a running preview.
ON_CONTROL(EN_CHANGE, IDC_FILTER_FREQUENCY, ResetOnlineParams)
ON_CONTROL(EN_CHANGE, IDC_FILTER_HIGHER, ResetOnlineParams)
ON_CONTROL(EN_CHANGE, 1096, ResetOnlineParams)
ON_CONTROL(EN_CHANGE, 1097, ResetOnlineParams)
ON_CONTROL(CBN_SELCHANGE, IDC_FILTER_ATTENUATION, ResetOnlineParams)
ON_CONTROL(CBN_SELCHANGE, 1098, ResetOnlineParams)
ON_BN_CLICKED(IDC_FILTER_LINEAR, ResetOnlineParams)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_OVERVIEW_CLICK, OnOverviewClick)
ON_NOTIFY_RANGE(UDN_DELTAPOS, 0, 0xFFFF, OnSpinDelta)
END_MESSAGE_MAP()

CFilterDlgBase::CFilterDlgBase(UINT nIDTemplate, CWaveWnd* pSource, int nType, CString* pOutput)
    : COwnerDialog(nIDTemplate, pSource, TRUE, 1, nullptr),
      m_pSource(pSource),
      m_nType(nType),
      m_pOutput(pOutput)
{
  if (CMainFrame* pFrame = GetMainFrame()) m_bOnline = pFrame->m_bOnLineTuning;
  if (pSource) {
    m_strSource = pSource->GetPathName();
    m_nRate = pSource->GetSampleRate();
  }
  m_online.SetSource(m_strSource, nType == FILTER_NOTCH ? StartFileNotcherProcessor : StartFilterProcessor);
  // Builds a fresh parameter object from the controls at the time of the call. Values that
  // GetParams refuses give null, not a half-filled record.
  m_online.m_makeParams = [this]() -> CProcessParams* {
    FilterSettings s;
    return GetParams(s, FALSE) == 0 ? MakeOnlineParams(s) : nullptr;
  };
  m_online.m_applyRange = [this](CRealTimePreview&) { OnRangeModeChange(); };
}

// Covers a dialog that is destroyed without OnOK or OnCancel. After either of them the flag is
// already cleared and the call does nothing.
CFilterDlgBase::~CFilterDlgBase()
{
  DeleteAudition();
}

void CFilterDlgBase::DeleteAudition()
{
  // The flag tells that a temporary name was taken, not that a run finished, so this also removes
  // what a stopped run left behind.
  if (m_bAuditionMade) ::DeleteFileA(m_strAuditionPath);
  m_bAuditionMade = FALSE;
  m_bAuditionValid = FALSE;
}

CRunResult CFilterDlgBase::RunAudition(const FilterSettings& settings, int nFirst, int nLast, LPCSTR lpszPath)
{
  return ApplyFilterToWindow(m_pSource, m_nType, settings, nFirst, nLast, lpszPath);
}

CProcessParams* CFilterDlgBase::MakeOnlineParams(const FilterSettings& s)
{
  // Allocated here and handed over to the caller. The band kinds fill a block with two
  // frequencies, the others a block with one, where fHigher is dropped.
  auto* pParams = new CFilterParams;
  pParams->m_nKind = m_nType;
  if (CFilterParams::IsBandKind(m_nType)) {
    pParams->m_block.band = {s.fFrequency, s.fHigher, s.nAttenuation, s.nLinearPhase};
  } else {
    pParams->m_block.single = {s.fFrequency, s.nAttenuation, s.nLinearPhase};
  }
  return pParams;
}

BOOL CFilterDlgBase::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (CMainFrame* pFrame = GetMainFrame()) m_fRangeSeconds = pFrame->m_fLocalProcessingTime;
  SetItemFloat(IDC_FILTER_SECONDS, m_fRangeSeconds);
  m_online.Attach(this, IDC_FILTER_PLAY_SOURCE, IDC_FILTER_PLAY_RESULT);
  if (COverViewLite* pStrip = StripOf(m_hWnd)) {
    const int nLength = m_pSource ? m_pSource->GetLength() : 0;
    // The strip takes a fraction of the length: the cursor at 25000 of 100000 frames gives 0.25.
    // An empty or absent source gives 0 instead of a division by zero.
    pStrip->SetPosition(nLength > 0 ? double(m_pSource->GetCursor()) / nLength : 0.0);
  }
  ShowHighlight();
  ::CheckDlgButton(m_hWnd, IDC_ONLINE, m_bOnline ? BST_CHECKED : BST_UNCHECKED);
  // Tries ids from 1 upward until SetTimer accepts one and stops there. The timer fires about
  // every 100 ms and drives the strip and the lamp; if no id is accepted, m_nTimer stays 0 and
  // OnTimer ignores every event.
  for (UINT_PTR nId = 1; nId < 1000 && !m_nTimer; ++nId) m_nTimer = SetTimer(nId, 100, nullptr);
  COnlinePreview::FillRangeList(::GetDlgItem(m_hWnd, IDC_ONLINE_RANGE), RangeItems::all, m_nRangeMode);
  // Reads the on-line check box back into m_bOnline, so the box has to be set before this call.
  UpdatePreviewControls();
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_END_LAMP)) {
    m_lamp.Attach(hLamp);
    m_lamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  // Filling edits sends change messages; m_bInitialised is still FALSE here, so ResetOnlineParams
  // drops them.
  InitControls();
  ShowOutputLabel();
  if (m_pSource && m_pSource->IsRegistered()) ShowItem(m_hWnd, m_nChangeId, FALSE);
  m_bInitialised = TRUE;
  return TRUE;
}

// Without an output string the label is formatted with an empty name.
void CFilterDlgBase::ShowOutputLabel()
{
  CString strText;
  strText.Format(LoadProgramString(kOutputLabelId),
                 (LPCSTR)GetFileNameWithExt(m_pOutput ? (LPCSTR)*m_pOutput : ""));
  ::SetDlgItemTextA(m_hWnd, m_nOutputLabelId, strText);
}

void CFilterDlgBase::ShowHighlight()
{
  if (!m_pSource) return;
  CAuditionRange::ShowOnStrip(StripOf(m_hWnd), m_pSource->GetCursor(), m_nRate,
                              GetItemFloat(IDC_FILTER_SECONDS), m_pSource->GetLength());
}

void CFilterDlgBase::PlayProcessedRange(BOOL bResult)
{
  if (!m_pSource) return;
  const float fSeconds = GetItemFloat(IDC_FILTER_SECONDS);
  // Written as a negation so that a value that is no number is refused along with 0 and negative
  // ones.
  if (!(fSeconds > 0)) {
    ErrorBoxId(kBadSecondsId);
    return;
  }
  m_fRangeSeconds = fSeconds;
  // Kept in the frame, from where OnInitDialog fills the seconds box of the next filter dialog.
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_fLocalProcessingTime = fSeconds;
  FilterSettings settings;
  if (bResult) {
    if (GetParams(settings, TRUE) != 0) return;
    // An audition already made is used again only while the settings equal those it was made with;
    // any difference forces a new run below.
    m_bAuditionValid = m_bAuditionValid && m_bAuditionMade && settings == m_audition;
    m_audition = settings;
  }
  // The stretch keeps its length at the file's start and is cut at its end.
  CAuditionRange range;
  if (!range.Compute(CAuditionRange::shiftedAtStart, m_pSource->GetCursor(), m_nRate, fSeconds,
                     m_pSource->GetLength()))
    return;
  // Both ends are frames inside the stretch, hence the + 1 in the calls to Play: 1000..5409 is
  // 4410 frames, played from the temporary file as 0 to 4410.
  const int nStart = range.m_nFirst, nEnd = range.m_nLast;
  if (!bResult) {
    // The source is played straight from its own file, so no settings are read and no temporary
    // file is made.
    m_pSource->Play(nStart, nEnd + 1, m_strSource, this);
    return;
  }
  // One temporary name serves the dialog's whole life; later auditions write to the same path.
  if (!m_bAuditionMade) {
    m_strAuditionPath = CWaveFile::MakeTempName();
    m_bAuditionMade = TRUE;
  }
  if (!m_bAuditionValid) {
    // Only a finished run leaves an audition to play.
    const CRunResult run = RunAudition(settings, nStart, nEnd, m_strAuditionPath);
    if (!run.IsDone()) {
      run.Report();
      return;
    }
    m_bAuditionValid = TRUE;
  }
  m_pSource->Play(0, nEnd - nStart + 1, m_strAuditionPath, this);
  // Settings are stored only once a result could be made, so a refused value or a stopped run
  // leaves the earlier ones in place.
  StoreParams(settings);
  SaveDefaults(settings);
}

// Compares the state before and after the click. Idle both times means that playback could not
// start, which gets a message. Running before and idle now means a stop, and the strip goes back
// to the source's cursor. While playback runs the strip is left to the timer.
void CFilterDlgBase::AfterOnlineClick(BOOL bWasRunning)
{
  if (!bWasRunning && !IsRunning()) {
    ErrorBoxId(kNoPlayDeviceId);
    return;
  }
  if (!IsRunning()) {
    if (COverViewLite* pStrip = StripOf(m_hWnd); pStrip && m_pSource && m_pSource->GetLength() > 0)
      pStrip->SetPosition(double(m_pSource->GetCursor()) / m_pSource->GetLength());
  }
}

void CFilterDlgBase::OnPlaySource()
{
  if (!m_bOnline) {
    PlayProcessedRange(FALSE);
    return;
  }
  // Has to be read before the click is passed on, or a failed start could not be told from a stop.
  const BOOL bWasRunning = IsRunning();
  m_online.OnPlaySource();
  if (!bWasRunning && IsRunning()) OnRangeModeChange();
  AfterOnlineClick(bWasRunning);
}

void CFilterDlgBase::OnPlayResult()
{
  if (!m_bOnline) {
    PlayProcessedRange(TRUE);
    return;
  }
  // While the result is already playing the values are not checked, so a bad entry in an edit
  // cannot block the click.
  if (m_online.GetState() != COnlinePreview::playingResult) {
    // The result is heard only with values the filter takes: else the box (or the red edits while
    // the source plays) says what is wrong, and the processor's defaults are never heard instead.
    FilterSettings settings;
    if (GetParams(settings, TRUE) != 0) return;
  }
  const BOOL bWasRunning = IsRunning();
  m_online.OnPlayResult();
  AfterOnlineClick(bWasRunning);
}

// The seconds box belongs to the off-line way and the range list to the on-line way, so one group
// is shown and the other hidden. Leaving the on-line way also stops a running preview, because the
// play buttons then lead to PlayProcessedRange.
void CFilterDlgBase::UpdatePreviewControls()
{
  m_bOnline = ::IsDlgButtonChecked(m_hWnd, IDC_ONLINE) == BST_CHECKED;
  for (int nID : {int(IDC_RANGE_LABEL), int(IDC_FILTER_SECONDS), int(IDC_SECONDS_LABEL)})
    ShowItem(m_hWnd, nID, !m_bOnline);
  for (int nID : {int(IDC_ONLINE_LABEL), int(IDC_ONLINE_RANGE)}) ShowItem(m_hWnd, nID, m_bOnline);
  for (int nID : {int(IDC_FILTER_PLAY_SOURCE), int(IDC_FILTER_PLAY_RESULT)}) ShowItem(m_hWnd, nID, TRUE);
  if (!m_bOnline && IsRunning()) m_online.Stop();
}

void CFilterDlgBase::ResetOnlineParams()
{
  if (!m_bInitialised || !IsRunning()) return;
  m_online.PassParameters();
}

void CFilterDlgBase::OnRangeModeChange()
{
  const int nItem = int(::SendDlgItemMessageA(m_hWnd, IDC_ONLINE_RANGE, CB_GETCURSEL, 0, 0));
  // With nothing selected the list answers -1, and the earlier mode is kept.
  if (nItem >= 0) m_nRangeMode = nItem;
  // The Local range: without seconds in the box, those of the last audition.
  float fSeconds = GetItemFloat(IDC_FILTER_SECONDS);
  if (!(fSeconds > 0)) fSeconds = m_fRangeSeconds;
  COnlinePreview::ApplyRange(m_online.GetPreview(), m_nRangeMode, m_pSource, fSeconds);
}

void CFilterDlgBase::OnChangeOutputFile()
{
  if (!m_pOutput) return;
  // The chosen path goes straight into the caller's string, not only on OK. A caller that gets
  // IDCANCEL has to ignore that string, as DoToolboxFilter does by returning.
  if (COutputChooser::Choose(
        this, kOutputTitleId, *m_pOutput, OutputFiles::wave, OutputRefused::askAgain,
        [this](const CString& strName) { return COutputChooser::CheckAgainstSource(m_strSource, strName); }))
    ShowOutputLabel();
}

void CFilterDlgBase::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer || !m_nTimer) return;
  m_online.ShowProgress(IDC_STRIP, IDC_END_LAMP, m_pSource ? m_pSource->GetLength() : 0);
}

void CFilterDlgBase::OnDestroy()
{
  m_online.Stop();
  if (m_nTimer) KillTimer(m_nTimer);
  // Cleared so that a timer message still waiting is ignored by OnTimer.
  m_nTimer = 0;
  COwnerDialog::OnDestroy();
}

LRESULT CFilterDlgBase::OnOverviewClick(WPARAM, LPARAM lParam)
{
  if (!m_pSource || !lParam) return 0;
  // lParam points to a double holding the clicked place as a fraction of the length: 0.25 in
  // 200000 frames gives frame 50000.
  const int nPosition = int(m_pSource->GetLength() * *reinterpret_cast<const double*>(lParam));
  m_pSource->SetCursor(nPosition, CursorMove::all);
  m_online.GetPreview().Seek(m_pSource->GetCursor());
  if (COverViewLite* pStrip = StripOf(m_hWnd); pStrip && m_pSource->GetLength() > 0)
    pStrip->SetPosition(double(m_pSource->GetCursor()) / m_pSource->GetLength());
  ShowHighlight();
  return 0;
}

void CFilterDlgBase::OnSpinDelta(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
{
  auto it =
    std::find_if(m_spins.begin(), m_spins.end(), [&](const SpinRange& r) { return r.nSpin == int(nID); });
  if (it == m_spins.end()) return;
  // The spins keep their default range, whose up arrow reports a negative delta.
  double dValue = GetItemFloat(it->nEdit);
  // Only the sign of iDelta counts, so each notice moves the value by one dStep: with a step of
  // 10, a delta of -1 takes 1000 to 1010. The clamp also pulls a typed value outside dMin..dMax
  // back to the limit.
  dValue += reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta < 0 ? it->dStep : -it->dStep;
  SetItemFloat(it->nEdit, float(std::clamp(dValue, it->dMin, it->dMax)));
  if (pResult) *pResult = 0;
}

HBRUSH CFilterDlgBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH hBrush = COwnerDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Runs after the base handler, so the text colour it sets in the device context is not
  // overwritten; the brush remains the base's.
  m_online.ColorText(pDC, pWnd);
  return hBrush;
}

void CFilterDlgBase::OnOK()
{
  // This check and GetParams come before anything is changed, so a refusal leaves the dialog open,
  // with the preview still running and the audition file kept.
  if (!COutputChooser::MayWrite(m_strSource, m_pOutput ? *m_pOutput : CString(), kSameNameId)) return;
  FilterSettings settings;
  if (GetParams(settings, TRUE) != 0) return;
  StoreParams(settings);
  // The filter run that follows reads the source alone.
  m_online.Stop();
  DeleteAudition();
  EndDialog(IDOK);
}

// Nothing is stored here, but settings already stored by a successful off-line audition stay.
void CFilterDlgBase::OnCancel()
{
  m_online.Stop();
  DeleteAudition();
  EndDialog(IDCANCEL);
}
