// CRestoreCore: the steady loop, by kind and instruction set.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

#include <limits>

// The superword vectoriser packs the scalar state of the loop into vectors and
// spends more on shuffles than it saves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
namespace {
enum { PF_CHUNK = 128 };
enum { END_COUNT, END_OUTLIER, END_ERROR };

// A sample read below full scale does not go out at full scale: the output
// out, or the sample as read where out clips and read does not.
// Whether out lies at or past full scale; one comparison of |out| clears
// the samples that do not come near it.
// CRestoreCore::IsOutlier(var, err, factor) for factor2 = factor * factor
// and errSq = err * err, without its square root where the answer is plain:
// (sqrt(var) * factor)^2 is within 8 roundings of var * factor2, so an error
// more than 0.01 % away from it is on that side, when all are normal numbers.
[[gnu::always_inline]] inline bool IsOutlierSteady(float var, float err, float errSq, float factor,
                                                   float factor2)
{
  const float bound = var * factor2;
  if (bound >= 1e-30f && bound <= 1e30f) {
    if (errSq < bound * 0.9999f) return false;
    if (errSq > bound * 1.0001f) return true;
  }
  return CRestoreCore::IsOutlier(var, err, factor);
}

[[gnu::always_inline]] inline bool Clips(float out)
{
  if (std::fabs(out) < 32767.0f) return false;
  return out >= 32767.0f || out <= -32768.0f;
}
[[gnu::always_inline]] inline float ReadBelowFullScale(float out, float read)
{
  if (Clips(out) && read < 32767.0f && read > -32768.0f) return read;
  return out;
}
}  // namespace

// The settings the steady loop reads, in locals.
struct CRestoreCore::CSteadySettings {
  float pre, threshold, pulseThreshold, forget, analysisThreshold;
  float threshold2, pulseThreshold2;  // their squares
  BOOL bDetect, bAdaptModel, bSecond;
  LONG nFirst, nReadStart;
  float pfThreshold, pfDown, pfUp;
  BYTE keep;
  BYTE bits[4];

  explicit CSteadySettings(const CRestoreCore& c)
      : pre(c.m_fPreEmphasis),
        threshold(c.m_fThreshold),
        pulseThreshold(c.m_fPulseThreshold),
        forget(c.m_fVarForget),
        analysisThreshold(c.m_fPulseAnalysisThreshold),
        bDetect(!c.m_bDetectionOff),
        bAdaptModel(!c.m_bFreezeModel),
        bSecond(c.m_bSecondOutput),
        nFirst(c.m_nFirst),
        nReadStart(c.m_nReadStart),
        pfThreshold(c.m_fPfThreshold),
        pfDown(c.m_fPfStepDown),
        pfUp(c.m_fPfStepUp),
        keep((BYTE) ~(c.m_bitAlarm | c.m_bitBlock | c.m_bitPulse)),
        bits{0, c.m_bitAlarm, c.m_bitPulse, (BYTE)(c.m_bitAlarm | c.m_bitPulse)}
  {
    // NaN for a factor far from 1: the outlier test then takes its exact road.
    auto square = [](float f) {
      return std::fabs(f) >= 1e-6f && std::fabs(f) <= 1e6f ? f * f : std::numeric_limits<float>::quiet_NaN();
    };
    threshold2 = square(threshold);
    pulseThreshold2 = square(pulseThreshold);
  }
};

// The state the steady loop carries from index to index, in locals, and the
// steps of one index. Load and Save move it from and to the core.
struct CRestoreCore::CSteadyState {
  // Output side. The level ring runs two ahead of the look-ahead ring
  // (lvi = li + 2) and the alarm ring with the processed-sample ring
  // (ai = pi): both pairs move together on every index.
  int li, pi;
  float level, lambda;
  float errVar, errVarSlow;
  Quad av, xv;  // the model and the state, a[k] and x[k] in lane k; x[4] apart
  Quad aStable;
  float x4;
  int cycle, hold;
  bool bUpdate;  // the model updated at the last index
  // The interpolator's innovation factor and gains of x[0 .. 3] and x[4]:
  // fixed with exact observations, moved by the covariance steps otherwise.
  float g;
  Quad kv;
  float K4;
  CRestoreCore* core;
  // The model's gain: its covariance factors, gain and 1/alpha.
  float gD[4];
  float gU01, gU02, gU12, gU03, gU13, gU23;
  float gb0, gb1, gb2, gb3, gia;
  float prevOut, prevOut2, beta, norm, measure;
  // Input side: the analysis model and its last inputs, c[k] and u[k] in lane k.
  float prevIn, pl, power, energy;
  Quad cv, uv, cStable;
  int j, nCand;
  // Targets; writes outside the window go to scratch cells with stride 0.
  SHORT* pOut;
  SHORT* pOut2;
  BYTE* pFlag;
  ptrdiff_t nOutStride, nOut2Stride, nFlagStride;
  SHORT* candSign;
  SHORT* candPos;
  // Values of the index that stops at an outlier.
  float pred = 0.0f, err = 0.0f, s = 0.0f;
  WORD wPulse = 0;

