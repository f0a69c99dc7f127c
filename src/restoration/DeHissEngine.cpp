#include "restoration/DeHissEngine.h"

#include "dsp/EngineIO.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/LeastSquares.h"
#include "dsp/Denormals.h"
#include "dsp/Vec4.h"
#include "platform/afx/Exception.h"
#include "restoration/NoisePrint.h"

namespace {

double NowSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Holds the port's frame lock for one frame, also when the read call-back throws.
class CFrameLock {
 public:
  CFrameLock(CDeHissIO& io, BOOL bPort) : m_io(io), m_bPort(bPort)
  {
    if (m_bPort) m_io.LockFrame();
  }
  ~CFrameLock()
  {
    if (m_bPort) m_io.UnlockFrame();
  }

 private:
  CDeHissIO& m_io;
  BOOL m_bPort;
};

// The AR(4) predictor of the autocorrelation method over x[1..N] (lags summed over
// i = 1 .. N - lag - 2, then the Levinson recursion), as CSpectralEstimator::Autocorrelation
// computes it: the five lag sums run side by side, each in its own order. FALSE when the frame
// gives no stable model; a[] is then left alone.
bool Predictor4(const float* x, int N, float* pA)
{
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  int i = 1;
  for (; i <= N - 6; ++i) {
    const float v = x[i];
    s0 += v * x[i];
    s1 += v * x[i + 1];
    s2 += v * x[i + 2];
    s3 += v * x[i + 3];
    s4 += v * x[i + 4];
  }
  for (; i <= N - 2; ++i) {
    const float v = x[i];
    s0 += v * x[i];
    if (i <= N - 3) s1 += v * x[i + 1];
    if (i <= N - 4) s2 += v * x[i + 2];
    if (i <= N - 5) s3 += v * x[i + 3];
  }
  const float R[6] = {0.0f, s0, s1, s2, s3, s4};
  float a[4], k[4], old[4], E;
  if (!LevinsonRecursion(R, 4, a, k, old, E)) return false;
  std::copy(a, a + 4, pA);
  return true;
}

// The sample at p as a float: 16-bit signed, or 8-bit offset by 128.
__attribute__((always_inline)) inline float SampleValue(bool b16Bit, const BYTE* p)
{
  if (b16Bit) {
    SHORT v;
    std::memcpy(&v, p, 2);
    return float(v);
  }
  return float(*p) - 128.0f;
}

// One step of the low/high split of x: the low pass state moves on, low is the state, high the rest.
__attribute__((always_inline)) inline void SplitSample(float fA, float x, float& state, float& high,
                                                       float& low)
{
  state = (state - x) * fA + x;
  low = state;
  high = x - state;
}

// The join filter over a frame: the AR(4) residual of x, filtered by the inverse of the previous
// frame's predictor whose last four outputs y1 (newest) .. y4 it keeps.
struct CJoinFilter {
  float a1, a2, a3, a4, y1, y2, y3, y4;

  // a: the predictor; hist: the last outputs, oldest first.
  CJoinFilter(const float* a, const float* hist)
      : a1(a[0]), a2(a[1]), a3(a[2]), a4(a[3]), y1(hist[3]), y2(hist[2]), y3(hist[1]), y4(hist[0])
  {
  }
  float Residual(const float* x, int i) const
  {
    return x[i] + a1 * x[i - 1] + a2 * x[i - 2] + a3 * x[i - 3] + a4 * x[i - 4];
  }
  __attribute__((always_inline)) float Step(float e)
  {
    const float y = e - a1 * y1 - a2 * y2 - a3 * y3 - a4 * y4;
    y4 = y3;
    y3 = y2;
    y2 = y1;
    y1 = y;
    return y;
  }
  void Keep(float* hist) const
  {
    hist[0] = y4;
    hist[1] = y3;
    hist[2] = y2;
    hist[3] = y1;
  }
};

// The level match's running powers of the output y and the input x move on; the ratio that brings y
// to the input's level (1 once both have faded away in long silence). The ratio never raises the
// output: where the run lowered a passage uniformly (noise only), the least-squares fit would give
// the attenuation back.
constexpr float kMaxLevelRatio = 1.0f;

__attribute__((always_inline)) inline float LevelRatio(float& P, float& C, float y, float x)
{
  const float yy = y * y, xy = x * y;
  P = (P - yy) * 0.999f + yy;
  C = (C - xy) * 0.999f + xy;
  return P > 1e-20f ? std::min(C / P, kMaxLevelRatio) : 1.0f;
}

// y limited to fMin .. fMax and stored as a sample.
__attribute__((always_inline)) inline void StoreSample(bool b16Bit, BYTE* pOut, float y, float fMin,
                                                       float fMax)
{
  // std::clamp passes a NaN through, and its conversion to int is undefined.
  y = std::isfinite(y) ? std::clamp(y, fMin, fMax) : 0.0f;
  if (b16Bit) {
    const SHORT v = SHORT(int(y));
    std::memcpy(pOut, &v, 2);
  } else {
    *pOut = BYTE(int(y) + 128);
  }
}

}  // namespace

CDeHissEngine::CDeHissEngine(CDeHissIO& io) : m_io(io) {}

CDeHissEngine::CDeHissEngine(CDeHissIO& io, CDeHissParams* pParams) : m_io(io)
{
  Init(pParams);
}

CDeHissEngine::~CDeHissEngine()
{
  Cleanup();
}

float CDeHissEngine::GetLevelRatio(int nChannel) const
{
  const Channel& ch = m_ch[nChannel & 1];
  return ch.P > 1e-20f ? ch.C / ch.P : 1.0f;
}

