/*
 * Drives the filter dialogs' common controls and their two ways of auditioning. Off line,
 * PlayProcessedRange filters a stretch around the source's cursor into a temporary file and plays
 * that, filtering again only when the audition is no longer valid. On line, the Play buttons go to
 * m_online, which fetches settings and range through the callbacks set in the constructor.
 * m_bOnline picks the way. Settings come from GetParams, where 0 means usable, and OnOK stores
 * them before it stops the preview, deletes the temporary file and closes.
 */
#include "dialogs/FilterDlgBase.h"

#include "core/WaveFile.h"
#include "platform/base/Files.h"
#include "platform/user/CommCtrl.h"
#include "processors/FilterParams.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "ui/PathNames.h"
#include "windows/FilePrompts.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>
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
const char kOutputFilter[] = "Wave files (*.WAV)|*.wav|All files (*.*)|*.*|";

// An item that the template lacks is skipped, so the same calls serve templates with different
// controls.
void ShowItem(HWND hDlg, int nID, BOOL bShow)
{
  if (HWND h = ::GetDlgItem(hDlg, nID)) ::ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

// Null when the template has no strip or its window has no permanent COverViewLite object, so
// callers test the result.
COverViewLite* StripOf(HWND hDlg)
{
  return dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_STRIP)));
}

}  // namespace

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
  // The notch has a processor of its own; every other type shares the filter processor.
  m_online.SetSource(m_strSource, nType == FILTER_NOTCH ? StartNotcherProcessor : StartFilterProcessor);
  // A non-zero answer from GetParams gives null, and COnlinePreview then leaves the processor's
  // parameters as they are.
  m_online.m_makeParams = [this]() -> CProcessParams* {
    FilterSettings s;
    return GetParams(s, FALSE) == 0 ? MakeOnlineParams(s) : nullptr;
  };
  m_online.m_applyRange = [this](CRealTimePreview&) { OnRangeModeChange(); };
}

CFilterDlgBase::~CFilterDlgBase()
{
  DeleteAudition();
}

// Clearing both flags makes the next result play take a new temporary name and filter again. A
// second call does nothing more, so OnOK or OnCancel can be followed by the destructor.
void CFilterDlgBase::DeleteAudition()
{
  if (m_bAuditionMade) ::DeleteFileA(m_strAuditionPath);
  m_bAuditionMade = FALSE;
  m_bAuditionValid = FALSE;
}

CRunResult CFilterDlgBase::RunAudition(const FilterSettings& settings, int nFirst, int nLast, LPCSTR lpszPath)
{
  return ApplyFilterToWindow(m_pSource, m_nType, settings, nFirst, nLast, lpszPath);
}

// The caller owns the record. A band kind carries both frequencies; for the others fHigher is
// dropped.
CProcessParams* CFilterDlgBase::MakeOnlineParams(const FilterSettings& s)
{
  auto* pParams = new CFilterParams;
  pParams->m_nKind = m_nType;
  if (CFilterParams::IsBandKind(m_nType)) {
    pParams->m_block.band = {s.fFrequency, s.fHigher, s.nAttenuation, s.nLinearPhase};
  } else {
    pParams->m_block.single = {s.fFrequency, s.nAttenuation, s.nLinearPhase};
  }
  return pParams;
}

// Half of the stretch lies before the cursor, and nEnd is inclusive. At the file's start the
// stretch moves right and keeps its length; at the end it is cut short. With 44100 Hz, 2 s and
// 100000 frames, a cursor at 90000 gives 45900 to 134100, cut to 99999. An empty file gives nEnd =
// -1, below nStart.
void CFilterDlgBase::AuditionStretch(int nCursor, int nRate, float fSeconds, int nLength, int& nStart,
                                     int& nEnd)
{
  const float fFrames = float(nRate) * fSeconds;
  nStart = std::max(0, nCursor - int(fFrames / 2.0f));
  nEnd = nStart + int(fFrames);
  if (nEnd >= nLength) nEnd = nLength - 1;
}

// Differs from AuditionStretch at the file's end, where the start moves back to keep the full
// length: the same example gives 11799 to 99999.
void CFilterDlgBase::HighlightStretch(int nCursor, int nRate, float fSeconds, int nLength, int& nStart,
                                      int& nEnd)
{
  const float fFrames = float(nRate) * fSeconds;
  nStart = std::max(0, nCursor - int(fFrames / 2.0f));
  nEnd = nStart + int(fFrames);
  if (nEnd >= nLength) {
    nEnd = nLength - 1;
    nStart = std::max(0, nLength - 1 - int(fFrames));
  }
}