  [[gnu::always_inline]] void Load(CRestoreCore& c, int h)
  {
    core = &c;
    li = c.m_li;
    pi = c.m_pi;
    level = c.m_fLevel;
    lambda = c.m_fLambda;
    errVar = c.m_fErrVar;
    errVarSlow = c.m_fErrVarSlow;
    av = QLoad(c.m_a);
    xv = QLoad(c.m_x);
    aStable = QLoad(c.m_aStable);
    x4 = c.m_x[4];
    cycle = c.m_nCycle;
    hold = c.m_nHold;
    bUpdate = c.m_bModelUpdate;
    g = c.m_g;
    kv = QLoad(c.m_K);
    K4 = c.m_K[4];
    for (int k = 0; k < P; k++) gD[k] = c.m_D[k];
    gU01 = c.m_U01;
    gU02 = c.m_U02;
    gU12 = c.m_U12;
    gU03 = c.m_U03;
    gU13 = c.m_U13;
    gU23 = c.m_U23;
    gb0 = c.m_b[0];
    gb1 = c.m_b[1];
    gb2 = c.m_b[2];
    gb3 = c.m_b[3];
    gia = c.m_fInvAlpha;
    prevOut = c.m_fPrevOut;
    prevOut2 = c.m_fPrevOut2;
    beta = c.m_fBeta;
    norm = c.m_fNorm;
    measure = c.m_fMeasure;
    prevIn = c.m_fPrevIn;
    pl = c.m_pl;
    power = c.m_fPower;
    energy = c.m_fEnergy;
    cv = QLoad(c.m_c);
    uv = QLoad(c.m_u);
    cStable = QLoad(c.m_cStable);
    j = c.m_j;
    nCand = c.m_nCand[h];
    candSign = c.m_candSign[h];
    candPos = c.m_candPos[h];
  }

  [[gnu::always_inline]] void Save(CRestoreCore& c, int h, bool bReTouch) const
  {
    c.m_li = li;
    c.m_pi = pi;
    c.m_fLevel = level;
    c.m_fErrVar = errVar;
    c.m_fErrVarSlow = errVarSlow;
    QStore(c.m_a, av);
    QStore(c.m_aStable, aStable);
    QStore(c.m_x, xv);
    c.m_x[4] = x4;
    for (int k = 0; k < P; k++) c.m_D[k] = gD[k];
    c.m_U01 = gU01;
    c.m_U02 = gU02;
    c.m_U12 = gU12;
    c.m_U03 = gU03;
    c.m_U13 = gU13;
    c.m_U23 = gU23;
    c.m_b[0] = gb0;
    c.m_b[1] = gb1;
    c.m_b[2] = gb2;
    c.m_b[3] = gb3;
    c.m_fInvAlpha = gia;
    c.m_fLambda = lambda;
    c.m_nCycle = cycle;
    c.m_nHold = hold;
    c.m_fPrevIn = prevIn;
    c.m_pl = pl;
    c.m_fPower = power;
    c.m_fEnergy = energy;
    QStore(c.m_u, uv);
    QStore(c.m_c, cv);
    if (bReTouch) QStore(c.m_cStable, cStable);
    c.m_j = j;
    c.m_nCand[h] = nCand;
    c.m_fPrevOut = prevOut;
    c.m_fPrevOut2 = prevOut2;
    c.m_fBeta = beta;
    c.m_fNorm = norm;
    c.m_fMeasure = measure;
  }

