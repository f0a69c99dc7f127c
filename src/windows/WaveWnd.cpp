/*
 * Opens a sound file, builds its chart window and keeps format, title, menus and channel view in
 * step with that file. The constructor only opens the file and sets the view's limits; CreateChart
 * then makes the window, and OnAfterOpen does a pending fit. After the file is rewritten, Reload
 * reads the header again, UpdateFormat adjusts what depends on the channels, and the column cache
 * is discarded. Cursor moves, activation and view changes go to the base class first and then to
 * the markers dialog, the frame dialog and the registered tool listeners.
 */
#include "windows/WaveWnd.h"

#include "windows/WaveToolHooks.h"

#include "windows/SetFrameDlg.h"

#include "filerecords/SoundFileManager.h"

#include "platform/afxwin/CmdUI.h"
#include "platform/base/TemporaryChange.h"
#include "platform/gdi/Gdi.h"
#include "ui/SharedFonts.h"
#include "platform/afxwin/Menu.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/RememberedChoices.h"
#include "ui/ProgramState.h"
#include "windows/ChartHost.h"
#include "windows/ChartInfoDlg.h"
#include "windows/MarkersDlg.h"
#include "windows/MonitorSourceBar.h"

#include <cmath>
#include <cstring>

IMPLEMENT_DYNAMIC(CWaveWnd, CChartWnd)

CString CWaveWnd::s_strClassName = "EMPTY";
HMENU CWaveWnd::s_hMenu = nullptr;
HMENU CWaveWnd::s_hMenuSync = nullptr;
// A reference into the remembered choices, so a write through this static changes the remembered
// value itself and nothing has to be copied back.
int& CWaveWnd::s_nLastPlayCommand = RememberedChoices().nLastPlayCommand;
static_assert(CRememberedChoices().nLastPlayCommand == ID_PLAY_ALL);
BOOL CWaveWnd::s_bLoop = FALSE;

// Some handlers serve several commands: the paste commands other than Fill share
// OnUpdatePlayPasteBuffer, both ids of a mark toggle reach the same function, and ID_CHART_CLOSE
// runs the same code as WM_CLOSE.
BEGIN_MESSAGE_MAP(CWaveWnd, CChartWnd)
ON_WM_GETMINMAXINFO()
ON_WM_MDIACTIVATE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(ID_SET_REMOVE_FRAME, OnSetRemoveFrame)
ON_COMMAND(ID_CHART_CLOSE, OnClose)
ON_COMMAND(ID_PLAY_ALL, OnPlayAll)
ON_COMMAND(ID_PLAY_BLOCK, OnPlayBlock)
ON_COMMAND(ID_PLAY_WINDOW, OnPlayWindow)
ON_COMMAND(ID_PLAY_LOCAL, OnPlayLocal)
ON_COMMAND(ID_PLAY_FROM_CURSOR, OnPlayFromCursor)
ON_COMMAND(ID_PLAY_NEXT_LOCAL, OnPlayNextLocal)
ON_COMMAND(ID_PLAY_PREVIOUS_LOCAL, OnPlayPreviousLocal)
ON_COMMAND(ID_PLAY_LOOP, OnLoop)
ON_COMMAND(ID_PLAY_REPEAT, OnRepeatPlay)
ON_COMMAND(ID_PLAY_PASTE_BUFFER, OnPlayPasteBuffer)
ON_UPDATE_COMMAND_UI(ID_PLAY_PASTE_BUFFER, OnUpdatePlayPasteBuffer)
ON_UPDATE_COMMAND_UI(ID_CHART_SAVE_PASTE, OnUpdatePlayPasteBuffer)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_INSERT, OnUpdatePlayPasteBuffer)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_OVER, OnUpdatePlayPasteBuffer)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_FILL, OnUpdatePasteFill)
ON_UPDATE_COMMAND_UI(ID_SET_REMOVE_FRAME, OnUpdateSetFrame)
ON_UPDATE_COMMAND_UI(ID_BINARY_FIND_BITS, OnUpdateFindBits)
ON_COMMAND(ID_CHART_CUT, OnEditCut)
ON_COMMAND(ID_CHART_PASTE_OVER, OnEditPasteOver)
ON_COMMAND(ID_CHART_PASTE_INSERT, OnEditPasteInsert)
ON_COMMAND(ID_CHART_PASTE_FILL, OnEditPasteFill)
ON_COMMAND(ID_WAVE_MUTE, OnEditMute)
ON_COMMAND(ID_WAVE_REVERSE, OnToolboxReverse)
ON_COMMAND(ID_WAVE_MAXIMIZE, OnToolboxMaximize)
ON_COMMAND(ID_WAVE_SCALE, OnToolboxScale)
ON_COMMAND(ID_FILE_CREATE_UNDO, OnCreateUndoFile)
ON_COMMAND(ID_FILE_OPEN_UNDO, OnOpenUndoFile)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_RENAME, OnFileRename)
ON_COMMAND(ID_CHART_SAVE_PASTE, OnSavePasteBuffer)
ON_COMMAND(ID_PLAY_SELECT_LOCAL, OnSelectLocalBlock)
ON_COMMAND(ID_VIEW_RIGHT_CHANNEL, OnViewRightChannel)
ON_COMMAND(ID_VIEW_LEFT_CHANNEL, OnViewLeftChannel)
ON_COMMAND(IDC_SOURCE_TOGGLE, OnToggleSource)
ON_COMMAND(ID_TOGGLE_SOURCE, OnToggleSource)
ON_COMMAND(IDC_DESTINATION_TOGGLE, OnToggleDestination)
ON_COMMAND(ID_TOGGLE_DESTINATION, OnToggleDestination)
ON_COMMAND(ID_FILE_INFO, OnFileInfo)
ON_COMMAND(ID_FILE_REGISTER, OnFileRegister)
ON_UPDATE_COMMAND_UI(ID_FILE_REGISTER, OnUpdateFileRegister)
ON_COMMAND(ID_SET_REMOVE_MARKERS, OnSetRemoveMarkers)
ON_COMMAND(ID_SET_REMOVE_CLICK_MARKERS, OnSetRemoveClickMarkers)
ON_UPDATE_COMMAND_UI(ID_SET_REMOVE_MARKERS, OnUpdateMarkersDlg)
ON_UPDATE_COMMAND_UI(ID_SET_REMOVE_CLICK_MARKERS, OnUpdateMarkersDlg)
ON_COMMAND(ID_NEXT_MARKER, OnNextMarker)
ON_COMMAND(ID_PREVIOUS_MARKER, OnPreviousMarker)
ON_MESSAGE(WM_MONITOR_SOURCE, OnMonitorSource)
END_MESSAGE_MAP()

