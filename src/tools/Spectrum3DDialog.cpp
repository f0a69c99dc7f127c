/*
 * Shows the spectra of a row of frames around the wave cursor as a three-dimensional surface.
 * Binding a window runs PlaceFrames, which lays the frames out in milliseconds, then
 * ComputeSurface, which runs one spectrum job per frame and turns the levels into heights, then
 * ShowFrameTime. Handlers that move the wave's cursor place the frames anew, while those that
 * change the analysis recompute in place. Messages are pumped along the way, so the wave is looked
 * up by handle and deletion is put off until the last handler has returned.
 */
#include "tools/Spectrum3DDialog.h"

#include "dsp/SpectrumJob.h"
#include "platform/afxwin/ColorDialog.h"
#include "platform/afxwin/DataExchange.h"
#include "platform/afxwin/WinApp.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/CommDlg.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "tools/SpectrumOptions.h"
#include "tools/SpectrumSettingsDlg.h"
#include "ui/CaptionMarkup.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/MessagePump.h"
#include "ui/TimeTexts.h"
#include "fileui/MiniWave.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
enum {
  IDC_STRIP = 1127,
  IDC_FRAME_TIME = 1151,
  IDC_FRAME = 1129,
  IDC_FRAME_SPIN = 1128,
  IDC_GRAPH = 1126,
  IDC_LEFT = 1135,
  IDC_RIGHT = 1136,
  IDC_TILT_UP = 1123,
  IDC_ROTATE_LEFT = 1125,
  IDC_RESET = 1130,
  IDC_ROTATE_RIGHT = 1025,
  IDC_TILT_DOWN = 1124,
  IDC_CROSS_NONE = 1137,
  IDC_CROSS_TIME = 1138,
  IDC_CROSS_FREQ = 1139,
  IDC_COLUMN = 1150,
  IDC_FREQUENCY = 1147,
  IDC_FFT = 1143,
  IDC_AR = 1144,
  IDC_ZOOM = 1148,
  IDC_ZOOM_SPIN = 1145,
  IDC_GO_TO = 1152,
  IDC_NORMALIZE = 1153,
  IDC_OVERLAP = 1155,
  IDC_CENTRE = 1055,
  IDC_PAGE_LEFT = 1056,
  IDC_PAGE_RIGHT = 1057,
  IDC_SCALE = 1058,
  IDC_SCALE_SPIN = 1146,
  IDC_SPECTRUM = 1149,
  IDC_PRINT = 1047,
  IDC_SETTINGS = 1045,
  IDS_FILE_TOO_SHORT = 5339,
  IDS_VIEW_CAPTION = 5340,
  IDS_VIEW_CAPTION_FILE = 5427,
  IDS_VIEW_CAPTION_NONE = 5428,
  HELP_SPECTRAL_VIEW = 20165,
  // The literal 63 in the column and frequency formulas is kPoints - 1; they have to change
  // together.
  kPoints = 64,
};
const UINT WM_SPECTRUM3D_SYNC = WM_USER + 0x300;
// The lParam of WM_SPECTRUM3D_SYNC for a view change of the bound window (0: an activation).
const LPARAM kViewChange = 1;
const UINT WM_SPECTRUM3D_CLOSE = WM_APP + 0x132;
// Curves are preset to this small positive value, so that a frame the job leaves unfilled still
// has a finite logarithm.
const double kFloor = 1e-11;

// A run of the spectrum job on the wave window.
BOOL ComputeSpectrum(CWaveWnd* pWave, const CSpectrumRequest& request)
{
  CSpectrumJob job(*pWave, request);
  return job.Run();
}
}  // namespace

// Created on first use and kept for the rest of the run, so a reopened tool starts where the last
// one ended.
CSpectrumViewState& SpectrumViewState()
{
  static CSpectrumViewState state;
  return state;
}

LONGLONG SpectrumMsToSample(LONGLONG nMs, LONGLONG nRate)
{
  // Adds half a millisecond to land in the middle of it: 10 ms at 44100 Hz is 441 + 22 = 463.
  return nMs * nRate / 1000 + nRate / 2000;
}

// Tries the frames around the cursor, then pushed against the end of the file, then with a smaller
// spacing. For a file of 44100 samples at 44100 Hz with the cursor at 0, 16 frames at 100 ms would
// need sample 66172; pushed back from 999 ms they would start below 0, so Z becomes 999 / 16 = 62
// and the second pass fits, ending at 930 ms. Z is changed for the caller.
BOOL PlaceSpectrumFrames(LONGLONG c, LONGLONG nLength, LONGLONG R, int F, int& Z, LONGLONG& first,
                         LONGLONG& last)
{
  if (R <= 0 || F < 1 || Z < 1) return FALSE;
  for (;;) {
    first = std::max<LONGLONG>(0, c * 1000 / R - LONGLONG(Z) * (F / 2));
    last = first + LONGLONG(Z) * (F - 1);
    if (nLength >= SpectrumMsToSample(last, R)) return TRUE;
    last = (nLength - 1) * 1000 / R;
    first = last - LONGLONG(Z) * (F - 1);
    if (first >= 0) return TRUE;
    const LONGLONG z = (nLength - 1) * 1000 / R / F;
    // Below one millisecond per frame the file cannot hold the row. Otherwise the new spacing
    // spans less than the file, so the next pass succeeds.
    if (z < 1) return FALSE;
    Z = int(z);
  }
}

IMPLEMENT_DYNAMIC(CSpectrum3DDialog, COrvaModelessDialog)

