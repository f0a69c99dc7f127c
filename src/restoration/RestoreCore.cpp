// CRestoreCore: work buffers, the start of a run, the per-sample loop and the
// runs of indexes that hand steady stretches to the steady loop.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

#include <cstdlib>

namespace {

// Carves aligned arrays out of one block; with a null base it only measures.
class CCarver {
 public:
  explicit CCarver(char* pBase) : m_pBase(pBase) {}
  template <typename T>
  T* Take(size_t nCount)
  {
    // Rounds the offset up to a multiple of 16 before each array: with 20 bytes used, the next
    // array starts at 32.
    m_nUsed = (m_nUsed + 15) & ~size_t(15);
    // A null base still advances m_nUsed, so a measuring pass and a carving pass that make the
    // same calls arrive at the same offsets.
    T* p = m_pBase ? reinterpret_cast<T*>(m_pBase + m_nUsed) : nullptr;
    m_nUsed += nCount * sizeof(T);
    return p;
  }
  size_t Used() const { return m_nUsed; }

 private:
  char* m_pBase;
  size_t m_nUsed = 0;
};

}  // namespace

CRestoreCore::CRestoreCore()
{
  m_nIsa = SupportedIsa();
}

CRestoreCore::~CRestoreCore()
{
  Free();
}

BOOL CRestoreCore::Allocate()
{
  // A second call keeps the existing block and does not clear it; Start zeroes the rings and
  // matrices of a run.
  if (m_pMemory) return TRUE;
  // A budget of 0 fails at once, a positive one is used up by one per allocation, and a negative
  // one passes both tests and sets no limit.
  if (m_nAllocBudget == 0) return FALSE;
  if (m_nAllocBudget > 0) m_nAllocBudget--;
  // Pass 0 carves from a null base just to learn the size, then allocates; pass 1 repeats the same
  // calls on the real block. An array added to this list is therefore sized and placed without a
  // separate total to maintain.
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
    m_runBuf = c.Take<float>(CRunInterpolator::MAX_COUNT);
    m_runFill.SetWork(c.Take<double>(CRunInterpolator::WorkDoubles()));
    if (pass == 0) {
      m_pMemory = std::calloc(1, c.Used() + 16);
      // The measuring pass has left the carved pointers null, and m_pMemory stays null too, so
      // Free does no harm and a later call can try again.
      if (!m_pMemory) return FALSE;
    }
  }
  return TRUE;
}

void CRestoreCore::Free()
{
  std::free(m_pMemory);
  // Clearing the pointer makes a repeated Free harmless and lets Allocate build a new block, which
  // must happen before the arrays are used again.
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
  // Index i * 5 gives elements 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix stored row by row.
  for (int i = 0; i < 4; i++) m_Q[i * 5] = 1000.0f;
  // P + 1 means that no alarm is open; StepBack counts up from here while one lasts.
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
  if (nRead > LOOKAHEAD) nRead = LOOKAHEAD;
  for (int i = 0; i < nRead; i++) {
    float x = pRing[i];
    m_rings->look[i] = x - m_fPreEmphasis * m_fPrevIn;
    // Holds the raw sample, not the filtered one, so the first StepFront continues the
    // pre-emphasis without a break. With a factor of 0.5, inputs 10 and 12 give 10 and 7.
    m_fPrevIn = x;
  }

  // With fewer than 100 samples the start coefficients stay zero. A frozen model keeps its m_a and
  // m_aStable from before, while m_c and m_cStable are reset in either case.
  float start[P] = {};
  if (nRead >= 100) EstimateAR4(m_rings->look, start);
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

  // The marks must cover the full LOOKAHEAD even when fewer samples were read. m_di ends on the
  // newest entry, so the first StepFront appends behind it.
  if (pMarks) {
    for (int i = 0; i < LOOKAHEAD; i++) m_detRing[i] = pMarks[i];
    m_di = LOOKAHEAD - 1;
  }

  m_j = FRAME - 1;
  m_r1 = 0;
  if (m_bPulseMode && nRead == LOOKAHEAD) AnalyzeBlock(LOOKAHEAD);
  m_r1 = LOOKAHEAD - 1;

  m_li = LOOKAHEAD - 1;
  for (int i = 0; i < P; i++) m_D[i] = 1000.0f;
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
  m_nBoundedFills = 0;
  m_nLongAlarms = 0;
  m_nKeptAlarms = 0;
  m_nRunFills = 0;
  m_bLongAlarm = FALSE;
  m_bRunAlarm = FALSE;
  m_nRunStart = 0;
  // An end before the start makes the run empty, so no index from 0 up is taken as part of one.
  m_nRunEnd = -1;
  m_nRunSeen = -1;
  m_wPulse = 0;
  m_curMark = 0;
}

// ---------------------------------------------------------------------------
// Per-sample loop

