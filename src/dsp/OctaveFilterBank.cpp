#include "dsp/OctaveFilterBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/StoredSample.h"
#include "platform/base/Assert.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

typedef double v2df __attribute__((vector_size(16)));
typedef double v4df __attribute__((vector_size(32)));
typedef double v8df __attribute__((vector_size(64)));

const double kNominal[COctaveFilterBank::MAX_SPLITTERS] = {31.5,   63.0,   125.0,  250.0, 500.0,
                                                           1000.0, 2000.0, 4000.0, 8000.0};

// Sections of the order-6 Butterworth low-pass at w (prewarped, bilinear): s^2 + d s + 1 with
// d = 2 sin((2i + 1) pi / 12). The crossover's low part runs each of them twice; its all-pass
// has the mirrored numerators s^2 - d s + 1 over the same denominators.
void DesignCrossover(double w, COctaveFilterBank::CROSSOVER& c)
{
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double K = std::tan((long double)w / 2.0L), K2 = K * K;
  long double scale = 1.0L;
  for (int i = 0; i < COctaveFilterBank::ALL_SECTIONS; ++i) {
    const long double d = 2.0L * std::sin((2 * i + 1) * pi / (2.0L * int(COctaveFilterBank::ORDER)));
    const long double a0 = 1.0L + d * K + K2;
    const COctaveFilterBank::SECTION s = {double(2.0L * (K2 - 1.0L) / a0), double((1.0L - d * K + K2) / a0)};
    c.low[2 * i] = c.low[2 * i + 1] = s;
    c.all[i] = s;
    scale *= (K2 / a0) * (K2 / a0);
  }
  c.scale = double(scale);
}

}  // namespace

COctaveFilterBank::COctaveFilterBank(float fRate, ChannelMode mode) : m_fRate(fRate)
{
  m_channel.Init(mode, 2, 0.0f);
  const double R = fRate <= 11025.0f   ? 11025.0
                   : fRate <= 22050.0f ? 22050.0
                   : fRate <= 44100.0f ? 44100.0
                                       : fRate;
  m_nSplitters = fRate <= 11025.0f ? 7 : fRate <= 22050.0f ? 8 : 9;
  // Crossover k at 1.3 times its nominal frequency for a file at the class rate, moving in
  // proportion to the rate below it.
  for (int k = 0; k < m_nSplitters; ++k) {
    m_w[k] = 1.3 * 2.0 * 3.14159265358979323846 * kNominal[k] / R;
    DesignCrossover(m_w[k], m_crossovers[k]);
  }
}

void COctaveFilterBank::Reset()
{
  for (auto& s : m_state) s = {};
  m_nMoved = -1;
  m_nFlat = -1;
  m_nFadeLeft = 0;
}

void COctaveFilterBank::TakeGains(const float* G)
{
  const int S = m_nSplitters;
  bool bChanged = m_nMoved < 0, bFlat = true;
  for (int k = 0; k <= S; ++k) {
    bChanged = bChanged || G[k] != m_gTo[k];
    bFlat = bFlat && G[k] == G[0];
  }
  if (m_nMoved < 0) {
    for (int k = 0; k <= S; ++k) m_gFrom[k] = m_gTo[k] = G[k];
    m_nMoved = FADE_FRAMES;
  } else if (bChanged) {
    for (int k = 0; k <= S; ++k) {
      m_gFrom[k] = GainAt(k, m_nMoved);
      m_gTo[k] = G[k];
    }
    m_nMoved = 0;
  }
  // A change between one gain for all bands and several fades from one output to the other;
  // a change back during a fade turns it around where it stands.
  if (m_nFlat >= 0 && m_nFlat != int(bFlat)) m_nFadeLeft = FADE_FRAMES - m_nFadeLeft;
  m_nFlat = int(bFlat);
}

void COctaveFilterBank::Process(const float* G, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames,
                                void* pOut, float fOverall)
{
  COctaveFilterBank* banks[1] = {this};
  TakeGains(G);
  ProcessOn(banks, 1, G, b16Bit, pIn, nInOffset, nFrames, pOut, fOverall);
}