BEGIN_MESSAGE_MAP(CSpectrum3DDialog, COrvaModelessDialog)
ON_MESSAGE(WM_SPECTRUM3D_SYNC, OnSyncMessage)
ON_MESSAGE(WM_SPECTRUM3D_CLOSE, OnDeferredClose)
ON_MESSAGE(WM_MINIWAVE_POSITION, OnStripClick)
ON_BN_CLICKED(IDC_TILT_UP, OnTiltUp)
ON_BN_CLICKED(IDC_TILT_DOWN, OnTiltDown)
ON_BN_CLICKED(IDC_ROTATE_LEFT, OnRotateLeft)
ON_BN_CLICKED(IDC_ROTATE_RIGHT, OnRotateRight)
ON_BN_CLICKED(IDC_RESET, OnResetView)
ON_CONTROL(EN_CHANGE, IDC_FRAME, OnFrameEdit)
ON_BN_CLICKED(IDC_CROSS_NONE, OnCrossSection)
ON_BN_CLICKED(IDC_CROSS_TIME, OnCrossSection)
ON_BN_CLICKED(IDC_CROSS_FREQ, OnCrossSection)
ON_BN_CLICKED(IDC_LEFT, OnChannel)
ON_BN_CLICKED(IDC_RIGHT, OnChannel)
ON_BN_CLICKED(IDC_FFT, OnMethod)
ON_BN_CLICKED(IDC_AR, OnMethod)
ON_BN_CLICKED(IDC_NORMALIZE, OnNormalize)
ON_BN_CLICKED(IDC_GO_TO, OnGoToFrame)
ON_BN_CLICKED(IDC_CENTRE, OnCentre)
ON_BN_CLICKED(IDC_PAGE_LEFT, OnPageLeft)
ON_BN_CLICKED(IDC_PAGE_RIGHT, OnPageRight)
ON_BN_CLICKED(IDC_SPECTRUM, OnSpectrum)
ON_BN_CLICKED(IDC_SETTINGS, OnSettings)
ON_BN_CLICKED(IDC_PRINT, OnPrint)
ON_WM_HSCROLL()
ON_NOTIFY(UDN_DELTAPOS, IDC_SCALE_SPIN, OnScaleSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_ZOOM_SPIN, OnZoomSpin)
END_MESSAGE_MAP()

CSpectrum3DDialog::CSpectrum3DDialog(CWaveWnd* pWave)
    : COrvaModelessDialog(IDD_SPECTRAL_VIEW, AfxGetMainWnd()), m_hWave(pWave ? pWave->m_hWnd : nullptr)
{
  // Three sources in rising order: the options kept in KeptSpectrumOptions, the view state of the
  // run and, at the first opening, the settings file, which overrides the values it holds.
  const CSpectrumOptions& kept = KeptSpectrumOptions();
  m_nFFTFrameIndex = kept.nFFTFrameIndex;
  m_nARFrameIndex = kept.nARFrameIndex;
  m_nAROrderIndex = kept.nAROrderIndex;
  m_bWindowing = kept.bWindowing;
  m_nScale = kept.nScale;
  m_nMinDbIndex = kept.nMinDbIndex;
  CSpectrumViewState& view = SpectrumViewState();
  if (view.bReadSettings) {
    CSpectrumViewSettings s;
    if (ReadSpectrumSettings(GetSpectrumSettingsPath(), s)) {
      m_nFFTFrameIndex = s.nFFTFrameIndex;
      m_nARFrameIndex = s.nARFrameIndex;
      m_nAROrderIndex = s.nAROrderIndex;
      view.bFFT = s.bFFT;
      view.bAR = s.bAR;
      m_bWindowing = s.bWindowing;
      m_nScale = s.nScale;
      m_nMinDbIndex = s.nMinDbIndex;
      view.nFrames = s.nFrames;
      view.nSpacing = s.nSpacing;
      view.nMarking = s.nMarking;
    } else if (FileExists(GetSpectrumSettingsPath())) {
      // A missing file is the usual case; one that is there but unreadable is said once.
      CString text;
      text.Format(LoadProgramString(IDS_SPECTRUM_SETTINGS_DAMAGED), (LPCSTR)GetSpectrumSettingsPath());
      ErrorBox(text);
    }
    // Cleared after success and failure alike, so that later openings do not undo changes made
    // during the run.
    view.bReadSettings = FALSE;
  }
  // Copied after the file was read, so its values reach the members by way of the view state.
  m_nFrames = view.nFrames;
  m_nCurrentFrame = view.nCurrentFrame;
  m_nCrossMode = view.nCrossMode;
  m_nSpacing = view.nSpacing;
  m_nScaleFactor = view.nScaleFactor;
  m_nMethod = view.bFFT ? 0 : 1;
  m_bAR = view.bAR;
  m_bNormalize = view.bNormalize;
  m_nChannel = view.nChannel;
  m_nMarking = view.nMarking;
  SetHelpContext(HELP_SPECTRAL_VIEW);
}

void CSpectrum3DDialog::Open(CWaveWnd* pWave)
{
  // One tool at a time; an open one is left as it is.
  if (FindOpen()) return;
  CSpectrum3DDialog* pDlg = new (std::nothrow) CSpectrum3DDialog(pWave);
  if (!pDlg) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    return;
  }
  if (!pDlg->Create(IDD_SPECTRAL_VIEW, AfxGetMainWnd(), FALSE, FALSE, nullptr)) {
    delete pDlg;
    return;
  }
  if (!::IsWindow(pDlg->m_hWnd)) return;
  if (pWave && pWave->m_hWnd) {
    CRect ref, rc;
    pWave->GetWindowRect(&ref);
    pDlg->GetWindowRect(&rc);
    const POINT p = CentredPosition(ref, rc.Width(), rc.Height(), ::GetSystemMetrics(SM_CXSCREEN),
                                    ::GetSystemMetrics(SM_CYSCREEN));
    pDlg->SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  pDlg->ShowWindow(SW_SHOW);
}