BOOL CDeHissEngine::Init(CDeHissParams* pParams)
{
  Cleanup();
  m_pParams = pParams;
  m_bInitialised = FALSE;
  m_bPortMode = m_io.IsPortMode();
  if (!m_pPrint) m_pPrint = &GetCurrentNoisePrint();
  if (m_nPrintChannelSwitch < 0) m_nPrintChannelSwitch = g_nNoisePrintChannelSwitch;

  if (!m_io.GetInputFormat(m_format) || m_format.nBlockAlign == 0) {
    m_io.ErrorMessage(IDS_DEHISS_NO_PARENT_WINDOW);
    return FALSE;
  }
  if (!IsEngineFormat(m_format.nChannels, m_format.wBitsPerSample)) {
    m_io.ErrorMessage(IDS_DEHISS_BAD_FORMAT);
    return FALSE;
  }
  m_bMono = m_format.nChannels == 1;
  m_nChannels = m_bMono ? 1 : 2;
  m_b16Bit = m_format.wBitsPerSample == 16;
  m_bTemp = pParams->m_bTempOutput;
  m_bLeaveOpen = pParams->m_bResultShown;
  m_bWriteExisting = pParams->m_bWriteExisting;

  if (!m_bPortMode) {
    EDeHissResult kind =
      m_bTemp ? DEHISS_RESULT_TEMPORARY : (m_bWriteExisting ? DEHISS_RESULT_EXISTING : DEHISS_RESULT_NEW);
    if (kind != DEHISS_RESULT_TEMPORARY && m_io.IsSourceFile(pParams->m_strOutput)) {
      m_io.ErrorMessage(IDS_DEHISS_SAME_FILE);
      return FALSE;
    }
    CString strTemp;
    const BOOL bOpened = m_io.OpenResult(kind, pParams->m_strOutput, strTemp);
    if (m_bTemp) {
      pParams->m_bTempCreated = bOpened;
      if (bOpened) pParams->m_strTempName = strTemp;
    }
    if (!bOpened) {
      m_io.ErrorMessage(IDS_DEHISS_RESULT_OPEN_FAILED);
      return FALSE;
    }
    m_bResultOpen = TRUE;
  }

  m_fMax = m_b16Bit ? 32767.0f : 127.0f;
  m_fMin = m_b16Bit ? -32768.0f : -128.0f;
  m_fA = m_format.nSamplesPerSec == 11025 ? 0.97f : (m_format.nSamplesPerSec == 44100 ? 0.99f : 0.98f);

  m_nSizeIndex = pParams->m_nFrameSize >= 0 && pParams->m_nFrameSize < 5 ? pParams->m_nFrameSize : 1;
  m_nN = DeHissFrameSize(pParams->m_nFrameSize);
  m_nL = DeHissModelLength(pParams->m_nFrameSize);
  m_nB = m_nN / 2 + 1;
  m_nRowN = m_nN + 2;
  m_nRowB = m_nB + 1;
  SetupSettings(TRUE);

  if (m_bPortMode) {
    pParams->m_nStart = 0;
    pParams->m_nEnd = INT_MAX;
  }
  try {
    Allocate();
  } catch (const std::bad_alloc&) {
    m_io.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
    Cleanup();
    AfxThrowMemoryException();
  }
  m_fft.SetSize(m_nN, nullptr);

  if (!SetupNoiseReference()) return FALSE;
  if (!PlanRange()) return FALSE;
  if (!m_bPortMode && m_bWriteExisting && !m_bTemp) m_io.SeekOutput(m_plan.m_nStart);
  for (Channel& ch : m_ch) std::fill(ch.a, ch.a + 4, 0.0f);
  m_bInitialised = TRUE;
  return TRUE;
}

// Smoothing range, overlap, step, carving weights and the level match.
BOOL CDeHissEngine::SetupSettings(BOOL)
{
  const CDeHissParams& p = *m_pParams;
  m_nR = DeHissSmoothingFrames(p.m_nSmoothing);
  m_fInvR = 1.0f / float(m_nR);
  m_nO = DeHissOverlap(p.m_nOverlay, m_nN);
  m_nS = m_nN - m_nO;
  m_nO2 = m_nO / 2;
  m_bDeNoise = p.m_bDeNoise;
  m_fColour = DeHissColourValue(p.m_nHissColour);
  m_bWhite = !m_bDeNoise && m_fColour == 0.0f;
  for (Channel& ch : m_ch) {
    ch.P = 1.0f;
    ch.C = 1.0f;
  }
  return TRUE;
}

void CDeHissEngine::Allocate()
{
  const size_t rowsN = size_t(RING_ROWS) * m_nRowN, rowsB = size_t(RING_ROWS) * m_nRowB;
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    ch.lowRing.assign(rowsN, 0.0f);
    ch.specRing.assign(rowsN, 0.0f);
    ch.powRing.assign(rowsB, 0.0f);
    ch.gainRing.assign(rowsB, 0.0f);
    ch.highRing.assign(rowsN, 0.0f);
    for (auto* v : {&ch.frameHigh, &ch.transform, &ch.frameLow, &ch.joinOut, &ch.carriedHigh, &ch.carriedLow})
      v->assign(size_t(m_nRowN), 0.0f);
    for (auto* v : {&ch.noise, &ch.gainSum, &ch.weights}) v->assign(size_t(m_nRowB), 0.0f);
  }
  m_input.assign(size_t(CRealFFT::MAX_POINTS + 2) * m_format.nBlockAlign, 0);
  m_output.assign(size_t(CRealFFT::MAX_POINTS + 2) * m_format.nBlockAlign, 0);
  m_pEstimator = std::make_unique<CSpectralEstimator>(0, 4, std::max(m_nS, 2), 0);
}

