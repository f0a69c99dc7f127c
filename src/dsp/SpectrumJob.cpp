/*
 * Computes up to four curves, an FFT and an AR power spectrum for each channel, from one frame or
 * as the mean over the whole frames of a range. Run checks the request, reads raw frames, has
 * ExtractChannel turn them into 16-bit samples with a silence flag, and hands them to the frame
 * methods, which write or add to the caller's arrays. The FFT pass must come before the AR pass,
 * whose methods test the FFT silence flags. Normalize comes last, as it needs the maxima of both
 * passes.
 */
#include "dsp/SpectrumJob.h"

#include "dsp/EngineIO.h"

#include <cstdint>
#include <memory>
#include <new>

#include "dsp/ComplexFFT.h"
#include "dsp/DspMessages.h"
#include "dsp/SpectralEstimator.h"
#include "dsp/SpectrumTools.h"

namespace {
const float kFloor = 1e-11f;
const int kMaxLength = 2048;

bool IsPowerOfTwoLength(int n)
{
  // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8.
  return n > 0 && (n & (n - 1)) == 0;
}

// One frame of length L around a centre, cut to the file.
void PlaceFrame(LONG nCentre, int L, LONG nLength, LONG& nStart, LONG& nEnd)
{
  // Centre 100 with L = 8 gives 97 to 104, both included. At an end of the file the frame is
  // shortened, not shifted, and a centre outside the file can leave nStart above nEnd, which Run
  // refuses.
  nStart = nCentre - L / 2 + 1;
  nEnd = nCentre + L / 2;
  if (nStart < 0) nStart = 0;
  if (nEnd > nLength - 1) nEnd = nLength - 1;
}

// Turns the first nPoints sums of nFrames frames into averages; returns the largest (at least 0).
float AverageSums(double* out, int nPoints, int nFrames)
{
  float fMax = 0;
  for (int i = 0; i < nPoints; ++i) {
    // nFrames is at least 1 here, because both callers return first for a curve without a sounding
    // frame.
    const float v = float(out[i]) / float(nFrames);
    out[i] = v;
    if (v > fMax) fMax = v;
  }
  return fMax;
}

}  // namespace

CSpectrumJob::CSpectrumJob(CWaveView& view, const CSpectrumRequest& request)
    : m_request(request), m_view(view)
{
  m_bMono = view.GetChannels() != 2;
  m_b16Bit = view.GetBitsPerSample() == 16;
  m_nFrameBytes = (m_b16Bit ? 2 : 1) * (m_bMono ? 1 : 2);
  m_bNormalise = request.m_bNormalise;
  m_pOutputs[CURVE_FFT_LEFT] = request.m_pFFTLeft;
  m_pOutputs[CURVE_FFT_RIGHT] = request.m_pFFTRight;
  m_pOutputs[CURVE_AR_LEFT] = request.m_pARLeft;
  m_pOutputs[CURVE_AR_RIGHT] = request.m_pARRight;
  try {
    m_fftSamples.assign(4096, 0);
    m_arSamples.assign(4096, 0);
    m_bConstructed = TRUE;
  } catch (const std::bad_alloc&) {
    DspErrorBox(IDS_DSP_OUT_OF_MEMORY);
  }
}

CSpectrumJob::~CSpectrumJob() = default;

int CSpectrumJob::ReadFrame(LONG nFirst, int nFrames, std::vector<BYTE>& raw)
{
  const int n = m_view.ReadFrames(nFirst, nFrames, raw.data());
  return n < 0 ? -1 : n;
}

