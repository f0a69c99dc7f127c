/*
 * Turns real frames into their half spectrum and back, overwriting the buffer they came in.
 * SetSize has to come first: it fixes size and buffer and builds the tables of the path that size
 * takes, and Forward and Inverse then choose the path by the same test. The fast path sends the
 * frame through the work arrays of the complex core, with one pass that handles bins k and N - k
 * together. The other path runs butterfly stages in place, the inverse taking the forward steps in
 * reverse order. With a size below 2 both calls return without touching the data.
 */
#include "dsp/RealFFT.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "dsp/DspMessages.h"
#include "dsp/Vec4.h"

namespace {

// v, or with bPartial v's first three lanes and the fourth lane of orig.
inline v4sf Keep(bool bPartial, v4sf v, v4sf orig)
{
  if (!bPartial) return v;
  // The lanes are chosen by bit masks rather than arithmetic, so the kept lane returns bit for bit
  // what was loaded.
  const v4si mask = {-1, -1, -1, 0};
  return v4sf((v4si(v) & mask) | (v4si(orig) & ~mask));
}

// Writes eight floats in the order e0 o0 e1 o1, e2 o2 e3 o3.
inline void Interleave(float* p, v4sf even, v4sf odd)
{
  Store4(p, Shuffle4<0, 4, 1, 5>(even, odd));
  Store4(p + 4, Shuffle4<2, 6, 3, 7>(even, odd));
}
// Four consecutive j of a split-radix butterfly group: their twiddles from index k on, the
// legs I1, I3, I5, I7 ascending from i1 and I2, I4, I6, I8 descending from i2 + 3, Q apart.
struct SplitGroup {
  v4sf cc1, ss1, cc3, ss3, x1, x2, x3, x4, x5, x6, x7, x8;
};

// The descending legs are loaded reversed so that lane m of each leg and of each twiddle belongs
// to the same j + m. For them i2 is the lowest address of the four, not the position for lane 0.
inline SplitGroup LoadGroup(const float* x, int i1, int i2, int Q, const float* cc1, const float* ss1,
                            const float* cc3, const float* ss3, int k)
{
  return SplitGroup{Load4(cc1 + k),        Load4(ss1 + k),
                    Load4(cc3 + k),        Load4(ss3 + k),
                    Load4(x + i1),         Load4Reversed(x + i2),
                    Load4(x + i1 + Q),     Load4Reversed(x + i2 + Q),
                    Load4(x + i1 + 2 * Q), Load4Reversed(x + i2 + 2 * Q),
                    Load4(x + i1 + 3 * Q), Load4Reversed(x + i2 + 3 * Q)};
}

}  // namespace

CRealFFT::CRealFFT(int nPoints, float* pBuffer)
{
  SetSize(nPoints, pBuffer);
}

// On failure the size becomes 0, which makes Forward and Inverse return at once, while the buffer
// pointer and the tables stay as they were. A NULL pBuffer selects the object's own buffer; a
// caller's buffer is only pointed to and must hold positions up to nPoints.
BOOL CRealFFT::SetSize(int nPoints, float* pBuffer)
{
  if (nPoints > MAX_POINTS) {
    DspErrorBox(IDS_DSP_TOO_MANY_FFT_POINTS);
    m_nPoints = 0;
    m_nLog2Points = 0;
    return FALSE;
  }
  m_nPoints = nPoints;
  int m = 0;
  while ((1 << (m + 1)) <= nPoints) ++m;
  m_nLog2Points = nPoints > 0 ? m : 0;
  m_pBuffer = pBuffer ? pBuffer : m_ownBuffer;
  // IsFast reads m_nPoints, so the size has to be stored before this test.
  if (IsFast())
    PrepareFastTables();
  else
    PrepareTables();
  return TRUE;
}