// Carving weights and the noise reference of the mode.
BOOL CDeHissEngine::SetupNoiseReference()
{
  const CDeHissParams& p = *m_pParams;
  const int carving = p.m_nCarving;
  for (int k = 1; k <= m_nB; ++k) {
    const double x = double(k - 1) * 3.14 / m_nN;
    double shape = 1.0;
    const double c = std::max(0.0, std::cos(x));
    switch (carving) {
      case 1:
        shape = std::pow(c, 0.25);
        break;
      case 2:
        shape = std::sqrt(c);
        break;
      case 3:
        shape = c;
        break;
      case 4:
        shape = c * c;
        break;
      case 5:
        shape = c * c * c * c;
        break;
      default:
        break;
    }
    for (int ch = 0; ch < m_nChannels; ++ch) m_ch[ch].weights[size_t(k)] = float(shape) / float(m_nR);
  }

  const float s = p.m_fStrength;
  if (m_bDeNoise) {
    // The print's curves span 0 .. Nyquist whatever their length: bin k reads the curve at its
    // own frequency, interpolated, the top bin included.
    const int sizeIndex = m_nSizeIndex;
    // A model curve holds 5 (L - 20) / L times the noise variance per point (the model's level is
    // N / L times its error power, its spectrum taken with (L - 20) times the level, over N);
    // the unscaled N-point transform gives N times the variance per bin. The scale brings the
    // curve to the transform's units over 5, so that K at weight 1 subtracts the noise the print
    // measured. Stored prints keep their values.
    const double fScale = double(m_nN) * m_nL / (25.0 * (m_nL - 20));
    for (int c = 0; c < m_nChannels; ++c) {
      const int set = m_pPrint->SetForChannel(c, !m_bMono, m_nPrintChannelSwitch);
      const CGraphCurve* pCurve = m_pPrint->ModelCurve(set, sizeIndex);
      if (!pCurve || pCurve->GetCount() < 1) {
        m_io.ErrorMessage(IDS_NOISEPRINT_NO_CURVES);
        return FALSE;
      }
      const int P = pCurve->GetCount();
      std::vector<float>& noise = m_ch[c].noise;
      for (int k = 1; k <= m_nB; ++k) {
        const double pos = double(k - 1) * P / (m_nN / 2);
        const int i = int(pos);
        double v;
        if (i >= P - 1)
          v = pCurve->GetValue(P - 1);
        else
          v = pCurve->GetValue(i) + (pCurve->GetValue(i + 1) - pCurve->GetValue(i)) * (pos - i);
        noise[size_t(k)] = float(std::pow(10.0, (v + 111.0) / 10.0) * fScale);
      }
    }
    m_fK = 5.0f * s;
  } else if (m_bWhite) {
    float sp = s;
    if (!m_b16Bit) sp *= 0.7f;
    m_fT = float(std::pow(10.0, double(sp) - 0.4) * m_nN);
    if (!m_b16Bit) m_fT /= 256.0f;
  } else {
    CSpectralEstimator& est = *m_pEstimator;
    if (!est.Init(0, 2, m_nL, 0)) {
      m_io.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
      return FALSE;
    }
    est.m_fErrorPower = s;
    const float predictor[2] = {1.0f, m_fColour};
    est.ARSpectrum(m_nL, predictor);
    // Bin k lies at (k - 1) / N of the rate; the spectrum has L points of the whole circle.
    for (int k = 1; k <= m_nB; ++k) {
      const float v = est.Spectrum()[size_t((k - 1) * m_nL / m_nN)];
      for (int c = 0; c < m_nChannels; ++c) m_ch[c].noise[size_t(k)] = v;
    }
    m_fK = s;
    est.Free();
  }
  return TRUE;
}

BOOL CDeHissEngine::PlanRange()
{
  CDeHissPlan& pl = m_plan;
  pl = CDeHissPlan();
  const int S = m_nS, O2 = m_nO2;
  pl.m_nSourceFrames = m_bPortMode ? LONGLONG(INT_MAX) : LONGLONG(m_io.GetSourceFrames());
  LONGLONG start = m_pParams->m_nStart, end = m_pParams->m_nEnd;
  if (!m_bPortMode) {
    if (start < 0) start = 0;
    if (end < 0 || end > pl.m_nSourceFrames) end = pl.m_nSourceFrames;
  }
  pl.m_nStart = LONG(start);
  LONGLONG readStart = (m_bWriteExisting && start - S >= 0) ? start - S : start;
  pl.m_nEnd = end;
  pl.m_nPre = int(std::min<LONGLONG>(MAX_LOOK, readStart / S));
  if (pl.m_nPre < MAX_LOOK) {
    readStart = start;
    pl.m_nPre = int(std::min<LONGLONG>(MAX_LOOK, readStart / S));
  }
  pl.m_nFirstRead = readStart - LONGLONG(S) * pl.m_nPre;
  pl.m_nReadStart = LONG(readStart);
  pl.m_bLookBack = readStart != start;
  pl.m_nSteps = std::max<LONGLONG>(0, (end - 2 * O2 - readStart + 1) / S);
  pl.m_nPlannedEnd = pl.m_nSteps > 0 ? S * pl.m_nSteps + 2 * O2 + readStart : end;
  pl.m_nRemainder = end - pl.m_nPlannedEnd;
  pl.m_nPost = int(std::clamp<LONGLONG>((pl.m_nSourceFrames - pl.m_nPlannedEnd) / S, 0, MAX_LOOK));
  pl.m_nTotal = pl.m_nPost + pl.m_nSteps + pl.m_nPre;

  if (!m_bPortMode && pl.m_nSteps == 0 && pl.m_nPre == MAX_LOOK && pl.m_nPost == MAX_LOOK) {
    pl.m_nSteps = 1;
    pl.m_nShortLength = end - readStart + 1;
    if (pl.m_nShortLength < O2)
      pl.m_cShortFlag = 'A';
    else if (pl.m_nShortLength < O2 + S)
      pl.m_cShortFlag = 'B';
    else
      pl.m_cShortFlag = 'C';
    end += S;
    pl.m_nEnd = end;
    if (pl.m_nSourceFrames < end) {
      m_io.ErrorMessage(IDS_DEHISS_RIGHT_TOO_SHORT);
      return FALSE;
    }
    pl.m_nPlannedEnd = S * pl.m_nSteps + 2 * O2 + readStart;
    pl.m_nRemainder = pl.m_nShortLength - O2 - S;
    pl.m_nPost = int(std::clamp<LONGLONG>((pl.m_nSourceFrames - pl.m_nPlannedEnd) / S, 0, MAX_LOOK));
    pl.m_nTotal = pl.m_nPost + pl.m_nSteps + pl.m_nPre;
  }

  if (m_bPortMode) {
    pl.m_nTotal = INT_MAX;
  } else if (pl.m_nSteps < m_nR) {
    BOOL bOk = TRUE;
    if (pl.m_nPre < MAX_LOOK) {
      m_io.ErrorMessage(IDS_DEHISS_LEFT_TOO_SHORT);
      bOk = FALSE;
    }
    if (pl.m_nPost < MAX_LOOK) {
      m_io.ErrorMessage(IDS_DEHISS_RIGHT_TOO_SHORT);
      bOk = FALSE;
    }
    if (!bOk) return FALSE;
  }
  m_nWritten = 0;
  m_nWriteLimit = pl.m_cShortFlag ? pl.m_nShortLength : end - readStart + 1;
  // A run of fewer than 33 frames still fills the ring: the frames after the plan are read
  // (silence past the end of the source), and only the planned ones are written.
  m_nRunFrames = std::max<LONGLONG>(pl.m_nTotal, RING_ROWS);
  return TRUE;
}