  // Input side: pre-emphasis and pulse analysis of the newest input xin.
  // Returns the pre-emphasised input.
  template <bool kPulse, bool kReTouch>
  [[gnu::always_inline]] float Input(const CSteadySettings& st, float xin, LONG ni)
  {
    const float y = xin - st.pre * prevIn;
    prevIn = xin;
    if (kPulse) {
      j = (j + 1) & (FRAME - 1);
      pl = (pl - y) * 0.95f + y;
      const float r = (y - pl) - QDot(cv, uv);
      power = 0.95f * power + 0.05f * r * r;
      const float u0 = QLane0(uv);
      energy = u0 * u0 + lambda * energy;
      if (energy > 1000.0f) {
        const float step = r / energy;
        cv = QAddScaled(cv, uv, step);
      }
      if (kReTouch) KeepStableQuad(cv, cStable, ni > st.nReadStart + 100);
      // Candidates come at random (about one index in twenty on music), so
      // they are stored without a branch: every index writes the next cell
      // of the list (there is a spare one past its end) and a candidate
      // keeps it.
      const int isCand = (int)(power * st.analysisThreshold < r * r) & (int)(nCand < HALF);
      candSign[nCand] = (SHORT)(r > 0.0f ? 1 : -1);
      candPos[nCand] = (SHORT)j;
      nCand += isCand;
      uv = QShiftIn(uv, y - pl);
    }
    return y;
  }

  // Output side with no alarm open, after the outlier test passed: the
  // alarm counters, the error variances, the model's adaptation and the
  // interpolator's state for the observed sample s_ with error err_.
  template <bool kPulse, bool kSmooth, bool kUnitG>
  [[gnu::always_inline]] void Observe(const CSteadySettings& st, CRings* rings, LONG ni, float s_,
                                      float predNow, float err_, float errSq, WORD wPulseNow)
  {
    cycle = cycle == 0 ? 4 : cycle - 1;
    if (hold > 0) hold--;
    bUpdate = cycle == 0 || hold > 0;
    if (wPulseNow == 0) {
      const float f = kUnitG ? errSq : errSq / g;
      errVar = (errVar - f) * st.forget + f;
      errVarSlow = (errVarSlow - f) * 0.866f + f;
    }
    const BOOL bAdapt = bUpdate && st.bAdaptModel;
    if (bAdapt) {
      float x[4];
      QStore(x, xv);
      AR4Gain(gD, gU01, gU02, gU12, gU03, gU13, gU23, x[0], x[1], x[2], x[3], lambda, gb0, gb1, gb2, gb3,
              gia);
    }
    if (kSmooth && bUpdate) UpdateGains();
    // Interpolator state: observed sample.
    x4 = QLane3(xv) + K4 * err_;
    xv = QAddScaled(QShiftIn(xv, predNow), kv, err_);
    const float eps = QLane0(xv) - predNow;
    level = lambda * level + (1.0f - lambda) * s_;
    if (bAdapt) {
      av = QAddScaled2(av, QSet(gb0, gb1, gb2, gb3), gia, eps);
      KeepStableQuad(av, aStable, ni > st.nFirst + 100);
    }
    rings->alarm[pi] = (WORD)((kPulse && wPulseNow) ? ALARM_PULSE : 0);
  }

  // With inexact observations, the covariance's prediction by the model
  // before the outlier test of an index that follows a model update, and its
  // update by the observed sample at such an update, as Step makes them.
  [[gnu::noinline]] void PredictCovariance()
  {
    QStore(core->m_a, av);
    core->PredictState(P + 1);
    g = core->m_g;
  }
  [[gnu::noinline]] void UpdateGains()
  {
    core->UpdateCovariance(P + 1);
    kv = QLoad(core->m_K);
    K4 = core->m_K[4];
  }

  // Emission of the sample P indexes back: straight out without the post
  // filter, else into slot k of the chunk.
  template <bool kPostFilter, bool kSmooth>
  [[gnu::always_inline]] void Emit(const CSteadySettings& st, const CRings* rings, int lvi, int k, float* pfX,
                                   float* pfXi, float* pfLev, float* pfVar, float* pfRead)
  {
    const float lev = rings->level[(lvi - P) & RMASK];
    const WORD fl = rings->alarm[(pi - P) & SMASK];
    const float xi = x4;
    // The sample as read, out of every range where it was not observed; with
    // exact observations the state holds it.
    const float read = !kSmooth ? lev + xi : (fl & ALARM_UNKNOWN) ? 1e30f : rings->proc[(pi - P) & SMASK];
    float out = st.pre * prevOut + lev + xi;
    if (kSmooth) out = ReadBelowFullScale(out, st.pre * prevOut + read);
    prevOut = out;
    if (!kPostFilter) {
      *pOut = (SHORT)Clamp32767(out);
      pOut += nOutStride;
    } else {
      // The unfiltered output (the second one) and the first term of the
      // filter's sum: the filter's pass is bound by its additions.
      if (st.bSecond) {
        *pOut2 = (SHORT)Clamp32767(out);
        pOut2 += nOut2Stride;
      }
      QStore(pfX + 4 * k, QAddLane0(xv, pfXi[k]));
      pfXi[k + 4] = xi;
      pfLev[k] = lev;
      pfVar[k] = errVarSlow;
      pfRead[k] = read;
    }
    *pFlag = (BYTE)((*pFlag & st.keep) | st.bits[fl & 3]);
    pFlag += nFlagStride;
  }

