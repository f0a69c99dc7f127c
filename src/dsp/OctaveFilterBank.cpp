#include "dsp/OctaveFilterBank.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "dsp/Vec4.h"
#include "dsp/WideVectors.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

typedef float v8sf __attribute__((vector_size(32)));
typedef float v16sf __attribute__((vector_size(64)));
const float kNominal[COctaveFilterBank::MAX_SPLITTERS] = {31.5f,   63.0f,   125.0f,  250.0f, 500.0f,
                                                          1000.0f, 2000.0f, 4000.0f, 8000.0f};
}  // namespace

COctaveFilterBank::COctaveFilterBank(float fRate, ChannelMode mode)
{
  m_channel.Init(mode, 2, 0.0f);
  const double R = fRate <= 11025.0f   ? 11025.0
                   : fRate <= 22050.0f ? 22050.0
                   : fRate <= 44100.0f ? 44100.0
                                       : fRate;
  m_nSplitters = fRate <= 11025.0f ? 7 : fRate <= 22050.0f ? 8 : 9;
  m_bOk = TRUE;
  for (int k = 0; k < m_nSplitters; ++k) {
    const double w = (double(fRate) / R) * (8.16814059972784 / double(fRate)) * double(kNominal[k]);
    m_pSplitters[k].reset(new (std::nothrow) CButterworthLP);
    if (!m_pSplitters[k]) {
      m_bOk = FALSE;
      Destroy();
      return;
    }
    m_pSplitters[k]->Init(mode, 8, float(w));
  }
}

COctaveFilterBank::~COctaveFilterBank()
{
  Destroy();
}

void COctaveFilterBank::Destroy()
{
  for (auto& p : m_pSplitters) p.reset();
}

void COctaveFilterBank::Reset()
{
  for (int k = 0; k < m_nSplitters; ++k)
    if (m_pSplitters[k]) m_pSplitters[k]->Reset();
}

namespace {

inline float SampleAt(BOOL b16Bit, const void* p, int i)
{
  return b16Bit ? float(static_cast<const int16_t*>(p)[i])
                : float(int(static_cast<const uint8_t*>(p)[i]) - 128);
}

inline void StoreSample(BOOL b16Bit, void* p, int i, float v)
{
  if (b16Bit) {
    v = v > 32767.0f ? 32767.0f : (!(v >= -32768.0f) ? -32768.0f : v);
    static_cast<int16_t*>(p)[i] = int16_t(int(v));
  } else {
    v = v > 127.0f ? 127.0f : (!(v >= -128.0f) ? -128.0f : v);
    static_cast<uint8_t*>(p)[i] = uint8_t(int(v + 128.0f));
  }
}

}  // namespace

int COctaveFilterBank::Process(const float* G, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames,
                               void* pOut, float* pAcc, int nAccOffset, float fOverall)
{
  if (!m_bOk) return 0;
  COctaveFilterBank* banks[1] = {this};
  return ProcessOn(banks, 1, G, b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, fOverall);
}

int COctaveFilterBank::ProcessStereo(COctaveFilterBank& left, COctaveFilterBank& right, const float* G,
                                     BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                                     float* pAcc, int nAccOffset, float fOverall)
{
  if (!left.m_bOk || !right.m_bOk || left.m_nSplitters != right.m_nSplitters)
    return left.Process(G, b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, fOverall) |
           right.Process(G, b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, fOverall);
  COctaveFilterBank* banks[2] = {&left, &right};
  return ProcessOn(banks, 2, G, b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, fOverall);
}

int COctaveFilterBank::SupportedIsa()
{
  return WideVectorIsa();
}

