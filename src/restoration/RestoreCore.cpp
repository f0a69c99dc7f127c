#include "restoration/RestoreCore.h"

#include "dsp/Vec4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define ORVA_RESTORE_SSE 1
#else
#define ORVA_RESTORE_SSE 0
#endif
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ORVA_RESTORE_ISA_BUILDS 1
#else
#define ORVA_RESTORE_ISA_BUILDS 0
#endif

namespace {

// Carves aligned arrays out of one block; with a null base it only measures.
class CCarver {
public:
    explicit CCarver(char* pBase) : m_pBase(pBase) {}
    template <typename T>
    T* Take(size_t nCount)
    {
        m_nUsed = (m_nUsed + 15) & ~size_t(15);
        T* p = m_pBase ? reinterpret_cast<T*>(m_pBase + m_nUsed) : nullptr;
        m_nUsed += nCount * sizeof(T);
        return p;
    }
    size_t Used() const { return m_nUsed; }

private:
    char* m_pBase;
    size_t m_nUsed = 0;
};

// v limited to +-32767; NaN stays NaN. MAXSS and MINSS return their second
// operand unless the first one wins its comparison.
inline float Clamp32767(float v)
{
#if ORVA_RESTORE_SSE
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(32767.0f), _mm_max_ss(_mm_set_ss(-32767.0f), _mm_set_ss(v))));
#else
    if (v > 32767.0f)
        return 32767.0f;
    if (v < -32767.0f)
        return -32767.0f;
    return v;
#endif
}

// IEEE square root without the errno path of std::sqrt for negative input.
inline float SqrtF(float v)
{
#if ORVA_RESTORE_SSE
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
    return std::sqrt(v);
#endif
}

// The post filter's sum before its norm: the four state values x before xi
// and the four emitted ones H before it, weighted by powers of the gain b.
[[gnu::always_inline]] inline float PostFilterSum(const float* x, const float* H, float b, float xi)
{
    return ((((x[0] + H[0]) * b + x[1] + H[1]) * b + x[2] + H[2]) * b + x[3] + H[3]) * b + xi;
}

// One step of the post filter's gain: beta moves down while the measure is above the threshold,
// else up, within 0..1; returns the norm of the new beta.
[[gnu::always_inline]] inline float StepPostFilter(float measure, float threshold, float down, float up, float& beta)
{
    if (threshold < measure) {
        beta += down;
        if (beta <= 0.0f)
            beta = 0.0f;
    } else {
        beta += up;
        if (beta >= 1.0f)
            beta = 1.0f;
    }
    const float b = beta;
    return ((((b + 1.0f) * b + 1.0f) * b + 1.0f) * b) * 2.0f + 1.0f;
}

// Step-down recursion of an AR(4) model on scaled polynomials: B = A * s, so
// that each stage needs no division; |k| <= 0.999 becomes |B[m]| <= 0.999 s.
[[gnu::always_inline]] inline BOOL IsStable4(const float* a)
{
    float b1 = -a[0], b2 = -a[1], b3 = -a[2];
    float k = -a[3];
    float s = 1.0f;
    if (std::fabs(k) > 0.999f)
        return FALSE;
    // m = 4 -> 3
    float c1 = s * b1 - k * b3, c2 = s * b2 - k * b2, c3 = s * b3 - k * b1;
    s = s * s - k * k;
    k = c3;
    if (std::fabs(k) > 0.999f * s)
        return FALSE;
    // m = 3 -> 2
    b1 = s * c1 - k * c2;
    b2 = s * c2 - k * c1;
    s = s * s - k * k;
    k = b2;
    if (std::fabs(k) > 0.999f * s)
        return FALSE;
    // m = 2 -> 1
    c1 = s * b1 - k * b1;
    s = s * s - k * k;
    return std::fabs(c1) <= 0.999f * s;
}

// One step of the AR(4) model's gain from the regressor p: the U D U'
// factors of its covariance, the forgetting factor, the gain b and 1/alpha.
[[gnu::always_inline]] inline void AR4Gain(float (&D)[4], float& U01, float& U02, float& U12, float& U03, float& U13,
    float& U23, float p0, float p1, float p2, float p3, float& lambdaOut, float& bOut0, float& bOut1, float& bOut2,
    float& bOut3, float& invAlpha)
{
    const float lambda = D[0] < 0.01f ? 0.98f : 1.0f;
    lambdaOut = lambda;
    const float mu = 1.0f / lambda;
    const float f0 = p0;
    const float f1 = p1 + U01 * p0;
    const float f2 = p2 + U02 * p0 + U12 * p1;
    const float f3 = p3 + U03 * p0 + U13 * p1 + U23 * p2;
    const float g0 = mu * D[0] * f0, g1 = mu * D[1] * f1, g2 = mu * D[2] * f2, g3 = mu * D[3] * f3;
    float b0 = g0, b1 = g1, b2 = g2;
    const float alpha1 = lambda + g0 * f0;
    D[0] = mu * D[0] / alpha1;
    float u;
    // j = 1
    const float alpha2 = alpha1 + g1 * f1;
    D[1] = mu * D[1] * alpha1 / alpha2;
    u = U01;
    U01 = u - (f1 / alpha1) * b0;
    b0 = b0 + u * g1;
    // j = 2
    const float alpha3 = alpha2 + g2 * f2;
    D[2] = mu * D[2] * alpha2 / alpha3;
    const float r2 = f2 / alpha2;
    u = U02;
    U02 = u - r2 * b0;
    b0 = b0 + u * g2;
    u = U12;
    U12 = u - r2 * b1;
    b1 = b1 + u * g2;
    // j = 3
    const float alpha4 = alpha3 + g3 * f3;
    D[3] = mu * D[3] * alpha3 / alpha4;
    const float r3 = f3 / alpha3;
    u = U03;
    U03 = u - r3 * b0;
    b0 = b0 + u * g3;
    u = U13;
    U13 = u - r3 * b1;
    b1 = b1 + u * g3;
    u = U23;
    U23 = u - r3 * b2;
    b2 = b2 + u * g3;
    bOut0 = b0;
    bOut1 = b1;
    bOut2 = b2;
    bOut3 = g3;
    invAlpha = 1.0f / alpha4;
}

// Four floats as one vector, lane k for element k. Lane-wise operations and
// sums in the scalar order give exactly the scalar results.
#if ORVA_RESTORE_SSE
struct Quad {
    __m128 v;
};
inline Quad QLoad(const float* p) { return {_mm_loadu_ps(p)}; }
inline Quad QSet(float a0, float a1, float a2, float a3) { return {_mm_setr_ps(a0, a1, a2, a3)}; }
inline void QStore(float* p, Quad q) { _mm_storeu_ps(p, q.v); }
inline float QLane0(Quad q) { return _mm_cvtss_f32(q.v); }
inline float QLane3(Quad q) { return _mm_cvtss_f32(_mm_shuffle_ps(q.v, q.v, _MM_SHUFFLE(3, 3, 3, 3))); }
// ((a0 * b0 + a1 * b1) + a2 * b2) + a3 * b3
inline float QDot(Quad a, Quad b)
{
    const __m128 p = _mm_mul_ps(a.v, b.v);
    __m128 d = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    d = _mm_add_ss(d, _mm_movehl_ps(p, p));
    d = _mm_add_ss(d, _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
    return _mm_cvtss_f32(d);
}
// {f, q0, q1, q2}
inline Quad QShiftIn(Quad q, float f)
{
    return {_mm_move_ss(_mm_shuffle_ps(q.v, q.v, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(f))};
}
// q + k * f
inline Quad QAddScaled(Quad q, Quad k, float f) { return {_mm_add_ps(q.v, _mm_mul_ps(k.v, _mm_set1_ps(f)))}; }
// q + k * f * g
inline Quad QAddScaled2(Quad q, Quad k, float f, float g)
{
    return {_mm_add_ps(q.v, _mm_mul_ps(_mm_mul_ps(k.v, _mm_set1_ps(f)), _mm_set1_ps(g)))};
}
#else
struct Quad {
    float v[4];
};
inline Quad QLoad(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Quad QSet(float a0, float a1, float a2, float a3) { return {{a0, a1, a2, a3}}; }
inline void QStore(float* p, Quad q)
{
    for (int k = 0; k < 4; k++)
        p[k] = q.v[k];
}
inline float QLane0(Quad q) { return q.v[0]; }
inline float QLane3(Quad q) { return q.v[3]; }
inline float QDot(Quad a, Quad b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3]; }
inline Quad QShiftIn(Quad q, float f) { return {{f, q.v[0], q.v[1], q.v[2]}}; }
inline Quad QAddScaled(Quad q, Quad k, float f)
{
    for (int i = 0; i < 4; i++)
        q.v[i] += k.v[i] * f;
    return q;
}
inline Quad QAddScaled2(Quad q, Quad k, float f, float g)
{
    for (int i = 0; i < 4; i++)
        q.v[i] += k.v[i] * f * g;
    return q;
}
#endif

// v becomes the last stable model, or, where it is unstable and bRestore,
// falls back to it.
[[gnu::always_inline]] inline void KeepStableQuad(Quad& v, Quad& stable, bool bRestore)
{
    float c[4];
    QStore(c, v);
    if (IsStable4(c))
        stable = v;
    else if (bRestore)
        v = stable;
}

// pDst[i] |= pSrc[i] for i < nCount, eight at a time.
inline void OrWords(WORD* pDst, const WORD* pSrc, int nCount)
{
    typedef WORD Words8 __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 8 <= nCount; i += 8) {
        Words8 d, s;
        std::memcpy(&d, pDst + i, sizeof(d));
        std::memcpy(&s, pSrc + i, sizeof(s));
        d |= s;
        std::memcpy(pDst + i, &d, sizeof(d));
    }
    for (; i < nCount; i++)
        pDst[i] |= pSrc[i];
}

}  // namespace