  // The post filter over a chunk of nChunk emitted samples.
  template <bool kSmooth>
  [[gnu::always_inline]] void PostFilterChunk(const CSteadySettings& st, int nChunk, const float* pfX,
                                              float* pfXi, float* pfLev, float* pfVar, float* pfRead);
  // Runs indexes i .. nEnd - 1 of the run; returns the first not done and
  // sets end at an outlier or a numerical error.
  template <bool kPulse, bool kPostFilter, bool kReTouch, bool kSmooth, bool kUnitG>
  [[gnu::always_inline]] int RunChunk(const CSteadySettings& st, CRings* rings, LONG n, const SHORT* pIn,
                                      int nStride, int i, int nEnd, int& end, float* pfX, float* pfXi,
                                      float* pfLev, float* pfVar, float* pfRead);
};

template <bool kPulse, bool kPostFilter, bool kReTouch, bool kSmooth, bool kUnitG>
[[gnu::always_inline]] inline int CRestoreCore::CSteadyState::RunChunk(
  const CSteadySettings& st, CRings* rings, LONG n, const SHORT* pIn, int nStride, int i, int nEnd, int& end,
  float* pfX, float* pfXi, float* pfLev, float* pfVar, float* pfRead)
{
  const int nChunkStart = i;
  for (; i < nEnd; i++) {
    const LONG ni = n + i;
    const float y = Input<kPulse, kReTouch>(st, pIn[(size_t)i * nStride], ni);

    // Output side: the sample LOOKAHEAD indexes back.
    li = (li + 1) & RMASK;
    rings->look[li] = y;
    const int cur = (li + 1) & RMASK;
    const float sNow = rings->look[cur];
    const WORD wPulseNow = kPulse ? rings->pulse[cur] : 0;
    pi = (pi + 1) & SMASK;
    rings->proc[pi] = sNow;
    rings->past[cur] = sNow;
    const float v = sNow - level;
    const int lvi = (li + 2) & RMASK;
    rings->level[lvi] = level;

    const float predNow = QDot(av, xv);
    const float errNow = v - predNow;
    const float errSq = errNow * errNow;
    if (kSmooth && bUpdate) PredictCovariance();

    if (st.bDetect) {
      const float var = kUnitG ? errVar : errVar * g;
      if (var < 0.0f) {
        end = END_ERROR;
        break;
      }
      const bool bPulseNow = kPulse && wPulseNow;
      if (IsOutlierSteady(var, errNow, errSq, bPulseNow ? st.pulseThreshold : st.threshold,
                          bPulseNow ? st.pulseThreshold2 : st.threshold2)) {
        pred = predNow;
        err = errNow;
        s = sNow;
        wPulse = wPulseNow;
        end = END_OUTLIER;
        break;
      }
    }
    Observe<kPulse, kSmooth, kUnitG>(st, rings, ni, sNow, predNow, errNow, errSq, wPulseNow);
    Emit<kPostFilter, kSmooth>(st, rings, lvi, i - nChunkStart, pfX, pfXi, pfLev, pfVar, pfRead);
  }
  return i;
}