CWaveWnd::CWaveWnd()
{
  Init();
}

CWaveWnd::CWaveWnd(LPCSTR lpszPath, const CWaveHeader* pRawFormat, BOOL bNewUnnamed)
{
  Init();
  OpenFile(lpszPath, pRawFormat, bNewUnnamed);
}

CWaveWnd::~CWaveWnd()
{
  // The dialog holds its target by pointer, so it has to let go before this object is gone.
  if (CMarkersDlg* pDlg = CMarkersDlg::GetOpen())
    if (pDlg->GetTarget() == this) pDlg->SetTarget(nullptr);
  CSetFrameDlg::NotifyDestroyed(this);
  if (m_file.IsOpened()) {
    if (m_bNamed)
      m_file.Close();
    else
      m_file.CloseAndDelete();
  }
}

void CWaveWnd::Init()
{
  m_chKind = 'W';
  // No real view has these values, so the first drawing cannot take the empty column cache for a
  // valid one.
  m_nCachedFirst = m_nCachedResolution = m_nCachedWidth = -1;
  // A default below 1 asks for the whole file in the window: the view starts at 1 and OnAfterOpen
  // fits it later, when the window exists. With synchronised resolutions the start is 1 and no fit
  // follows.
  int nRes = GetChartHost().IsResolutionSynced() ? 1 : GetChartHost().GetDefaultResolution();
  if (nRes < 1) {
    nRes = 1;
    m_bFitOnFirstPaint = TRUE;
  }
  m_nResolution = std::min(nRes, int(maxResolution));
  m_nFirstVisible = 0;
  // The 16-bit range stands until OpenFile has read the header and knows the sample size.
  m_nLowest = m_nBottom = -32768;
  m_nHighest = m_nTop = 32767;
  m_nSpan = m_nFullSpan = 65536;
  SetValueRange(m_nBottom, m_nTop);
  ShowZeroLine(TRUE);
  ShowLeftAxis(TRUE);
  ShowRangeLabels(TRUE, TRUE);
  SetGrid(100, 4);
  ShowGridLabels(TRUE, FALSE);
  m_nLastPlayCommand = s_nLastPlayCommand;
  // Unset is -1, because 0 is a real frame position.
  for (int i = 0; i < 32; ++i) {
    m_markerPos[i] = -1;
    m_markerValue[i] = 0;
  }
  // Loaded once and shared by the wave windows. Both handles come from the same resource but are
  // separate menus, so a change to one does not show in the other.
  if (!s_hMenu) s_hMenu = ::LoadMenuA(OrvaGetInstanceHandle(), "MENU_WAVE");
  if (!s_hMenuSync) s_hMenuSync = ::LoadMenuA(OrvaGetInstanceHandle(), "MENU_WAVE");
}

