/*
 * Adds live playing to a processing dialog. While m_bOnline is set, the two play handlers choose a
 * processor factory, hand the click to m_online and let AfterClick settle the buttons; otherwise
 * they fall back to the base class, which plays finished files. m_online calls back through the
 * lambdas set in the constructor for the parameter record and the range. The timer started in
 * OnInitDialog drives the strip and the lamp until OnDestroy kills it. Changed controls reach a
 * running processor through ApplyToRunningPreview.
 */
#include "dialogs/previews/PreviewProcessDlg.h"

#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <memory>

namespace {

const UINT kNoPlayDeviceId = 5195;
const UINT kTimerMs = 100;

void ShowItem(HWND hDlg, int nID, BOOL bShow)
{
  if (HWND hItem = ::GetDlgItem(hDlg, nID)) ::ShowWindow(hItem, bShow ? SW_SHOW : SW_HIDE);
}

void SetItemString(HWND hDlg, int nID, UINT nStringId)
{
  if (::GetDlgItem(hDlg, nID)) ::SetDlgItemTextA(hDlg, nID, LoadProgramString(nStringId));
}

}  // namespace

BEGIN_MESSAGE_MAP(CPreviewProcessDlg, CProcessDlg)
ON_BN_CLICKED(IDC_PLAY_SOURCE, OnPlaySourceClicked)
ON_BN_CLICKED(IDC_PLAY_RESULT, OnPlayResultClicked)
ON_BN_CLICKED(IDC_ONLINE, OnOnlineClicked)
ON_CONTROL(CBN_SELCHANGE, IDC_ONLINE_RANGE, OnRangeChange)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CPreviewProcessDlg::CPreviewProcessDlg(UINT nIDTemplate, CWaveWnd* pSource)
    : CProcessDlg(nIDTemplate, pSource)
{
  if (CMainFrame* pFrame = GetMainFrame()) m_bOnline = pFrame->m_bOnLineTuning;
  m_online.SetSource(pSource ? (LPCSTR)pSource->GetPathName() : "", StartSoundProcessor);
  m_online.m_makeParams = [this] { return MakePreviewParams(); };
  // The preview passed in is ignored because SetPreviewRange reaches the same one through
  // m_online.
  m_online.m_applyRange = [this](CRealTimePreview&) { SetPreviewRange(); };
}

// The preview member stops and deletes its processor.
CPreviewProcessDlg::~CPreviewProcessDlg() = default;

void CPreviewProcessDlg::SetFactory(PROCESSORFACTORY pfnFactory)
{
  m_online.GetPreview().m_pfnFactory = pfnFactory;
}

void CPreviewProcessDlg::SetProcessorFactory()
{
  SetFactory(StartSoundProcessor);
}

BOOL CPreviewProcessDlg::OnInitDialog()
{
  // Repeated here because a virtual call in the constructor could not reach a derived dialog's
  // override; the constructor therefore sets only the pass-through processor.
  SetProcessorFactory();
  m_online.Attach(this, IDC_PLAY_SOURCE, IDC_PLAY_RESULT);
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_END_LAMP)) {
    m_lamp.Attach(hLamp);
    m_lamp.SendMessage(BM_SETCHECK, BST_UNCHECKED);
  }
  const BOOL bResult = CProcessDlg::OnInitDialog();
  if (bResult && ::GetDlgItem(m_hWnd, IDC_ONLINE)) {
    COnlinePreview::FillRangeList(::GetDlgItem(m_hWnd, IDC_ONLINE_RANGE), RangeItems::all, m_nRangeMode);
    ::CheckDlgButton(m_hWnd, IDC_ONLINE, m_bOnline ? BST_CHECKED : BST_UNCHECKED);
    // Takes the first id for which SetTimer succeeds. If none does, m_nTimer stays 0 and
    // OnPreviewTimer ignores every event.
    for (UINT_PTR nId = 1; nId < 1000 && !m_nTimer; ++nId) m_nTimer = SetTimer(nId, kTimerMs, nullptr);
    ShowRangeControls();
  }
  return bResult;
}

void CPreviewProcessDlg::AfterClick(BOOL bWasRunning)
{
  // Stopped both before and after the click means that the start failed. Stopped after having run
  // is an ordinary stop and goes on to reset the strip and the buttons.
  if (!bWasRunning && !IsRunning()) {
    ErrorBoxId(kNoPlayDeviceId);
    return;
  }
  if (!IsRunning()) UpdateOverview(TRUE, FALSE);
  // Without live switching, playingResult greys Play source and leaves Play result enabled as the
  // stop button; stopped enables both.
  const COnlinePreview::EState state = m_online.GetState();
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_PLAY_SOURCE))
    ::EnableWindow(h, m_bSwitchLive || state != COnlinePreview::playingResult);
  if (HWND h = ::GetDlgItem(m_hWnd, IDC_PLAY_RESULT))
    ::EnableWindow(h, m_bSwitchLive || state != COnlinePreview::playingSource);
}

