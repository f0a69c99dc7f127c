// The picture of a wave window: the per-column envelope cache, the waveform drawing and the
// vertical view.
#include "platform/gdi/Gdi.h"
#include "ui/ProgramState.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"
#include "windows/WaveToolHooks.h"
#include "platform/gdi/SelectedObjects.h"

#include <algorithm>
#include <cstring>

namespace {
// Gives a plain yes or no: the high bit of the key state says down, while the low bit, the toggle
// state, is masked out so Caps-Lock-like toggling does not count.
BOOL IsKeyDown(int vk)
{
  return (::GetKeyState(vk) & 0x8000) != 0;
}

// Columns whose peak summary is not built yet are read from the samples up to this many bytes;
// the rest are drawn as the summary is built or read, looked for at every frame by this timer.
constexpr LONGLONG kDirectBytes = 8 << 20;
constexpr UINT kPendingTimer = 99;
constexpr UINT kPendingTick = 15;  // ms
}  // namespace

// TRUE means the cached columns still stand. FALSE means the buffers were refilled with silence,
// so the caller has to forget what it believed was cached. The byte size is compared along with
// the column count because a change of frame size alone, at the same width, also breaks the
// layout.
BOOL CWaveWnd::EnsureCacheSize()
{
  // The cache covers every column of the client area, however wide the window is.
  int nColumns = std::max(0, m_nClientWidth);
  size_t bytes = size_t(nColumns) * m_nBytesPerFrame;
  if (nColumns == m_nCacheColumns && m_min.size() == bytes) return TRUE;
  // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
  m_min.assign(bytes, m_b8Bit ? 0x80 : 0);
  m_max.assign(bytes, m_b8Bit ? 0x80 : 0);
  m_pending.assign(size_t(nColumns), 0);
  m_nCacheColumns = nColumns;
  return FALSE;
}

// Writes flat columns and clears their pending flags too, so the timer does not go looking for
// data there. A start outside the cache is ignored and a count running past its end is cut.
void CWaveWnd::FillSilence(int nFirstColumn, int nCount)
{
  if (nFirstColumn < 0 || nCount <= 0 || nFirstColumn >= m_nCacheColumns) return;
  nCount = std::min(nCount, m_nCacheColumns - nFirstColumn);
  size_t offset = size_t(nFirstColumn) * m_nBytesPerFrame, bytes = size_t(nCount) * m_nBytesPerFrame;
  std::memset(m_min.data() + offset, m_b8Bit ? 0x80 : 0, bytes);
  std::memset(m_max.data() + offset, m_b8Bit ? 0x80 : 0, bytes);
  std::memset(m_pending.data() + nFirstColumn, 0, size_t(nCount));
}

// After a zoom out by a whole factor, the leading columns made by merging the cached neighbours they
// span; returns how many were made.
int CWaveWnd::MergeCachedColumns(int nColumns, int nLength)
{
  const int oldRes = m_nCachedResolution;
  // Single frames are kept as samples, not as extremes.
  if (oldRes <= 1 || m_nClientWidth != m_nCachedWidth || m_nResolution <= oldRes || m_nResolution % oldRes ||
      m_nFirstVisible < m_nCachedFirst || (m_nFirstVisible - m_nCachedFirst) % oldRes)
    return 0;
  // Turbo plotting reads long columns from a sample of the frames: such columns do not merge exactly.
  if (m_nResolution >= 100 && GetChartHost().IsTurboPlotting()) return 0;
  // Example: cached from frame 1000 at 10 frames per column, now shown from 1040 at 40. The factor
  // is 4 and the offset 4, so new column 0 takes old columns 4 to 7 and column 1 takes 8 to 11.
  const int factor = m_nResolution / oldRes, offset = (m_nFirstVisible - m_nCachedFirst) / oldRes;
  // Counts the old columns wholly inside the file; a partial last one holds no complete extremes
  // and is not merged.
  const int nOld = int(std::min<LONGLONG>(nColumns, (LONGLONG(nLength) - m_nCachedFirst) / oldRes));
  // With 100 old columns, offset 4 and factor 4 this gives 24. The caller has to read the columns
  // from 24 on.
  const int nMerged = std::max(0, std::min(nColumns, (nOld - offset) / factor));
  const int bpf = m_nBytesPerFrame, nValues = m_b8Bit ? bpf : bpf / 2;
  for (int c = 0; c < nMerged; ++c) {
    // Sources lie at or after the column written, so the merge runs in place.
    BYTE* pMin = m_min.data() + size_t(c) * bpf;
    BYTE* pMax = m_max.data() + size_t(c) * bpf;
    const size_t first = size_t(offset) + size_t(c) * factor;
    // Each channel's minimum and maximum is gathered over all sources before it is written, which
    // matters for column 0 at offset 0, where the target is also the first source.
    for (int v = 0; v < nValues; ++v) {
      int lo = INT_MAX, hi = INT_MIN;
      for (int k = 0; k < factor; ++k) {
        const size_t at = (first + k) * bpf;
        if (m_b8Bit) {
          lo = std::min<int>(lo, m_min[at + v]);
          hi = std::max<int>(hi, m_max[at + v]);
        } else {
          short a, b;
          std::memcpy(&a, m_min.data() + at + v * 2, 2);
          std::memcpy(&b, m_max.data() + at + v * 2, 2);
          lo = std::min<int>(lo, a);
          hi = std::max<int>(hi, b);
        }
      }
      if (m_b8Bit) {
        pMin[v] = BYTE(lo);
        pMax[v] = BYTE(hi);
      } else {
        const short a = short(lo), b = short(hi);
        std::memcpy(pMin + v * 2, &a, 2);
        std::memcpy(pMax + v * 2, &b, 2);
      }
    }
  }
  return nMerged;
}

