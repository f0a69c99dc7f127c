/*
 * Shows a file holding one flag byte per sample as rows of ticks, one row per visible bit, with an
 * edit box left of each row and an indicator box right of it. ScrollToSample settles the first
 * sample in view and has ReadColumns fold the samples into m_columns, one byte per pixel column;
 * DrawChart and ShowBitsAtCursor then work from that buffer. m_nVisibleMask decides the rows, so a
 * change of mask is followed by RebuildRows and, once the boxes exist, LayoutBitBoxes. The three
 * m_nCached values describe what m_columns holds, and setting m_nCachedResolution to -1 forces a
 * full read.
 */
#include "windows/BinaryWnd.h"

#include "core/WaveFile.h"
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Menu.h"
#include "platform/gdi/Gdi.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "ui/SharedFonts.h"
#include "windows/ChartHost.h"
#include "windows/ChartInfoDlg.h"
#include "windows/FindBitsDlg.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"
#include "platform/gdi/SelectedObjects.h"

#include <cmath>
#include <cstring>

IMPLEMENT_DYNAMIC(CBinaryWnd, CChartWnd)

CString CBinaryWnd::s_strClassName = "EMPTY";
// Both menus are shared by the windows of this class: InitView loads a menu when it finds its
// handle still null.
HMENU CBinaryWnd::s_hMenu = nullptr;
HMENU CBinaryWnd::s_hMenuSync = nullptr;

// The three block commands share one update handler and the four paste commands another; paste
// fill, which has a condition of its own, is told apart by its id inside OnUpdatePaste.
BEGIN_MESSAGE_MAP(CBinaryWnd, CChartWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_GETMINMAXINFO()
ON_WM_MDIACTIVATE()
ON_WM_DESTROY()
ON_COMMAND(ID_BINARY_FIND_BITS, OnFindBits)
ON_COMMAND(ID_BINARY_SET_IN_BLOCK, OnSetBitsInBlock)
ON_COMMAND(ID_BINARY_CLEAR_IN_BLOCK, OnClearBitsInBlock)
ON_COMMAND(ID_BINARY_TOGGLE_IN_BLOCK, OnToggleBitsInBlock)
ON_COMMAND(ID_BINARY_SELECT_MODIFIED, OnSelectModifiedArea)
ON_COMMAND(ID_BINARY_SET_MODE, OnSetMode)
ON_COMMAND(ID_BINARY_CLEAR_MODE, OnClearMode)
ON_COMMAND(ID_BINARY_NORMAL_MODE, OnNormalMode)
ON_COMMAND(ID_BINARY_VISIBLE_BITS, OnVisibleBits)
ON_COMMAND(ID_CHART_CUT, OnEditCut)
ON_COMMAND(ID_CHART_PASTE_OVER, OnEditPasteOver)
ON_COMMAND(ID_CHART_PASTE_INSERT, OnEditPasteInsert)
ON_COMMAND(ID_CHART_PASTE_FILL, OnEditPasteFill)
ON_COMMAND(ID_CHART_SAVE_PASTE, OnSavePasteBuffer)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_RENAME, OnFileRename)
ON_COMMAND(ID_FILE_CREATE_UNDO, OnCreateUndoFile)
ON_COMMAND(ID_FILE_OPEN_UNDO, OnOpenUndoFile)
ON_COMMAND(ID_VIEW_RIGHT_CHANNEL, OnViewRightChannel)
ON_COMMAND(ID_VIEW_LEFT_CHANNEL, OnViewLeftChannel)
ON_UPDATE_COMMAND_UI(ID_BINARY_SET_IN_BLOCK, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_BINARY_CLEAR_IN_BLOCK, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_BINARY_TOGGLE_IN_BLOCK, OnUpdateNeedsBlock)
ON_UPDATE_COMMAND_UI(ID_CHART_SAVE_PASTE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_INSERT, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_OVER, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_CHART_PASTE_FILL, OnUpdatePaste)
END_MESSAGE_MAP()

namespace {
// Indexed by bit number, which is also what m_rows holds. With mask 6 the rows are {1, 2}, so row
// 0 stands for bit 1 and tests the value 2.
const int kBitValues[8] = {1, 2, 4, 8, 16, 32, 64, 128};

// Width of the strip kept free at the right for the indicator boxes. Sizing, drawing and box
// layout all take it from here, so they agree on where the chart ends.
int ScrollBarWidth()
{
  return ::GetSystemMetrics(SM_CXVSCROLL);
}
}  // namespace

// InitView has to run first: it sets the mask to 6, and Open may then widen it to 30 for a stereo
// companion.
CBinaryWnd::CBinaryWnd(LPCSTR lpszPath)
{
  InitView();
  Open(lpszPath);
}

