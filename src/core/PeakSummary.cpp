#include "core/PeakSummary.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <atomic>
#include <deque>
#include <utility>

#include "core/PeakScan.h"
#include "core/PeakStore.h"
#include "platform/base/Files.h"

namespace {

// Blocks read and committed in one go by the builder.
constexpr int kChunkBlocks = 64;

// Offered summaries, newest last.
struct OfferedSummary {
  CString strName;
  BY_HANDLE_FILE_INFORMATION info;
  int nDataOffset, nChannels, nBits, nFrames;
  std::vector<short> low, high;
  CString strStore;  // not empty: the values went to this stored summary instead
};
constexpr size_t kOffersKept = 2;
std::mutex g_offerLock;
std::deque<OfferedSummary> g_offers;
std::atomic<int> g_nOffers{0};

// Keeps an offer, newest last; an older offer for the same file is stale.
void KeepOffer(OfferedSummary&& offer)
{
  std::lock_guard<std::mutex> guard(g_offerLock);
  std::erase_if(g_offers,
                [&](const OfferedSummary& o) { return CPeakStore::SameIdentity(o.info, offer.info); });
  g_offers.push_back(std::move(offer));
  while (g_offers.size() > kOffersKept) g_offers.pop_front();
  g_nOffers = int(g_offers.size());
}

// Folds values [nFirst, nFirst + n) of the minima (bHigh false) or maxima, a value per block and
// channel, into the extremes of their groups of CPeakSummary::kGroupBlocks blocks.
template <bool bHigh>
void FoldIntoGroups(short* pGroups, size_t nChannels, size_t nFirst, const short* p, size_t n)
{
  size_t b = nFirst / nChannels, c = nFirst % nChannels;
  for (size_t i = 0; i < n; ++i) {
    short& g = pGroups[b / CPeakSummary::kGroupBlocks * nChannels + c];
    g = bHigh ? std::max(g, p[i]) : std::min(g, p[i]);
    if (++c == nChannels) {
      c = 0;
      ++b;
    }
  }
}

// Room for the values of a stored summary to grow by an edit without being copied.
size_t RoomFor(size_t nValues)
{
  return nValues + nValues / 4;
}

std::mutex g_holdLock;
std::condition_variable g_holdWake;
bool g_bHold = false;

}  // namespace

CPeakSummary::CPeakSummary(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample, int nFrames)
    : m_strName(lpszName),
      m_nDataOffset(nDataOffset),
      m_nChannels(std::max(1, nChannels)),
      m_nBits(nBitsPerSample),
      m_nFrameSize(std::max(1, nChannels) * (nBitsPerSample / 8)),
      m_nFrames(0)
{
  BY_HANDLE_FILE_INFORMATION info;
  if (TakeStamp(info)) {
    m_stamp = info;
    m_bStampKnown = TRUE;
  }
  SetLength(nFrames);
  if (m_bStampKnown) {
    m_opened = m_stamp;
    m_nOpenFrames = m_nFrames;
    m_nOpenGeneration = m_nGeneration;
    m_strStore = CPeakStore::PathFor(m_strName, m_opened, m_nFrames);
    m_bOffered = TakeOffered();
    m_bLoading =
      !m_bOffered && !m_strStore.IsEmpty() && GetFileAttributesA(m_strStore) != INVALID_FILE_ATTRIBUTES;
  }
  m_thread = std::thread(&CPeakSummary::Run, this);
}

CPeakSummary::~CPeakSummary()
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStop = TRUE;
  }
  {
    std::lock_guard<std::mutex> hold(g_holdLock);
    m_bStopping = true;
  }
  g_holdWake.notify_all();
  m_wake.notify_all();
  m_thread.join();
}

BOOL CPeakSummary::Matches(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample) const
{
  return m_strName == lpszName && nDataOffset == m_nDataOffset && nChannels == m_nChannels &&
         nBitsPerSample == m_nBits;
}