// A named file gets up to three attempts: read-write and then read-only, both silent, and a last
// one with messages on, made only for the file layer's report. On failure m_bOpened is FALSE and
// the file is not left open.
void CWaveWnd::OpenFile(LPCSTR lpszPath, const CWaveHeader* pRawFormat, BOOL bNewUnnamed)
{
  // Only a file the program has just made is unnamed; a user's file is never emptied because of
  // its name.
  m_bNamed = !bNewUnnamed;
  m_strPath = lpszPath;
  if (m_bNamed) {
    CString tail = m_strPath.Right(3);
    m_bRaw = tail.CompareNoCase("RAW") == 0;
    // This comes before the file is opened; when it fails the object stays without a file and its
    // creator has to check IsOpened().
    if (!SettleUnfinishedEdit(lpszPath)) {
      m_bOpened = FALSE;
      return;
    }
  }
  m_file.SetParking(TRUE);
  BOOL bShow = g_bShowFileErrors;
  BOOL bOk;
  if (m_bNamed) {
    // Read-write where the file allows it, else read-only; the messages come once, below.
    g_bShowFileErrors = FALSE;
    // True when the file itself opened but its header was rejected. A second try read-only is made
    // only without this, since it would meet the same header again.
    auto headerRefused = [&] {
      return m_file.IsOpened() && m_file.GetHeaderError() != WaveHeaderError::none;
    };
    bOk = m_file.OpenAs(lpszPath, DISKFILE_MODE_READWRITE, pRawFormat);
    if (!bOk && !headerRefused()) {
      if (m_file.IsOpened()) m_file.Close();
      bOk = m_file.OpenAs(lpszPath, DISKFILE_MODE_READ, pRawFormat);
    }
    g_bShowFileErrors = TRUE;
    const WaveHeaderError error = m_file.GetHeaderError();
    if (!bOk && headerRefused() &&
        (error == WaveHeaderError::unsupportedFormat || error == WaveHeaderError::unsupportedForm)) {
      // A sound file of a format the window cannot show: the window says so, naming the format.
      g_bShowFileErrors = bShow;
      RefuseFormat(lpszPath);
      return;
    }
    if (!bOk && headerRefused()) {
      m_file.ShowHeaderError();
    } else if (!bOk) {
      // Not even readable: the file layer says why.
      if (m_file.IsOpened()) m_file.Close();
      // bOk stays FALSE even if this attempt succeeds, so the file is closed again below.
      m_file.OpenAs(lpszPath, DISKFILE_MODE_READ, pRawFormat);
    }
  } else {
    bOk = m_file.OpenAs(lpszPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE, pRawFormat);
  }
  g_bShowFileErrors = bShow;
  if (!bOk) {
    if (m_file.IsOpened()) m_file.Close();
    m_bOpened = FALSE;
    return;
  }
  const CWaveHeader& header = m_file.Header();
  // The column cache and the drawing handle one or two channels of 8 or 16 bits.
  if ((header.m_nChannels != 1 && header.m_nChannels != 2) ||
      (header.m_wBitsPerSample != 8 && header.m_wBitsPerSample != 16) ||
      header.m_nBlockAlign != header.m_nChannels * header.m_wBitsPerSample / 8) {
    // This also refuses a frame size that contradicts the format: two channels of 16 bits need a
    // block align of 2 * 16 / 8 = 4. The block align later serves as the step between columns in
    // the cache, so it must match the samples.
    RefuseFormat(lpszPath);
    return;
  }
  m_file.KeepPeakSummary(TRUE);
  if (m_bNamed) {
    m_file.SetEditMark(TRUE);
    WarnOfMissingData(lpszPath);
    // While the program ends, no box is seen: the note waits for an opening after it.
    if (!m_bRaw && !IsQuitPending() && TakeUnfinishedRunNote(lpszPath)) {
      CString text;
      text.Format(LoadProgramString(IDS_RUN_DID_NOT_FINISH), lpszPath);
      ErrorBox(text);
    }
  }
  m_bStereo = header.m_nChannels == 2;
  m_bHasInfo = m_bRegistered = HasInfo();
  m_nSampleRate = int(header.m_nSamplesPerSec);
  m_nBytesPerFrame = header.m_nBlockAlign;
  m_b8Bit = header.m_wBitsPerSample == 8;
  // 8-bit WAVE samples are unsigned, hence 0 to 255 with a span of 256 in place of the signed
  // 16-bit range from Init.
  if (m_b8Bit) {
    m_nLowest = m_nBottom = 0;
    m_nHighest = m_nTop = 255;
    m_nSpan = m_nFullSpan = 256;
  }
}