template <bool kSmooth>
[[gnu::always_inline]] inline void CRestoreCore::CSteadyState::PostFilterChunk(const CSteadySettings& st,
                                                                               int nChunk, const float* pfX,
                                                                               float* pfXi, float* pfLev,
                                                                               float* pfVar, float* pfRead)
{
  // The divisors of the measure, four at a time: they hang on nothing the
  // filter computes.
  int k0 = 0;
#if ORVA_RESTORE_SSE
  for (; k0 + 4 <= nChunk; k0 += 4)
    _mm_storeu_ps(pfVar + k0, _mm_sqrt_ps(_mm_add_ps(_mm_loadu_ps(pfVar + k0), _mm_set1_ps(500.0f))));
#endif
  for (; k0 < nChunk; k0++) pfVar[k0] = SqrtF(pfVar[k0] + 500.0f);
  for (int k = 0; k < nChunk; k++) {
    const float xi = pfXi[k + 4];
    const float lev = pfLev[k];
    const float b = beta;
    const float* x = pfX + 4 * k;
    const float* H = pfXi + k;
    const float f = PostFilterSumFrom(x[0], x, H, b, xi);
    const float pf = f / norm;
    const float d = std::fabs(pf - xi) / pfVar[k];
    measure = (measure - d) * 0.95f + d;
    float out2 = st.pre * prevOut2 + lev + pf;
    if (Clips(out2)) out2 = ReadBelowFullScale(out2, st.pre * prevOut2 + pfRead[k]);
    prevOut2 = out2;
    pfLev[k] = out2;  // its level is read: the cell keeps the output
    norm = StepPostFilter(measure, st.pfThreshold, st.pfDown, st.pfUp, beta);
  }
  // The filtered outputs, limited and stored apart from the filter's chain;
  // four at a time when they lie side by side. The store keeps the low 16
  // bits of the truncated value, as the scalar one does.
  int k1 = 0;
#if ORVA_RESTORE_SSE
  if (nOutStride == 1) {
    for (; k1 + 4 <= nChunk; k1 += 4) {
      const __m128 v =
        _mm_min_ps(_mm_set1_ps(32767.0f), _mm_max_ps(_mm_set1_ps(-32767.0f), _mm_loadu_ps(pfLev + k1)));
      const __m128i w = _mm_srai_epi32(_mm_slli_epi32(_mm_cvttps_epi32(v), 16), 16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + k1), _mm_packs_epi32(w, w));
    }
    pOut += k1;
  }
#endif
  for (; k1 < nChunk; k1++) {
    *pOut = (SHORT)Clamp32767(pfLev[k1]);
    pOut += nOutStride;
  }
  for (int k = 0; k < 4; k++) pfXi[k] = pfXi[nChunk + k];
}

// Each steady index emits one sample: the run is bounded by the output
// block, the window edges and the end of the half frame, so that none of
// them needs a test inside.
template <bool kPulse>
[[gnu::always_inline]] inline int CRestoreCore::SteadyLimit(int nCount, int nObLimit, BOOL bOutIn,
                                                            BOOL bFlagsIn) const
{
  const LONG nWinLo = m_nWinLo, nWinHi = m_nWinHi;
  LONGLONG nLimit = nCount;
  if (bOutIn)
    nLimit = std::min<LONGLONG>({nLimit, (LONGLONG)nObLimit - m_ob, (LONGLONG)nWinHi - m_nOutCounter + 1});
  else if (m_nOutCounter < nWinLo)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinLo - m_nOutCounter);
  if (bFlagsIn)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinHi - m_nDetCounter + 1);
  else if (m_bWriteFlags && m_nDetCounter < nWinLo)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinLo - m_nDetCounter);
  if (kPulse) nLimit = std::min<LONGLONG>(nLimit, HALF - (((m_j + 1) & (FRAME - 1)) & (HALF - 1)));
  return (int)nLimit;
}

// The end of a run of nDone indexes that ended as nEnd says: the counters,
// and at an outlier the rest of that index on the general road, as Step
// would. Returns the indexes done.
template <bool kPulse>
[[gnu::always_inline]] inline int CRestoreCore::SteadyEnd(LONG n, int nDone, int nEnd, const CSteadyState& z)
{
  // Every steady index emitted one sample and wrote a zero into the ring of
  // recent unknowns.
  m_nOutCounter += nDone;
  if (m_bWriteFlags) m_nDetCounter += nDone;
  // The prediction, its error and the state change of the last index are
  // not kept: the next index computes them anew before any use.
  if (nEnd == END_OUTLIER) {
    m_fPred = z.pred;
    m_fErr = z.err;
  }
  m_wPulse = nEnd == END_OUTLIER ? z.wPulse : kPulse ? m_rings->pulse[(z.li + 1) & RMASK] : 0;
  m_bUnknown = FALSE;
  m_nExtPos = (m_nExtPos + nDone) % 6;

  const BOOL bHalfFrameEnd = kPulse && (m_j & (HALF - 1)) == HALF - 1;
  switch (nEnd) {
    case END_OUTLIER:
      m_xp[0] = z.pred;
      QStore(m_xp + 1, z.xv);
      m_xp[5] = z.x4;
      m_bOutlier = TRUE;
      StepBack(n + nDone, z.s);
      if (bHalfFrameEnd) EndHalfFrame();
      return nDone + 1;
    case END_ERROR:
      return nDone;
    default:
      if (bHalfFrameEnd && nDone > 0) EndHalfFrame();
      return nDone;
  }
}

