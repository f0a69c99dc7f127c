#include "dsp/FilterEngine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace {
float ReadFloat(const BYTE* p)
{
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
int ReadInt(const BYTE* p)
{
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

CFilterEngine::~CFilterEngine()
{
  if (!m_bFinished) Finish();
}

int CFilterEngine::ParameterSize(int nKind)
{
  return nKind == FILTER_KIND_BANDPASS || nKind == FILTER_KIND_BANDSTOP ? 16 : 12;
}

int CFilterEngine::OrderOfOption(int nOption)
{
  switch (nOption) {
    case 1:
      return 8;
    case 2:
      return 14;
    default:
      return 4;
  }
}

int CFilterEngine::PassOrder(int nOption, BOOL bLinearPhase)
{
  if (!bLinearPhase) return OrderOfOption(nOption);
  return OrderOfOption(nOption) == 14 ? 8 : OrderOfOption(nOption) / 2;
}

float CFilterEngine::NotchBandwidth(int nIndex)
{
  static const float kWidths[10] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  return nIndex >= 0 && nIndex < 10 ? kWidths[nIndex] : 10.0f;
}

void CFilterEngine::TakeParameters(const void* pParameters)
{
  if (pParameters) {
    std::memset(m_parameters, 0, sizeof m_parameters);
    std::memcpy(m_parameters, pParameters, size_t(ParameterSize(m_nKind)));
    m_bHasParameters = TRUE;
  }
  const BYTE* p = m_parameters;
  switch (m_nKind) {
    case FILTER_KIND_BANDPASS:
    case FILTER_KIND_BANDSTOP:
      m_fLower = ReadFloat(p);
      m_fUpper = ReadFloat(p + 4);
      m_nOption = ReadInt(p + 8);
      m_nLinearPhase = ReadInt(p + 12);
      break;
    default:  // low-pass, high-pass, notch (option = width index)
      m_fFrequency = ReadFloat(p);
      m_nOption = ReadInt(p + 4);
      m_nLinearPhase = ReadInt(p + 8);
      break;
  }
  m_nLinearPhase = 0;
}

void CFilterEngine::ComputeDesign()
{
  const float rate = float(m_nRate);
  // An edge at half the rate puts the sections' poles on the unit circle, where their output dies
  // away or grows without bound: such an edge is designed a hair below it.
  const float wHighest = 0.995f * 3.1415927f;
  m_w = std::min(m_fFrequency * 6.2831855f / rate, wHighest);
  m_w1 = std::min(m_fLower * 6.2831855f / rate, wHighest);
  m_w2 = std::min(m_fUpper * 6.2831855f / rate, wHighest);
  if (m_nKind == FILTER_KIND_NOTCH) {
    m_nOrder = 2;
    m_q = m_fFrequency / NotchBandwidth(m_nOption);
  } else {
    m_nOrder = m_nOrderArgument > 0 ? m_nOrderArgument : OrderOfOption(m_nOption);
  }
}

BOOL CFilterEngine::Start(const void* pParameters)
{
  return Start(pParameters, m_io);
}

BOOL CFilterEngine::Start(const void* pParameters, CEngineIO& io)
{
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  io.GetInputFormat(format);
  return Start(pParameters, format);
}

BOOL CFilterEngine::Start(const void* pParameters, const WAVEFORMATEX& format)
{
  m_bFinished = FALSE;
  if (!IsEngineFormat(format.nChannels, format.wBitsPerSample)) return FALSE;
  TakeParameters(pParameters);
  m_nRate = format.nSamplesPerSec > 0 ? int(format.nSamplesPerSec) : 44100;
  m_b16Bit = format.wBitsPerSample != 8;
  m_nBytesPerSample = m_b16Bit ? 2 : 1;
  m_bStereo = format.nChannels == 2;
  m_nChannels = m_bStereo ? 2 : 1;
  ComputeDesign();
  try {
    const size_t nBytes = size_t(BLOCK_FRAMES + 42) * m_nChannels * m_nBytesPerSample;
    m_inBlock.assign(nBytes, 0);
    m_outBlock.assign(nBytes, 0);
    for (int c = 0; c < m_nChannels; ++c) {
      const ChannelMode mode = !m_bStereo ? ChannelMode::Mono
                               : c == 0   ? ChannelMode::Left
                                          : ChannelMode::Right;
      switch (m_nKind) {
        case FILTER_KIND_LOWPASS:
          m_pLowPass[c].reset((new CButterworthLP)->Init(mode, m_nOrder, m_w));
          break;
        case FILTER_KIND_HIGHPASS:
          m_pHighPass[c].reset((new CButterworthHP)->Init(mode, m_nOrder, m_w));
          break;
        case FILTER_KIND_BANDPASS:
          m_pBandPass[c].reset((new CButterworthBP)->Init(mode, m_nOrder, m_w1, m_w2));
          break;
        case FILTER_KIND_NOTCH:
          m_pNotch[c].reset((new CNotchSection)->Init(mode, 2, m_w, m_q));
          break;
        case FILTER_KIND_BANDSTOP:
          m_pBandStop[c].reset((new CButterworthBS)->Init(mode, m_nOrder, m_w1, m_w2));
          break;
        default:
          return FALSE;
      }
    }
  } catch (const std::bad_alloc&) {
    Finish();
    return FALSE;
  }
  m_nRemaining = 2147483647;
  return TRUE;
}

void CFilterEngine::ResetFilters()
{
  for (int c = 0; c < 2; ++c) {
    if (m_pLowPass[c]) m_pLowPass[c]->Reset();
    if (m_pHighPass[c]) m_pHighPass[c]->Reset();
    if (m_pBandPass[c]) m_pBandPass[c]->Reset();
    if (m_pNotch[c]) m_pNotch[c]->Reset();
    if (m_pBandStop[c]) m_pBandStop[c]->Reset();
  }
}

void CFilterEngine::ProcessFrames(const void* pIn, void* pOut, int nFrames)
{
  if (nFrames <= 0) return;
  if (m_bBypass) {
    std::memcpy(pOut, pIn, size_t(nFrames) * m_nChannels * m_nBytesPerSample);
    return;
  }
  if (m_nChannels == 2 && FilterStereo(pIn, pOut, nFrames)) return;
  for (int c = 0; c < m_nChannels; ++c) {
    switch (m_nKind) {
      case FILTER_KIND_LOWPASS:
        if (m_pLowPass[c]) m_pLowPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_HIGHPASS:
        if (m_pHighPass[c]) m_pHighPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_BANDPASS:
        if (m_pBandPass[c]) m_pBandPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_NOTCH:
        if (m_pNotch[c]) m_pNotch[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_BANDSTOP:
        if (m_pBandStop[c]) m_pBandStop[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
    }
  }
}

// Both channels in one loop, with the results of one object after the other.
BOOL CFilterEngine::FilterStereo(const void* pIn, void* pOut, int nFrames)
{
  // The pair run of the kind's objects, when both channels have one.
  auto pair = [&](auto& p) -> BOOL {
    if (!p[0] || !p[1]) return FALSE;
    std::remove_reference_t<decltype(*p[0])>::FilterStereo(*p[0], *p[1], m_b16Bit, pIn, 0, nFrames, pOut, 0);
    return TRUE;
  };
  switch (m_nKind) {
    case FILTER_KIND_LOWPASS:
      return pair(m_pLowPass);
    case FILTER_KIND_HIGHPASS:
      return pair(m_pHighPass);
    case FILTER_KIND_BANDPASS:
      return pair(m_pBandPass);
    case FILTER_KIND_NOTCH:
      return pair(m_pNotch);
    case FILTER_KIND_BANDSTOP:
      return pair(m_pBandStop);
  }
  return FALSE;
}

void CFilterEngine::ProcessBlock()
{
  ProcessBlock(m_io);
}

void CFilterEngine::ProcessBlock(CEngineIO& io)
{
  if (m_bFinished || m_inBlock.empty()) return;
  ResetFilters();
  auto frames = [](const void* pIn, void* pOut, int nFrames, void* pContext) {
    static_cast<CFilterEngine*>(pContext)->ProcessFrames(pIn, pOut, nFrames);
  };
  while (!m_bStop) {
    CEngineBlockLock lock(io);
    // Where the I/O lends its buffers the frames are filtered there; else through the blocks.
    int n = io.Transform(BLOCK_FRAMES, frames, this);
    if (n >= 0) {
      if (n == 0) break;
      m_nRemaining -= n;
      continue;
    }
    n = io.Read(m_inBlock.data(), BLOCK_FRAMES);
    // A plain port reads 0 frames at the end of the input.
    if (n <= 0) break;
    ProcessFrames(m_inBlock.data(), m_outBlock.data(), n);
    if (io.Write(m_outBlock.data(), n) < n) break;
    m_nRemaining -= n;
  }
}

void CFilterEngine::UpdateParameters(const void* pParameters)
{
  TakeParameters(pParameters);
  ComputeDesign();
  for (int c = 0; c < 2; ++c) {
    if (m_pLowPass[c]) {
      m_pLowPass[c]->m_nOrder = m_nOrder;
      m_pLowPass[c]->m_w = m_w;
      m_pLowPass[c]->ComputeSections();
    }
    if (m_pHighPass[c]) {
      m_pHighPass[c]->m_nOrder = m_nOrder;
      m_pHighPass[c]->m_w = m_w;
      m_pHighPass[c]->ComputeSections();
    }
    if (m_pBandPass[c]) {
      m_pBandPass[c]->m_nOrder = m_nOrder;
      m_pBandPass[c]->m_w1 = m_w1;
      m_pBandPass[c]->m_w2 = m_w2;
      m_pBandPass[c]->ComputeSections();
    }
    if (m_pBandStop[c]) {
      m_pBandStop[c]->m_nOrder = m_nOrder;
      m_pBandStop[c]->m_w1 = m_w1;
      m_pBandStop[c]->m_w2 = m_w2;
      m_pBandStop[c]->ComputeSections();
    }
    if (m_pNotch[c]) {
      m_pNotch[c]->m_w = m_w;
      m_pNotch[c]->m_q = m_q;
      m_pNotch[c]->ComputeSections();
    }
  }
}

void CFilterEngine::Finish()
{
  for (int c = 0; c < 2; ++c) {
    m_pLowPass[c].reset();
    m_pHighPass[c].reset();
    m_pBandPass[c].reset();
    m_pNotch[c].reset();
    m_pBandStop[c].reset();
  }
  m_inBlock = {};
  m_outBlock = {};
  m_bFinished = TRUE;
}
