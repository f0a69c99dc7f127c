// CRestoreCore: disturbances and marked runs longer than the maximum alarm
// length, filled whole by CRunInterpolator before they reach the model.

#include "restoration/RestoreCore.h"

#include "core/LeastSquares.h"

#include <algorithm>

// The sample at position p from the current one (negative: before it), as
// processed: the past ring before it, the look-ahead from it on.
float CRestoreCore::RunSample(int p) const
{
  const int cur = (m_li + 1) & RMASK;
  return p < 0 ? m_rings->past[(cur + p) & RMASK] : m_rings->look[(cur + p) & RMASK];
}

// What counts as a burst, said here once. A detected alarm that has just
// reached the maximum length (m_L == FullAlarmState(), the current sample its
// newest) is a burst when it is noise against the sound on both sides of it:
// - before it: its roughness (the mean square of its second difference over
//   its own mean square, about its own mean) is at least BURST_NOISE;
// - after it: either the model's prediction errors from its start on fall
//   back, within BURST_REACH times the maximum length, below BURST_ERROR
//   times their deviation before it (over BURST_SIDE samples, from their
//   median square) for BURST_QUIET samples, their mean square over the
//   BURST_AFTER samples after that stays within BURST_AFTER_ERROR times their
//   variance before, and the alarm is BURST_ROUGH times rougher than those
//   samples; or its last samples are noise against a model fitted backwards
//   to the sound after it (NoiseAgainstAfter).
// A note or a voice that starts goes on louder than the sound before it, but
// is foreseen from its own course after it, so it is kept as read. The burst
// ends at its last loud error before BURST_QUIET quiet ones that reach past
// the alarm's newest sample (a quiet stretch inside the alarm does not end
// it); where the errors do not settle (a note that starts right after it, a
// loud passage that goes on) it ends where its roughness does (RoughEnd), and
// must then be noise against the sound after that end. It is repaired at
// once (CRunInterpolator::Repair: its samples as read weighed against the
// model of the sound next to it, a noise over loud music keeping what the
// music shows through it), with BURST_TAIL samples more over its decay: the
// samples ahead reach the model repaired, and the alarm closes over the
// repair, with its samples past the burst as read.
void CRestoreCore::PlanBurst(LONG n)
{
  const int k = m_L - P - 1;  // the alarm's samples: positions 1 - k .. 0
  const int nFirst = 1 - k;
  auto level = [&](int p) { return RunSample(p) - m_fLevel; };
  auto error = [&](int p) {
    return level(p) -
           (m_a[0] * level(p - 1) + m_a[1] * level(p - 2) + m_a[2] * level(p - 3) + m_a[3] * level(p - 4));
  };
  // The variance of the prediction errors before the alarm.
  const int nErrors = (int)std::min<LONG>(BURST_SIDE, n - m_nFirst + nFirst - P);
  if (nErrors < 2 * P) return;
  // Their variance from the median square (another click there leaves it).
  double e2[BURST_SIDE];
  for (int p = nFirst - nErrors; p < nFirst; p++) e2[p - nFirst + nErrors] = (double)error(p) * error(p);
  const double var = std::max(1.0, NthSmallest(e2, nErrors, nErrors / 2) / MEDIAN_SQUARE),
               limit = BURST_ERROR * BURST_ERROR * var;
  // The last loud error before BURST_QUIET quiet ones ends the burst.
  const int nReach = std::min<int>(BURST_REACH * m_nMaxAlarm, CRunInterpolator::MAX_GAP);
  int nLast = nFirst, nQuiet = 0, pScan = nFirst;
  for (; (nQuiet < BURST_QUIET || pScan <= 0) && pScan - nQuiet - nFirst < nReach; pScan++) {
    const double e = error(pScan);
    if (e * e > limit) {
      nLast = pScan;
      nQuiet = 0;
    } else {
      nQuiet++;
    }
  }
  const BOOL bSettled = nQuiet == BURST_QUIET;
  int pAfter = nLast + BURST_QUIET + 1;
  double after = 0.0;
  BOOL bNoiseAfter = FALSE;
  if (bSettled) {
    for (int q = pAfter; q < pAfter + BURST_AFTER; q++) after += (double)error(q) * error(q);
    bNoiseAfter = NoiseAgainstAfter(nFirst, nLast, pAfter);
  }
  if (!bSettled || (after > BURST_AFTER_ERROR * int(BURST_AFTER) * var && !bNoiseAfter)) {
    // The burst ends where its roughness does.
    const int nScanned = bSettled ? nLast : pScan - 1;
    const int nEnd = RoughEnd(nFirst, nScanned, nFirst - nErrors);
    if (nEnd + BURST_QUIET >= nScanned) return;
    pAfter = nEnd + BURST_QUIET + 1;
    if (!NoiseAgainstAfter(nFirst, nEnd, pAfter)) return;
    nLast = nEnd;
    bNoiseAfter = TRUE;
  }
  const double fRough = RunRoughness(nFirst, k);
  if (fRough < BURST_NOISE || (!bNoiseAfter && fRough < BURST_ROUGH * RunRoughness(pAfter, BURST_AFTER)))
    return;
  nLast += BURST_TAIL;
  if (!FillRun(n, nFirst, nLast, RunFill::burst)) return;
  // The state takes the alarm's samples as they now stand, so the samples
  // ahead are predicted from the fill.
  for (int i = 0; i < k; i++) m_x[i] = LevelFree(i);
  m_bRunAlarm = TRUE;
  m_nRunStart = n + nFirst;
  m_nRunEnd = n + nLast;
  m_nRunFills++;
}

