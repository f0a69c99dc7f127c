/*
 * Silences a block of frames with linear fades outside both its ends, and searches for zero
 * crossings. SmartMuteSamples does the arithmetic for the preview filter and the file writer
 * alike, so what is heard matches what is written. Frame numbers are absolute file positions
 * throughout, which lets a caller hand over one chunk at a time without a step in the fades.
 * SmartMute wraps the chunked writer in an undo record and a progress window.
 */
#include "tools/SmartMute.h"

#include "tools/WaveFrames.h"
#include "ui/ProgressDlg.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <vector>

namespace {

// v for one sample in deviations from its zero level; products in 64 bits.
template <typename T>
void MuteChannel(T* p, int C, int c, int nFrom, int nTo, const CSmartMuteParams& m, int nZero)
{
  // A fade of 70000 frames times a 16-bit sample exceeds 32 bits, hence the wide types.
  const long long S = m.nStart, E = m.nEnd, F = std::max(0, m.nFade);
  // When the block starts less than F frames into the file the fade-out is shortened, not cut off:
  // S = 4 and F = 10 give a ramp of 4 frames that still begins at full level.
  const long long f = std::max(0LL, S - F);
  auto apply = [&](long long lo, long long hi, auto weight) {
    lo = std::max<long long>(lo, nFrom);
    hi = std::min<long long>(hi, nTo);
    for (long long i = lo; i < hi; ++i) {
      // p holds frame nFrom first, so the absolute frame number is made relative here.
      T& s = p[(i - nFrom) * C + c];
      long long v = (long long)s - nZero;
      s = T(weight(v, i) + nZero);
    }
  };
  // With S = 100 and F = 10, frame 90 keeps its full level, frame 95 half of it and frame 99 a
  // tenth.
  if (S > f) apply(f, S, [&](long long v, long long i) { return v * (S - i) / (S - f); });
  apply(S, E, [](long long, long long) { return 0LL; });
  // Mirrors the fade-out: frame E is still silent and the last fade frame has (F - 1) / F of its
  // level.
  if (F > 0) apply(E, E + F, [&](long long v, long long i) { return v * (i - E) / F; });
}

template <typename T>
void Mute(T* p, int C, int nFrom, int nTo, const CSmartMuteParams& m, int nZero)
{
  if (C == 1) {
    MuteChannel(p, 1, 0, nFrom, nTo, m, nZero);
    return;
  }
  // Tested by exclusion, so that choice 2 passes both conditions.
  if (m.nChannel != 1) MuteChannel(p, C, 0, nFrom, nTo, m, nZero);
  if (m.nChannel != 0) MuteChannel(p, C, 1, nFrom, nTo, m, nZero);
}

}  // namespace

void SmartMuteSamples(void* pFrames, int nBits, int nChannels, int nFrom, int nTo,
                      const CSmartMuteParams& params)
{
  if (nTo <= nFrom || (nChannels != 1 && nChannels != 2)) return;
  // 8-bit samples are unsigned around 128: 200 at half level is 72 / 2 + 128 = 164. Any other
  // depth is handled as 16-bit.
  if (nBits == 8)
    Mute(static_cast<BYTE*>(pFrames), nChannels, nFrom, nTo, params, 128);
  else
    Mute(static_cast<SHORT*>(pFrames), nChannels, nFrom, nTo, params, 0);
}

BOOL SmartMuteFilter(CWaveWnd* pWnd, SHORT* pFrames, int nFrom, int nTo, const CSmartMuteParams& params)
{
  SmartMuteSamples(pFrames, 16, pWnd && pWnd->IsStereo() ? 2 : 1, nFrom, nTo, params);
  return TRUE;
}

void SmartMutePlayFilter(CWaveWnd* pWnd, BYTE* pBlock, int nFirst, int nEnd, void* pContext)
{
  if (!pWnd || !pContext) return;
  const CWaveHeader& header = pWnd->GetWaveFile().Header();
  SmartMuteSamples(pBlock, header.m_wBitsPerSample == 8 ? 8 : 16, header.m_nChannels, nFirst, nEnd,
                   *static_cast<const CSmartMuteParams*>(pContext));
}