int CSpectrumJob::Run()
{
  if (!m_bConstructed || !IsEngineFormat(m_view.GetChannels(), m_view.GetBitsPerSample())) return 0;
  const CSpectrumRequest& r = m_request;
  const int nFFTLen = r.m_nFFTFrameLength, nARLen = r.m_nARFrameLength;
  // Lengths the buffers and transforms cannot hold are refused.
  if (r.m_nPoints < 1 || 2 * r.m_nPoints > kMaxLength || !IsPowerOfTwoLength(r.m_nPoints)) return 0;
  if (r.m_bFFT && (!IsPowerOfTwoLength(nFFTLen) || nFFTLen > kMaxLength)) return 0;
  if (r.m_bAR && (nARLen < 2 || nARLen > kMaxLength)) return 0;
  for (int c = 0; c < 4; ++c) {
    // Curves 0 and 1 are FFT, 2 and 3 are AR, and the odd ones are the right channel, which a mono
    // view does not need.
    const bool bWanted = c < 2 ? r.m_bFFT : r.m_bAR;
    const bool bRight = c % 2 == 1;
    if (bWanted && !(bRight && m_bMono) && !m_pOutputs[c]) return 0;
  }

  const LONG nLength = m_view.GetLength();
  const BOOL bRange = r.m_nRangeStart != -1;
  const LONG nRange = bRange ? LONG(r.m_nRangeEnd) - r.m_nRangeStart + 1 : 0;
  // A range from 1000 to 4000 holds 3001 frames: an FFT length of 1024 averages two whole frames
  // and leaves out the last 953. A range shorter than one frame falls back to a single frame
  // around its middle.
  const BOOL bFFTAverage = bRange && nRange >= nFFTLen;
  const BOOL bARAverage = bRange && nRange >= nARLen;
  const LONG nCentre = bRange ? (LONG(r.m_nRangeStart) + r.m_nRangeEnd) / 2 : r.m_nCentre;

  std::vector<BYTE> fftRaw, arRaw;
  std::unique_ptr<CComplexFFT> pFFT;
  std::unique_ptr<CSpectralEstimator> pEstimator;
  try {
    fftRaw.assign(size_t(nFFTLen > 0 ? nFFTLen : 1) * m_nFrameBytes, 0);
    arRaw.assign(size_t(nARLen > 0 ? nARLen : 1) * m_nFrameBytes, 0);
    pFFT.reset(new CComplexFFT);
    if (!pFFT->IsOk()) return 0;
    // Index 3 means order 12 without smoothing; 0 means order 20 with smoothing.
    const int nOrder = r.m_nAROrderIndex > 0 ? 4 * r.m_nAROrderIndex : 20;
    pEstimator.reset(new CSpectralEstimator(CSpectralEstimator::METHOD_BURG, nOrder, nARLen > 1 ? nARLen : 2,
                                            r.m_nAROrderIndex > 0 ? 0 : 1));
    if (!pEstimator->IsOk()) return 0;
  } catch (const std::bad_alloc&) {
    DspErrorBox(IDS_DSP_OUT_OF_MEMORY);
    return 0;
  }
  // The members only borrow these objects, which are locals of Run.
  m_pFFT = pFFT.get();
  m_pEstimator = pEstimator.get();

  LONG nFFTStart = 0, nFFTEnd = -1, nARStart = 0, nAREnd = -1;
  // m_bCheckBothFrames applies this test even to a kind of curve that was not requested. At least
  // 51 frames must remain after the cut.
  if ((r.m_bFFT || r.m_bCheckBothFrames) && !bFFTAverage) {
    PlaceFrame(nCentre, nFFTLen, nLength, nFFTStart, nFFTEnd);
    if (nFFTStart >= nFFTEnd || nFFTEnd - nFFTStart + 1 <= 50) return 0;
  }
  if ((r.m_bAR || r.m_bCheckBothFrames) && !bARAverage) {
    PlaceFrame(nCentre, nARLen, nLength, nARStart, nAREnd);
    if (nARStart >= nAREnd || nAREnd - nARStart + 1 <= 50) return 0;
  }

  // 512 points with a frame of 256 need a transform of 1024, padded with zeros; a frame of 2048 is
  // transformed whole and its bins are averaged down.
  m_nTransform = 2 * r.m_nPoints > nFFTLen ? 2 * r.m_nPoints : nFFTLen;
  m_pFFT->SetSize(m_nTransform, 0);
  if (m_pFFT->GetPoints() != m_nTransform) return 0;
  // A curve that is not computed must count as not silent, since the AR methods and Normalize test
  // both flags of a channel.
  for (BOOL& b : m_bSilent) b = FALSE;
  const int nChannels = m_bMono ? 1 : 2;

  // One kind of curve on every channel: the frame nStart .. nEnd, or the average over the whole frames
  // of nLen in the range. A frame counts as sounding when it is not silent after its analysis.
  auto analyse = [&](int nFirstCurve, BOOL bAverage, LONG nStart, LONG nEnd, int nLen, std::vector<BYTE>& raw,
                     void (CSpectrumJob::*frame)(int, BOOL, BOOL), void (CSpectrumJob::*average)(int, int)) {
    if (!bAverage) {
      const int n = ReadFrame(nStart, int(nEnd - nStart + 1), raw);
      if (n < 0) return FALSE;
      for (int c = 0; c < nChannels; ++c) {
        ExtractChannel(nFirstCurve + c, raw.data(), n);
        (this->*frame)(nFirstCurve + c, FALSE, TRUE);
      }
      return TRUE;
    }
    const int nFrames = int(nRange / nLen);
    int nSounding[2] = {};
    for (int c = 0; c < nChannels; ++c)
      for (int i = 0; i < r.m_nPoints; ++i) Output(nFirstCurve + c)[i] = 0.0;
    if (r.m_pProgress) r.m_pProgress->SetPercent(0, FALSE);
    int nDone = 0;
    for (int f = 0; f < nFrames; ++f) {
      const int n = ReadFrame(LONG(r.m_nRangeStart) + LONG(f) * nLen, nLen, raw);
      if (n < 0) return FALSE;
      for (int c = 0; c < nChannels; ++c) {
        ExtractChannel(nFirstCurve + c, raw.data(), n);
        (this->*frame)(nFirstCurve + c, TRUE, FALSE);
        // ExtractChannel rewrites the flag for each frame, so sounding frames are counted here;
        // the curve ends up silent only if none sounded.
        if (!m_bSilent[nFirstCurve + c]) ++nSounding[c];
      }
      ++nDone;
      // A stop is not a failure: the curves become the mean of the nDone frames so far.
      if (r.m_pProgress && r.m_pProgress->SetPercent(int(LONGLONG(f + 1) * 100 / nFrames), TRUE)) break;
    }
    for (int c = 0; c < nChannels; ++c) {
      m_bSilent[nFirstCurve + c] = nSounding[c] == 0;
      (this->*average)(nFirstCurve + c, nDone);
    }
    return TRUE;
  };
  if (r.m_bFFT && !analyse(CURVE_FFT_LEFT, bFFTAverage, nFFTStart, nFFTEnd, nFFTLen, fftRaw,
                           &CSpectrumJob::FFTFrame, &CSpectrumJob::AverageFFT))
    return 0;
  if (r.m_bAR && !analyse(CURVE_AR_LEFT, bARAverage, nARStart, nAREnd, nARLen, arRaw, &CSpectrumJob::ARFrame,
                          &CSpectrumJob::AverageAR))
    return 0;
  Normalize();
  m_pFFT = nullptr;
  m_pEstimator = nullptr;
  return 1;
}

