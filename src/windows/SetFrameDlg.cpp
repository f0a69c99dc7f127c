/*
 * Lays two equally long frames with a chosen overlap around the cursor of a wave window, plays
 * them, and can make their common part the window's analysis frame. Open creates the one instance
 * in s_pOpen, and the Notify calls bring it cursor moves and the activation or destruction of wave
 * windows. SetTarget builds m_layout through ComputeLayout, the arrow buttons then shift its
 * frames, and painting, playing and setting read it. CurrentOverlap works the overlap out from the
 * shifted frames, so a later layout can keep it.
 */
#include "windows/SetFrameDlg.h"

#include "platform/afxwin/Dc.h"
#include "ui/MessageBoxes.h"
#include "ui/SharedFonts.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <algorithm>

namespace {

// The position in this table is also the index into m_bArrowPressed and m_nRepeatTimer, and is
// added to 300 for the timer id.
const int kArrowIds[4] = {IDC_FRAME_UPPER_LEFT, IDC_FRAME_UPPER_RIGHT, IDC_FRAME_LOWER_LEFT,
                          IDC_FRAME_LOWER_RIGHT};
const int kTargetIds[] = {IDC_FRAME_SET,         IDC_FRAME_REMOVE,      IDC_FRAME_CENTER,
                          IDC_FRAME_UPPER_LEFT,  IDC_FRAME_UPPER_RIGHT, IDC_FRAME_UPPER_PLAY,
                          IDC_FRAME_LOWER_LEFT,  IDC_FRAME_LOWER_RIGHT, IDC_FRAME_LOWER_PLAY,
                          IDC_FRAME_PLAY_COMMON, IDC_FRAME_PLAY_BOTH};

}  // namespace

CSetFrameDlg* CSetFrameDlg::s_pOpen = nullptr;

BEGIN_MESSAGE_MAP(CSetFrameDlg, COwnerDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_FRAME_UPPER_PLAY, OnPlayLeft)
ON_BN_CLICKED(IDC_FRAME_LOWER_PLAY, OnPlayRight)
ON_BN_CLICKED(IDC_FRAME_PLAY_BOTH, OnPlayBoth)
ON_BN_CLICKED(IDC_FRAME_PLAY_COMMON, OnPlayCommon)
ON_BN_CLICKED(IDC_FRAME_SET, OnSet)
ON_BN_CLICKED(IDC_FRAME_REMOVE, OnRemove)
ON_BN_CLICKED(IDC_FRAME_CENTER, OnCenter)
END_MESSAGE_MAP()

CSetFrameDlg::Layout CSetFrameDlg::ComputeLayout(int nRate, float fPlayTime, int nFileLength, int nCursor,
                                                 float fOverlap)
{
  // At 10000 samples a second, 1 second of play time and an overlap of 0.5, L is 10000. In a file
  // of 100000 samples with the cursor at 50000, the view covers 30000 to 70000 and the frames
  // start at 42500 and 47500. Their common part, 47500 to 52500, is centered on the cursor.
  Layout l;
  const int L = int(float(nRate) * fPlayTime);
  // 4L passes 2^31 for long play times at high rates before it is lowered to the file length.
  const LONGLONG nView = std::min<LONGLONG>(4LL * L, nFileLength);
  const int V = int(nView);
  l.nLength = L;
  l.nView = V;
  // The view is centered on the cursor but stays inside the file. V is at most the file length, so
  // the upper limit is never below 0.
  l.nViewStart = std::min(std::max(nCursor - V / 2, 0), nFileLength - V);
  int A = std::max(nCursor - int((1.0f - fOverlap / 2.0f) * float(L)), 0);
  // When the first frame would run past the end, the pair is moved back to finish there: with the
  // cursor at 100000 the frames start at 85000 and 90000. When only the second frame would run
  // past, the next line holds it back and the overlap grows.
  if (A > nFileLength - L) A = std::max(nFileLength - int((2.0f - fOverlap) * float(L)), 0);
  int B = std::min(std::max(A + int((1.0f - fOverlap) * float(L)), 0), nFileLength - L);
  l.nFirst = A;
  l.nSecond = B;
  // The file must hold at least three frame lengths, or SetTarget drops the window.
  l.bUsable = nView >= 3LL * L;
  return l;
}