CSpectrum3DDialog* CSpectrum3DDialog::FindOpen()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? dynamic_cast<CSpectrum3DDialog*>(pFrame->FindModeless(RUNTIME_CLASS(CSpectrum3DDialog)))
                : nullptr;
}

CMiniWave* CSpectrum3DDialog::Strip()
{
  // Null when the window or its strip is gone, so callers test the result.
  return dynamic_cast<CMiniWave*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_STRIP)));
}

BOOL CSpectrum3DDialog::OnInitDialog()
{
  COrvaModelessDialog::OnInitDialog();
  SetPictureLamp(::GetDlgItem(m_hWnd, IDC_OVERLAP));
  m_graph.SubclassDlgItem(IDC_GRAPH, this);
  // The controls must show the kept values before SetActiveChild below: binding reads them back
  // with UpdateData when a wave is already known.
  SetItemInt(IDC_SCALE, m_nScaleFactor);
  SetItemInt(IDC_ZOOM, m_nSpacing);
  CheckRadioButton(IDC_FFT, IDC_AR, m_nMethod == 0 ? IDC_FFT : IDC_AR);
  CheckRadioButton(IDC_CROSS_NONE, IDC_CROSS_FREQ, IDC_CROSS_NONE + m_nCrossMode);
  CheckRadioButton(IDC_LEFT, IDC_RIGHT, m_nChannel ? IDC_RIGHT : IDC_LEFT);
  CheckDlgButton(IDC_NORMALIZE, m_bNormalize);
  m_graph.m_nMarking = m_nMarking;
  SetActiveChild(GetWave());
  return TRUE;
}

void CSpectrum3DDialog::DoDataExchange(CDataExchange* pDX)
{
  COrvaModelessDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_LEFT, m_nChannel);
  DDX_Radio(pDX, IDC_CROSS_NONE, m_nCrossMode);
  DDX_Radio(pDX, IDC_FFT, m_nMethod);
  DDX_Text(pDX, IDC_ZOOM, m_nSpacing);
  // A spacing outside this range makes UpdateData fail, which stops Go to, the zoom buttons and OK
  // before they act on it.
  DDV_MinMaxInt(pDX, m_nSpacing, 1, 1000);
  DDX_Check(pDX, IDC_NORMALIZE, m_bNormalize);
}

void CSpectrum3DDialog::SetActiveChild(CChartWnd* pChart)
{
  COrvaModelessDialog::SetActiveChild(pChart);
  if (!m_hWnd || m_bClosing) return;
  // Each unit swallows one activation that the tool caused by moving the cursor itself; without it
  // the surface would be bound and computed a second time.
  if (m_nSkip >= 1) {
    --m_nSkip;
    return;
  }
  // The messages dispatched while binding may ask for a rebinding: it follows from the queue once
  // this one is done, never nested inside it.
  if (m_bBinding) {
    m_bRebindWaiting = TRUE;
    return;
  }
  m_bBinding = TRUE;
  m_bRebindWaiting = FALSE;
  Bind(pChart);
  m_bBinding = FALSE;
  // Closed while binding: the object outlived its window until now.
  if (m_bDeleteWhenBound && m_nHandling == 0) {
    delete this;
    return;
  }
  if (m_bRebindWaiting && !m_bClosing) PostMessage(WM_SPECTRUM3D_SYNC, WPARAM(m_hChart));
}

CWaveWnd* CSpectrum3DDialog::GetWave() const
{
  // The handle is resolved anew on each call, so a closed window gives null and not a dangling
  // pointer.
  return dynamic_cast<CWaveWnd*>(CChartWnd::FromOpenHandle(m_hWave));
}

void CSpectrum3DDialog::PostNcDestroy()
{
  // The binding or the handler under way still runs in this object: it deletes it when it returns.
  if (m_bBinding || m_nHandling)
    m_bDeleteWhenBound = TRUE;
  else
    delete this;
}

LRESULT CSpectrum3DDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // A handler that moves the wave's cursor or pumps may see the window closed under it.
  ++m_nHandling;
  const LRESULT result = COrvaModelessDialog::WindowProc(message, wParam, lParam);
  // Calls nest when a handler pumps messages, so the outermost one deletes. The result is a local
  // and can still be returned afterwards.
  if (--m_nHandling == 0 && !m_bBinding && m_bDeleteWhenBound) delete this;
  return result;
}

