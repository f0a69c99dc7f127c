/*
 * Runs a chart's child window over a file of samples: it maps samples to pixel columns, scrolls,
 * zooms, selects, paints and handles keys and mouse. The mapping rests on three shared values:
 * m_nFirstVisible, m_nResolution (samples per column) and m_nLeftMargin. Keys, clicks and drags
 * mostly end in SetCursor, SetBlock or SetResolution, which change the state, mark what must be
 * repainted and tell the chart host so that other charts can follow. m_bSyncOn guards that last
 * step; longer operations switch it off and tell the host when they are done. After the file
 * changes, Reload brings scroll range, cursor, info fields and painting back in line with its
 * length.
 */
#include "windows/ChartWnd.h"

#include "windows/ChartBrushes.h"

#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "windows/DeleteFileDlg.h"
#include "windows/SaveNameChecks.h"

#include "core/DiskFile.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Menu.h"
#include "platform/afxwin/WinApp.h"
#include "platform/gdi/Gdi.h"
#include "ui/SharedFonts.h"
#include "ui/TimeTexts.h"
#include "windows/ChartHost.h"
#include "windows/ChartInfoDlg.h"
#include "platform/gdi/SelectedObjects.h"
#include "platform/base/TemporaryChange.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CChartWnd, CMDIChildWnd)

HPEN CChartWnd::s_hCursorPen = nullptr;

namespace {
// The first timer id that StartDragStep tries; it takes the first one that works from 100 to 199.
const UINT kAutoScrollTimer = 100;

// Callers compute in 64 bits and come here before going back to int, so a column count times a
// resolution cannot overflow on the way. If hi is below lo, the result is lo.
int Clamp64(LONGLONG v, int lo, int hi)
{
  return int(std::max<LONGLONG>(lo, std::min<LONGLONG>(hi, v)));
}

BOOL KeyDown(int vk)
{
  // The high bit means the key is down; the low bit is only the toggle state. The answer belongs
  // to the message being handled, not to the keyboard at this very moment.
  return (::GetKeyState(vk) & 0x8000) != 0;
}

// A child of the chart under the mouse that is not its info bar: one of its toggles.
BOOL ToggleUnderMouse(HWND hChart, HWND hInfoBar)
{
  POINT pt;
  if (!::GetCursorPos(&pt)) return FALSE;
  HWND hUnder = ::WindowFromPoint(pt);
  // Only a direct child of the chart counts. A control inside the info bar has the bar as its
  // parent, so a click on it is not taken for a toggle.
  return hUnder && hUnder != hInfoBar && ::GetParent(hUnder) == hChart;
}
}  // namespace

BEGIN_MESSAGE_MAP(CChartWnd, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MDIACTIVATE()
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEACTIVATE()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_INITMENU()
ON_COMMAND(ID_CHART_CLOSE, OnClose)
ON_COMMAND(ID_CHART_INFO, OnInfo)
ON_COMMAND_RANGE(ID_CHART_RES_1, ID_CHART_RES_1000, OnResolution)
ON_COMMAND(ID_CHART_FIT_TO_SIZE, OnFitToSizeCmd)
ON_COMMAND(ID_CHART_GO_TO, OnGoTo)
ON_COMMAND(ID_CHART_BLOCK_START, OnBlockStart)
ON_COMMAND(ID_CHART_BLOCK_END, OnBlockEnd)
ON_COMMAND(ID_CHART_DETECTION_OFF, DetectionOff)
ON_UPDATE_COMMAND_UI(ID_CHART_GO_TO, OnUpdateGoTo)
ON_UPDATE_COMMAND_UI(ID_CHART_BLOCK_START, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_CHART_BLOCK_END, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_CHART_CUT, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_CHART_COPY, OnUpdateNeedsBlock)
ON_COMMAND(ID_CHART_UNDO, OnEditUndo)
ON_COMMAND(ID_CHART_COPY, OnEditCopy)
ON_COMMAND(ID_CHART_DELETE_FILE, OnFileDelete)
END_MESSAGE_MAP()

CChartWnd::CChartWnd() = default;

CChartWnd::~CChartWnd()
{
  // A bar whose window exists deletes itself with it (OnDestroy lets it go).
  delete m_pInfoBar;
  // The subclass's file is gone by now: nothing is told to it.
  m_pPendingFile = nullptr;
  // Both records may own a temporary file: the one set aside by a new edit and the current one.
  // Each is closed and deleted here.
  DropUndoRecord(m_replaced);
  CChartWnd::DiscardUndo();
}

// ---------------------------------------------------------------- creation and lifecycle

HBRUSH CChartWnd::s_hBackground = nullptr;

namespace {
// No colour has it: the next chart makes its brush.
const COLORREF kNoBrush = 0xFFFFFFFF;
// The colour s_hBackground was made with; RenewBackgroundBrush compares it with the present
// setting to see whether the brush still fits.
COLORREF s_crBackground = kNoBrush;
// Every background brush made, freed when no chart is left.
std::vector<HBRUSH> s_backgroundBrushes;
}  // namespace

// Call this only when no chart window is left, since window classes hold these handles for
// erasing. s_hBackground keeps its old value, but resetting the colour makes the comparison in
// RenewBackgroundBrush fail, so the next chart gets a new brush instead of a deleted one.
void FreeChartBackgroundBrushes()
{
  for (HBRUSH hBrush : s_backgroundBrushes) ::DeleteObject(hBrush);
  s_backgroundBrushes.clear();
  s_crBackground = kNoBrush;
}

HBRUSH CChartWnd::RenewBackgroundBrush()
{
  // One brush for the classes of all charts, made anew when the background colour changes. A brush
  // it replaces is kept until the program's end: the class of another chart kind may still paint
  // with it.
  if (!s_hBackground || s_crBackground != ChartColors[CHART_BACKGROUND]) {
    s_crBackground = ChartColors[CHART_BACKGROUND];
    s_hBackground = ::CreateSolidBrush(s_crBackground);
    s_backgroundBrushes.push_back(s_hBackground);
  }
  // The background brush belongs to the window class, so this changes it for every window of the
  // class, not just this one. Without a window the brush is only returned, ready for
  // RegisterWndClass.
  if (m_hWnd) ::SetClassLongPtrA(m_hWnd, GCLP_HBRBACKGROUND, LONG_PTR(s_hBackground));
  return s_hBackground;
}

CString CChartWnd::RegisterWndClass()
{
  // The name "EMPTY" marks a class that has not been registered yet. After the first registration
  // the stored name is returned and the brush, icon and cursor are not looked up again.
  if (GetWndClassName() == "EMPTY") {
    RenewBackgroundBrush();
    HICON hIcon = ::LoadIconA(OrvaGetInstanceHandle(), GetIconName());
    SetWndClassName(
      AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_IBEAM), s_hBackground, hIcon));
  }
  return GetWndClassName();
}

BOOL CChartWnd::Create(LPCSTR lpszClassName, LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect,
                       CWnd* pParent)
{
  CString className = lpszClassName ? CString(lpszClassName) : RegisterWndClass();
  DWORD style = dwStyle | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_HSCROLL | WS_SYSMENU |
                WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // A child of the MDI client of the given frame (NULL: the main frame).
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pParent);
  // A parent that is not an MDI frame has become null in the cast and so means the main frame.
  if (!CMDIChildWnd::Create(className, lpszCaption, style, rect, pFrame)) return FALSE;
  ApplyColors();
  CreateInfoBar();
  if (m_pInfoBar && m_pInfoBar->m_hWnd)
    m_pInfoBar->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  // A size message that came during creation found no info bar. This call, with 0 for a restored
  // window, places the bar and computes the scroll range now that both exist.
  OnSizeChart(0, client.Width(), client.Height());
  SetFocus();
  ShowCursorLine();
  for (int i = 1; i <= 4; ++i) UpdateInfoField(i);
  return TRUE;
}

int CChartWnd::OnCreate(LPCREATESTRUCT)
{
  return 0;
}

void CChartWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
  // When one chart replaces another, the one losing activation stays silent and the one gaining it
  // reports itself. A deactivation is reported only if no other window follows, so the host never
  // hears "none" between two charts. After DeleteFile the host has already been told, hence the
  // quiet flag.
  if ((bActivate || !pActivateWnd) && !m_bQuietClose)
    GetChartHost().OnChildActivated(bActivate, bActivate ? this : nullptr);
  m_bActive = bActivate;
  if (m_bQuietClose) return;
  if (bActivate) {
    m_hMenuShared = GetSharedMenu();
    // The shared menu gets its checks before it is put on the frame, so it does not appear with
    // those of another chart.
    if (m_hMenuShared) UpdateMenuChecks(CMenu::FromHandle(m_hMenuShared));
    if (m_hWnd) CMDIChildWnd::OnUpdateFrameMenu(TRUE, this, nullptr);
    UpdateOverview();
    OnChildActivated();
  } else {
    if (!pActivateWnd) GetChartHost().SetOverview(-1, -1, -1, 0, 0);
    m_hMenuShared = nullptr;
    if (m_hWnd) CMDIChildWnd::OnUpdateFrameMenu(FALSE, pActivateWnd, nullptr);
  }
}

CChartWnd* CChartWnd::FromOpenHandle(HWND hWnd)
{
  // Window handles can be reused, so a handle kept from earlier may now belong to something else:
  // the permanent map and the cast let only a chart through. A chart that has begun to close
  // counts as gone.
  if (!hWnd || !::IsWindow(hWnd)) return nullptr;
  auto* pChart = dynamic_cast<CChartWnd*>(CWnd::FromHandlePermanent(hWnd));
  return pChart && !pChart->m_bClosing ? pChart : nullptr;
}

void CChartWnd::OnDestroy()
{
  // Set before the host is told, so that FromOpenHandle no longer hands out this chart while the
  // host reacts. The auto-scroll timer goes while the window handle is still valid.
  m_bClosing = TRUE;
  if (m_nAutoScrollTimer) KillTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
  if (m_pInfoBar && m_pInfoBar->m_hWnd) m_pInfoBar = nullptr;
  GetChartHost().OnChildClosed(m_chKind, this);
  GetChartHost().OnChildClosed('E', nullptr);
  CMDIChildWnd::OnDestroy();
}

void CChartWnd::OnClose()
{
  // Only a modified chart asks, and a true answer keeps the window open. DeleteFile clears
  // m_bModified so that its posted close passes here without a question.
  if (m_bModified && QueryKeepOpen()) return;
  m_bClosing = TRUE;
  MDIDestroy();
}

void CChartWnd::DeleteFile()
{
  // The path is taken first because the later messages need it after the deletion has been tried.
  // The order is confirmation (skipped after a yes to all), the check for protected files, then
  // the deletion; a refusal at any stage leaves file and window as they were.
  CString strPath = GetPathName();
  if (!CDeleteFileDlg::s_bYesToAll) {
    CDeleteFileDlg dialog(this);
    dialog.m_strText.Format(LoadProgramString(5032), (LPCSTR)strPath);
    if (dialog.DoModal() != IDOK) return;
  }
  if (!MayTouchProtectedFile(strPath, IDS_DELETE_PROTECTED_FILE)) return;
  CDiskFile* pFile = GetFile();
  if (!pFile || !pFile->Delete()) {
    // The file stays; so does its window.
    TellDeleteFailure(strPath, ::GetLastError());
    return;
  }
  // The file is gone, so nothing may ask to save it, and OnMDIActivate must not report this window
  // again. The close is posted rather than sent: this method can finish before the window is
  // destroyed.
  m_bModified = FALSE;
  m_bQuietClose = TRUE;
  m_bClosing = TRUE;
  PostMessage(WM_CLOSE);
  GetChartHost().OnChildActivated(FALSE, nullptr);
}

void CChartWnd::UpdateMenu(CMenu* pMenu)
{
  // Cut, Copy, Paste fill and the two block edges need a block.
  static const UINT blockCommands[] = {ID_CHART_CUT, ID_CHART_COPY, ID_CHART_PASTE_FILL, ID_CHART_BLOCK_START,
                                       ID_CHART_BLOCK_END};
  if (!pMenu || !pMenu->m_hMenu) return;
  for (UINT id : blockCommands) pMenu->EnableMenuItem(id, MF_BYCOMMAND | (m_bBlock ? MF_ENABLED : MF_GRAYED));
  pMenu->EnableMenuItem(ID_CHART_GO_TO,
                        MF_BYCOMMAND | (GetChartHost().CanAskGoTo() ? MF_ENABLED : MF_GRAYED));
}

void CChartWnd::OnUpdateNeedsBlock(CCmdUI* pCmdUI)
{
  // The same condition as in UpdateMenu, which sets these items directly. Change both together, or
  // an item's state will depend on which of the two ran last.
  pCmdUI->Enable(m_bBlock);
}

void CChartWnd::OnUpdateGoTo(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetChartHost().CanAskGoTo());
}

// ---------------------------------------------------------------- mapping and scrolling

int CChartWnd::GetVisibleWidth()
{
  // The columns to the right of the left margin, where samples are drawn; GetChartWidth below
  // counts the margin too.
  return m_nClientWidth - m_nLeftMargin;
}

int CChartWnd::GetChartWidth()
{
  return m_nClientWidth;
}

int CChartWnd::PixelToSample(int x)
{
  // Gives the first sample of the column under x. With a margin of 40, resolution 100 and first
  // visible sample 5000, x = 50 gives 10 * 100 + 5000 = 6000. An x left of the margin gives a
  // sample before the view (x = 30 gives 4000), which is what makes a drag beyond the edge scroll.
  // The result is held within the file, and is 0 for an empty one.
  int nLength = GetLength();
  if (nLength <= 0) return 0;
  LONGLONG s = LONGLONG(x - m_nLeftMargin) * m_nResolution + m_nFirstVisible;
  return Clamp64(s, 0, nLength - 1);
}

int CChartWnd::SampleToPixel(int nSample)
{
  // The inverse of PixelToSample: with the same numbers, samples 6000 to 6099 all give 50. The
  // result is not clipped to the window, so callers such as GetBlockRect do that themselves.
  return int((LONGLONG(nSample) - m_nFirstVisible) / m_nResolution + m_nLeftMargin);
}

BOOL CChartWnd::IsSampleVisible(int nSample)
{
  LONGLONG c = (LONGLONG(nSample) - m_nFirstVisible) / m_nResolution;
  // The last column does not count as visible.
  return c >= 0 && c < VisibleColumns() - 1;
}

double CChartWnd::SamplesToSeconds(int nSample)
{
  // A file without a usable rate gives 0.0 instead of a division by zero.
  int nRate = GetSampleRate();
  return nRate > 0 ? double(nSample) / nRate : 0.0;
}

int CChartWnd::SecondsToSamples(double dSeconds)
{
  // The fraction is cut off, not rounded: 0.99999 seconds at a rate of 44100 gives 44099.
  return int(GetSampleRate() * dSeconds);
}

void CChartWnd::SetHScroll(int nMax, int nPos)
{
  // The maximum must be stored first, because SetHScrollPos clamps against it. The range is set
  // without a redraw; setting the position then draws the bar once.
  m_nMaxScrollPos = nMax;
  if (m_hWnd) SetScrollRange(SB_HORZ, 0, std::max(0, nMax), FALSE);
  SetHScrollPos(nPos);
}

void CChartWnd::SetHScrollPos(int nPos)
{
  m_nHScrollPos = std::max(0, std::min(nPos, m_nMaxScrollPos));
  if (m_hWnd) SetScrollPos(SB_HORZ, m_nHScrollPos, TRUE);
}

void CChartWnd::SetVScroll(int nMax, int nPos)
{
  m_nVScrollMax = nMax;
  // A chart without a vertical scroll bar still keeps its range and position in the members; only
  // the calls on the bar itself are left out.
  if (m_hWnd && (GetStyle() & WS_VSCROLL)) SetScrollRange(SB_VERT, 0, std::max(0, nMax), FALSE);
  SetVScrollPos(nPos);
}

void CChartWnd::SetVScrollPos(int nPos)
{
  m_nVScrollPos = std::max(0, std::min(nPos, m_nVScrollMax));
  if (m_hWnd && (GetStyle() & WS_VSCROLL)) SetScrollPos(SB_VERT, m_nVScrollPos, TRUE);
}

