/*
 * Binds one wave window to a spectrum graph and keeps the option controls, the cached wave
 * properties and the graph in step. An option handler stores the new value in m_opt and marks a
 * method stale where its curve depends on it, then recomputes or merely redraws; HandGraph copies
 * the dialog's state into the graph before a redraw. Options outlive the dialog in
 * KeptSpectrumOptions(): OnInitDialog copies them in and KeepOptions writes them back. Closing
 * sets m_bClosing, frees the buffers and destroys the window, whose PostNcDestroy deletes the
 * object, so no member may be used after DestroyWindow.
 */
#include "tools/SpectrumDlg.h"

#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/WinApp.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
enum {
  IDC_GRAPH_FRAME = 1084,
  IDC_LINEAR = 1077,
  IDC_LOG = 1078,
  IDC_MIN_DB = 1089,
  IDC_FFT = 1081,
  IDC_FFT_FRAME = 1075,
  IDC_WINDOWING = 1083,
  IDC_AR = 1082,
  IDC_AR_FRAME = 1086,
  IDC_AR_ORDER = 1088,
  IDC_INFO = 1071,
  IDC_LEFT = 1090,
  IDC_RIGHT = 1091,
  IDC_NORMALIZE = 1085,
  IDC_AUTO = 1087,
  IDC_3D_VIEW = 1154,
  IDS_SPECTRUM_CAPTION = 5026,
  IDS_PROCESSING_BLOCK = 5214,
  HELP_SPECTRUM = 20130,
};
const UINT WM_SPECTRUM_SWITCH = WM_APP + 0x131;
// Starting value of the curve points. It is above zero so that its logarithm is finite: 10 *
// log10(1e-11) is -110 dB, below the lowest limit on offer, -100.
const float kFloor = 1e-11f;

// The options store list positions, not texts, so the order of the items is part of the stored
// format. The combo must not sort its entries, or the positions would no longer match. A control
// that the form lacks is skipped.
void FillCombo(CWnd* pDlg, int nID, std::initializer_list<const char*> items, int nSel)
{
  HWND h = ::GetDlgItem(pDlg->m_hWnd, nID);
  if (!h) return;
  ::SendMessageA(h, CB_RESETCONTENT, 0, 0);
  for (const char* s : items) ::SendMessageA(h, CB_ADDSTRING, 0, LPARAM(s));
  ::SendMessageA(h, CB_SETCURSEL, WPARAM(nSel), 0);
}

int ComboSel(CWnd* pDlg, int nID)
{
  return int(::SendDlgItemMessageA(pDlg->m_hWnd, nID, CB_GETCURSEL, 0, 0));
}
}  // namespace

CSpectrumDlg* CSpectrumDlg::s_pOpen = nullptr;

BEGIN_MESSAGE_MAP(CSpectrumDlg, COwnerDialog)
ON_WM_SYSCOMMAND()
ON_MESSAGE(WM_SPECTRUM_SWITCH, OnSwitchForm)
ON_BN_CLICKED(IDC_3D_VIEW, On3DView)
ON_CONTROL(CBN_SELCHANGE, IDC_FFT_FRAME, OnFFTFrame)
ON_CONTROL(CBN_SELCHANGE, IDC_AR_FRAME, OnARFrame)
ON_BN_CLICKED(IDC_WINDOWING, OnWindowing)
ON_CONTROL(CBN_SELCHANGE, IDC_AR_ORDER, OnAROrder)
ON_BN_CLICKED(IDC_LINEAR, OnLinear)
ON_BN_CLICKED(IDC_LOG, OnLog)
ON_CONTROL(CBN_SELCHANGE, IDC_MIN_DB, OnMinDb)
ON_BN_CLICKED(IDC_FFT, OnFFT)
ON_BN_CLICKED(IDC_AR, OnAR)
ON_BN_CLICKED(IDC_INFO, OnInfo)
ON_BN_CLICKED(IDC_NORMALIZE, OnNormalize)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
ON_BN_CLICKED(IDC_LEFT, OnLeft)
ON_BN_CLICKED(IDC_RIGHT, OnRight)
END_MESSAGE_MAP()