BOOL CRestoreCore::Step(LONG n, float x, BYTE mark)
{
  float s;
  // A numerical error in DetectOutlier skips StepBack. The rings have already advanced by then, so
  // the same index cannot simply be stepped again.
  if (!StepFront(n, x, mark, s)) return FALSE;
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
    // The slot after the newest is the oldest one in the ring, so marks arrive far ahead of the
    // sample they are applied to.
    m_curMark = (BYTE)m_detRing[(m_di + 1) & RMASK];
    if (bBlocks) TrackLargeBlock(n, m_curMark);
  }

  m_li = (m_li + 1) & RMASK;
  m_rings->look[m_li] = y;
  if (m_bPulseMode) AnalyzeSample(y, n);
  if (bBlocks && m_bTracking && n == m_nBlockStart) PlanLargeBlock(n);
  if (m_bRepairMarks && (m_curMark & m_bitAlarm) && n > m_nRunSeen && n > F + WARM_UP &&
      (!bBlocks || (!m_bTracking && !m_bInBlock)))
    PlanMarkedRun(n);

  // The input just stored is look-ahead; the sample restored now is the oldest in the ring. In a
  // ring of 8 with the newest in slot 3, it is slot 4, seven inputs back.
  const int cur = (m_li + 1) & RMASK;
  s = m_rings->look[cur];
  m_wPulse = m_bPulseMode ? m_rings->pulse[cur] : 0;
  if (bBlocks) RepairLargeBlock(n, s, m_wPulse);

  m_pi = (m_pi + 1) & SMASK;
  m_rings->proc[m_pi] = s;
  m_rings->past[cur] = s;
  float v = s - m_fLevel;
  // The level is kept per index because Emit runs P indexes later and needs the level that
  // belonged to its sample.
  m_rings->level[LevelIndex()] = m_fLevel;

  PredictionError(v);
  ShiftRegressor(m_L);
  const BOOL bZeroR = m_fR == 0.0f;
  // With m_fR at zero, the prediction is needed only for the first twenty indexes, F to F + 19, or
  // while one of the last six samples was unknown.
  if (n <= F + 19 || (bZeroR ? m_nExtSum != 0 : m_bModelUpdate)) PredictState(m_L);

  m_bOutlier = FALSE;
  if (!m_bDetectionOff || (bBlocks && m_bTracking)) {
    if (!DetectOutlier()) return FALSE;
  }
  if (bBlocks && m_nLargeBlockMode == 0) StoreBlockResidual(v);
  return TRUE;
}