void COctaveFilterBank::ProcessStereo(COctaveFilterBank& left, COctaveFilterBank& right, const float* G,
                                      BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                                      float fOverall)
{
  left.TakeGains(G);
  right.TakeGains(G);
  if (left.m_fRate != right.m_fRate || left.m_nMoved != right.m_nMoved ||
      left.m_nFadeLeft != right.m_nFadeLeft ||
      std::memcmp(left.m_gFrom, right.m_gFrom, sizeof left.m_gFrom) != 0) {
    COctaveFilterBank* one[1] = {&left};
    ProcessOn(one, 1, G, b16Bit, pIn, nInOffset, nFrames, pOut, fOverall);
    one[0] = &right;
    ProcessOn(one, 1, G, b16Bit, pIn, nInOffset, nFrames, pOut, fOverall);
    return;
  }
  COctaveFilterBank* banks[2] = {&left, &right};
  ProcessOn(banks, 2, G, b16Bit, pIn, nInOffset, nFrames, pOut, fOverall);
}

int COctaveFilterBank::SupportedIsa()
{
  return WideVectorIsa();
}

// The crossovers of the banks in the lanes of V vectors, as few as hold them.
void COctaveFilterBank::ProcessOn(COctaveFilterBank* const* pBanks, int nBanks, const float* G, BOOL b16Bit,
                                  const void* pIn, int nInOffset, int nFrames, void* pOut, float fOverall)
{
  if (nFrames <= 0) return;
  const bool bTop = pBanks[0]->m_nSplitters == MAX_SPLITTERS, bPair = nBanks == 2;
  // A crossover takes one slot, or three where the nine crossovers of one bank would leave
  // vectors of 4 or 8 lanes half empty; banks of fewer crossovers run in the layout of eight.
  enum { TOP = MAX_SPLITTERS, BELOW = MAX_SPLITTERS - 1 };
  void (*run)(COctaveFilterBank* const*, const float*, BOOL, const void*, int, int, void*, float) =
    bPair ? (bTop ? Run<v2df, 2, 1, TOP> : Run<v2df, 2, 1, BELOW>)
          : (bTop ? Run<v2df, 1, 1, TOP> : Run<v2df, 1, 1, BELOW>);
#if ORVA_WIDE_VECTOR_BUILDS
  const int nIsa = ChosenVectorIsa(pBanks[0]->m_nIsa);
  if (nIsa == ISA_AVX512)
    run = bPair ? (bTop ? Run<v8df, 2, 3, TOP> : Run<v8df, 2, 1, BELOW>)
                : (bTop ? Run<v8df, 1, 3, TOP> : Run<v8df, 1, 1, BELOW>);
  else if (nIsa == ISA_AVX2)
    run = bPair ? (bTop ? Run<v4df, 2, 1, TOP> : Run<v4df, 2, 1, BELOW>)
                : (bTop ? Run<v4df, 1, 3, TOP> : Run<v4df, 1, 1, BELOW>);
#endif
  run(pBanks, G, b16Bit, pIn, nInOffset, nFrames, pOut, fOverall);
}

namespace {

// Lanes i >= L of b taken from its lanes i - L, lanes i < L from the top lanes of a.
template <typename Vec, int L, size_t... I>
inline Vec ShiftUp(Vec a, Vec b, std::index_sequence<I...>)
{
  enum { LANES = int(sizeof(Vec) / sizeof(double)) };
  return __builtin_shufflevector(a, b, (int(I) < L ? LANES - L + int(I) : LANES + int(I) - L)...);
}

// A vector whose top L lanes hold x[0..L-1], made in registers: a vector written lane by lane
// in memory and then read whole stalls the read.
template <typename Vec, int L, size_t... I>
inline Vec TopLanes(const double* x, std::index_sequence<I...>)
{
  enum { LANES = int(sizeof(Vec) / sizeof(double)) };
  const Vec a = Vec{} + x[0], b = Vec{} + x[L - 1];
  return __builtin_shufflevector(a, b, (int(I) == LANES - 1 ? LANES + int(I) : int(I))...);
}

}  // namespace

// The parts of Run are made in Run's own instruction set: a part compiled apart from it would
// work its vectors without the wide instructions.
#if defined(__GNUC__)
#define ORVA_BANK_INLINE __attribute__((always_inline))
#else
#define ORVA_BANK_INLINE
#endif