void CDeHissEngine::Cleanup()
{
  if (m_pEstimator) m_pEstimator->Free();
  m_pEstimator.reset();
  for (Channel& ch : m_ch) ch = Channel();
  m_input = {};
  m_output = {};
  m_bInitialised = FALSE;
}

float CDeHissEngine::SampleAt(const BYTE* p, int nFrame, int nChannel) const
{
  return SampleValue(m_b16Bit, p + size_t(nFrame) * m_format.nBlockAlign + (m_b16Bit ? 2 : 1) * nChannel);
}

int CDeHissEngine::ReadFrames(BYTE* pBuffer, int nFrames)
{
  int n = m_io.Read(pBuffer, nFrames);
  if (n < 0) {
    if (!m_bReadFailed) m_io.ErrorMessage(IDS_DEHISS_READ_FAILED);
    m_bReadFailed = TRUE;
    n = 0;
  }
  if (n < nFrames) {
    // Past the end of the input the frames are silence.
    std::memset(pBuffer + size_t(n) * m_format.nBlockAlign, m_b16Bit ? 0 : 0x80,
                size_t(nFrames - n) * m_format.nBlockAlign);
  }
  return n;
}

void CDeHissEngine::ReadFirstBlocks()
{
  const CDeHissPlan& pl = m_plan;
  for (Channel& ch : m_ch) {
    std::fill(ch.hist, ch.hist + 4, 0.0f);
    ch.lowState = 0.0f;
  }
  if (pl.m_nStart >= 5) {
    int n = 0;
    if (m_bWriteExisting && !m_bTemp) {
      m_io.SeekOutput(pl.m_nStart - 4);
      n = m_io.ReadOutput(m_input.data(), 4);
      m_io.SeekOutput(pl.m_nStart);
    } else {
      m_io.SeekInput(pl.m_nReadStart - 4);
      n = m_io.Read(m_input.data(), 4);
    }
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < m_nChannels; ++c) m_ch[c].hist[i] = i < n ? SampleAt(m_input.data(), i, c) : 0.0f;
  }
  for (int c = 0; c < m_nChannels; ++c) std::copy(m_ch[c].hist, m_ch[c].hist + 4, m_ch[c].readHist);
  m_io.SeekInput(LONG(pl.m_nFirstRead));
  ReadFrames(m_input.data(), m_nO);
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    for (int i = 0; i < m_nO; ++i)
      SplitSample(m_fA, SampleAt(m_input.data(), i, c), ch.lowState, ch.carriedHigh[size_t(i + 1)],
                  ch.carriedLow[size_t(i + 1)]);
  }
  m_nFrame = 0;
  m_nCentre = (66 - m_nR / 2) % RING_ROWS;
}

// Split of the S frames just read, the channels side by side.
template <int kChannels, bool k16Bit>
void CDeHissEngine::SplitBlock()
{
  const BYTE* in = m_input.data();
  const float fA = m_fA;
  const size_t width = k16Bit ? 2 : 1, align = m_format.nBlockAlign;
  float s0 = m_ch[0].lowState, s1 = m_ch[1].lowState;
  float* hi0 = m_ch[0].frameHigh.data() + m_nO + 1;
  float* lo0 = m_ch[0].frameLow.data() + m_nO + 1;
  float* hi1 = kChannels == 2 ? m_ch[1].frameHigh.data() + m_nO + 1 : nullptr;
  float* lo1 = kChannels == 2 ? m_ch[1].frameLow.data() + m_nO + 1 : nullptr;
  for (int i = 0; i < m_nS; ++i) {
    const BYTE* p = in + size_t(i) * align;
    SplitSample(fA, SampleValue(k16Bit, p), s0, hi0[i], lo0[i]);
    if (kChannels == 2) SplitSample(fA, SampleValue(k16Bit, p + width), s1, hi1[i], lo1[i]);
  }
  m_ch[0].lowState = s0;
  if (kChannels == 2) m_ch[1].lowState = s1;
}