void CRealFFT::PrepareFastTables()
{
  // Each path remembers the size of its own tables, so going from 64 points to 32 and back to 64
  // rebuilds nothing.
  if (m_nFastTablePoints == m_nPoints) return;
  m_nFastTablePoints = m_nPoints;
  const int n = m_nPoints, N = n / 2;
  const double twoPi = 6.283185307179586;
  m_core.SetSize(N);
  for (int k = 0; k <= N / 2; ++k) {
    const double a = twoPi * k / n;
    m_splitRe[k] = float(std::cos(a));
    m_splitIm[k] = float(-std::sin(a));
  }
  m_splitRe[N / 2] = 0.0f;  // exactly -i, so that bin n/4 comes out alike from both sides
  m_splitIm[N / 2] = -1.0f;
}

// z(t) = x(2t) + i x(2t + 1) has the transform Z; with A = Z(k), B = conj Z(N - k),
// E = (A + B)/2 and O = (A - B)/(2i), X(k) = E + W^k O and X(N - k) = conj(E - W^k O).
void CRealFFT::FastForward()
{
  // From here on indices start at 0: Re X(k) is x[k] and Im X(k) is x[n - k].
  float* x = m_pBuffer + 1;
  const int n = m_nPoints, N = n / 2;
  const int r = m_core.Forward(x);
  // The spectrum of the core lies in its work arrays, not in x, so the loop below can overwrite x
  // freely.
  const float* zr = m_core.Re(r);
  const float* zi = m_core.Im(r);
  const float zr0 = zr[0], zi0 = zi[0];
  // Bin 0 has no partner at N - 0 within the arrays. Its value gives X(0) and X(N), which are both
  // real, so no imaginary part is stored for them.
  x[0] = zr0 + zi0;
  x[N] = zr0 - zi0;
  const v4sf half = Splat4(0.5f);
  // N/2 is a multiple of 4 here, so the groups end exactly at N/2. With n = 64, N = 32 and k takes
  // 1, 5, 9, 13; the last group covers bins 13 to 16 and their mirrors 19 down to 16.
  for (int k = 1; k <= N / 2; k += 4) {
    const v4sf ar = Load4(zr + k), ai = Load4(zi + k);
    const v4sf br = Load4Reversed(zr + N - k - 3), bi = -Load4Reversed(zi + N - k - 3);
    const v4sf er = (ar + br) * half, ei = (ai + bi) * half;
    const v4sf orr = (ai - bi) * half, oi = (br - ar) * half;
    const v4sf wr = Load4(m_splitRe + k), wi = Load4(m_splitIm + k);
    const v4sf tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
    // In the last lane of the last group k equals N - k, so two stores hit the same real position
    // and two the same imaginary one. They agree because the twiddle there is exactly -i; a
    // rounded cosine would make the result depend on the order of the stores.
    Store4(x + k, er + tr);
    Store4Reversed(x + n - k - 3, ei + ti);
    Store4Reversed(x + N - k - 3, er - tr);
    Store4(x + N + k, ti - ei);
  }
}

// The forward split run backwards: Z(k) = S + iO with S = X(k) + conj X(N - k) and
// O = (X(k) - conj X(N - k)) conj W^k (both twice their size, which the scale 1/n takes
// back), transformed forward as conj Z and conjugated again.
void CRealFFT::FastInverse()
{
  float* x = m_pBuffer + 1;
  const int n = m_nPoints, N = n / 2;
  float* zr = m_core.Re(0);
  float* zi = m_core.Im(0);
  // Bin 0 is built from the two real bins X(0) and X(N), doubled like the others and already
  // conjugated.
  zr[0] = x[0] + x[N];
  zi[0] = -(x[0] - x[N]);
  for (int k = 1; k <= N / 2; k += 4) {
    const v4sf rk = Load4(x + k), ik = Load4Reversed(x + n - k - 3);
    const v4sf rn = Load4Reversed(x + N - k - 3), in = Load4(x + N + k);
    const v4sf sr = rk + rn, si = ik - in, dr = rk - rn, di = ik + in;
    const v4sf cr = Load4(m_splitRe + k), ci = -Load4(m_splitIm + k);
    const v4sf orr = dr * cr - di * ci, oi = dr * ci + di * cr;
    // The conjugate of Z goes into work buffer 0, the one the core reads when it is given NULL.
    // The mirrored bins follow from S(N - k) = conj S(k) and O(N - k) = conj O(k), hence the
    // changed signs of oi and si.
    Store4(zr + k, sr - oi);
    Store4(zi + k, -si - orr);
    Store4Reversed(zr + N - k - 3, sr + oi);
    Store4Reversed(zi + N - k - 3, si - orr);
  }
  const int r = m_core.Forward(nullptr);
  const float* rr = m_core.Re(r);
  const float* ri = m_core.Im(r);
  const v4sf scale = Splat4(1.0f / float(n));  // exact: n is a power of two
  const v4sf negScale = -scale;
  // The negative scale on the imaginary part is the second conjugation. Real parts return to the
  // even samples, imaginary parts to the odd ones.
  for (int t = 0; t < N; t += 4) Interleave(x + 2 * t, Load4(rr + t) * scale, Load4(ri + t) * negScale);
}