void CWaveWnd::WarnOfMissingData(LPCSTR lpszPath)
{
  if (m_bRaw) return;
  const DWORD dwClaimed = m_file.GetClaimedDataSize(), dwThere = m_file.Header().m_dwDataSize;
  const unsigned nFrameBytes = m_file.Header().m_nBlockAlign;
  // The first matching case gives the message. With 1000 bytes claimed and 400 there, the data is
  // cut short; with 3 claimed and 3 there in a file of 4-byte frames, only part of a frame exists.
  // For uncounted data, 1000 claimed and 5000 there report 4000; the std::min keeps that unsigned
  // difference from wrapping below zero.
  CString text;
  if (m_file.HasUncountedData())
    text.Format(LoadProgramString(IDS_WAVE_UNCOUNTED_DATA), lpszPath, (unsigned)dwClaimed,
                (unsigned)(dwThere - std::min(dwClaimed, dwThere)));
  else if (dwThere == 0 && dwClaimed != 0)
    text.Format(LoadProgramString(IDS_WAVE_NO_SOUND_DATA), lpszPath, (unsigned)dwClaimed);
  else if (dwClaimed > dwThere)
    text.Format(LoadProgramString(IDS_WAVE_DATA_CUT_SHORT), lpszPath, (unsigned)dwThere, (unsigned)dwClaimed);
  else if (dwThere > 0 && dwThere < nFrameBytes)
    text.Format(LoadProgramString(IDS_WAVE_PART_OF_A_FRAME), lpszPath, (unsigned)dwThere, nFrameBytes);
  if (!text.IsEmpty()) ErrorBox(text);
  // Said once: the header then counts the frames opened. A file the user may not write, or one
  // opened while the program ends (no box is seen), keeps its header.
  const DWORD dwAttributes = ::GetFileAttributesA(lpszPath);
  if (m_file.HasUncountedData() && dwAttributes != INVALID_FILE_ATTRIBUTES &&
      !(dwAttributes & FILE_ATTRIBUTE_READONLY) && !IsQuitPending()) {
    // A failed header write stays silent; the flag gets its former value back when the block ends.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    m_file.FlushHeader();
  }
}

void CWaveWnd::RefuseFormat(LPCSTR lpszPath)
{
  CString text;
  // The description is taken from m_file, so the message is built before the file is closed.
  text.Format(LoadProgramString(IDS_WAVE_FORMAT_NOT_SHOWN), lpszPath, (LPCSTR)m_file.DescribeFoundFormat());
  ErrorBox(text);
  m_file.Close();
  m_bOpened = FALSE;
}

CWaveWnd* CWaveWnd::OpenWindow(LPCSTR lpszPath, const CWaveHeader* pRawFormat, CWnd* pParent,
                               const RECT& rect)
{
  // A constructor cannot return failure, so IsOpened() tells whether the file was accepted. On
  // either failure the object is deleted here, and the caller gets only NULL.
  auto* pWnd = new CWaveWnd(lpszPath, pRawFormat);
  if (!pWnd->IsOpened()) {
    delete pWnd;
    return nullptr;
  }
  if (!pWnd->CreateChart(nullptr, 0, rect, pParent)) {
    delete pWnd;
    return nullptr;
  }
  pWnd->OnAfterOpen();
  return pWnd;
}

BOOL CWaveWnd::CreateChart(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent)
{
  {
    // Painted once, when made: the cursor line's moves on the way only mark the window.
    TemporaryChange<BOOL> deferred(m_bImmediateLineUpdate, FALSE);
    // The vertical bar scrolls the value range (the horizontal one is every chart's).
    if (!Create(nullptr, lpszCaption, dwStyle | WS_VSCROLL, rect, pParent)) return FALSE;
    UpdateFormat();
    ScrollToSample(0, 0);
    SetVerticalZoom(1);
    ApplyResolution(m_nResolution);
    CreateToggles();
    // Painting is switched on only after format, scroll position, zoom and resolution are set, so
    // that no half-prepared view is drawn.
    m_bPaintingOn = TRUE;
    // Called directly so that the dialogs and tool listeners take up the new window as the active
    // one.
    OnMDIActivate(TRUE, this, nullptr);
    UpdateTitle();
  }
  // The inner block has ended, so m_bImmediateLineUpdate has its former value again before this
  // one full paint.
  Invalidate();
  UpdateWindow();
  return TRUE;
}

void CWaveWnd::OnAfterOpen()
{
  if (!m_bFitOnFirstPaint) return;
  // Cleared before the fit, so that a later call does not undo a resolution the user has chosen
  // since.
  m_bFitOnFirstPaint = FALSE;
  OnFitToSize();
}

BOOL CWaveWnd::Is8Bit()
{
  return m_file.Header().m_wBitsPerSample == 8;
}

void CWaveWnd::UpdateFormat()
{
  if (!m_file.IsOk()) return;
  const CWaveHeader& header = m_file.Header();
  BOOL bStereo = header.m_nChannels == 2;
  // Mono and stereo files use different info bar templates, so a change of channel count destroys
  // the bar and makes a new one in the same place. With an unchanged count only the frame size and
  // rate below are refreshed.
  if (bStereo != m_bStereo) {
    m_bStereo = bStereo;
    m_nBytesPerFrame = header.m_nBlockAlign;
    CPoint topLeft(0, 0);
    if (m_pInfoBar && m_pInfoBar->m_hWnd) {
      CRect bar;
      m_pInfoBar->GetWindowRect(&bar);
      topLeft = bar.TopLeft();
      // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
      // client coordinates.
      ScreenToClient(&topLeft);
      m_pInfoBar->DestroyWindow();
    }
    m_pInfoBar = nullptr;
    CreateInfoBar();
    for (int i = 1; i <= 3; ++i) UpdateInfoField(i);
    if (m_pInfoBar && m_pInfoBar->m_hWnd)
      m_pInfoBar->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_hWnd) SetFocus();
    // The bar's channel buttons follow the active window's channels (a new file takes the format of
    // what is pasted into it).
    if (m_hWnd && (HWND)::SendMessageA(::GetParent(m_hWnd), WM_MDIGETACTIVE, 0, 0) == m_hWnd)
      GetChartHost().UpdateButtonBar(this);
  }
  // The block align, not a fixed 4 or 2: an 8-bit stereo file has 2 bytes per frame.
  m_nBytesPerFrame = header.m_nBlockAlign;
  m_nSampleRate = int(header.m_nSamplesPerSec);
}