// OnDestroy takes down the boxes but leaves m_file alone, so the file is closed with the object.
CBinaryWnd::~CBinaryWnd()
{
  if (m_file.IsOpened()) m_file.Close();
}

void CBinaryWnd::InitView()
{
  m_chKind = 'B';
  // No real resolution equals -1, so the first ScrollToSample finds nothing to reuse and reads all
  // its columns.
  m_nCachedFirst = m_nCachedResolution = m_nCachedWidth = -1;
  m_nResolution = 1;
  m_nFirstVisible = 0;
  m_nVisibleMask = 6;
  RebuildRows();
  m_nCursorFlags = 0;
  ShowZeroLine(FALSE);
  ShowLeftAxis(FALSE);
  ShowRangeLabels(TRUE, FALSE);
  SetGrid(100, 1);
  ShowGridLabels(TRUE, FALSE);
  if (!s_hMenu) s_hMenu = ::LoadMenuA(OrvaGetInstanceHandle(), "MENU_BINARY");
  if (!s_hMenuSync) s_hMenuSync = ::LoadMenuA(OrvaGetInstanceHandle(), "MENU_BINARYSYNCHRONIZED");
}

// Swaps the last three characters, so "take.DET" gives "take.WAV". A path shorter than three
// characters gives an empty string, which the callers take as no companion.
CString CBinaryWnd::GetCompanionPath() const
{
  return m_strPath.GetLength() >= 3 ? m_strPath.Left(m_strPath.GetLength() - 3) + "WAV" : CString();
}

CString CBinaryWnd::FindCompanionFile() const
{
  CString path = GetCompanionPath();
  if (path.IsEmpty() || FileExists(path)) return path;
  // The name's case may differ from the detection file's ("take.DET" beside "take.wav").
  std::string found;
  return OrvaFindCompanionFile(path, found) ? CString(found.c_str()) : CString();
}

// Null covers three cases: no companion file, no open chart for it, or a chart that is not a wave
// window.
CWaveWnd* CBinaryWnd::FindCompanionWnd()
{
  CString path = FindCompanionFile();
  if (path.IsEmpty()) return nullptr;
  return dynamic_cast<CWaveWnd*>(GetChartHost().FindChartByPath(path));
}

// Changes bStereo and nRate just where the header holds a usable value, so the caller must preset
// both. TRUE means the companion could be opened, not that either value was changed.
BOOL CBinaryWnd::ReadCompanion(BOOL& bStereo, int& nRate)
{
  const CString path = FindCompanionFile();
  if (path.IsEmpty() || !FileExists(path)) return FALSE;
  CWaveFile wave;
  BOOL bOk;
  {
    // The inner braces limit the silence to this one open: a companion that can't be read is no
    // error for the detection window.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    bOk = wave.Open(path, DISKFILE_MODE_READ);
  }
  if (!bOk) {
    if (wave.IsOpened()) wave.Close();
    return FALSE;
  }
  const CWaveHeader& header = wave.Header();
  if (header.m_nChannels == 1 || header.m_nChannels == 2) bStereo = header.m_nChannels == 2;
  if (header.m_nSamplesPerSec > 0) nRate = int(header.m_nSamplesPerSec);
  wave.Close();
  return TRUE;
}

// An unfinished edit is settled before the file is opened, and a failure of either step sets
// m_bOpened to FALSE and leaves the window without a file. The companion is read last, since it
// can replace the mono defaults set just before.
void CBinaryWnd::Open(LPCSTR lpszPath)
{
  m_strPath = lpszPath;
  std::fill(m_columns.begin(), m_columns.end(), 0);
  m_file.SetParking(TRUE);
  if (!SettleUnfinishedEdit(lpszPath) || !m_file.Open(lpszPath, DISKFILE_MODE_READWRITE)) {
    if (m_file.IsOpened()) m_file.Close();
    m_bOpened = FALSE;
    return;
  }
  m_file.SetEditMark(TRUE);
  m_bStereo = FALSE;
  m_nChannelView = 0;
  BOOL bStereo = FALSE;
  // m_nSampleRate is passed directly, so a mono companion sets the rate too. The local bStereo
  // starts FALSE, which keeps the two-row mask 6 when the header gives no usable channel count.
  if (ReadCompanion(bStereo, m_nSampleRate) && bStereo) {
    m_bStereo = TRUE;
    m_nVisibleMask = 30;
    RebuildRows();
  }
}

void CBinaryWnd::ReopenFile(LPCSTR lpszPath)
{
  m_file.SetParking(TRUE);
  m_file.Open(lpszPath, DISKFILE_MODE_READWRITE);
}