void CSpectrumJob::ExtractChannel(int nCurve, const BYTE* pRaw, int nFrames)
{
  const bool bFFT = nCurve < 2;
  const int nChannel = nCurve % 2;
  SHORT* buf = bFFT ? m_fftSamples.data() : m_arSamples.data();
  const int nValues = bFFT ? m_nTransform : m_request.m_nARFrameLength;
  const int nCh = m_bMono ? 1 : 2;
  int nZeros = 0;
  // Values past the frames read are set to 0, so nothing of an earlier frame remains in the
  // buffer.
  for (int i = 0; i < nValues; ++i) {
    SHORT v = 0;
    if (i < nFrames) {
      if (m_b16Bit) {
        int16_t s;
        const BYTE* p = pRaw + (size_t(i) * nCh + nChannel) * 2;
        s = int16_t(uint16_t(p[0] | (p[1] << 8)));
        v = s;
      } else {
        // Unsigned 8-bit samples rest at 128, which must become 0 for the silence count.
        v = SHORT(int(pRaw[size_t(i) * nCh + nChannel]) - 128);
      }
    }
    buf[i] = v;
    if (v == 0) ++nZeros;
  }
  // 950 zeros among 1000 values make a silent frame, 850 do not.
  m_bSilent[nCurve] = float(nZeros) > 0.9f * float(nValues);
}

void CSpectrumJob::FillFloor(int nCurve, BOOL bAccumulate)
{
  double* out = Output(nCurve);
  // A silent frame still adds the floor to the sums, because it is counted in the divisor of the
  // average.
  for (int i = 0; i < m_request.m_nPoints; ++i) out[i] = bAccumulate ? out[i] + kFloor : kFloor;
}

void CSpectrumJob::RaiseNormaliser(int nChannel, float fValue, BOOL bAR)
{
  // With an FFT curve present, an AR maximum can only raise the value; otherwise it replaces it.
  if (!bAR || !m_request.m_bFFT) {
    m_fNormaliser[nChannel] = fValue;
  } else if (fValue > m_fNormaliser[nChannel]) {
    m_fNormaliser[nChannel] = fValue;
  }
}