void CWaveWnd::Reload()
{
  // Taken before the header is read again, since m_b8Bit still describes the old contents at this
  // point.
  BOOL bWas8Bit = m_b8Bit;
  m_file.AcceptRewrite();
  m_file.ReadHeader();
  UpdateFormat();
  const CWaveHeader& header = m_file.Header();
  m_b8Bit = header.m_wBitsPerSample == 8;
  // The value range is reset only when the sample size changed; otherwise the user's vertical zoom
  // and offset survive the reload.
  if (m_b8Bit != bWas8Bit) {
    if (m_b8Bit) {
      m_nLowest = m_nBottom = 0;
      m_nHighest = m_nTop = 255;
      m_nSpan = m_nFullSpan = 256;
    } else {
      m_nLowest = m_nBottom = -32768;
      m_nHighest = m_nTop = 32767;
      m_nSpan = m_nFullSpan = 65536;
    }
  }
  m_nBytesPerFrame = header.m_nBlockAlign;
  m_nSampleRate = int(header.m_nSamplesPerSec);
  // No view has this resolution, so the cached columns no longer match and are read anew, even if
  // position and width are unchanged.
  m_nCachedResolution = -1;
  m_bHasInfo = m_bRegistered = HasInfo();
  CChartWnd::Reload();
}

void CWaveWnd::UpdateOverview()
{
  CChartWnd::UpdateOverview();
  GetChartHost().SetOverviewMarkers(m_markerPos, int(m_numberedMarkers.size()), m_numberedMarkers.data(),
                                    m_nFrameFirst, m_nFrameLast);
}

int CWaveWnd::GetLength()
{
  // Gives 0 without an open file, and never a negative length.
  return m_file.IsOpened() ? std::max(0, m_file.GetLength()) : 0;
}

void CWaveWnd::ApplyColors()
{
  RenewBackgroundBrush();
  // A GDI pen is not freed when its handle is overwritten, so the old one is deleted first.
  if (s_hCursorPen) ::DeleteObject(s_hCursorPen);
  s_hCursorPen = ::CreatePen(PS_SOLID, 0, ChartColors[CHART_CURSOR]);
}

UINT CWaveWnd::GetInfoBarTemplate()
{
  return m_bStereo ? IDD_INFOBAR_STEREO : IDD_INFOBAR_MONO;
}

void CWaveWnd::UpdateInfoField(int nField)
{
  // Field 3, the sample values at the cursor, is filled here; the other fields are left to the
  // base class.
  if (nField != 3) {
    CChartWnd::UpdateInfoField(nField);
    return;
  }
  if (!m_pInfoBar) return;
  int nLeft, nRight;
  GetSamplesAtCursor(nLeft, nRight);
  CString text;
  text.Format("%d", nLeft);
  m_pInfoBar->SetField(106, text);
  if (m_bStereo) {
    text.Format("%d", nRight);
    m_pInfoBar->SetField(107, text);
  }
}

void CWaveWnd::GetSamplesAtCursor(int& nLeft, int& nRight)
{
  nLeft = nRight = 0;
  // Turns the cursor's x position into a column index: with a left margin of 50, a cursor at x =
  // 170 is in column 120. A cursor outside the visible columns leaves both values at 0.
  int c = SampleToPixel(m_nCursor) - m_nLeftMargin;
  // Only the chart's columns hold values of the view, and only in the frame size they were read in
  // (a file whose channels change keeps its old columns until it is drawn again).
  if (c < 0 || c >= std::min(m_nCacheColumns, m_nClientWidth - m_nLeftMargin)) return;
  if ((size_t(c) + 1) * size_t(m_nBytesPerFrame) > m_min.size()) return;
  // Column 120 of a 16-bit stereo file starts at byte 120 * 4 = 480. The value is the column's
  // minimum, so at a resolution above 1 it need not be the sample exactly at the cursor.
  const BYTE* p = m_min.data() + size_t(c) * m_nBytesPerFrame;
  // A column not read yet is read for this alone.
  std::vector<BYTE> column;
  if (m_nPending && m_pending[size_t(c)]) {
    // Room for two frames: the column's minimum and then its maximum.
    column.assign(size_t(m_nBytesPerFrame) * 2, 0);
    // The column's first frame: with a cache starting at frame 10000 and 100 frames per column,
    // column 120 begins at 10000 + 12000 = 22000. The product is formed in 64 bits, as a long file
    // at a coarse resolution could exceed an int on the way.
    ReadColumns(int(m_nCachedFirst + LONGLONG(c) * m_nCachedResolution), 1, m_nCachedResolution,
                column.data(), column.data() + m_nBytesPerFrame, FALSE, nullptr, 0);
    p = column.data();
  }
  if (m_b8Bit) {
    nLeft = p[0];
    nRight = m_bStereo ? p[1] : nLeft;
  } else {
    short s[2] = {0, 0};
    // Copied rather than cast, because p points into a plain byte array. A mono column has only 2
    // bytes to take, and the right value then repeats the left.
    std::memcpy(s, p, m_bStereo ? 4 : 2);
    nLeft = s[0];
    nRight = m_bStereo ? s[1] : nLeft;
  }
}