CSetFrameDlg::CSetFrameDlg() = default;

void CSetFrameDlg::Open(CWaveWnd* pWnd)
{
  if (!pWnd) return;
  // The file must last at least four seconds; the product is taken in 64 bits.
  if (LONGLONG(pWnd->GetLength()) < 4LL * pWnd->GetSampleRate()) {
    ErrorBoxId(5021);
    return;
  }
  if (s_pOpen) return;
  auto* pDlg = new CSetFrameDlg;
  pDlg->m_fOverlap = 0.5f;
  pDlg->m_nHelpId = 20131;
  // There is no window yet, so this only computes the layout; OnInitDialog enables the controls
  // later.
  pDlg->SetTarget(pWnd, TRUE);
  // Comes after SetTarget, which raises the counter for a new window. SetCursorPos makes a new
  // layout only while the counter is above 0.
  pDlg->m_nLayoutCounter = -1;
  s_pOpen = pDlg;
  // The dialog follows the active window, so it belongs to the main window rather than to the first.
  CWnd* pParent = pWnd->GetParentFrame() ? pWnd->GetParentFrame() : pWnd;
  if (!pDlg->Create(IDD_SET_FRAME, pParent, TRUE, FALSE, nullptr)) {
    s_pOpen = nullptr;
    delete pDlg;
    return;
  }
  pDlg->ShowWindow(SW_SHOW);
}

void CSetFrameDlg::CloseOpen()
{
  if (s_pOpen) s_pOpen->OnCancel();
}

void CSetFrameDlg::NotifyCursorMoved(CWaveWnd* pWnd, int nCursor)
{
  if (s_pOpen && s_pOpen->m_pTarget == pWnd) s_pOpen->SetCursorPos(nCursor);
}

void CSetFrameDlg::NotifyActivated(CWaveWnd* pWnd)
{
  if (s_pOpen) s_pOpen->SetTarget(pWnd, TRUE);
}

void CSetFrameDlg::NotifyDestroyed(CWaveWnd* pWnd)
{
  // The target is dropped without a look at the cursor; a dialog that serves another window is
  // left alone.
  if (s_pOpen && s_pOpen->m_pTarget == pWnd) s_pOpen->SetTarget(nullptr, FALSE);
}

BOOL CSetFrameDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  EnableControls();
  return TRUE;
}

void CSetFrameDlg::OnCancel()
{
  for (UINT_PTR& nTimer : m_nRepeatTimer)
    if (nTimer) {
      KillTimer(nTimer);
      nTimer = 0;
    }
  // Cleared before the window goes, so the Notify calls no longer reach a dialog being destroyed.
  if (s_pOpen == this) s_pOpen = nullptr;
  DestroyWindow();
}

void CSetFrameDlg::PostNcDestroy()
{
  // Needed for a window destroyed by another way than OnCancel.
  if (s_pOpen == this) s_pOpen = nullptr;
  delete this;
}

float CSetFrameDlg::CurrentOverlap() const
{
  const Layout& l = m_layout;
  // Frames at 42500 and 47500 with length 10000 give 0.5. A gap between the frames gives a
  // negative overlap. Without a layout the stored value is used.
  return l.nLength > 0 ? float(l.nFirst + l.nLength - l.nSecond) / float(l.nLength) : m_fOverlap;
}

void CSetFrameDlg::SetTarget(CWaveWnd* pWnd, BOOL bTakeCursor)
{
  // This has to run before m_pTarget changes, while m_layout still belongs to the former window.
  if (pWnd != m_pTarget) {
    ++m_nLayoutCounter;
    // The overlap the user set with the arrows goes along to the next window.
    if (m_pTarget) m_fOverlap = CurrentOverlap();
  }
  m_pTarget = pWnd;
  if (pWnd) {
    if (bTakeCursor) m_nCursor = pWnd->GetCursor();
    m_layout = ComputeLayout(pWnd->GetSampleRate(), GetChartHost().GetLocalPlayTime(), pWnd->GetLength(),
                             m_nCursor, m_fOverlap);
    // A file too short for the layout leaves the dialog without a target: the controls are
    // disabled and OnPaint shows a text instead of frames.
    if (!m_layout.bUsable) m_pTarget = nullptr;
  }
  if (m_hWnd) {
    EnableControls();
    RepaintViews();
  }
}