void CChartWnd::UpdateScrollRange()
{
  int nLength = GetLength();
  // DrawChart reads this copy to recognise an empty file, so that painting need not ask the file
  // for its length.
  m_nScrolledLength = nLength;
  // One scroll unit is about an eighth of the view. With 100000 samples, resolution 100 and 500
  // visible columns there are 1000 columns, so 8 * 1000 / 500 = 16 units, a highest position of 9
  // and 100000 / 16 = 6250 samples per unit. The last position starts at 56250, so the end of the
  // file can be scrolled clear of the right edge. The cap of 32767 keeps positions within the 16
  // bits that a scroll message carries.
  LONGLONG columns = (LONGLONG(nLength) + m_nResolution - 1) / m_nResolution;
  LONGLONG total = columns * m_nResolution;
  ScrollToSample(0, 1);
  LONGLONG units = std::max<LONGLONG>(1, std::min<LONGLONG>(32767, 8 * columns / VisibleColumns()));
  // Fewer than seven units means the file fits the view with room to spare: scrolling is switched
  // off and the view returns to the start. An empty file, with one unit, also comes here.
  if (units - 7 < 0) {
    m_nMaxScrollPos = 0;
    m_nSamplesPerUnit = 1;
    ScrollToSample(0, 0);
  } else {
    m_nMaxScrollPos = int(units - 7);
    m_nSamplesPerUnit = int(total / units);
  }
  SetHScroll(m_nMaxScrollPos, m_nSamplesPerUnit > 0 ? m_nFirstVisible / m_nSamplesPerUnit : 0);
  if (m_bSyncOn) {
    UpdateCursorLine();
    if (m_bActive) UpdateOverview();
  }
}

void CChartWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  BOOL bCtrl = KeyDown(VK_CONTROL);
  BOOL bSync = m_bSyncOn;
  // Synchronising is off while the position changes, so that nothing called below tells the other
  // charts about a half-finished scroll.
  m_bSyncOn = FALSE;
  int pos = m_nHScrollPos;
  BOOL bChange = TRUE, bDone = TRUE;
  switch (nSBCode) {
    case SB_LINELEFT:
    case SB_LINERIGHT:
      // With Ctrl an arrow moves by a single column instead of a scroll unit. That is finer than a
      // bar position, so the view is scrolled directly and the position code below is skipped.
      if (bCtrl) {
        ScrollToSample(nSBCode == SB_LINELEFT ? -m_nResolution : m_nResolution, 1);
        Invalidate();
        bChange = FALSE;
      } else {
        pos += nSBCode == SB_LINELEFT ? -1 : 1;
      }
      break;
    case SB_PAGELEFT:
      // Five units are about five eighths of the view, so part of the old view stays on screen as
      // a guide.
      pos -= 5;
      break;
    case SB_PAGERIGHT:
      pos += 5;
      break;
    case SB_LEFT:
      pos = 0;
      break;
    case SB_RIGHT:
      pos = m_nMaxScrollPos;
      break;
    case SB_THUMBPOSITION:
      pos = int(nPos);
      break;
    default:
      // Codes such as thumb tracking and the end of a scroll land here and do nothing; the view
      // follows the thumb when it is released.
      bChange = bDone = FALSE;
      break;
  }
  if (bChange) {
    SetHScrollPos(pos);
    OnHScrollPosChanged();
    Invalidate();
  }
  m_bSyncOn = bSync;
  if (bDone && m_bSyncOn) {
    // Off again during the host's round, so that a call coming back to this chart does not start
    // another one.
    m_bSyncOn = FALSE;
    GetChartHost().Synchronize(this, syncScroll);
    m_bSyncOn = TRUE;
  }
}

void CChartWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  // With no range there is nothing to scroll. Otherwise the positions below may run past either
  // end, since SetVScrollPos clamps them.
  if (m_nVScrollMax == 0) return;
  int pos = m_nVScrollPos;
  switch (nSBCode) {
    case SB_LINEUP:
      pos -= 1;
      break;
    case SB_LINEDOWN:
      pos += 1;
      break;
    case SB_PAGEUP:
      pos -= 3;
      break;
    case SB_PAGEDOWN:
      pos += 3;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = m_nVScrollMax;
      break;
    case SB_THUMBPOSITION:
      pos = int(nPos);
      break;
    default:
      return;
  }
  SetVScrollPos(pos);
  OnVScrollPosChanged();
  Invalidate();
}

void CChartWnd::Synchronize(int nFeature)
{
  if (m_bSyncOn) GetChartHost().Synchronize(this, nFeature);
}

// ---------------------------------------------------------------- resolution

int CChartWnd::ApplyResolution(int nResolution)
{
  int nOld = m_nResolution;
  // Remembers the cursor's column so that it stays under the same pixel. With first visible sample
  // 5000, cursor 6000 and resolution 100 the column is 10; going to resolution 10, the view then
  // starts at 6000 - 10 * 10 = 5900 and the cursor is in column 10 again. This is done only if the
  // cursor was in view and synchronising was on.
  LONGLONG c = (LONGLONG(m_nCursor) - m_nFirstVisible) / nOld;
  BOOL bSync = m_bSyncOn, bImmediate = m_bImmediateLineUpdate;
  BOOL bCursorInView = m_bCursorInView;
  // Between here and the end, resolution, first sample and scroll range do not yet agree, so
  // nothing may be painted or passed on. A repaint dropped meanwhile is made up for by the final
  // Invalidate.
  m_bSyncOn = m_bImmediateLineUpdate = m_bPaintingOn = FALSE;
  // The lower bound of 1 matters throughout the class: the mapping methods divide by m_nResolution
  // without a check.
  m_nResolution = std::max(1, std::min(nResolution, int(maxResolution)));
  if (bSync && bCursorInView)
    ScrollToSample(Clamp64(LONGLONG(m_nCursor) - c * m_nResolution, INT_MIN, INT_MAX), 0);
  UpdateScrollRange();
  m_bSyncOn = bSync;
  m_bImmediateLineUpdate = bImmediate;
  Synchronize(syncResolution);
  m_bPaintingOn = TRUE;
  UpdateInfoField(3);
  if (m_hWnd) Invalidate();
  return nOld;
}

void CChartWnd::SetResolution(int nResolution)
{
  ApplyResolution(nResolution);
  // OnFitToSize calls this with synchronising off and updates the button bar itself afterwards.
  if (m_bSyncOn) GetChartHost().UpdateButtonBar(this);
}

void CChartWnd::OnResolution(UINT nID)
{
  // The command id is used as an index, so the four resolution ids must stay consecutive and in
  // the order of these values.
  static const int values[] = {1, 10, 100, 1000};
  SetResolution(values[nID - ID_CHART_RES_1]);
}

void CChartWnd::OnFitToSize()
{
  int w = GetChartWidth();
  // The smallest step up that surely fits: 100000 samples on 800 pixels give 125 + 1 = 126 samples
  // per column, and so 794 columns. Without the + 1, any remainder of the division would run past
  // the edge.
  int nRes = w > 0 ? GetLength() / w + 1 : 1;
  nRes = std::max(1, nRes);
  {
    // The new view is drawn once, as a whole.
    TemporaryChange<BOOL> unsynced(m_bSyncOn, FALSE), deferred(m_bImmediateLineUpdate, FALSE);
    // The scroll to the start comes before the new resolution, and both run with synchronising
    // off; the other charts and the button bar are told once below.
    ScrollToSample(0, 0);
    SetResolution(nRes);
  }
  if (m_bSyncOn) {
    GetChartHost().Synchronize(this, syncCursor);
    GetChartHost().Synchronize(this, syncResolution);
    GetChartHost().UpdateButtonBar(this);
  }
}

// ---------------------------------------------------------------- cursor

int CChartWnd::SetCursor(int nSample, BOOL bRedraw, BOOL bEnsureVisible, BOOL bSnap)
{
  int nOld = m_nCursor;
  // Snapping goes down to a multiple of the resolution, the first sample of a column: 1234 at
  // resolution 100 becomes 1200.
  if (bSnap) nSample -= nSample % m_nResolution;
  int nLength = GetLength();
  // The cursor stands on an existing sample, from 0 to the length less one, or on 0 in an empty
  // file. Callers may therefore pass values beyond either end.
  m_nCursor = nLength > 0 ? std::max(0, std::min(nSample, nLength - 1)) : 0;
  UpdateCursorLine();
  if (!m_bCursorInView && bRedraw && bEnsureVisible) {
    // The whole view is drawn once, after the scroll.
    TemporaryChange<BOOL> deferred(m_bImmediateLineUpdate, FALSE);
    EnsureCursorVisible();
    if (m_hWnd) Invalidate();
  }
  if (bRedraw) {
    UpdateInfoField(1);
    UpdateInfoField(3);
  }
  if (m_bSyncOn) {
    if (m_bActive) UpdateOverview();
    GetChartHost().Synchronize(this, syncCursor);
  }
  // Every cursor move also moves the anchor. Callers that extend a block, such as HandleKey and a
  // Shift click, save the anchor before the call and put it back after.
  m_nAnchor = m_nCursor;
  return nOld;
}