// Mode 1 moves by nSample, mode 2 counts back from the end of the file, and other modes take it as
// an absolute frame. The cache is then brought to the new position as cheaply as possible: shifted
// after a scroll, merged after a suitable zoom out, otherwise read again.
void CWaveWnd::ScrollToSample(int nSample, int nMode)
{
  HCURSOR hOldCursor = m_hWnd ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  int nLength = GetLength();
  LONGLONG first = nMode == 1   ? LONGLONG(m_nFirstVisible) + nSample
                   : nMode == 2 ? LONGLONG(nLength) - nSample
                                : nSample;
  // The sum is made in 64 bits and clamped before it is narrowed, so a large relative move cannot
  // wrap to a negative frame.
  m_nFirstVisible = int(std::max<LONGLONG>(0, std::min<LONGLONG>(first, INT_MAX)));
  // A minimized window just remembers the position. The cached position and resolution stay
  // untouched, so they still describe the buffers at the next call.
  if (m_hWnd && IsIconic()) {
    if (hOldCursor) ::SetCursor(hOldCursor);
    return;
  }
  const int columns = std::min(m_nClientWidth - m_nLeftMargin, m_nClientWidth);
  const int bpf = m_nBytesPerFrame;
  if (columns > 0) {
    // The last column may start no later than the end of the file: with 10000 frames, 10 per
    // column and 101 columns, the view starts at 9000 at most. A file shorter than the window
    // gives a negative limit, which becomes 0.
    LONGLONG limit = LONGLONG(nLength) - LONGLONG(m_nResolution) * (columns - 1);
    m_nFirstVisible = int(std::max<LONGLONG>(0, std::min<LONGLONG>(m_nFirstVisible, limit)));
    // Refilled buffers hold no usable columns; a resolution of -1 rules out both the shift and the
    // merge below.
    if (!EnsureCacheSize()) m_nCachedResolution = -1;
    int from = 0, count = columns;
    if (m_nResolution == m_nCachedResolution && m_nClientWidth == m_nCachedWidth) {
      // Moving from frame 1000 to 1300 at 10 frames per column gives a shift of 30: the columns
      // from 30 on slide to the front and the last 30 are read. A shift of -30 slides them the
      // other way and reads the first 30. A jump of a whole window or more keeps the full range
      // set above.
      LONGLONG shift = (LONGLONG(m_nFirstVisible) - m_nCachedFirst) / m_nResolution;
      if (std::abs(shift) < columns) {
        int n = int(std::abs(shift));
        size_t keep = size_t(columns - n) * bpf;
        if (shift < 0) {
          std::memmove(m_min.data() + size_t(n) * bpf, m_min.data(), keep);
          std::memmove(m_max.data() + size_t(n) * bpf, m_max.data(), keep);
          // Pending flags travel with their columns; left behind, they would have the timer fill
          // the wrong ones.
          std::memmove(m_pending.data() + n, m_pending.data(), size_t(columns - n));
          from = 0;
          count = n;
        } else {
          std::memmove(m_min.data(), m_min.data() + size_t(n) * bpf, keep);
          std::memmove(m_max.data(), m_max.data() + size_t(n) * bpf, keep);
          std::memmove(m_pending.data(), m_pending.data() + n, size_t(columns - n));
          from = columns - n;
          count = n;
        }
      }
    } else {
      // Columns not read yet do not merge.
      from = m_nPending ? 0 : MergeCachedColumns(columns, nLength);
      count = columns - from;
      FillSilence(from, m_nCacheColumns - from);
    }
    // The columns about to be read start with clean flags; those still unbuilt are marked again
    // from the result of the read.
    std::fill(m_pending.begin() + from, m_pending.begin() + std::min(from + count, m_nCacheColumns), 0);
    // Reading stops at the last whole column: with 1005 frames, 10 per column, starting at 0,
    // column 100 would run to 1010, so the range ends at column 100. The count can drop to zero or
    // below here, hence the test that follows.
    if (LONGLONG(m_nFirstVisible) + LONGLONG(m_nResolution) * (from + count) > nLength)
      count = int((LONGLONG(nLength) - m_nFirstVisible) / m_nResolution) - from;
    if (count > 0 && m_file.IsOpened()) {
      BOOL bFast = m_nResolution >= 100 && GetChartHost().IsTurboPlotting();
      const int nFirst = int(m_nFirstVisible + LONGLONG(from) * m_nResolution);
      // Starts as all done because the turbo read passes no done array, and its columns must not
      // end up pending.
      std::vector<BYTE> done(size_t(count), 1);
      // The byte limit is turned into frames: 8 MB is 2097152 frames of 4 bytes.
      int nDone = ReadColumns(nFirst, count, m_nResolution, m_min.data() + size_t(from) * bpf,
                              m_max.data() + size_t(from) * bpf, bFast, bFast ? nullptr : done.data(),
                              kDirectBytes / std::max(1, bpf));
      for (int i = 0; i < nDone; ++i) {
        m_pending[size_t(from + i)] = !done[size_t(i)];
        m_nColumnsRead += done[size_t(i)];
      }
    }
    // Whatever lies past the end of the file is flattened, including old columns that a shift
    // carried along.
    int endColumn = SampleToPixel(nLength) - m_nLeftMargin;
    if (endColumn >= 0 && endColumn < columns) FillSilence(endColumn, columns - endColumn);
  } else {
    m_nFirstVisible = 0;
  }
  m_nPending = int(std::count(m_pending.begin(), m_pending.end(), BYTE(1)));
  if (m_nPending) {
    // The summary's builder reads the columns left first, wherever they lie in the file.
    const auto first = std::find(m_pending.begin(), m_pending.end(), BYTE(1));
    // Searching from the back, the distance to rend() is the last pending index plus one, so nTo
    // is an exclusive end. With columns 5 to 9 pending, 100 frames each and the view at 2000, the
    // request is 2500 to 3000.
    const auto last = std::find(m_pending.rbegin(), m_pending.rend(), BYTE(1));
    const LONGLONG nFrom = m_nFirstVisible + LONGLONG(first - m_pending.begin()) * m_nResolution;
    const LONGLONG nTo = m_nFirstVisible + LONGLONG(m_pending.rend() - last) * m_nResolution;
    m_file.WantPeaks(nFrom, nTo);
  }
  // One timer serves however many scrolls happen while columns are pending; ReadPendingColumns
  // stops it when none are left.
  if (m_hWnd && m_nPending && !m_nPendingTimer) m_nPendingTimer = SetTimer(kPendingTimer, kPendingTick);
  if (hOldCursor) ::SetCursor(hOldCursor);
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

// Fills min and max entries in the cache's own sample size by switching the file's 8-bit
// conversion for the duration of the read and then putting the former setting back. With pDone the
// read may leave columns unfinished and reports each one there; without it, bFast applies instead.
// Returns the number of columns handled.
int CWaveWnd::ReadColumns(int nFirst, int nColumns, int nPerColumn, BYTE* pMin, BYTE* pMax, BOOL bFast,
                          BYTE* pDone, LONGLONG nDirectFrames)
{
  const BOOL bConvert = m_file.SetConvert8Bit(!m_b8Bit);
  const int nDone =
    pDone ? m_file.ReadEnvelopeBuilt(nFirst, nColumns, nPerColumn, pMin, pMax, pDone, nDirectFrames)
          : m_file.ReadEnvelope(nFirst, nColumns, nPerColumn, pMin, pMax, bFast);
  m_file.SetConvert8Bit(bConvert);
  return nDone;
}

// Runs on each tick of the pending timer. It retries the flagged columns, repaints those that have
// arrived and stops the timer once none remain.
void CWaveWnd::ReadPendingColumns()
{
  const int columns = std::min(m_nCacheColumns, m_nClientWidth - m_nLeftMargin);
  // The cached resolution and position are used, not the current ones, since they describe how the
  // columns in the buffers are laid out.
  const int bpf = m_nBytesPerFrame, res = m_nCachedResolution;
  if (res >= 1 && m_nCachedWidth == m_nClientWidth && m_file.IsOpened()) {
    const int chartBottom = m_nClientHeight - m_nBottomMargin;
    std::vector<BYTE> done;
    for (int c = 0; c < columns;) {
      if (!m_pending[size_t(c)]) {
        ++c;
        continue;
      }
      // Neighbouring pending columns are asked for in one read.
      int e = c;
      while (e < columns && m_pending[size_t(e)]) ++e;
      done.assign(size_t(e - c), 0);
      // The direct limit of 0 differs from the one in ScrollToSample: a tick does not ask for
      // samples to be read in place of the summary.
      const int nDone =
        ReadColumns(int(m_nCachedFirst + LONGLONG(c) * res), e - c, res, m_min.data() + size_t(c) * bpf,
                    m_max.data() + size_t(c) * bpf, FALSE, done.data(), 0);
      // A column drawn joins its neighbours: the pixels of its own and the next columns change.
      for (int i = 0; i < nDone;) {
        if (!done[size_t(i)]) {
          ++i;
          continue;
        }
        int j = i;
        for (; j < nDone && done[size_t(j)]; ++j) m_pending[size_t(c + j)] = 0;
        m_nColumnsRead += j - i;
        // With a left margin of 40 and columns 10 to 12 finished, the rectangle runs from 49 to
        // 53.
        CRect rect(m_nLeftMargin + c + i - 1, 0, m_nLeftMargin + c + j + 1, chartBottom);
        if (m_hWnd) InvalidateRect(&rect, TRUE);
        i = j;
      }
      c = e;
    }
  } else {
    // The cache no longer matches the window or the file is closed, so the flags are dropped; this
    // also lets the timer end below.
    std::fill(m_pending.begin(), m_pending.end(), 0);
  }
  m_nPending = int(std::count(m_pending.begin(), m_pending.end(), BYTE(1)));
  if (!m_nPending && m_nPendingTimer) {
    KillTimer(m_nPendingTimer);
    m_nPendingTimer = 0;
  }
}

void CWaveWnd::OnTimer(UINT_PTR nIDEvent)
{
  // The second test keeps a timer id of 0 from matching while no pending timer runs.
  if (nIDEvent == m_nPendingTimer && m_nPendingTimer)
    ReadPendingColumns();
  else
    CChartWnd::OnTimer(nIDEvent);
}

void CWaveWnd::OnDestroy()
{
  // The timer goes while the window still exists, and before the base class handles the
  // destruction.
  if (m_nPendingTimer) KillTimer(m_nPendingTimer);
  m_nPendingTimer = 0;
  DropRelatedFiles();
  CChartWnd::OnDestroy();
}

void CWaveWnd::OnHScrollPosChanged()
{
  // The scroll bar counts in units of m_nSamplesPerUnit frames, the reverse of the division at the
  // end of ScrollToSample. The relative move by 0 then clamps the position and refreshes the
  // cache.
  m_nFirstVisible = int(std::min<LONGLONG>(INT_MAX, LONGLONG(m_nHScrollPos) * m_nSamplesPerUnit));
  ScrollToSample(0, 1);
}

// Maps m_nTop to the upper edge of the band and m_nBottom to its lower edge, since y grows
// downwards. For a range of -32768 to 32767 in a band 200 high at 0, value 0 gives 32768 * 200 /
// 65535 = 100, so y is 100.
int CWaveWnd::ValueToY(int nValue, int nBandTop, int nBandHeight, BOOL bClamp)
{
  LONGLONG span = m_nTop - m_nBottom;
  if (span == 0) span = 1;
  LONGLONG t = (LONGLONG(nValue) - m_nBottom) * nBandHeight / span;
  // Values outside the visible range are laid on the band's edge instead of running beyond it.
  if (bClamp) t = std::max<LONGLONG>(0, std::min<LONGLONG>(nBandHeight, t));
  return int(nBandTop + nBandHeight - t);
}

// Draws one channel for the columns from nFrom up to but not including nTo. In the envelope
// drawing nFrom gives just the starting point for the joint of the next column and gets no figure
// of its own.
void CWaveWnd::DrawBand(CDC* pDC, int nChannel, int nBandTop, int nBandHeight, int nFrom, int nTo)
{
  const int bpf = m_nBytesPerFrame;
  auto entry = [&](const std::vector<BYTE>& a, int c) -> int {
    const BYTE* p = a.data() + size_t(c) * bpf;
    if (m_b8Bit) return p[nChannel];
    short s;
    std::memcpy(&s, p + nChannel * 2, 2);
    return s;
  };
  const BOOL bClamp = m_bStereo;
  const int lm = m_nLeftMargin;
  if (nTo <= nFrom) return;
  // At one frame per column the minimum buffer holds the sample itself, so a single line through
  // the points is enough.
  if (m_nResolution == 1) {
    std::vector<POINT> points;
    points.reserve(size_t(nTo - nFrom));
    for (int c = nFrom; c < nTo; ++c)
      points.push_back(POINT{lm + c, ValueToY(entry(m_min, c), nBandTop, nBandHeight, bClamp)});
    pDC->Polyline(points.data(), int(points.size()));
    return;
  }
  // Each column is a figure of three points, all drawn in one call. A column not read yet is left
  // empty, and the one after it is drawn without its joint.
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  points.reserve(size_t(nTo - nFrom) * 3);
  counts.reserve(size_t(nTo - nFrom));
  auto pending = [&](int c) { return m_nPending && size_t(c) < m_pending.size() && m_pending[size_t(c)]; };
  int prevMin = ValueToY(entry(m_min, nFrom), nBandTop, nBandHeight, bClamp);
  int prevMax = ValueToY(entry(m_max, nFrom), nBandTop, nBandHeight, bClamp);
  for (int x = nFrom + 1; x < nTo; ++x) {
    if (pending(x)) continue;
    int yMin = ValueToY(entry(m_min, x), nBandTop, nBandHeight, bClamp);
    int yMax = ValueToY(entry(m_max, x), nBandTop, nBandHeight, bClamp);
    if (pending(x - 1)) {
      points.push_back(POINT{lm + x, yMin});
      // GDI leaves out the end point of a line, so going one pixel further includes yMax and still
      // leaves a dot when both ends are equal.
      points.push_back(POINT{lm + x, yMax - 1});
      counts.push_back(2);
      prevMin = yMin;
      prevMax = yMax;
      continue;
    }
    // The pairing of a current end with a previous end that is closest, in this order.
    const int pairs[4][2] = {{yMin, prevMin}, {yMin, prevMax}, {yMax, prevMin}, {yMax, prevMax}};
    // Example: the previous column spans y 80 to 60, this one 50 to 30. The gaps are 30, 10, 50
    // and 30, so the second pair wins and the figure runs from 60 to 50, then up to 30. On a tie
    // the earlier pair stays.
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (std::abs(pairs[i][0] - pairs[i][1]) < std::abs(pairs[best][0] - pairs[best][1])) best = i;
    // The first two pairs enter at yMin and so finish at yMax; the last two do the opposite.
    int cur = pairs[best][0], other = best < 2 ? yMax : yMin;
    points.push_back(POINT{lm + x - 1, pairs[best][1]});
    points.push_back(POINT{lm + x, cur});
    points.push_back(POINT{lm + x, other});
    counts.push_back(3);
    prevMin = yMin;
    prevMax = yMax;
  }
  if (points.empty()) return;
  ::PolyPolyline(pDC->GetSafeHdc(), points.data(), counts.data(), DWORD(counts.size()));
  // PolyPolyline does not move the current position, so it is set to the last point here.
  pDC->MoveTo(points.back());
}

void CWaveWnd::DrawChart(CDC* pDC)
{
  // A resolution below 1 means no scale has been chosen yet; one is needed before columns can be
  // turned into frames.
  if (m_nResolution < 1) OnFitToSize();
  SetDrawRange(m_nFirstVisible,
               int(std::min<LONGLONG>(
                 INT_MAX, m_nFirstVisible + LONGLONG(m_nClientWidth - m_nLeftMargin - 2) * m_nResolution)));
  SetValueRange(m_nBottom, m_nTop);
  const int chartHeight = m_nClientHeight - m_nBottomMargin;
  if (!m_bStereo || m_nChannelView != 0) {
    CChartWnd::DrawChart(pDC);
  } else {
    // For two channels the base class draws its chart twice, each time believing the window is
    // half as tall. With a height of 430 and a bottom margin of 30, d is 200 and both passes see a
    // height of 230; the vertical offset is 200 in the first pass and 0 in the second.
    const int height = m_nClientHeight, d = chartHeight / 2;
    m_nVerticalOffset = d;
    m_nClientHeight = m_nBottomMargin + d;
    ShowRangeLabels(TRUE, TRUE);
    ShowGridLabels(TRUE, FALSE);
    CChartWnd::DrawChart(pDC);
    m_nVerticalOffset = 0;
    m_nClientHeight = m_nBottomMargin + chartHeight / 2;
    ShowRangeLabels(FALSE, TRUE);
    ShowGridLabels(FALSE, FALSE);
    CChartWnd::DrawChart(pDC);
    // The real height has to be back before the analysis frame is drawn, as that measures from it.
    m_nClientHeight = height;
    ShowRangeLabels(TRUE, TRUE);
    ShowGridLabels(TRUE, FALSE);
    CPen axis;
    axis.CreatePen(PS_SOLID, 0, ChartColors[CHART_AXIS]);
    CSelectedObjects selected(*pDC);
    selected.Select(axis);
    pDC->MoveTo(m_nLeftMargin - 1, chartHeight / 2);
    pDC->LineTo(m_nClientWidth + m_nLeftMargin, chartHeight / 2);
  }

  CPen pen;
  pen.CreatePen(PS_SOLID, 0, ChartColors[CHART_FOREGROUND]);
  CSelectedObjects selected(*pDC);
  selected.Select(pen);
  CRect clip;
  pDC->GetClipBox(&clip);
  // One column more is taken on each side of the clip box, because a column's figure begins at the
  // pixel of the one before it.
  int from = std::max(0, int(clip.left) - m_nLeftMargin - 1);
  int to = std::min(int(clip.right) - m_nLeftMargin + 1, m_nClientWidth - m_nLeftMargin);
  to = std::min(to, m_nCacheColumns);
  // Columns are held in the frame size they were read in: a file whose channels just changed is
  // painted from the columns that fit until they are read again.
  if (m_nBytesPerFrame > 0)
    to = std::min(to, int(std::min(m_min.size(), m_max.size()) / size_t(m_nBytesPerFrame)));
  if (m_bStereo) {
    struct Band {
      int channel, top, height;
    } bands[2];
    int n = 0;
    if (m_nChannelView == 0) {
      bands[n++] = {0, 0, chartHeight / 2};
      bands[n++] = {1, chartHeight / 2, chartHeight / 2};
    } else {
      // View 1 shows channel 1 and any other single view shows channel 0.
      bands[n++] = {m_nChannelView == 1 ? 1 : 0, 0, chartHeight};
    }
    for (int i = 0; i < n; ++i) {
      // IntersectClipRect can only narrow the region. Without the restore after each band, the
      // second band would be clipped to nothing by the first.
      int saved = pDC->SaveDC();
      pDC->IntersectClipRect(m_nLeftMargin, bands[i].top + 1, m_nClientWidth,
                             bands[i].top + bands[i].height - 1);
      DrawBand(pDC, bands[i].channel, bands[i].top, bands[i].height, from, to);
      pDC->RestoreDC(saved);
    }
  } else {
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(m_nLeftMargin, 1, m_nClientWidth - 1, chartHeight);
    DrawBand(pDC, 0, 0, chartHeight, from, to);
    pDC->RestoreDC(saved);
  }
  DrawAnalysisFrame(pDC);
}

// Marks a range of frames with a rectangle over the waveform; a range with nFirst at or beyond
// nLast shows none.
void CWaveWnd::SetAnalysisFrame(int nFirst, int nLast, int nFlag)
{
  m_nFrameFirst = nFirst;
  m_nFrameLast = nLast;
  m_nFrameFlag = nFlag;
  if (m_hWnd) Invalidate();
}

void CWaveWnd::DrawAnalysisFrame(CDC* pDC)
{
  if (m_nFrameFirst >= m_nFrameLast) return;
  const int x1 = SampleToPixel(m_nFrameFirst), x2 = SampleToPixel(m_nFrameLast);
  const int yb = m_nClientHeight - (m_nBottomMargin + 5);
  if (x2 <= m_nLeftMargin || x1 >= m_nClientWidth) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
  CSelectedObjects selected(*pDC);
  selected.Select(pen);
  // A side whose edge lies outside the window stays open.
  int left = x1, right = x2;
  if (x1 < m_nLeftMargin) {
    left = m_nLeftMargin + 1;
  } else {
    pDC->MoveTo(x1, 3);
    pDC->LineTo(x1, yb);
  }
  if (x2 > m_nClientWidth) {
    right = m_nClientWidth - 1;
  } else {
    pDC->MoveTo(x2, 3);
    pDC->LineTo(x2, yb);
  }
  pDC->MoveTo(left, 3);
  pDC->LineTo(right, 3);
  pDC->MoveTo(left, yb);
  pDC->LineTo(right, yb);
}

// ---------------------------------------------------------------- vertical view

int CWaveWnd::SetVerticalZoom(int nFactor)
{
  int nCentre = m_b8Bit ? m_nBottom + m_nSpan / 2 : (m_nBottom + m_nTop) / 2;
  int nMinSpan = m_b8Bit ? 2 : 512;
  // A factor of 0 or less stands for the full span.
  int nSpan = nFactor > 0 ? m_nFullSpan / nFactor : m_nFullSpan;
  nSpan = std::max(nMinSpan, std::min(nSpan, m_nFullSpan));
  if (nSpan == m_nSpan) return -1;
  int nOld = m_nSpan;
  m_nSpan = nSpan;
  m_nBottom = nCentre - nSpan / 2;
  if (m_nBottom < m_nLowest) {
    m_nBottom = m_nLowest;
    m_nTop = m_nLowest + nSpan;
  } else {
    m_nTop = nCentre + nSpan / 2;
    // With a highest value of 32767, a centre of 30000 and a span of 16384, the top would be
    // 38192. It is set to 32767 and the bottom to 16383, which keeps the span.
    if (m_nTop > m_nHighest) {
      m_nTop = m_nHighest;
      m_nBottom = m_nHighest - nSpan;
    }
  }
  // Needed when the span is larger than the distance between the limits, where sliding alone
  // leaves one end outside.
  m_nBottom = std::max(m_nBottom, m_nLowest);
  m_nTop = std::min(m_nTop, m_nHighest);
  // Relies on the new span and top, so it comes after both are settled.
  UpdateScrollRange();
  if (m_hWnd) Invalidate();
  Synchronize(syncMultiplier);
  if (m_bSyncOn) GetChartHost().UpdateButtonBar(this);
  NotifyWaveViewChanged(this);
  return nOld;
}

void CWaveWnd::UpdateScrollRange()
{
  CChartWnd::UpdateScrollRange();
  // The view moves in quarters of its span. A range of 65535 with a span of 16384 gives 15 units,
  // so the scroll maximum is 12 and one unit is 4096 values.
  unsigned units = m_nSpan > 0 ? unsigned(4u * unsigned(m_nHighest - m_nLowest) / unsigned(m_nSpan)) : 1;
  units = std::max(1u, std::min(32767u, units));
  // With four units or fewer there is too little to scroll, and the bar is set to an empty range.
  if (int(units) - 3 <= 1) {
    m_nVUnit = 0;
    SetVScroll(0, 0);
    return;
  }
  // Set before VScrollPosOfTop is called, which divides by it.
  m_nVUnit = m_nSpan / 4;
  SetVScroll(int(units) - 3, VScrollPosOfTop());
}

int CWaveWnd::VScrollPosOfTop() const
{
  if (m_nTop >= m_nHighest) return 0;
  // The position that OnVScrollPosChanged reads back as this view; an 8-bit view of 2 or 3 values has
  // a unit of less than one value.
  const int pos = m_nVUnit > 0 ? (m_nHighest - m_nTop) / m_nVUnit + 1
                               : int((long long)(m_nHighest - m_nTop) * 4 / std::max(1, m_nSpan)) + 1;
  return std::max(0, pos);
}

void CWaveWnd::OnVScrollPosChanged()
{
  int p = m_nVScrollPos, R = m_nVScrollMax;
  if (m_b8Bit) {
    // Positions count down from the top, so the bottom is found from the distance to the maximum:
    // with R 12, p 8 and a span of 64 it lies 64 above the lowest value.
    m_nBottom = m_nLowest + int(unsigned(R - p) * unsigned(m_nSpan) / 4u);
    m_nTop = m_nBottom + m_nSpan;
  } else {
    // For 16-bit samples the middle position is the view centred on zero, and each step away from
    // it moves a quarter span. With R 12, p 2 and a span of 16384, the top is 4 * 4096 + 8192 =
    // 24576.
    int m = R / 2;
    if (p < m) {
      m_nTop = std::min(m_nHighest, (m - p) * m_nSpan / 4 + m_nSpan / 2);
      m_nBottom = m_nTop - m_nSpan;
    } else if (p > m) {
      m_nBottom = std::max(m_nLowest, -m_nSpan / 2 - (p - m) * m_nSpan / 4);
      m_nTop = m_nBottom + m_nSpan;
    } else {
      m_nBottom = std::max(m_nLowest, -m_nSpan / 2);
      m_nTop = std::min(m_nHighest, m_nSpan / 2);
    }
  }
  Synchronize(syncOffset);
}

// Takes a value on the 16-bit scale whatever the sample size. Near a limit the view is pushed back
// inside, so the value may end up off centre.
void CWaveWnd::CenterOnValue(int nValue)
{
  // Maps -32768 to 0, 0 to 128 and 256 to 129.
  if (m_b8Bit) nValue = (nValue >> 8) + 128;
  m_nTop = nValue + m_nSpan / 2;
  if (m_nTop > m_nHighest) {
    m_nTop = m_nHighest;
    m_nBottom = std::max(m_nLowest, m_nHighest - m_nSpan);
  } else {
    m_nBottom = nValue - m_nSpan / 2;
  }
  if (m_nBottom < m_nLowest) {
    m_nBottom = m_nLowest;
    m_nTop = std::min(m_nHighest, m_nLowest + m_nSpan);
  }
  // An empty scroll range has no position to set.
  if (m_nVScrollMax > 1) SetVScrollPos(VScrollPosOfTop());
  if (m_hWnd) Invalidate();
  Synchronize(syncOffset);
}

// Answers on the 16-bit scale that CenterOnValue takes. In an 8-bit view the low byte is lost:
// centring on 300 with a span of 64 reads back as 256, unless a limit shifted the view.
int CWaveWnd::GetCenterValue()
{
  int c = (m_nBottom + m_nTop) / 2;
  return m_b8Bit ? (c - 128) * 256 : c;
}

// Keys dealt with here return at once; the others, including Home without Ctrl, go on to the base
// class.
void CWaveWnd::HandleKey(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  BOOL bCtrl = IsKeyDown(VK_CONTROL), bShift = IsKeyDown(VK_SHIFT);
  int nZoom = GetVerticalZoom();
  switch (nChar) {
    case VK_UP:
      if (bShift && !bCtrl) {
        // Sent as a scroll message so the key takes the same route as a click on the scroll bar's
        // arrow.
        SendMessage(WM_VSCROLL, SB_LINEUP);
        return;
      }
      // Doubles the zoom, or multiplies it by 8 with Ctrl, so 2 becomes 4 or 16.
      if (SetVerticalZoom(nZoom << (bCtrl ? 3 : 1)) == -1) ::MessageBeep(UINT(-1));
      return;
    case VK_DOWN:
      if (bShift && !bCtrl) {
        SendMessage(WM_VSCROLL, SB_LINEDOWN);
        return;
      }
      // The shift can reach 0, as with 4 >> 3, so the factor is held at 1 or more.
      if (SetVerticalZoom(std::max(1, nZoom >> (bCtrl ? 3 : 1))) == -1) ::MessageBeep(UINT(-1));
      return;
    case VK_HOME:
      if (bCtrl) {
        CenterOnValue(0);
        return;
      }
      break;
    default:
      break;
  }
  CChartWnd::HandleKey(nChar, nRepCnt, nFlags);
}