void CSetFrameDlg::SetCursorPos(int nCursor)
{
  int nOld = m_nCursor;
  m_nCursor = nCursor;
  // The first cursor move after the counter has risen above 0 lays the frames out around the new
  // cursor. The overlap is read beforehand because SetTarget does so only for a change of window,
  // and FALSE keeps the cursor just stored.
  if (m_nLayoutCounter > 0 && m_pTarget) {
    m_fOverlap = CurrentOverlap();
    SetTarget(m_pTarget, FALSE);
    m_nLayoutCounter = 0;
  }
  // A cursor outside the views is kept just outside them.
  if (m_nCursor < m_layout.nViewStart)
    m_nCursor = 0;
  else if (m_nCursor > m_layout.nViewStart + m_layout.nView)
    m_nCursor = m_layout.nViewStart + m_layout.nView + 1;
  // Moves that stay beyond the same edge of the views give the same value and cause no repainting.
  if (m_nCursor != nOld) RepaintViews();
}

void CSetFrameDlg::EnableControls()
{
  for (int nID : kTargetIds) ::EnableWindow(::GetDlgItem(m_hWnd, nID), m_pTarget != nullptr);
}

CRect CSetFrameDlg::ViewRect(int nID)
{
  CRect rc;
  ::GetWindowRect(::GetDlgItem(m_hWnd, nID), &rc);
  ScreenToClient(&rc);
  // Leaves a one-pixel edge of the control out of the drawing.
  rc.DeflateRect(1, 1);
  return rc;
}

int CSetFrameDlg::SampleToX(const CRect& rc, int nSample) const
{
  if (m_layout.nView <= 0) return rc.left;
  // With a view of 40000 samples from 30000 and a width of 200, sample 42500 falls 62 pixels from
  // the left. The product is taken in double because it could pass the range of int.
  return rc.left + int(double(rc.Width()) * double(nSample - m_layout.nViewStart) / double(m_layout.nView));
}

void CSetFrameDlg::RepaintViews()
{
  if (!m_hWnd) return;
  CRect rcUpper = ViewRect(IDC_FRAME_UPPER_VIEW), rcLower = ViewRect(IDC_FRAME_LOWER_VIEW);
  // No erasing is asked for, since DrawFrameView fills the whole rectangle itself.
  InvalidateRect(&rcUpper, FALSE);
  InvalidateRect(&rcLower, FALSE);
}

void CSetFrameDlg::OnPaint()
{
  CPaintDC dc(this);
  const Layout& l = m_layout;
  const int nViews[2] = {IDC_FRAME_UPPER_VIEW, IDC_FRAME_LOWER_VIEW};
  const int nStarts[2] = {l.nFirst, l.nSecond};
  for (int i = 0; i < 2; ++i) {
    CRect rc = ViewRect(nViews[i]);
    DrawFrameView(&dc, rc, SampleToX(rc, m_nCursor) - 1, SampleToX(rc, nStarts[i]),
                  SampleToX(rc, nStarts[i] + l.nLength));
    // The common part runs from the later start to the earlier end. Frames that do not meet give a
    // start at or past the end and get no hatching.
    int nCommonFirst = std::max(l.nFirst, l.nSecond), nCommonEnd = std::min(l.nFirst, l.nSecond) + l.nLength;
    if (m_pTarget && nCommonFirst < nCommonEnd)
      DrawFrameCursor(&dc, rc, SampleToX(rc, nCommonFirst), SampleToX(rc, nCommonEnd));
  }
  if (!m_pTarget) {
    CRect rc = ViewRect(IDC_FRAME_UPPER_VIEW);
    CFont* pOld = dc.SelectObject(&g_fontSansBold);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.SetBkMode(TRANSPARENT);
    CString text = LoadProgramString(5251);
    CRect rcText(rc.left, rc.top + 2, rc.right, rc.bottom);
    dc.DrawText(text, &rcText, DT_CENTER | DT_TOP | DT_SINGLELINE);
    dc.SelectObject(pOld);
  }
}