void CSpectrumJob::FFTFrame(int nCurve, BOOL bAccumulate, BOOL bSingle)
{
  if (m_bSilent[nCurve]) {
    FillFloor(nCurve, bAccumulate);
    return;
  }
  const int n = m_nTransform, L = m_request.m_nFFTFrameLength, P = m_request.m_nPoints;
  // Padding adds no power, so the scale has to come out as 1 / L: L = 256 and n = 1024 give d = 4,
  // and 4 / 1024 = 1 / 256.
  const float d = L < n ? float(n / L) : 1.0f;
  m_pFFT->TransformShort(m_fftSamples.data());
  const float* X = reinterpret_cast<const float*>(m_pFFT->GetResult());
  float* W = reinterpret_cast<float*>(m_pFFT->GetWork());
  float g = 1.0f;
  if (m_request.m_bWindowing) {
    const int m = n / L;
    if (m < 2) {
      ApplyFrequencyWindow(X, W, 1, n);
    } else {
      // Padding puts the bins of the unpadded frame m apart, so each of the m interleaved sets
      // gets its own call; 2 * r skips r complex values.
      for (int r = 0; r < m; ++r) ApplyFrequencyWindow(X + 2 * r, W + 2 * r, m, n);
    }
    g = 0.856f;
  } else {
    for (int i = 0; i < n; ++i) W[i] = X[i];  // the first n/2 bins
  }
  double* out = Output(nCurve);
  float fMax = 0;
  auto power = [&](int i) { return W[2 * i] * W[2 * i] + W[2 * i + 1] * W[2 * i + 1]; };
  if (n == 2 * P) {
    for (int i = 0; i < P; ++i) {
      const float v = g * power(i) * d / float(n);
      out[i] = bAccumulate ? out[i] + v : v;
      if (v > fMax) fMax = v;
    }
  } else {
    // Here n equals L, and each point is the mean of c neighbouring bins: L = 2048 with 512 points
    // gives c = 2, so point 0 takes bins 0 and 1.
    const int c = L / (2 * P);
    const float scale = g / (float(n) * float(c));
    for (int j = 0; j < P; ++j) {
      float sum = 0;
      for (int i = j * c; i < j * c + c; ++i) sum += power(i);
      const float v = scale * sum;
      out[j] = bAccumulate ? out[j] + v : v;
      if (v > fMax) fMax = v;
    }
  }
  // While accumulating, out holds unfinished sums, so AverageFFT sets the maxima instead.
  if (bSingle) {
    m_fFFTMax[nCurve % 2] = fMax;
    m_fNormaliser[nCurve % 2] = fMax;
  }
}

void CSpectrumJob::ARFrame(int nCurve, BOOL bAccumulate, BOOL bSingle)
{
  if (!m_bSilent[nCurve] && !m_pEstimator->AnalyseShort(m_arSamples.data())) {
    // A frame without a usable model (a constant value) gives the floor like silence.
    m_bSilent[nCurve] = TRUE;
  }
  if (m_bSilent[nCurve]) {
    FillFloor(nCurve, bAccumulate);
    return;
  }
  const int P = m_request.m_nPoints;
  // The 2 * P points cover the whole circle; the second half mirrors the first, so only P are
  // kept.
  m_pEstimator->ARSpectrum(2 * P);
  const float* S = m_pEstimator->Spectrum();
  double* out = Output(nCurve);
  float fMax = 0;
  for (int i = 0; i < P; ++i) {
    out[i] = bAccumulate ? out[i] + S[i] : S[i];
    if (S[i] > fMax) fMax = S[i];
  }
  const int ch = nCurve % 2;
  if (bSingle && !m_bSilent[ch] && !m_bSilent[2 + ch]) {
    m_fARMax[ch] = fMax;
    RaiseNormaliser(ch, fMax, TRUE);
  }
}

void CSpectrumJob::AverageFFT(int nCurve, int nFrames)
{
  if (m_bSilent[nCurve]) {
    FillFloor(nCurve, FALSE);
    return;
  }
  const float fMax = AverageSums(Output(nCurve), m_request.m_nPoints, nFrames);
  m_fFFTMax[nCurve % 2] = fMax;
  m_fNormaliser[nCurve % 2] = fMax;
}

void CSpectrumJob::AverageAR(int nCurve, int nFrames)
{
  if (m_bSilent[nCurve]) {
    FillFloor(nCurve, FALSE);
    return;
  }
  const float fMax = AverageSums(Output(nCurve), m_request.m_nPoints, nFrames);
  const int ch = nCurve % 2;
  if (!m_bSilent[ch] && !m_bSilent[2 + ch]) {
    m_fARMax[ch] = fMax;
    RaiseNormaliser(ch, fMax, TRUE);
  }
}

void CSpectrumJob::Normalize()
{
  const CSpectrumRequest& r = m_request;
  for (int ch = 0; ch < (m_bMono ? 1 : 2); ++ch) {
    // One silent curve leaves both curves of its channel unscaled.
    if (m_bSilent[ch] || m_bSilent[2 + ch]) continue;
    if (r.m_bFFT && r.m_bAR)
      m_fNormaliser[ch] = m_fFFTMax[ch] > m_fARMax[ch] ? m_fFFTMax[ch] : m_fARMax[ch];
    else
      m_fNormaliser[ch] = r.m_bFFT ? m_fFFTMax[ch] : m_fARMax[ch];
    // Both curves of a channel share one divisor, which keeps their relative size: maxima of 4 and
    // 8 become 0.5 and 1. The test also avoids a division by 0.
    if (!m_bNormalise || !(m_fNormaliser[ch] > 0.0f)) continue;
    for (int c = ch; c < 4; c += 2) {
      if (!(c < 2 ? r.m_bFFT : r.m_bAR)) continue;
      double* out = Output(c);
      for (int i = 0; i < r.m_nPoints; ++i) out[i] = float(out[i]) / m_fNormaliser[ch];
    }
  }
}