void CWaveWnd::GetSamplesAt(int nFrame, int& nLeft, int& nRight)
{
  short mn[2] = {0, 0}, mx[2] = {0, 0};
  nLeft = nRight = 0;
  // A single column of a single frame has equal minimum and maximum, so the minimum alone is used.
  // When the read fails both values stay 0.
  if (m_file.ReadEnvelope(nFrame, 1, 1, mn, mx, FALSE) != 1) return;
  nLeft = mn[0];
  // Mono gives 0 on the right here, whereas GetSamplesAtCursor repeats the left value.
  nRight = m_bStereo ? mn[1] : 0;
}

int CWaveWnd::GetVisibleRange(int& nFirst, int& nLast)
{
  int nLength = GetLength();
  nFirst = m_nFirstVisible;
  // With a client width of 850, a margin of 50 and 100 frames per pixel, the view reaches 798 *
  // 100 = 79800 frames past the first. The 64-bit sum is cut to the file's last frame before it is
  // narrowed. The return value is that last frame's index, -1 for an empty file.
  LONGLONG last = LONGLONG(nFirst) + LONGLONG(m_nClientWidth - m_nLeftMargin - 2) * m_nResolution;
  nLast = int(std::min<LONGLONG>(last, nLength - 1));
  return nLength - 1;
}

int CWaveWnd::SetCursor(int nSample, BOOL bRedraw, BOOL bEnsureVisible, BOOL bSnap)
{
  m_nLastLocalStart = -1;
  int nOld = CChartWnd::SetCursor(nSample, bRedraw, bEnsureVisible, bSnap);
  // The followers are told m_nCursor and not nSample, because the base class decides where the
  // cursor really lands. They are told after the move, so that they find the window in its new
  // state.
  NotifyMarkersDlg(this, m_nCursor);
  CSetFrameDlg::NotifyCursorMoved(this, m_nCursor);
  NotifyWaveCursorMoved(this, m_nCursor);
  return nOld;
}

void CWaveWnd::UpdateTitle()
{
  // Worked out again because a copy or rename may have changed the path since the file was opened.
  m_bRaw = m_strPath.Right(3).CompareNoCase("RAW") == 0;
  CString name = m_strPath;
  if (!GetChartHost().ShowFullPath()) {
    // The later of the two kinds of separator counts, so C:\work/take.wav gives take.wav. Without
    // a separator n is -1 and the name stays whole.
    int n = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (n >= 0) name = name.Mid(n + 1);
  }
  CString suffix;
  if (m_bStereo && m_nChannelView == 1) suffix = LoadProgramString(IDS_TITLE_RIGHT);
  if (m_bStereo && m_nChannelView == 2) suffix = LoadProgramString(IDS_TITLE_LEFT);
  // The source mark wins in the caption when both marks are set.
  UINT nFormat = m_bSource ? IDS_TITLE_SOURCE : m_bDestination ? IDS_TITLE_DESTINATION : IDS_TITLE_PLAIN;
  CString title;
  title.Format(LoadProgramString(nFormat), (LPCSTR)name, (LPCSTR)suffix);
  if (m_hWnd) SetWindowText(title);
}

void CWaveWnd::GetDetName(CString& name)
{
  // C:\work\take.wav becomes C:\work\take.DET. A path shorter than three characters gives an empty
  // name, which FindDetectionWnd treats as no companion.
  name = m_strPath.GetLength() >= 3 ? m_strPath.Left(m_strPath.GetLength() - 3) + "DET" : CString();
}

CChartWnd* CWaveWnd::FindDetectionWnd()
{
  CString name;
  GetDetName(name);
  CChartWnd* pChart = name.IsEmpty() ? nullptr : GetChartHost().FindChartByPath(name);
  // A window whose own path ends in DET could find itself, and it must not count as its own
  // companion.
  return pChart != this ? pChart : nullptr;
}

void CWaveWnd::ShowChannelViewInDetectionWnd()
{
  // FALSE keeps the companion from passing the change on again.
  if (CChartWnd* pDet = FindDetectionWnd()) pDet->SetChannelView(GetChannelView(), FALSE);
}