void CSetFrameDlg::DrawFrameView(CDC* pDC, const CRect& rc, int xCursor, int xStart, int xEnd)
{
  pDC->FillSolidRect(&rc, RGB(0, 0, 0));
  if (!m_pTarget) return;
  // RestoreDC at the end takes the pens and the brush out of the DC before their destructors
  // delete them, and lifts the clipping too.
  int nSaved = pDC->SaveDC();
  pDC->IntersectClipRect(&rc);
  CPen border(PS_SOLID, 0, RGB(0, 255, 255)), cursor(PS_SOLID, 0, RGB(255, 255, 0));
  CBrush fill(RGB(0, 0, 255));
  pDC->SelectObject(&border);
  pDC->SelectObject(&fill);
  pDC->Rectangle(xStart, rc.top, xEnd, rc.bottom);
  pDC->SelectObject(&cursor);
  pDC->MoveTo(xCursor, rc.top);
  pDC->LineTo(xCursor, rc.bottom);
  pDC->RestoreDC(nSaved);
}

void CSetFrameDlg::DrawFrameCursor(CDC* pDC, const CRect& rc, int xStart, int xEnd)
{
  int nSaved = pDC->SaveDC();
  // Clipping to the visible piece of the common part keeps the slanted lines from running over its
  // edges.
  CRect part(std::max(xStart, int(rc.left)), rc.top, std::min(xEnd, int(rc.right)), rc.bottom);
  pDC->IntersectClipRect(&part);
  CPen pen(PS_SOLID, 0, RGB(0, 255, 255));
  pDC->SelectObject(&pen);
  pDC->MoveTo(xStart, rc.top);
  pDC->LineTo(xStart, rc.bottom);
  pDC->MoveTo(xEnd - 1, rc.top);
  pDC->LineTo(xEnd - 1, rc.bottom);
  // Lines rising to the right, 6 pixels apart, in phase with the part's left edge.
  const int h = rc.Height();
  // Starting one height further left lets the first lines reach the upper left corner.
  for (int x = part.left - part.left % 6 - h; x < part.right + 6; x += 6) {
    pDC->MoveTo(x, rc.bottom);
    pDC->LineTo(x + h, rc.top);
  }
  pDC->RestoreDC(nSaved);
}

int CSetFrameDlg::ArrowIndex(int nID) const
{
  for (int i = 0; i < 4; ++i)
    if (kArrowIds[i] == nID) return i;
  return -1;
}

void CSetFrameDlg::MoveFrame(int nID)
{
  Layout& l = m_layout;
  // A step is a fortieth of the view, 1000 samples for a view of 40000. The limits keep a whole
  // frame inside the view: from 30000 to 60000 for a frame of 10000.
  const int nStep = l.nView / 40;
  const int nHighest = l.nViewStart + l.nView - l.nLength;
  switch (nID) {
    case IDC_FRAME_UPPER_LEFT:
      l.nFirst = std::max(l.nFirst - nStep, l.nViewStart);
      break;
    case IDC_FRAME_UPPER_RIGHT:
      l.nFirst = std::min(l.nFirst + nStep, nHighest);
      break;
    case IDC_FRAME_LOWER_LEFT:
      l.nSecond = std::max(l.nSecond - nStep, l.nViewStart);
      break;
    case IDC_FRAME_LOWER_RIGHT:
      l.nSecond = std::min(l.nSecond + nStep, nHighest);
      break;
    default:
      break;
  }
}

void CSetFrameDlg::DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis)
{
  COwnerDialog::DrawOwnerButton(nID, pDis);
  int i = ArrowIndex(nID);
  if (i < 0) return;
  BOOL bPressed = (pDis->itemState & ODS_SELECTED) != 0;
  // The press is noticed from the button's redrawing. A redraw without a change of state must not
  // move the frame again.
  if (bPressed == m_bArrowPressed[i]) return;
  m_bArrowPressed[i] = bPressed;
  if (!bPressed || !m_pTarget) return;
  // Pressed: one step now, the next after 400 ms, then every 100 ms while held.
  MoveFrame(nID);
  // A timer still running from an earlier press is kept rather than started twice.
  if (!m_nRepeatTimer[i]) m_nRepeatTimer[i] = SetTimer(300 + i, 400);
  RepaintViews();
}

