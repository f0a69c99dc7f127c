// CRestoreCore: the speech-and-music pulse analysis: half frames, the
// start-up pass and the period histogram.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

// Pairs the candidates of the last frame and merges the pulse flags into the
// ring: OR for the older half of the frame, store for the newer half.
void CRestoreCore::EndHalfFrame()
{
  BuildPeriodHistogram();
  // The frame's two halves are contiguous in the flags; the ring may wrap
  // once inside each.
  const int a = (m_li - FRAME + 1) & RMASK, b = (m_j + 1) & (FRAME - 1);
  if (!m_bFrameFlagged) {
    // No flag: the older half keeps its flags, the newer one is cleared.
    const int a0 = (a + HALF) & RMASK;
    const int n1 = std::min<int>(HALF, RING - a0);
    std::memset(m_rings->pulse + a0, 0, sizeof(WORD) * n1);
    std::memset(m_rings->pulse, 0, sizeof(WORD) * (HALF - n1));
    return;
  }
  for (int half = 0; half < 2; half++) {
    const int a0 = (a + half * HALF) & RMASK;
    const WORD* src = m_frameFlags + ((b + half * HALF) & (FRAME - 1));
    const int n1 = std::min<int>(HALF, RING - a0);
    if (half == 0) {
      OrWords(m_rings->pulse + a0, src, n1);
      OrWords(m_rings->pulse, src + n1, HALF - n1);
    } else {
      std::memcpy(m_rings->pulse + a0, src, sizeof(WORD) * n1);
      std::memcpy(m_rings->pulse, src + n1, sizeof(WORD) * (HALF - n1));
    }
  }
}

void CRestoreCore::PairCandidates(const SHORT* pPos, const SHORT* pSign, int nCount, WORD* pFlags)
{
  m_j = FRAME - 1;  // the frame ends: the half of positions 0 .. 511 is the older one
  m_nCand[0] = m_nCand[1] = 0;
  for (int i = 0; i < nCount; i++) {
    const int h = pPos[i] >= HALF ? 1 : 0;
    if (m_nCand[h] == HALF) continue;
    m_candPos[h][m_nCand[h]] = pPos[i];
    m_candSign[h][m_nCand[h]++] = pSign[i];
  }
  BuildPeriodHistogram();
  std::memcpy(pFlags, m_frameFlags, sizeof(WORD) * FRAME);
}

void CRestoreCore::AnalyzeBlock(int nCount)
{
  for (int i = 0; i < nCount; i++) {
    const float y = m_rings->look[i];
    m_j = (m_j + 1) & (FRAME - 1);
    m_pl = 0.05f * y + 0.95f * m_pl;
    const float r = (y - m_pl) - (m_c[0] * m_u[0] + m_c[1] * m_u[1] + m_c[2] * m_u[2] + m_c[3] * m_u[3]);
    if (m_bLargeBlocks && m_nLargeBlockMode == 1) {
      m_res1[i] = r;
      m_sig1[i] = m_u[0];
      for (int k = 0; k < 4; k++) m_coef1[k * RING + i] = m_c[k];
    }
    m_fPower = 0.05f * r * r + 0.95f * m_fPower;
    m_fEnergy = m_fLambda * m_fEnergy + m_u[0] * m_u[0] + m_u[1] * m_u[1] + m_u[2] * m_u[2] + m_u[3] * m_u[3];
    float w[4];
    for (int a = 0; a < 4; a++)
      w[a] =
        m_Q[a * 4] * m_u[0] + m_Q[a * 4 + 1] * m_u[1] + m_Q[a * 4 + 2] * m_u[2] + m_Q[a * 4 + 3] * m_u[3];
    const float alpha = m_u[0] * w[0] + m_u[1] * w[1] + m_u[2] * w[2] + m_u[3] * w[3] + m_fLambda;
    float k[4];
    for (int a = 0; a < 4; a++) k[a] = w[a] / alpha;
    for (int a = 0; a < 4; a++)
      for (int b = 0; b < 4; b++) m_Q[a * 4 + b] = (m_Q[a * 4 + b] - k[a] * w[b]) / m_fLambda;
    for (int a = 0; a < 4; a++) m_c[a] += k[a] * r;
    KeepStable(m_c, m_cStable, i > m_nReadStart + 100);
    m_u[3] = m_u[2];
    m_u[2] = m_u[1];
    m_u[1] = m_u[0];
    m_u[0] = y - m_pl;
    if (m_j == HALF - 1 || m_j == FRAME - 1) BuildPeriodHistogram();
  }
}