// The boxes need a window handle, so they come after Create; ScrollToSample then fills the columns
// before painting is turned on.
BOOL CBinaryWnd::CreateChart(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParent)
{
  BOOL bResult = Create(nullptr, lpszCaption, dwStyle, rect, pParent);
  if (bResult) {
    HCURSOR hOld = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // After LoadBinaryState this mask holds the saved ticks: the boxes did not exist when the
    // record was read, so the ticks waited here.
    CreateBoxes(m_nLoadedEditMask);
    ScrollToSample(0, 0);
    ApplyResolution(m_nResolution);
    if (hOld) ::SetCursor(hOld);
    OnMDIActivate(TRUE, this, nullptr);
    UpdateTitle();
  }
  m_bPaintingOn = TRUE;
  if (m_hWnd) {
    Invalidate();
    UpdateWindow();
  }
  return bResult;
}

void CBinaryWnd::OnDestroy()
{
  // The find bar drops this window as its target before anything is taken down. The boxes go while
  // their parent still has its handle.
  CFindBitsDlg::ForgetTarget(this);
  DestroyBoxes();
  CChartWnd::OnDestroy();
}

// ---------------------------------------------------------------- rows and boxes

void CBinaryWnd::RebuildRows()
{
  // Rows come out in ascending bit order: mask 30 gives {1, 2, 3, 4}. Layout and drawing both use
  // a bit's index here as its row, the highest bit being at the bottom.
  m_rows.clear();
  for (int bit = 0; bit < 8; ++bit)
    if (m_nVisibleMask & kBitValues[bit]) m_rows.push_back(bit);
}

// An empty mask is ignored, so this call can't leave the window without rows.
void CBinaryWnd::SetVisibleBits(int nMask)
{
  nMask &= 0xFF;
  if (!nMask) return;
  m_nVisibleMask = nMask;
  RebuildRows();
  // The remembered flags and the indicators must be cleared together. ShowBitsAtCursor switches
  // just the bits that differ from m_nCursorFlags, so a stale value would leave a newly shown
  // row's indicator wrong.
  m_nCursorFlags = 0;
  for (auto& box : m_indicators)
    if (box && box->m_hWnd) box->SetCheck(0);
  ShowBitsAtCursor();
  LayoutBitBoxes();
  if (m_hWnd) Invalidate();
}

// Goes through m_rows, so a box still ticked in a hidden row does not count. 0 means nothing is
// chosen: FindBits then looks for any visible bit, while SetBitMode refuses.
int CBinaryWnd::GetChosenBits()
{
  int chosen = 0;
  for (int bit : m_rows)
    if (m_editBoxes[bit] && m_editBoxes[bit]->GetCheck()) chosen |= kBitValues[bit];
  return chosen;
}

void CBinaryWnd::SetEditBit(int nBit, BOOL bOn)
{
  if (nBit >= 0 && nBit < 8 && m_editBoxes[nBit]) m_editBoxes[nBit]->SetCheck(bOn ? 1 : 0);
}

// Does nothing without a window or when the boxes exist, so both CreateChart and OnStateLoaded may
// call it. The 4 by 4 rectangle is a placeholder until LayoutBitBoxes places the boxes.
void CBinaryWnd::CreateBoxes(int nEditMask)
{
  if (m_bBoxesCreated || !m_hWnd) return;
  RECT place{0, 0, 4, 4};
  for (int bit = 0; bit < 8; ++bit) {
    m_editBoxes[bit] = std::make_unique<CMyCheckBox>();
    m_editBoxes[bit]->Create(this, &place, RGB(192, 192, 192), RGB(255, 255, 255), IDC_BINARY_EDIT_BIT + bit,
                             (nEditMask & kBitValues[bit]) ? 1 : 0);
    m_indicators[bit] = std::make_unique<CMyCheckBox>();
    m_indicators[bit]->Create(this, &place, RGB(64, 255, 64), RGB(255, 255, 0), IDC_BINARY_INDICATOR + bit,
                              0);
    // Indicators are output: ShowBitsAtCursor sets them, and the user can't toggle them.
    m_indicators[bit]->EnableToggle(FALSE);
  }
  m_bBoxesCreated = TRUE;
  m_nCursorFlags = 0;
  LayoutBitBoxes();
}

void CBinaryWnd::DestroyBoxes()
{
  if (!m_bBoxesCreated) return;
  for (int bit = 0; bit < 8; ++bit) {
    if (m_editBoxes[bit] && m_editBoxes[bit]->m_hWnd) m_editBoxes[bit]->DestroyWindow();
    if (m_indicators[bit] && m_indicators[bit]->m_hWnd) m_indicators[bit]->DestroyWindow();
    m_editBoxes[bit].reset();
    m_indicators[bit].reset();
  }
  m_bBoxesCreated = FALSE;
}