void CChartWnd::UpdateCursorLine()
{
  LONGLONG c = (LONGLONG(m_nCursor) - m_nFirstVisible) / m_nResolution;
  // This flag is what SetCursor, EnsureCursorVisible and DrawCursorLine go by, so it must be
  // renewed whenever the cursor, the first visible sample or the resolution changes.
  m_bCursorInView = c >= 0 && c < GetVisibleWidth() - 1;
  if (m_bCursorInView) {
    MoveCursorLine(int(m_nLeftMargin + c), TRUE);
    if (!m_bCursorLineShown) ShowCursorLine();
  } else if (m_bCursorLineShown) {
    HideCursorLine();
  }
}

void CChartWnd::MoveCursorLine(int x, BOOL bRedraw)
{
  // A line that stays in its column (playback moves it many times per column) is not redrawn.
  BOOL bPaint = m_hWnd && m_bCursorLineShown && bRedraw && x != m_nCursorLineX;
  // The old column is marked before m_nCursorLineX is overwritten, and with erasing, so that the
  // line disappears. The new column needs no erasing, as the line is drawn over what is there.
  if (bPaint && IsCursorLineInView()) {
    CRect old(m_nCursorLineX, 1, m_nCursorLineX + 1, m_nClientHeight - m_nBottomMargin - 2);
    InvalidateRect(&old, TRUE);
  }
  m_nCursorLineX = x;
  if (bPaint && IsCursorLineInView()) {
    CRect line(x, 1, x + 1, m_nClientHeight - m_nBottomMargin - 2);
    InvalidateRect(&line, FALSE);
  }
  // Paints at once instead of waiting for the queue to empty. Operations that scroll or zoom clear
  // the flag first, so that the view is drawn once at the end.
  if (m_hWnd && m_bImmediateLineUpdate) UpdateWindow();
}

void CChartWnd::ShowCursorLine()
{
  m_bCursorLineShown = TRUE;
  if (m_hWnd && IsCursorLineInView()) {
    CRect line(m_nCursorLineX, 1, m_nCursorLineX + 1, m_nClientHeight - m_nBottomMargin - 2);
    InvalidateRect(&line, FALSE);
  }
}

void CChartWnd::HideCursorLine()
{
  // Cleared before the column is marked, so the repaint that follows draws the chart without the
  // line.
  m_bCursorLineShown = FALSE;
  if (m_hWnd) {
    CRect line(m_nCursorLineX, 1, m_nCursorLineX + 1, m_nClientHeight - m_nBottomMargin - 2);
    InvalidateRect(&line, TRUE);
  }
}

BOOL CChartWnd::IsCursorLineInView()
{
  return m_nCursorLineX >= m_nLeftMargin && m_nCursorLineX < m_nClientWidth;
}

void CChartWnd::EnsureCursorVisible()
{
  if (m_bCursorInView) return;
  // Puts the cursor in the middle of the view: for cursor 50000, 500 columns and resolution 100
  // the view starts at 50000 - 25000 = 25000. Near the start of the file the value is negative;
  // the clamp here only makes it fit an int.
  ScrollToSample(
    Clamp64(LONGLONG(m_nCursor) - LONGLONG(VisibleColumns()) * m_nResolution / 2, INT_MIN, INT_MAX), 0);
  UpdateScrollRange();
}

void CChartWnd::CenterOnCursor()
{
  int target =
    Clamp64(LONGLONG(m_nCursor) - LONGLONG(VisibleColumns()) * m_nResolution / 2, INT_MIN, INT_MAX);
  // Unlike EnsureCursorVisible this centres a cursor that is already in view, so it stops early
  // only if the view would not move.
  if (target == m_nFirstVisible) return;
  ScrollToSample(target, 0);
  UpdateScrollRange();
  if (m_hWnd) Invalidate();
  Synchronize(syncScroll);
}

// ---------------------------------------------------------------- block

BOOL CChartWnd::GetBlockRect(CRect& rect)
{
  rect.SetRectEmpty();
  // The ends may be stored in either order. The right side is one past the last column: with
  // margin 40, resolution 100 and first sample 5000, a block from 6000 to 7000 spans 50 to 61.
  // FALSE means that no part of the block lies in view, and the rectangle is then empty.
  int left = SampleToPixel(std::min(m_nBlockA, m_nBlockB));
  int right = SampleToPixel(std::max(m_nBlockA, m_nBlockB)) + 1;
  left = std::max(left, int(m_nLeftMargin));
  if (left >= m_nClientWidth) return FALSE;
  if (right > m_nClientWidth) right = m_nClientWidth - 1;
  if (right <= m_nLeftMargin) return FALSE;
  rect.SetRect(left, 1, right, m_nClientHeight - m_nBottomMargin - 2);
  return TRUE;
}

void CChartWnd::InvalidateBlockChange(const CRect& oldRect, BOOL bHadOld, BOOL bValidateCommon)
{
  if (!m_hWnd) return;
  CRect newRect;
  // Old and new block are both marked, one pixel wider on each side, and the part inside both is
  // then taken out again because it looks the same. Growing from 50..61 to 50..71 leaves 51..60
  // untouched.
  BOOL bHasNew = m_bBlock && GetBlockRect(newRect);
  if (bHasNew) {
    CRect r = newRect;
    r.InflateRect(1, 0);
    InvalidateRect(&r, TRUE);
  }
  if (bHadOld) {
    CRect r = oldRect;
    r.InflateRect(1, 0);
    InvalidateRect(&r, TRUE);
    CRect common;
    // Validating also drops a repaint already pending there. The caller must pass FALSE when the
    // view has scrolled, since the same pixels then show other samples.
    if (bValidateCommon && bHasNew && common.IntersectRect(&oldRect, &newRect)) {
      common.DeflateRect(1, 0);
      if (!common.IsRectEmpty()) ValidateRect(&common);
    }
  }
}

void CChartWnd::SetBlock(int a, int b, Redraw redraw)
{
  CRect oldRect;
  BOOL bHadOld = m_bBlock && GetBlockRect(oldRect);
  m_bForward = b >= a;
  int nLength = GetLength();
  // The references let the clipping write back into a and b, so the direction of the block
  // survives: 900 and -20 become 900 and 0, with m_nBlockA still 900. A block wholly outside the
  // file, or any block in an empty file, clears the present one.
  int& lo = a <= b ? a : b;
  int& hi = a <= b ? b : a;
  if (lo < 0) lo = 0;
  if (lo >= nLength) {
    ClearBlock();
    return;
  }
  if (hi >= nLength) hi = nLength - 1;
  if (hi < 0) {
    ClearBlock();
    return;
  }
  m_nBlockA = a;
  m_nBlockB = b;
  // Two equal ends are stored but do not count as a block.
  m_bBlock = a != b;
  UpdateInfoField(4);
  if (redraw == Redraw::yes) InvalidateBlockChange(oldRect, bHadOld, TRUE);
  if (m_bSyncOn) {
    if (m_bActive) UpdateOverview();
    GetChartHost().Synchronize(this, syncBlock);
  }
}

void CChartWnd::ClearBlock()
{
  if (!m_bBlock) return;
  CRect oldRect;
  BOOL bHadOld = GetBlockRect(oldRect);
  // Only the flag goes; m_nBlockA and m_nBlockB keep their values, so test m_bBlock before using
  // them.
  m_bBlock = FALSE;
  UpdateInfoField(4);
  if (m_bSyncOn) {
    GetChartHost().Synchronize(this, syncBlock);
    if (m_bActive) UpdateOverview();
  }
  if (bHadOld && m_hWnd) InvalidateRect(&oldRect, TRUE);
}

void CChartWnd::GetBlock(int& nStart, int& nEnd)
{
  // A start of -1 says that there is no block; nEnd is then left over from an earlier one and must
  // not be used.
  nStart = m_bBlock ? std::min(m_nBlockA, m_nBlockB) : -1;
  nEnd = std::max(m_nBlockA, m_nBlockB);
}

void CChartWnd::GoToPosition()
{
  CChartHost& host = GetChartHost();
  CGoToTarget target;
  if (!host.AskGoTo(this, host.GetTimeScale(), target)) return;
  const int nLength = GetLength();
  double t;
  // Each choice becomes a sample number: 25 percent of 200000 samples is 50000, and 1500
  // milliseconds at a rate of 44100 is 66150. The default takes the value as a sample number
  // already.
  switch (target.kind) {
    case CGoToTarget::percent:
      t = double(float(nLength)) * target.value / 100.0;
      break;
    case CGoToTarget::milliseconds:
      t = double(GetSampleRate()) * target.value / 1000.0;
      break;
    default:
      t = target.value;
      break;
  }
  // The limit is applied while the value is still a double, because converting one beyond the
  // range of int is undefined. A value equal to the length is moved to the last sample by
  // SetCursor.
  t = std::max(0.0, std::min(double(nLength), std::trunc(t)));
  SetCursor(int(t), CursorMove::all);
}