void CSpectrum3DDialog::Bind(CChartWnd* pChart)
{
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(pChart);
  // Picks up pending entries when switching from one live window to another; with no window on
  // either side there is nothing to carry over.
  if (GetWave() && pWave) UpdateData(TRUE);
  m_hWave = pWave ? pWave->m_hWnd : nullptr;
  // The overlap lamp is skipped because UpdateOverlapMark enables it by its own rule. OK stays
  // usable without a wave, so the tool can be closed.
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (::GetDlgCtrlID(h) != IDC_OVERLAP) ::EnableWindow(h, pWave != nullptr);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  if (!pWave) {
    SetWindowText(LoadProgramString(IDS_VIEW_CAPTION_NONE));
    return;
  }
  CWaveView* pView = pWave;
  m_strPath = pWave->GetPathName();
  m_nRate = pView->GetSampleRate();
  m_bMono = pView->GetChannels() != 2;
  CString caption;
  caption.Format(LoadProgramString(IDS_VIEW_CAPTION_FILE), (LPCSTR)m_strPath);
  SetWindowText(caption);
  if (!m_bMono) {
    const int nView = pWave->GetChannelView();
    if (nView != 0) {
      // The window's channel view is 1 for right and 2 for left, the tool's channel 0 for left and
      // 1 for right. While the window shows one channel, the tool adopts it and OnChannel writes
      // changes back.
      m_nChannel = nView == 2 ? 0 : 1;
      CheckRadioButton(IDC_LEFT, IDC_RIGHT, m_nChannel ? IDC_RIGHT : IDC_LEFT);
      m_bChannelFollowsView = TRUE;
    } else {
      m_bChannelFollowsView = FALSE;
    }
  } else {
    m_nChannel = 0;
    CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_LEFT);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LEFT), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RIGHT), FALSE);
  }
  UpdateCaption();
  // PlaceFrames pumps messages, so the window may have been closed by the time it returns.
  if (!PlaceFrames() || !m_hWnd || m_bClosing || !ComputeSurface(TRUE)) return;
  PumpMessages();
  if (!m_hWnd || m_bClosing) return;
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word.
  SendDlgItemMessage(IDC_FRAME_SPIN, UDM_SETRANGE, 0, MAKELPARAM(m_nFrames - 1, 0));
  SendDlgItemMessage(IDC_COLUMN, TBM_SETRANGE, TRUE, MAKELPARAM(0, kPoints - 1));
  // The slider runs opposite to the graph's columns: position 0 is column 63, the lowest
  // frequency.
  SendDlgItemMessage(IDC_COLUMN, TBM_SETPOS, TRUE, LPARAM(kPoints - 1 - m_graph.GetCutColumn()));
  ShowFrequency();
  ShowFrameTime(TRUE);
}

void CSpectrum3DDialog::UpdateCaption()
{
  CString name = m_strPath;
  // Works with either kind of separator; without one both searches give -1 and the name is used
  // whole.
  const int n = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (n >= 0) name = name.Mid(n + 1);
  CString caption;
  caption.Format(LoadProgramString(IDS_VIEW_CAPTION), (LPCSTR)name);
  if (!m_bMono) caption += LoadProgramString(m_nChannel ? IDS_TITLE_RIGHT : IDS_TITLE_LEFT);
  SetWindowText(caption);
}

void CSpectrum3DDialog::OnSync(int)
{
  // Posted, not handled on the spot, so that rebinding waits until the window's own notification
  // is over.
  if (m_hWnd) PostMessage(WM_SPECTRUM3D_SYNC, WPARAM(m_hWave), kViewChange);
}

LRESULT CSpectrum3DDialog::OnSyncMessage(WPARAM wParam, LPARAM lParam)
{
  // The frame's notice of a newly active window comes as this message too: bind the window it names,
  // unless that one has gone or is closing by now. A view change of a window that has gone, or that
  // the tool no longer follows, is stale.
  CChartWnd* pChart = CChartWnd::FromOpenHandle(HWND(wParam));
  if (lParam == kViewChange && (!pChart || HWND(wParam) != m_hChart)) return 0;
  SetActiveChild(pChart);
  return 0;
}

LRESULT CSpectrum3DDialog::OnDeferredClose(WPARAM, LPARAM)
{
  DestroyWindow();
  return 0;
}

BOOL CSpectrum3DDialog::PlaceFrames()
{
  CWaveWnd* pWave = GetWave();
  if (!pWave) return FALSE;
  CWaveView* pView = pWave;
  const LONGLONG c = pView->GetCursor(), nLength = pView->GetLength();
  // Remembered because the placing may shrink the spacing for a short file, and the edit box then
  // has to follow.
  const int nOld = m_nSpacing;
  if (!PlaceSpectrumFrames(c, nLength, m_nRate, m_nFrames, m_nSpacing, m_nFirstMs, m_nLastMs)) {
    ErrorBoxId(IDS_FILE_TOO_SHORT);
    // The dialog goes once this handler has returned.
    m_bClosing = TRUE;
    PostMessage(WM_SPECTRUM3D_CLOSE);
    return FALSE;
  }
  if (m_nSpacing != nOld) SetItemInt(IDC_ZOOM, m_nSpacing);
  m_nFirstSample = SpectrumMsToSample(m_nFirstMs, m_nRate);
  m_nLastSample = SpectrumMsToSample(m_nLastMs, m_nRate);
  // In the middle of a file this is half the frame count: cursor 1000 ms, 16 frames at 10 ms,
  // first frame at 920 ms give (1000 - 920) / 10 = 8. Near the start of the file it is less.
  m_nCurrentFrame = int((c * 1000 / m_nRate - m_nFirstMs) / m_nSpacing);
  if (CMiniWave* pStrip = Strip()) {
    pStrip->m_nChannel = m_bMono ? 0 : m_nChannel;
    // The added half millisecond can carry a frame past the last sample, hence the limits.
    pStrip->SetSamples(m_strPath, int(std::min<LONGLONG>(m_nFirstSample, nLength - 1)),
                       int(std::min<LONGLONG>(m_nLastSample, nLength - 1)));
    pStrip->SetSteps(m_nFrames);
    pStrip->SetGain(m_nScaleFactor);
    pStrip->SetPosition(m_nCurrentFrame);
  }
  UpdateOverlapMark();
  // Handlers run in here, so callers check the window and m_bClosing again before going on.
  PumpMessages();
  return TRUE;
}