CSpectrumDlg::CSpectrumDlg(CWaveWnd* pWave, BOOL bFull)
    : m_hWave(pWave ? pWave->m_hWnd : nullptr), m_nPoints(bFull ? 512 : 128)
{
  // Set before Create, so GetOpen already finds the dialog while OnInitDialog runs. The hooks
  // therefore test m_hWnd as well.
  s_pOpen = this;
  CSpectrumOptions& kept = KeptSpectrumOptions();
  POINT* pPos = &kept.savedPos[bFull ? 0 : 1];
  m_pos = *pPos;
  // An x of 9999 marks a form that has no saved position yet; it is centred instead.
  const BOOL bCentre = m_pos.x == 9999;
  SetHelpContext(HELP_SPECTRUM);
  CWnd* pParent = AfxGetMainWnd();
  // A constructor cannot return failure: Open recognises it by the null m_hWnd.
  if (!Create(bFull ? IDD_SPECTRUM_FULL : IDD_SPECTRUM_COMPACT, pParent, bCentre, FALSE,
              bCentre ? nullptr : &m_pos))
    return;
  ShowWindow(SW_SHOW);
}

CSpectrumDlg::~CSpectrumDlg()
{
  // The comparison keeps a dialog that goes late from clearing the pointer of its successor.
  if (s_pOpen == this) s_pOpen = nullptr;
}

// The object owns itself once it has a window, so it must come from new, as in Open.
void CSpectrumDlg::PostNcDestroy()
{
  if (s_pOpen == this) s_pOpen = nullptr;
  delete this;
}

CWaveWnd* CSpectrumDlg::GetWave() const
{
  // dynamic_cast also turns a chart window of another class into null, so one null test is enough
  // for callers.
  return dynamic_cast<CWaveWnd*>(CChartWnd::FromOpenHandle(m_hWave));
}

void CSpectrumDlg::Open(CWaveWnd* pWave)
{
  if (s_pOpen) return;
  // Form 1 is the full one; any other value opens the compact one.
  CSpectrumDlg* pDlg = new (std::nothrow) CSpectrumDlg(pWave, KeptSpectrumOptions().nForm == 1);
  if (!pDlg) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    return;
  }
  // A dialog whose window was never created gets no PostNcDestroy, so it is deleted here.
  if (!pDlg->m_hWnd) delete pDlg;
}