int CDeHissEngine::ReadNextBlock()
{
  const int n = ReadFrames(m_input.data(), m_nS);
  if (m_nChannels == 1)
    m_b16Bit ? SplitBlock<1, true>() : SplitBlock<1, false>();
  else
    m_b16Bit ? SplitBlock<2, true>() : SplitBlock<2, false>();
  return n;
}

void CDeHissEngine::AnalyseFrame(int nRow)
{
  const int N = m_nN;
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    std::copy(ch.frameHigh.begin() + m_nS + 1, ch.frameHigh.begin() + N + 1, ch.carriedHigh.begin() + 1);
    std::copy(ch.frameLow.begin() + m_nS + 1, ch.frameLow.begin() + N + 1, ch.carriedLow.begin() + 1);
    std::copy(ch.frameLow.begin(), ch.frameLow.begin() + N + 1, Row(ch.lowRing, nRow, m_nRowN));
    std::copy(ch.frameHigh.begin(), ch.frameHigh.begin() + N + 1, Row(ch.highRing, nRow, m_nRowN));
    std::copy(ch.frameHigh.begin(), ch.frameHigh.begin() + N + 1, ch.transform.begin());
    m_fft.Forward(ch.transform.data());
    float* X = Row(ch.specRing, nRow, m_nRowN);
    std::copy(ch.transform.begin(), ch.transform.begin() + N + 1, X);
    float* pw = Row(ch.powRing, nRow, m_nRowB);
    pw[1] = X[1] * X[1];
    int k = 2;
#if defined(__SSE__)
    for (; k + 3 <= N / 2; k += 4) {
      const v4sf re = Load4(X + k), im = Load4Reversed(X + N + 2 - k - 3);
      Store4(pw + k, re * re + im * im);
    }
#endif
    for (; k <= N / 2; ++k) pw[k] = X[k] * X[k] + X[N + 2 - k] * X[N + 2 - k];
    pw[m_nB] = X[m_nB] * X[m_nB];
  }
}

void CDeHissEngine::ComputeGains(int nRow)
{
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    const float* pw = Row(ch.powRing, nRow, m_nRowB);
    float* g = Row(ch.gainRing, nRow, m_nRowB);
    const float* w = ch.weights.data();
    const float* noise = ch.noise.data();
    int k = 1;
#if defined(__SSE__)
    // Four bins at a time; each lane does the scalar operations below.
    const v4sf zero = Splat4(0.0f);
    const v4sf T = Splat4(m_fT), K = Splat4(m_fK);
    for (; k + 3 <= m_nB; k += 4) {
      const v4sf P = Load4(pw + k);
      const v4sf d = m_bWhite ? P - T : P - K * Load4(noise + k);
      const v4sf v = v4sf(_mm_sqrt_ps(__m128(d / P))) * Load4(w + k);
      const v4si keep = (d > zero) & (P != zero);
      Store4(g + k, v4sf(v4si(v) & keep));
    }
#endif
    for (; k <= m_nB; ++k) {
      const float P = pw[k];
      const float d = m_bWhite ? P - m_fT : P - m_fK * noise[k];
      g[k] = (d > 0.0f && P != 0.0f) ? std::sqrt(d / P) * w[k] : 0.0f;
    }
  }
}

// Frames read only to fill the ring of a short run take the gains of the run's last frame.
void CDeHissEngine::CopyGainRow(int nFrom, int nTo)
{
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    std::copy_n(Row(ch.gainRing, nFrom, m_nRowB), m_nRowB, Row(ch.gainRing, nTo, m_nRowB));
  }
}

void CDeHissEngine::RecomputeGainSum()
{
  for (int c = 0; c < m_nChannels; ++c) std::fill(m_ch[c].gainSum.begin(), m_ch[c].gainSum.end(), 0.0f);
  for (int d = -m_nR / 2; d <= m_nR / 2; ++d) AddGainRow((m_nCentre + d + 2 * RING_ROWS) % RING_ROWS, 1.0f);
}

void CDeHissEngine::AddGainRow(int nRow, float fSign)
{
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    const float* g = Row(ch.gainRing, nRow, m_nRowB);
    float* sum = ch.gainSum.data();
    int k = 1;
#if defined(__SSE__)
    if (fSign > 0)
      for (; k + 3 <= m_nB; k += 4) Store4(sum + k, Load4(sum + k) + Load4(g + k));
    else
      for (; k + 3 <= m_nB; k += 4) Store4(sum + k, Load4(sum + k) - Load4(g + k));
#endif
    if (fSign > 0)
      for (; k <= m_nB; ++k) sum[k] += g[k];
    else
      for (; k <= m_nB; ++k) sum[k] -= g[k];
  }
}

void CDeHissEngine::SynthesiseRow(int nRow)
{
  const int N = m_nN;
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    const float* X = Row(ch.specRing, nRow, m_nRowN);
    const float* gs = ch.gainSum.data();
    float* t = ch.transform.data();
    t[1] = X[1] * gs[1];
    t[m_nB] = X[m_nB] * gs[m_nB];
    int k = 2;
#if defined(__SSE__)
    // Bins k .. k + 3 and their mirrors N + 2 - k - 3 .. N + 2 - k.
    for (; k + 3 <= N / 2; k += 4) {
      const v4sf g = Load4(gs + k);
      Store4(t + k, Load4(X + k) * g);
      Store4Reversed(t + N + 2 - k - 3, Load4Reversed(X + N + 2 - k - 3) * g);
    }
#endif
    for (; k <= N / 2; ++k) {
      t[k] = X[k] * gs[k];
      t[N + 2 - k] = X[N + 2 - k] * gs[k];
    }
    m_fft.Inverse(t);
  }
}

