// CRestoreCore: the steady loop, by kind and instruction set.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

// The superword vectoriser packs the scalar state of the loop into vectors and
// spends more on shuffles than it saves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-tree-slp-vectorize")
#endif
// Step over steady indexes with the state in locals, computing exactly what
// Step computes. Each index runs its input side (pre-emphasis and pulse
// analysis of the newest input) and then its output side; the two share no
// value inside the index, so their dependency chains overlap. Leaves at an
// outlier (after handing the rest of that index to StepBack), at the end of a
// pulse-analysis half frame, when the output index reaches nObLimit, at an
// edge of the output window or after nCount indexes. Returns the indexes done.
template <bool kPulse, bool kPostFilter, bool kReTouch, int kIsa>
int CRestoreCore::SteadyRun(LONG n, const SHORT* pIn, int nStride, int nCount, int nObLimit, BOOL& bError)
{
  // Each steady index emits one sample: bound the run by the output block,
  // the window edges and the end of the half frame, so that none of them
  // needs a test inside.
  const LONG nWinLo = m_nWinLo, nWinHi = m_nWinHi;
  const BOOL bWriteFlags = m_bWriteFlags;
  const BOOL bOutIn = m_nOutCounter >= nWinLo && m_nOutCounter <= nWinHi;
  const BOOL bFlagsIn = bWriteFlags && m_nDetCounter >= nWinLo && m_nDetCounter <= nWinHi;
  LONGLONG nLimit = nCount;
  if (bOutIn)
    nLimit = std::min<LONGLONG>({nLimit, (LONGLONG)nObLimit - m_ob, (LONGLONG)nWinHi - m_nOutCounter + 1});
  else if (m_nOutCounter < nWinLo)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinLo - m_nOutCounter);
  if (bFlagsIn)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinHi - m_nDetCounter + 1);
  else if (bWriteFlags && m_nDetCounter < nWinLo)
    nLimit = std::min<LONGLONG>(nLimit, (LONGLONG)nWinLo - m_nDetCounter);
  if (kPulse) nLimit = std::min<LONGLONG>(nLimit, HALF - (((m_j + 1) & (FRAME - 1)) & (HALF - 1)));
  nCount = (int)nLimit;
  if (nCount <= 0) return 0;

  // Settings.
  const float pre = m_fPreEmphasis;
  const float threshold = m_fThreshold, pulseThreshold = m_fPulseThreshold, forget = m_fVarForget;
  const float analysisThreshold = m_fPulseAnalysisThreshold;
  const BOOL bDetect = !m_bDetectionOff, bAdaptModel = !m_bFreezeModel, bSecond = m_bSecondOutput;
  const LONG nFirst = m_nFirst, nReadStart = m_nReadStart;
  const float pfThreshold = m_fPfThreshold, pfDown = m_fPfStepDown, pfUp = m_fPfStepUp;
  const float g = m_g;
  const Quad kv = QLoad(m_K);  // the gains of x[0 .. 3]
  const float K4 = m_K[4];
  const BYTE keep = (BYTE) ~(m_bitAlarm | m_bitBlock | m_bitPulse);
  const BYTE bits[4] = {0, m_bitAlarm, m_bitPulse, (BYTE)(m_bitAlarm | m_bitPulse)};
  // The rings through one base.
  CRings* const rings = m_rings;
  // Writes outside the window (or of a second output nobody wants) go to a
  // scratch cell, so that the loop needs no test for them.
  SHORT scratch[2];
  BYTE scratchFlag = 0;
  const ptrdiff_t nOutStride = bOutIn ? m_nStride : 0;
  const ptrdiff_t nOut2Stride = bOutIn && bSecond ? m_nStride : 0;
  SHORT* pOut = bOutIn ? m_pOut + (size_t)m_ob * m_nStride + m_nOffset : &scratch[0];
  SHORT* pOut2 = bOutIn && bSecond ? m_pOut2 + (size_t)m_ob * m_nStride + m_nOffset : &scratch[1];
  BYTE* pFlag = bFlagsIn ? m_pFlags + m_fb : &scratchFlag;
  const ptrdiff_t nFlagStride = bFlagsIn ? 1 : 0;
  // The run stays inside one half frame: its candidates go to one list.
  const int h = ((m_j + 1) & (FRAME - 1)) >> 9;
  SHORT* const candSign = m_candSign[h];
  SHORT* const candPos = m_candPos[h];
  SHORT candScratch[2];

  // Output-side state. The level ring runs two ahead of the look-ahead
  // ring (lvi = li + 2) and the alarm ring with the processed-sample ring
  // (ai = pi): both pairs move together on every index.
  int li = m_li, pi = m_pi;
  float level = m_fLevel, lambda = m_fLambda;
  float errVar = m_fErrVar, errVarSlow = m_fErrVarSlow;
  // The model and the state, a[k] and x[k] in lane k; x[4] apart.
  Quad av = QLoad(m_a), xv = QLoad(m_x);
  Quad aStable = QLoad(m_aStable);  // the last stable model
  float x4 = m_x[4];
  int cycle = m_nCycle, hold = m_nHold;
  // The model's gain: its covariance factors, gain and 1/alpha.
  float gD[4] = {m_D[0], m_D[1], m_D[2], m_D[3]};
  float gU01 = m_U01, gU02 = m_U02, gU12 = m_U12, gU03 = m_U03, gU13 = m_U13, gU23 = m_U23;
  float gb0 = m_b[0], gb1 = m_b[1], gb2 = m_b[2], gb3 = m_b[3], gia = m_fInvAlpha;
  float prevOut = m_fPrevOut, prevOut2 = m_fPrevOut2, beta = m_fBeta, norm = m_fNorm, measure = m_fMeasure;
  // Values of the index that stops at an outlier.
  float pred = 0.0f, err = 0.0f, s = 0.0f;
  WORD wPulse = 0;

  // Input-side state.
  float prevIn = m_fPrevIn, pl = m_pl, power = m_fPower, energy = m_fEnergy;
  // The analysis model and its last inputs, c[k] and u[k] in lane k.
  Quad cv = QLoad(m_c), uv = QLoad(m_u);
  Quad cStable = QLoad(m_cStable);
  int j = m_j;
  int nCand = m_nCand[h];

  // With the post filter on, the loop runs in chunks: the first pass keeps
  // the values of each emitted sample (its state vector, level and slow
  // error variance), the second filters them. The filter's long chain (its
  // polynomial in beta and two divisions after the state) then no longer
  // holds up the retirement of the main pass, which also spills less.
  constexpr bool kSplit = kPostFilter;
  enum { PF_CHUNK = 128 };
  alignas(16) float pfX[kSplit ? PF_CHUNK * 4 : 1];
  float pfXi[kSplit ? PF_CHUNK + 4 : 1];  // the last four emitted state values, then the chunk's
  float pfLev[kSplit ? PF_CHUNK : 1];
  float pfVar[kSplit ? PF_CHUNK : 1];
  if (kSplit) {
    pfXi[0] = m_H[0];
    pfXi[1] = m_H[1];
    pfXi[2] = m_H[2];
    pfXi[3] = m_H[3];
  }

  enum { END_COUNT, END_OUTLIER, END_ERROR } end = END_COUNT;
  int i = 0;
  for (;;) {
    const int nChunkStart = i;
    const int nChunkEnd = kSplit ? std::min(nCount, i + (int)PF_CHUNK) : nCount;
    for (; i < nChunkEnd; i++) {
      const LONG ni = n + i;

      // Input side: the newest input.
      const float xin = pIn[(size_t)i * nStride];
      const float y = xin - pre * prevIn;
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
        if (kReTouch) KeepStableQuad(cv, cStable, ni > nReadStart + 100);
        // Candidates come at random (about one index in twenty on
        // music), so they are stored without a branch: the indexes
        // that are none write to a scratch cell.
        const int isCand = (int)(power * analysisThreshold < r * r) & (int)(nCand < HALF);
        const uintptr_t mask = (uintptr_t)0 - (uintptr_t)isCand;
        SHORT* const pSign =
          (SHORT*)(((uintptr_t)(candSign + nCand) & mask) | ((uintptr_t)&candScratch[0] & ~mask));
        SHORT* const pPos =
          (SHORT*)(((uintptr_t)(candPos + nCand) & mask) | ((uintptr_t)&candScratch[1] & ~mask));
        *pSign = (SHORT)(r > 0.0f ? 1 : -1);
        *pPos = (SHORT)j;
        nCand += isCand;
        uv = QShiftIn(uv, y - pl);
      }

      // Output side: the sample LOOKAHEAD indexes back.
      li = (li + 1) & RMASK;
      rings->look[li] = y;
      const int cur = (li + 1) & RMASK;
      const float sNow = rings->look[cur];
      const WORD wPulseNow = kPulse ? rings->pulse[cur] : 0;
      pi = (pi + 1) & SMASK;
      rings->proc[pi] = sNow;
      const float v = sNow - level;
      const int lvi = (li + 2) & RMASK;
      rings->level[lvi] = level;

      const float predNow = QDot(av, xv);
      const float errNow = v - predNow;

      if (bDetect) {
        const float var = errVar * g;
        if (var < 0.0f) {
          end = END_ERROR;
          break;
        }
        if (IsOutlier(var, errNow, (kPulse && wPulseNow) ? pulseThreshold : threshold)) {
          pred = predNow;
          err = errNow;
          s = sNow;
          wPulse = wPulseNow;
          end = END_OUTLIER;
          break;
        }
      }
      const float err_ = errNow;
      const float s_ = sNow;

      // Alarm counters with no alarm open.
      cycle = cycle == 0 ? 4 : cycle - 1;
      if (hold > 0) hold--;
      if (wPulseNow == 0) {
        const float f = err_ * err_ / g;
        errVar = (errVar - f) * forget + f;
        errVarSlow = (errVarSlow - f) * 0.866f + f;
      }
      const BOOL bAdapt = (cycle == 0 || hold > 0) && bAdaptModel;
      if (bAdapt) {
        float x[4];
        QStore(x, xv);
        AR4Gain(gD, gU01, gU02, gU12, gU03, gU13, gU23, x[0], x[1], x[2], x[3], lambda, gb0, gb1, gb2, gb3,
                gia);
      }
      // Interpolator state: observed sample.
      x4 = QLane3(xv) + K4 * err_;
      xv = QAddScaled(QShiftIn(xv, predNow), kv, err_);
      const float eps = QLane0(xv) - predNow;
      level = lambda * level + (1.0f - lambda) * s_;
      if (bAdapt) {
        av = QAddScaled2(av, QSet(gb0, gb1, gb2, gb3), gia, eps);
        KeepStableQuad(av, aStable, ni > nFirst + 100);
      }

      rings->alarm[pi] = (WORD)((kPulse && wPulseNow) ? 2 : 0);

      // Emission of the sample P indexes back.
      const float lev = rings->level[(lvi - P) & RMASK];
      const WORD fl = rings->alarm[(pi - P) & SMASK];
      const float xi = x4;
      if (!kPostFilter) {
        const float out = pre * prevOut + lev + xi;
        prevOut = out;
        *pOut = (SHORT)Clamp32767(out);
        pOut += nOutStride;
      } else {
        const int k = i - nChunkStart;
        QStore(pfX + 4 * k, xv);
        pfXi[k + 4] = xi;
        pfLev[k] = lev;
        pfVar[k] = errVarSlow;
      }
      *pFlag = (BYTE)((*pFlag & keep) | bits[fl & 3]);
      pFlag += nFlagStride;
    }
    if (kSplit) {
      // The post filter over the chunk's emitted samples.
      const int nChunk = i - nChunkStart;
      // The divisors of the measure, four at a time: they hang on nothing
      // the filter computes.
      int k0 = 0;
#if ORVA_RESTORE_SSE
      for (; k0 + 4 <= nChunk; k0 += 4)
        _mm_storeu_ps(pfVar + k0, _mm_sqrt_ps(_mm_add_ps(_mm_loadu_ps(pfVar + k0), _mm_set1_ps(500.0f))));
#endif
      for (; k0 < nChunk; k0++) pfVar[k0] = SqrtF(pfVar[k0] + 500.0f);
      for (int k = 0; k < nChunk; k++) {
        const float xi = pfXi[k + 4];
        const float lev = pfLev[k];
        const float out = pre * prevOut + lev + xi;
        prevOut = out;
        const float b = beta;
        const float* x = pfX + 4 * k;
        const float* H = pfXi + k;
        const float f = PostFilterSum(x, H, b, xi);
        const float pf = f / norm;
        const float d = std::fabs(pf - xi) / pfVar[k];
        measure = (measure - d) * 0.95f + d;
        const float out2 = pre * prevOut2 + lev + pf;
        prevOut2 = out2;
        pfLev[k] = out2;  // its level is read: the cell keeps the output
        if (bSecond) {
          *pOut2 = (SHORT)Clamp32767(out);
          pOut2 += nOut2Stride;
        }
        norm = StepPostFilter(measure, pfThreshold, pfDown, pfUp, beta);
      }
      // The filtered outputs, limited and stored apart from the filter's
      // chain; four at a time when they lie side by side. The store keeps
      // the low 16 bits of the truncated value, as the scalar one does.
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
    if (end != END_COUNT || i >= nCount) break;
  }
  const int nDone = i;

  m_li = li;
  m_pi = pi;
  m_ai = end == END_COUNT ? pi : (pi - 1) & SMASK;  // the stopped index has not reached its alarm flag
  m_fLevel = level;
  m_fErrVar = errVar;
  m_fErrVarSlow = errVarSlow;
  QStore(m_a, av);
  QStore(m_aStable, aStable);
  QStore(m_x, xv);
  m_x[4] = x4;
  for (int k = 0; k < P; k++) m_D[k] = gD[k];
  m_U01 = gU01;
  m_U02 = gU02;
  m_U12 = gU12;
  m_U03 = gU03;
  m_U13 = gU13;
  m_U23 = gU23;
  m_b[0] = gb0;
  m_b[1] = gb1;
  m_b[2] = gb2;
  m_b[3] = gb3;
  m_fInvAlpha = gia;
  m_fLambda = lambda;
  m_nCycle = cycle;
  m_nHold = hold;
  if (nDone > 0) m_bModelUpdate = cycle == 0 || hold > 0;
  m_fPrevIn = prevIn;
  m_pl = pl;
  m_fPower = power;
  m_fEnergy = energy;
  QStore(m_u, uv);
  QStore(m_c, cv);
  if (kReTouch) QStore(m_cStable, cStable);
  m_j = j;
  m_nCand[h] = nCand;
  m_fPrevOut = prevOut;
  m_fPrevOut2 = prevOut2;
  m_fBeta = beta;
  m_fNorm = norm;
  m_fMeasure = measure;
  if (kSplit) {
    m_H[0] = pfXi[0];
    m_H[1] = pfXi[1];
    m_H[2] = pfXi[2];
    m_H[3] = pfXi[3];
  }
  // Every steady index emitted one sample and wrote a zero into the ring of
  // recent unknowns.
  m_nOutCounter += nDone;
  if (bWriteFlags) m_nDetCounter += nDone;
  if (bOutIn) m_ob += nDone;
  if (bFlagsIn) m_fb += nDone;
  // The prediction, its error and the state change of the last index are
  // not kept: the next index computes them anew before any use.
  if (end == END_OUTLIER) {
    m_fPred = pred;
    m_fErr = err;
  }
  m_wPulse = end == END_OUTLIER ? wPulse : kPulse ? m_rings->pulse[(li + 1) & RMASK] : 0;
  m_bUnknown = FALSE;
  m_nExtPos = (m_nExtPos + nDone) % 6;

  const BOOL bHalfFrameEnd = kPulse && (m_j & (HALF - 1)) == HALF - 1;
  switch (end) {
    case END_OUTLIER:
      // The rest of the index takes the general road, as Step would.
      m_xp[0] = pred;
      QStore(m_xp + 1, xv);
      m_xp[5] = x4;
      m_bOutlier = TRUE;
      StepBack(n + nDone, s);
      if (bHalfFrameEnd) EndHalfFrame();
      return nDone + 1;
    case END_ERROR:
      bError = TRUE;
      return nDone;
    default:
      if (bHalfFrameEnd && nDone > 0) EndHalfFrame();
      return nDone;
  }
}