void CPeakSummary::BytesChanged(LONGLONG nFirst, LONGLONG nEnd)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_nGeneration;
    m_bStalled = FALSE;
    if (nEnd > m_nDataOffset && nEnd > nFirst) {
      const LONGLONG f0 = std::max<LONGLONG>(0, nFirst - m_nDataOffset) / m_nFrameSize;
      // (Rounded up without adding first: a change to the file's end comes as LLONG_MAX.)
      const LONGLONG nBytes = nEnd - m_nDataOffset;
      const LONGLONG f1 = nBytes / m_nFrameSize + (nBytes % m_nFrameSize != 0);
      const int nBlocks = BlockCount();
      const LONGLONG b1 = std::min<LONGLONG>(nBlocks, f1 / kBlockFrames + (f1 % kBlockFrames != 0));
      for (LONGLONG b = f0 / kBlockFrames; b < b1; ++b) {
        if (m_ready.Get(size_t(b))) {
          m_ready.Clear(size_t(b));
          ++m_nPending;
        }
      }
      DropGroups(int(f0 / kBlockFrames), int(b1));
    }
  }
  m_wake.notify_all();
}

void CPeakSummary::SetLength(int nFrames)
{
  nFrames = std::max(0, nFrames);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (nFrames == m_nFrames && m_bSized) return;
  }
  {
    // Only a change waits for the builder to have populated the arrays.
    std::lock_guard<std::mutex> arrays(m_arraysLock);
    std::lock_guard<std::mutex> guard(m_lock);
    if (nFrames == m_nFrames && m_bSized) return;
    m_bSized = TRUE;
    const int nOldBlocks = BlockCount();
    const int nKept = std::min(m_nFrames, nFrames) / kBlockFrames;
    m_nFrames = nFrames;
    const int nBlocks = BlockCount();
    // The block that held the old end is redone; blocks past the old end come in as not ready.
    for (int b = nKept; b < nOldBlocks; ++b) {
      if (b < nBlocks && m_ready.Get(b)) {
        m_ready.Clear(b);
        ++m_nPending;
      } else if (b >= nBlocks && !m_ready.Get(b)) {
        --m_nPending;
      }
    }
    if (nBlocks > nOldBlocks) m_nPending += nBlocks - nOldBlocks;
    m_ready.Resize(nBlocks);
    m_low.Resize(size_t(nBlocks) * m_nChannels);
    m_high.Resize(size_t(nBlocks) * m_nChannels);
    const int nGroups = (nBlocks + kGroupBlocks - 1) / kGroupBlocks;
    m_groupReady.Resize(nGroups);
    m_groupLow.Resize(size_t(nGroups) * m_nChannels);
    m_groupHigh.Resize(size_t(nGroups) * m_nChannels);
    // Groups past the old end come in zeroed (not made): only the old ones from the first block
    // redone on are dropped.
    DropGroups(nKept, std::min(nBlocks, nOldBlocks + 1));
    ++m_nGeneration;
    m_bStalled = FALSE;
    if (m_nPending == 0) m_built.notify_all();
  }
  m_wake.notify_all();
}

BOOL CPeakSummary::TakeStamp(BY_HANDLE_FILE_INFORMATION& info) const
{
  return CPeakStore::TakeIdentity(m_strName, info);
}

void CPeakSummary::Offer(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample, int nFrames,
                         std::vector<short> low, std::vector<short> high)
{
  OfferedSummary offer = {
    lpszName, {}, nDataOffset, nChannels, nBitsPerSample, nFrames, std::move(low), std::move(high), {}};
  const size_t nValues =
    size_t((LONGLONG(nFrames) + kBlockFrames - 1) / kBlockFrames) * size_t(std::max(1, nChannels));
  if (nFrames < 0 || offer.low.size() != nValues || offer.high.size() != nValues ||
      !CPeakStore::TakeIdentity(lpszName, offer.info))
    return;
  KeepOffer(std::move(offer));
}