// Needs current rows, so RebuildRows comes first. m_nClientWidth must already exclude the
// right-hand strip, because the indicators are placed just beyond it.
void CBinaryWnd::LayoutBitBoxes()
{
  if (!m_bBoxesCreated || !m_hWnd || m_rows.empty()) return;
  const int n = int(m_rows.size());
  const int available = m_nClientHeight - m_nBottomMargin;
  const int y0 = available - 5;
  // Row height, which must match the one in DrawChart so that boxes and ticks line up. With
  // available 210 and 4 rows, s is 50 and y0 is 205; row 3 is centred at 180 and row 0 at 30, with
  // boxes 16 high.
  const int s = std::max(1, (available - 10) / n);
  const int h = s > 17 ? 16 : std::max(1, s - 2);
  const int sbw = ScrollBarWidth();
  for (int bit = 0; bit < 8; ++bit) {
    auto it = std::find(m_rows.begin(), m_rows.end(), bit);
    BOOL bShown = it != m_rows.end();
    if (bShown) {
      int j = int(it - m_rows.begin());
      int yc = y0 - (n - 1 - j) * s - s / 2;
      RECT edit{3, yc - h / 2, std::max(4, int(m_nLeftMargin) - 10), yc + h / 2};
      RECT ind{m_nClientWidth + 2, yc - h / 2, m_nClientWidth + sbw - 3, yc + h / 2};
      m_editBoxes[bit]->SetRect(&edit);
      m_editBoxes[bit]->MoveWindow(&edit, FALSE);
      m_indicators[bit]->SetRect(&ind);
      m_indicators[bit]->MoveWindow(&ind, FALSE);
    }
    m_editBoxes[bit]->ShowWindow(bShown ? SW_SHOWNA : SW_HIDE);
    m_indicators[bit]->ShowWindow(bShown ? SW_SHOWNA : SW_HIDE);
  }
  // The boxes were moved without repainting, so both strips are invalidated to erase their old
  // positions.
  CRect left(1, 1, m_nLeftMargin, m_nClientHeight - 1);
  CRect right(m_nClientWidth + 1, 1, m_nClientWidth + sbw - 1, m_nClientHeight - 1);
  InvalidateRect(&left, TRUE);
  InvalidateRect(&right, TRUE);
  UpdateWindow();
}

// Reads the cursor's column, not its single sample: at resolution 10 an indicator lights when any
// of the column's ten samples has the bit. With the cursor outside the buffer the indicators keep
// their last state.
void CBinaryWnd::ShowBitsAtCursor()
{
  if (!m_bBoxesCreated) return;
  int c = SampleToPixel(m_nCursor) - m_nLeftMargin;
  if (c < 0 || c >= int(m_columns.size())) return;
  BYTE flags = m_columns[size_t(c)];
  if (flags == m_nCursorFlags) return;
  for (int bit : m_rows)
    if ((flags ^ m_nCursorFlags) & kBitValues[bit])
      m_indicators[bit]->SetCheck((flags & kBitValues[bit]) ? 1 : 0);
  m_nCursorFlags = flags;
}

int CBinaryWnd::GetColumnFlags(int nColumn) const
{
  return nColumn >= 0 && nColumn < int(m_columns.size()) ? m_columns[size_t(nColumn)] : 0;
}

// ---------------------------------------------------------------- columns

int CBinaryWnd::GetLength()
{
  // A file that isn't open counts as length 0, so callers can calculate with the result without
  // checking.
  return m_file.IsOpened() ? std::max(0, m_file.GetLength()) : 0;
}

// The buffer spans the whole client width, a little more than the columns drawn right of the left
// margin. A new size clears the flags, so the cache is declared invalid as well.
void CBinaryWnd::EnsureColumnBuffer()
{
  size_t columns = size_t(std::max(0, m_nClientWidth));
  if (m_columns.size() != columns) {
    m_columns.assign(columns, 0);
    m_nCachedResolution = -1;
  }
}