// The order matters: options first, then the lengths and limits derived from them, then the
// buffers, and only then AttachWave, whose HandGraph passes all of these on. ReadBlock must come
// before Compute, so that the block limits are current.
BOOL CSpectrumDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  // Wide enough for the graph; the controls keep their places relative to the middle.
  CRect rc;
  GetWindowRect(&rc);
  if (rc.Width() < m_nPoints + 20) {
    // Half of the added width goes to the left of the controls. A 500 pixel wide full form grows
    // to 532 and its controls move right by 16.
    const int dx = (m_nPoints + 20 - rc.Width()) / 2;
    SetWindowPos(nullptr, 0, 0, m_nPoints + 20, rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      CRect c;
      ::GetWindowRect(h, &c);
      // GetWindowRect gives screen coordinates, but a child window is positioned in its parent's
      // client coordinates.
      ScreenToClient(&c);
      ::SetWindowPos(h, nullptr, c.left + dx, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  // From here on the handlers change this copy; the kept set stays as it was until KeepOptions.
  m_opt = KeptSpectrumOptions();
  m_bBoxFFT = m_opt.bFFT;
  m_bBoxAR = m_opt.bAR;
  m_nFFTLength = SpectrumFrameLength(m_opt.nFFTFrameIndex);
  m_nARLength = SpectrumFrameLength(m_opt.nARFrameIndex);
  SetLowest();
  if (IsFull()) {
    FillCombo(this, IDC_MIN_DB, {"-40", "-50", "-60", "-70", "-80", "-90", "-100"}, m_opt.nMinDbIndex);
    FillCombo(this, IDC_FFT_FRAME, {"128", "256", "512", "1024", "2048"}, m_opt.nFFTFrameIndex);
    FillCombo(this, IDC_AR_FRAME, {"128", "256", "512", "1024", "2048"}, m_opt.nARFrameIndex);
    FillCombo(this, IDC_AR_ORDER, {"Auto", "4", "8", "12", "16", "20"}, m_opt.nAROrderIndex);
    CheckRadioButton(IDC_LINEAR, IDC_LOG, m_opt.nScale == 1 ? IDC_LINEAR : IDC_LOG);
    CheckDlgButton(IDC_FFT, m_opt.bFFT);
    CheckDlgButton(IDC_AR, m_opt.bAR);
    CheckDlgButton(IDC_WINDOWING, m_opt.bWindowing);
    CheckDlgButton(IDC_INFO, m_opt.bInfo);
  }
  CheckDlgButton(IDC_AUTO, m_opt.bAuto);
  CheckDlgButton(IDC_NORMALIZE, m_opt.bNormalize);
  AllocateBuffers();
  AttachWave(GetWave());
  if (GetWave()) ReadBlock();
  if (m_bBuffersReady && GetWave()) {
    Compute();
    CRect client, frame;
    GetClientRect(&client);
    CWnd* pFrame = GetDlgItem(IDC_GRAPH_FRAME);
    if (pFrame) {
      pFrame->GetWindowRect(&frame);
      ScreenToClient(&frame);
      // In the full form the frame becomes 518 wide. The inset of 2 on each side below leaves 514
      // for the graph: 512 columns and a margin of one pixel at either end.
      const int w = m_nPoints + 6;
      frame.left = (client.Width() - w) / 2;
      frame.right = frame.left + w;
      pFrame->MoveWindow(&frame);
      // The graph takes the frame's place; the frame itself would paint over it. A file too short for
      // a spectrum gets the graph too, empty (black) until a later update computes one.
      pFrame->ShowWindow(SW_HIDE);
      InflateRect(&frame, -2, -2);
      m_graph.m_pParent = this;
      m_graph.Create(this, frame);
      HandGraph();
      // HandGraph has just set this flag from the wave window alone, so it has to be cleared after
      // that call. The next HandGraph sets it again.
      if (!m_bComputed) m_graph.m_bBound = FALSE;
    }
  }
  return TRUE;
}

// Keeps the same limit in both forms, as a power ratio and in dB: -70 dB goes with 1e-7. Call it
// after nMinDbIndex changes and before HandGraph.
void CSpectrumDlg::SetLowest()
{
  m_dLowestRatio = SpectrumLowestRatio(m_opt.nMinDbIndex);
  m_dLowestDb = SpectrumLowestDb(m_opt.nMinDbIndex);
}

void CSpectrumDlg::AllocateBuffers()
{
  try {
    // The graph holds raw pointers into these vectors, so a later change of size would need
    // another HandGraph.
    for (auto& c : m_curves) c.assign(size_t(m_nPoints), CSpectrumPoint{kFloor, kFloor});
    m_bBuffersReady = TRUE;
  } catch (const std::bad_alloc&) {
    ErrorBoxId(IDS_OUT_OF_MEMORY);
    m_bBuffersReady = FALSE;
  }
}

void CSpectrumDlg::FreeBuffers()
{
  m_bBuffersReady = FALSE;
  // The graph's pointers go together with the storage. The window can still be painted before it
  // is destroyed, and Paint skips null curves.
  for (int i = 0; i < 4; ++i) m_graph.m_pCurves[i] = nullptr;
  // Swapping with an empty vector releases the memory; clear() would keep the capacity.
  for (auto& c : m_curves) std::vector<CSpectrumPoint>().swap(c);
}

void CSpectrumDlg::ReadBlock()
{
  CWaveWnd* pWave = GetWave();
  m_nBlockStart = pWave ? pWave->GetBlockStart() : -1;
  m_nBlockEnd = pWave ? pWave->GetBlockEnd() : -1;
  // An empty, reversed or negative block becomes the single marker -1, -1. A block from 500 to 500
  // therefore counts as no block.
  if (m_nBlockStart < 0 || m_nBlockStart >= m_nBlockEnd) m_nBlockStart = m_nBlockEnd = -1;
}

// The settings are copied but the curves are shared by pointer. After a change to m_opt, the
// channels or the limits, the graph keeps showing the old state until this runs.
void CSpectrumDlg::HandGraph()
{
  for (int i = 0; i < 4; ++i) m_graph.m_pCurves[i] = m_bBuffersReady ? m_curves[i].data() : nullptr;
  m_graph.m_nPoints = m_nPoints;
  m_graph.m_nScale = m_opt.nScale;
  m_graph.m_bFFT = m_opt.bFFT;
  m_graph.m_bAR = m_opt.bAR;
  m_graph.m_bMono = m_bMono;
  m_graph.m_bLeft = m_bLeft;
  m_graph.m_bRight = m_bRight;
  m_graph.m_dLowestDb = m_dLowestDb;
  m_graph.m_dLowestRatio = m_dLowestRatio;
  m_graph.m_nRate = m_nRate;
  m_graph.m_bInfo = m_opt.bInfo;
  m_graph.m_bCursorLine = m_opt.bInfo;
  m_graph.m_bBound = GetWave() != nullptr;
  m_graph.m_pParent = this;
}

void CSpectrumDlg::Redraw()
{
  HandGraph();
  m_graph.Redraw();
}

// Binds the dialog to another wave window, or to none when null, which clears the graph's bound
// flag and turns it black. Nothing is computed here; the curves are only marked stale.
void CSpectrumDlg::AttachWave(CWaveWnd* pWave)
{
  m_hWave = pWave ? pWave->m_hWnd : nullptr;
  if (!pWave) {
    Redraw();
    return;
  }
  CWaveView* pView = pWave;
  m_strPath = pWave->GetPathName();
  const int nView = pWave->GetChannelView();
  // The view bits hide channels: 0 shows both, 1 only the right one, 2 only the left one.
  m_bLeft = (nView & 1) == 0;
  m_bRight = (nView & 2) == 0;
  m_bFFTStale = m_bARStale = TRUE;
  m_bMono = pView->GetChannels() != 2;
  m_b16Bit = pView->GetBitsPerSample() == 16;
  m_nRate = int(pView->GetSampleRate());
  m_nCursor = int(pView->GetCursor());
  UpdateCaption();
  if (IsFull() && m_hWnd) {
    GetDlgItem(IDC_LEFT)->EnableWindow(!m_bMono);
    GetDlgItem(IDC_RIGHT)->EnableWindow(!m_bMono);
    CheckDlgButton(IDC_LEFT, !m_bMono && m_bLeft);
    CheckDlgButton(IDC_RIGHT, !m_bMono && m_bRight);
  }
  HandGraph();
}

void CSpectrumDlg::UpdateCaption()
{
  if (!IsFull() || !m_hWnd || !GetWave()) return;
  CString name = m_strPath;
  // Either separator may come last. ReverseFind gives -1 when there is none, and the whole path
  // then serves as the name.
  const int n = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
  if (n >= 0) name = name.Mid(n + 1);
  CString caption = LoadProgramString(IDS_SPECTRUM_CAPTION) + name;
  if (!m_bMono && m_bLeft && !m_bRight) caption += LoadProgramString(IDS_TITLE_LEFT);
  if (!m_bMono && m_bRight && !m_bLeft) caption += LoadProgramString(IDS_TITLE_RIGHT);
  SetWindowText(caption);
}

// Takes over which channels are drawn and returns 0 only when no wave window is bound. A mono wave
// leaves the two flags alone, since its single curve is shown whatever they say.
int CSpectrumDlg::SetChannels(BOOL bLeft, BOOL bRight)
{
  CWaveWnd* pWave = GetWave();
  if (!pWave) return 0;
  if (!m_bMono) {
    const BOOL bChanged = bLeft != m_bLeft || bRight != m_bRight;
    m_bLeft = bLeft;
    m_bRight = bRight;
    UpdateCaption();
    if (bChanged) Redraw();
  }
  if (IsFull()) {
    // The boxes are set from the wave window's own view rather than from the arguments, so they
    // show its actual state.
    const int nView = pWave->GetChannelView();
    CheckDlgButton(IDC_LEFT, !m_bMono && (nView & 1) == 0);
    CheckDlgButton(IDC_RIGHT, !m_bMono && (nView & 2) == 0);
  }
  m_bFFTStale = m_bARStale = TRUE;
  return 1;
}

// ---------------------------------------------------------------- hooks

void CSpectrumDlg::OnCursorMoved(CWaveWnd* pWave, int nPosition)
{
  CSpectrumDlg* p = s_pOpen;
  // m_bClosing matters between a form switch being requested and carried out: the window still
  // exists then, but the buffers are gone. Cursor moves in other wave windows are ignored.
  if (!p || !p->m_hWnd || p->m_bClosing || !pWave || p->GetWave() != pWave) return;
  // Marked even with Auto off, so that the next Update knows the curves belong to an older
  // position.
  p->m_bFFTStale = p->m_bARStale = TRUE;
  p->m_nCursor = nPosition;
  if (p->m_opt.bAuto) p->ComputeAndRedraw();
}

void CSpectrumDlg::OnWaveActivated(CWaveWnd* pWave)
{
  CSpectrumDlg* p = s_pOpen;
  if (!p || !p->m_hWnd || p->m_bClosing) return;
  p->AttachWave(pWave);
}

void CSpectrumDlg::OnChannelViewChanged(CWaveWnd* pWave, int nView)
{
  CSpectrumDlg* p = s_pOpen;
  if (!p || !p->m_hWnd || p->m_bClosing || !pWave || p->GetWave() != pWave) return;
  p->SetChannels((nView & 1) == 0, (nView & 2) == 0);
}

void CSpectrumDlg::ComputeAndRedraw()
{
  if (!m_bBuffersReady) return;
  Compute();
  // When nothing could be computed, the previous picture stays.
  if (m_bComputed) Redraw();
}

// ---------------------------------------------------------------- closing and the forms

void CSpectrumDlg::KeepOptions()
{
  CSpectrumOptions& kept = KeptSpectrumOptions();
  const int nForm = kept.nForm;
  // The form and the positions belong to the kept set and may be newer than the copies in m_opt.
  // Maximising, for example, sets the kept form to 1 just before this call, and the plain
  // assignment would bring back the old 2.
  POINT pos[2] = {kept.savedPos[0], kept.savedPos[1]};
  kept = m_opt;
  kept.nForm = nForm;
  kept.savedPos[0] = pos[0];
  kept.savedPos[1] = pos[1];
}

void CSpectrumDlg::Close()
{
  if (m_bClosing) return;
  m_bClosing = TRUE;
  // The options are written back only while a wave window is bound; the position is saved in
  // either case.
  if (GetWave()) KeepOptions();
  CRect rc;
  GetWindowRect(&rc);
  KeptSpectrumOptions().savedPos[IsFull() ? 0 : 1] = rc.TopLeft();
  FreeBuffers();
  s_pOpen = nullptr;
  DestroyWindow();
}

void CSpectrumDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing.
  const UINT nCmd = nID & 0xFFF0;
  if (nCmd == SC_MINIMIZE || nCmd == SC_MAXIMIZE) {
    if (m_bClosing) return;
    KeptSpectrumOptions().nForm = nCmd == SC_MINIMIZE ? 2 : 1;
    // From here until the posted message arrives, the hooks ignore the dialog, and Close or a
    // second switch returns at once.
    m_bClosing = TRUE;
    if (GetWave()) KeepOptions();
    CRect rc;
    GetWindowRect(&rc);
    KeptSpectrumOptions().savedPos[IsFull() ? 0 : 1] = rc.TopLeft();
    FreeBuffers();
    // The dialog goes and its successor comes after this handler has returned.
    PostMessage(WM_SPECTRUM_SWITCH);
    return;
  }
  if (nCmd == SC_CLOSE) {
    Close();
    return;
  }
  COwnerDialog::OnSysCommand(nID, lParam);
}

LRESULT CSpectrumDlg::OnSwitchForm(WPARAM, LPARAM)
{
  // The window may close while the old form goes: it is looked up again by its handle.
  const HWND hWave = m_hWave;
  // Open does nothing while s_pOpen is set. After DestroyWindow this object is deleted, so only
  // the local handle and static functions are used.
  s_pOpen = nullptr;
  DestroyWindow();
  PumpMessages();
  Open(dynamic_cast<CWaveWnd*>(CChartWnd::FromOpenHandle(hWave)));
  return 0;
}

// ---------------------------------------------------------------- buttons and options

void CSpectrumDlg::OnUpdate()
{
  // Reached through OnCancel, so IDCANCEL recomputes instead of closing.
  CWaveWnd* pWave = GetWave();
  if (!pWave || !m_bBuffersReady) return;
  m_nCursor = int(static_cast<CWaveView*>(pWave)->GetCursor());
  ReadBlock();
  const BOOL bFFT = m_opt.bFFT, bAR = m_opt.bAR;
  // Without Auto, only stale methods are computed. If both are ticked and just the FFT window
  // setting has changed, bAR is FALSE during Compute while m_bBoxAR still says it is ticked; the
  // options are restored afterwards.
  if (!m_opt.bAuto) {
    if (bFFT && !m_bFFTStale) m_opt.bFFT = FALSE;
    if (bAR && !m_bARStale) m_opt.bAR = FALSE;
  }
  if (m_opt.bFFT || m_opt.bAR) {
    m_bBoxFFT = bFFT;
    m_bBoxAR = bAR;
    Compute();
  } else {
    // The flag describes this pass: with nothing stale there is nothing new to draw, and the
    // curves on screen stay.
    m_bComputed = FALSE;
  }
  m_opt.bFFT = bFFT;
  m_opt.bAR = bAR;
  if (m_bComputed) Redraw();
}

void CSpectrumDlg::On3DView()
{
  if (!GetWave()) return;
  // Close can delete this object, so the rest of the handler touches only globals.
  Close();
  PumpMessages();
  g_nSpectrum3DColumn = -1;
  if (CWnd* pMain = AfxGetMainWnd()) pMain->PostMessage(WM_COMMAND, ID_TOOLBOX_SPECTRAL_VIEW, 0);
}

void CSpectrumDlg::OnFFTFrame()
{
  if (!GetWave()) return;
  m_opt.nFFTFrameIndex = ComboSel(this, IDC_FFT_FRAME);
  m_nFFTLength = SpectrumFrameLength(m_opt.nFFTFrameIndex);
  // Only the FFT depends on this frame length, so the AR curves stay current. Without Auto the old
  // picture remains until Update.
  m_bFFTStale = TRUE;
  if (m_opt.bAuto) ComputeAndRedraw();
}

void CSpectrumDlg::OnARFrame()
{
  if (!GetWave()) return;
  m_opt.nARFrameIndex = ComboSel(this, IDC_AR_FRAME);
  m_nARLength = SpectrumFrameLength(m_opt.nARFrameIndex);
  m_bARStale = TRUE;
  if (m_opt.bAuto) ComputeAndRedraw();
}

void CSpectrumDlg::OnWindowing()
{
  if (!GetWave()) return;
  m_opt.bWindowing = IsDlgButtonChecked(IDC_WINDOWING) != 0;
  m_bFFTStale = TRUE;
  if (m_opt.bAuto) ComputeAndRedraw();
}

void CSpectrumDlg::OnAROrder()
{
  if (!GetWave()) return;
  m_opt.nAROrderIndex = ComboSel(this, IDC_AR_ORDER);
  m_bARStale = TRUE;
  if (m_opt.bAuto) ComputeAndRedraw();
}

void CSpectrumDlg::OnLinear()
{
  if (!GetWave() || !IsDlgButtonChecked(IDC_LINEAR)) return;
  // The scale affects only how values map to pixels, so the curves remain valid and a redraw is
  // enough.
  m_opt.nScale = 1;
  Redraw();
}

void CSpectrumDlg::OnLog()
{
  if (!GetWave() || !IsDlgButtonChecked(IDC_LOG)) return;
  m_opt.nScale = 0;
  Redraw();
}

void CSpectrumDlg::OnMinDb()
{
  if (!GetWave()) return;
  m_opt.nMinDbIndex = ComboSel(this, IDC_MIN_DB);
  // Must come before Redraw, which hands the cached limits to the graph.
  SetLowest();
  Redraw();
}

void CSpectrumDlg::OnFFT()
{
  ToggleMethod(IDC_FFT, m_opt.bFFT, IDC_AR, m_opt.bAR);
}

void CSpectrumDlg::OnAR()
{
  ToggleMethod(IDC_AR, m_opt.bAR, IDC_FFT, m_opt.bFFT);
}

// One of the two methods ticked or cleared; clearing both ticks the other again.
void CSpectrumDlg::ToggleMethod(int nID, BOOL& bMethod, int nOtherID, BOOL& bOther)
{
  if (!GetWave()) return;
  bMethod = IsDlgButtonChecked(nID) != 0;
  // The other option is passed by reference, so setting it here changes m_opt directly and at
  // least one method stays on.
  if (!bMethod && !bOther) {
    bOther = TRUE;
    CheckDlgButton(nOtherID, TRUE);
  }
  m_bBoxFFT = m_opt.bFFT;
  m_bBoxAR = m_opt.bAR;
  if (!m_opt.bAuto) return;
  // Paint chooses curves by the method flags, so without Normalize a redraw shows the change. With
  // it the curves are computed afresh.
  if (m_opt.bNormalize)
    ComputeAndRedraw();
  else
    Redraw();
}

void CSpectrumDlg::OnInfo()
{
  if (!GetWave()) return;
  m_opt.bInfo = IsDlgButtonChecked(IDC_INFO) != 0;
  Redraw();
}

void CSpectrumDlg::OnNormalize()
{
  if (!GetWave()) return;
  m_opt.bNormalize = IsDlgButtonChecked(IDC_NORMALIZE) != 0;
  m_bFFTStale = m_bARStale = TRUE;
  if (m_opt.bAuto) ComputeAndRedraw();
}

void CSpectrumDlg::OnAuto()
{
  if (!GetWave()) return;
  m_opt.bAuto = IsDlgButtonChecked(IDC_AUTO) != 0;
  if (m_opt.bAuto) ComputeAndRedraw();
  // Set after the computation so that both flags end up TRUE whatever Compute did to them. The
  // first Update after Auto is switched off then computes each ticked method.
  m_bFFTStale = m_bARStale = TRUE;
}

// The wave window owns the channel view, so m_bLeft is not changed here; the dialog takes the new
// state over in SetChannels when OnChannelViewChanged reports it.
void CSpectrumDlg::OnLeft()
{
  CWaveWnd* pWave = GetWave();
  if (!pWave) return;
  pWave->ToggleRightChannelView();
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->UpdateButtonBar(pWave);
}

void CSpectrumDlg::OnRight()
{
  CWaveWnd* pWave = GetWave();
  if (!pWave) return;
  pWave->ToggleLeftChannelView();
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->UpdateButtonBar(pWave);
}