void CWaveWnd::SetChannelView(int nView, BOOL bPropagate)
{
  // Values outside 0 to 2 fall back to both channels.
  if (nView < 0 || nView > 2) nView = 0;
  m_nChannelView = nView;
  if (m_hWnd) {
    Invalidate();
    UpdateTitle();
  }
  if (bPropagate) ShowChannelViewInDetectionWnd();
  // GetChannelView() reports 0 for a mono file whatever was stored, so the tools never see a
  // single-channel view of a mono window.
  NotifyWaveChannelViewChanged(this, GetChannelView());
}

void CWaveWnd::ToggleRightChannelView()
{
  CChartWnd::ToggleRightChannelView();
  ShowChannelViewInDetectionWnd();
}

void CWaveWnd::ToggleLeftChannelView()
{
  CChartWnd::ToggleLeftChannelView();
  ShowChannelViewInDetectionWnd();
}

void CWaveWnd::OnSizeChart(UINT nType, int cx, int cy)
{
  // A minimised window is neither source nor destination.
  if (nType == SIZE_MINIMIZED) {
    if (m_bSource) SetSource(FALSE);
    if (m_bDestination) SetDestination(FALSE);
  } else if (nType == SIZE_RESTORED || nType == SIZE_MAXIMIZED) {
    CreateToggles();
  }
  CChartWnd::OnSizeChart(nType, cx, cy);
}

int CWaveWnd::GetMinTrackHeight()
{
  // Caption, both frame edges, the scroll bar and the bottom margin, plus 30 pixels that remain
  // for the waveform.
  return ::GetSystemMetrics(SM_CYCAPTION) + 2 * ::GetSystemMetrics(SM_CYFRAME) +
         ::GetSystemMetrics(SM_CYHSCROLL) + m_nBottomMargin + 30;
}

void CWaveWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
  CChartWnd::OnGetMinMaxInfo(lpMMI);
  // For the width the larger of the base class's limit and this one holds; the height limit is
  // replaced outright.
  lpMMI->ptMinTrackSize.x = std::max<LONG>(lpMMI->ptMinTrackSize.x, m_nLeftMargin + 100);
  lpMMI->ptMinTrackSize.y = GetMinTrackHeight();
}

// ---------------------------------------------------------------- menus and activation

namespace {
// UpdateMenuChecks clears the marks of this list, UpdateMenu those of the longer one below. A
// command missing from a list would keep an old check mark when another becomes the last one
// played.
const UINT kWavePlayCommands[] = {ID_PLAY_ALL, ID_PLAY_WINDOW, ID_PLAY_BLOCK, ID_PLAY_FROM_CURSOR,
                                  ID_PLAY_LOCAL};
const UINT kWindowPlayCommands[] = {ID_PLAY_ALL,         ID_PLAY_WINDOW,         ID_PLAY_BLOCK,
                                    ID_PLAY_FROM_CURSOR, ID_PLAY_LOCAL,          ID_PLAY_PASTE_BUFFER,
                                    ID_PLAY_NEXT_LOCAL,  ID_PLAY_PREVIOUS_LOCAL, ID_PLAY_MIX};
const UINT kWavePasteCommands[] = {ID_CHART_SAVE_PASTE, ID_CHART_PASTE_INSERT, ID_CHART_PASTE_OVER,
                                   ID_CHART_PASTE_FILL, ID_PLAY_PASTE_BUFFER};
}  // namespace

HMENU CWaveWnd::GetSharedMenu()
{
  CChartHost& host = GetChartHost();
  return host.IsFullSync() && host.HasDetectionWindows() ? s_hMenuSync : s_hMenu;
}

void CWaveWnd::UpdateMenuChecks(CMenu* pMenu)
{
  if (!pMenu || !pMenu->m_hMenu) return;
  // All the marks go first, so that at most one of these commands is left checked.
  for (UINT id : kWavePlayCommands) pMenu->CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
  pMenu->CheckMenuItem(UINT(m_nLastPlayCommand), MF_BYCOMMAND | MF_CHECKED);
  BOOL bEmpty = GetChartHost().IsPasteBufferEmpty();
  for (UINT id : kWavePasteCommands)
    pMenu->EnableMenuItem(id, MF_BYCOMMAND | (bEmpty ? MF_GRAYED : MF_ENABLED));
  pMenu->EnableMenuItem(ID_FILE_REGISTER, MF_BYCOMMAND | (m_bRegistered ? MF_GRAYED : MF_ENABLED));
}