// A column is the OR of its nResolution samples, so a single flagged sample stays visible at any
// zoom: samples 0, 2, 0, 4 at resolution 4 give 6. The destination is zeroed first, so a failed
// seek or short read leaves empty columns.
void CBinaryWnd::ReadColumns(int nFirstSample, int nCount, int nResolution, BYTE* pDest)
{
  if (nCount <= 0) return;
  std::memset(pDest, 0, size_t(nCount));
  if (m_file.Seek(nFirstSample, FILE_BEGIN) < 0) return;
  m_nColumnsRead += nCount;
  if (nResolution <= 1) {
    m_file.Read(pDest, nCount);
    return;
  }
  // Blocks of at most 49152 flags; a column longer than a block is folded over several.
  const int kBlock = 49152;
  // At resolution 100 a block holds up to 491 whole columns, 49100 flags. At 60000 the division
  // gives 0, which is raised to 1, and the buffer stays at 49152, so a column needs more than one
  // read.
  const int nChunk = std::max(1, std::min(nCount, kBlock / nResolution));
  const size_t bufferSize = size_t(std::min<LONGLONG>(kBlock, LONGLONG(nChunk) * nResolution));
  std::vector<BYTE> buffer(std::max<size_t>(1, bufferSize));
  const LONGLONG total = LONGLONG(nCount) * nResolution;
  LONGLONG done = 0;
  int c = 0, left = nResolution;
  BYTE acc = 0;
  while (c < nCount && done < total) {
    int want = int(std::min<LONGLONG>(LONGLONG(buffer.size()), total - done));
    int got = m_file.Read(buffer.data(), want);
    if (got <= 0) break;
    // acc and left outlive the read: a column cut off by the end of the buffer goes on with the
    // next block.
    for (int i = 0; i < got;) {
      int n = std::min(left, got - i);
      for (int k = 0; k < n; ++k) acc |= buffer[size_t(i + k)];
      i += n;
      left -= n;
      if (left == 0) {
        pDest[c++] = acc;
        acc = 0;
        left = nResolution;
      }
    }
    done += got;
    if (got < want) break;
  }
  // Keeps the column the end of the file cut short. If left still equals nResolution, no sample of
  // column c has been read and it stays 0.
  if (c < nCount && left < nResolution) pDest[c] = acc;
}

// nMode 1 moves by nSample from the current position, 2 counts nSample back from the end, and
// other values take it as the position itself. The rest brings m_columns up to date, reading as
// few columns as it can.
void CBinaryWnd::ScrollToSample(int nSample, int nMode)
{
  const int columns = m_nClientWidth - m_nLeftMargin;
  HCURSOR hOld = (m_nResolution > 25 && m_hWnd) ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  const int nLength = GetLength();
  LONGLONG first = nMode == 1   ? LONGLONG(m_nFirstVisible) + nSample
                   : nMode == 2 ? LONGLONG(nLength) - nSample
                                : nSample;
  // Lets the view run at most 20 columns past the end: length 10000, resolution 10 and 520 columns
  // give 5000 as the last start. A file shorter than the view gives a negative value, which the
  // next line turns into 0.
  first = std::min<LONGLONG>(first, LONGLONG(nLength) - LONGLONG(columns - 20) * m_nResolution);
  m_nFirstVisible = int(std::max<LONGLONG>(0, std::min<LONGLONG>(first, INT_MAX)));
  // A minimised window just notes its position. The cached values are left alone because they
  // still describe the buffer, so the next call after restoring compares correctly.
  if (m_hWnd && IsIconic()) {
    if (hOld) ::SetCursor(hOld);
    return;
  }
  EnsureColumnBuffer();
  if (columns > 0 && int(m_columns.size()) >= columns) {
    int from = 0, count = columns;
    // The cached columns are kept only when the view moved by whole columns: a shift of part of a
    // column would leave every kept column holding samples of its neighbour.
    const LONGLONG delta = LONGLONG(m_nFirstVisible) - m_nCachedFirst;
    if (m_nResolution == m_nCachedResolution && m_nClientWidth == m_nCachedWidth &&
        delta % m_nResolution == 0) {
      LONGLONG shift = delta / m_nResolution;
      // With 500 columns at resolution 10, moving from sample 1000 to 1050 is a shift of 5: 495
      // columns slide left and 5 are read from column 495 on. A shift of 0 reads nothing; one of
      // 500 or more reads everything.
      if (std::abs(shift) < columns) {
        int n = int(std::abs(shift));
        if (shift < 0) {
          std::memmove(m_columns.data() + n, m_columns.data(), size_t(columns - n));
          from = 0;
        } else {
          std::memmove(m_columns.data(), m_columns.data() + n, size_t(columns - n));
          from = columns - n;
        }
        count = n;
      }
    }
    // Columns at or past the end of the file are empty and not read.
    LONGLONG endColumn = (LONGLONG(nLength) - m_nFirstVisible + m_nResolution - 1) / m_nResolution;
    // The end column is rounded up so that a partly filled last column is still read: 1005 samples
    // from 0 at resolution 10 make 101 columns.
    int readable = int(std::max<LONGLONG>(0, std::min<LONGLONG>(columns, endColumn)));
    if (readable < columns) std::memset(m_columns.data() + readable, 0, size_t(columns - readable));
    // Zero or negative when the columns to fill lie past the end, which the memset above has
    // already cleared.
    int nRead = std::min(from + count, readable) - from;
    if (nRead > 0)
      ReadColumns(int(m_nFirstVisible + LONGLONG(from) * m_nResolution), nRead, m_nResolution,
                  m_columns.data() + from);
  }
  if (hOld) ::SetCursor(hOld);
  UpdateCursorLine();
  if (m_bSyncOn && !m_bSizing) GetChartHost().Synchronize(this, syncCursor);
  // Compares with the previous view, so the cached values may be updated only after this test.
  if ((m_nResolution != m_nCachedResolution || m_nFirstVisible != m_nCachedFirst) && m_bActive)
    UpdateOverview();
  if (m_nSamplesPerUnit > 0) SetHScrollPos(m_nFirstVisible / m_nSamplesPerUnit);
  m_nCachedResolution = m_nResolution;
  m_nCachedFirst = m_nFirstVisible;
  m_nCachedWidth = m_nClientWidth;
}