BOOL CFilterDlgBase::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (CMainFrame* pFrame = GetMainFrame()) m_fRangeSeconds = pFrame->m_fLocalProcessingTime;
  // Must precede ShowHighlight, which reads the seconds back from this box.
  SetItemFloat(IDC_FILTER_SECONDS, m_fRangeSeconds);
  m_online.Attach(this, IDC_FILTER_PLAY_SOURCE, IDC_FILTER_PLAY_RESULT);
  if (COverViewLite* pStrip = StripOf(m_hWnd)) {
    const int nLength = m_pSource ? m_pSource->GetLength() : 0;
    pStrip->SetPosition(nLength > 0 ? double(m_pSource->GetCursor()) / nLength : 0.0);
  }
  ShowHighlight();
  ::CheckDlgButton(m_hWnd, IDC_ONLINE, m_bOnline ? BST_CHECKED : BST_UNCHECKED);
  // SetTimer returns 0 on failure, so the ids from 1 to 999 are tried until one is granted. The
  // tick is 100 ms.
  for (UINT_PTR nId = 1; nId < 1000 && !m_nTimer; ++nId) m_nTimer = SetTimer(nId, 100, nullptr);
  // Filled only when the template brings no items. Their order must match the case numbers 0 to 3
  // in OnRangeModeChange.
  if (::SendDlgItemMessageA(m_hWnd, IDC_ONLINE_RANGE, CB_GETCOUNT, 0, 0) <= 0)
    for (const char* item : {"From cursor", "Entire file", "Local", "Block"})
      ::SendDlgItemMessageA(m_hWnd, IDC_ONLINE_RANGE, CB_ADDSTRING, 0, LPARAM(item));
  ::SendDlgItemMessageA(m_hWnd, IDC_ONLINE_RANGE, CB_SETCURSEL, WPARAM(m_nRangeMode), 0);
  UpdatePreviewControls();
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_END_LAMP)) {
    m_lamp.Attach(hLamp);
    m_lamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  InitControls();
  ShowOutputLabel();
  if (m_pSource && m_pSource->IsRegistered()) ShowItem(m_hWnd, m_nChangeId, FALSE);
  // Until this is set, ResetOnlineParams ignores the change notifications that filling the
  // controls sets off.
  m_bInitialised = TRUE;
  return TRUE;
}

void CFilterDlgBase::ShowOutputLabel()
{
  CString strText;
  strText.Format(LoadProgramString(kOutputLabelId),
                 (LPCSTR)GetFileNameWithExt(m_pOutput ? (LPCSTR)*m_pOutput : ""));
  ::SetDlgItemTextA(m_hWnd, m_nOutputLabelId, strText);
}

void CFilterDlgBase::ShowHighlight()
{
  COverViewLite* pStrip = StripOf(m_hWnd);
  if (!pStrip || !m_pSource) return;
  const float fSeconds = GetItemFloat(IDC_FILTER_SECONDS);
  // The negated comparison would turn away a NaN as well as zero and negative values.
  if (!(fSeconds > 0)) return;
  const int nLength = m_pSource->GetLength();
  // Clears the mark and keeps the divisions below from dividing by zero.
  if (nLength < 1) {
    pStrip->SetRange(0.0, 0.0);
    return;
  }
  int nStart = 0, nEnd = 0;
  HighlightStretch(m_pSource->GetCursor(), m_nRate, fSeconds, nLength, nStart, nEnd);
  pStrip->SetRange(double(nStart) / nLength, double(nEnd) / nLength);
}

// Plays the stretch around the cursor, either straight from the source file or, for the result,
// from a temporary file that holds the filtered stretch alone. The seconds are remembered in the
// frame even if the run then fails.
void CFilterDlgBase::PlayProcessedRange(BOOL bResult)
{
  if (!m_pSource) return;
  const float fSeconds = GetItemFloat(IDC_FILTER_SECONDS);
  if (!(fSeconds > 0)) {
    ErrorBoxId(kBadSecondsId);
    return;
  }
  m_fRangeSeconds = fSeconds;
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_fLocalProcessingTime = fSeconds;
  FilterSettings settings;
  if (bResult) {
    if (GetParams(settings, TRUE) != 0) return;
    // The old audition is kept only if its file was made and the settings equal those of the last
    // result play. The comparison has to come before m_audition is overwritten.
    m_bAuditionValid = m_bAuditionValid && m_bAuditionMade && settings == m_audition;
    m_audition = settings;
  }
  int nStart = 0, nEnd = 0;
  AuditionStretch(m_pSource->GetCursor(), m_nRate, fSeconds, m_pSource->GetLength(), nStart, nEnd);
  if (nEnd < nStart) return;
  if (!bResult) {
    m_pSource->Play(nStart, nEnd + 1, m_strSource, this);
    return;
  }
  // One name serves all later runs until DeleteAudition. The flag is set before the run, so
  // whatever a failed run leaves behind is deleted too.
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
  // The temporary file starts at the stretch's first frame and the end is exclusive: frames 1000
  // to 1499 play as 1000, 1500 from the source but as 0, 500 from here. The settings are stored
  // only after a usable audition.
  m_pSource->Play(0, nEnd - nStart + 1, m_strAuditionPath, this);
  StoreParams(settings);
  SaveDefaults(settings);
}