// The run in vectors of 4, 8 or 16 lanes, as many as the splitters of the banks fill.
int COctaveFilterBank::ProcessOn(COctaveFilterBank* const* pBanks, int nBanks, const float* G, BOOL b16Bit,
                                 const void* pIn, int nInOffset, int nFrames, void* pOut, float* pAcc,
                                 int nAccOffset, float fOverall)
{
  const bool bPair = nBanks == 2;
#if ORVA_WIDE_VECTOR_BUILDS
  const int nIsa = ChosenVectorIsa(pBanks[0]->m_nIsa);
  if (nIsa == ISA_AVX512)
    return (bPair ? ProcessBanks<v16sf, 2> : ProcessBanks<v16sf, 1>)(pBanks, nBanks, G, b16Bit, pIn,
                                                                     nInOffset, nFrames, pOut, pAcc,
                                                                     nAccOffset, fOverall);
  if (nIsa == ISA_AVX2)
    return (bPair ? ProcessBanks<v8sf, 3> : ProcessBanks<v8sf, 2>)(pBanks, nBanks, G, b16Bit, pIn, nInOffset,
                                                                   nFrames, pOut, pAcc, nAccOffset, fOverall);
#endif
  return (bPair ? ProcessBanks<v4sf, 5> : ProcessBanks<v4sf, 3>)(pBanks, nBanks, G, b16Bit, pIn, nInOffset,
                                                                 nFrames, pOut, pAcc, nAccOffset, fOverall);
}

// The splitters run side by side in vector lanes, each lane with exactly the operations of
// CButterworthLP::FilterWithGain; the accumulator then adds their outputs in splitter order,
// so the result equals the splitter-by-splitter passes bit for bit, whatever the width of the
// vectors. With two banks (left and right) slot q of the lanes holds splitter q / 2 of bank
// q % 2.
template <typename Vec, int V>
int COctaveFilterBank::ProcessBanks(COctaveFilterBank* const* pBanks, int nBanks, const float* G, BOOL b16Bit,
                                    const void* pIn, int nInOffset, int nFrames, void* pOut, float* pAcc,
                                    int nAccOffset, float fOverall)
{
  enum { LANES = int(sizeof(Vec) / sizeof(float)), SECTIONS = 4 };
  const int S = pBanks[0]->m_nSplitters;
  Vec gain[V], alpha[V][SECTIONS], beta[V][SECTIONS], gamma[V][SECTIONS];
  Vec x1[V], x2[V], y1[V][SECTIONS], y2[V][SECTIONS];
  auto splitter = [&](int q) -> CButterworthLP* {
    return q / nBanks < S ? pBanks[q % nBanks]->m_pSplitters[q / nBanks].get() : nullptr;
  };
  for (int v = 0; v < V; ++v) {
    for (int l = 0; l < LANES; ++l) {
      const int k = (v * LANES + l) / nBanks;
      CButterworthLP* p = splitter(v * LANES + l);
      float g = 0.0f;
      if (p) {
        g = G[k] - G[k + 1];
        if (g == 0.0f) g = 0.00001f;
        p->m_b16Bit = b16Bit;
      }
      gain[v][l] = g;
      x1[v][l] = p ? p->m_state.x1 : 0.0f;
      x2[v][l] = p ? p->m_state.x2 : 0.0f;
      for (int j = 0; j < SECTIONS; ++j) {
        alpha[v][j][l] = p ? p->m_chain.alpha[j] : 0.0f;
        beta[v][j][l] = p ? p->m_chain.beta[j] : 0.0f;
        gamma[v][j][l] = p ? p->m_chain.gamma[j] : 0.0f;
        y1[v][j][l] = p ? p->m_state.y1[j] : 0.0f;
        y2[v][j][l] = p ? p->m_state.y2[j] : 0.0f;
      }
    }
  }
  const float T = G[S];
  const float fDivisor = 1.0f / fOverall;
  const Vec two = Vec{} + 2.0f;
  // Lanes of the right channel: the odd ones with two banks.
  decltype(Vec{} < Vec{}) right = {};
  for (int l = 1; l < LANES; l += 2) right[l] = nBanks == 2 ? -1 : 0;
  const int stride = pBanks[0]->m_channel.m_nStride;
  const int start0 = pBanks[0]->m_channel.m_nStart, start1 = pBanks[nBanks - 1]->m_channel.m_nStart;
  // The frames in pieces: the splitters' outputs of a piece first, then the sums, which read
  // them back once they are stored.
  enum { PIECE = 64 };
  alignas(64) float y[PIECE][V * LANES];
  float xs[PIECE][2];
  for (int done = 0; done < nFrames; done += PIECE) {
    const int m = nFrames - done < PIECE ? nFrames - done : PIECE;
    for (int n = 0, idx = done * stride; n < m; ++n, idx += stride) {
      const float xa = SampleAt(b16Bit, pIn, nInOffset + idx + start0);
      const float xb = nBanks == 2 ? SampleAt(b16Bit, pIn, nInOffset + idx + start1) : xa;
      xs[n][0] = xa;
      xs[n][1] = xb;
      const Vec x = right ? Vec{} + xb : Vec{} + xa;
      // Unrolled, so that the states stay in registers.
#pragma GCC unroll 8
      for (int v = 0; v < V; ++v) {
        Vec in = x * gain[v];
        Vec p1 = x1[v], p2 = x2[v];
        x2[v] = p1;
        x1[v] = in;
#pragma GCC unroll 4
        for (int j = 0; j < SECTIONS; ++j) {
          const Vec out =
            two * (alpha[v][j] * (in + two * p1 + p2) + gamma[v][j] * y1[v][j] - beta[v][j] * y2[v][j]);
          p1 = y1[v][j];
          p2 = y2[v][j];
          y2[v][j] = y1[v][j];
          y1[v][j] = out;
          in = out;
        }
        std::memcpy(&y[n][v * LANES], &in, sizeof in);
      }
    }
    for (int n = 0, idx = done * stride; n < m; ++n, idx += stride) {
      for (int b = 0; b < nBanks; ++b) {
        const int at = idx + (b ? start1 : start0);
        float acc = T * xs[n][b];
        for (int k = 0; k < S - 1; ++k) acc += y[n][k * nBanks + b];
        pAcc[nAccOffset + at] = acc;
        StoreSample(b16Bit, pOut, nInOffset + at, (y[n][(S - 1) * nBanks + b] + acc) / fDivisor);
      }
    }
  }
  for (int q = 0; q < S * nBanks; ++q) {
    CButterworthLP* p = splitter(q);
    const int v = q / LANES, l = q % LANES;
    p->m_state.x1 = x1[v][l];
    p->m_state.x2 = x2[v][l];
    for (int j = 0; j < SECTIONS; ++j) {
      p->m_state.y1[j] = y1[v][j][l];
      p->m_state.y2[j] = y2[v][j][l];
    }
  }
  return 0;
}

