#include "dsp/OctaveFilterBank.h"

#include <cstdint>
#include <new>

#include "dsp/Vec4.h"

namespace {
const float kNominal[COctaveFilterBank::MAX_SPLITTERS] = {31.5f,   63.0f,   125.0f,  250.0f, 500.0f,
                                                          1000.0f, 2000.0f, 4000.0f, 8000.0f};
}

COctaveFilterBank::COctaveFilterBank(float fRate, int nChannelMode) : m_fRate(fRate)
{
  m_channel.Init(nChannelMode, 2, 0.0f);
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
    m_pSplitters[k]->Init(nChannelMode, 8, float(w));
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
  // The splitters run side by side in vector lanes, each lane with exactly the operations of
  // CButterworthLP::FilterWithGain; the accumulator then adds their outputs in splitter
  // order, so the result equals the splitter-by-splitter passes bit for bit.
  enum { LANES = 4, VECTORS = (MAX_SPLITTERS + LANES - 1) / LANES, SECTIONS = 4 };
  const int S = m_nSplitters;
  v4sf gain[VECTORS], alpha[VECTORS][SECTIONS], beta[VECTORS][SECTIONS], gamma[VECTORS][SECTIONS];
  v4sf x1[VECTORS], x2[VECTORS], y1[VECTORS][SECTIONS], y2[VECTORS][SECTIONS];
  for (int v = 0; v < VECTORS; ++v) {
    for (int l = 0; l < LANES; ++l) {
      const int k = v * LANES + l;
      CButterworthLP* p = k < S ? m_pSplitters[k].get() : nullptr;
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
  const v4sf two = {2.0f, 2.0f, 2.0f, 2.0f};
  const int stride = m_channel.m_nStride;
  for (int n = 0, idx = m_channel.m_nStart; n < nFrames; ++n, idx += stride) {
    const float x = SampleAt(b16Bit, pIn, nInOffset + idx);
    float y[VECTORS * LANES];
    for (int v = 0; v < VECTORS; ++v) {
      v4sf in = x * gain[v];
      v4sf p1 = x1[v], p2 = x2[v];
      x2[v] = p1;
      x1[v] = in;
      for (int j = 0; j < SECTIONS; ++j) {
        const v4sf out =
          two * (alpha[v][j] * (in + two * p1 + p2) + gamma[v][j] * y1[v][j] - beta[v][j] * y2[v][j]);
        p1 = y1[v][j];
        p2 = y2[v][j];
        y2[v][j] = y1[v][j];
        y1[v][j] = out;
        in = out;
      }
      for (int l = 0; l < LANES; ++l) y[v * LANES + l] = in[l];
    }
    float acc = T * x;
    for (int k = 0; k < S - 1; ++k) acc += y[k];
    pAcc[nAccOffset + idx] = acc;
    StoreSample(b16Bit, pOut, nInOffset + idx, (y[S - 1] + acc) / fDivisor);
  }
  for (int k = 0; k < S; ++k) {
    CButterworthLP* p = m_pSplitters[k].get();
    const int v = k / LANES, l = k % LANES;
    p->m_state.x1 = x1[v][l];
    p->m_state.x2 = x2[v][l];
    for (int j = 0; j < SECTIONS; ++j) {
      p->m_state.y1[j] = y1[v][j][l];
      p->m_state.y2[j] = y2[v][j][l];
    }
  }
  return 0;
}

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