// Builds the swap list and twiddles for the split-radix path. The seed array, counted from 1, is
// only scratch for the swap list.
void CRealFFT::PrepareTables()
{
  if (m_nTablePoints == m_nPoints) return;
  m_nTablePoints = m_nPoints;
  m_nSwaps = 0;
  const int n = m_nPoints, m = m_nLog2Points;
  if (n < 2) return;

  // Evans' seed table: 0, 1 -> 0, 2, 1, 3 -> ...
  const int nn = 1 << (m / 2);
  const int m2 = (m + 1) / 2;
  m_seed[1] = 0;
  m_seed[2] = 1;
  int len = 2;
  // Each level doubles the list in place, and the second half is derived from the entry just
  // doubled, so the two assignments must keep their order.
  for (int level = 1; level < m2; ++level) {
    for (int i = 1; i <= len; ++i) {
      m_seed[i] = SHORT(m_seed[i] * 2);
      m_seed[i + len] = SHORT(m_seed[i] + 1);
    }
    len *= 2;
  }
  // Lists each pair once and leaves out positions that map to themselves. For n = 16, nn is 4 and
  // the seeds are 0, 2, 1, 3; k = 2 gives s = 2 and base = 9, hence the swaps 2-9 and 6-11, which
  // are indices 0001-1000 and 0101-1010.
  for (int k = 2; k <= nn; ++k) {
    const int s = m_seed[k];
    if (s < 1) continue;
    const int base = s * nn + 1;
    for (int i = 1; i <= s; ++i) {
      m_swapA[m_nSwaps] = WORD(k + nn * (i - 1));
      m_swapB[m_nSwaps] = WORD(base + m_seed[i]);
      ++m_nSwaps;
    }
  }

  // Twiddles per stage by the single-precision angle-addition recurrence.
  int nNext = 0;
  // Stage k stores H - 1 entries, and the entry for j holds the angle (j - 1)e and its triple at
  // start + j - 2. L = 16 has one entry, L = 32 has three; up to L = 8 there are none.
  for (int k = 2; k <= m; ++k) {
    const int L = 1 << k;
    const int H = L / 8;
    m_twiddleStart[k] = nNext;
    if (H <= 1) continue;
    const double e = 6.283185307179586 / L;
    const float s = float(std::sin(e));
    const float c = float(std::cos(e));
    // Triple-angle formulas give the sine and cosine of 3e from those of e.
    const float s3e = 3.0f * s - 4.0f * s * s * s;
    const float c3e = 4.0f * c * c * c - 3.0f * c;
    float cc1 = c, ss1 = s, cc3 = c3e, ss3 = s3e;
    for (int j = 2; j <= H; ++j) {
      m_cc1[nNext] = cc1;
      m_ss1[nNext] = ss1;
      m_cc3[nNext] = cc3;
      m_ss3[nNext] = ss3;
      ++nNext;
      // The new sine waits in t1 because the cosine update still needs the old one.
      const float t1 = c * ss1 + cc1 * s;
      cc1 = c * cc1 - s * ss1;
      ss1 = t1;
      const float t3 = c3e * ss3 + cc3 * s3e;
      cc3 = c3e * cc3 - s3e * ss3;
      ss3 = t3;
    }
  }
}