// Needs the running state from before the click. Idle both before and after means that the start
// failed; idle only after means a stop, and the strip then returns to the source's cursor, as
// OnTimer no longer moves it.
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
  const BOOL bWasRunning = IsRunning();
  m_online.OnPlaySource();
  // COnlinePreview starts the source without applying the range, so it is applied here. A switch
  // from the result to the source is no new start and keeps its range and position.
  if (!bWasRunning && IsRunning()) OnRangeModeChange();
  AfterOnlineClick(bWasRunning);
}

void CFilterDlgBase::OnPlayResult()
{
  if (!m_bOnline) {
    PlayProcessedRange(TRUE);
    return;
  }
  const BOOL bWasRunning = IsRunning();
  m_online.OnPlayResult();
  AfterOnlineClick(bWasRunning);
}

void CFilterDlgBase::UpdatePreviewControls()
{
  m_bOnline = ::IsDlgButtonChecked(m_hWnd, IDC_ONLINE) == BST_CHECKED;
  for (int nID : {int(IDC_RANGE_LABEL), int(IDC_FILTER_SECONDS), int(IDC_SECONDS_LABEL)})
    ShowItem(m_hWnd, nID, !m_bOnline);
  for (int nID : {int(IDC_ONLINE_LABEL), int(IDC_ONLINE_RANGE)}) ShowItem(m_hWnd, nID, m_bOnline);
  for (int nID : {int(IDC_FILTER_PLAY_SOURCE), int(IDC_FILTER_PLAY_RESULT)}) ShowItem(m_hWnd, nID, TRUE);
  // Off line, the Play buttons no longer reach m_online, so a preview left running could not be
  // stopped with them.
  if (!m_bOnline && IsRunning()) m_online.Stop();
}

void CFilterDlgBase::ResetOnlineParams()
{
  if (!m_bInitialised || !IsRunning()) return;
  m_online.PassParameters();
}

// Also serves as the preview's range callback. Modes 0 and 1 pass the same range and differ only
// in where they seek.
void CFilterDlgBase::OnRangeModeChange()
{
  const int nItem = int(::SendDlgItemMessageA(m_hWnd, IDC_ONLINE_RANGE, CB_GETCURSEL, 0, 0));
  // With no selection CB_GETCURSEL gives -1, and the last mode stays.
  if (nItem >= 0) m_nRangeMode = nItem;
  if (!m_pSource) return;
  CRealTimePreview& preview = m_online.GetPreview();
  switch (m_nRangeMode) {
    case 0:
      preview.SetRange(-1, -1);
      preview.Seek(m_pSource->GetCursor());
      break;
    case 1:
      preview.SetRange(-1, -1);
      preview.Seek(0);
      break;
    // Uses the highlighted stretch, so what plays is what the strip marks. Unusable seconds fall
    // back to the last good value.
    case 2: {
      float fSeconds = GetItemFloat(IDC_FILTER_SECONDS);
      if (!(fSeconds > 0)) fSeconds = m_fRangeSeconds;
      int nStart = 0, nEnd = 0;
      HighlightStretch(m_pSource->GetCursor(), m_nRate, fSeconds, m_pSource->GetLength(), nStart, nEnd);
      if (nEnd >= nStart) {
        preview.SetRange(nStart, nEnd + 1);
        preview.Seek(nStart);
      }
      break;
    }
    // Without a block the preview keeps the range it had.
    case 3:
      if (m_pSource->HasBlock()) {
        LONG nStart = 0, nEnd = 0;
        m_pSource->GetBlock(nStart, nEnd);
        preview.SetRange(nStart, nEnd + 1);
      }
      break;
  }
}

