#include "dsp/Resampler.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

inline SHORT ToSample(float v)
{
  if (v > 32767.0f) v = 32767.0f;
  else if (v < -32768.0f) v = -32768.0f;
  return SHORT(int(v));
}

// Output frames for a span of input frames at a ratio, limited to INT_MAX and truncated.
int CountFor(double dFrames, double dFactor)
{
  const double v = dFrames * dFactor;
  return v >= double(INT_MAX) ? INT_MAX : (v <= 0.0 ? 0 : int(v));
}

// Frames of CD format for a span of source frames: span x 44100 / source rate.
int CDCount(double dFrames, int nSourceRate)
{
  if (nSourceRate <= 0) return 0;
  const double v = dFrames * 44100.0 / double(nSourceRate);
  return v >= double(INT_MAX) ? INT_MAX : (v <= 0.0 ? 0 : int(v));
}

}  // namespace

// Kernel

CResamplerKernel::CResamplerKernel(int nSourceRate, int nDestinationRate, int nOrder)
  : m_nSourceRate(nSourceRate), m_nDestinationRate(nDestinationRate), m_nOrder(nOrder)
{
  m_forward.assign(HISTORY, 0.0f);
  m_backward.assign(HISTORY, 0.0f);
  SetRatio();
}

CResamplerStereoKernel::CResamplerStereoKernel(int nSourceRate, int nDestinationRate, int nOrder, int nChannel)
  : CResamplerKernel(nSourceRate, nDestinationRate, nOrder)
{
  m_nStride = 2;
  m_nChannel = nChannel;
}

void CResamplerKernel::SetRatio()
{
  m_nInputCounter = 1;
  m_nOutputCounter = 1;
  m_dRatio = m_nSourceRate > 0 ? double(m_nDestinationRate) / double(m_nSourceRate) : 1.0;
}

void CResamplerKernel::DesignLowPass(int nOrder)
{
  m_nOrder = nOrder;
  const int lo = m_nSourceRate < m_nDestinationRate ? m_nSourceRate : m_nDestinationRate;
  const int hi = m_nSourceRate < m_nDestinationRate ? m_nDestinationRate : m_nSourceRate;
  m_fCutoff = hi > 0 ? float(lo) / float(hi) : 1.0f;
  const int N = nOrder == 8 ? 8 : 4;
  const float w = 3.1415927f * m_fCutoff;
  const double pi = 3.141592653589793;
  for (int k = 0; k < N / 2; ++k) {
    SECTION& s = m_sections[k];
    s.d = float(2.0 * std::sin((2 * k + 1) * pi / (2.0 * N)));
    const float e = float(std::sin(double(w))) * s.d / 2.0f;
    s.beta = (1.0f - e) / 2.0f / (1.0f + e);
    s.gamma = (s.beta + 0.5f) * float(std::cos(double(w)));
    s.alpha = (s.beta + 0.5f - s.gamma) / 4.0f;
  }
  m_nStages = N / 4;
  for (int st = 0; st < m_nStages; ++st) {
    const SECTION& i = m_sections[2 * st];
    const SECTION& j = m_sections[2 * st + 1];
    STAGE& g = m_stages[st];
    g.a1 = -(i.gamma + j.gamma) / 2.0f;
    g.a2 = (i.beta + j.beta) / 2.0f + i.gamma * j.gamma;
    g.a3 = -(i.gamma * j.beta + j.gamma * i.beta);
    g.a4 = i.beta * j.beta;
    g.b0 = i.alpha * j.alpha;
  }
}