// Step over steady indexes with the state in locals, computing exactly what
// Step computes. Each index runs its input side (pre-emphasis and pulse
// analysis of the newest input) and then its output side; the two share no
// value inside the index, so their dependency chains overlap. Leaves at an
// outlier (after handing the rest of that index to StepBack), at the end of a
// pulse-analysis half frame, when the output index reaches nObLimit, at an
// edge of the output window or after nCount indexes. Returns the indexes done.
template <int kKind, int kIsa>
int CRestoreCore::SteadyRun(LONG n, const SHORT* pIn, int nStride, int nCount, int nObLimit, BOOL& bError)
{
  constexpr bool kPulse = kKind & KIND_PULSE, kPostFilter = kKind & KIND_POST_FILTER;
  constexpr bool kReTouch = kKind & KIND_RETOUCH, kSmooth = kKind & KIND_SMOOTH;
  const BOOL bOutIn = m_nOutCounter >= m_nWinLo && m_nOutCounter <= m_nWinHi;
  const BOOL bFlagsIn = m_bWriteFlags && m_nDetCounter >= m_nWinLo && m_nDetCounter <= m_nWinHi;
  nCount = SteadyLimit<kPulse>(nCount, nObLimit, bOutIn, bFlagsIn);
  if (nCount <= 0) return 0;

  const CSteadySettings st(*this);
  CRings* const rings = m_rings;
  // The run stays inside one half frame: its candidates go to one list.
  const int h = ((m_j + 1) & (FRAME - 1)) >> 9;
  CSteadyState z;
  z.Load(*this, h);
  // Writes outside the window (or of a second output nobody wants) go to a
  // scratch cell, so that the loop needs no test for them.
  SHORT scratch[2];
  BYTE scratchFlag = 0;
  z.nOutStride = bOutIn ? m_nStride : 0;
  z.nOut2Stride = bOutIn && st.bSecond ? m_nStride : 0;
  z.pOut = bOutIn ? m_pOut + (size_t)m_ob * m_nStride + m_nOffset : &scratch[0];
  z.pOut2 = bOutIn && st.bSecond ? m_pOut2 + (size_t)m_ob * m_nStride + m_nOffset : &scratch[1];
  z.pFlag = bFlagsIn ? m_pFlags + m_fb : &scratchFlag;
  z.nFlagStride = bFlagsIn ? 1 : 0;

  // With the post filter on, the loop runs in chunks: the first pass keeps
  // the values of each emitted sample (its state vector, level and slow
  // error variance), the second filters them. The filter's long chain (its
  // polynomial in beta and two divisions after the state) then no longer
  // holds up the retirement of the main pass, which also spills less.
  constexpr bool kSplit = kPostFilter;
  alignas(16) float pfX[kSplit ? PF_CHUNK * 4 : 1];
  float pfXi[kSplit ? PF_CHUNK + 4 : 1];  // the last four emitted state values, then the chunk's
  float pfLev[kSplit ? PF_CHUNK : 1];
  float pfVar[kSplit ? PF_CHUNK : 1];
  float pfRead[kSplit ? PF_CHUNK : 1];
  if (kSplit)
    for (int k = 0; k < 4; k++) pfXi[k] = m_H[k];

  int end = END_COUNT;
  int i = 0;
  for (;;) {
    const int nChunkStart = i;
    const int nChunkEnd = kSplit ? std::min(nCount, i + (int)PF_CHUNK) : nCount;
    // With exact observations the innovation factor stays as the run found
    // it, most often 1: multiplying and dividing by it then change nothing.
    if (!kSmooth && z.g == 1.0f)
      i = z.RunChunk<kPulse, kPostFilter, kReTouch, false, true>(st, rings, n, pIn, nStride, i, nChunkEnd,
                                                                 end, pfX, pfXi, pfLev, pfVar, pfRead);
    else
      i = z.RunChunk<kPulse, kPostFilter, kReTouch, kSmooth, false>(st, rings, n, pIn, nStride, i, nChunkEnd,
                                                                    end, pfX, pfXi, pfLev, pfVar, pfRead);
    if (kSplit) z.template PostFilterChunk<kSmooth>(st, i - nChunkStart, pfX, pfXi, pfLev, pfVar, pfRead);
    if (end != END_COUNT || i >= nCount) break;
  }
  const int nDone = i;

  z.Save(*this, h, kReTouch);
  m_ai = end == END_COUNT ? z.pi : (z.pi - 1) & SMASK;  // the stopped index has not reached its alarm flag
  if (nDone > 0) m_bModelUpdate = z.cycle == 0 || z.hold > 0;
  if (kSplit)
    for (int k = 0; k < 4; k++) m_H[k] = pfXi[k];
  if (bOutIn) m_ob += nDone;
  if (bFlagsIn) m_fb += nDone;
  if (end == END_ERROR) bError = TRUE;
  return SteadyEnd<kPulse>(n, nDone, end, z);
}