// Asks again until a name passes the frame's check or the user cancels. Each round starts from the
// stored output name, not from the refused one. Without a frame any name is accepted.
void CFilterDlgBase::OnChangeOutputFile()
{
  CMainFrame* pFrame = GetMainFrame();
  for (;;) {
    char szPath[MAX_PATH] = {0};
    // The zeroed buffer and the limit of MAX_PATH - 1 keep the text terminated.
    if (m_pOutput) std::strncpy(szPath, *m_pOutput, MAX_PATH - 1);
    if (!PromptForSaveFile(nullptr, this, LoadProgramString(kOutputTitleId), szPath, "wav", nullptr,
                           kOutputFilter, 1))
      return;
    if (!pFrame || pFrame->CheckSourceAndDestination(m_strSource, szPath, TRUE, 0) == 0) {
      if (m_pOutput) *m_pOutput = szPath;
      ShowOutputLabel();
      return;
    }
  }
}

// The lamp appears at the first tick of a running preview and lights when playback has finished.
// After a stop it goes dark but stays visible.
void CFilterDlgBase::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer || !m_nTimer) return;
  HWND hLamp = ::GetDlgItem(m_hWnd, IDC_END_LAMP);
  if (IsRunning()) {
    const int nLength = m_pSource ? m_pSource->GetLength() : 0;
    if (COverViewLite* pStrip = StripOf(m_hWnd))
      pStrip->SetPosition(nLength > 0 ? double(m_online.GetPreview().GetPosition()) / nLength : 0.0);
    if (hLamp) {
      if (!::IsWindowVisible(hLamp)) ::ShowWindow(hLamp, SW_SHOW);
      ::SendMessageA(hLamp, BM_SETCHECK, m_online.GetPreview().IsFinished() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  } else if (hLamp && ::IsWindowVisible(hLamp)) {
    ::SendMessageA(hLamp, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void CFilterDlgBase::OnDestroy()
{
  // Stopped while the window still exists, because Stop also resets the button captions.
  m_online.Stop();
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  COwnerDialog::OnDestroy();
}

// lParam points to a double, the clicked fraction of the file: 0.25 of 200000 frames gives 50000.
// The cursor is read back after SetCursor, so preview and strip follow the position the window
// really took.
LRESULT CFilterDlgBase::OnOverviewClick(WPARAM, LPARAM lParam)
{
  if (!m_pSource || !lParam) return 0;
  const int nPosition = int(m_pSource->GetLength() * *reinterpret_cast<const double*>(lParam));
  m_pSource->SetCursor(nPosition, CursorMove::all);
  m_online.GetPreview().Seek(m_pSource->GetCursor());
  if (COverViewLite* pStrip = StripOf(m_hWnd); pStrip && m_pSource->GetLength() > 0)
    pStrip->SetPosition(double(m_pSource->GetCursor()) / m_pSource->GetLength());
  ShowHighlight();
  return 0;
}

// The map entry covers every control id, so spins without an entry in m_spins are passed over. The
// result is held within the limits: with a step of 100 and a minimum of 20, a step down from 50
// gives 20.
void CFilterDlgBase::OnSpinDelta(UINT nID, NMHDR* pNMHDR, LRESULT* pResult)
{
  auto it =
    std::find_if(m_spins.begin(), m_spins.end(), [&](const SpinRange& r) { return r.nSpin == int(nID); });
  if (it == m_spins.end()) return;
  // The spins keep their default range, whose up arrow reports a negative delta.
  double dValue = GetItemFloat(it->nEdit);
  dValue += reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta < 0 ? it->dStep : -it->dStep;
  SetItemFloat(it->nEdit, float(std::clamp(dValue, it->dMin, it->dMax)));
  if (pResult) *pResult = 0;
}

HBRUSH CFilterDlgBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH hBrush = COwnerDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Comes after the base class, so that its colours cannot replace the red of a marked item.
  m_online.ColorText(pDC, pWnd);
  return hBrush;
}

// Each refused check returns with the dialog open and nothing stored. The output must not be the
// source, since the filter would then write over what it reads.
void CFilterDlgBase::OnOK()
{
  CMainFrame* pFrame = GetMainFrame();
  const CString strOutput = m_pOutput ? *m_pOutput : CString();
  if (strOutput == m_strSource || OrvaSameFile(strOutput, m_strSource)) {
    ErrorBoxId(kSameNameId);
    return;
  }
  if (pFrame && pFrame->CheckOverwrite(strOutput, TRUE) != 0) return;
  FilterSettings settings;
  if (GetParams(settings, TRUE) != 0) return;
  StoreParams(settings);
  // The filter run that follows reads the source alone.
  m_online.Stop();
  DeleteAudition();
  EndDialog(IDOK);
}

void CFilterDlgBase::OnCancel()
{
  m_online.Stop();
  DeleteAudition();
  EndDialog(IDCANCEL);
}