void CChartWnd::GoToBlockEdge(int nEdge)
{
  if (!m_bBlock) return;
  int lo = std::min(m_nBlockA, m_nBlockB), hi = std::max(m_nBlockA, m_nBlockB);
  // The cursor goes to the chosen edge, and anchor and m_nBlockA to the opposite one, so a
  // following Shift key moves the edge where the cursor stands. The anchor must be set after
  // SetCursor, which would overwrite it.
  if (nEdge == 0) {
    SetCursor(lo, CursorMove::all);
    m_nBlockA = m_nAnchor = hi;
    m_nBlockB = lo;
  } else {
    SetCursor(hi, CursorMove::all);
    m_nBlockB = hi;
    m_nBlockA = m_nAnchor = lo;
  }
}

void CChartWnd::UpdateOverview()
{
  // The end of the visible part, cut at the end of the file; the 64-bit sum allows for large
  // resolutions. Without a block both block ends are passed as 0.
  LONGLONG last = std::min<LONGLONG>(
    LONGLONG(m_nFirstVisible) + LONGLONG(GetVisibleWidth() - 2) * m_nResolution, GetLength());
  GetChartHost().SetOverview(m_nFirstVisible, int(last), m_nCursor, m_bBlock ? m_nBlockA : 0,
                             m_bBlock ? m_nBlockB : 0);
}

void CChartWnd::ExtendModifiedRange(int a, int b)
{
  // The two ends may come in either order. ResetModifiedRange leaves INT_MAX and -1, so the first
  // range given after it is taken as it is.
  m_nLowestModified = std::min(m_nLowestModified, std::min(a, b));
  m_nHighestModified = std::max(m_nHighestModified, std::max(a, b));
  m_bModified = TRUE;
}

void CChartWnd::ResetModifiedRange()
{
  m_nLowestModified = INT_MAX;
  m_nHighestModified = -1;
  m_bModified = FALSE;
}

void CChartWnd::Reload()
{
  CChartHost& host = GetChartHost();
  // Suspending and locking are paired with the calls at the end, so do not return in between. The
  // other charts are brought up to date in one go after synchronising has been restored.
  int nSavedSync = host.SuspendSync();
  host.LockButtonBar(TRUE);
  GetLength();
  UpdateScrollRange();
  // No resolution is ever -1, so anything kept for the old data cannot match and is not reused.
  m_nCachedResolution = -1;
  int nLength = GetLength();
  // The file may have become shorter than the cursor position. For an empty file this passes -1,
  // which SetCursor turns into 0.
  if (m_nCursor >= nLength) SetCursor(nLength - 1, CursorMove::all);
  ScrollToSample(0, 1);
  if (m_bActive) {
    GetChartHost().OnChildActivated(TRUE, this);
    UpdateOverview();
  }
  for (int i = 1; i <= 4; ++i) UpdateInfoField(i);
  if (m_hWnd) Invalidate();
  host.LockButtonBar(FALSE);
  host.RestoreSync(nSavedSync);
  host.Synchronize(nullptr, syncAll);
}

void CChartWnd::ToggleRightChannelView()
{
  if (!IsStereo()) return;
  // Switches between view 1 and view 0; from view 2 it goes straight to 1. ToggleLeftChannelView
  // does the same with 1 and 2 exchanged.
  SetChannelView(GetChannelView() != 1 ? 1 : 0, FALSE);
  if (m_hWnd) Invalidate();
  UpdateTitle();
  Synchronize(syncChannelView);
  GetChartHost().CheckArrangement();
}

void CChartWnd::ToggleLeftChannelView()
{
  if (!IsStereo()) return;
  SetChannelView(GetChannelView() != 2 ? 2 : 0, FALSE);
  if (m_hWnd) Invalidate();
  UpdateTitle();
  Synchronize(syncChannelView);
  GetChartHost().CheckArrangement();
}

// ---------------------------------------------------------------- size and info bar

void CChartWnd::OnSize(UINT nType, int cx, int cy)
{
  // An MDI child has to pass its size messages to the default procedure, which looks after the
  // maximised state.
  Default();
  OnSizeChart(nType, cx, cy);
}