BOOL CSpectrum3DDialog::ComputeSurface(BOOL bErase)
{
  // The messages dispatched since the binding may have closed the window.
  CWaveWnd* pWave = GetWave();
  if (!pWave) return FALSE;
  const int F = m_nFrames;
  // The grid takes its size from the frame count, which the settings can change between two runs.
  if (!m_graph.SetGridSize(F, kPoints)) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    return FALSE;
  }
  CSpectrumRequest r;
  r.m_nFFTFrameLength = SpectrumFrameLength(m_nFFTFrameIndex);
  r.m_nARFrameLength = SpectrumFrameLength(m_nARFrameIndex);
  r.m_nAROrderIndex = m_nAROrderIndex;
  r.m_nPoints = kPoints;
  r.m_bFFT = m_nMethod == 0;
  // With AR as the method its curve has to be computed whatever m_bAR says, since it is the one
  // read below.
  r.m_bAR = m_nMethod == 1 ? TRUE : m_bAR;
  r.m_bWindowing = m_bWindowing;
  r.m_nScale = m_nScale;
  double out[4][kPoints];
  r.m_pFFTLeft = out[0];
  r.m_pFFTRight = out[1];
  r.m_pARLeft = out[2];
  r.m_pARRight = out[3];
  // A mono file has only its left curves.
  const int nCurve = (m_nMethod == 0 ? 0 : 2) + (m_bMono ? 0 : m_nChannel);
  // The raw values are held back until all frames are done, because normalizing needs the maximum
  // of the whole surface.
  std::vector<double> rows(size_t(F) * kPoints);
  double dMax = 0.0;
  for (int i = 0; i < F; ++i) {
    // Refilled for each frame: the job's result is not checked, and a frame that failed would
    // otherwise repeat the one before it.
    for (auto& o : out) std::fill(o, o + kPoints, kFloor);
    r.m_nCentre = int(SpectrumMsToSample(m_nFirstMs + LONGLONG(i) * m_nSpacing, m_nRate));
    ComputeSpectrum(pWave, r);
    for (int j = 0; j < kPoints; ++j) {
      const double v = out[nCurve][j];
      rows[size_t(i) * kPoints + size_t(j)] = v;
      dMax = std::max(dMax, v);
    }
  }
  if (m_bNormalize) {
    if (dMax > 0) m_dLevelFactor = 1.0 / dMax;
  } else {
    // A fixed factor keeps heights comparable from one file or position to the next; the
    // normalized one depends on the loudest point shown.
    m_dLevelFactor = 1.0 / std::pow(10.0, 11.1);
  }
  // D is the number of decades the height covers on the logarithmic scale. With D = 5, a scaled
  // level of 1 reaches 300, 0.01 gives (-2 + 5) * 60 = 180 and 0.00001 gives 0.
  const double D = m_nMinDbIndex + 4;
  for (int i = 0; i < F; ++i)
    for (int j = 0; j < kPoints; ++j) {
      const double kv = m_dLevelFactor * rows[size_t(i) * kPoints + size_t(j)];
      double h = m_nScale == 1 ? kv * 300.0 : (std::log10(kv) + D) * 300.0 / D;
      // The negated test also turns NaN and the minus infinity of a zero level into 0.
      if (!(h > 0)) h = 0;
      if (h > 300) h = 300;
      // Columns run against frequency: point 0, the lowest, goes to column 63.
      m_graph.SetPoint(i, kPoints - 1 - j, h);
    }
  // Limits the frame, for instance after the frame count was reduced.
  m_nCurrentFrame = std::clamp(m_nCurrentFrame, 0, F - 1);
  m_graph.MarkRow(m_nCurrentFrame, FALSE);
  m_graph.SetDisplayMode(m_nCrossMode);
  m_graph.m_nMarking = m_nMarking;
  // A negative column means that none was chosen yet. It is then derived from the cursor of the
  // plain spectrum, a pixel from 0 to 511: x = 256 gives 64 - 31 - 1 = 32, x = 0 gives 63, and
  // with no cursor there either the middle is taken.
  if (g_nSpectrum3DColumn < 0) {
    const int x = g_nSpectrumCursorColumn;
    int col = x < 0 ? kPoints / 2 : kPoints - (63 * x) / 512 - 1;
    g_nSpectrum3DColumn = std::clamp(col, 0, kPoints - 1);
  }
  m_graph.SetMarkedColumn(std::clamp(g_nSpectrum3DColumn, 0, kPoints - 1));
  m_graph.Recalculate(bErase);
  UpdateData(FALSE);
  return TRUE;
}

LONGLONG CSpectrum3DDialog::FrameSample(int nFrame, int nSpacing) const
{
  // The spacing is a parameter because a caller may already have read a new one into m_nSpacing
  // while the frames still lie at the old distance.
  return std::max<LONGLONG>(0, SpectrumMsToSample(m_nFirstMs + LONGLONG(nFrame) * nSpacing, m_nRate));
}

void CSpectrum3DDialog::ShowFrameTime(BOOL bRedraw)
{
  // The strip is the master of the frame position; whoever wants another frame has to move the
  // strip before calling this.
  if (CMiniWave* pStrip = Strip()) m_nCurrentFrame = pStrip->GetPosition();
  // Writing the number raises EN_CHANGE; the flag makes OnFrameEdit ignore it.
  m_bSettingFrame = TRUE;
  SetItemInt(IDC_FRAME, m_nCurrentFrame);
  m_bSettingFrame = FALSE;
  m_graph.MarkRow(m_nCurrentFrame, bRedraw);
  char buf[FORMAT_SAMPLE_TIME_SIZE] = {};
  const LONGLONG s = FrameSample(m_nCurrentFrame, m_nSpacing);
  // Capped because the formatter takes a 32-bit sample number.
  FormatSampleTimeBuf(LONG(std::min<LONGLONG>(s, 0x7FFFFFFF)), LONG(m_nRate), buf);
  CString text = buf;
  // Drops up to two leading zero groups, so a text starting with 00:02: keeps its minutes and
  // loses its hours.
  for (int k = 0; k < 2; ++k)
    if (text.Left(3) == "00:") text = text.Mid(3);
  text += " sec";
  SetDlgItemText(IDC_FRAME_TIME, text);
}