void CBinaryWnd::OnHScrollPosChanged()
{
  // Multiplied in 64 bits and capped, since position times unit can exceed an int. The relative
  // move by 0 then applies the limits of ScrollToSample and loads the columns.
  m_nFirstVisible = int(std::min<LONGLONG>(INT_MAX, LONGLONG(m_nHScrollPos) * m_nSamplesPerUnit));
  ScrollToSample(0, 1);
  UpdateCursorLine();
}

void CBinaryWnd::Reload()
{
  m_file.AcceptRewrite();
  m_file.RecheckHeader();
  // Preset with the current state, so an unreadable companion doesn't change the layout. The mask
  // goes back to its default just when the channel count really changed; otherwise the user's
  // choice of rows stays.
  BOOL bStereo = m_bStereo;
  ReadCompanion(bStereo, m_nSampleRate);
  if (bStereo != m_bStereo) {
    m_bStereo = bStereo;
    m_nChannelView = 0;
    m_nVisibleMask = bStereo ? 30 : 6;
    RebuildRows();
    LayoutBitBoxes();
    GetChartHost().CheckArrangement();
  }
  // Position and resolution may be the same as before while the flags in the file are new, so the
  // cached columns must not be reused.
  m_nCachedResolution = -1;
  CChartWnd::Reload();
  ShowBitsAtCursor();
}

// ---------------------------------------------------------------- drawing

void CBinaryWnd::DrawChart(CDC* pDC)
{
  // The strip of the indicator boxes is not part of the chart.
  m_nClientWidth = std::max(0, m_nClientWidth - ScrollBarWidth());
  EnsureColumnBuffer();
  // Computed in 64 bits and capped at INT_MAX, because a wide view at a coarse resolution can pass
  // the int range.
  SetDrawRange(m_nFirstVisible,
               int(std::min<LONGLONG>(
                 INT_MAX, m_nFirstVisible + LONGLONG(m_nClientWidth - m_nLeftMargin - 2) * m_nResolution)));
  CChartWnd::DrawChart(pDC);
  const int n = int(m_rows.size());
  if (n == 0) return;
  const int y0 = m_nClientHeight - m_nBottomMargin - 5;
  const int s = std::max(1, (y0 - 5) / n);
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, m_bPendingResult ? RGB(255, 255, 0) : RGB(255, 255, 255));
  CSelectedObjects selected(*pDC);
  selected.Select(pen);
  CRect clip;
  pDC->GetClipBox(&clip);
  const int lm = m_nLeftMargin;
  // Limits the drawing to the columns inside the clip box, with one extra on each side, so a small
  // repaint doesn't run through the whole chart.
  const int from = std::max(0, int(clip.left) - lm - 1);
  const int to = std::min({int(clip.right) - lm + 1, m_nClientWidth - lm - 2, int(m_columns.size())});
  for (int j = 0; j < n && from < to; ++j) {
    const int yj = y0 - (n - 1 - j) * s;
    pDC->MoveTo(lm + from, yj);
    pDC->LineTo(lm + to, yj);
    // Ticks fill eight tenths of the row, leaving a gap below the next base line. With s 50 and y0
    // 205, the bottom row's ticks go from 205 up to 165.
    const int top = y0 - (n - j) * s + (2 * s) / 10;
    const BYTE bit = BYTE(kBitValues[m_rows[size_t(j)]]);
    for (int c = from; c < to; ++c)
      if (m_columns[size_t(c)] & bit) {
        pDC->MoveTo(lm + c, yj);
        pDC->LineTo(lm + c, top);
      }
  }
  CreateSharedFonts();
  selected.Select(g_fontSmall);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 255, 255));
  UINT nOldAlign = pDC->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  for (int j = 0; j < n; ++j) {
    CString label;
    label.Format("%d", m_rows[size_t(j)]);
    pDC->TextOut(lm - 2, y0 - (n - 1 - j) * s, label);
  }
  pDC->SetTextAlign(nOldAlign);
}