CRestoreCore::CRestoreCore()
{
    m_nIsa = SupportedIsa();
}

CRestoreCore::~CRestoreCore() { Free(); }

BOOL CRestoreCore::Allocate()
{
    if (m_pMemory)
        return TRUE;
    if (m_nAllocBudget == 0)
        return FALSE;
    if (m_nAllocBudget > 0)
        m_nAllocBudget--;
    for (int pass = 0; pass < 2; pass++) {
        char* pBase = static_cast<char*>(m_pMemory);
        CCarver c(pBase);
        m_P = c.Take<float>(P * PSLOT);
        m_Psave = c.Take<float>((P + 2) * P);
        m_x = c.Take<float>(N);
        m_xp = c.Take<float>(N + 1);
        m_K = c.Take<float>(N);
        m_xpSave = c.Take<float>(N);
        m_rings = c.Take<CRings>(1);
        m_detRing = c.Take<WORD>(RING);
        for (int h = 0; h < 2; h++) {
            m_candSign[h] = c.Take<SHORT>(HALF + 1);  // one spare slot, written when full
            m_candPos[h] = c.Take<SHORT>(HALF + 1);
        }
        m_mergedSign = c.Take<SHORT>(FRAME);
        m_mergedTime = c.Take<SHORT>(FRAME);
        m_timePos = c.Take<SHORT>(FRAME);
        m_timeNeg = c.Take<SHORT>(FRAME);
        m_line = c.Take<signed char>(LINE);
        m_frameFlags = c.Take<WORD>(FRAME);
        m_hist = c.Take<SHORT>(HIST);
        m_res0 = c.Take<float>(RING);
        m_sig0 = c.Take<float>(RING);
        m_coef0 = c.Take<float>(4 * RING);
        m_pulse0 = c.Take<WORD>(RING);
        m_res1 = c.Take<float>(RING);
        m_sig1 = c.Take<float>(RING);
        m_coef1 = c.Take<float>(4 * RING);
        m_lagSums = c.Take<float>(MAX_LAG + 1);
        if (pass == 0) {
            m_pMemory = std::calloc(1, c.Used() + 16);
            if (!m_pMemory)
                return FALSE;
        }
    }
    return TRUE;
}

void CRestoreCore::Free()
{
    std::free(m_pMemory);
    m_pMemory = nullptr;
}

// ---------------------------------------------------------------------------
// Start of a run

void CRestoreCore::Start(const float* pRing, int nRead, const BYTE* pMarks)
{
    // Zero every ring and matrix: a run starts from a clean state.
    std::memset(m_P, 0, sizeof(float) * P * PSLOT);
    std::memset(m_Psave, 0, sizeof(float) * (P + 2) * P);
    std::memset(m_rings, 0, sizeof(CRings));
    std::memset(m_detRing, 0, sizeof(WORD) * RING);
    std::memset(m_frameFlags, 0, sizeof(WORD) * FRAME);
    std::memset(m_line, 0, LINE);
    m_bFrameFlagged = FALSE;
    std::memset(m_res0, 0, sizeof(float) * RING);
    std::memset(m_sig0, 0, sizeof(float) * RING);
    std::memset(m_coef0, 0, sizeof(float) * 4 * RING);
    std::memset(m_pulse0, 0, sizeof(WORD) * RING);
    std::memset(m_res1, 0, sizeof(float) * RING);
    std::memset(m_sig1, 0, sizeof(float) * RING);
    std::memset(m_coef1, 0, sizeof(float) * 4 * RING);

    std::memset(m_Q, 0, sizeof(m_Q));
    for (int i = 0; i < 4; i++)
        m_Q[i * 5] = 1000.0f;
    m_L = P + 1;
    m_bOutlier = FALSE;
    m_pi = m_ai = m_di = m_r0 = 0;
    m_nCand[0] = m_nCand[1] = 0;
    m_pl = 0.0f;
    m_fPower = 0.0f;
    m_fEnergy = 1.0f;
    for (int i = 0; i < 4; i++) {
        m_u[i] = m_c[i] = m_h[i] = m_m[i] = m_H[i] = 0.0f;
    }
    m_bTracking = m_bInBlock = m_bBlockSeen = m_bNewestInBlock = FALSE;
    m_nBlockStart = m_nBlockEnd = m_nTrackEnd = m_nGuardEnd = m_nNextDist = 0;
    m_nShift = 0;
    m_fStartLevel = m_fEndLevel = 0.0f;
    m_fLambda = 1.0f;

    // Pre-emphasis of the look-ahead ring.
    m_fPrevIn = 0.0f;
    if (nRead > LOOKAHEAD)
        nRead = LOOKAHEAD;
    for (int i = 0; i < nRead; i++) {
        float x = pRing[i];
        m_rings->look[i] = x - m_fPreEmphasis * m_fPrevIn;
        m_fPrevIn = x;
    }

    float start[P] = {};
    if (nRead >= 100)
        EstimateAR4(m_rings->look, start);
    if (!m_bFreezeModel) {
        for (int i = 0; i < P; i++) {
            m_aStable[i] = start[i];
            m_a[i] = 0.0f;
        }
    }
    for (int i = 0; i < P; i++) {
        m_cStable[i] = start[i];
        m_c[i] = 0.0f;
    }

    if (pMarks) {
        for (int i = 0; i < LOOKAHEAD; i++)
            m_detRing[i] = pMarks[i];
        m_di = LOOKAHEAD - 1;
    }

    m_j = FRAME - 1;
    m_r1 = 0;
    if (m_bPulseMode && nRead == LOOKAHEAD)
        AnalyzeBlock(LOOKAHEAD);
    m_r1 = LOOKAHEAD - 1;

    m_li = LOOKAHEAD - 1;
    for (int i = 0; i < P; i++)
        m_D[i] = 1000.0f;
    m_U01 = m_U02 = m_U12 = m_U03 = m_U13 = m_U23 = 0.0f;
    ResetModel();
    m_nCycle = m_nHold = 0;
    m_bModelUpdate = TRUE;
    m_fLevel = 0.0f;
    m_fErrVar = 0.0f;
    m_fErrVarSlow = 0.0f;

    m_fBeta = 0.0f;
    m_fNorm = 1.0f;
    m_fMeasure = 0.0f;
    m_fPrevOut = m_fPrevOut2 = 0.0f;
    m_ob = m_fb = 0;
    m_nOutCounter = m_nDetCounter = 0;
    m_nInterventions = 0;
    m_wPulse = 0;
    m_curMark = 0;
}