void CSpectrum3DDialog::UpdateOverlapMark()
{
  const LONGLONG nSpacing = m_nRate * m_nSpacing / 1000;
  const int nLength = SpectrumFrameLength(m_nMethod == 0 ? m_nFFTFrameIndex : m_nARFrameIndex);
  // Frames overlap when they are closer together than one analysis frame is long: 10 ms at 44100
  // Hz is 441 samples, less than a frame of 512.
  const BOOL bOverlap = nSpacing < nLength;
  CWnd* pLamp = GetDlgItem(IDC_OVERLAP);
  if (!pLamp) return;
  pLamp->EnableWindow(bOverlap);
  // Repainted on a change alone, to avoid flicker when the frames are placed again.
  if (bOverlap != m_bOverlap) pLamp->Invalidate();
  m_bOverlap = bOverlap;
}

void CSpectrum3DDialog::ShowFrequency()
{
  CString s;
  // At 44100 Hz column 0 reads 22050, column 42 reads 22050 * 21 / 63 = 7350 and column 63 reads
  // 0.
  s.Format("%6.0f", double(m_nRate) / 2.0 * (63 - m_graph.GetMarkerColumn()) / 63.0);
  SetDlgItemText(IDC_FREQUENCY, s);
}

// ---------------------------------------------------------------- view

void CSpectrum3DDialog::Rotate(double dElevation, double dAzimuth)
{
  // Changes the viewpoint alone; the heights stay in the graph and no spectrum is computed again.
  m_graph.m_dElevation = dElevation;
  m_graph.m_dAzimuth = dAzimuth;
  m_graph.Recalculate(FALSE);
}

void CSpectrum3DDialog::OnTiltUp()
{
  // From the reset view of 30 the steps of 5 end exactly at 80 upward and at 5 downward, so the
  // surface is seen neither from straight above nor edge-on.
  if (m_graph.m_dElevation < 80) Rotate(m_graph.m_dElevation + 5, m_graph.m_dAzimuth);
}

void CSpectrum3DDialog::OnTiltDown()
{
  if (m_graph.m_dElevation > 5) Rotate(m_graph.m_dElevation - 5, m_graph.m_dAzimuth);
}

void CSpectrum3DDialog::OnRotateLeft()
{
  // The rotation is held between -70 and 70 in the same way.
  if (m_graph.m_dAzimuth > -70) Rotate(m_graph.m_dElevation, m_graph.m_dAzimuth - 5);
}

void CSpectrum3DDialog::OnRotateRight()
{
  if (m_graph.m_dAzimuth < 70) Rotate(m_graph.m_dElevation, m_graph.m_dAzimuth + 5);
}

void CSpectrum3DDialog::OnResetView()
{
  Rotate(30, -30);
}

void CSpectrum3DDialog::OnFrameEdit()
{
  // Skips the tool's own writes and changes that arrive before a surface exists.
  if (m_bSettingFrame || !m_graph.GetRows()) return;
  BOOL bOk = FALSE;
  const int n = int(GetDlgItemInt(IDC_FRAME, &bOk, FALSE));
  // A half-typed or too large number is ignored and the frame stays.
  if (!bOk || n < 0 || n >= m_nFrames) return;
  // Moved first, because ShowFrameTime reads the frame back from the strip.
  if (CMiniWave* pStrip = Strip()) pStrip->SetPosition(n);
  if (n != m_nCurrentFrame) ShowFrameTime(TRUE);
}

LRESULT CSpectrum3DDialog::OnStripClick(WPARAM, LPARAM)
{
  ShowFrameTime(TRUE);
  if (CWnd* p = GetDlgItem(IDC_FRAME)) p->SetFocus();
  return 0;
}

void CSpectrum3DDialog::OnCrossSection()
{
  // The mode equals the button's offset from IDC_CROSS_NONE, which OnInitDialog relies on when it
  // checks the button.
  m_nCrossMode = IsDlgButtonChecked(IDC_CROSS_TIME) ? 1 : IsDlgButtonChecked(IDC_CROSS_FREQ) ? 2 : 0;
  m_graph.SetDisplayMode(m_nCrossMode);
  m_graph.Recalculate(FALSE);
}

void CSpectrum3DDialog::OnChannel()
{
  if (!GetWave()) return;
  m_nChannel = IsDlgButtonChecked(IDC_RIGHT) ? 1 : 0;
  if (CMiniWave* pStrip = Strip()) {
    pStrip->m_nChannel = m_nChannel;
    pStrip->Invalidate();
  }
  ComputeSurface(FALSE);
  // Looked up again after the computation instead of being kept across it.
  CWaveWnd* pWave = GetWave();
  if (m_bChannelFollowsView && pWave) {
    // Writes the choice back in the window's own coding, 1 for right and 2 for left, as Bind reads
    // it.
    pWave->SetChannelView(m_nChannel ? 1 : 2, TRUE);
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->UpdateButtonBar(pWave);
  }
  UpdateCaption();
}

void CSpectrum3DDialog::OnMethod()
{
  m_nMethod = IsDlgButtonChecked(IDC_AR) ? 1 : 0;
  m_bAR = m_nMethod == 1;
  ComputeSurface(FALSE);
  // FFT and AR have their own frame lengths, so the same spacing may overlap with one and not with
  // the other.
  UpdateOverlapMark();
}