void CBinaryWnd::SetPendingResult(BOOL bPending)
{
  m_bPendingResult = bPending;
  if (m_hWnd) Invalidate();
}

void CBinaryWnd::ApplyColors()
{
  RenewBackgroundBrush();
  // The pen is static, so the old one is released before its replacement is made for all windows
  // that use it.
  if (s_hCursorPen) ::DeleteObject(s_hCursorPen);
  s_hCursorPen = ::CreatePen(PS_SOLID, 0, ChartColors[CHART_CURSOR]);
}

// ---------------------------------------------------------------- size, info bar, caption

void CBinaryWnd::OnSizeChart(UINT nType, int cx, int cy)
{
  // The base class gets the width without the indicator strip and so lays out the chart beside it.
  CChartWnd::OnSizeChart(nType, std::max(0, cx - ScrollBarWidth()), cy);
  if (nType != SIZE_MINIMIZED) LayoutBitBoxes();
}

// Ten pixels per row plus ten for the borders that LayoutBitBoxes subtracts: at this height s
// comes out as 10 and the boxes are 8 high.
int CBinaryWnd::GetMinTrackHeight()
{
  return m_nBottomMargin + 10 * int(m_rows.size()) + ::GetSystemMetrics(SM_CYCAPTION) +
         2 * ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYHSCROLL) + 10;
}

void CBinaryWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
  CChartWnd::OnGetMinMaxInfo(lpMMI);
  lpMMI->ptMinTrackSize.x = std::max<LONG>(lpMMI->ptMinTrackSize.x, m_nLeftMargin + 100);
  lpMMI->ptMinTrackSize.y = GetMinTrackHeight();
}

void CBinaryWnd::UpdateInfoField(int nField)
{
  if (nField == 3)
    ShowBitsAtCursor();
  else
    CChartWnd::UpdateInfoField(nField);
}

void CBinaryWnd::UpdateTitle()
{
  CString name = m_strPath;
  if (!GetChartHost().ShowFullPath()) {
    // Either separator may occur, so the later one counts. With neither, both searches give -1 and
    // the name stays whole.
    int n = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (n >= 0) name = name.Mid(n + 1);
  }
  UINT nFormat = m_nBitMode == 1 ? 5067 : m_nBitMode == 2 ? 5068 : 5066;
  CString title;
  title.Format(LoadProgramString(nFormat), (LPCSTR)name);
  if (m_hWnd) SetWindowText(title);
}

// Mode 0 is accepted unconditionally. Another mode needs permission, refused silently, and at
// least one ticked visible bit, refused with a message.
void CBinaryWnd::SetBitMode(int nMode)
{
  if (nMode != 0) {
    if (!m_bBitModeAllowed) return;
    if (!GetChosenBits()) {
      ErrorBoxId(5028);
      return;
    }
  }
  m_nBitMode = nMode;
  UpdateTitle();
}

// ---------------------------------------------------------------- channel view

void CBinaryWnd::SetChannelView(int nView, BOOL bPropagate)
{
  if (!m_bStereo) return;
  m_nChannelView = nView;
  // Indexed by view: 0 shows bits 1 to 4, 1 shows bits 3 and 4, 2 shows bits 1 and 2.
  static const int masks[3] = {30, 24, 6};
  if (nView >= 0 && nView <= 2) SetVisibleBits(masks[nView]);
  if (m_hWnd) Invalidate();
  UpdateTitle();
  // The wave window is called with FALSE, the value that keeps this method from passing a view on,
  // so the two windows don't call each other in turn.
  if (bPropagate)
    if (CWaveWnd* pWave = FindCompanionWnd()) pWave->SetChannelView(nView, FALSE);
}

void CBinaryWnd::ToggleRightChannelView()
{
  // The base call comes first because the view passed to the wave window is the one it leaves in
  // m_nChannelView.
  CChartWnd::ToggleRightChannelView();
  if (CWaveWnd* pWave = FindCompanionWnd()) pWave->SetChannelView(m_nChannelView, FALSE);
}

void CBinaryWnd::ToggleLeftChannelView()
{
  CChartWnd::ToggleLeftChannelView();
  if (CWaveWnd* pWave = FindCompanionWnd()) pWave->SetChannelView(m_nChannelView, FALSE);
}

// ---------------------------------------------------------------- menus and activation

CString CBinaryWnd::GetMenuName()
{
  CChartHost& host = GetChartHost();
  return host.IsFullSync() && host.HasWaveWindows() ? "MENU_BINARYSYNCHRONIZED" : "MENU_BINARY";
}

int CBinaryWnd::GetWindowMenuPos()
{
  // Uses the same test as GetMenuName and GetSharedMenu; the three must change together, or the
  // position would belong to the other menu.
  CChartHost& host = GetChartHost();
  return host.IsFullSync() && host.HasWaveWindows() ? 8 : 5;
}