// At the close of a detected alarm of BURST_MIN_ALARM samples or more that
// stayed below the maximum length (positions -(P + A) .. -(P + 1), its newest
// P + 1 samples observed): where it is noise against the sound on both sides,
// by PlanBurst's test of its roughness and of the sound after it, it is
// repaired as a burst. TRUE when it was; its samples then go out as repaired.
BOOL CRestoreCore::RepairLongAlarm(LONG n, int A)
{
  const int nFirst = -(P + A), nLast = -(P + 1), pAfter = nLast + 1;
  const double fRough = RunRoughness(nFirst, A);
  if (fRough < BURST_NOISE) return FALSE;
  if (!NoiseAgainstAfter(nFirst, nLast, pAfter) && fRough < BURST_ROUGH * RunRoughness(pAfter, BURST_AFTER))
    return FALSE;
  if (!FillRun(n, nFirst - P, nLast, RunFill::burst)) return FALSE;
  for (int i = P + 1; i <= 2 * P + A; i++) m_x[i] = LevelFree(i);
  m_nRunFills++;
  return TRUE;
}

// The roughness of the nCount samples from position pFirst (less the level)
// about their own mean: a burst over a loud slow swing is as rough as over
// silence.
double CRestoreCore::RunRoughness(int pFirst, int nCount) const
{
  static_assert(int(N) <= int(BURST_AFTER), "an alarm fits the buffer");
  float v[BURST_AFTER];
  const int n = std::min<int>(nCount, BURST_AFTER);
  for (int t = 0; t < n; t++) v[t] = RunSample(pFirst + t) - m_fLevel;
  double mean = 0.0;
  for (int t = 0; t < n; t++) mean += v[t];
  mean /= n;
  for (int t = 0; t < n; t++) v[t] = (float)(v[t] - mean);
  return Roughness(v, n);
}

// The last position of nFirst .. nLast whose squared second difference
// stands BURST_EDGE times above the median one of the samples pBefore ..
// nFirst - 1 and above the median one of the alarm's samples over
// BURST_EDGE_INSIDE; nLast when there is nothing to compare with.
int CRestoreCore::RoughEnd(int nFirst, int nLast, int pBefore) const
{
  auto d2 = [&](int p) {
    const double d = (double)RunSample(p - 1) - 2.0 * RunSample(p) + RunSample(p + 1);
    return d * d;
  };
  double side[BURST_SIDE], inside[N];
  int nSide = 0, nInside = 0;
  for (int p = pBefore + 1; p < nFirst - 1 && nSide < BURST_SIDE; p++) side[nSide++] = d2(p);
  for (int p = nFirst + 1; p < 0; p++) inside[nInside++] = d2(p);
  if (nSide == 0 || nInside == 0) return nLast;
  const double limit = std::max(BURST_EDGE * std::max(1.0, NthSmallest(side, nSide, nSide / 2)),
                                NthSmallest(inside, nInside, nInside / 2) / BURST_EDGE_INSIDE);
  int nEnd = nFirst;
  for (int p = nFirst; p <= nLast; p++)
    if (d2(p) > limit) nEnd = p;
  return nEnd;
}

// TRUE when the errors of prediction backwards of the last BURST_QUIET
// samples of the run nFirst .. nLast, by an AR(4) model fitted to the
// BURST_FIT samples from pAfter (the lattice), have BURST_BACK times the mean
// square of that model's errors over the BURST_AFTER samples from pAfter.
BOOL CRestoreCore::NoiseAgainstAfter(int nFirst, int nLast, int pAfter) const
{
  float v[BURST_FIT], a[P];
  // The samples less the mean of BURST_AFTER from pAfter: those, and the
  // run's last BURST_QUIET (a longer run may hold the end of an earlier note,
  // which the model of the next one does not foresee) with the P after them.
  double after[BURST_AFTER], last[int(BURST_QUIET) + P];
  double mean = 0.0;
  for (int i = 0; i < BURST_AFTER; i++) {
    after[i] = RunSample(pAfter + i);
    mean += after[i];
  }
  mean /= int(BURST_AFTER);
  for (int i = 0; i < BURST_AFTER; i++) after[i] -= mean;
  const int pFrom = std::max(nFirst, nLast - BURST_QUIET + 1);
  for (int i = 0; i <= nLast + P - pFrom; i++) last[i] = (double)RunSample(pFrom + i) - mean;
  // The lattice over BURST_FIT samples from pAfter, backwards in time.
  for (int i = 0; i < BURST_FIT; i++) v[i] = (float)after[BURST_FIT - 1 - i];
  EstimateAR4(v, a);
  auto square = [&](const double* x) {
    const double e = x[0] - (a[0] * x[1] + a[1] * x[2] + a[2] * x[3] + a[3] * x[4]);
    return e * e;
  };
  double side = 0.0, run = 0.0;
  for (int i = 0; i < int(BURST_AFTER) - P; i++) side += square(after + i);
  for (int i = 0; i <= nLast - pFrom; i++) run += square(last + i);
  side /= int(BURST_AFTER) - P;
  run /= nLast - pFrom + 1;
  return run > BURST_BACK * std::max(side, 1.0);
}

