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

// Bitsets of a frame's times, bit t in word t / 64, with zero words on
// either side for shifts by up to 511 bits.
enum {
  FRAME_WORDS = CRestoreCore::FRAME / 64,
  SPARE_WORDS = 8,
  SPAN_WORDS = SPARE_WORDS + FRAME_WORDS + SPARE_WORDS
};
typedef uint64_t Words4 __attribute__((vector_size(32)));

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Flags both candidates of the first MAX_PAIRS equal-sign pairs, by the
// earlier one's time, at every distance whose sum in hist reaches
// MIN_PULSES: a candidate has at most one partner at a distance. bits: the
// candidates' times by sign; flags: the flagged times, or-ed in.
template <int kIsa>
void FlagPairs(const uint64_t (*bits)[SPAN_WORDS], const SHORT* hist, uint64_t* flags)
{
  auto load = [](const uint64_t* p) {
    Words4 x;
    std::memcpy(&x, p, sizeof(x));
    return x;
  };
  uint64_t pairs[SPAN_WORDS] = {};
  auto flagPairs = [&](int d) {
    // Bit t of set & (set >> d) is a pair at t and t + d; shifts by 64 are
    // undefined, so the word next to the shifted one moves in two steps.
    const int q = d >> 6, r = d & 63;
    Words4 count = {};
    for (int w = SPARE_WORDS; w < SPARE_WORDS + FRAME_WORDS; w += 4) {
      Words4 m = {};
      for (int s = 0; s < 2; s++) {
        const uint64_t* const b = bits[s] + w;
        m |= load(b) & ((load(b + q) >> r) | ((load(b + q + 1) << 1) << (63 - r)));
      }
      std::memcpy(pairs + w, &m, sizeof(m));
      // The bits of m by byte.
      m = m - ((m >> 1) & 0x5555555555555555u);
      m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
      count += (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    }
    // At most 32 a byte and 256 a lane.
    count = (count & 0x00FF00FF00FF00FFu) + ((count >> 8) & 0x00FF00FF00FF00FFu);
    count += count >> 16;
    count += count >> 32;
    if ((int)((count[0] + count[1] + count[2] + count[3]) & 0xFFFF) > CRestoreCore::MAX_PAIRS) {
      int n = 0;
      for (int w = SPARE_WORDS; w < SPARE_WORDS + FRAME_WORDS; w++) {
        uint64_t keep = 0;
        for (uint64_t x = pairs[w]; x != 0 && n < CRestoreCore::MAX_PAIRS; x &= x - 1, n++) keep |= x & -x;
        pairs[w] = keep;
      }
    }
    // Both ends: the pairs and the pairs d later.
    for (int w = 0; w < FRAME_WORDS; w += 4) {
      const uint64_t* const p = pairs + SPARE_WORDS + w;
      const Words4 f = load(flags + w) | load(p) | (load(p - q) << r) | ((load(p - q - 1) >> 1) >> (63 - r));
      std::memcpy(flags + w, &f, sizeof(f));
    }
  };
  // The sums outside MIN_PERIOD .. MAX_PERIOD are zero.
#if ORVA_RESTORE_SSE
  const __m128i minus = _mm_set1_epi16(CRestoreCore::MIN_PULSES - 1);
  for (int d0 = 48; d0 < 48 + 256; d0 += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hist + d0));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpgt_epi16(v, minus)) & 0x5555u;
    for (; mask != 0; mask &= mask - 1) flagPairs(d0 + __builtin_ctz(mask) / 2);
  }
#else
  for (int d = CRestoreCore::MIN_PERIOD; d <= CRestoreCore::MAX_PERIOD; d++) {
    if (hist[d] >= CRestoreCore::MIN_PULSES) flagPairs(d);
  }
#endif
}
#pragma GCC diagnostic pop

template void FlagPairs<CRestoreCore::ISA_GENERIC>(const uint64_t (*)[SPAN_WORDS], const SHORT*, uint64_t*);
#if ORVA_RESTORE_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
template void FlagPairs<CRestoreCore::ISA_AVX2>(const uint64_t (*)[SPAN_WORDS], const SHORT*, uint64_t*);
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw")
template void FlagPairs<CRestoreCore::ISA_AVX512>(const uint64_t (*)[SPAN_WORDS], const SHORT*, uint64_t*);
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
  // In locals: the byte stores into the line may alias any member.
  SHORT* const timePos = m_timePos;
  SHORT* const timeNeg = m_timeNeg;
  int nPos = 0, nNeg = 0;
  for (int h : {first, 1 - first}) {
    const SHORT* const candPos = m_candPos[h];
    const SHORT* const candSign = m_candSign[h];
    const int nCand = m_nCand[h];
    for (int i = 0; i < nCand; i++) {
      const SHORT t = (SHORT)((candPos[i] - fs) & (FRAME - 1));
      const SHORT si = candSign[i];
      line[t] = (signed char)si;
      // Signs are random: both lists take the time, one keeps it.
      timePos[nPos] = t;
      timeNeg[nNeg] = t;
      nPos += si > 0;
      nNeg += si <= 0;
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
  // The flags of equal-sign pairs at the distances with MIN_PULSES or more,
  // from the candidates' times by sign as bitsets.
  if (bAny) {
    uint64_t bits[2][SPAN_WORDS] = {}, flags[FRAME_WORDS] = {};
    for (int i = 0; i < nPos; i++)
      bits[0][SPARE_WORDS + (timePos[i] >> 6)] |= uint64_t(1) << (timePos[i] & 63);
    for (int i = 0; i < nNeg; i++)
      bits[1][SPARE_WORDS + (timeNeg[i] >> 6)] |= uint64_t(1) << (timeNeg[i] & 63);
    switch (Isa()) {
#if ORVA_RESTORE_ISA_BUILDS
      case ISA_AVX512:
        FlagPairs<ISA_AVX512>(bits, hist, flags);
        break;
      case ISA_AVX2:
        FlagPairs<ISA_AVX2>(bits, hist, flags);
        break;
#endif
      default:
        FlagPairs<ISA_GENERIC>(bits, hist, flags);
        break;
    }
    for (int w = 0; w < FRAME_WORDS; w++) {
      for (uint64_t x = flags[w]; x != 0; x &= x - 1) {
        m_frameFlags[(fs + w * 64 + __builtin_ctzll(x)) & (FRAME - 1)] = 1;
        m_bFrameFlagged = TRUE;
      }
    }
  }
  for (int i = 0; i < nPos; i++) line[timePos[i]] = 0;
  for (int i = 0; i < nNeg; i++) line[timeNeg[i]] = 0;
}