HMENU CBinaryWnd::GetSharedMenu()
{
  // The play and restore commands are the wave window's: they are offered while one is open.
  CChartHost& host = GetChartHost();
  return host.IsFullSync() && host.HasWaveWindows() ? s_hMenuSync : s_hMenu;
}

namespace {
const UINT kPlayCommands[] = {ID_PLAY_ALL, ID_PLAY_WINDOW, ID_PLAY_BLOCK, ID_PLAY_FROM_CURSOR, ID_PLAY_LOCAL};
const UINT kPasteCommands[] = {ID_CHART_SAVE_PASTE, ID_CHART_PASTE_INSERT, ID_CHART_PASTE_OVER,
                               ID_CHART_PASTE_FILL};
}  // namespace

void CBinaryWnd::UpdateMenuChecks(CMenu* pMenu)
{
  if (!pMenu || !pMenu->m_hMenu) return;
  for (UINT id : kPlayCommands) pMenu->CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
  pMenu->CheckMenuItem(UINT(CWaveWnd::s_nLastPlayCommand), MF_BYCOMMAND | MF_CHECKED);
  BOOL bFilled = GetChartHost().IsDetPasteFilled();
  for (UINT id : kPasteCommands) pMenu->EnableMenuItem(id, MF_BYCOMMAND | (bFilled ? MF_ENABLED : MF_GRAYED));
  pMenu->EnableMenuItem(ID_PLAY_PASTE_BUFFER, MF_BYCOMMAND | (bFilled ? MF_ENABLED : MF_GRAYED));
}

void CBinaryWnd::UpdateMenu(CMenu* pMenu)
{
  CChartWnd::UpdateMenu(pMenu);
  if (!pMenu || !pMenu->m_hMenu) return;
  for (UINT id : {ID_BINARY_SET_IN_BLOCK, ID_BINARY_CLEAR_IN_BLOCK, ID_BINARY_TOGGLE_IN_BLOCK})
    pMenu->EnableMenuItem(id, MF_BYCOMMAND | (m_bBlock ? MF_ENABLED : MF_GRAYED));
  BOOL bFilled = GetChartHost().IsDetPasteFilled();
  // This loop also enables paste fill without looking at the block, so the stricter call below
  // must stay after it.
  for (UINT id : kPasteCommands) pMenu->EnableMenuItem(id, MF_BYCOMMAND | (bFilled ? MF_ENABLED : MF_GRAYED));
  // Paste fill needs a block as well.
  pMenu->EnableMenuItem(ID_CHART_PASTE_FILL, MF_BYCOMMAND | (bFilled && m_bBlock ? MF_ENABLED : MF_GRAYED));
  pMenu->EnableMenuItem(ID_PLAY_PASTE_BUFFER, MF_BYCOMMAND | MF_GRAYED);
  for (UINT id : {ID_BINARY_FIND_BITS, ID_BINARY_SELECT_MODIFIED, ID_BINARY_SET_MODE, ID_BINARY_CLEAR_MODE,
                  ID_BINARY_NORMAL_MODE})
    pMenu->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
}

void CBinaryWnd::OnUpdatePaste(CCmdUI* pCmdUI)
{
  // Paste fill needs a block as well.
  pCmdUI->Enable(GetChartHost().IsDetPasteFilled() && (pCmdUI->m_nID != ID_CHART_PASTE_FILL || m_bBlock));
}

// The popup is part of the menu handed out through ppOwner: the caller deletes the owner once the
// popup is done with, not the popup. If loading fails both are null; if just the submenu is
// absent, the owner still has to be deleted.
CMenu* CBinaryWnd::GetContextMenu(CMenu** ppOwner)
{
  *ppOwner = nullptr;
  auto* pMenu = new CMenu;
  if (!pMenu->LoadMenu("MENU_FLOATINGBINARY")) {
    delete pMenu;
    return nullptr;
  }
  *ppOwner = pMenu;
  CMenu* pPopup = pMenu->GetSubMenu(0);
  if (pPopup)
    pPopup->CheckMenuItem(ID_CHART_INFO, MF_BYCOMMAND | (m_bInfoBarShown ? MF_CHECKED : MF_UNCHECKED));
  return pPopup;
}

void CBinaryWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
  // An open find bar follows the activated detection window, so its next search runs here.
  if (bActivate) CFindBitsDlg::SetTargetOfOpenBar(this);
  CChartWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
}

void CBinaryWnd::OnChildActivated()
{
  // The companion is marked just when its window is open and not minimised.
  CWaveWnd* pWave = FindCompanionWnd();
  if (pWave && pWave->m_hWnd && !pWave->IsIconic()) GetChartHost().MarkDestination(pWave);
}