// Where Run keeps the crossovers of L banks (one, or a left and right pair) in vectors of Vec: a
// crossover in T slots (1, or 3 where one slot per crossover would leave the lanes half empty),
// each with 6 / T of its low sections and 3 / T of its all-pass sections (low sections 2i and
// 2i + 1 and all-pass section i share one denominator); slot q holds part q / L % T of crossover
// S - 1 - q / L / T of bank q % L, for banks of up to S crossovers, in as few vectors as hold them.
template <typename Vec, int L, int T, int S>
struct COctaveFilterBank::LANES {
  enum { WIDTH = int(sizeof(Vec) / sizeof(double)), D = ALL_SECTIONS / T, USED = S * T * L };
  enum { V = (USED + WIDTH - 1) / WIDTH, SLOTS = V * WIDTH };
  static_assert(ALL_SECTIONS % T == 0, "a crossover's sections share out evenly over its slots");
  static_assert(S <= MAX_SPLITTERS && USED <= SLOTS && SLOTS - USED < WIDTH,
                "the slots of the most crossovers fit in the vectors, none of them empty");

  // Per slot: the gain added with s (first part) and taken with lo (last part), lo's scale (1 but
  // in the last part) and the denominators.
  struct COEFS {
    Vec gIn[V], gOut[V], scale[V], a1[V][D], a2[V][D];
  };
  // Per slot: the states of the low and all-pass sections and the slot's input of the step (the
  // part still to split and the bands above it).
  struct STATE {
    Vec lz[V][2 * D][2], az[V][D][2], s[V], acc[V];
  };
  // Slot q's vector and lane, bank, crossover and part of it.
  struct SLOT {
    int v, l, b, k, m;
  };

  ORVA_BANK_INLINE static double& Lane(Vec& v, int l) { return reinterpret_cast<double*>(&v)[l]; }
  ORVA_BANK_INLINE static SLOT Slot(int q, int nSplitters)
  {
    const int p = q / L;
    return {q / WIDTH, q % WIDTH, q % L, nSplitters - 1 - p / T, p % T};
  }

  // The gains of the slots at step t of a move that has done `moved` frames: slot q reaches
  // frame p of the move at step p - moved + q / L.
  ORVA_BANK_INLINE static void SetGains(COEFS& c, const COctaveFilterBank& first, int moved, int t)
  {
    for (int q = 0; q < first.m_nSplitters * T * L; ++q) {
      const SLOT s = Slot(q, first.m_nSplitters);
      const int p = q / L;
      const double g = first.GainAt(s.k + 1, moved + std::max(0, t - p));  // (t < p: a kept slot)
      Lane(c.gIn[s.v], s.l) = s.m == 0 ? g : 0.0;
      Lane(c.gOut[s.v], s.l) = s.m == T - 1 ? g : 0.0;
    }
  }

  // The banks' coefficients and states into the lanes.
  ORVA_BANK_INLINE static void Gather(COctaveFilterBank* const* pBanks, COEFS& c, STATE& w)
  {
    const COctaveFilterBank& first = *pBanks[0];
    for (int q = 0; q < first.m_nSplitters * T * L; ++q) {
      const SLOT s = Slot(q, first.m_nSplitters);
      const CROSSOVER& cr = first.m_crossovers[s.k];
      const CROSSOVERSTATE& st = pBanks[s.b]->m_state[s.k];
      Lane(c.scale[s.v], s.l) = s.m == T - 1 ? cr.scale : 1.0;
      for (int d = 0; d < D; ++d) {
        Lane(c.a1[s.v][d], s.l) = cr.all[s.m * D + d].a1;
        Lane(c.a2[s.v][d], s.l) = cr.all[s.m * D + d].a2;
        for (int i = 0; i < 2; ++i) {
          Lane(w.lz[s.v][2 * d][i], s.l) = st.low[2 * (s.m * D + d)][i];
          Lane(w.lz[s.v][2 * d + 1][i], s.l) = st.low[2 * (s.m * D + d) + 1][i];
          Lane(w.az[s.v][d][i], s.l) = st.all[s.m * D + d][i];
        }
      }
    }
  }

  // The lanes' states back into the banks.
  ORVA_BANK_INLINE static void Scatter(COctaveFilterBank* const* pBanks, STATE& w)
  {
    const int nSplitters = pBanks[0]->m_nSplitters;
    for (int q = 0; q < nSplitters * T * L; ++q) {
      const SLOT s = Slot(q, nSplitters);
      CROSSOVERSTATE& st = pBanks[s.b]->m_state[s.k];
      for (int j = 0; j < 2 * D; ++j)
        for (int i = 0; i < 2; ++i) st.low[2 * s.m * D + j][i] = Lane(w.lz[s.v][j][i], s.l);
      for (int j = 0; j < D; ++j)
        for (int i = 0; i < 2; ++i) st.all[s.m * D + j][i] = Lane(w.az[s.v][j][i], s.l);
    }
  }