void CWaveWnd::UpdateMenu(CMenu* pMenu)
{
  CChartWnd::UpdateMenu(pMenu);
  if (!pMenu || !pMenu->m_hMenu) return;
  CChartHost& host = GetChartHost();
  BOOL bEmpty = host.IsPasteBufferEmpty();
  for (UINT id : kWavePasteCommands)
    pMenu->EnableMenuItem(id, MF_BYCOMMAND | (bEmpty ? MF_GRAYED : MF_ENABLED));
  pMenu->EnableMenuItem(ID_BINARY_FIND_BITS,
                        MF_BYCOMMAND | (host.HasDetectionWindows() ? MF_ENABLED : MF_GRAYED));
  pMenu->EnableMenuItem(ID_FILE_REGISTER, MF_BYCOMMAND | (m_bRegistered ? MF_GRAYED : MF_ENABLED));
  // The two marker commands depend on the same dialog, so both are grayed while it is open.
  UINT nMarkersState = CMarkersDlg::GetOpen() ? MF_GRAYED : MF_ENABLED;
  pMenu->EnableMenuItem(ID_SET_REMOVE_MARKERS, MF_BYCOMMAND | nMarkersState);
  pMenu->EnableMenuItem(ID_SET_REMOVE_CLICK_MARKERS, MF_BYCOMMAND | nMarkersState);
  pMenu->EnableMenuItem(ID_SET_REMOVE_FRAME,
                        MF_BYCOMMAND | (CSetFrameDlg::GetOpen() ? MF_GRAYED : MF_ENABLED));
  for (UINT id : kWindowPlayCommands) pMenu->CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
  pMenu->CheckMenuItem(UINT(m_nLastPlayCommand), MF_BYCOMMAND | MF_CHECKED);
}

void CWaveWnd::OnUpdatePlayPasteBuffer(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(!GetChartHost().IsPasteBufferEmpty());
}

void CWaveWnd::OnUpdatePasteFill(CCmdUI* pCmdUI)
{
  // Fill also needs a marked block, the range that is to be filled.
  pCmdUI->Enable(HasBlock() && !GetChartHost().IsPasteBufferEmpty());
}

void CWaveWnd::OnUpdateSetFrame(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(!CSetFrameDlg::GetOpen());
}

void CWaveWnd::OnUpdateFindBits(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetChartHost().HasDetectionWindows());
}

CMenu* CWaveWnd::GetContextMenu(CMenu** ppOwner)
{
  *ppOwner = nullptr;
  // The popup returned is part of the menu handed out in ppOwner. The caller must keep that menu
  // while the popup is in use and then delete it, even when the result is NULL because the
  // resource has no first submenu.
  auto* pMenu = new CMenu;
  if (!pMenu->LoadMenu("MENU_FLOATINGWAVE")) {
    delete pMenu;
    return nullptr;
  }
  *ppOwner = pMenu;
  CMenu* pPopup = pMenu->GetSubMenu(0);
  if (!pPopup) return nullptr;
  pPopup->CheckMenuItem(ID_CHART_INFO, MF_BYCOMMAND | (m_bInfoBarShown ? MF_CHECKED : MF_UNCHECKED));
  CChartHost& host = GetChartHost();
  int n = host.GetRecentCommandCount();
  if (n > 0) pPopup->AppendMenu(MF_SEPARATOR);
  // Appended from the highest index down, so the command with index 0 ends up at the bottom.
  for (int i = n - 1; i >= 0; --i) {
    UINT nID = 0;
    CString text;
    host.GetRecentCommand(i, nID, text);
    pPopup->AppendMenu(MF_STRING, nID, text);
  }
  return pPopup;
}

void CWaveWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
  // Under Full synchronisation the window being activated takes over the shared last play command;
  // otherwise each window keeps its own.
  if (bActivate && GetChartHost().IsFullSync()) m_nLastPlayCommand = s_nLastPlayCommand;
  CChartWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
  // The markers dialog follows the active wave window; another kind of window leaves it serving none.
  if (bActivate)
    AttachMarkersDlg(this);
  else if (CMarkersDlg* pDlg = CMarkersDlg::GetOpen())
    if (pDlg->GetTarget() == this) AttachMarkersDlg(nullptr);
  CSetFrameDlg::NotifyActivated(bActivate ? this : nullptr);
  if (bActivate) {
    NotifyWaveActivated(this);
    if (!m_bSkipToolCursorOnActivate) NotifyWaveCursorMoved(this, m_nCursor);
    // Cleared on every activation, so a request to skip the cursor report holds for one activation
    // only.
    m_bSkipToolCursorOnActivate = FALSE;
    NotifyWaveViewChanged(this);
  } else if (!pActivateWnd || !pActivateWnd->IsKindOf(RUNTIME_CLASS(CWaveWnd))) {
    // Sent only when no wave window takes over. If another one does, its own activation names it,
    // and a NULL in between would make the tools drop their window for a moment.
    NotifyWaveActivated(nullptr);
  }
}

int CWaveWnd::ApplyResolution(int nResolution)
{
  int nOld = CChartWnd::ApplyResolution(nResolution);
  // Sent after the base class has applied the resolution, so that listeners asking the window read
  // the new view.
  NotifyWaveViewChanged(this);
  return nOld;
}

void CWaveWnd::OnSetRemoveFrame()
{
  CSetFrameDlg::Open(this);
}