// The builds of the steady state, by instruction set and kind (a sum of the
// KIND_ bits). The builds for newer processors run the same IEEE operations
// in the same order, so they give the same results: three-operand
// instructions (AVX2) and sixteen more registers (AVX-512) only spare moves
// and spills.
#define ORVA_STEADY_RUNS4(k, isa)                                         \
  &CRestoreCore::SteadyRun<k, isa>, &CRestoreCore::SteadyRun<k + 1, isa>, \
    &CRestoreCore::SteadyRun<k + 2, isa>, &CRestoreCore::SteadyRun<k + 3, isa>
#define ORVA_STEADY_RUNS(isa)                                                        \
  {                                                                                  \
    ORVA_STEADY_RUNS4(0, isa), ORVA_STEADY_RUNS4(4, isa), ORVA_STEADY_RUNS4(8, isa), \
      ORVA_STEADY_RUNS4(12, isa)                                                     \
  }
#define ORVA_INSTANTIATE_STEADY_RUN(k, isa) \
  template int CRestoreCore::SteadyRun<k, isa>(LONG, const SHORT*, int, int, int, BOOL&);
#define ORVA_INSTANTIATE_STEADY_RUNS4(k, isa) \
  ORVA_INSTANTIATE_STEADY_RUN(k, isa)         \
  ORVA_INSTANTIATE_STEADY_RUN(k + 1, isa)     \
  ORVA_INSTANTIATE_STEADY_RUN(k + 2, isa)     \
  ORVA_INSTANTIATE_STEADY_RUN(k + 3, isa)
#define ORVA_INSTANTIATE_STEADY_RUNS(isa) \
  ORVA_INSTANTIATE_STEADY_RUNS4(0, isa)   \
  ORVA_INSTANTIATE_STEADY_RUNS4(4, isa)   \
  ORVA_INSTANTIATE_STEADY_RUNS4(8, isa)   \
  ORVA_INSTANTIATE_STEADY_RUNS4(12, isa)

ORVA_INSTANTIATE_STEADY_RUNS(CRestoreCore::ISA_GENERIC)
#if ORVA_RESTORE_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
ORVA_INSTANTIATE_STEADY_RUNS(CRestoreCore::ISA_AVX2)
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw")
ORVA_INSTANTIATE_STEADY_RUNS(CRestoreCore::ISA_AVX512)
#pragma GCC pop_options
#endif

const CRestoreCore::SteadyRunFn CRestoreCore::s_steadyRuns[ISA_COUNT][KIND_COUNT] = {
  ORVA_STEADY_RUNS(ISA_GENERIC),
#if ORVA_RESTORE_ISA_BUILDS
  ORVA_STEADY_RUNS(ISA_AVX2),
  ORVA_STEADY_RUNS(ISA_AVX512),
#endif
};

int CRestoreCore::SupportedIsa()
{
#if ORVA_RESTORE_ISA_BUILDS
  static const int nIsa = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                              __builtin_cpu_supports("avx512bw")
                            ? ISA_AVX512
                          : __builtin_cpu_supports("avx2") ? ISA_AVX2
                                                           : ISA_GENERIC;
  return nIsa;
#else
  return ISA_GENERIC;
#endif
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