  // Slot q's states as they were in kept.
  ORVA_BANK_INLINE static void Keep(STATE& w, STATE& kept, int q)
  {
    const int v = q / WIDTH, l = q % WIDTH;
    for (int j = 0; j < 2 * D; ++j)
      for (int i = 0; i < 2; ++i) Lane(w.lz[v][j][i], l) = Lane(kept.lz[v][j][i], l);
    for (int j = 0; j < D; ++j)
      for (int i = 0; i < 2; ++i) Lane(w.az[v][j][i], l) = Lane(kept.az[v][j][i], l);
  }
};

// Per frame, from the top crossover down, with s the part still to split (first the input)
// and acc the bands above it summed:
//   u = acc + G[k+1] s;  lo = low part of s;  acc = all-pass of u - G[k+1] lo;  s = lo;
// the output is acc + G[0] s. The high part is the all-pass less the low part, so acc gains
// G[k+1] times the high part while the bands above pass the all-pass: the bands sum in phase.
// A crossover's first slot adds G[k+1] s to acc, its last scales lo and takes G[k+1] lo from
// acc; the slots between multiply by 1 and add 0, which leaves every value as it was. The slots
// run side by side in the lanes, skewed in time: slot q at step t takes frame t - q / L, fed by
// what slot q - L gave for that frame at step t - 1. The first and last T S - 1 steps, where
// some slots have no frame of this call, keep those slots' state.
template <typename Vec, int L, int T, int S>
void COctaveFilterBank::Run(COctaveFilterBank* const* pBanks, const float* G, BOOL b16Bit, const void* pIn,
                            int nInOffset, int nFrames, void* pOut, float fOverall)
{
  typedef LANES<Vec, L, T, S> LAYOUT;
  enum { WIDTH = LAYOUT::WIDTH, V = LAYOUT::V, D = LAYOUT::D };
  typedef typename LAYOUT::COEFS COEFS;
  typedef typename LAYOUT::STATE STATE;
  COctaveFilterBank& first = *pBanks[0];
  ORVA_ASSERT(first.m_nSplitters <= S);
  const int P = T * first.m_nSplitters;
  const bool bFlat = first.m_nFlat == 1;
  const int nBits = b16Bit ? 16 : 8;
  int nFadeLeft = first.m_nFadeLeft;
  const int moved = first.m_nMoved, nMoveSteps = moved < FADE_FRAMES ? FADE_FRAMES - moved + P : 0;
  COEFS c = {};
  STATE w = {};
  LAYOUT::SetGains(c, first, moved, 0);
  LAYOUT::Gather(pBanks, c, w);
  const int stride = first.m_channel.m_nStride;
  int start[L];
  for (int b = 0; b < L; ++b) start[b] = nInOffset + pBanks[b]->m_channel.m_nStart;
  const double overall = fOverall;
  const int outV = (P * L - L) / WIDTH, outLane = (P * L - L) % WIDTH;  // where crossover 0 of bank 0 ends

  auto step = [&](int t, const COEFS& k, STATE& z) ORVA_BANK_INLINE {
    double x[L] = {};
    if (t < nFrames)
      for (int b = 0; b < L; ++b) x[b] = ReadSample(pIn, size_t(start[b] + t * stride), nBits);
    z.s[0] = ShiftUp<Vec, L>(TopLanes<Vec, L>(x, std::make_index_sequence<WIDTH>()), z.s[0],
                             std::make_index_sequence<WIDTH>());
#pragma GCC unroll 32
    for (int v = 0; v < V; ++v) {
      const Vec u = z.acc[v] + k.gIn[v] * z.s[v];
      Vec lo = z.s[v];
#pragma GCC unroll 6
      for (int j = 0; j < 2 * D; ++j) {
        const Vec y = lo + z.lz[v][j][0];
        z.lz[v][j][0] = (lo + lo) - k.a1[v][j / 2] * y + z.lz[v][j][1];
        z.lz[v][j][1] = lo - k.a2[v][j / 2] * y;
        lo = y;
      }
      lo = k.scale[v] * lo;
      Vec a = u;
#pragma GCC unroll 3
      for (int j = 0; j < D; ++j) {
        const Vec y = k.a2[v][j] * a + z.az[v][j][0];
        z.az[v][j][0] = k.a1[v][j] * (a - y) + z.az[v][j][1];
        z.az[v][j][1] = a - k.a2[v][j] * y;
        a = y;
      }
      z.acc[v] = a - k.gOut[v] * lo;
      z.s[v] = lo;
    }
  };
  // The output of the step's frame, and each slot's outputs made the inputs of the slot L
  // lanes up.
  auto output = [&](int t, STATE& z) ORVA_BANK_INLINE {
    const int m = t - (P - 1);
    if (m >= 0) {
      const double g0 = first.GainAt(0, moved + m);
      for (int b = 0; b < L; ++b) {
        const double bands = z.acc[outV][outLane + b] + g0 * z.s[outV][outLane + b];
        const double plain = g0 * ReadSample(pIn, size_t(start[b] + m * stride), nBits);
        double y = bFlat ? plain : bands;
        if (nFadeLeft > 0) {
          const double f = 1.0 - double(nFadeLeft) / double(FADE_FRAMES);
          y = bFlat ? bands + f * (plain - bands) : plain + f * (bands - plain);
        }
        WriteSample<SampleRounding::codeTruncated>(pOut, size_t(start[b] + m * stride), nBits, y * overall);
      }
      if (nFadeLeft > 0) --nFadeLeft;
    }
    for (int v = V - 1; v > 0; --v) {
      z.s[v] = ShiftUp<Vec, L>(z.s[v - 1], z.s[v], std::make_index_sequence<WIDTH>());
      z.acc[v] = ShiftUp<Vec, L>(z.acc[v - 1], z.acc[v], std::make_index_sequence<WIDTH>());
    }
    z.acc[0] = ShiftUp<Vec, L>(Vec{}, z.acc[0], std::make_index_sequence<WIDTH>());
  };
  // Steps at the edges and during a move of the gains, where slots keep their state or take
  // new gains.
  auto slowStep = [&](int t) ORVA_BANK_INLINE {
    if (t > 0 && t < nMoveSteps) LAYOUT::SetGains(c, first, moved, t);
    const bool bEdge = t < P - 1 || t >= nFrames;
    STATE kept;
    if (bEdge) kept = w;
    step(t, c, w);
    if (bEdge)
      for (int q = 0; q < LAYOUT::SLOTS; ++q)
        if (t - q / L < 0 || t - q / L >= nFrames) LAYOUT::Keep(w, kept, q);
    output(t, w);
  };
  const int nSteps = nFrames + P - 1, nFastFrom = std::max(P - 1, nMoveSteps);
  int t = 0;
  for (; t < std::min(nFastFrom, nFrames); ++t) slowStep(t);
  if (t < nFrames) {
    // The steps between, with the states in registers.
    const COEFS k = c;
    STATE z = w;
    for (; t < nFrames; ++t) {
      step(t, k, z);
      output(t, z);
    }
    w = z;
  }
  for (; t < nSteps; ++t) slowStep(t);

  LAYOUT::Scatter(pBanks, w);
  for (int b = 0; b < L; ++b) {
    pBanks[b]->m_nMoved = std::min(int(FADE_FRAMES), moved + nFrames);
    pBanks[b]->m_nFadeLeft = nFadeLeft;
  }
}