// Alarm control, model and interpolator updates and the emission of index n.
void CRestoreCore::StepBack(LONG n, float s)
{
  const LONG F = m_nFirst;
  const BOOL bBlocks = m_bReTouch && m_bRepairMarks && m_bLargeBlocks;
  const BOOL bZeroR = m_fR == 0.0f;

  m_bUnknown = FALSE;
  // During the warm-up no sample counts as unknown, whatever the detector or the marks say.
  if (n > F + WARM_UP) {
    m_bUnknown = m_bOutlier;
    if (bBlocks) {
      if (!m_bTracking && (m_bInBlock || (m_curMark & m_bitAlarm))) m_bUnknown = TRUE;
    } else if (m_bRepairMarks && (m_curMark & m_bitAlarm)) {
      m_bUnknown = TRUE;
    }
    // A run filled whole passes as observed.
    if (n <= m_nRunEnd) m_bUnknown = FALSE;
  }

  // The first unknown sample opens the alarm at P + 2; from then on the count grows at every
  // index, known or not.
  if (m_bUnknown || m_L > P + 1) m_L++;
  // Past the full length, samples are taken as observed, which lets the alarm gather the clean
  // stretch it needs to close. The test for exactly one above counts each long alarm once.
  if (m_L > FullAlarmState()) {
    if (m_L == FullAlarmState() + 1) {
      m_nLongAlarms++;
      m_bLongAlarm = TRUE;
    }
    m_bUnknown = FALSE;
  }
  if (bZeroR) {
    // Running sum over a six-slot ring: the outgoing flag is subtracted before the new one is
    // added. An unknown sample at index 100 keeps the sum above zero until index 106 overwrites
    // its slot.
    m_nExtSum -= m_ext[m_nExtPos];
    m_ext[m_nExtPos] = (WORD)(m_bUnknown ? 1 : 0);
    m_nExtSum += m_ext[m_nExtPos];
    m_nExtPos = m_nExtPos == 5 ? 0 : m_nExtPos + 1;
  }
  if (m_L == P + 2) SaveSnapshot();
  if (n > F + WARM_UP) UpdateAlarmCounters();
  // Unknown samples and pulses are left out so that disturbances do not inflate the error
  // variance.
  if (!m_bUnknown && m_wPulse == 0) UpdateErrorVariance();

  const BOOL bAdapt = m_L == P + 1 && m_bModelUpdate && !m_bFreezeModel;
  if (bAdapt) UpdateAR4Gain(m_x[0], m_x[1], m_x[2], m_x[3]);
  if (!m_bUnknown && (n < F + 19 || (bZeroR ? m_nExtSum != 0 : m_bModelUpdate))) UpdateCovariance(m_L);
  UpdateState(m_L);
  if (bBlocks && (m_bTracking || m_bInBlock)) InterpolateBlockLevel(n);
  // The level follows the signal only while no alarm is open, so damaged samples do not pull it.
  // With m_fLambda at 0.9, a level of 100 and a sample of 110 give 101; at 1.0, its value after
  // Start, the level stands still.
  if (m_L == P + 1) {
    if (!bBlocks || (!m_bTracking && !m_bInBlock)) m_fLevel = m_fLambda * m_fLevel + (1.0f - m_fLambda) * s;
  }
  if (bAdapt) {
    UpdateAR4Coefficients();
    KeepStable(m_a, m_aStable, n > m_nFirst + 100);
  }

  if (m_L == FullAlarmState() && !m_bRepairMarks && n > m_nRunEnd) PlanBurst(n);

  WORD flags = (WORD)(m_bUnknown ? ALARM_UNKNOWN : 0);
  if (n >= m_nRunStart && n <= m_nRunEnd) flags |= ALARM_RUN;
  if (m_bPulseMode && !m_bRepairMarks && m_wPulse) flags |= ALARM_PULSE;
  m_ai = (m_ai + 1) & SMASK;
  m_rings->alarm[m_ai] = flags;

  // An alarm closes after P + 1 known samples in a row, or at m_L == N - 2 regardless of the
  // flags. A single unknown sample at index n thus closes at n + P + 1, when m_L is 2P + 3.
  if (m_L > P + 1) {
    WORD any = 0;
    for (int k = 0; k <= P; k++) any |= m_rings->alarm[(m_ai - k) & SMASK];
    if (!(any & ALARM_UNKNOWN) || m_L == N - 2) CloseAlarm(n);
  }

  // Tested again after CloseAlarm may have ended the alarm. Output lags by P indexes, so level and
  // flags are fetched P entries back and nothing is emitted before F + P. The last index of the
  // loop emits even with an alarm open.
  if (m_L == P + 1 || n + 1 == m_nLoopEnd) {
    if (n >= F + P)
      Emit(P, m_rings->level[(LevelIndex() - P) & RMASK], m_rings->alarm[(m_ai - P) & SMASK], TRUE);
  }
  if (m_L == P + 1 && m_bPostFilter) AdaptPostFilter();
}

// ---------------------------------------------------------------------------
// Runs of indexes

int CRestoreCore::Run(LONG n, const SHORT* pIn, int nStride, const BYTE* pMarks, int nCount, int nObLimit,
                      BOOL& bError)
{
  bError = FALSE;
  int i = 0;
  while (i < nCount) {
    // Checked afresh after every stretch, since a steady loop may stop early and a single Step may
    // open or close an alarm.
    if (m_bSteadyLoop && IsSteady(n + i)) {
      // The mode flags add up to the column of the table, so each combination has its own steady
      // loop. Marks are not passed on because IsSteady rules out mark repair.
      const int nKind = (m_bPulseMode ? KIND_PULSE : 0) + (m_bPostFilter ? KIND_POST_FILTER : 0) +
                        (m_bReTouch ? KIND_RETOUCH : 0) + (m_fR != 0.0f ? KIND_SMOOTH : 0);
      const int k =
        (this->*s_steadyRuns[Isa()][nKind])(n + i, pIn + i * nStride, nStride, nCount - i, nObLimit, bError);
      i += k;
      if (bError) return i;
    } else {
      // Samples are read with the stride of interleaved channels, but marks are indexed one per
      // frame. On an error the returned count excludes the failing index.
      if (!Step(n + i, (float)pIn[i * nStride], pMarks ? pMarks[i] : 0)) {
        bError = TRUE;
        return i;
      }
      i++;
    }
    // Tested after the work, so at least one index is processed even if m_ob is already at the
    // limit; the caller continues from the returned count.
    if (m_ob >= nObLimit) break;
  }
  return i;
}

// The steady state: no alarm open, no unknown sample in the last six, no
// marks, past the start-up. Step then takes one road that SteadyRun follows
// with its state in locals.
BOOL CRestoreCore::IsSteady(LONG n) const
{
  // The margin of P after m_nRunEnd matches the output lag: at n = m_nRunEnd + P + 1 the sample
  // being emitted is the first one behind the run.
  return m_L == P + 1 && !m_bRepairMarks && m_nExtSum == 0 && n > m_nFirst + WARM_UP && n > m_nRunEnd + P &&
         !(m_bLargeBlocks && m_nLargeBlockMode == 1) && !m_bNewestInBlock;
}