void CResamplerKernel::ConvertGeneral(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int consumed = 0, produced = 0;
  int n = m_nInputCounter, k = m_nOutputCounter;
  const double ratio = m_dRatio;
  for (; consumed < nIn - 4; ++consumed, ++n) {
    const float p0 = pIn[(consumed + 0) * s + c], p1 = pIn[(consumed + 1) * s + c];
    const float p2 = pIn[(consumed + 2) * s + c], p3 = pIn[(consumed + 3) * s + c];
    for (;;) {
      const double t = 1.0 + double(k - 1) / ratio;
      if (!(t < double(n) + 1.0)) break;
      if (produced >= nCap) goto done;
      const float f = float(t - std::floor(t));
      const float f2 = f * f, f3 = f2 * f;
      const float w0 = (-f3 + 2.0f * f2 - f) / 2.0f;
      const float w2 = (-3.0f * f3 + 4.0f * f2 + f) / 2.0f;
      const float w3 = (f3 - f2) / 2.0f;
      const float w1 = 1.0f - (w0 + w2 + w3);
      pOut[produced * s + c] = ToSample(w0 * p0 + w1 * p1 + w2 * p2 + w3 * p3);
      ++produced;
      ++k;
    }
  }
done:
  m_nInputCounter = n;
  m_nOutputCounter = k;
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertBy2(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int consumed = 0, produced = 0;
  for (; consumed < nIn - 4 && produced + 2 <= nCap; ++consumed) {
    const float p0 = pIn[(consumed + 0) * s + c], p1 = pIn[(consumed + 1) * s + c];
    const float p2 = pIn[(consumed + 2) * s + c], p3 = pIn[(consumed + 3) * s + c];
    pOut[produced * s + c] = ToSample(p1);
    pOut[(produced + 1) * s + c] = ToSample(0.5625f * (p1 + p2) - 0.0625f * (p0 + p3));
    produced += 2;
  }
  m_nInputCounter += consumed;
  m_nOutputCounter += produced;
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertBy4(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int consumed = 0, produced = 0;
  for (; consumed < nIn - 4 && produced + 4 <= nCap; ++consumed) {
    const float p0 = pIn[(consumed + 0) * s + c], p1 = pIn[(consumed + 1) * s + c];
    const float p2 = pIn[(consumed + 2) * s + c], p3 = pIn[(consumed + 3) * s + c];
    pOut[produced * s + c] = ToSample(p1);
    pOut[(produced + 1) * s + c] = ToSample((111.0f * p1 + 29.0f * p2 - 9.0f * p0 - 3.0f * p3) / 128.0f);
    pOut[(produced + 2) * s + c] = ToSample(0.5625f * (p1 + p2) - 0.0625f * (p0 + p3));
    pOut[(produced + 3) * s + c] = ToSample((29.0f * p1 + 111.0f * p2 - 3.0f * p0 - 9.0f * p3) / 128.0f);
    produced += 4;
  }
  m_nInputCounter += consumed;
  m_nOutputCounter += produced;
  nConsumed = consumed;
  nProduced = produced;
}

void CResamplerKernel::ConvertInteger(const SHORT* pIn, int nIn, SHORT* pOut, int nCap, int& nConsumed,
  int& nProduced)
{
  const int s = m_nStride, c = m_nChannel;
  int b = m_nDestinationRate > 0 ? m_nSourceRate / m_nDestinationRate : 1;
  if (b < 1) b = 1;
  int consumed = 0, produced = 0;
  while (consumed < nIn - b - 4 && produced < nCap) {
    const int idx = consumed + (m_nInputCounter % b) + 1;
    pOut[produced * s + c] = pIn[idx * s + c];
    ++produced;
    ++m_nOutputCounter;
    m_nInputCounter += b;
    consumed += b;
  }
  nConsumed = consumed;
  nProduced = produced;
}

float CResamplerKernel::Forward(int nStage, float x)
{
  const STAGE& g = m_stages[nStage];
  float* xs = m_fx[nStage];
  float* ys = m_fy[nStage];
  const float y = 4.0f * (g.b0 * (x + 4.0f * xs[0] + 6.0f * xs[1] + 4.0f * xs[2] + xs[3]) -
                          (g.a1 * ys[0] + g.a2 * ys[1] + g.a3 * ys[2] + g.a4 * ys[3]));
  xs[3] = xs[2];
  xs[2] = xs[1];
  xs[1] = xs[0];
  xs[0] = x;
  ys[3] = ys[2];
  ys[2] = ys[1];
  ys[1] = ys[0];
  ys[0] = y;
  return y;
}

void CResamplerKernel::Process(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast)
{
  const int s = m_nStride, c = m_nChannel;
  if (m_bFresh) {
    DesignLowPass(m_nOrder);
    std::memset(m_fx, 0, sizeof m_fx);
    std::memset(m_fy, 0, sizeof m_fy);
    m_nHeld = 0;
    m_bFresh = FALSE;
  }
  if (nCount > HISTORY - m_nHeld) nCount = HISTORY - m_nHeld;
  // Forward passes continue from the previous call; the held samples keep their values.
  float* fwd = m_forward.data();
  for (int i = 0; i < nCount; ++i) {
    float v = pIn[i * s + c];
    for (int st = 0; st < m_nStages; ++st) v = Forward(st, v);
    fwd[m_nHeld + i] = v;
  }
  const int total = m_nHeld + nCount;
  // Backward passes over everything held, from rest at its end.
  float* bwd = m_backward.data();
  std::memcpy(bwd, fwd, sizeof(float) * size_t(total));
  for (int st = 0; st < m_nStages; ++st) {
    const STAGE& g = m_stages[st];
    float x1 = 0, x2 = 0, x3 = 0, x4 = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;
    for (int i = total - 1; i >= 0; --i) {
      const float x = bwd[i];
      const float y = 4.0f * (g.b0 * (x + 4.0f * x1 + 6.0f * x2 + 4.0f * x3 + x4) -
                              (g.a1 * y1 + g.a2 * y2 + g.a3 * y3 + g.a4 * y4));
      x4 = x3;
      x3 = x2;
      x2 = x1;
      x1 = x;
      y4 = y3;
      y3 = y2;
      y2 = y1;
      y1 = y;
      bwd[i] = y;
    }
  }
  const int deliver = bLast ? total : (total > OVERLAP ? total - OVERLAP : 0);
  for (int i = 0; i < deliver; ++i) pOut[i * s + c] = ToSample(bwd[i]);
  m_nHeld = total - deliver;
  std::memmove(fwd, fwd + deliver, sizeof(float) * size_t(m_nHeld));
  nDelivered = deliver;
}

// Engine

CResampler::CResampler(int nSourceRate, int nDestinationRate, int nOrder, BOOL bStereo)
  : m_nSourceRate(nSourceRate), m_nDestinationRate(nDestinationRate), m_nOrder(nOrder), m_nChannels(bStereo ? 2 : 1)
{
  if (bStereo) {
    m_pKernels[0].reset(new CResamplerStereoKernel(nSourceRate, nDestinationRate, nOrder, 0));
    m_pKernels[1].reset(new CResamplerStereoKernel(nSourceRate, nDestinationRate, nOrder, 1));
  } else {
    m_pKernels[0].reset(new CResamplerKernel(nSourceRate, nDestinationRate, nOrder));
  }
  const size_t n = size_t(BUFFER_FRAMES) * m_nChannels;
  m_input.assign(n, 0);
  m_output.assign(n, 0);
  m_filter.assign(n, 0);
}

CResampler::~CResampler() = default;

int CResampler::ConversionKind(int nSource, int nDestination)
{
  if (nSource <= 0 || nDestination <= 0) return CONVERT_GENERAL;
  if (nDestination == 2 * nSource) return CONVERT_BY2;
  if (nDestination == 4 * nSource) return CONVERT_BY4;
  if (nSource == nDestination * (nSource / nDestination)) return CONVERT_INTEGER;
  return CONVERT_GENERAL;
}

void CResampler::SetRates(int nDestinationRate, int nOrder)
{
  m_nDestinationRate = nDestinationRate;
  m_nOrder = nOrder;
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nDestinationRate = nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(nOrder);
  }
}

int CResampler::WriteFrames(CEngineIO& io, const SHORT* pFrames, int nFrames)
{
  return io.Write(pFrames, nFrames);
}

int CResampler::Run(CEngineIO& io, RESAMPLECALLBACK pCallback, int nOutputCount)
{
  return RunBlocks(io, pCallback, nOutputCount, FALSE);
}

namespace {
// Reads until the count is filled or the input ends; -1 when the source failed.
int ReadFull(CEngineIO& io, SHORT* pBuffer, int nFrames, int nChannels)
{
  int got = 0;
  while (got < nFrames) {
    const int n = io.Read(pBuffer + size_t(got) * nChannels, nFrames - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}
}  // namespace

int CResampler::RunBlocks(CEngineIO& io, RESAMPLECALLBACK pCallback, int nOutputCount, BOOL bCDFormat)
{
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, WORD(m_nChannels), DWORD(m_nSourceRate), 0, WORD(2 * m_nChannels), 16, 0};
  io.GetInputFormat(format);
  m_nSourceRate = int(format.nSamplesPerSec);
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->m_nSourceRate = m_nSourceRate;
    k->m_nDestinationRate = m_nDestinationRate;
    k->SetRatio();
    k->DesignLowPass(m_nOrder);
    k->m_bFresh = TRUE;
  }
  CResamplerKernel& k0 = *m_pKernels[0];
  const double dSpan = double(m_nEndFrame) - double(m_nFirstFrame);
  if (bCDFormat) nOutputCount = CDCount(dSpan, m_nSourceRate);
  else if (nOutputCount < 0) nOutputCount = CountFor(dSpan, k0.m_dRatio);
  const BOOL bSmallOutput = nOutputCount <= 100;

  const int ch = m_nChannels;
  std::memset(m_input.data(), 0, sizeof(SHORT) * ch);
  std::memset(m_filter.data(), 0, sizeof(SHORT) * ch);
  const SHORT zeros[3 * 2] = {};

  BOOL bFirst = TRUE, bEnded = FALSE;
  LONGLONG nRead = 0;
  int nKept = 0, nWritten = 0, nIdle = 0;
  while (nWritten < nOutputCount) {
    CEngineBlockLock lock(io);
    const double ratio = k0.m_dRatio;
    const int kind = ConversionKind(m_nSourceRate, k0.m_nDestinationRate);
    const BOOL bFilterOn = m_nOrder != 0 && !bSmallOutput && !(ratio > 0.95 && ratio < 1.0526315789473684);
    const BOOL bPre = bFilterOn && ratio < 1.0;
    const BOOL bPost = bFilterOn && ratio > 1.0;
    const BOOL bPassThrough = bCDFormat && m_nSourceRate == 44100;
    m_nLastKind = kind;
    m_nLastFilter = bPre ? -1 : (bPost ? 1 : 0);

    const int nLead = bFirst ? 1 : 0;
    const int nRoom = bFirst ? BLOCK_FRAMES - 1 : BLOCK_FRAMES - nKept;
    LONGLONG nLeft = bEnded ? 0 : LONGLONG(m_nEndFrame) - m_nFirstFrame - nRead;
    const int nToRead = int(nLeft < nRoom ? (nLeft > 0 ? nLeft : 0) : nRoom);
    int nGot = 0;
    if (nToRead > 0) {
      SHORT* pDst = bPre ? m_filter.data() + size_t(nLead) * ch : m_input.data() + size_t(nKept + nLead) * ch;
      nGot = ReadFull(io, pDst, nToRead, ch);
      if (nGot < 0) return RESAMPLE_SHORT_READ;
      nRead += nGot;
      if (nGot < nToRead) {
        // The input ended before the range did: that is the end of the stream.
        bEnded = TRUE;
        const int nCount = bCDFormat ? CDCount(double(nRead), m_nSourceRate) : CountFor(double(nRead), ratio);
        if (nCount < nOutputCount) nOutputCount = nCount;
      }
    }
    const BOOL bNothingRead = nGot == 0;
    int nConv = nKept;
    if (bNothingRead) {
      bEnded = TRUE;
      if (!bPre) {
        std::memset(m_input.data() + size_t(nKept) * ch, 0, sizeof(SHORT) * 3 * ch);
        nConv = nKept + 3;
      } else {
        int nDelivered = 0;
        for (auto& k : m_pKernels)
          if (k) k->Process(zeros, 3, m_input.data() + size_t(nKept) * ch, nDelivered, TRUE);
        nConv = nKept + nDelivered;
      }
    } else if (bPre) {
      int nDelivered = 0;
      for (auto& k : m_pKernels)
        if (k) k->Process(m_filter.data(), nLead + nGot, m_input.data() + size_t(nKept) * ch, nDelivered, FALSE);
      nConv = nKept + nDelivered;
    } else {
      nConv = nKept + nLead + nGot;
    }
    const BOOL bHadLead = bFirst && !bPre;
    bFirst = FALSE;

    // Conversion.
    const SHORT* pResult = m_output.data();
    int nConsumed = 0, nProduced = 0;
    if (bPassThrough) {
      const int nSkip = bHadLead ? 1 : 0;
      pResult = m_input.data() + size_t(nSkip) * ch;
      nProduced = nConv - nSkip;
      nConsumed = nConv;
    } else {
      for (auto& k : m_pKernels) {
        if (!k) continue;
        switch (kind) {
        case CONVERT_BY2: k->ConvertBy2(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced); break;
        case CONVERT_BY4: k->ConvertBy4(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced); break;
        case CONVERT_INTEGER:
          k->ConvertInteger(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced);
          break;
        default: k->ConvertGeneral(m_input.data(), nConv, m_output.data(), BLOCK_FRAMES, nConsumed, nProduced); break;
        }
      }
    }
    int nResult = nProduced;
    if (bPost && !bPassThrough) {
      int nDelivered = 0;
      for (auto& k : m_pKernels)
        if (k) k->Process(m_output.data(), nProduced, m_filter.data(), nDelivered, bNothingRead);
      pResult = m_filter.data();
      nResult = nDelivered;
    }
    if (!bCDFormat && nResult > nOutputCount - nWritten) nResult = nOutputCount - nWritten;
    if (nResult > 0 && WriteFrames(io, pResult, nResult) < nResult) return RESAMPLE_SHORT_WRITE;
    // Unconsumed frames move to the front for the next conversion.
    nKept = nConv - nConsumed;
    if (bPassThrough) nKept = 0;
    std::memmove(m_input.data(), m_input.data() + size_t(nConsumed) * ch, sizeof(SHORT) * size_t(nKept) * ch);
    nWritten += nResult;

    // After the end of the input every block adds three zero frames; stop if that stalls.
    nIdle = (bEnded && nResult == 0) ? nIdle + 1 : 0;
    if (nIdle > 64) break;

    if (pCallback) {
      const double done = bPassThrough ? double(nWritten) : double(k0.m_nOutputCounter);
      if (pCallback(nOutputCount > 0 ? done / double(nOutputCount) : 1.0)) return RESAMPLE_STOPPED;
    }
  }
  return RESAMPLE_COMPLETE;
}