// ---------------------------------------------------------------------------
// Per-sample loop

BOOL CRestoreCore::Step(LONG n, float x, BYTE mark)
{
    float s;
    if (!StepFront(n, x, mark, s))
        return FALSE;
    StepBack(n, s);
    return TRUE;
}

// Input, pulse analysis, prediction and the outlier test of index n; s is the
// sample that the index restores.
BOOL CRestoreCore::StepFront(LONG n, float x, BYTE mark, float& s)
{
    const LONG F = m_nFirst;
    const BOOL bBlocks = m_bReTouch && m_bRepairMarks && m_bLargeBlocks;

    float y = x - m_fPreEmphasis * m_fPrevIn;
    m_fPrevIn = x;

    if (m_bRepairMarks) {
        m_di = (m_di + 1) & RMASK;
        m_detRing[m_di] = mark;
        m_curMark = (BYTE)m_detRing[(m_di + 1) & RMASK];
        if (bBlocks)
            TrackLargeBlock(n, m_curMark);
    }

    m_li = (m_li + 1) & RMASK;
    m_rings->look[m_li] = y;
    if (m_bPulseMode)
        AnalyzeSample(y, n);

    const int cur = (m_li + 1) & RMASK;
    s = m_rings->look[cur];
    m_wPulse = m_bPulseMode ? m_rings->pulse[cur] : 0;
    if (bBlocks)
        RepairLargeBlock(n, s, m_wPulse);

    m_pi = (m_pi + 1) & SMASK;
    m_rings->proc[m_pi] = s;
    float v = s - m_fLevel;
    m_rings->level[LevelIndex()] = m_fLevel;

    PredictionError(v);
    ShiftRegressor(m_L);
    const BOOL bZeroR = m_fR == 0.0f;
    if (n <= F + 19 || (bZeroR ? m_nExtSum != 0 : m_bModelUpdate))
        PredictState(m_L);

    m_bOutlier = FALSE;
    if (!m_bDetectionOff || (bBlocks && m_bTracking)) {
        if (!DetectOutlier())
            return FALSE;
    }
    if (bBlocks && m_nLargeBlockMode == 0)
        StoreBlockResidual(v);
    return TRUE;
}

// Alarm control, model and interpolator updates and the emission of index n.
void CRestoreCore::StepBack(LONG n, float s)
{
    const LONG F = m_nFirst;
    const BOOL bBlocks = m_bReTouch && m_bRepairMarks && m_bLargeBlocks;
    const BOOL bZeroR = m_fR == 0.0f;


    m_bUnknown = FALSE;
    if (n > F + 300) {
        m_bUnknown = m_bOutlier;
        if (bBlocks) {
            if (!m_bTracking && (m_bInBlock || (m_curMark & m_bitAlarm)))
                m_bUnknown = TRUE;
        } else if (m_bRepairMarks && (m_curMark & m_bitAlarm)) {
            m_bUnknown = TRUE;
        }
    }

    if (m_bUnknown || m_L > P + 1)
        m_L++;
    if (m_L > m_nMaxAlarm + 5)
        m_bUnknown = FALSE;
    if (bZeroR) {
        m_nExtSum -= m_ext[m_nExtPos];
        m_ext[m_nExtPos] = (WORD)(m_bUnknown ? 1 : 0);
        m_nExtSum += m_ext[m_nExtPos];
        m_nExtPos = m_nExtPos == 5 ? 0 : m_nExtPos + 1;
    }
    if (m_L == P + 2)
        SaveSnapshot();
    if (n > F + 300)
        UpdateAlarmCounters();
    if (!m_bUnknown && m_wPulse == 0)
        UpdateErrorVariance();

    const BOOL bAdapt = m_L == P + 1 && m_bModelUpdate && !m_bFreezeModel;
    if (bAdapt)
        UpdateAR4Gain(m_x[0], m_x[1], m_x[2], m_x[3]);
    if (!m_bUnknown && (n < F + 19 || (bZeroR ? m_nExtSum != 0 : m_bModelUpdate)))
        UpdateCovariance(m_L);
    UpdateState(m_L);
    if (bBlocks && (m_bTracking || m_bInBlock))
        InterpolateBlockLevel(n);
    if (m_L == P + 1) {
        if (!bBlocks || (!m_bTracking && !m_bInBlock))
            m_fLevel = m_fLambda * m_fLevel + (1.0f - m_fLambda) * s;
    }
    if (bAdapt) {
        UpdateAR4Coefficients();
        KeepStable(m_a, m_aStable, n > m_nFirst + 100);
    }

    WORD flags = (WORD)(m_bUnknown ? 1 : 0);
    if (m_bPulseMode && !m_bRepairMarks && m_wPulse)
        flags |= 2;
    m_ai = (m_ai + 1) & SMASK;
    m_rings->alarm[m_ai] = flags;

    if (m_L > P + 1) {
        int nUnknown = 0;
        for (int k = 0; k <= P; k++)
            nUnknown += m_rings->alarm[(m_ai - k) & SMASK] & 1;
        if (nUnknown == 0 || m_L == N - 2)
            CloseAlarm(n);
    }

    if (m_L == P + 1 || n + 1 == m_nLoopEnd) {
        if (n >= F + P)
            Emit(P, m_rings->level[(LevelIndex() - P) & RMASK], m_rings->alarm[(m_ai - P) & SMASK], TRUE);
    }
    if (m_L == P + 1 && m_bPostFilter)
        AdaptPostFilter();
}

// ---------------------------------------------------------------------------
// Runs of indexes

int CRestoreCore::Run(LONG n, const SHORT* pIn, int nStride, const BYTE* pMarks, int nCount, int nObLimit,
    BOOL& bError)
{
    bError = FALSE;
    int i = 0;
    while (i < nCount) {
        if (IsSteady(n + i)) {
            const int nKind = (m_bPulseMode ? 4 : 0) + (m_bPostFilter ? 2 : 0) + (m_bReTouch ? 1 : 0);
            const int k = (this->*s_steadyRuns[Isa()][nKind])(n + i, pIn + i * nStride, nStride, nCount - i, nObLimit, bError);
            i += k;
            if (bError)
                return i;
        } else {
            if (!Step(n + i, (float)pIn[i * nStride], pMarks ? pMarks[i] : 0)) {
                bError = TRUE;
                return i;
            }
            i++;
        }
        if (m_ob >= nObLimit)
            break;
    }
    return i;
}