BOOL SmartMuteFile(CWaveFile& file, int C, int nFrom, int nTo, const CSmartMuteParams& params,
                   CProgressSink* pProgress)
{
  const int nLength = file.GetLength();
  const int F = std::max(0, params.nFade);
  // Only the frames from the fade-out to the end of the fade-in change.
  const int nFirst = std::max({nFrom, 0, params.nStart - F});
  const int nEnd = std::min({nTo, nLength, params.nEnd + F});
  if (nEnd <= nFirst) return TRUE;
  // Either way the buffer holds 32768 samples.
  const int nChunk = C == 2 ? 16384 : 32768;
  std::vector<SHORT> buffer(size_t(nChunk) * C);
  const int nTotal = nEnd - nFirst;
  for (int x = nFirst; x < nEnd;) {
    int n = std::min(nChunk, nEnd - x);
    ReadFrames16(file, x, n, buffer.data());
    SmartMuteSamples(buffer.data(), 16, C, x, x + n, params);
    if (!WriteFrames16(file, x, n, buffer.data())) return FALSE;
    x += n;
    // Of 100000 mono frames 67232 remain after the first chunk, which shows as 33 percent. A
    // cancel on the final chunk still counts as success, because everything has been written.
    int nRemaining = nEnd - x;
    // Cancel stops after the chunk just written.
    if (pProgress && pProgress->SetPercent(int(100 - (long long)nRemaining * 100 / nTotal), TRUE))
      return x >= nEnd;
  }
  return TRUE;
}

BOOL SmartMute(CWaveWnd* pWnd, int nFrom, int nTo, const CSmartMuteParams& params)
{
  if (!pWnd) return FALSE;
  const int nLength = pWnd->GetWaveFile().GetLength();
  const int F = std::max(0, params.nFade);
  // The undo record comes before the first write, so a refusal leaves the file untouched and a
  // cancelled mute has a record to go back to.
  if (pWnd->PrepareNewUndo(std::max(0, params.nStart - F), std::min(nLength - 1, params.nEnd + F),
                           CChartWnd::undoOverwrite) != 0)
    return FALSE;
  CProgressDlg progress;
  progress.Create(pWnd);
  CInPlaceEditScope edit(&pWnd->GetWaveFile());
  BOOL bOk = SmartMuteFile(pWnd->GetWaveFile(), pWnd->IsStereo() ? 2 : 1, nFrom, nTo, params, &progress);
  progress.Close();
  return bOk;
}

int FindZeroCrossing(CWaveWnd* pWnd, int a, int d, int r, int c)
{
  if (!pWnd) return a;
  CWaveFile& file = pWnd->GetWaveFile();
  const int nLength = file.GetLength();
  const int C = pWnd->IsStereo() ? 2 : 1;
  if (c < 0 || c >= C) c = 0;
  const int nChunk = C == 2 ? 16384 : 32768;
  std::vector<SHORT> buffer(size_t(nChunk) * C);
  BOOL bHavePrevious = FALSE;
  int nPrevious = 0;
  // The first sample seen only sets the reference and cannot be a crossing. After 5, a -3 is one,
  // reported at the frame of the -3; the reference carries over from chunk to chunk.
  auto isCrossing = [&](int v) {
    BOOL bCross = bHavePrevious && ((v >= 0 && nPrevious <= 0) || (v <= 0 && nPrevious > 0));
    bHavePrevious = TRUE;
    nPrevious = v;
    return bCross;
  };
  if (d > 0) {
    const int hi = int(std::min<long long>((long long)a + r, nLength));
    // The last frame of the range only ends the scan.
    for (int x = a; x < hi - 1; x += nChunk) {
      int n = std::min(nChunk, hi - 1 - x);
      ReadFrames16(file, x, n, buffer.data());
      for (int i = 0; i < n; ++i)
        if (isCrossing(buffer[size_t(i) * C + c])) return x + i;
    }
    // Hits end at hi - 2 here and at lo + 1 in the backward scan, so returning hi or lo
    // unambiguously means that nothing was found.
    return hi;
  }
  const int lo = std::max(0, a - r);
  for (int x = a; x > lo + 1;) {
    int n = std::min(nChunk, x - (lo + 1));
    ReadFrames16(file, x - n, n, buffer.data());
    // Each chunk is read in file order but walked from its end, to keep the samples in descending
    // order.
    for (int i = n - 1; i >= 0; --i)
      if (isCrossing(buffer[size_t(i) * C + c])) return x - n + i;
    x -= n;
  }
  return lo;
}