void CPeakSummary::OfferStored(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample,
                               int nFrames, const CPeakSource& source)
{
  OfferedSummary offer = {lpszName, {}, nDataOffset, nChannels, nBitsPerSample, nFrames, {}, {}, {}};
  if (nFrames < 0 || !CPeakStore::TakeIdentity(lpszName, offer.info)) return;
  const CPeakLayout layout = {nDataOffset, std::max(1, nChannels), nBitsPerSample, nFrames, kBlockFrames};
  offer.strStore = CPeakStore::PathFor(lpszName, offer.info, nFrames);
  if (offer.strStore.IsEmpty()) {
    // A file that gets no stored summary is offered in memory.
    std::vector<short> low(CPeakStore::ValueCount(layout)), high(low.size());
    if (source(FALSE, 0, low.size(), low.data()) && source(TRUE, 0, high.size(), high.data()))
      Offer(lpszName, nDataOffset, nChannels, nBitsPerSample, nFrames, std::move(low), std::move(high));
    return;
  }
  if (!CPeakStore::Save(offer.strStore, lpszName, offer.info, layout, source)) return;
  // Kept so that a change that keeps the file's identity drops the stored summary too.
  KeepOffer(std::move(offer));
}

void CPeakSummary::Withdraw(LPCSTR lpszName)
{
  if (g_nOffers == 0) return;
  // By name, and by identity for a file renamed since (a change that kept its size and time).
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL bStamp = CPeakStore::TakeIdentity(lpszName, info);
  std::lock_guard<std::mutex> guard(g_offerLock);
  std::erase_if(g_offers, [&](const OfferedSummary& o) {
    const bool bSame =
      OrvaSameFile(o.strName, lpszName) || (bStamp && CPeakStore::SameIdentity(o.info, info));
    if (bSame && !o.strStore.IsEmpty()) DeleteFileA(o.strStore);
    return bSame;
  });
  g_nOffers = int(g_offers.size());
}

BOOL CPeakSummary::TakeOffered()
{
  OfferedSummary offer;
  {
    std::lock_guard<std::mutex> guard(g_offerLock);
    auto it = std::find_if(g_offers.begin(), g_offers.end(), [&](const OfferedSummary& o) {
      return o.strStore.IsEmpty() && CPeakStore::SameIdentity(o.info, m_opened);
    });
    if (it == g_offers.end()) return FALSE;
    offer = std::move(*it);
    g_offers.erase(it);
    g_nOffers = int(g_offers.size());
  }
  if (offer.nDataOffset != m_nDataOffset || offer.nChannels != m_nChannels || offer.nBits != m_nBits ||
      offer.nFrames != m_nFrames || offer.low.size() != m_low.size())
    return FALSE;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    std::copy(offer.low.begin(), offer.low.end(), m_low.data());
    std::copy(offer.high.begin(), offer.high.end(), m_high.data());
    m_ready.SetAll();
    m_nPending = 0;
    MakeGroups(0, BlockCount());
    if (!m_strStore.IsEmpty()) {
      m_takenLow = std::move(offer.low);
      m_takenHigh = std::move(offer.high);
    }
  }
  return TRUE;
}

BOOL CPeakSummary::CheckFile()
{
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL bHave = TakeStamp(info);
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_bDropped) return FALSE;
  if (m_bStampKnown && m_nStampGeneration == m_nGeneration) {
    // Nothing reported since the stamp: the file must be as it was.
    if (!bHave || info.dwVolumeSerialNumber != m_stamp.dwVolumeSerialNumber ||
        info.nFileIndexHigh != m_stamp.nFileIndexHigh || info.nFileIndexLow != m_stamp.nFileIndexLow ||
        info.nFileSizeHigh != m_stamp.nFileSizeHigh || info.nFileSizeLow != m_stamp.nFileSizeLow ||
        std::memcmp(&info.ftLastWriteTime, &m_stamp.ftLastWriteTime, sizeof(FILETIME)) != 0) {
      m_bDropped = TRUE;
      m_built.notify_all();
      return FALSE;
    }
    return TRUE;
  }
  m_bStampKnown = bHave;
  m_stamp = info;
  m_nStampGeneration = m_nGeneration;
  return TRUE;
}

