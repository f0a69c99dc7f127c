/*
 * Joins two wave files in three stretches: frames of in1 up to the overlap, H mixed frames, then
 * the rest of in2. WriteCrossfade first turns the cursors, the fade and the audition range into
 * frame bounds. It then works in blocks of at most kBlock frames and asks CrossfadeWeights for the
 * two weights of each overlap frame. The mix is made in place in buffer1, and progress, which can
 * cancel the run, is reported after each block.
 */
#include "tools/Crossfade.h"

#include "core/WaveFile.h"
#include "ui/ProgressSink.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

void CrossfadeWeights(int k, int I, BOOL bLog, double& w1, double& w2)
{
  // The weights stay the same for 5 frames and add up to 1. With I = 20, frame 50 is step 10: w2
  // is 0.5 linear, but log10(11) / log10(20), about 0.80, logarithmic.
  const int s = k / 5;
  // Tested before the divisions: an overlap under 5 frames has I = 0 and is input 2 throughout.
  if (s >= I || I <= 0) {
    w1 = 0.0;
    w2 = 1.0;
  } else if (!bLog || I == 1) {
    w2 = double(s) / I;
    w1 = 1.0 - w2;
  } else {
    w2 = std::log10(double(s + 1)) / std::log10(double(I));
    w1 = 1.0 - w2;
  }
}

namespace {

const int kBlock = 65536;

// Keeps a file's 8-bit conversion off for the run.
struct RawSamples {
  CWaveFile& file;
  BOOL bConvert;
  explicit RawSamples(CWaveFile& f) : file(f), bConvert(f.SetConvert8Bit(FALSE)) {}
  ~RawSamples() { file.SetConvert8Bit(bConvert); }
};

}  // namespace

CrossfadeResult WriteCrossfade(CWaveFile& in1, CWaveFile& in2, const CCrossfadeParams& p, CWaveFile& out,
                               CProgressSink* pProgress)
{
  const long long len1 = in1.GetLength(), len2 = in2.GetLength();
  const long long c1 = p.nCursor1, c2 = p.nCursor2;
  const long long h = p.nFade > 9 ? p.nFade / 2 : 10;
  long long e = 0, g = len2 - 1;
  if (p.bAudition) {
    long long A = std::max<long long>(std::min<long long>(p.nMax, in1.Header().m_nSamplesPerSec), p.nMin);
    e = std::max(0LL, c1 - A - h);
    g = std::min(len2 - 1, c2 + A + h);
  }
  const long long b = std::min(c1 + h, len1 - 1);
  const long long l = std::max(0LL, c2 - h);
  // The frames before and after the cursors are limited by what both files can give. Far from the
  // ends, nFade = 100 gives h = t = u = 50, H = 101 and I = 20.
  const long long t = std::min({h, c1 - e, c2 - l});
  const long long u = std::min({h, g - c2, b - c1});
  const long long H = t + u + 1;
  const int I = int(H / 5);
  if (e >= b || l >= g || H <= 0) return crossfadeNothing;

  RawSamples raw1(in1), raw2(in2), rawOut(out);
  out.SetHeader(in1.Header());
  const int nAlign = std::max<int>(1, in1.Header().m_nBlockAlign);
  const int C = std::max<int>(1, in1.Header().m_nChannels);
  const BOOL b8Bit = in1.Header().m_wBitsPerSample == 8;
  std::vector<BYTE> buffer1, buffer2;
  try {
    buffer1.resize(size_t(kBlock) * nAlign);
    buffer2.resize(size_t(kBlock) * nAlign);
  } catch (const std::bad_alloc&) {
    return crossfadeNoMemory;
  }
  const long long nTotal = (b - H - e + 1) + H + (g - (l + H) + 1);
  long long nDone = 0;
  if (out.Seek(0, FILE_BEGIN) < 0) return crossfadeDiskFull;
  auto progress = [&]() {
    return pProgress && pProgress->SetPercent(int(nTotal > 0 ? nDone * 100 / nTotal : 100), TRUE);
  };
  // Frames first .. last of a file unchanged.
  auto copy = [&](CWaveFile& in, long long first, long long last) -> CrossfadeResult {
    for (long long x = first; x <= last;) {
      int n = int(std::min<long long>(kBlock, last - x + 1));
      if (in.Seek(int(x), FILE_BEGIN) < 0 || in.Read(buffer1.data(), n) != n) return crossfadeDiskFull;
      if (out.Write(buffer1.data(), n) != n) return crossfadeDiskFull;
      x += n;
      nDone += n;
      if (progress()) return crossfadeCancelled;
    }
    return crossfadeDone;
  };
  // If the overlap starts at frame e, this range is empty and nothing is copied.
  CrossfadeResult result = copy(in1, e, b - H);
  if (result != crossfadeDone) return result;
  for (long long k0 = 0; k0 < H;) {
    int n = int(std::min<long long>(kBlock, H - k0));
    if (in1.Seek(int(b - H + 1 + k0), FILE_BEGIN) < 0 || in1.Read(buffer1.data(), n) != n)
      return crossfadeDiskFull;
    if (in2.Seek(int(l + k0), FILE_BEGIN) < 0 || in2.Read(buffer2.data(), n) != n) return crossfadeDiskFull;
    for (int j = 0; j < n; ++j) {
      double w1, w2;
      CrossfadeWeights(int(k0 + j), I, p.bLog, w1, w2);
      for (int c = 0; c < C; ++c) {
        if (b8Bit) {
          BYTE& o = buffer1[size_t(j) * C + c];
          // 8-bit samples are unsigned around 128, so they are centred before weighting: bytes 228
          // and 78 at half weight each give 128 + 50 - 25 = 153.
          int x1 = int(o) - 128, x2 = int(buffer2[size_t(j) * C + c]) - 128;
          o = BYTE(std::clamp(128 + int(std::trunc(w1 * x1)) + int(std::trunc(w2 * x2)), 0, 255));
        } else {
          SHORT* s1 = reinterpret_cast<SHORT*>(buffer1.data()) + size_t(j) * C + c;
          const SHORT* s2 = reinterpret_cast<const SHORT*>(buffer2.data()) + size_t(j) * C + c;
          int v = int(std::trunc(w1 * *s1)) + int(std::trunc(w2 * *s2));
          *s1 = SHORT(std::clamp(v, -32768, 32767));
        }
      }
    }
    if (out.Write(buffer1.data(), n) != n) return crossfadeDiskFull;
    k0 += n;
    nDone += n;
    if (progress()) return crossfadeCancelled;
  }
  return copy(in2, l + H, g);
}
