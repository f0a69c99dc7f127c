#include "dsp/OctaveFilterBank.h"

#include <cstdint>
#include <new>

namespace {
const float kNominal[COctaveFilterBank::MAX_SPLITTERS] = {31.5f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f,
  2000.0f, 4000.0f, 8000.0f};
}

COctaveFilterBank::COctaveFilterBank(float fRate, int nChannelMode) : m_fRate(fRate)
{
  m_channel.Init(nChannelMode, 2, 0.0f);
  const double R = fRate <= 11025.0f ? 11025.0 : fRate <= 22050.0f ? 22050.0 : fRate <= 44100.0f ? 44100.0 : fRate;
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

int COctaveFilterBank::Process(const float* G, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames,
  void* pOut, float* pAcc, int nAccOffset, float fOverall)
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
    m_pSplitters[k]->FilterWithGain(G[k] - G[k + 1], b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, 1, 0.0f);
  m_pSplitters[S - 1]->FilterWithGain(G[S - 1] - G[S], b16Bit, pIn, nInOffset, nFrames, pOut, pAcc, nAccOffset, 2,
    1.0f / fOverall);
  return 0;
}