#if ORVA_WIDE_VECTOR_BUILDS
// The builds for processors with AVX2 and with AVX-512: the same operations in wider vectors.
#define ORVA_BANK_RUN(VEC, L, T, S)                                                                 \
  template void COctaveFilterBank::Run<VEC, L, T, S>(COctaveFilterBank* const*, const float*, BOOL, \
                                                     const void*, int, int, void*, float);
#pragma GCC push_options
#pragma GCC target("avx2")
ORVA_BANK_RUN(v4df, 1, 1, COctaveFilterBank::MAX_SPLITTERS - 1)
ORVA_BANK_RUN(v4df, 1, 3, COctaveFilterBank::MAX_SPLITTERS)
ORVA_BANK_RUN(v4df, 2, 1, COctaveFilterBank::MAX_SPLITTERS - 1)
ORVA_BANK_RUN(v4df, 2, 1, COctaveFilterBank::MAX_SPLITTERS)
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f")
ORVA_BANK_RUN(v8df, 1, 1, COctaveFilterBank::MAX_SPLITTERS - 1)
ORVA_BANK_RUN(v8df, 1, 3, COctaveFilterBank::MAX_SPLITTERS)
ORVA_BANK_RUN(v8df, 2, 1, COctaveFilterBank::MAX_SPLITTERS - 1)
ORVA_BANK_RUN(v8df, 2, 3, COctaveFilterBank::MAX_SPLITTERS)
#pragma GCC pop_options
#undef ORVA_BANK_RUN
#endif
