#include "core/PeakScan.h"

#include <algorithm>
#include <cstddef>

#include "core/Vec4.h"

namespace {

// A vector's lanes, which hold whole frames, folded into each channel's low and high: the halves,
// then the quarters while they still hold whole frames, then lane by lane.
template <class V, class T>
void FoldLanes(V lo, V hi, int nChannels, T* pLow, T* pHigh)
{
  constexpr int L = int(sizeof(V) / sizeof(T));
  int nLanes = L;
  if ((L / 2) % nChannels == 0) {
    lo = MinVec(lo, ShuffleWords<2, 3, 0, 1>(lo));
    hi = MaxVec(hi, ShuffleWords<2, 3, 0, 1>(hi));
    nLanes = L / 2;
    if ((L / 4) % nChannels == 0) {
      lo = MinVec(lo, ShuffleWords<1, 0, 3, 2>(lo));
      hi = MaxVec(hi, ShuffleWords<1, 0, 3, 2>(hi));
      nLanes = L / 4;
    }
  }
  for (int k = 0, c = 0; k < nLanes; ++k, c = c + 1 == nChannels ? 0 : c + 1) {
    pLow[c] = std::min<T>(pLow[c], lo[k]);
    pHigh[c] = std::max<T>(pHigh[c], hi[k]);
  }
}

// Lanes of a vector hold whole frames when the channel count divides the lane count; the tail and
// other channel counts go one sample at a time.
template <class V, class T>
void Scan(const T* p, int nFrames, int nChannels, T* pLow, T* pHigh)
{
  constexpr int L = int(sizeof(V) / sizeof(T));
  const size_t n = size_t(std::max(0, nFrames)) * size_t(std::max(0, nChannels));
  size_t i = 0;
  if (nChannels > 0 && L % nChannels == 0 && n >= size_t(L)) {
    V lo, hi;
    for (int k = 0; k < L; ++k) {
      lo[k] = pLow[k % nChannels];
      hi[k] = pHigh[k % nChannels];
    }
    V lo2 = lo, hi2 = hi;
    for (; i + 4 * L <= n; i += 4 * L) {
      const V a = LoadVec<V>(p + i), b = LoadVec<V>(p + i + L);
      const V c = LoadVec<V>(p + i + 2 * L), d = LoadVec<V>(p + i + 3 * L);
      lo = MinVec(lo, MinVec(a, b));
      hi = MaxVec(hi, MaxVec(a, b));
      lo2 = MinVec(lo2, MinVec(c, d));
      hi2 = MaxVec(hi2, MaxVec(c, d));
    }
    for (; i + L <= n; i += L) {
      const V a = LoadVec<V>(p + i);
      lo = MinVec(lo, a);
      hi = MaxVec(hi, a);
    }
    FoldLanes<V>(MinVec(lo, lo2), MaxVec(hi, hi2), nChannels, pLow, pHigh);
  }
  for (; i < n; ++i) {
    const int c = int(i % size_t(nChannels));
    pLow[c] = std::min(pLow[c], p[i]);
    pHigh[c] = std::max(pHigh[c], p[i]);
  }
}

// The same over values already folded: the lows' minimum and the highs' maximum only, in one pass.
template <class V, class T>
void Fold(const T* pLows, const T* pHighs, int nEntries, int nChannels, T* pLow, T* pHigh)
{
  constexpr int L = int(sizeof(V) / sizeof(T));
  const size_t n = size_t(std::max(0, nEntries)) * size_t(std::max(0, nChannels));
  size_t i = 0;
  if (nChannels > 0 && L % nChannels == 0 && n >= size_t(L)) {
    V lo = LoadVec<V>(pLows), hi = LoadVec<V>(pHighs);
    for (i = L; i + L <= n; i += L) {
      lo = MinVec(lo, LoadVec<V>(pLows + i));
      hi = MaxVec(hi, LoadVec<V>(pHighs + i));
    }
    FoldLanes<V>(lo, hi, nChannels, pLow, pHigh);
  }
  for (int c = 0; i < n; ++i, c = c + 1 == nChannels ? 0 : c + 1) {
    pLow[c] = std::min(pLow[c], pLows[i]);
    pHigh[c] = std::max(pHigh[c], pHighs[i]);
  }
}

}  // namespace

void ScanPeaks16(const short* pFrames, int nFrames, int nChannels, short* pLow, short* pHigh)
{
  Scan<v8hi>(pFrames, nFrames, nChannels, pLow, pHigh);
}

void FoldPeaks16(const short* pLows, const short* pHighs, int nEntries, int nChannels, short* pLow,
                 short* pHigh)
{
  Fold<v8hi>(pLows, pHighs, nEntries, nChannels, pLow, pHigh);
}

void ScanPeaks8(const BYTE* pFrames, int nFrames, int nChannels, BYTE* pLow, BYTE* pHigh)
{
  Scan<v16qu>(pFrames, nFrames, nChannels, pLow, pHigh);
}