void CPreviewProcessDlg::OnPlayResult()
{
  if (!m_bOnline) {
    CProcessDlg::OnPlayResult();
    return;
  }
  const BOOL bWasRunning = IsRunning();
  SetProcessorFactory();
  m_online.OnPlayResult();
  AfterClick(bWasRunning);
}

void CPreviewProcessDlg::OnPlaySource()
{
  if (!m_bOnline) {
    CProcessDlg::OnPlaySource();
    return;
  }
  const BOOL bWasRunning = IsRunning();
  // Started from rest, the source plays through the pass-through processor, exactly, whatever the
  // process does to rate, length or frame size. A form that switches live between the two sides
  // runs its own processor, which hands the sink the source frames through its tap.
  if (!bWasRunning && !m_bSwitchLive)
    SetFactory(StartSoundProcessor);
  else
    SetProcessorFactory();
  m_online.OnPlaySource();
  // The pass-through factory serves this one start only; the dialog's own processor is put back
  // for the next one.
  SetProcessorFactory();
  AfterClick(bWasRunning);
}

void CPreviewProcessDlg::ShowRangeControls()
{
  // A template without the check box keeps the value taken from the frame.
  if (::GetDlgItem(m_hWnd, IDC_ONLINE)) m_bOnline = ::IsDlgButtonChecked(m_hWnd, IDC_ONLINE) == BST_CHECKED;
  for (int nID : {int(IDC_RANGE_LABEL), int(IDC_SECONDS_LABEL), int(IDC_AUDITION_SECONDS)})
    ShowItem(m_hWnd, nID, !m_bOnline);
  for (int nID : {int(IDC_PLAY_SOURCE), int(IDC_PLAY_RESULT)}) ShowItem(m_hWnd, nID, TRUE);
  for (int nID : {int(IDC_ONLINE_RANGE_LABEL), int(IDC_ONLINE_RANGE)}) ShowItem(m_hWnd, nID, m_bOnline);
  // Texts are loaded on the first call only, since a later call could overwrite the "#@Stop"
  // caption of a side that is playing.
  if (m_bFirstShow) {
    SetItemString(m_hWnd, IDC_RANGE_LABEL, 5385);
    SetItemString(m_hWnd, IDC_SECONDS_LABEL, 5386);
    SetItemString(m_hWnd, IDC_PLAY_SOURCE, 5389);
    SetItemString(m_hWnd, IDC_PLAY_RESULT, 5390);
    SetItemString(m_hWnd, IDC_ONLINE_RANGE_LABEL, 5387);
  }
  // Unchecking On-line during a preview stops it, as the play buttons now belong to the base
  // class's file playing.
  if (!m_bOnline && IsRunning()) UpdatePlayButtons();
  m_bFirstShow = FALSE;
}

void CPreviewProcessDlg::ApplyToRunningPreview(BOOL bForce)
{
  if (!IsRunning() && !bForce) return;
  // The record is owned here and deleted on return. Null means an invalid value, and the running
  // processor then keeps its former parameters.
  std::unique_ptr<CProcessParams> pParams(MakePreviewParams());
  if (pParams) m_online.GetPreview().SetParameters(pParams.get());
}

void CPreviewProcessDlg::OnRefresh()
{
  if (IsRunning()) ApplyToRunningPreview(FALSE);
}

void CPreviewProcessDlg::OnPreviewTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nTimer || !m_nTimer) return;
  m_online.ShowProgress(IDC_OVERVIEW_STRIP, IDC_END_LAMP, m_pSource ? m_pSource->GetLength() : 0);
}

void CPreviewProcessDlg::SetPreviewRange()
{
  if (HWND hList = ::GetDlgItem(m_hWnd, IDC_ONLINE_RANGE)) {
    // The item index is used directly as the RANGE_ value, so item 2 is RANGE_LOCAL and the list
    // order must match the enum. With no selection the message returns -1 and the former mode
    // stays.
    const int nItem = int(::SendMessageA(hList, CB_GETCURSEL, 0, 0));
    if (nItem >= 0) m_nRangeMode = nItem;
  }
  COnlinePreview::ApplyRange(m_online.GetPreview(), m_nRangeMode, m_pSource,
                             GetItemFloat(IDC_AUDITION_SECONDS));
}

void CPreviewProcessDlg::StopTimer()
{
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
}

void CPreviewProcessDlg::OnDestroy()
{
  // Done before the base handler, while the window that owns the timer still exists.
  StopTimer();
  CProcessDlg::OnDestroy();
}

void CPreviewProcessDlg::UpdatePlayButtons()
{
  if (!IsRunning()) return;
  m_online.Stop();
  for (int nID : {int(IDC_PLAY_SOURCE), int(IDC_PLAY_RESULT)})
    if (HWND h = ::GetDlgItem(m_hWnd, nID)) ::EnableWindow(h, TRUE);
  // Moves the strip's position from where the preview played back to the source's cursor.
  UpdateOverview(TRUE, FALSE);
}

HBRUSH CPreviewProcessDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // The base goes first so that its own text colour cannot replace the red of a marked edit; its
  // brush is returned unchanged.
  HBRUSH hBrush = CProcessDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  m_online.ColorText(pDC, pWnd);
  return hBrush;
}