BOOL CPeakSummary::Fold(int nFirst, int nEnd, short* pLow, short* pHigh)
{
  std::unique_lock<std::mutex> guard(m_lock);
  m_built.wait(guard, [this] { return !m_bLoading || m_bStop; });
  if (m_bDropped || nFirst < 0 || nEnd > BlockCount() || nEnd <= nFirst) return FALSE;
  // The whole groups inside, when all are made ([b0, b1), else empty), and the blocks on either side of
  // them one by one.
  const int g0 = (nFirst + kGroupBlocks - 1) / kGroupBlocks, g1 = nEnd / kGroupBlocks;
  int b0 = nEnd, b1 = nEnd;
  if (g1 > g0 && !std::memchr(m_groupReady.data() + g0, 0, size_t(g1 - g0))) {
    b0 = g0 * kGroupBlocks;
    b1 = g1 * kGroupBlocks;
  }
  if (!m_ready.AllSet(nFirst, b0) || !m_ready.AllSet(b1, nEnd)) return FALSE;
  const size_t c = size_t(m_nChannels);
  if (b0 > nFirst)
    FoldPeaks16(m_low.data() + nFirst * c, m_high.data() + nFirst * c, b0 - nFirst, m_nChannels, pLow, pHigh);
  if (b1 > b0)
    FoldPeaks16(m_groupLow.data() + b0 / kGroupBlocks * c, m_groupHigh.data() + b0 / kGroupBlocks * c,
                (b1 - b0) / kGroupBlocks, m_nChannels, pLow, pHigh);
  if (nEnd > b1)
    FoldPeaks16(m_low.data() + b1 * c, m_high.data() + b1 * c, nEnd - b1, m_nChannels, pLow, pHigh);
  return TRUE;
}

void CPeakSummary::MakeGroups(int nFirst, int nEnd)
{
  const int nBlocks = BlockCount();
  const size_t c = size_t(m_nChannels);
  for (int g = nFirst / kGroupBlocks; g * kGroupBlocks < std::min(nEnd, nBlocks); ++g) {
    const int b0 = g * kGroupBlocks, n = std::min(nBlocks - b0, int(kGroupBlocks));
    m_groupReady[g] = m_ready.AllSet(b0, b0 + n);
    if (!m_groupReady[g]) continue;
    short* pLow = m_groupLow.data() + g * c;
    short* pHigh = m_groupHigh.data() + g * c;
    std::fill_n(pLow, c, SHRT_MAX);
    std::fill_n(pHigh, c, SHRT_MIN);
    FoldPeaks16(m_low.data() + b0 * c, m_high.data() + b0 * c, n, m_nChannels, pLow, pHigh);
  }
}

void CPeakSummary::DropGroups(int nFirst, int nEnd)
{
  const int nGroups = int(m_groupReady.size());
  // A clear flag is not written: a fresh page stays untouched.
  for (int g = std::max(0, nFirst / kGroupBlocks); g < nGroups && g * kGroupBlocks < nEnd; ++g)
    if (m_groupReady[g]) m_groupReady[g] = 0;
}

void CPeakSummary::PopulateArrays()
{
  // The values are read only for blocks built (and the small arrays, read by the window, take a small
  // page at a time).
  std::lock_guard<std::mutex> arrays(m_arraysLock);
  m_low.Populate();
  m_high.Populate();
}

BOOL CPeakSummary::IsBuilt(int nFirst, int nEnd)
{
  std::unique_lock<std::mutex> guard(m_lock);
  m_built.wait(guard, [this] { return !m_bLoading || m_bStop; });
  if (m_bDropped || nFirst < 0 || nEnd > BlockCount() || nEnd <= nFirst) return FALSE;
  return m_ready.AllSet(nFirst, nEnd);
}