// The builds of the steady state, by instruction set and kind (pulse
// analysis 4, post filter 2, ReTouch analysis 1). The builds for newer
// processors run the same IEEE operations in the same order, so they give
// the same results: three-operand instructions (AVX2) and sixteen more
// registers (AVX-512) only spare moves and spills.
#define ORVA_STEADY_RUNS(isa)                                                                              \
  {                                                                                                        \
    &CRestoreCore::SteadyRun<false, false, false, isa>, &CRestoreCore::SteadyRun<false, false, true, isa>, \
      &CRestoreCore::SteadyRun<false, true, false, isa>, &CRestoreCore::SteadyRun<false, true, true, isa>, \
      &CRestoreCore::SteadyRun<true, false, false, isa>, &CRestoreCore::SteadyRun<true, false, true, isa>, \
      &CRestoreCore::SteadyRun<true, true, false, isa>, &CRestoreCore::SteadyRun<true, true, true, isa>    \
  }
#define ORVA_INSTANTIATE_STEADY_RUN(pulse, post, retouch, isa) \
  template int CRestoreCore::SteadyRun<pulse, post, retouch, isa>(LONG, const SHORT*, int, int, int, BOOL&);
#define ORVA_INSTANTIATE_STEADY_RUNS(isa)               \
  ORVA_INSTANTIATE_STEADY_RUN(false, false, false, isa) \
  ORVA_INSTANTIATE_STEADY_RUN(false, false, true, isa)  \
  ORVA_INSTANTIATE_STEADY_RUN(false, true, false, isa)  \
  ORVA_INSTANTIATE_STEADY_RUN(false, true, true, isa)   \
  ORVA_INSTANTIATE_STEADY_RUN(true, false, false, isa)  \
  ORVA_INSTANTIATE_STEADY_RUN(true, false, true, isa)   \
  ORVA_INSTANTIATE_STEADY_RUN(true, true, false, isa)   \
  ORVA_INSTANTIATE_STEADY_RUN(true, true, true, isa)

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

const CRestoreCore::SteadyRunFn CRestoreCore::s_steadyRuns[ISA_COUNT][8] = {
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