// nMode 0: a later frame; 1: the plain start from position 1; 2: the look-back start.
void CDeHissEngine::SmoothJunction(int nMode, int nLast)
{
  const int last = nLast > 0 ? nLast : m_nS + m_nO2;
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    const float* x = ch.transform.data();
    if (m_pEstimator->IsOk()) Predictor4(x + m_nO2, m_nS, ch.a);
    int i0 = nMode == 0 ? m_nO2 + 1 : (nMode == 1 ? 1 : m_nS + 1);
    CJoinFilter f(ch.a, ch.hist);
    float* out = ch.joinOut.data();
    for (int i = i0; i <= last; ++i) out[i] = f.Step(nMode == 1 && i <= 4 ? 0.0f : f.Residual(x, i));
    f.Keep(ch.hist);
  }
}

int CDeHissEngine::ConvertOutput(int nRow, int nFirst, int nLast, BOOL bRamp, int nRampBase)
{
  int j = 0;
  const float half = float(m_nO2);
  for (int i = nFirst; i <= nLast && m_nWritten < m_nWriteLimit; ++i, ++j) {
    for (int c = 0; c < m_nChannels; ++c) {
      Channel& ch = m_ch[c];
      const float low = Row(ch.lowRing, nRow, m_nRowN)[i];
      float y = ch.joinOut[size_t(i)] + low;
      const float r = LevelRatio(ch.P, ch.C, y, Row(ch.highRing, nRow, m_nRowN)[i] + low);
      if (bRamp)
        y = y * (1.0f + float(j + nRampBase) * (r - 1.0f) / half);
      else
        y = y * r;
      const size_t width = m_b16Bit ? 2 : 1;
      StoreSample(m_b16Bit, &m_output[size_t(j) * m_format.nBlockAlign + width * c], y, m_fMin, m_fMax);
    }
    m_nWritten++;
  }
  return j;
}

BOOL CDeHissEngine::WriteOutput(int nFrames)
{
  if (nFrames <= 0) return TRUE;
  if (m_io.Write(m_output.data(), nFrames) != nFrames) {
    // A port's short write is its preview stopping; a box from the processor's thread would wait on
    // the thread that is stopping it.
    if (!m_bPortMode) m_io.ErrorMessage(IDS_DEHISS_DISK_FULL);
    m_bWriteFailed = TRUE;
    return FALSE;
  }
  return TRUE;
}

// A steady frame: SmoothJunction(0) and ConvertOutput(nRow, O/2 + 1, S + O/2) in one pass, the
// channels side by side, so that the join's and the level match's recursions overlap. The joined
// frame is kept as SmoothJunction keeps it: the last frame of a run may read past its range.
namespace {

struct CJoinLane {
  CJoinFilter f;
  float P, C;
  const float* x;
  const float* low;
  const float* high;
  float* join;
};

template <bool k16Bit>
__attribute__((always_inline)) inline void JoinStep(CJoinLane& l, int i, bool bWrite, BYTE* pOut, float fMin,
                                                    float fMax)
{
  const float yj = l.f.Step(l.f.Residual(l.x, i));
  l.join[i] = yj;
  if (!bWrite) return;
  const float lo = l.low[i];
  const float y = yj + lo;
  StoreSample(k16Bit, pOut, y * LevelRatio(l.P, l.C, y, l.high[i] + lo), fMin, fMax);
}

}  // namespace

template <int kChannels, bool k16Bit>
int CDeHissEngine::JoinAndConvert(int nRow)
{
  const int first = m_nO2 + 1, last = m_nS + m_nO2;
  const LONGLONG left = m_nWriteLimit - m_nWritten;
  const int count = int(std::clamp<LONGLONG>(left, 0, last - first + 1));
  const float fMin = m_fMin, fMax = m_fMax;
  const size_t align = m_format.nBlockAlign, width = k16Bit ? 2 : 1;
  auto lane = [&](int c) {
    Channel& ch = m_ch[c];
    const float* x = ch.transform.data();
    if (m_pEstimator->IsOk()) Predictor4(x + m_nO2, m_nS, ch.a);
    return CJoinLane{CJoinFilter(ch.a, ch.hist),
                     ch.P,
                     ch.C,
                     x,
                     Row(ch.lowRing, nRow, m_nRowN),
                     Row(ch.highRing, nRow, m_nRowN),
                     ch.joinOut.data()};
  };
  CJoinLane l0 = lane(0);
  CJoinLane l1 = kChannels == 2 ? lane(1) : l0;
  BYTE* out = m_output.data();
  int j = 0;
  for (int i = first; i <= last; ++i, ++j) {
    const bool bWrite = j < count;
    BYTE* p = out + size_t(j) * align;
    JoinStep<k16Bit>(l0, i, bWrite, p, fMin, fMax);
    if (kChannels == 2) JoinStep<k16Bit>(l1, i, bWrite, p + width, fMin, fMax);
  }
  auto keep = [&](int c, const CJoinLane& l) {
    l.f.Keep(m_ch[c].hist);
    m_ch[c].P = l.P;
    m_ch[c].C = l.C;
  };
  keep(0, l0);
  if (kChannels == 2) keep(1, l1);
  m_nWritten += count;
  return count;
}

BOOL CDeHissEngine::WriteSteadyFrame(int nRow)
{
  int n;
  if (m_nChannels == 1)
    n = m_b16Bit ? JoinAndConvert<1, true>(nRow) : JoinAndConvert<1, false>(nRow);
  else
    n = m_b16Bit ? JoinAndConvert<2, true>(nRow) : JoinAndConvert<2, false>(nRow);
  return WriteOutput(n);
}