BOOL CPeakSummary::IsLoading()
{
  std::lock_guard<std::mutex> guard(m_lock);
  return m_bLoading && !m_bStop;
}

void CPeakSummary::HoldBuilds(BOOL bHold)
{
  {
    std::lock_guard<std::mutex> hold(g_holdLock);
    g_bHold = bHold;
  }
  g_holdWake.notify_all();
}

void CPeakSummary::Want(int nFirst, int nEnd)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWantFirst = std::max(0, nFirst);
    m_nWantEnd = std::min(nEnd, BlockCount());
  }
  m_wake.notify_all();
}

BOOL CPeakSummary::WaitUntilBuilt()
{
  std::unique_lock<std::mutex> guard(m_lock);
  m_built.wait(guard, [this] { return m_bDropped || m_bStop || m_nPending == 0; });
  return !m_bDropped && m_nPending == 0;
}

void CPeakSummary::Run()
{
  HANDLE h = CreateFileA(m_strName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<BYTE> buffer(size_t(kChunkBlocks) * kBlockFrames * m_nFrameSize);
  std::vector<short> low(size_t(kChunkBlocks) * m_nChannels), high(low.size());
  std::vector<BYTE> low8(m_nChannels), high8(m_nChannels);
  int nHint = 0;  // no block before it is waiting
  // Waits while builds are held; true if it waited.
  auto waitWhileHeld = [this] {
    std::unique_lock<std::mutex> hold(g_holdLock);
    if (!g_bHold || m_bStopping) return false;
    g_holdWake.wait(hold, [this] { return !g_bHold || m_bStopping; });
    return true;
  };
  if (m_bLoading) waitWhileHeld();
  std::unique_lock<std::mutex> guard(m_lock);
  if (m_bLoading) {
    if (LoadStored(guard)) m_bStored = TRUE;
    m_bLoading = FALSE;
    m_built.notify_all();
  }
  if (m_bOffered) {
    if (m_nPending == 0) Store(guard);
    // Not stored: changed since.
    std::vector<short>().swap(m_takenLow);
    std::vector<short>().swap(m_takenHigh);
  }
  if (h == INVALID_HANDLE_VALUE) {
    m_bDropped = TRUE;
    m_built.notify_all();
  }
  // No value is built yet (nor read by a window) until the first chunk is.
  bool bFresh = !m_bStored && !m_bOffered;
  for (;;) {
    m_wake.wait(guard, [this] { return m_bStop || (!m_bDropped && !m_bStalled && m_nPending > 0); });
    if (m_bStop) break;
    // Held before the blocks are chosen: the choice is made afresh after, with what was asked meanwhile.
    guard.unlock();
    const bool bHeld = waitWhileHeld();
    guard.lock();
    if (bHeld) continue;
    const int nBlocks = BlockCount();
    nHint = std::min(nHint, nBlocks);
    // The blocks a window waits for come first; then on from the last read.
    m_nWantEnd = std::min(m_nWantEnd, nBlocks);
    if (m_nWantFirst < m_nWantEnd) {
      m_nWantFirst = int(m_ready.FirstClear(m_nWantFirst, m_nWantEnd));
      if (m_nWantFirst < m_nWantEnd) nHint = m_nWantFirst;
    }
    size_t nWaiting = m_ready.FirstClear(nHint, nBlocks);
    if (nWaiting == size_t(nBlocks)) {
      nWaiting = m_ready.FirstClear(0, nHint);
      if (nWaiting == size_t(nHint)) {
        m_nPending = 0;  // cannot happen; keeps the loop from spinning
        continue;
      }
    }
    const int b0 = int(nWaiting);
    nHint = b0;
    const int b1 = std::min(nBlocks, b0 + kChunkBlocks);
    const LONGLONG f0 = LONGLONG(b0) * kBlockFrames;
    const int nFrames = int(std::min<LONGLONG>(m_nFrames, LONGLONG(b1) * kBlockFrames) - f0);
    const unsigned nGeneration = m_nGeneration;
    guard.unlock();
    waitWhileHeld();

    const LONGLONG nOffset = m_nDataOffset + f0 * m_nFrameSize;
    LONG nHigh = LONG(nOffset >> 32);
    DWORD dwRead = 0;
    BOOL bOk =
      SetFilePointer(h, LONG(nOffset & 0xFFFFFFFF), &nHigh, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
      ReadFile(h, buffer.data(), DWORD(nFrames) * m_nFrameSize, &dwRead, nullptr);
    const int nGot = bOk ? int(dwRead / m_nFrameSize) : 0;
    int nDone = 0;  // whole blocks read
    for (int b = b0; b < b1; ++b) {
      const int nFrom = (b - b0) * kBlockFrames, nTo = std::min(nFrames, nFrom + kBlockFrames);
      if (nTo > nGot) break;
      short* pLow = low.data() + size_t(b - b0) * m_nChannels;
      short* pHigh = high.data() + size_t(b - b0) * m_nChannels;
      const BYTE* p = buffer.data() + size_t(nFrom) * m_nFrameSize;
      if (m_nBits == 8) {
        std::fill(low8.begin(), low8.end(), BYTE(255));
        std::fill(high8.begin(), high8.end(), BYTE(0));
        ScanPeaks8(p, nTo - nFrom, m_nChannels, low8.data(), high8.data());
        std::copy(low8.begin(), low8.end(), pLow);
        std::copy(high8.begin(), high8.end(), pHigh);
      } else {
        std::fill(pLow, pLow + m_nChannels, SHRT_MAX);
        std::fill(pHigh, pHigh + m_nChannels, SHRT_MIN);
        ScanPeaks16((const short*)p, nTo - nFrom, m_nChannels, pLow, pHigh);
      }
      ++nDone;
    }

    if (bFresh) PopulateArrays();
    bFresh = false;
    guard.lock();
    if (m_bStop) break;
    if (nGeneration != m_nGeneration) continue;  // changed meanwhile: read again
    if (nDone == 0) {
      // Shorter than reported: the owner's new length is on its way (a change behind its back is
      // caught by CheckFile). Nothing more is read until the next report.
      m_bStalled = TRUE;
      continue;
    }
    for (int i = 0; i < nDone; ++i) {
      const int b = b0 + i;
      std::copy_n(low.data() + size_t(i) * m_nChannels, m_nChannels, m_low.data() + size_t(b) * m_nChannels);
      std::copy_n(high.data() + size_t(i) * m_nChannels, m_nChannels,
                  m_high.data() + size_t(b) * m_nChannels);
      if (!m_ready.Get(b)) {
        m_ready.Set(b);
        --m_nPending;
      }
    }
    MakeGroups(b0, b0 + nDone);
    if (m_nPending == 0) {
      m_ready.SetAll();  // its words go until a change
      m_built.notify_all();
      Store(guard);
    }
  }
  guard.unlock();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

BOOL CPeakSummary::LoadStored(std::unique_lock<std::mutex>& guard)
{
  const CPeakLayout layout = {m_nDataOffset, m_nChannels, m_nBits, m_nOpenFrames, kBlockFrames};
  const size_t nValues = CPeakStore::ValueCount(layout);
  if (m_bStop || m_nGeneration != m_nOpenGeneration || m_low.size() != nValues) return FALSE;
  // The stored summary is read and checked without the lock: the window's thread asks whether it is
  // still being read, and must not wait for the answer.
  const size_t c = size_t(m_nChannels), nGroups = m_groupReady.size();
  guard.unlock();
  // The groups are folded from the values as they are checked, so that the mapped values are read
  // only where a window draws them.
  std::vector<short> groupLow(nGroups * c, SHRT_MAX), groupHigh(nGroups * c, SHRT_MIN);
  auto see = [&](BOOL bHigh, size_t nFirst, const short* p, size_t n) {
    if (bHigh)
      FoldIntoGroups<true>(groupHigh.data(), c, nFirst, p, n);
    else
      FoldIntoGroups<false>(groupLow.data(), c, nFirst, p, n);
  };
  short *pLow = nullptr, *pHigh = nullptr;
  const BOOL bMapped = CPeakStore::Map(m_strStore, m_opened, layout, RoomFor(nValues), see, &pLow, &pHigh);
  guard.lock();
  if (!bMapped) return FALSE;
  // A change reported meanwhile: the values are built again instead.
  if (m_bStop || m_nGeneration != m_nOpenGeneration || m_low.size() != nValues ||
      m_groupReady.size() != nGroups) {
    VirtualFree(pLow, 0, MEM_RELEASE);
    VirtualFree(pHigh, 0, MEM_RELEASE);
    return FALSE;
  }
  m_low.Adopt(pLow, nValues, RoomFor(nValues));
  m_high.Adopt(pHigh, nValues, RoomFor(nValues));
  std::copy(groupLow.begin(), groupLow.end(), m_groupLow.data());
  std::copy(groupHigh.begin(), groupHigh.end(), m_groupHigh.data());
  m_ready.SetAll();
  m_nPending = 0;
  std::fill_n(m_groupReady.data(), m_groupReady.size(), BYTE(1));
  return TRUE;
}

void CPeakSummary::MapStored()
{
  const CPeakLayout layout = {m_nDataOffset, m_nChannels, m_nBits, m_nOpenFrames, kBlockFrames};
  const size_t nValues = CPeakStore::ValueCount(layout);
  short *pLow = nullptr, *pHigh = nullptr;
  if (!CPeakStore::Map(
        m_strStore, m_opened, layout, RoomFor(nValues), [](BOOL, size_t, const short*, size_t) {}, &pLow,
        &pHigh))
    return;
  std::lock_guard<std::mutex> guard(m_lock);
  // What was stored is what the summary holds only while nothing has changed.
  if (m_bDropped || m_nGeneration != m_nOpenGeneration || m_low.size() != nValues) {
    VirtualFree(pLow, 0, MEM_RELEASE);
    VirtualFree(pHigh, 0, MEM_RELEASE);
    return;
  }
  m_low.Adopt(pLow, nValues, RoomFor(nValues));
  m_high.Adopt(pHigh, nValues, RoomFor(nValues));
}

void CPeakSummary::Store(std::unique_lock<std::mutex>& guard)
{
  if (m_bStored || m_strStore.IsEmpty() || m_bDropped || m_nGeneration != m_nOpenGeneration) return;
  m_bStored = TRUE;
  const size_t nValues = m_low.size();
  // An offer taken at the opening is what the summary holds: nothing has changed since.
  std::vector<short> low = std::move(m_takenLow), high = std::move(m_takenHigh);
  const bool bTaken = low.size() == nValues && high.size() == nValues;
  guard.unlock();
  // Only for the file as it was opened: a write not yet reported shows in its identity.
  BY_HANDLE_FILE_INFORMATION info;
  if (TakeStamp(info) && CPeakStore::SameIdentity(info, m_opened)) {
    const CPeakLayout layout = {m_nDataOffset, m_nChannels, m_nBits, m_nOpenFrames, kBlockFrames};
    BOOL bSaved;
    if (bTaken) {
      bSaved = CPeakStore::Save(m_strStore, m_strName, m_opened, layout, low, high);
    } else {
      // The summary's own values, a piece at a time under the lock; a change meanwhile ends the write.
      bSaved = CPeakStore::Save(
        m_strStore, m_strName, m_opened, layout, [this](BOOL bHigh, size_t nFirst, size_t nCount, short* p) {
          std::lock_guard<std::mutex> piece(m_lock);
          const CZeroedArray<short>& values = bHigh ? m_high : m_low;
          if (m_bDropped || m_nGeneration != m_nOpenGeneration || nFirst + nCount > values.size())
            return FALSE;
          std::copy_n(values.data() + nFirst, nCount, p);
          return TRUE;
        });
    }
    if (bSaved) MapStored();
  }
  guard.lock();
}