// The steady state: no alarm open, no unknown sample in the last six, no
// marks, no smoothing, past the start-up. Step then takes one road that
// SteadyRun follows with its state in locals.
BOOL CRestoreCore::IsSteady(LONG n) const
{
    return m_L == P + 1 && !m_bRepairMarks && m_fR == 0.0f && m_nExtSum == 0 && n > m_nFirst + 300 &&
           !(m_bLargeBlocks && m_nLargeBlockMode == 1) && !m_bNewestInBlock;
}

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
    if (kPulse)
        nLimit = std::min<LONGLONG>(nLimit, HALF - (((m_j + 1) & (FRAME - 1)) & (HALF - 1)));
    nCount = (int)nLimit;
    if (nCount <= 0)
        return 0;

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
    const BYTE keep = (BYTE)~(m_bitAlarm | m_bitBlock | m_bitPulse);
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
                if (kReTouch)
                    KeepStableQuad(cv, cStable, ni > nReadStart + 100);
                // Candidates come at random (about one index in twenty on
                // music), so they are stored without a branch: the indexes
                // that are none write to a scratch cell.
                const int isCand = (int)(power * analysisThreshold < r * r) & (int)(nCand < HALF);
                const uintptr_t mask = (uintptr_t)0 - (uintptr_t)isCand;
                SHORT* const pSign =
                    (SHORT*)(((uintptr_t)(candSign + nCand) & mask) | ((uintptr_t)&candScratch[0] & ~mask));
                SHORT* const pPos = (SHORT*)(((uintptr_t)(candPos + nCand) & mask) | ((uintptr_t)&candScratch[1] & ~mask));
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
                const float T = SqrtF(var) * ((kPulse && wPulseNow) ? pulseThreshold : threshold);
                if (T * T < errNow * errNow) {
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
            if (hold > 0)
                hold--;
            if (wPulseNow == 0) {
                const float f = err_ * err_ / g;
                errVar = (errVar - f) * forget + f;
                errVarSlow = (errVarSlow - f) * 0.866f + f;
            }
            const BOOL bAdapt = (cycle == 0 || hold > 0) && bAdaptModel;
            if (bAdapt) {
                float x[4];
                QStore(x, xv);
                AR4Gain(gD, gU01, gU02, gU12, gU03, gU13, gU23, x[0], x[1], x[2], x[3], lambda, gb0, gb1, gb2, gb3, gia);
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
            for (; k0 < nChunk; k0++)
                pfVar[k0] = SqrtF(pfVar[k0] + 500.0f);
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
                    const __m128 v = _mm_min_ps(
                        _mm_set1_ps(32767.0f), _mm_max_ps(_mm_set1_ps(-32767.0f), _mm_loadu_ps(pfLev + k1)));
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
            for (int k = 0; k < 4; k++)
                pfXi[k] = pfXi[nChunk + k];
        }
        if (end != END_COUNT || i >= nCount)
            break;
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
    for (int k = 0; k < P; k++)
        m_D[k] = gD[k];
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
    if (nDone > 0)
        m_bModelUpdate = cycle == 0 || hold > 0;
    m_fPrevIn = prevIn;
    m_pl = pl;
    m_fPower = power;
    m_fEnergy = energy;
    QStore(m_u, uv);
    QStore(m_c, cv);
    if (kReTouch)
        QStore(m_cStable, cStable);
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
    if (bWriteFlags)
        m_nDetCounter += nDone;
    if (bOutIn)
        m_ob += nDone;
    if (bFlagsIn)
        m_fb += nDone;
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
        if (bHalfFrameEnd)
            EndHalfFrame();
        return nDone + 1;
    case END_ERROR:
        bError = TRUE;
        return nDone;
    default:
        if (bHalfFrameEnd && nDone > 0)
            EndHalfFrame();
        return nDone;
    }
}

// The builds of the steady state, by instruction set and kind (pulse
// analysis 4, post filter 2, ReTouch analysis 1). The builds for newer
// processors run the same IEEE operations in the same order, so they give
// the same results: three-operand instructions (AVX2) and sixteen more
// registers (AVX-512) only spare moves and spills.
#define ORVA_STEADY_RUNS(isa)                                                                                     \
    {&CRestoreCore::SteadyRun<false, false, false, isa>, &CRestoreCore::SteadyRun<false, false, true, isa>,      \
        &CRestoreCore::SteadyRun<false, true, false, isa>, &CRestoreCore::SteadyRun<false, true, true, isa>,      \
        &CRestoreCore::SteadyRun<true, false, false, isa>, &CRestoreCore::SteadyRun<true, false, true, isa>,      \
        &CRestoreCore::SteadyRun<true, true, false, isa>, &CRestoreCore::SteadyRun<true, true, true, isa>}
#define ORVA_INSTANTIATE_STEADY_RUN(pulse, post, retouch, isa) \
    template int CRestoreCore::SteadyRun<pulse, post, retouch, isa>(LONG, const SHORT*, int, int, int, BOOL&);
#define ORVA_INSTANTIATE_STEADY_RUNS(isa)                \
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
    static const int nIsa =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw")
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

void CRestoreCore::CloseAlarm(LONG n)
{
    const int A = m_L - 2 * (P + 1);
    if (A >= 1) {
        int c = 0;
        for (int k = P + 1; k <= P + A; k++) {
            WORD& f = m_rings->alarm[(m_ai - k) & SMASK];
            c += f & 1;
            f |= 1;
        }
        m_nInterventions++;
        if (c != A) {
            // Observed samples lay between unknown ones: re-run the interval as one gap.
            float vLast = m_fErr + m_fPred;
            RestoreSnapshot();
            for (int k = A + P - 1; k >= 0; k--) {
                m_bUnknown = (m_rings->alarm[(m_ai - k) & SMASK] & 1) != 0;
                if (!m_bUnknown)
                    vLast = m_rings->proc[(m_pi - k) & SMASK] - m_fLevel;
                PredictionError(vLast);
                ShiftRegressor(m_L);
                PredictState(m_L);
                m_L++;
                if (!m_bUnknown)
                    UpdateCovariance(m_L);
                UpdateState(m_L);
            }
        }
        for (int i = m_L - 2; i >= P + 1; i--)
            Emit(i, m_rings->level[(LevelIndex() - i) & RMASK], m_rings->alarm[(m_ai - i) & SMASK], FALSE);
    }
    m_L = P + 1;
}

[[gnu::always_inline]] inline void CRestoreCore::Emit(int i, float level, WORD flags, BOOL bRegular)
{
    const float xi = m_x[i];
    float out = m_fPreEmphasis * m_fPrevOut + level + xi;
    m_fPrevOut = out;
    const float o1 = Clamp32767(out);
    const BOOL bInWindow = m_nOutCounter >= m_nWinLo && m_nOutCounter <= m_nWinHi;
    const int pos = m_ob * m_nStride + m_nOffset;
    if (!m_bPostFilter) {
        if (bInWindow) {
            m_pOut[pos] = (SHORT)o1;
            m_ob++;
        }
    } else {
        const float b = m_fBeta;
        float f = PostFilterSum(m_x + i - 4, m_H, b, xi);
        m_H[0] = m_H[1];
        m_H[1] = m_H[2];
        m_H[2] = m_H[3];
        m_H[3] = xi;
        float pf = f / m_fNorm;
        if (bRegular) {
            float d = std::fabs(pf - xi) / SqrtF(m_fErrVarSlow + 500.0f);
            m_fMeasure = (m_fMeasure - d) * 0.95f + d;
        }
        float out2 = m_fPreEmphasis * m_fPrevOut2 + level + pf;
        m_fPrevOut2 = out2;
        const float o2 = Clamp32767(out2);
        if (bInWindow) {
            m_pOut[pos] = (SHORT)o2;
            if (m_bSecondOutput)
                m_pOut2[pos] = (SHORT)o1;
            m_ob++;
        }
    }
    m_nOutCounter++;
    if (m_bWriteFlags) {
        if (m_nDetCounter >= m_nWinLo && m_nDetCounter <= m_nWinHi) {
            BYTE bits = (BYTE)(((flags & 1) ? m_bitAlarm : 0) | ((flags & 2) ? m_bitPulse : 0));
            BYTE& byte = m_pFlags[m_fb];
            byte = (BYTE)((byte & ~(m_bitAlarm | m_bitBlock | m_bitPulse)) | bits);
            m_fb++;
        }
        m_nDetCounter++;
    }
}

void CRestoreCore::AdaptPostFilter()
{
    m_fNorm = StepPostFilter(m_fMeasure, m_fPfThreshold, m_fPfStepDown, m_fPfStepUp, m_fBeta);
}

// ---------------------------------------------------------------------------
// AR model