template int COctaveFilterBank::ProcessBanks<v4sf, 3>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                      const void*, int, int, void*, float*, int, float);
template int COctaveFilterBank::ProcessBanks<v4sf, 5>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                      const void*, int, int, void*, float*, int, float);
#if ORVA_WIDE_VECTOR_BUILDS
// The builds for processors with AVX2 and with AVX-512: the same operations in wider vectors.
#pragma GCC push_options
#pragma GCC target("avx2")
template int COctaveFilterBank::ProcessBanks<v8sf, 2>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                      const void*, int, int, void*, float*, int, float);
template int COctaveFilterBank::ProcessBanks<v8sf, 3>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                      const void*, int, int, void*, float*, int, float);
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f")
template int COctaveFilterBank::ProcessBanks<v16sf, 1>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                       const void*, int, int, void*, float*, int, float);
template int COctaveFilterBank::ProcessBanks<v16sf, 2>(COctaveFilterBank* const*, int, const float*, BOOL,
                                                       const void*, int, int, void*, float*, int, float);
#pragma GCC pop_options
#endif

int COctaveFilterBank::ProcessBySplitter(const float* G, BOOL b16Bit, const void* pIn, int nInOffset,
                                         int nFrames, void* pOut, float* pAcc, int nAccOffset, float fOverall)
{
  if (!m_bOk) return 0;
  const int S = m_nSplitters;
  const float T = G[S];
  const int stride = m_channel.m_nStride;
  for (int k = 0, idx = m_channel.m_nStart; k < nFrames; ++k, idx += stride) {
    const float x = b16Bit ? float(static_cast<const int16_t*>(pIn)[nInOffset + idx])
                           : float(int(static_cast<const uint8_t*>(pIn)[nInOffset + idx]) - 128);
    pAcc[nAccOffset + idx] = T * x;
  }
  for (int k = 0; k < S - 1; ++k)
    m_pSplitters[k]->FilterWithGain(G[k] - G[k + 1], b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset,
                                    1, 0.0f);
  m_pSplitters[S - 1]->FilterWithGain(G[S - 1] - G[S], b16Bit, pIn, nInOffset, nFrames, pOut, pAcc,
                                      nAccOffset, 2, 1.0f / fOverall);
  return 0;
}