void CChartWnd::OnSizeChart(UINT nType, int cx, int cy)
{
  // The previous size type tells a real change of state from a plain resize; -1 means that no size
  // has come yet, so a window that starts out minimised does not trigger a rearrangement.
  int nPrevious = m_nLastSizeType;
  m_nLastSizeType = int(nType);
  if (nPrevious == SIZE_MINIMIZED && nType != SIZE_MINIMIZED) m_nCachedResolution = -1;
  // Minimised from another state, or restored from minimised or maximised: the frame re-arranges.
  BOOL bRearrange = (nType == SIZE_MINIMIZED && nPrevious != SIZE_MINIMIZED && nPrevious != -1) ||
                    (nType == SIZE_RESTORED && (nPrevious == SIZE_MINIMIZED || nPrevious == SIZE_MAXIMIZED));
  // A minimised window returns before its client size is stored, so the last useful width and
  // height stay in place.
  if (nType == SIZE_MINIMIZED) {
    if (bRearrange) GetChartHost().CheckArrangement();
    return;
  }
  if ((nType == SIZE_MAXSHOW || nType == SIZE_MAXHIDE) && m_hWnd) {
    // Another window was maximised or restored: the sizes given are not this window's.
    CRect client;
    GetClientRect(&client);
    cx = client.Width();
    cy = client.Height();
  }
  m_nClientWidth = cx;
  m_nClientHeight = cy;
  if (m_pInfoBar && m_pInfoBar->m_hWnd) {
    CRect bar;
    m_pInfoBar->GetWindowRect(&bar);
    m_pInfoBar->SetWindowPos(nullptr, cx - bar.Width() - 2, 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window narrower than the bar hides it without touching m_bInfoBarShown, so it returns once
    // there is room.
    m_pInfoBar->ShowWindow(m_bInfoBarShown && cx >= bar.Width() ? SW_SHOWNA : SW_HIDE);
  }
  {
    // A window resized (by Tile, Cascade, Strip or a drag) keeps every cursor and view where it is.
    TemporaryChange<BOOL> sizing(m_bSizing, TRUE);
    UpdateScrollRange();
  }
  if (bRearrange) GetChartHost().CheckArrangement();
}

CString CChartWnd::FormatTime(int nSample)
{
  switch (GetChartHost().GetTimeScale()) {
    case 0: {
      CString text;
      text.Format("%d", nSample);
      return text;
    }
    case 1:
      return FormatSampleTime(nSample, GetSampleRate());
    default:
      return CString();
  }
}

void CChartWnd::UpdateInfoField(int nField)
{
  if (!m_pInfoBar) return;
  switch (nField) {
    case 1:
      m_pInfoBar->SetField(101, FormatTime(m_nCursor));
      break;
    case 2:
      m_pInfoBar->SetField(102, FormatTime(GetLength()));
      break;
    case 4: {
      if (m_bBlock) {
        m_pInfoBar->SetField(103, FormatTime(std::min(m_nBlockA, m_nBlockB)));
        m_pInfoBar->SetField(104, FormatTime(std::max(m_nBlockA, m_nBlockB)));
      } else {
        m_pInfoBar->SetField(103, "");
        m_pInfoBar->SetField(104, "");
      }
      // The bar has a different size with and without a block. An empty size leaves it as it is.
      CSize size = m_pInfoBar->GetFrameSize(m_bBlock);
      if (size.cx > 0 && size.cy > 0)
        m_pInfoBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    default:
      break;
  }
}

void CChartWnd::CreateInfoBar()
{
  // If the bar's window cannot be made, the object stays without a handle and the destructor
  // deletes it. That is why other methods test m_hWnd as well as the pointer.
  m_pInfoBar = new CChartInfoDlg(GetInfoBarTemplate());
  if (!m_hWnd || !m_pInfoBar->Create(this)) return;
  // The bar and its controls take the template's units as pixels, whatever the size of the dialog
  // units: the small font is laid out in pixels.
  CreateSharedFonts();
  m_pInfoBar->SetFont(&g_fontSmall, FALSE);
  CRect bar;
  m_pInfoBar->GetWindowRect(&bar);
  RECT units{0, 0, 400, 800};
  ::MapDialogRect(m_pInfoBar->m_hWnd, &units);
  // Pixels per template unit, measured over a long stretch to keep rounding small. If 400 units
  // map to 600 pixels, fx is 1.5 and a control at pixel 30 goes back to 20.
  const double fx = units.right / 400.0, fy = units.bottom / 800.0;
  // Places a window at its rectangle taken back to template units, rounded so that rows of equal
  // height stay equal.
  auto unscale = [&](CWnd* pWnd, const CRect& r) {
    pWnd->SetWindowPos(nullptr, int(std::lround(r.left / fx)), int(std::lround(r.top / fy)),
                       int(std::lround(r.Width() / fx)), int(std::lround(r.Height() / fy)),
                       SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (fx > 0 && fy > 0) {
    for (CWnd* pChild = m_pInfoBar->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
      if (pChild->GetWindow(GW_OWNER)) continue;
      pChild->SetFont(&g_fontSmall, FALSE);
      CRect r;
      pChild->GetWindowRect(&r);
      m_pInfoBar->ScreenToClient(&r);
      unscale(pChild, r);
    }
    ScreenToClient(&bar);
    unscale(m_pInfoBar, bar);
  }
  // The bar has just changed size, so it is measured again before being set against the right
  // edge.
  m_pInfoBar->GetWindowRect(&bar);
  m_pInfoBar->SetWindowPos(nullptr, m_nClientWidth - bar.Width() - 2, 2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pInfoBar->ShowWindow(m_bInfoBarShown ? SW_SHOWNA : SW_HIDE);
}

void CChartWnd::LayoutInfoBar()
{
  if (m_pInfoBar && m_pInfoBar->m_hWnd) m_pInfoBar->ShowWindow(m_bInfoBarShown ? SW_SHOWNA : SW_HIDE);
  for (int i = 1; i <= 4; ++i) UpdateInfoField(i);
  Synchronize(syncInfoBar);
}

void CChartWnd::OnInfo()
{
  m_bInfoBarShown = !m_bInfoBarShown;
  LayoutInfoBar();
}

// ---------------------------------------------------------------- painting

void CChartWnd::OnPaint()
{
  PAINTSTRUCT ps;
  // BeginPaint runs even if nothing will be drawn, because it clears the update region; otherwise
  // paint messages would keep coming. Whoever switches painting off must therefore invalidate once
  // it is on again.
  CDC* pDC = BeginPaint(&ps);
  if (!IsIconic() && m_bPaintingOn && !GetChartHost().IsRedrawStopped()) {
    CRect client;
    GetClientRect(&client);
    m_nClientWidth = client.Width();
    m_nClientHeight = client.Height();
    // The order matters: the block inverts the pixels the chart has drawn, while markers and
    // cursor line come afterwards and keep their own colours.
    DrawChart(pDC);
    if (m_bBlock) InvertBlock(pDC);
    DrawMarkers(pDC);
    DrawCursorLine(pDC);
  }
  EndPaint(&ps);
}

void CChartWnd::DrawChart(CDC* pDC)
{
  const int w = m_nClientWidth - m_nLeftMargin;
  const int h = m_nClientHeight - m_nBottomMargin;
  const int o = m_nVerticalOffset;
  const int lm = m_nLeftMargin;

  // There is a zero row only if bottom and top have opposite signs. The product is taken in 64
  // bits because large sample values would overflow an int.
  BOOL bZeroRow = LONGLONG(m_nBottomValue) * m_nTopValue < 0;
  int y0 = 0;
  // The height of zero, counted from the top: for values from -100 to 300 on 200 pixels, -100 *
  // 200 / 400 + 200 = 150. The vertical offset o is added only when drawing.
  if (bZeroRow) y0 = int(LONGLONG(m_nBottomValue) * h / (LONGLONG(m_nTopValue) - m_nBottomValue) + h);

  CRect clip;
  pDC->GetClipBox(&clip);
  // The labels under the chart are drawn only if the area being repainted reaches below it.
  BOOL bTimeLabels = w > 60 && clip.bottom > o + h;
  BOOL bGridTimeLabels = bTimeLabels && w > 140;

  CPen axisPen, gridPen;
  axisPen.CreatePen(PS_SOLID, 0, ChartColors[CHART_AXIS]);
  gridPen.CreatePen(PS_DOT, 0, ChartColors[CHART_GRID]);
  // Declared after the pens, so it is destroyed before them; GDI does not delete a pen that is
  // still selected.
  CSelectedObjects selected(*pDC);
  CreateSharedFonts();
  selected.Select(g_fontSmall);
  // The value labels need a chart that holds its top and bottom labels apart (a band of a stereo
  // window in a small tile is lower than a mono chart); "0" goes only where it stays clear of both.
  TEXTMETRIC tm = {};
  pDC->GetTextMetrics(&tm);
  const int th = tm.tmHeight;
  // A low chart keeps its top and bottom labels with a narrower gap to its edges.
  const int nEdge = h > 2 * th + 12 ? 5 : 1;
  // With a text height of 13, charts above 38 pixels use a gap of 5 and those from 31 to 38 a gap
  // of 1; lower ones get no value labels.
  BOOL bValueLabels = h > 2 * th + 2 * nEdge + 2 && clip.left < lm;
  BOOL bZeroLabel =
    bValueLabels && y0 - tm.tmAscent > nEdge + th + 1 && y0 + tm.tmDescent < h - nEdge - th - 1;
  selected.Select(axisPen);
  // With the null brush the rectangle below draws only its frame and does not fill the chart.
  selected.Select(::GetStockObject(NULL_BRUSH));
  CRect client;
  GetClientRect(&client);
  pDC->Rectangle(&client);
  pDC->SetTextColor(ChartColors[CHART_FOREGROUND]);
  pDC->SetBkMode(TRANSPARENT);

  if (m_bZeroLine && bZeroRow) {
    pDC->MoveTo(lm, o + y0);
    pDC->LineTo(lm + w - 1, o + y0);
  }
  if (m_bLeftAxis) {
    pDC->MoveTo(lm - 1, o + 1);
    pDC->LineTo(lm - 1, o + h);
  }
  CString text;
  if (m_bRangeValueLabels && bValueLabels) {
    pDC->SetTextAlign(TA_RIGHT | TA_TOP);
    text.Format("%d", m_nTopValue);
    pDC->TextOut(lm - 5, o + nEdge, text);
    pDC->SetTextAlign(TA_RIGHT | TA_BOTTOM);
    text.Format("%d", m_nBottomValue);
    pDC->TextOut(lm - 5, o + h - nEdge, text);
    if (bZeroRow && (bZeroLabel || h > 40)) {
      pDC->SetTextAlign(TA_RIGHT | TA_BASELINE);
      pDC->TextOut(lm - 5, o + y0, CString("0"));
    }
  }
  // The grid's time labels go between the range labels (or the chart's ends) and never into one
  // another; an empty file has no times past its start to show (its length as the scroll range last
  // took it: the file itself is not asked while painting).
  const BOOL bEmpty = m_nScrolledLength == 0;
  int nFreeLeft = lm, nFreeRight = lm + w;
  if (m_bRangeTimeLabels && bTimeLabels) {
    const CString first = FormatTime(m_nFirstDrawn), last = FormatTime(m_nLastDrawn);
    pDC->SetTextAlign(TA_CENTER | TA_BOTTOM);
    pDC->TextOut(lm, o + m_nClientHeight - 1, first);
    // The first label is centred on the margin, so half its width reaches into the chart and is
    // closed to the grid labels.
    nFreeLeft = lm + pDC->GetTextExtent(first, first.GetLength()).cx / 2;
    if (!bEmpty) {
      pDC->SetTextAlign(TA_RIGHT | TA_BOTTOM);
      pDC->TextOut(m_nClientWidth - 5, o + m_nClientHeight - 1, last);
      nFreeRight = m_nClientWidth - 5 - pDC->GetTextExtent(last, last.GetLength()).cx;
    }
  }

  selected.Select(gridPen);
  if (m_nGridSpacing != 0 && m_nLastDrawn > m_nFirstDrawn) {
    // At least 1, since the step is a divisor and must also move the loop forward.
    LONGLONG step = std::max(1, GetGridStep());
    pDC->SetTextAlign(TA_CENTER | TA_BOTTOM);
    const int nGap = 12;
    // Starts at the first multiple of the step after the first drawn sample: from 5000 with step
    // 1000, k is 6 and the first line stands at 6000. A label that would come within 12 pixels of
    // its neighbours is skipped, but its line is still drawn.
    for (LONGLONG k = m_nFirstDrawn / step + 1; k * step < m_nLastDrawn; ++k) {
      int x = int(double(k * step - m_nFirstDrawn) / double(m_nLastDrawn - m_nFirstDrawn) * w + lm);
      pDC->MoveTo(x, o + 1);
      pDC->LineTo(x, o + h);
      if (!m_bGridTimeLabels || !bGridTimeLabels || bEmpty) continue;
      const CString label = FormatTime(int(k * step));
      const int nHalf = pDC->GetTextExtent(label, label.GetLength()).cx / 2;
      if (x - nHalf < nFreeLeft + nGap || x + nHalf > nFreeRight - nGap) continue;
      pDC->TextOut(x, o + m_nClientHeight - 1, label);
      nFreeLeft = x + nHalf;
    }
  }
  if (m_nDivisions != 0) {
    WORD d = WORD(h / m_nDivisions);
    WORD v = WORD((m_nTopValue - m_nBottomValue) / m_nDivisions);
    int first = 0, i = 0;
    // The rows are laid out from the zero row so that they fall on round multiples of v. For
    // values -100 to 300 on 200 pixels with 4 divisions, d is 50, v is 100 and y0 is 150; i
    // becomes 2 and the first row is at 50, labelled 2 * 100 = 200. A row height of 0 would keep
    // the counting loop from ending, hence the test.
    if (bZeroRow && d > 0) {
      while (y0 - (i + 1) * d > 0) ++i;
      first = y0 - i * d;
    }
    pDC->SetTextAlign(TA_RIGHT | TA_BASELINE);
    for (int j = 0; j < m_nDivisions; ++j) {
      int y = first + j * d;
      if (bZeroRow && m_bZeroLine && y == y0) continue;
      // Rows within 10 pixels of the top or bottom are left out, where they would crowd the frame
      // and the range labels.
      if (!(10 < y && y < h - 10)) continue;
      pDC->MoveTo(lm, o + y);
      pDC->LineTo(lm + w - 1, o + y);
      if (m_bGridValueLabels && bValueLabels) {
        text.Format("%d", bZeroRow ? (i - j) * int(v) : m_nTopValue - j * int(v));
        pDC->TextOut(lm - 5, o + y, text);
      }
    }
  }
}

void CChartWnd::InvertBlock(CDC* pDC)
{
  CRect rect;
  if (!GetBlockRect(rect)) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, ChartColors[CHART_SELECTION]);
  CBrush brush;
  brush.CreateSolidBrush(ChartColors[CHART_SELECTION]);
  // XOR lets the chart show through the block. Drawing it a second time over the same pixels would
  // remove it again, so it belongs only in a paint that has just redrawn the chart beneath.
  int nOldRop = pDC->SetROP2(R2_XORPEN);
  {
    CSelectedObjects selected(*pDC);
    selected.Select(pen);
    selected.Select(brush);
    pDC->Rectangle(&rect);
  }
  pDC->SetROP2(nOldRop);
}

void CChartWnd::DrawCursorLine(CDC* pDC)
{
  if (!m_bCursorLineShown || !m_bCursorInView || !s_hCursorPen) return;
  CSelectedObjects selected(*pDC);
  selected.Select(s_hCursorPen);
  pDC->MoveTo(m_nCursorLineX, 1);
  pDC->LineTo(m_nCursorLineX, m_nClientHeight - m_nBottomMargin - 2);
}

// ---------------------------------------------------------------- keyboard

void CChartWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  HandleKey(nChar, nRepCnt, nFlags);
}

void CChartWnd::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // Alt+Left and Alt+Right step 100 columns. The default handling still sees them, so that Alt is
  // not taken as pressed alone when it is released.
  if ((nChar == VK_LEFT || nChar == VK_RIGHT) && (nFlags & 0x2000)) HandleKey(nChar, nRepCnt, nFlags);
  CMDIChildWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CChartWnd::HandleKey(UINT nChar, UINT, UINT nFlags)
{
  BOOL bShift = KeyDown(VK_SHIFT), bCtrl = KeyDown(VK_CONTROL);
  int nFirst = m_nFirstVisible;
  int nAnchor = m_nAnchor;
  // The bit 0x2000 is set while Alt is held. At resolution 100 a step is 10000 samples with Alt,
  // 1000 with Ctrl and 100 otherwise; Alt wins if both are down.
  LONGLONG step = (nFlags & 0x2000) ? 100LL * m_nResolution : bCtrl ? 10LL * m_nResolution : m_nResolution;
  BOOL bExtend = bShift;
  switch (nChar) {
    case VK_TAB:
      CenterOnCursor();
      return;
    case VK_LEFT:
      SetCursor(Clamp64(m_nCursor - step, INT_MIN, INT_MAX), CursorMove::all);
      break;
    case VK_RIGHT:
      SetCursor(Clamp64(m_nCursor + step, INT_MIN, INT_MAX), CursorMove::all);
      break;
    case VK_HOME:
      SetHScrollPos(0);
      OnHScrollPosChanged();
      SetCursor(0, CursorMove::all);
      if (nFirst != m_nFirstVisible) Invalidate();
      break;
    case VK_END:
      SetHScrollPos(m_nMaxScrollPos);
      OnHScrollPosChanged();
      SetCursor(GetLength() - 1, CursorMove::redraw | CursorMove::ensureVisible);
      if (nFirst != m_nFirstVisible) Invalidate();
      break;
    case VK_PRIOR:
      if (bShift) {
        if (m_bBlock) SetCursor(GetBlockEnd(), CursorMove::all);
      } else {
        // The product is formed in 64 bits and capped before it becomes an int. In the other
        // direction, under VK_NEXT, the division may give 0, which ApplyResolution raises to 1.
        SetResolution(int(std::min<LONGLONG>(maxResolution, LONGLONG(m_nResolution) * (bCtrl ? 10 : 2))));
      }
      break;
    case VK_NEXT:
      if (bShift) {
        if (m_bBlock) SetCursor(GetBlockStart(), CursorMove::all);
      } else {
        SetResolution(m_nResolution / (bCtrl ? 10 : 2));
      }
      break;
    default:
      return;
  }
  if (bExtend) {
    // SetCursor has moved the anchor, so the value from before the key is put back. The first
    // Shift key starts a block there; later ones keep m_nBlockA and move only the other end, until
    // a key without Shift or a click ends the extension.
    m_nAnchor = nAnchor;
    CRect oldRect;
    BOOL bHadOld = m_bBlock && GetBlockRect(oldRect);
    BOOL bSync = m_bSyncOn;
    if (m_bKeyExtension) {
      SetBlock(m_nBlockA, m_nCursor, Redraw::no);
    } else {
      SetBlock(m_nAnchor, m_nCursor, Redraw::no);
      m_bKeyExtension = TRUE;
    }
    m_bSyncOn = bSync;
    // The common part may be left alone only if the key did not scroll the view.
    InvalidateBlockChange(oldRect, bHadOld, nFirst == m_nFirstVisible);
  } else {
    m_bKeyExtension = FALSE;
  }
  if (!m_bCursorInView) SetCursor(m_nCursor, CursorMove::all);
}

// ---------------------------------------------------------------- mouse

void CChartWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (!m_bActive) return;
  m_bKeyExtension = FALSE;
  if (point.x <= m_nLeftMargin || point.x >= m_nClientWidth || point.y < 0 || point.y >= m_nClientHeight)
    return;
  int s = PixelToSample(point.x);
  if (m_nEdgeHover != 0 && m_bBlock) {
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    // The moving end of a drag is m_nBlockB. Grabbing the edge at m_nBlockA therefore swaps the
    // two, and the other edge stays fixed.
    if (m_nEdgeHover == 1) std::swap(m_nBlockA, m_nBlockB);
    s = m_nBlockB;
    m_bDragging = TRUE;
    int a = m_nBlockA;
    SetCursor(s, CursorMove::all);
    m_nBlockA = a;
    CWnd::SetCapture();
    m_lastMouse = point;
    return;
  }
  BOOL bCtrl = (nFlags & MK_CONTROL) != 0;
  // A host setting decides whether selecting needs Ctrl or works without it; the other kind of
  // click only moves the cursor. Shift is tested first and extends from the anchor in both
  // settings.
  BOOL bSelectionClick = GetChartHost().UseCtrlToSelect() ? bCtrl : !bCtrl;
  if (nFlags & MK_SHIFT) {
    int nAnchor = m_nAnchor;
    SetCursor(s, CursorMove::all);
    m_nAnchor = nAnchor;
    ClearBlock();
    SetBlock(m_nAnchor, m_nCursor, Redraw::yes);
    m_lastMouse = point;
    return;
  }
  if (!bSelectionClick) {
    SetCursor(s, CursorMove::all);
    return;
  }
  SetCursor(s, CursorMove::all);
  ClearBlock();
  SetBlock(s, s, Redraw::no);
  // In an empty file SetBlock returns before it stores the ends, so they are set here for the drag
  // to start from.
  m_nBlockA = m_nBlockB = s;
  m_bDragging = TRUE;
  // With the mouse captured, moves and the release still arrive outside the window, which
  // scrolling by dragging depends on.
  CWnd::SetCapture();
  m_lastMouse = point;
}

BOOL CChartWnd::SettleUnfinishedEdit(LPCSTR lpszPath)
{
  // TRUE lets the caller go on with the file. Cancel, or a restore that fails, gives FALSE and
  // leaves the mark, so the question comes again. Answering No, or OK when nothing can be given
  // back, removes the mark and keeps the file as it stands.
  if (CEditMark::Find(lpszPath).IsEmpty()) return TRUE;
  // Asked at every opening until the user has the file given back or keeps it.
  const BOOL bOffer = CEditMark::Examine(lpszPath) == CEditMark::Offer::restore;
  CString text;
  text.Format(LoadProgramString(IDS_EDIT_DID_NOT_FINISH), lpszPath);
  text += LoadProgramString(bOffer ? IDS_EDIT_GIVE_BACK : IDS_EDIT_NOTHING_TO_GIVE_BACK);
  const int nAnswer = ChoiceBox(text, (bOffer ? MB_YESNOCANCEL : MB_OKCANCEL) | MB_ICONEXCLAMATION);
  if (nAnswer == IDCANCEL) return FALSE;
  // A restore that fails has said why; the mark stays for the next opening.
  if (bOffer && nAnswer == IDYES && !CEditMark::Restore(lpszPath)) return FALSE;
  CEditMark::Discard(lpszPath);
  return TRUE;
}

void CChartWnd::StartDragStep(UINT, CPoint point)
{
  // Once the mouse is outside the chart it may stop moving, so a timer repeats the step every 200
  // milliseconds through OnTimer.
  if ((point.x < m_nLeftMargin || point.x > m_nClientWidth) && !m_nAutoScrollTimer) {
    for (UINT id = kAutoScrollTimer; id < kAutoScrollTimer + 100 && !m_nAutoScrollTimer; ++id)
      m_nAutoScrollTimer = SetTimer(id, 200) ? id : 0;
  }
  BOOL bForward = m_bForward;
  CRect oldRect;
  BOOL bHadOld = m_bBlock && GetBlockRect(oldRect);
  int a = m_nBlockA;
  SetCursor(PixelToSample(point.x), CursorMove::all);
  SetBlock(a, m_nCursor, Redraw::no);
  // Back at its starting sample the drag has no block, but it keeps its fixed end so that it can
  // grow again in either direction.
  if (!m_bBlock) m_nBlockA = m_nBlockB = a;
  CRect newRect;
  BOOL bHasNew = m_bBlock && GetBlockRect(newRect);
  if (bHadOld && bHasNew && bForward == m_bForward) {
    // Only the strip between the old and the new moving edge changes.
    CRect strip;
    // The side that did not move tells which edge is being dragged. Growing from 50..61 to 50..71
    // repaints only 60..72. If the direction has turned over, both rectangles are repainted in
    // full.
    if (oldRect.left == newRect.left) {
      strip.SetRect(std::min(oldRect.right, newRect.right), oldRect.top,
                    std::max(oldRect.right, newRect.right), oldRect.bottom);
    } else {
      strip.SetRect(std::min(oldRect.left, newRect.left), oldRect.top, std::max(oldRect.left, newRect.left),
                    oldRect.bottom);
    }
    strip.InflateRect(1, 0);
    InvalidateRect(&strip, TRUE);
  } else {
    if (bHadOld) InvalidateRect(&oldRect, TRUE);
    if (bHasNew) InvalidateRect(&newRect, TRUE);
  }
  UpdateWindow();
  m_lastMouse = point;
}

void CChartWnd::OnMouseMove(UINT nFlags, CPoint point)
{
  if (m_nEdgeHover) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
  if (m_bDragging) {
    MSG msg;
    // If a newer move is already waiting, this one is dropped, so a slow repaint does not make the
    // block trail behind the mouse. The message is left in the queue.
    if (::PeekMessage(&msg, m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) return;
    StartDragStep(nFlags, point);
    return;
  }
  if (point.x > m_nLeftMargin && point.x < m_nClientWidth && point.y >= 0 && point.y < m_nClientHeight) {
    int hover = 0;
    if (m_bBlock) {
      // An edge is caught within 4 pixels on either side, and m_nBlockA wins if both are that
      // close. OnLButtonDown uses the stored number to know which edge was grabbed.
      if (std::abs(point.x - SampleToPixel(m_nBlockA)) < 5)
        hover = 1;
      else if (std::abs(point.x - SampleToPixel(m_nBlockB)) < 5)
        hover = 2;
    }
    // The pointer's former shape is saved only on entering an edge; saving it later would store
    // the sizing arrow itself.
    if (hover && !m_nEdgeHover) m_hSavedCursor = ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    if (!hover && m_nEdgeHover && m_hSavedCursor) ::SetCursor(m_hSavedCursor);
    m_nEdgeHover = hover;
  }
}

void CChartWnd::OnLButtonUp(UINT, CPoint point)
{
  if (m_bDragging) {
    m_bDragging = FALSE;
    int a = m_nBlockA, b = m_nBlockB;
    // The drag steps have already painted the block, so this only settles the ends and tells the
    // others. A release over the sample where the drag began counts as a plain click and leaves no
    // block.
    SetBlock(a, b, Redraw::no);
    if (PixelToSample(point.x) == a) ClearBlock();
    if (!m_bBlock) m_nBlockA = m_nBlockB = a;
    GetChartHost().Synchronize(this, syncCursor);
    ::ReleaseCapture();
  }
  if (m_nAutoScrollTimer) {
    KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
  }
}

void CChartWnd::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != m_nAutoScrollTimer || !m_nAutoScrollTimer) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  // Back inside the chart, mouse moves drive the drag again. StartDragStep starts a new timer if
  // the mouse leaves once more.
  if (pt.x >= m_nLeftMargin && pt.x <= m_nClientWidth) {
    KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
    return;
  }
  UINT flags = (KeyDown(VK_CONTROL) ? MK_CONTROL : 0) | (KeyDown(VK_LBUTTON) ? MK_LBUTTON : 0) |
               (KeyDown(VK_MBUTTON) ? MK_MBUTTON : 0) | (KeyDown(VK_RBUTTON) ? MK_RBUTTON : 0) |
               (KeyDown(VK_SHIFT) ? MK_SHIFT : 0);
  if (m_bDragging) StartDragStep(flags, pt);
}

int CChartWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
  // Read before the base class runs, because its handling may activate the chart and set
  // m_bActive.
  BOOL bWasActive = m_bActive;
  int nResult = CMDIChildWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // The first click into an inactive chart only activates it; a click on one of its toggles also
  // works the toggle.
  if (!bWasActive && nHitTest == HTCLIENT && nResult == MA_ACTIVATE &&
      !ToggleUnderMouse(m_hWnd, m_pInfoBar ? m_pInfoBar->m_hWnd : nullptr))
    return MA_ACTIVATEANDEAT;
  return nResult;
}

void CChartWnd::OnRButtonDown(UINT, CPoint point)
{
  // An inactive chart asks the MDI client to activate it and does nothing else.
  if (!m_bActive) {
    MDIActivate();
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(point)) return;
  CMenu* pOwner = nullptr;
  // The popup belongs to the menu returned through pOwner, which this method must delete. It does
  // so only after TrackPopupMenu has returned, when the popup is no longer on screen.
  CMenu* pPopup = GetContextMenu(&pOwner);
  if (pPopup) {
    ClientToScreen(&point);
    // The main frame owns the menu: it routes the chosen command to the active chart.
    CWnd* pMain = AfxGetMainWnd();
    pPopup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, point.x, point.y,
                           pMain && pMain->m_hWnd ? pMain : this);
  }
  delete pOwner;
}