[[gnu::always_inline]] inline void CRestoreCore::PredictionError(float v)
{
    m_fPred = m_a[0] * m_x[0] + m_a[1] * m_x[1] + m_a[2] * m_x[2] + m_a[3] * m_x[3];
    m_fErr = v - m_fPred;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateAR4Gain(float p0, float p1, float p2, float p3)
{
    AR4Gain(m_D, m_U01, m_U02, m_U12, m_U03, m_U13, m_U23, p0, p1, p2, p3, m_fLambda, m_b[0], m_b[1], m_b[2], m_b[3],
        m_fInvAlpha);
}

void CRestoreCore::UpdateAR4Coefficients()
{
    for (int i = 0; i < P; i++)
        m_a[i] += m_b[i] * m_fInvAlpha * m_fEps;
}

BOOL CRestoreCore::IsStable(const float* a, int p)
{
    if (p == 4)
        return IsStable4(a);
    float A[11];
    for (int i = 1; i <= p; i++)
        A[i] = -a[i - 1];
    for (int m = p; m >= 1; m--) {
        const float k = A[m];
        if (std::fabs(k) > 0.999f)
            return FALSE;
        float B[11];
        const float inv = 1.0f / (1.0f - k * k);
        for (int i = 1; i < m; i++)
            B[i] = (A[i] - k * A[m - i]) * inv;
        for (int i = 1; i < m; i++)
            A[i] = B[i];
    }
    return TRUE;
}

// A stable model becomes the last stable one; an unstable one goes back to
// it once bRestore (past the start-up).
void CRestoreCore::KeepStable(float* a, float* aStable, BOOL bRestore)
{
    if (IsStable(a, P)) {
        for (int i = 0; i < P; i++)
            aStable[i] = a[i];
    } else if (bRestore) {
        for (int i = 0; i < P; i++)
            a[i] = aStable[i];
    }
}

void CRestoreCore::ReflectionToAR(const float* k, float* A)
{
    // A[1..4]; A[0] unused.
    A[1] = k[0];
    for (int m = 2; m <= 4; m++) {
        float prev[5];
        for (int i = 1; i < m; i++)
            prev[i] = A[i];
        A[m] = k[m - 1];
        for (int i = 1; i < m; i++)
            A[i] = prev[i] + k[m - 1] * prev[m - i];
    }
}

void CRestoreCore::EstimateAR4(const float* r, float* pCoefficients)
{
    float f[100], b[100], k[4];
    for (int i = 0; i < 100; i++)
        f[i] = b[i] = r[i];
    for (int m = 1; m <= 4; m++) {
        float sfb = 0.0f, sff = 0.0f, sbb = 0.0f;
        for (int i = m; i < 100; i++) {
            sfb += f[i] * b[i - 1];
            sff += f[i] * f[i];
            sbb += b[i - 1] * b[i - 1];
        }
        const float q = std::sqrt(sbb * sff);
        const float km = q <= 1e-6f ? 0.0f : -sfb / q;
        k[m - 1] = km;
        if (m < 4) {
            for (int i = 99; i >= m; i--) {
                const float fi = f[i], bi = b[i - 1];
                f[i] = fi + km * bi;
                b[i] = km * fi + bi;
            }
        }
    }
    float A[5];
    ReflectionToAR(k, A);
    for (int i = 0; i < 4; i++)
        pCoefficients[i] = -A[i + 1];
}

// ---------------------------------------------------------------------------
// Outlier test and schedule

[[gnu::always_inline]] inline BOOL CRestoreCore::DetectOutlier()
{
    const float v = m_fErrVar * m_g;
    if (v < 0.0f)
        return FALSE;
    const float T = SqrtF(v) * ((m_bPulseMode && m_wPulse) ? m_fPulseThreshold : m_fThreshold);
    if (T * T < m_fErr * m_fErr)
        m_bOutlier = TRUE;
    return TRUE;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateErrorVariance()
{
    const float f = m_fErr * m_fErr / m_g;
    m_fErrVar = (m_fErrVar - f) * m_fVarForget + f;
    m_fErrVarSlow = (m_fErrVarSlow - f) * 0.866f + f;
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateAlarmCounters()
{
    m_bModelUpdate = FALSE;
    if (m_L > P + 1)
        m_nHold = 10;
    if (m_nCycle == 0)
        m_nCycle = 5;
    if (m_nCycle > 0)
        m_nCycle--;
    if (m_nHold > 0)
        m_nHold--;
    m_bModelUpdate = m_nCycle == 0 || m_nHold > 0;
}

// ---------------------------------------------------------------------------
// State-space interpolator

void CRestoreCore::ResetModel()
{
    std::memset(m_x, 0, sizeof(float) * N);
    std::memset(m_P, 0, sizeof(float) * P * PSLOT);
    for (int i = 0; i < 6; i++)
        m_ext[i] = 0;
    m_nExtSum = 0;
    m_nExtPos = 0;
    m_o = 1;
    m_g = 1.0f;
}

[[gnu::always_inline]] inline void CRestoreCore::ShiftRegressor(int L)
{
    float* __restrict xp = m_xp;
    const float* __restrict x = m_x;
    xp[0] = m_fPred;
    if (L == P + 1) {
        xp[1] = x[0];
        xp[2] = x[1];
        xp[3] = x[2];
        xp[4] = x[3];
        xp[5] = x[4];
    } else {
        // Four at a time, up to N entries of x: the copies past L are never read.
        for (int i = 0; i < L; i += 4)
            std::memcpy(xp + 1 + i, x + i, 4 * sizeof(float));
    }
}

namespace {

// Rows r0 .. r0 + n - 1 of the columns c[0 .. 3] of the covariance: the
// predicted column, sum over j of a[j] * c[j][r], replaces c[3][r].
[[gnu::always_inline]] inline int PredictRowsV(float* const* c, const float* a, int r, int nEnd)
{
    // A scalar operand stands for all lanes.
    const float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    for (; r + 4 <= nEnd; r += 4) {
        v4sf sum = v4sf{} + a0 * Load4(c[0] + r);
        sum = sum + a1 * Load4(c[1] + r);
        sum = sum + a2 * Load4(c[2] + r);
        sum = sum + a3 * Load4(c[3] + r);
        Store4(c[3] + r, sum);
    }
    return r;
}

[[gnu::always_inline]] inline void PredictRows(float* const* c, const float* a, int r0, int n)
{
    int r = PredictRowsV(c, a, r0, r0 + n);
    for (; r < r0 + n; r++) {
        float sum = 0.0f;
        for (int j = 0; j < 4; j++)
            sum += a[j] * c[j][r];
        c[3][r] = sum;
    }
}

// Rows r0 .. r0 + n - 1 of the update by the predicted column h = c[0]: the
// gain pK[r - r0] = h * invG, and c[j] -= k[j] * h.
[[gnu::always_inline]] inline int UpdateRowsV(float* const* c, float* pK, const float* k, float invG, int r0, int nEnd)
{
    int r = r0;
    const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    for (; r + 4 <= nEnd; r += 4) {
        const v4sf h = Load4(c[0] + r);
        Store4(pK + (r - r0), h * invG);
        Store4(c[0] + r, h - k0 * h);
        Store4(c[1] + r, Load4(c[1] + r) - k1 * h);
        Store4(c[2] + r, Load4(c[2] + r) - k2 * h);
        Store4(c[3] + r, Load4(c[3] + r) - k3 * h);
    }
    return r;
}

[[gnu::always_inline]] inline void UpdateRows(float* const* c, float* pK, const float* k, float invG, int r0, int n)
{
    int r = UpdateRowsV(c, pK, k, invG, r0, r0 + n);
    for (; r < r0 + n; r++) {
        const float h = c[0][r];
        pK[r - r0] = h * invG;
        c[0][r] = h - k[0] * h;
        for (int j = 1; j < 4; j++)
            c[j][r] -= k[j] * h;
    }
}

}  // namespace

void CRestoreCore::PredictState(int L)
{
    m_o = (m_o - 1) & SMASK;
    const int base = m_o + 1;  // ring index of old entry 0
    // Row i of the new column 0 is the sum over j of a[j] * P(i, j) in the
    // old indexing, in place: the new column takes the slot of old column 3,
    // read in the same lane before it is replaced. The first P rows hold the
    // upper triangle too, so that they need no other road. The ring of rows
    // may wrap once.
    float* const c[P] = {&Pr(0, base), &Pr(0, base + 1), &Pr(0, base + 2), &Pr(0, base + 3)};
    const int r0 = base & SMASK;
    const int n1 = std::min(L, N - r0);
    if (L <= N - 4) {
        // Whole vectors: the rows past the state's end, or past the ring's
        // end into the columns' spill, are never read. The ring's start is
        // far enough from its rows.
        PredictRowsV(c, m_a, r0, r0 + ((n1 + 3) & ~3));
        PredictRowsV(c, m_a, 0, (L - n1 + 3) & ~3);
    } else {
        PredictRows(c, m_a, r0, n1);
        PredictRows(c, m_a, 0, L - n1);
    }
    float t[P];
    for (int k = 0; k < P; k++)
        t[k] = Pr(base + k, m_o);
    float v = 0.0f;
    for (int j = 0; j < P; j++)
        v += m_a[j] * t[j];
    Pr(m_o, m_o) = v + 1.0f;
    for (int j = 1; j < P; j++)
        Pr(m_o, m_o + j) = t[j - 1];
    m_g = v + 1.0f + m_fR;
}

// P -= K h' over the first P columns, where h is column 0 and K = h / g; the
// other columns are never read. The first P rows' upper triangle mirrors
// the lower one: entry (i, j) takes K[min(i, j)] * h[max(i, j)].
void CRestoreCore::UpdateCovariance(int L)
{
    const float invG = 1.0f / m_g;
    const int o = m_o;
    float* const c[P] = {&Pr(0, o), &Pr(0, o + 1), &Pr(0, o + 2), &Pr(0, o + 3)};
    int rows[P];
    float h[P], k[P];
    for (int i = 0; i < P; i++) {
        rows[i] = (o + i) & SMASK;
        h[i] = c[0][rows[i]];
        k[i] = h[i] * invG;
        m_K[i] = k[i];
    }
#pragma GCC unroll 4
    for (int i = 0; i < P; i++) {
#pragma GCC unroll 4
        for (int j = 0; j < P; j++)
            c[j][rows[i]] -= k[std::min(i, j)] * h[std::max(i, j)];
    }
    const int r0 = (o + P) & SMASK, n = L - P;
    const int n1 = std::min(n, N - r0);
    UpdateRows(c, m_K + P, m_K, invG, r0, n1);
    UpdateRows(c, m_K + P + n1, m_K, invG, 0, n - n1);
}

[[gnu::always_inline]] inline void CRestoreCore::UpdateState(int L)
{
    float* __restrict x = m_x;
    const float* __restrict xp = m_xp;
    if (!m_bUnknown) {
        const float* __restrict K = m_K;
        const float e = m_fErr;
        if (L == P + 1) {
            x[0] = xp[0] + K[0] * e;
            x[1] = xp[1] + K[1] * e;
            x[2] = xp[2] + K[2] * e;
            x[3] = xp[3] + K[3] * e;
            x[4] = xp[4] + K[4] * e;
        } else {
            int i = 0;
#if ORVA_RESTORE_SSE
            const __m128 ev = _mm_set1_ps(e);
            for (; i + 4 <= L; i += 4)
                _mm_storeu_ps(x + i, _mm_add_ps(_mm_loadu_ps(xp + i), _mm_mul_ps(_mm_loadu_ps(K + i), ev)));
#endif
            for (; i < L; i++)
                x[i] = xp[i] + K[i] * e;
        }
        m_fEps = x[0] - xp[0];
    } else {
        // Four at a time, up to N entries: the copies past L are never read.
        for (int i = 0; i < L; i += 4)
            std::memcpy(x + i, xp + i, 4 * sizeof(float));
        m_fEps = 0.0f;
    }
}

// The state and the covariance at the first index of an alarm (P + 2 rows).
void CRestoreCore::SaveSnapshot()
{
    for (int i = 0; i < P + 2; i++) {
        m_xpSave[i] = m_xp[i];
        for (int j = 0; j < P; j++)
            m_Psave[i * P + j] = Pr(m_o + i, m_o + j);
    }
}

void CRestoreCore::RestoreSnapshot()
{
    m_L = P + 2;
    m_o = 0;
    for (int i = 0; i < m_L; i++) {
        m_xp[i] = m_xpSave[i];
        for (int j = 0; j < P; j++)
            Pr(i, j) = m_Psave[i * P + j];
    }
    m_bUnknown = TRUE;
    UpdateState(m_L);
}

// ---------------------------------------------------------------------------
// Pulse analysis

[[gnu::always_inline]] inline void CRestoreCore::AnalyzeSample(float y, LONG n)
{
    m_j = (m_j + 1) & (FRAME - 1);
    m_pl = (m_pl - y) * 0.95f + y;
    const float r = (y - m_pl) - (m_c[0] * m_u[0] + m_c[1] * m_u[1] + m_c[2] * m_u[2] + m_c[3] * m_u[3]);
    if (m_bLargeBlocks && m_nLargeBlockMode == 1) {
        m_r1 = (m_r1 + 1) & RMASK;
        if (m_bNewestInBlock) {
            m_res1[m_r1] = 0.0f;
            m_sig1[m_r1] = 0.0f;
            m_u[0] = 0.0f;
        } else {
            m_res1[m_r1] = r;
            m_sig1[m_r1] = y - m_pl;
        }
        for (int k = 0; k < 4; k++)
            m_coef1[k * RING + m_r1] = m_c[k];
    }
    if (!m_bNewestInBlock) {
        m_fPower = 0.95f * m_fPower + 0.05f * r * r;
        m_fEnergy = m_u[0] * m_u[0] + m_fLambda * m_fEnergy;
        if (m_fEnergy > 1000.0f) {
            const float step = r / m_fEnergy;
            for (int i = 0; i < 4; i++)
                m_c[i] += step * m_u[i];
        }
        if (m_bReTouch)
            KeepStable(m_c, m_cStable, n > m_nReadStart + 100);
        if (m_fPower * m_fPulseAnalysisThreshold < r * r) {
            const int h = m_j < HALF ? 0 : 1;
            if (m_nCand[h] < HALF) {
                m_candSign[h][m_nCand[h]] = (SHORT)(r > 0.0f ? 1 : -1);
                m_candPos[h][m_nCand[h]] = (SHORT)m_j;
                m_nCand[h]++;
            }
        }
    }
    m_u[3] = m_u[2];
    m_u[2] = m_u[1];
    m_u[1] = m_u[0];
    m_u[0] = y - m_pl;

    if (m_j == HALF - 1 || m_j == FRAME - 1)
        EndHalfFrame();
}

// Pairs the candidates of the last frame and merges the pulse flags into the
// ring: OR for the older half of the frame, store for the newer half.
void CRestoreCore::EndHalfFrame()
{
    BuildPeriodHistogram();
    // The frame's two halves are contiguous in the flags; the ring may wrap
    // once inside each.
    const int a = (m_li - FRAME + 1) & RMASK, b = (m_j + 1) & (FRAME - 1);
    if (!m_bFrameFlagged) {
        // No flag: the older half keeps its flags, the newer one is cleared.
        const int a0 = (a + HALF) & RMASK;
        const int n1 = std::min<int>(HALF, RING - a0);
        std::memset(m_rings->pulse + a0, 0, sizeof(WORD) * n1);
        std::memset(m_rings->pulse, 0, sizeof(WORD) * (HALF - n1));
        return;
    }
    for (int half = 0; half < 2; half++) {
        const int a0 = (a + half * HALF) & RMASK;
        const WORD* src = m_frameFlags + ((b + half * HALF) & (FRAME - 1));
        const int n1 = std::min<int>(HALF, RING - a0);
        if (half == 0) {
            OrWords(m_rings->pulse + a0, src, n1);
            OrWords(m_rings->pulse, src + n1, HALF - n1);
        } else {
            std::memcpy(m_rings->pulse + a0, src, sizeof(WORD) * n1);
            std::memcpy(m_rings->pulse, src + n1, sizeof(WORD) * (HALF - n1));
        }
    }
}

void CRestoreCore::AnalyzeBlock(int nCount)
{
    for (int i = 0; i < nCount; i++) {
        const float y = m_rings->look[i];
        m_j = (m_j + 1) & (FRAME - 1);
        m_pl = 0.05f * y + 0.95f * m_pl;
        const float r = (y - m_pl) - (m_c[0] * m_u[0] + m_c[1] * m_u[1] + m_c[2] * m_u[2] + m_c[3] * m_u[3]);
        if (m_bLargeBlocks && m_nLargeBlockMode == 1) {
            m_res1[i] = r;
            m_sig1[i] = m_u[0];
            for (int k = 0; k < 4; k++)
                m_coef1[k * RING + i] = m_c[k];
        }
        m_fPower = 0.05f * r * r + 0.95f * m_fPower;
        m_fEnergy = m_fLambda * m_fEnergy + m_u[0] * m_u[0] + m_u[1] * m_u[1] + m_u[2] * m_u[2] + m_u[3] * m_u[3];
        float w[4];
        for (int a = 0; a < 4; a++)
            w[a] = m_Q[a * 4] * m_u[0] + m_Q[a * 4 + 1] * m_u[1] + m_Q[a * 4 + 2] * m_u[2] + m_Q[a * 4 + 3] * m_u[3];
        const float alpha = m_u[0] * w[0] + m_u[1] * w[1] + m_u[2] * w[2] + m_u[3] * w[3] + m_fLambda;
        float k[4];
        for (int a = 0; a < 4; a++)
            k[a] = w[a] / alpha;
        for (int a = 0; a < 4; a++)
            for (int b = 0; b < 4; b++)
                m_Q[a * 4 + b] = (m_Q[a * 4 + b] - k[a] * w[b]) / m_fLambda;
        for (int a = 0; a < 4; a++)
            m_c[a] += k[a] * r;
        KeepStable(m_c, m_cStable, i > m_nReadStart + 100);
        m_u[3] = m_u[2];
        m_u[2] = m_u[1];
        m_u[1] = m_u[0];
        m_u[0] = y - m_pl;
        if (m_j == HALF - 1 || m_j == FRAME - 1)
            BuildPeriodHistogram();
    }
}

namespace {

// hist[48 .. 303]: the sum over candidates of sign times the time line from
// the candidate's time on. The line's bytes are summed in byte lanes for up
// to 127 candidates at a time, which cannot overflow, and then widened into
// the sums. Returns whether a sum in MIN_PERIOD .. MAX_PERIOD reaches
// MIN_PULSES.
// The AVX-512 build sums in 32-byte vectors too: GCC keeps 64-byte ones in
// memory there.
typedef SHORT Shorts8 __attribute__((vector_size(16)));
typedef SHORT Shorts16 __attribute__((vector_size(32)));
typedef signed char Bytes8 __attribute__((vector_size(8)));
typedef signed char Bytes16 __attribute__((vector_size(16)));
typedef signed char Bytes32 __attribute__((vector_size(32)));

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Bytes: the vector of the line; Shorts and HalfBytes: the sums' vector and
// the bytes that widen into it.
template <int kIsa, typename Bytes, typename Shorts, typename HalfBytes>
bool AccumulatePairs(
    const signed char* line, const SHORT* tPos, int nPos, const SHORT* tNeg, int nNeg, SHORT* hist)
{
    enum {
        LANES = sizeof(Bytes),
        NV = 256 / LANES < 8 ? 256 / LANES : 8,  // vectors of a block
        BLOCK = NV * LANES,
        WIDE = sizeof(Shorts) / sizeof(SHORT),
        CHUNK = 127
    };
    static_assert(256 % BLOCK == 0 && sizeof(HalfBytes) == WIDE, "whole blocks");
    static_assert(NV == 4 || NV == 8, "four or eight vectors");
    auto load = [](const signed char* p) {
        Bytes x;
        std::memcpy(&x, p, sizeof(x));
        return x;
    };
    for (int d0 = 48; d0 < 48 + 256; d0 += BLOCK) {
        Shorts sums[BLOCK / WIDE] = {};
        int iPos = 0, iNeg = 0;
        do {
            // The block's byte sums in registers.
            Bytes a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
            const int iPosEnd = std::min<int>(nPos, iPos + CHUNK);
            const int iNegEnd = std::min<int>(nNeg, iNeg + CHUNK - (iPosEnd - iPos));
            for (; iPos < iPosEnd; iPos++) {
                const signed char* p = line + tPos[iPos] + d0;
                a0 += load(p);
                a1 += load(p + LANES);
                a2 += load(p + 2 * LANES);
                a3 += load(p + 3 * LANES);
                if constexpr (NV == 8) {
                    a4 += load(p + 4 * LANES);
                    a5 += load(p + 5 * LANES);
                    a6 += load(p + 6 * LANES);
                    a7 += load(p + 7 * LANES);
                }
            }
            for (; iNeg < iNegEnd; iNeg++) {
                const signed char* p = line + tNeg[iNeg] + d0;
                a0 -= load(p);
                a1 -= load(p + LANES);
                a2 -= load(p + 2 * LANES);
                a3 -= load(p + 3 * LANES);
                if constexpr (NV == 8) {
                    a4 -= load(p + 4 * LANES);
                    a5 -= load(p + 5 * LANES);
                    a6 -= load(p + 6 * LANES);
                    a7 -= load(p + 7 * LANES);
                }
            }
            signed char bytes[8 * LANES];
            const Bytes acc[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
            std::memcpy(bytes, acc, sizeof(acc));
#pragma GCC unroll 16
            for (int k = 0; k < BLOCK / WIDE; k++) {
                HalfBytes h;
                std::memcpy(&h, bytes + WIDE * k, sizeof(h));
                sums[k] += __builtin_convertvector(h, Shorts);
            }
        } while (iPos < nPos || iNeg < nNeg);
        std::memcpy(hist + d0, sums, sizeof(sums));
    }
    hist[48] = hist[49] = hist[301] = hist[302] = hist[303] = 0;
    Shorts any = {};
    for (int d0 = 48; d0 < 48 + 256; d0 += WIDE) {
        Shorts x;
        std::memcpy(&x, hist + d0, sizeof(x));
        any |= x >= (SHORT)CRestoreCore::MIN_PULSES;
    }
    for (int k = 0; k < WIDE; k++)
        if (any[k])
            return true;
    return false;
}
#pragma GCC diagnostic pop

template bool AccumulatePairs<CRestoreCore::ISA_GENERIC, Bytes16, Shorts8, Bytes8>(
    const signed char*, const SHORT*, int, const SHORT*, int, SHORT*);
#if ORVA_RESTORE_ISA_BUILDS
#pragma GCC push_options
#pragma GCC target("avx2")
template bool AccumulatePairs<CRestoreCore::ISA_AVX2, Bytes32, Shorts16, Bytes16>(
    const signed char*, const SHORT*, int, const SHORT*, int, SHORT*);
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw")
template bool AccumulatePairs<CRestoreCore::ISA_AVX512, Bytes32, Shorts16, Bytes16>(
    const signed char*, const SHORT*, int, const SHORT*, int, SHORT*);
#pragma GCC pop_options
#endif

}  // namespace

void CRestoreCore::BuildPeriodHistogram()
{
    // The frame's candidates in time order: the older half's list, then the
    // newer one's; t is the time from the frame's first sample.
    const int first = m_j == HALF - 1 ? 1 : 0;
    const int fs = (m_j + 1) & (FRAME - 1);
    signed char* const line = m_line;
    SHORT* const time = m_mergedTime;
    SHORT* const sign = m_mergedSign;
    // In locals: the byte stores into the line may alias any member.
    SHORT* const timePos = m_timePos;
    SHORT* const timeNeg = m_timeNeg;
    int nMerged = 0, nPos = 0, nNeg = 0;
    for (int h : {first, 1 - first}) {
        const SHORT* const candPos = m_candPos[h];
        const SHORT* const candSign = m_candSign[h];
        const int nCand = m_nCand[h];
        for (int i = 0; i < nCand; i++) {
            const SHORT t = (SHORT)((candPos[i] - fs) & (FRAME - 1));
            const SHORT si = candSign[i];
            time[nMerged] = t;
            sign[nMerged] = si;
            line[t] = (signed char)si;
            // Signs are random: both lists take the time, one keeps it.
            timePos[nPos] = t;
            timeNeg[nNeg] = t;
            nPos += si > 0;
            nNeg += si <= 0;
            nMerged++;
        }
    }
    m_nCand[first] = 0;
    if (m_bFrameFlagged) {
        std::memset(m_frameFlags, 0, sizeof(WORD) * FRAME);
        m_bFrameFlagged = FALSE;
    }
    // Every pair of candidates MIN_PERIOD to MAX_PERIOD apart counts +1 at its
    // distance for equal signs and -1 for opposite ones: the product of their
    // signs. The line holds each candidate's sign at its time and zero
    // elsewhere, so hist[d] is the sum over candidates of sign times the line
    // d later.
    SHORT* const hist = m_hist;
    bool bAny;
    switch (Isa()) {
#if ORVA_RESTORE_ISA_BUILDS
    case ISA_AVX512:
        bAny = AccumulatePairs<ISA_AVX512, Bytes32, Shorts16, Bytes16>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
        break;
    case ISA_AVX2:
        bAny = AccumulatePairs<ISA_AVX2, Bytes32, Shorts16, Bytes16>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
        break;
#endif
    default:
        bAny = AccumulatePairs<ISA_GENERIC, Bytes16, Shorts8, Bytes8>(line, m_timePos, nPos, m_timeNeg, nNeg, hist);
        break;
    }
    // A distance with MIN_PULSES or more flags both candidates of its first
    // MAX_PAIRS equal-sign pairs, by the earlier one's time: a candidate has
    // at most one partner at a distance.
    // Pairs are few and fall at random: each candidate's time is written to
    // the list of pairs, which keeps it if its partner is there.
    auto flagPairs = [&](int d) {
        SHORT pairs[FRAME + 1];
        int nPairs = 0;
        for (int i = 0; i < nMerged; i++) {
            const int t = time[i];
            pairs[nPairs] = (SHORT)t;
            nPairs += line[t + d] == sign[i];
        }
        nPairs = std::min<int>(nPairs, MAX_PAIRS);
        for (int k = 0; k < nPairs; k++) {
            const int t = pairs[k];
            m_frameFlags[(fs + t) & (FRAME - 1)] = 1;
            m_frameFlags[(fs + t + d) & (FRAME - 1)] = 1;
        }
        if (nPairs > 0)
            m_bFrameFlagged = TRUE;
    };
    // The sums outside MIN_PERIOD .. MAX_PERIOD are zero.
#if ORVA_RESTORE_SSE
    const __m128i minus = _mm_set1_epi16(MIN_PULSES - 1);
    for (int d0 = 48; bAny && d0 < 48 + 256; d0 += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hist + d0));
        unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpgt_epi16(v, minus)) & 0x5555u;
        for (; mask != 0; mask &= mask - 1)
            flagPairs(d0 + __builtin_ctz(mask) / 2);
    }
#else
    for (int d = MIN_PERIOD; bAny && d <= MAX_PERIOD; d++) {
        if (hist[d] >= MIN_PULSES)
            flagPairs(d);
    }
#endif
    for (int i = 0; i < nMerged; i++)
        line[time[i]] = 0;
}

// ---------------------------------------------------------------------------
// Large blocks

void CRestoreCore::TrackLargeBlock(LONG n, BYTE mark)
{
    m_bNewestInBlock = (m_detRing[m_di] & m_bitBlock) != 0;
    if ((mark & m_bitBlock) && !m_bTracking && !m_bBlockSeen) {
        const int cur = (m_di + 1) & RMASK;
        int u = 1;
        int k = 1;
        while (k < RING && (m_detRing[(cur + k) & RMASK] & m_bitBlock)) {
            u++;
            k++;
        }
        if (u > BLOCK_TAIL + 5) {
            m_nBlockStart = n;
            m_nBlockEnd = n + u - 1;
            m_nTrackEnd = m_nBlockEnd - BLOCK_TAIL;
            m_nGuardEnd = m_nBlockEnd + BLOCK_GUARD;
            m_bTracking = m_bInBlock = m_bBlockSeen = TRUE;
            m_nNextDist = 0;
            for (; k < RING; k++) {
                if (m_detRing[(cur + k) & RMASK] & m_bitBlock) {
                    m_nNextDist = k - u + 1;
                    break;
                }
            }
        }
    }
    if (m_bTracking && n > m_nTrackEnd)
        m_bTracking = FALSE;
    if (m_bInBlock && n > m_nBlockEnd)
        m_bInBlock = FALSE;
    if (m_bBlockSeen && n > m_nGuardEnd)
        m_bBlockSeen = FALSE;
}

int CRestoreCore::ChooseLag(const float* pSums, int nLags)
{
    float prev = 0.0f, best = 0.0f;
    int nBest = 0;
    BOOL bCandidate = FALSE;
    for (int tau = 1; tau <= nLags; tau++) {
        const float q = pSums[tau];
        if (tau > 1 && q < prev) {
            if (!bCandidate || q < best) {
                best = q;
                nBest = tau;
            }
            bCandidate = TRUE;
        } else if (!bCandidate) {
            best = q;
            nBest = 0;
        }
        prev = q;
    }
    return nBest;
}

void CRestoreCore::RepairLargeBlock(LONG n, float& s, WORD& pulse)
{
    if (!m_bTracking && !m_bInBlock)
        return;
    const BOOL bAfter = m_nLargeBlockMode == 1;
    if (n == m_nBlockStart) {
        int nLags = MAX_LAG;
        int w2;
        const float* ring;
        if (!bAfter) {
            ring = m_sig0;
            w2 = m_r0 - (LAG_WINDOW - 1);
        } else {
            // The windows after the block must stay inside the look-ahead.
            ring = m_sig1;
            const int u = (int)(m_nBlockEnd + 1 - n);
            w2 = m_li + 1 + u;
            const int reach = LOOKAHEAD - (LAG_WINDOW - 1) - u;
            if (nLags > reach)
                nLags = reach;
        }
        if (nLags < 0)
            nLags = 0;
        for (int tau = 1; tau <= nLags; tau++) {
            const int w1 = bAfter ? w2 + tau : w2 - tau;
            float sum = 0.0f;
            for (int q = 0; q < LAG_WINDOW; q++) {
                const float d = ring[(w1 + q) & RMASK] - ring[(w2 + q) & RMASK];
                sum += d * d;
            }
            m_lagSums[tau] = sum;
        }
        const int T = ChooseLag(m_lagSums, nLags);
        const LONG len = m_nBlockEnd - m_nBlockStart;
        LONG D = T ? (len / T + 1) * T : len;
        m_nShift = bAfter ? D : -D;
        m_nLastPeriod = T;
        m_nLastShift = m_nShift;
        for (int i = 0; i < 4; i++)
            m_m[i] = m_x[i];
    }
    float r;
    float a[4];
    WORD pf;
    if (!bAfter) {
        const int pos = (int)((m_r0 + 1 + m_nShift) & RMASK);
        r = m_res0[pos];
        for (int k = 0; k < 4; k++)
            a[k] = m_coef0[k * RING + pos];
        pf = m_pulse0[pos];
    } else {
        const int pos = (int)((m_li + 1 + m_nShift) & RMASK);
        r = m_res1[pos];
        for (int k = 0; k < 4; k++)
            a[k] = m_coef1[k * RING + pos];
        pf = m_rings->pulse[(m_li + 1 + m_nShift) & RMASK];
    }
    const float level = m_fLevel;
    const float v = r + a[0] * m_m[0] + a[1] * m_m[1] + a[2] * m_m[2] + a[3] * m_m[3] + level;
    m_m[3] = m_m[2];
    m_m[2] = m_m[1];
    m_m[1] = m_m[0];
    m_m[0] = v - level;
    s = v;
    pulse = pf;
}

void CRestoreCore::StoreBlockResidual(float v)
{
    const float res = v - (m_a[0] * m_h[0] + m_a[1] * m_h[1] + m_a[2] * m_h[2] + m_a[3] * m_h[3]);
    m_r0 = (m_r0 + 1) & RMASK;
    m_res0[m_r0] = res;
    m_sig0[m_r0] = v;
    m_pulse0[m_r0] = m_wPulse;
    for (int k = 0; k < 4; k++)
        m_coef0[k * RING + m_r0] = m_a[k];
    m_h[3] = m_h[2];
    m_h[2] = m_h[1];
    m_h[1] = m_h[0];
    m_h[0] = v;
}

void CRestoreCore::InterpolateBlockLevel(LONG n)
{
    if (n == m_nBlockStart) {
        m_fStartLevel = m_fLevel;
        if (m_nNextDist >= 1 && m_nNextDist <= 100) {
            m_fEndLevel = m_fLevel;
        } else {
            float sum = 0.0f;
            const LONG first = m_nBlockEnd - n;
            for (int q = 0; q < 100; q++) {
                LONG off = first + q;
                if (off > LOOKAHEAD)
                    off = LOOKAHEAD;
                sum += m_rings->look[(m_li + 1 + off) & RMASK];
            }
            m_fEndLevel = sum * 0.01f;
        }
    }
    m_fLevel = m_fStartLevel +
               (m_fEndLevel - m_fStartLevel) * (float)(n - m_nBlockStart) / (float)(m_nBlockEnd - m_nBlockStart);
}