void CSpectrum3DDialog::OnNormalize()
{
  m_bNormalize = IsDlgButtonChecked(IDC_NORMALIZE) != 0;
  // The raw levels are not kept after a run, so even a change of scaling computes every frame
  // again.
  ComputeSurface(FALSE);
}

void CSpectrum3DDialog::MoveCursorToFrame(int nSpacing)
{
  CWaveWnd* pWave = GetWave();
  if (!pWave) return;
  // nSpacing must be the distance the frames were placed with, not one just typed in.
  const LONGLONG s = FrameSample(m_nCurrentFrame, nSpacing);
  pWave->SetCursor(int(std::min<LONGLONG>(s, pWave->GetLength() - 1)), TRUE, TRUE, FALSE);
}

void CSpectrum3DDialog::Recentre()
{
  // Lays the frames around the cursor's present position, so the cursor has to be moved first.
  if (!m_hWnd || m_bClosing || !PlaceFrames() || !ComputeSurface(FALSE)) return;
  ShowFrameTime(FALSE);
}

void CSpectrum3DDialog::OnGoToFrame()
{
  if (!GetWave()) return;
  // Saved before UpdateData replaces it with the typed value. With the first frame at 920 ms,
  // frame 3 and a spacing going from 10 to 20, the cursor belongs at 950 ms, not 980; the new
  // spacing then applies to the frames placed around it.
  const int nSpacing = m_nSpacing;
  if (!UpdateData(TRUE)) return;
  MoveCursorToFrame(nSpacing);
  m_nSkip = std::max(0, m_nSkip - 1);
  // Notices already queued are handled before the frames are placed, not in the middle of it.
  PumpMessages();
  Recentre();
}

void CSpectrum3DDialog::OnCentre()
{
  if (!GetWave()) return;
  // Announces one activation to be swallowed, since Recentre below does the work itself.
  ++m_nSkip;
  MoveCursorToFrame(m_nSpacing);
  Recentre();
}

void CSpectrum3DDialog::OnPageLeft()
{
  // Centring on the first frame moves the view back by half its width: of 16 frames, frame 0
  // becomes frame 8. The member is set as well, because OnCentre takes the frame from it and not
  // from the strip.
  if (CMiniWave* pStrip = Strip()) pStrip->SetPosition(0);
  m_nCurrentFrame = 0;
  OnCentre();
}

void CSpectrum3DDialog::OnPageRight()
{
  // The same towards the end: the last of 16 frames becomes frame 8 unless the end of the file is
  // in the way.
  if (CMiniWave* pStrip = Strip()) pStrip->SetPosition(m_nFrames - 1);
  m_nCurrentFrame = m_nFrames - 1;
  OnCentre();
}

void CSpectrum3DDialog::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
  if (!pScrollBar || pScrollBar->GetDlgCtrlID() != IDC_COLUMN) return;
  const int pos = int(SendDlgItemMessage(IDC_COLUMN, TBM_GETPOS, 0, 0));
  // The column follows while the thumb is dragged and is set for good at the end of the movement;
  // other scroll codes merely refresh the texts.
  if (nSBCode == TB_THUMBTRACK)
    m_graph.TrackColumn(kPoints - 1 - pos);
  else if (nSBCode == TB_ENDTRACK)
    m_graph.SetMarkedColumn(kPoints - 1 - pos);
  // Shared beyond this object: OnSpectrum converts it for the plain spectrum, and a reopened view
  // starts from it.
  g_nSpectrum3DColumn = m_graph.GetCutColumn();
  ShowFrequency();
}

void CSpectrum3DDialog::OnScaleSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
  const NMUPDOWN* p = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  int n = GetItemInt(IDC_SCALE);
  // The factor doubles or halves between 1 and 32; 1 / 2 gives 0 and is lifted back to 1. It
  // scales the strip's drawing, not the surface.
  n = std::clamp(p->iDelta < 0 ? n * 2 : n / 2, 1, 32);
  m_nScaleFactor = n;
  SetItemInt(IDC_SCALE, n);
  if (CMiniWave* pStrip = Strip()) pStrip->SetGain(n);
  *pResult = 1;
}

void CSpectrum3DDialog::OnZoomSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 1;
  const NMUPDOWN* p = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  // The old spacing still describes where the selected frame lies and is used to move the cursor
  // there.
  const int nOld = m_nSpacing;
  if (!UpdateData(TRUE)) return;
  // Starts from the typed value and doubles or halves it within the limits of the data exchange:
  // 600 goes to 1000, and 1 stays 1.
  m_nSpacing = std::clamp(p->iDelta < 0 ? m_nSpacing * 2 : m_nSpacing / 2, 1, 1000);
  SetItemInt(IDC_ZOOM, m_nSpacing);
  MoveCursorToFrame(nOld);
  m_nSkip = std::max(0, m_nSkip - 1);
  PumpMessages();
  Recentre();
}

// ---------------------------------------------------------------- hand-over, settings, printing, close

void CSpectrum3DDialog::OnSpectrum()
{
  // Converts the column to a pixel of the plain spectrum: column 0 gives 511, column 32 gives 31 *
  // 511 / 63 = 251 and column 63 gives 0.
  g_nSpectrumCursorColumn = ((kPoints - 1 - ClampColumn(g_nSpectrum3DColumn, kPoints)) * 511) / 63;
  PumpMessages();
  // Posted, so the command runs after OnOK below has had its turn at closing this tool.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, ID_TOOLBOX_SPECTRUM, 0);
  OnOK();
}