namespace {

// hist[48 .. 303]: the sum over candidates of sign times the time line from
// the candidate's time on. The line's bytes are summed in byte lanes for up
// to 127 candidates at a time, which cannot overflow, and then widened into
// the sums. Returns whether a sum in MIN_PERIOD .. MAX_PERIOD reaches
// MIN_PULSES.
// The AVX-512 build sums in 32-byte vectors too: GCC keeps 64-byte ones in
// memory there.
typedef SHORT Shorts8 __attribute__((vector_size(16)));
typedef SHORT Shorts16 __attribute__((vector_size(32)));
typedef signed char Bytes8 __attribute__((vector_size(8)));
typedef signed char Bytes16 __attribute__((vector_size(16)));
typedef signed char Bytes32 __attribute__((vector_size(32)));

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Bytes: the vector of the line; Shorts and HalfBytes: the sums' vector and
// the bytes that widen into it.
template <int kIsa, typename Bytes, typename Shorts, typename HalfBytes>
bool AccumulatePairs(const signed char* line, const SHORT* tPos, int nPos, const SHORT* tNeg, int nNeg,
                     SHORT* hist)
{
  enum {
    LANES = sizeof(Bytes),
    NV = 256 / LANES < 8 ? 256 / LANES : 8,  // vectors of a block
    BLOCK = NV * LANES,
    WIDE = sizeof(Shorts) / sizeof(SHORT),
    CHUNK = 127
  };
  static_assert(256 % BLOCK == 0 && sizeof(HalfBytes) == WIDE, "whole blocks");
  static_assert(NV == 4 || NV == 8, "four or eight vectors");
  auto load = [](const signed char* p) {
    Bytes x;
    std::memcpy(&x, p, sizeof(x));
    return x;
  };
  for (int d0 = 48; d0 < 48 + 256; d0 += BLOCK) {
    Shorts sums[BLOCK / WIDE] = {};
    int iPos = 0, iNeg = 0;
    do {
      // The block's byte sums in registers.
      Bytes a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
      const int iPosEnd = std::min<int>(nPos, iPos + CHUNK);
      const int iNegEnd = std::min<int>(nNeg, iNeg + CHUNK - (iPosEnd - iPos));
      for (; iPos < iPosEnd; iPos++) {
        const signed char* p = line + tPos[iPos] + d0;
        a0 += load(p);
        a1 += load(p + LANES);
        a2 += load(p + 2 * LANES);
        a3 += load(p + 3 * LANES);
        if constexpr (NV == 8) {
          a4 += load(p + 4 * LANES);
          a5 += load(p + 5 * LANES);
          a6 += load(p + 6 * LANES);
          a7 += load(p + 7 * LANES);
        }
      }
      for (; iNeg < iNegEnd; iNeg++) {
        const signed char* p = line + tNeg[iNeg] + d0;
        a0 -= load(p);
        a1 -= load(p + LANES);
        a2 -= load(p + 2 * LANES);
        a3 -= load(p + 3 * LANES);
        if constexpr (NV == 8) {
          a4 -= load(p + 4 * LANES);
          a5 -= load(p + 5 * LANES);
          a6 -= load(p + 6 * LANES);
          a7 -= load(p + 7 * LANES);
        }
      }
      signed char bytes[8 * LANES];
      const Bytes acc[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
      std::memcpy(bytes, acc, sizeof(acc));
#pragma GCC unroll 16
      for (int k = 0; k < BLOCK / WIDE; k++) {
        HalfBytes h;
        std::memcpy(&h, bytes + WIDE * k, sizeof(h));
        sums[k] += __builtin_convertvector(h, Shorts);
      }
    } while (iPos < nPos || iNeg < nNeg);
    std::memcpy(hist + d0, sums, sizeof(sums));
  }
  hist[48] = hist[49] = hist[301] = hist[302] = hist[303] = 0;
  Shorts any = {};
  for (int d0 = 48; d0 < 48 + 256; d0 += WIDE) {
    Shorts x;
    std::memcpy(&x, hist + d0, sizeof(x));
    any |= x >= (SHORT)CRestoreCore::MIN_PULSES;
  }
  for (int k = 0; k < WIDE; k++)
    if (any[k]) return true;
  return false;
}
#pragma GCC diagnostic pop

template bool AccumulatePairs<CRestoreCore::ISA_GENERIC, Bytes16, Shorts8, Bytes8>(const signed char*,
                                                                                   const SHORT*, int,
                                                                                   const SHORT*, int, SHORT*);
#if ORVA_RESTORE_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
template bool AccumulatePairs<CRestoreCore::ISA_AVX2, Bytes32, Shorts16, Bytes16>(const signed char*,
                                                                                  const SHORT*, int,
                                                                                  const SHORT*, int, SHORT*);
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw")
template bool AccumulatePairs<CRestoreCore::ISA_AVX512, Bytes32, Shorts16, Bytes16>(const signed char*,
                                                                                    const SHORT*, int,
                                                                                    const SHORT*, int,
                                                                                    SHORT*);
#pragma GCC pop_options
#endif

}  // namespace

void CRestoreCore::BuildPeriodHistogram()
{
  // The frame's candidates in time order: the older half's list, then the
  // newer one's; t is the time from the frame's first sample.
  const int first = m_j == HALF - 1 ? 1 : 0;
  const int fs = (m_j + 1) & (FRAME - 1);
  signed char* const line = m_line;
  SHORT* const time = m_mergedTime;
  SHORT* const sign = m_mergedSign;
  // In locals: the byte stores into the line may alias any member.
  SHORT* const timePos = m_timePos;
  SHORT* const timeNeg = m_timeNeg;
  int nMerged = 0, nPos = 0, nNeg = 0;
  for (int h : {first, 1 - first}) {
    const SHORT* const candPos = m_candPos[h];
    const SHORT* const candSign = m_candSign[h];
    const int nCand = m_nCand[h];
    for (int i = 0; i < nCand; i++) {
      const SHORT t = (SHORT)((candPos[i] - fs) & (FRAME - 1));
      const SHORT si = candSign[i];
      time[nMerged] = t;
      sign[nMerged] = si;
      line[t] = (signed char)si;
      // Signs are random: both lists take the time, one keeps it.
      timePos[nPos] = t;
      timeNeg[nNeg] = t;
      nPos += si > 0;
      nNeg += si <= 0;
      nMerged++;
    }
  }
  m_nCand[first] = 0;
  if (m_bFrameFlagged) {
    std::memset(m_frameFlags, 0, sizeof(WORD) * FRAME);
    m_bFrameFlagged = FALSE;
  }
  // Every pair of candidates MIN_PERIOD to MAX_PERIOD apart counts +1 at its
  // distance for equal signs and -1 for opposite ones: the product of their
  // signs. The line holds each candidate's sign at its time and zero
  // elsewhere, so hist[d] is the sum over candidates of sign times the line
  // d later.
  SHORT* const hist = m_hist;
  bool bAny;
  switch (Isa()) {
#if ORVA_RESTORE_ISA_BUILDS
    case ISA_AVX512:
      bAny =
        AccumulatePairs<ISA_AVX512, Bytes32, Shorts16, Bytes16>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
      break;
    case ISA_AVX2:
      bAny =
        AccumulatePairs<ISA_AVX2, Bytes32, Shorts16, Bytes16>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
      break;
#endif
    default:
      bAny =
        AccumulatePairs<ISA_GENERIC, Bytes16, Shorts8, Bytes8>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
      break;
  }
  // A distance with MIN_PULSES or more flags both candidates of its first
  // MAX_PAIRS equal-sign pairs, by the earlier one's time: a candidate has
  // at most one partner at a distance.
  // Pairs are few and fall at random: each candidate's time is written to
  // the list of pairs, which keeps it if its partner is there.
  auto flagPairs = [&](int d) {
    SHORT pairs[FRAME + 1];
    int nPairs = 0;
    for (int i = 0; i < nMerged; i++) {
      const int t = time[i];
      pairs[nPairs] = (SHORT)t;
      nPairs += line[t + d] == sign[i];
    }
    nPairs = std::min<int>(nPairs, MAX_PAIRS);
    for (int k = 0; k < nPairs; k++) {
      const int t = pairs[k];
      m_frameFlags[(fs + t) & (FRAME - 1)] = 1;
      m_frameFlags[(fs + t + d) & (FRAME - 1)] = 1;
    }
    if (nPairs > 0) m_bFrameFlagged = TRUE;
  };
  // The sums outside MIN_PERIOD .. MAX_PERIOD are zero.
#if ORVA_RESTORE_SSE
  const __m128i minus = _mm_set1_epi16(MIN_PULSES - 1);
  for (int d0 = 48; bAny && d0 < 48 + 256; d0 += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hist + d0));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpgt_epi16(v, minus)) & 0x5555u;
    for (; mask != 0; mask &= mask - 1) flagPairs(d0 + __builtin_ctz(mask) / 2);
  }
#else
  for (int d = MIN_PERIOD; bAny && d <= MAX_PERIOD; d++) {
    if (hist[d] >= MIN_PULSES) flagPairs(d);
  }
#endif
  for (int i = 0; i < nMerged; i++) line[time[i]] = 0;
}