// Writes the frames nFirst .. nLast of the run (steady form) with the gain sum as it stands.
BOOL CDeHissEngine::WriteFrameRange(LONGLONG nFirst, LONGLONG nLast)
{
  for (LONGLONG j = nFirst; j <= nLast; ++j) {
    const int row = RowOf(j);
    SynthesiseRow(row);
    if (!WriteSteadyFrame(row)) return FALSE;
  }
  return TRUE;
}

BOOL CDeHissEngine::StartupOutput(BOOL& bFinished)
{
  const CDeHissPlan& pl = m_plan;
  m_nCentre = 17;
  RecomputeGainSum();
  const LONGLONG last = std::min<LONGLONG>(17, pl.m_nTotal - pl.m_nPost);
  for (LONGLONG j = pl.m_nPre + 1; j <= last; ++j) {
    const int row = RowOf(j);
    SynthesiseRow(row);
    if (j == pl.m_nPre + 1 && !pl.m_bLookBack) {
      SmoothJunction(1);
      // Fade-in over the first O/2 positions.
      int n = ConvertOutput(row, 1, m_nO2, TRUE, 1);
      if (pl.m_cShortFlag == 'A') {
        WriteOutput(n);
        bFinished = TRUE;
        return !m_bWriteFailed;
      }
      if (!WriteOutput(n)) return FALSE;
      n = ConvertOutput(row, m_nO2 + 1, m_nS + m_nO2, FALSE, 0);
      if (!WriteOutput(n)) return FALSE;
      if (pl.m_cShortFlag == 'B') {
        bFinished = TRUE;
        return TRUE;
      }
    } else if (j == pl.m_nPre + 1) {
      for (int c = 0; c < m_nChannels; ++c) {
        Channel& ch = m_ch[c];
        const float* low = Row(ch.lowRing, row, m_nRowN);
        for (int i = 0; i < 4; ++i) ch.hist[i] = ch.readHist[i] - low[m_nS - 3 + i];
      }
      SmoothJunction(2);
      if (!WriteOutput(ConvertOutput(row, m_nS + 1, m_nS + m_nO2, TRUE, 0))) return FALSE;
    } else {
      if (!WriteSteadyFrame(row)) return FALSE;
    }
  }
  return TRUE;
}

// Reads the frame after the last one of the run into a row: silence past the end of the input.
BOOL CDeHissEngine::BuildExtraFrame(int nRow, int& nFramesRead)
{
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    std::copy(ch.carriedHigh.begin() + 1, ch.carriedHigh.begin() + m_nO + 1, ch.frameHigh.begin() + 1);
    std::copy(ch.carriedLow.begin() + 1, ch.carriedLow.begin() + m_nO + 1, ch.frameLow.begin() + 1);
  }
  nFramesRead = ReadNextBlock();
  const int N = m_nN;
  for (int c = 0; c < m_nChannels; ++c) {
    Channel& ch = m_ch[c];
    std::copy(ch.frameHigh.begin() + m_nS + 1, ch.frameHigh.begin() + N + 1, ch.carriedHigh.begin() + 1);
    std::copy(ch.frameLow.begin() + m_nS + 1, ch.frameLow.begin() + N + 1, ch.carriedLow.begin() + 1);
    std::copy(ch.frameLow.begin(), ch.frameLow.begin() + N + 1, Row(ch.lowRing, nRow, m_nRowN));
    std::copy(ch.frameHigh.begin(), ch.frameHigh.begin() + N + 1, Row(ch.highRing, nRow, m_nRowN));
    std::copy(ch.frameHigh.begin(), ch.frameHigh.begin() + N + 1, ch.transform.begin());
    m_fft.Forward(ch.transform.data());
    std::copy(ch.transform.begin(), ch.transform.begin() + N + 1, Row(ch.specRing, nRow, m_nRowN));
  }
  return TRUE;
}

BOOL CDeHissEngine::FlushTail()
{
  const CDeHissPlan& pl = m_plan;
  const LONGLONG u = pl.m_nTotal - pl.m_nPost + 1;  // the frame after the last one written
  LONGLONG t = m_nO2 + pl.m_nRemainder - m_nS;
  LONGLONG count = t <= 0 ? pl.m_nRemainder : m_nS - m_nO2;
  t = std::max<LONGLONG>(t, 0);
  if (u > m_nFrame) {
    int nRead = 0;
    BuildExtraFrame(RowOf(u), nRead);
    count = nRead;
    t = 0;
  }
  if (pl.m_cShortFlag != 'C') count += m_nO2;
  count = std::clamp<LONGLONG>(count, 0, m_nS + m_nO2);
  SynthesiseRow(RowOf(u));
  // The tail converts up to O/2 positions past the usual join: join them too, or they would keep
  // only their low part.
  SmoothJunction(0, m_nO2 + int(count));
  if (!WriteOutput(ConvertOutput(RowOf(u), m_nO2 + 1, m_nO2 + int(count), FALSE, 0))) return FALSE;
  if (t > 0) {
    if (u + 1 > m_nFrame) {
      int nRead = 0;
      BuildExtraFrame(RowOf(u + 1), nRead);
    }
    SynthesiseRow(RowOf(u + 1));
    SmoothJunction(0);
    if (!WriteOutput(
          ConvertOutput(RowOf(u + 1), m_nO2 + 1, m_nO2 + int(std::min<LONGLONG>(t, m_nS)), FALSE, 0)))
      return FALSE;
  }
  return TRUE;
}