void CSpectrum3DDialog::OnSettings()
{
  CSpectrumSettingsDlg dlg(this);
  CSpectrumViewSettings s;
  s.nFrames = m_nFrames;
  s.bFFT = m_nMethod == 0;
  s.bAR = m_nMethod == 1;
  s.bWindowing = m_bWindowing;
  s.nMinDbIndex = m_nMinDbIndex;
  s.nAROrderIndex = m_nAROrderIndex;
  s.nARFrameIndex = m_nARFrameIndex;
  s.nFFTFrameIndex = m_nFFTFrameIndex;
  s.nScale = m_nScale;
  s.nSpacing = m_nSpacing;
  s.nMarking = m_nMarking;
  dlg.SetValues(s);
  // Cancel leaves everything as it was, since the values went to the dialog as a copy.
  if (dlg.DoModal() != IDOK) return;
  s = dlg.GetValues();
  m_nFrames = s.nFrames;
  m_nMethod = s.bFFT ? 0 : 1;
  m_bAR = s.bAR;
  m_bWindowing = s.bWindowing;
  m_nMinDbIndex = s.nMinDbIndex;
  m_nAROrderIndex = s.nAROrderIndex;
  m_nARFrameIndex = s.nARFrameIndex;
  m_nFFTFrameIndex = s.nFFTFrameIndex;
  m_nScale = s.nScale;
  m_nSpacing = s.nSpacing;
  m_nMarking = s.nMarking;
  // Stored at once because OnOK does not write the frame count back.
  SpectrumViewState().nFrames = m_nFrames;
  CheckRadioButton(IDC_FFT, IDC_AR, m_nMethod == 0 ? IDC_FFT : IDC_AR);
  m_graph.m_nMarking = m_nMarking;
  // The highest frame number follows the new count.
  SendDlgItemMessage(IDC_FRAME_SPIN, UDM_SETRANGE, 0, MAKELPARAM(m_nFrames - 1, 0));
  // Placing comes before computing: the frame count or spacing may have changed, and with them the
  // position of each frame.
  if (!PlaceFrames() || !m_hWnd || m_bClosing || !ComputeSurface(TRUE)) return;
  ShowFrameTime(TRUE);
}

void CSpectrum3DDialog::OnPrint()
{
  CPrintDialog dlg(FALSE, PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE, this);
  if (dlg.DoModal() != IDOK || !dlg.GetPrinterDC()) return;
  HDC hdc = dlg.GetPrinterDC();
  CDC dc;
  dc.Attach(hdc);
  DOCINFO doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = m_strPath;
  // When the document cannot be started the page is skipped, but the device context is still
  // released below.
  if (::StartDocA(hdc, &doc) > 0) {
    ::StartPage(hdc);
    const int H = dc.GetDeviceCaps(HORZRES), V = dc.GetDeviceCaps(VERTRES);
    CRect rc;
    m_graph.GetClientRect(&rc);
    if (rc.Width() > 0 && rc.Height() > 0) {
      // The smaller ratio fits the picture without distortion: 600 by 400 on a page of 4800 by
      // 6600 is scaled by 8, and 3400 units of height are left over, 1700 above and below.
      const double s = std::min(double(H) / rc.Width(), double(V) / rc.Height());
      m_graph.m_dPrintScale = s;
      m_graph.m_nPrintOffsetX = int((H - rc.Width() * s) / 2);
      m_graph.m_nPrintOffsetY = int((V - rc.Height() * s) / 2);
      m_graph.Draw(&dc, TRUE);
    }
    CString title;
    title.Format("Spectral view: %s", (LPCSTR)m_strPath);
    dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
    // On a portrait page the title stands at the lower edge of the centred square, 6600 - 900 =
    // 5700 for that page; on a landscape page it stands at the bottom.
    dc.TextOut(H / 2, V - (V - std::min(H, V)) / 2, title);
    ::EndPage(hdc);
    ::EndDoc(hdc);
  }
  // Detached before deletion, or the destructor of dc would delete the same handle again.
  dc.Detach();
  ::DeleteDC(hdc);
}

void CSpectrum3DDialog::OnOK()
{
  // Already closing, for instance because the file is too short: the values are not worth keeping
  // and the cursor stays.
  if (m_bClosing) {
    COrvaModelessDialog::OnOK();
    return;
  }
  // An invalid spacing keeps the tool open; without a wave the fields are not checked.
  if (GetWave() && !UpdateData(TRUE)) return;
  // Set before the cursor moves, so that notices of the move no longer bind or compute anything.
  m_bClosing = TRUE;
  ++m_nSkip;
  MoveCursorToFrame(m_nSpacing);
  // Analysis options and view state are kept apart, and the constructor reads both back at the
  // next opening.
  CSpectrumOptions& kept = KeptSpectrumOptions();
  kept.nFFTFrameIndex = m_nFFTFrameIndex;
  kept.nARFrameIndex = m_nARFrameIndex;
  kept.nAROrderIndex = m_nAROrderIndex;
  kept.bWindowing = m_bWindowing;
  kept.nScale = m_nScale;
  kept.nMinDbIndex = m_nMinDbIndex;
  CSpectrumViewState& view = SpectrumViewState();
  view.nCurrentFrame = m_nCurrentFrame;
  view.nCrossMode = m_nCrossMode;
  view.nSpacing = m_nSpacing;
  view.nScaleFactor = m_nScaleFactor;
  view.bFFT = m_nMethod == 0;
  view.bAR = m_nMethod == 1;
  view.bNormalize = m_bNormalize;
  view.nChannel = m_nChannel;
  COrvaModelessDialog::OnOK();
}