// In repair-marks mode, at the first sample of a marked run (the current
// sample, not yet in the past ring): a run longer than the maximum alarm
// length is filled whole and its samples then pass as observed.
void CRestoreCore::PlanMarkedRun(LONG n)
{
  int nRun = 0;
  while (nRun < CRunInterpolator::MAX_GAP + 1 && (m_detRing[(m_di + 1 + nRun) & RMASK] & m_bitAlarm)) nRun++;
  m_nRunSeen = n + nRun - 1;
  if (nRun <= m_nMaxAlarm || nRun > CRunInterpolator::MAX_GAP) return;
  if (!FillRun(n, 0, nRun - 1, RunFill::markedRun)) return;
  m_nRunStart = n;
  m_nRunEnd = n + nRun - 1;
  m_nRunFills++;
  m_nInterventions++;
}

// At the first sample of a large block (the current sample): a block that
// still carries sound, its samples about their mean louder than BLOCK_SOUND
// times the sound around it, and that the whole-run fill reaches, is repaired
// as a marked run: it keeps what it still carries and is never rebuilt worse
// than it reads. Its samples then pass as observed. A silent block (a
// dropout), or a longer one, is rebuilt by synthesis.
void CRestoreCore::PlanLargeBlock(LONG n)
{
  const int nRun = (int)(m_nBlockEnd - n + 1);
  if (nRun > CRunInterpolator::MAX_GAP) return;
  auto power = [&](int pFirst, int pLast) {
    double sum = 0.0, square = 0.0;
    for (int p = pFirst; p <= pLast; p++) {
      sum += RunSample(p);
      square += (double)RunSample(p) * RunSample(p);
    }
    const double mean = sum / (pLast - pFirst + 1);
    return square / (pLast - pFirst + 1) - mean * mean;
  };
  const int nBefore = (int)std::min<LONG>(CRunInterpolator::MAX_SIDE, n - m_nFirst);
  const int nAfter = std::min<int>(CRunInterpolator::MAX_SIDE, LOOKAHEAD - nRun);
  if (nBefore < 1 || nAfter < 1) return;
  const double side = 0.5 * (power(-nBefore, -1) + power(nRun, nRun + nAfter - 1));
  if (power(0, nRun - 1) <= BLOCK_SOUND * side) return;
  if (!FillRun(n, 0, nRun - 1, RunFill::markedRun)) return;
  m_bTracking = m_bInBlock = FALSE;
  m_nRunSeen = m_nBlockEnd;
  m_nRunStart = n;
  m_nRunEnd = m_nBlockEnd;
  m_nRunFills++;
  m_nInterventions++;
}

// Repairs the positions nFirst .. nLast from the current sample (index n)
// (CRunInterpolator::Repair) from up to MAX_SIDE samples before them and
// after them, the model's error weighed over the BURST_NEAR windows next to
// them; a marked run from MARKED_SIDE samples, over all. For a burst the current
// sample is already the newest of the processed and past rings, which then
// take the fill of the gap's samples up to it; the look-ahead takes those
// from it on.
BOOL CRestoreCore::FillRun(LONG n, int nFirst, int nLast, RunFill kind)
{
  const bool bCurrentInProc = kind == RunFill::burst;
  const bool bMarked = kind == RunFill::markedRun;
  const int nGap = nLast - nFirst + 1;
  const int nSide = bMarked ? CRunInterpolator::MARKED_SIDE : CRunInterpolator::MAX_SIDE;
  // The past ring holds the indexes from the first on.
  const int nBefore = (int)std::min<LONG>(nSide, n - m_nFirst + nFirst);
  const int nAfter = std::min<int>(nSide, LOOKAHEAD - nLast);
  if (nGap > CRunInterpolator::MAX_GAP || nBefore < 1 || nAfter < 1) return FALSE;
  float* v = m_runBuf;
  int nCount = 0;
  for (int p = nFirst - nBefore; p <= nLast + nAfter; p++) v[nCount++] = RunSample(p);
  if (!m_runFill.Repair(v, nCount, nBefore, nGap, bMarked ? 0 : BURST_NEAR)) return FALSE;
  const int cur = (m_li + 1) & RMASK;
  for (int p = nFirst; p <= nLast; p++) {
    const float f = v[nBefore + p - nFirst];
    if (p >= 0) m_rings->look[(cur + p) & RMASK] = f;
    if (p <= 0 && bCurrentInProc) {
      m_rings->past[(cur + p) & RMASK] = f;
      m_rings->proc[(m_pi + p) & SMASK] = f;
    }
  }
  return TRUE;
}