void CSetFrameDlg::OnTimer(UINT_PTR nIDEvent)
{
  for (int i = 0; i < 4; ++i) {
    if (!m_nRepeatTimer[i] || m_nRepeatTimer[i] != nIDEvent) continue;
    HWND hArrow = ::GetDlgItem(m_hWnd, kArrowIds[i]);
    // The button is asked whether it is still down. Setting the timer again under the same id
    // replaces the first 400 ms wait by 100 ms; otherwise the timer ends and its slot is freed for
    // the next press.
    if (m_pTarget && (::SendMessageA(hArrow, BM_GETSTATE, 0, 0) & BST_PUSHED)) {
      SetTimer(nIDEvent, 100);
      MoveFrame(kArrowIds[i]);
      RepaintViews();
    } else {
      KillTimer(nIDEvent);
      m_nRepeatTimer[i] = 0;
    }
  }
}

void CSetFrameDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_pTarget && m_layout.nView > 0) {
    for (int nID : {int(IDC_FRAME_UPPER_VIEW), int(IDC_FRAME_LOWER_VIEW)}) {
      CRect rcView;
      ::GetWindowRect(::GetDlgItem(m_hWnd, nID), &rcView);
      ScreenToClient(&rcView);
      if (!rcView.PtInRect(point) || rcView.Width() <= 0) continue;
      // The reverse of SampleToX, in 64 bits: in a control 200 wide showing 40000 samples from
      // 30000, a click 49 pixels from the left gives an offset of 10000 and puts the cursor at
      // 40000.
      LONGLONG nOffset = LONGLONG(point.x - rcView.left + 1) * m_layout.nView / rcView.Width();
      m_pTarget->SetCursor(m_layout.nViewStart + int(nOffset),
                           CursorMove::redraw | CursorMove::ensureVisible);
      return;
    }
  }
  COwnerDialog::OnLButtonDown(nFlags, point);
}

void CSetFrameDlg::OnPlayLeft()
{
  if (m_pTarget) m_pTarget->Play(m_layout.nFirst, m_layout.nFirst + m_layout.nLength);
}

void CSetFrameDlg::OnPlayRight()
{
  if (m_pTarget) m_pTarget->Play(m_layout.nSecond, m_layout.nSecond + m_layout.nLength);
}

void CSetFrameDlg::OnPlayBoth()
{
  if (!m_pTarget) return;
  const Layout& l = m_layout;
  // The start and end of both frames in turn, closed by -1.
  int ranges[5] = {l.nFirst, l.nFirst + l.nLength, l.nSecond, l.nSecond + l.nLength, -1};
  m_pTarget->Play(ranges[0], ranges[1], nullptr, nullptr, nullptr, FALSE, FALSE, nullptr, FALSE, ranges);
}

void CSetFrameDlg::OnPlayCommon()
{
  if (!m_pTarget) return;
  int nFirst = std::max(m_layout.nFirst, m_layout.nSecond);
  int nEnd = std::min(m_layout.nFirst, m_layout.nSecond) + m_layout.nLength;
  // Frames without a common part play nothing.
  if (nFirst < nEnd) m_pTarget->Play(nFirst, nEnd);
}

void CSetFrameDlg::OnSet()
{
  if (!m_pTarget) return;
  int nFirst = std::max(m_layout.nFirst, m_layout.nSecond);
  int nEnd = std::min(m_layout.nFirst, m_layout.nSecond) + m_layout.nLength;
  // Without a common part the analysis frame is removed, with the same call as in OnRemove.
  if (nFirst < nEnd)
    m_pTarget->SetAnalysisFrame(nFirst, nEnd, 0);
  else
    m_pTarget->SetAnalysisFrame(-1, -1, 0);
  m_pTarget->Invalidate();
  m_pTarget->UpdateOverview();
}

void CSetFrameDlg::OnRemove()
{
  if (!m_pTarget) return;
  m_pTarget->SetAnalysisFrame(-1, -1, 0);
  m_pTarget->Invalidate();
  m_pTarget->UpdateOverview();
}

void CSetFrameDlg::OnCenter()
{
  if (!m_pTarget) return;
  // Lowering the counter from 1 to 0 cancels the new layout that the next cursor move would have
  // made, since one is made here.
  --m_nLayoutCounter;
  // SetTarget does not read the overlap when the window stays the same, so frames moved by the
  // arrows would fall back to the older value.
  m_fOverlap = CurrentOverlap();
  SetTarget(m_pTarget, TRUE);
}