BOOL CDeHissEngine::Process(float* pRatio)
{
  if (pRatio) *pRatio = 0.0f;
  if (!m_bInitialised) return FALSE;
  BOOL bEstimator;
  {
    // A parameter change rebuilds the estimator and the settings the first reads use.
    CFrameLock lock(m_io, m_bPortMode);
    bEstimator = m_pEstimator->Init(0, 4, m_nS, 0);
    if (!bEstimator) {
      m_pEstimator->Free();
      m_bInitialised = FALSE;
    }
  }
  if (!bEstimator) {
    m_io.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
    return FALSE;
  }
  CDenormalGuard denormals;
  const BOOL bOwnProgress = !m_bPortMode && !m_pParams->m_pProgress;
  if (bOwnProgress) {
    m_io.OpenProgress(!m_bTemp);
    m_io.SetPercent(0, TRUE);
  }
  const double dStart = NowSeconds();
  m_bWriteFailed = FALSE;
  m_bReadFailed = FALSE;
  {
    CFrameLock lock(m_io, m_bPortMode);
    ReadFirstBlocks();
  }

  const LONGLONG total = m_nRunFrames;
  const CDeHissPlan& pl = m_plan;
  BOOL bFinished = FALSE;
  LONGLONG f = 1;
  for (; f <= total && !bFinished; ++f) {
    CFrameLock lock(m_io, m_bPortMode);
    m_nFrame = f;
    const int row = RowOf(f);
    m_nCentre = (m_nCentre + 1) % RING_ROWS;
    if (f > RING_ROWS) AddGainRow((m_nCentre - m_nR / 2 - 1 + 2 * RING_ROWS) % RING_ROWS, -1.0f);
    for (int c = 0; c < m_nChannels; ++c) {
      Channel& ch = m_ch[c];
      std::copy(ch.carriedHigh.begin() + 1, ch.carriedHigh.begin() + m_nO + 1, ch.frameHigh.begin() + 1);
      std::copy(ch.carriedLow.begin() + 1, ch.carriedLow.begin() + m_nO + 1, ch.frameLow.begin() + 1);
    }
    ReadNextBlock();
    if (m_bReadFailed) break;
    AnalyseFrame(row);
    if (f <= pl.m_nTotal)
      ComputeGains(row);
    else
      CopyGainRow(RowOf(pl.m_nTotal), row);
    if (f % 100 == 0)
      RecomputeGainSum();
    else if (f > RING_ROWS)
      AddGainRow((m_nCentre + m_nR / 2) % RING_ROWS, 1.0f);

    BOOL bOk = TRUE;
    if (f == RING_ROWS) bOk = StartupOutput(bFinished);
    if (bOk && !bFinished && f > RING_ROWS && f < total) {
      SynthesiseRow(m_nCentre);
      bOk = WriteSteadyFrame(m_nCentre);
    }
    if (bOk && !bFinished && f == total)
      bOk = WriteFrameRange(std::max<LONGLONG>(18, total - 16), pl.m_nTotal - pl.m_nPost);
    if (!bOk) break;

    if (!m_bPortMode) {
      int cancel;
      if (m_pParams->m_pProgress)
        cancel = m_pParams->m_pProgress(double(f) / double(total));
      else
        cancel = m_io.SetPercent(int(double(f) * 100.0 / double(total)), TRUE);
      if (cancel) {
        ++f;
        break;
      }
    }
  }
  const LONGLONG done = f - 1;
  BOOL bResult = !m_bWriteFailed && !m_bReadFailed;
  CFrameLock lock(m_io, m_bPortMode);
  if (bResult && !bFinished && done == total) bResult = FlushTail();
  m_bInterrupted = !bFinished && done < total && bResult;
  return Finish(m_bInterrupted, pRatio, dStart) && bResult;
}

BOOL CDeHissEngine::Finish(BOOL bInterrupted, float* pRatio, double dStart)
{
  const double elapsed = NowSeconds() - dStart;
  const BOOL bFailed = m_bWriteFailed || m_bReadFailed;
  BOOL bClosed = TRUE;
  if (!m_bPortMode) {
    if (!m_pParams->m_pProgress) {
      if (!bInterrupted && !bFailed) m_io.SetPercent(101, FALSE);
      m_io.CloseProgress();
    }
    if (m_bResultOpen) {
      const BOOL bLeaveOpen = !m_bTemp && m_bLeaveOpen;
      const LONG length = m_io.CloseResult(bLeaveOpen);
      // The header of the result or its close failed: its length is unknown.
      bClosed = length >= 0;
      if (!bClosed && !bFailed) m_io.ErrorMessage(IDS_DEHISS_DISK_FULL);
      if (m_bTemp) m_pParams->m_nFramesWritten = bFailed ? -1 : length;
      m_bResultOpen = bLeaveOpen;
    }
  }
  if (m_pEstimator) m_pEstimator->Free();
  const int minutes = int(elapsed / 60);
  const int seconds = int(elapsed - 60.0 * minutes);
  // Processing time per play time; no division when nothing was written.
  const double ratio = m_nWritten > 0 ? elapsed * double(m_format.nSamplesPerSec) / double(m_nWritten) : 0.0;
  if (pRatio) *pRatio = float(ratio);
  if (!m_bTemp && !m_bWriteExisting && m_pParams->m_pSourceWindow && !bFailed && bClosed && !m_bPortMode) {
    CString text;
    text.Format(
      "%s Processing time for %d samples = %d min.  %d sec.\rProcessing time / play time ratio = %4.1f.",
      bInterrupted ? "Processing interrupted by user." : "Processing completed succesfully.", int(m_nWritten),
      minutes, seconds, ratio);
    m_io.InfoMessage(text);
  }
  return bClosed;
}

void CDeHissEngine::UpdateParameters(CDeHissParams* pParams)
{
  if (!m_bInitialised) return;
  m_pParams = pParams;
  SetupSettings(FALSE);
  SetupNoiseReference();
  for (Channel& ch : m_ch) std::fill(ch.a, ch.a + 4, 0.0f);
  RecomputeGainSum();
  m_pEstimator->Init(0, 4, m_nS, 0);
}