void CRealFFT::BitReverse()
{
  float* x = m_pBuffer;
  for (int i = 0; i < m_nSwaps; ++i) std::swap(x[m_swapA[i]], x[m_swapB[i]]);
}

// Covers only the pairs that are length-two blocks of the split-radix decomposition. For n = 16
// these start at 1, 5, 9, 13 and then 7; the remaining positions are first combined by the L = 4
// stage.
void CRealFFT::LengthTwoButterflies()
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  int is = 1, id = 4;
  while (is < n) {
    for (int i = is; i < n; i += id) {
      const float t = x[i];
      x[i] = t + x[i + 1];
      x[i + 1] = t - x[i + 1];
    }
    is = 2 * id - 1;
    id = 4 * id;
  }
}

// Joins one transform of length L/2 and two of length L/4 into one of length L, so the shorter
// stages must have run before. The blocks of length L are not contiguous: for n = 32 and L = 4
// they start at 0, 8, 16, 24 and then 12.
void CRealFFT::ForwardButterflies(int L, int nStage)
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  const int Q = L / 4, H = L / 8;
  const float c = 0.70710677f;
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int i1 = i + 1, i2 = i1 + Q, i3 = i2 + Q, i4 = i3 + Q;
      float t1 = x[i3] + x[i4];
      x[i4] = x[i4] - x[i3];
      x[i3] = x[i1] - t1;
      x[i1] = x[i1] + t1;
      // With L = 4 the quarters are single values, so there is no middle element at H to process.
      if (Q == 1) continue;
      i1 += H;
      i2 += H;
      i3 += H;
      i4 += H;
      // The middle elements have an angle of 45 degrees, where sine and cosine are equal, so one
      // constant replaces the twiddles.
      t1 = (x[i3] + x[i4]) * c;
      const float t2 = (x[i3] - x[i4]) * c;
      x[i4] = x[i2] - t1;
      x[i3] = -x[i2] - t1;
      x[i2] = x[i1] - t2;
      x[i1] = x[i1] + t2;
    }
  }
  if (H <= 1) return;
  const int t0 = m_twiddleStart[nStage];
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int j = 2;
      // Four consecutive j at once: their I1, I3, I5, I7 ascend and I2, I4, I6, I8 descend
      // through memory; each lane does the scalar butterfly's operations.
      // With three j left (H >= 8 always ends so; H = 4 has just three) the fourth lane is
      // j = H + 1, whose I1 and I2 are both the H-shifted butterfly's I1: that lane writes
      // back what it read, so memory there keeps its value.
      for (; j + 3 <= H || (H >= 4 && j + 2 == H); j += 4) {
        // For H = 4 the only group is a partial one with j = 2, 3, 4. With i = 0 and Q = 8, I1 is
        // 2, 3, 4, 5 and I2 is 8, 7, 6, 5, so the lowest I2 is 5. The fourth twiddle loaded lies
        // past this stage's entries, which is harmless since Keep drops that lane's result.
        const bool bPartial = j + 3 > H;
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2 - 3;  // lowest of the four I2
        const auto [cc1, ss1, cc3, ss3, x1, x2, x3, x4, x5, x6, x7, x8] =
          LoadGroup(x, i1, i2, Q, m_cc1, m_ss1, m_cc3, m_ss3, t0 + j - 2);
        const v4sf t1 = x5 * cc1 + x6 * ss1;
        const v4sf t2 = x6 * cc1 - x5 * ss1;
        v4sf t3 = x7 * cc3 + x8 * ss3;
        v4sf t4 = x8 * cc3 - x7 * ss3;
        const v4sf t5 = t1 + t3;
        const v4sf t6 = t2 + t4;
        t3 = t1 - t3;
        t4 = t2 - t4;
        Store4(x + i1 + 2 * Q, Keep(bPartial, t6 - x4, x5));
        Store4Reversed(x + i2 + 3 * Q, Keep(bPartial, t6 + x4, x8));
        Store4Reversed(x + i2 + 2 * Q, Keep(bPartial, -x3 - t3, x6));
        Store4(x + i1 + 3 * Q, Keep(bPartial, x3 - t3, x7));
        Store4Reversed(x + i2 + Q, Keep(bPartial, x1 - t5, x4));
        Store4(x + i1, Keep(bPartial, x1 + t5, x1));
        Store4(x + i1 + Q, Keep(bPartial, x2 + t4, x3));
        Store4Reversed(x + i2, Keep(bPartial, x2 - t4, x2));
      }
      // For powers of two this runs only when H = 2, because from H = 4 on the vector loop takes
      // every j.
      for (; j <= H; ++j) {
        const float cc1 = m_cc1[t0 + j - 2], ss1 = m_ss1[t0 + j - 2];
        const float cc3 = m_cc3[t0 + j - 2], ss3 = m_ss3[t0 + j - 2];
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2, i3 = i1 + Q, i4 = i2 + Q, i5 = i3 + Q, i6 = i4 + Q,
                  i7 = i5 + Q, i8 = i6 + Q;
        float t1 = x[i5] * cc1 + x[i6] * ss1;
        float t2 = x[i6] * cc1 - x[i5] * ss1;
        float t3 = x[i7] * cc3 + x[i8] * ss3;
        float t4 = x[i8] * cc3 - x[i7] * ss3;
        const float t5 = t1 + t3;
        const float t6 = t2 + t4;
        t3 = t1 - t3;
        t4 = t2 - t4;
        // The first four legs are saved because the stores below overwrite them while later lines
        // still need the old values.
        const float x1 = x[i1], x2 = x[i2], x3 = x[i3], x4 = x[i4];
        x[i5] = t6 - x4;
        x[i8] = t6 + x4;
        x[i6] = -x3 - t3;
        x[i7] = x3 - t3;
        x[i4] = x1 - t5;
        x[i1] = x1 + t5;
        x[i3] = x2 + t4;
        x[i2] = x2 - t4;
      }
    }
  }
}

// Undoes ForwardButterflies of the same L without halving: the first half of the block comes out 2
// times and the last two quarters 4 times their former values. These factors match the drop in
// length to L/2 and L/4, so over all stages and the length-two pass each sample gains the factor
// n.
void CRealFFT::InverseButterflies(int L, int nStage)
{
  float* x = m_pBuffer;
  const int n = m_nPoints;
  const int Q = L / 4, H = L / 8;
  const float r = 1.4142135f;
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int i1 = i + 1, i2 = i1 + Q, i3 = i2 + Q, i4 = i3 + Q;
      float t1 = x[i1] - x[i3];
      x[i1] = x[i1] + x[i3];
      x[i2] = 2.0f * x[i2];
      x[i3] = t1 - 2.0f * x[i4];
      x[i4] = t1 + 2.0f * x[i4];
      if (Q == 1) continue;
      i1 += H;
      i2 += H;
      i3 += H;
      i4 += H;
      // The factor is the square root of 2, twice the forward constant, which keeps the gain of 4
      // on the last two quarters.
      t1 = (x[i2] - x[i1]) * r;
      const float t2 = (x[i4] + x[i3]) * r;
      x[i1] = x[i1] + x[i2];
      x[i2] = x[i4] - x[i3];
      x[i3] = -t2 - t1;
      x[i4] = t1 - t2;
    }
  }
  if (H <= 1) return;
  const int t0 = m_twiddleStart[nStage];
  for (int is = 0, id = 2 * L; is < n; is = 2 * id - L, id *= 4) {
    for (int i = is; i < n; i += id) {
      int j = 2;
      for (; j + 3 <= H || (H >= 4 && j + 2 == H); j += 4) {
        const bool bPartial = j + 3 > H;
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2 - 3;
        const auto [cc1, ss1, cc3, ss3, x1, x2, x3, x4, x5, x6, x7, x8] =
          LoadGroup(x, i1, i2, Q, m_cc1, m_ss1, m_cc3, m_ss3, t0 + j - 2);
        const v4sf a = x1 - x4;
        const v4sf b = x2 - x3;
        const v4sf c = x5 + x8;
        const v4sf d = x6 + x7;
        Store4(x + i1, Keep(bPartial, x1 + x4, x1));
        Store4Reversed(x + i2, Keep(bPartial, x2 + x3, x2));
        Store4Reversed(x + i2 + Q, Keep(bPartial, x8 - x5, x4));
        Store4(x + i1 + Q, Keep(bPartial, x7 - x6, x3));
        // p and q are 4 times the forward t1 and t3 as they were before being combined, rr is -4
        // times t2 and s is 4 times t4. The products below turn them back by the twiddle angle.
        const v4sf p = a - d, q = a + d, rr = b - c, s = b + c;
        Store4(x + i1 + 2 * Q, Keep(bPartial, p * cc1 + rr * ss1, x5));
        Store4Reversed(x + i2 + 2 * Q, Keep(bPartial, p * ss1 - rr * cc1, x6));
        Store4(x + i1 + 3 * Q, Keep(bPartial, q * cc3 - s * ss3, x7));
        Store4Reversed(x + i2 + 3 * Q, Keep(bPartial, q * ss3 + s * cc3, x8));
      }
      for (; j <= H; ++j) {
        const float cc1 = m_cc1[t0 + j - 2], ss1 = m_ss1[t0 + j - 2];
        const float cc3 = m_cc3[t0 + j - 2], ss3 = m_ss3[t0 + j - 2];
        const int i1 = i + j, i2 = i1 + Q - 2 * j + 2, i3 = i1 + Q, i4 = i2 + Q, i5 = i3 + Q, i6 = i4 + Q,
                  i7 = i5 + Q, i8 = i6 + Q;
        const float a = x[i1] - x[i4];
        const float b = x[i2] - x[i3];
        const float c = x[i5] + x[i8];
        const float d = x[i6] + x[i7];
        // x5 to x8 are copied because their places are refilled below. The sums into i1 and i2
        // must come before i4 and i3 are overwritten, since they read them.
        const float x5 = x[i5], x6 = x[i6], x7 = x[i7], x8 = x[i8];
        x[i1] = x[i1] + x[i4];
        x[i2] = x[i2] + x[i3];
        x[i4] = x8 - x5;
        x[i3] = x7 - x6;
        const float p = a - d, q = a + d, rr = b - c, s = b + c;
        x[i5] = p * cc1 + rr * ss1;
        x[i6] = p * ss1 - rr * cc1;
        x[i7] = q * cc3 - s * ss3;
        x[i8] = q * ss3 + s * cc3;
      }
    }
  }
}

void CRealFFT::Forward(float* pData)
{
  // The pointer is kept, so a later call with NULL works on this buffer and no longer on the one
  // given to SetSize.
  if (pData) m_pBuffer = pData;
  if (m_nPoints < 2 || !m_pBuffer) return;
  if (IsFast()) {
    FastForward();
    return;
  }
  BitReverse();
  LengthTwoButterflies();
  for (int k = 2; k <= m_nLog2Points; ++k) ForwardButterflies(1 << k, k);
}

void CRealFFT::Inverse(float* pData)
{
  if (pData) m_pBuffer = pData;
  if (m_nPoints < 2 || !m_pBuffer) return;
  if (IsFast()) {
    FastInverse();
    return;
  }
  // Longest stage first, the reverse of Forward. The length-two pass and the swaps serve both
  // directions, as each undoes itself, the former up to a factor of 2.
  for (int k = m_nLog2Points; k >= 2; --k) InverseButterflies(1 << k, k);
  LengthTwoButterflies();
  BitReverse();
  const float fn = float(m_nPoints);
  for (int i = 1; i <= m_nPoints; ++i) m_pBuffer[i] /= fn;
}
