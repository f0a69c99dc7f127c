// CRestoreCore: closing an alarm (the interval re-run as one gap) and the
// post filter's gain.

#include "restoration/RestoreCore.h"

#include "core/LeastSquares.h"
#include "restoration/RestoreCoreSteps.h"

#include <algorithm>
#include <cmath>

void CRestoreCore::CloseAlarm(LONG n)
{
  const int A = m_L - 2 * (P + 1);
  if (A >= 1) {
    int c = 0;
    for (int k = P + 1; k <= P + A; k++) {
      WORD& f = m_rings->alarm[(m_ai - k) & SMASK];
      c += f & ALARM_UNKNOWN;
      f |= ALARM_UNKNOWN;
    }
    BOOL bOnset = FALSE, bOverload = FALSE;
    if (m_bRunAlarm) {
      // The burst was filled whole when the alarm reached the maximum length;
      // the alarm's samples past it go out as read.
      for (int i = P + 1; i <= P + A; i++) {
        if (n - i > m_nRunEnd) m_rings->alarm[(m_ai - i) & SMASK] &= (WORD)~ALARM_UNKNOWN;
        m_x[i] = LevelFree(i);
      }
      m_nInterventions++;
    } else if (!m_bRepairMarks && !m_bLongAlarm && A >= BURST_MIN_ALARM && RepairLongAlarm(n, A)) {
      m_nInterventions++;
    } else if (!m_bRepairMarks && ((m_bLongAlarm && (bOnset = IsOnset(A))) ||
                                   (A >= SMOOTH_MIN_ALARM && IsSmooth(A)) || (bOverload = IsOverload(A)))) {
      KeepSource(A);
      // The post filter starts again from no smoothing: its gain grew high in
      // the quiet before, and its smoothing of a clipped passage or of a loud
      // start after a pause departs from the recording by up to half of full
      // scale.
      if (bOverload || (bOnset && RisesFromQuiet(A))) {
        m_fBeta = 0.0f;
        m_fNorm = 1.0f;
      }
    } else {
      if (m_nRoughStart > 0 && m_nRoughStart < A) {
        // Only the rough start is filled: the interval is run again with the
        // samples after it observed.
        for (int k = P + 1; k <= P + A - m_nRoughStart; k++)
          m_rings->alarm[(m_ai - k) & SMASK] &= (WORD)~ALARM_UNKNOWN;
        c = 0;
      } else if (m_bLongAlarm && !m_bRepairMarks && KeepSmoothStretches(A)) {
        c = 0;
      }
      Fill(A, c);
      if (!m_bRepairMarks && (MovesWithinLoudness(A) || RemovesSmoothPulse(A) || StartsVoice(A))) {
        KeepSource(A);
      } else {
        m_nInterventions++;
      }
    }
    for (int i = m_L - 2; i >= P + 1; i--)
      Emit(i, m_rings->level[(LevelIndex() - i) & RMASK], m_rings->alarm[(m_ai - i) & SMASK], FALSE);
  }
  m_bLongAlarm = FALSE;
  m_bRunAlarm = FALSE;
  m_nRoughStart = 0;
  m_L = P + 1;
}

// The interpolator's estimate of the A samples of the alarm (c of them were
// unknown when they passed).
void CRestoreCore::Fill(int A, int c)
{
  if (c != A) {
    // Observed samples lay between unknown ones: re-run the interval as one gap.
    float vLast = m_fErr + m_fPred;
    RestoreSnapshot();
    for (int k = A + P - 1; k >= 0; k--) {
      m_bUnknown = (m_rings->alarm[(m_ai - k) & SMASK] & ALARM_UNKNOWN) != 0;
      if (!m_bUnknown) vLast = m_rings->proc[(m_pi - k) & SMASK] - m_fLevel;
      PredictionError(vLast);
      ShiftRegressor(m_L);
      PredictState(m_L);
      m_L++;
      if (!m_bUnknown) UpdateCovariance(m_L);
      UpdateState(m_L);
    }
  }
  BoundFill(A);
}

// The mean square of the level-free samples nFirst .. nLast of the processed
// ring (0 the newest).
double CRestoreCore::Power(int nFirst, int nLast)
{
  double sum = 0.0;
  for (int i = nFirst; i <= nLast; i++) {
    const double v = LevelFree(i);
    sum += v * v;
  }
  return sum / (nLast - nFirst + 1);
}

// A detected alarm that ran to the maximum length, with the signal after it
// keeping a good part of the power inside it and reaching near its peak, is
// an onset, no click: a loud attack after a quieter passage keeps failing the
// outlier test until the error variance follows it, and no fill can bridge
// it. A click at the start of such an alarm stands far above what follows.
BOOL CRestoreCore::IsOnset(int A)
{
  // The power after the alarm: over its P + 1 observed samples, or over those
  // and ONSET_REACH more of the look-ahead where that is larger. A loud
  // stretch there does not make an onset of a click that decays inside the
  // alarm: the alarm, of SMOOTH_MIN_ALARM samples at least, must then keep in
  // its later half a good part of the power of its earlier half.
  double after = Power(0, P);
  double sum = after * (P + 1);
  for (int j = 1; j <= ONSET_REACH; j++) {
    const double v = LookFree(j);
    sum += v * v;
  }
  if (sum / (P + 1 + ONSET_REACH) > after) {
    if (A < SMOOTH_MIN_ALARM || Power(P + 1, P + A / 2) < ONSET_FRACTION * Power(P + A / 2 + 1, P + A))
      return FALSE;
    after = sum / (P + 1 + ONSET_REACH);
  }
  if (after < ONSET_FRACTION * Power(P + 1, P + A)) return FALSE;
  float fPeak = 0.0f, fPeakAfter = 0.0f;
  for (int i = P + 1; i <= P + A; i++) fPeak = std::max(fPeak, std::fabs(LevelFree(i)));
  for (int i = 0; i <= P; i++) fPeakAfter = std::max(fPeakAfter, std::fabs(LevelFree(i)));
  for (int j = 1; j <= SMOOTH_REACH; j++) fPeakAfter = std::max(fPeakAfter, std::fabs(LookFree(j)));
  if (fPeak > ONSET_PEAK * fPeakAfter || HoldsSpike(A)) return FALSE;
  m_nRoughStart = RoughStart(A);
  return m_nRoughStart == 0;
}

// A click that no onset holds: a second difference of the alarm (or at its
// edges) ONSET_SPIKE times the median one of the signal after it, where the
// signal before the alarm is at least 1 / ONSET_SPIKE_QUIET as rough (no
// rise out of a quieter passage), or ONSET_SPIKE_LOUD times it wherever. The
// medians pass over another click in the look-ahead, which the peak and the
// roughness after the alarm take for the signal.
BOOL CRestoreCore::HoldsSpike(int A)
{
  float v[int(N) + int(SMOOTH_REACH) + 1];
  int n = 0;
  for (int k = std::min<int>(SMASK, P + A + SMOOTH_REACH); k >= 0; k--)
    v[n++] = m_rings->proc[(m_pi - k) & SMASK];
  for (int j = 1; j <= SMOOTH_REACH; j++) v[n++] = m_rings->look[(m_li + 1 + j) & RMASK];
  auto d2 = [&](int t) {
    const double d = (double)v[t + 1] - 2.0 * v[t] + v[t - 1];
    return d * d;
  };
  // v[nFirst .. nFirst + A - 1] the alarm, the samples before and after it on either side.
  const int nFirst = n - SMOOTH_REACH - (P + 1) - A;
  double before[int(SMOOTH_REACH)], after[int(P) + int(SMOOTH_REACH)];
  int nBefore = 0, nAfter = 0;
  for (int t = 1; t < nFirst - 1; t++) before[nBefore++] = d2(t);
  for (int t = nFirst + A + 1; t < n - 1; t++) after[nAfter++] = d2(t);
  double fSpike = 0.0;
  for (int t = std::max(1, nFirst - 1); t <= nFirst + A; t++) fSpike = std::max(fSpike, d2(t));
  const double fAfter = std::max(1.0, NthSmallest(after, nAfter, nAfter / 2));
  if (fSpike > ONSET_SPIKE_LOUD * fAfter) return TRUE;
  if (fSpike <= ONSET_SPIKE * fAfter || nBefore == 0) return FALSE;
  return NthSmallest(before, nBefore, nBefore / 2) * ONSET_SPIKE_QUIET >= fAfter;
}

// The length of a rough start of the alarm, 0 when its earlier half is not
// ONSET_ROUGH times rougher than the signal after the alarm: a click at the
// start of a loud, smooth rise. It runs up to the last second difference
// that stands above the signal after the alarm by the square root of that.
int CRestoreCore::RoughStart(int A)
{
  if (A < 4) return 0;
  float v[int(N) + int(SMOOTH_REACH)];
  int n = 0;
  for (int k = P + A; k >= 0; k--) v[n++] = m_rings->proc[(m_pi - k) & SMASK];
  for (int j = 1; j <= SMOOTH_REACH; j++) v[n++] = m_rings->look[(m_li + 1 + j) & RMASK];
  auto d2 = [&](int t) { return (double)v[t + 1] - 2.0 * v[t] + v[t - 1]; };
  // v[0 .. A - 1] the alarm, v[A ..] the samples after it.
  double inside = 0.0, after = 0.0;
  for (int t = 1; t <= A / 2; t++) inside += d2(t) * d2(t);
  for (int t = A + 1; t <= n - 2; t++) after += d2(t) * d2(t);
  after /= n - 2 - A;
  if (inside / (A / 2) <= ONSET_ROUGH * after) return 0;
  int nLast = 1;
  for (int t = 1; t < A; t++)
    if (d2(t) * d2(t) > std::sqrt(ONSET_ROUGH) * after) nLast = t;
  return std::min(A, nLast + 2);
}

// In an alarm that ran to the maximum length, only the rough stretches are
// filled: a sample whose squared second difference stands SPLIT_ROUGH times
// above the mean of the smoother side of the alarm, and SPLIT_REACH samples on
// either side of it; the other samples are marked observed for the re-run. A click at the
// start of a loud, smooth swing, or one that a voice start out of silence ran
// into, then leaves the signal around it as read. FALSE when nothing is kept.
BOOL CRestoreCore::KeepSmoothStretches(int A)
{
  auto d2 = [&](int i) {
    const double d = (double)LevelFree(i + 1) - 2.0 * LevelFree(i) + LevelFree(i - 1);
    return d * d;
  };
  double before = 0.0, after = 0.0;
  const int nOldest = std::min<int>(SMASK - 1, P + A + SMOOTH_REACH);
  for (int i = P + A + 2; i <= nOldest; i++) before += d2(i);
  before /= nOldest - P - A - 1;
  float v[SMOOTH_REACH + 2];
  const int n = SamplesAfter(v, SMOOTH_REACH + 2);
  for (int t = 1; t + 1 < n; t++) {
    const double d = (double)v[t - 1] - 2.0 * v[t] + v[t + 1];
    after += d * d;
  }
  after /= n - 2;
  // The reference is at least the alarm's own lower quartile: a side of
  // digital silence has no roughness at all.
  double q[N];
  for (int i = P + 1; i <= P + A; i++) q[i - P - 1] = d2(i);
  const double ref = std::max(std::min(before, after), NthSmallest(q, A, A / 4));
  bool bRough[N + 2 * SPLIT_REACH] = {};
  BOOL bAny = FALSE;
  for (int i = P + 1; i <= P + A; i++)
    if (d2(i) > SPLIT_ROUGH * ref) {
      bAny = TRUE;
      for (int k = std::max(P + 1, i - SPLIT_REACH); k <= std::min(P + A, i + SPLIT_REACH); k++)
        bRough[k] = true;
    }
  if (!bAny) return FALSE;
  // The re-run starts from the state with the alarm's first sample unknown.
  BOOL bKept = FALSE;
  for (int i = P + 1; i < P + A; i++)
    if (!bRough[i]) {
      m_rings->alarm[(m_ai - i) & SMASK] &= (WORD)~ALARM_UNKNOWN;
      bKept = TRUE;
    }
  return bKept;
}

// An onset that rises from a quiet stretch: the SMOOTH_REACH samples before
// it hold at most 1 / ONSET_RISE of its power. One with a sample at full
// scale does not count: a loud click that passed the onset test may clip.
BOOL CRestoreCore::RisesFromQuiet(int A)
{
  for (int i = P + 1; i <= P + A; i++)
    if (std::fabs(m_rings->proc[(m_pi - i) & SMASK]) >= 32767.0f) return FALSE;
  return QuietBefore(A) * ONSET_RISE < Power(P + 1, P + A);
}

// The variance of the SMOOTH_REACH level-free samples before the alarm,
// measured about their own mean: the level may still be on its way to the
// recording's offset after a pause.
double CRestoreCore::QuietBefore(int A)
{
  const int nLast = std::min<int>(SMASK - 1, P + A + SMOOTH_REACH);
  double sum = 0.0;
  for (int i = P + A + 1; i <= nLast; i++) sum += LevelFree(i);
  const double mean = sum / (nLast - P - A);
  return Power(P + A + 1, nLast) - mean * mean;
}

namespace {

// Calls f(p, n) on the stretches of a ring of nMask + 1 entries that hold
// its n entries from index i on: the ring wraps once at most.
template <typename F>
void ForRingStretches(const float* ring, int nMask, int i, int n, F f)
{
  const int a = i & nMask, n1 = std::min(n, nMask + 1 - a);
  f(ring + a, n1);
  f(ring, n - n1);
}

typedef float v2sf __attribute__((vector_size(8)));
typedef double v2df __attribute__((vector_size(16)));

// sq[t] for t = 1 .. n - 2: the square of the second difference
// (double)v[t + 1] - 2.0 * v[t] + v[t - 1], two at a time.
void SecondDifferenceSquares(const float* v, int n, double* sq)
{
  double w[int(CRestoreCore::N) + 2 * int(CRestoreCore::SMOOTH_REACH)];
  auto load = [](const double* p) {
    v2df x;
    std::memcpy(&x, p, sizeof(x));
    return x;
  };
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    v2sf x;
    std::memcpy(&x, v + i, sizeof(x));
    const v2df y = __builtin_convertvector(x, v2df);
    std::memcpy(w + i, &y, sizeof(y));
  }
  for (; i < n; i++) w[i] = v[i];
  int t = 1;
  for (; t + 2 < n; t += 2) {
    const v2df d = load(w + t + 1) - 2.0 * load(w + t) + load(w + t - 1);
    const v2df d2 = d * d;
    std::memcpy(sq + t, &d2, sizeof(d2));
  }
  for (; t + 1 < n; t++) {
    const double d = w[t + 1] - 2.0 * w[t] + w[t - 1];
    sq[t] = d * d;
  }
}

}  // namespace

// A detected alarm whose samples are no rougher than the signal around them,
// or whose roughness is small beside their own variance, is no click: a click
// is a sharp disturbance, while a smooth, loud swing that the model did not
// foresee keeps failing the outlier test and would be filled with a line or
// the model's guess. Roughness is the mean square of the second difference,
// over the alarm and over up to SMOOTH_REACH samples on either side.
BOOL CRestoreCore::IsSmooth(int A)
{
  float v[int(N) + int(SMOOTH_REACH) + P + 1];
  int n = 0;
  auto copy = [&](const float* p, int nCount) {
    std::memcpy(v + n, p, sizeof(float) * nCount);
    n += nCount;
  };
  const int kOldest = std::min<int>(SMASK, P + A + SMOOTH_REACH);
  ForRingStretches(m_rings->proc, SMASK, m_pi - kOldest, kOldest + 1, copy);
  ForRingStretches(m_rings->look, RMASK, m_li + 2, SMOOTH_REACH, copy);
  double sq[int(N) + int(SMOOTH_REACH) + P + 1];
  SecondDifferenceSquares(v, n, sq);
  // The alarm's samples lie at kOldest - (P + A) .. kOldest - (P + 1); a
  // second difference that touches one of them is the alarm's.
  const int first = kOldest - (P + A) - 1, last = kOldest - (P + 1) + 1;
  // A state of at most N - 2 entries keeps both ends inside 1 .. n - 2.
  double inside = 0.0, around = 0.0;
  for (int t = 1; t < first; t++) around += sq[t];
  for (int t = first; t <= last; t++) inside += sq[t];
  for (int t = last + 1; t < n - 1; t++) around += sq[t];
  const int nInside = last - first + 1, nAround = n - 2 - nInside;
  if (inside / nInside <= SMOOTH_FACTOR * around / nAround) return TRUE;
  // A slow swing: rough only in proportion to its own size.
  double sum = 0.0;
  for (int t = first + 1; t < last; t++) sum += v[t];
  const double mean = sum / A;
  double swing = 0.0;
  for (int t = first + 1; t < last; t++) swing += (v[t] - mean) * (v[t] - mean);
  return inside / nInside <= SWING_FACTOR * swing / A;
}

// An alarm where the recording reaches both ends of the sample range, inside
// it or up to SMOOTH_REACH samples on either side, lies in the recording's own
// overload: a click added to the signal does not clip it both ways, and a fill
// there would only make the loud passage quieter.
BOOL CRestoreCore::IsOverload(int A)
{
  v4si top = {}, bottom = {};
  BOOL bTop = FALSE, bBottom = FALSE;
  auto take = [&](const float* p, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      const v4sf v = Load4(p + i);
      top |= v >= Splat4(32767.0f);
      bottom |= v <= Splat4(-32768.0f);
    }
    for (; i < n; i++) {
      bTop |= p[i] >= 32767.0f;
      bBottom |= p[i] <= -32768.0f;
    }
  };
  const int kOldest = std::min<int>(SMASK, P + A + SMOOTH_REACH);
  ForRingStretches(m_rings->proc, SMASK, m_pi - kOldest, kOldest + 1, take);
  ForRingStretches(m_rings->look, RMASK, m_li + 2, SMOOTH_REACH, take);
  for (int k = 0; k < 4; k++) {
    bTop |= top[k] != 0;
    bBottom |= bottom[k] != 0;
  }
  return bTop && bBottom;
}

// TRUE when the fill moves a sample by LOUD_MOVE or more although the alarm
// stands no higher than LOUD_PEAK times the peaks of the SMOOTH_REACH samples
// on either side: a loud passage, a voice's new pitch pulse, that the model
// did not foresee. A click that a fill must move that far stands above the
// signal on at least one side.
BOOL CRestoreCore::MovesWithinLoudness(int A)
{
  float fPeak;
  if (FillMove(A, fPeak) < LOUD_MOVE) return FALSE;
  float fBefore, fAfter;
  SidePeaks(A, fBefore, fAfter);
  return fPeak <= LOUD_PEAK * std::min(fBefore, fAfter);
}

// The peaks of the SMOOTH_REACH level-free samples before and after the alarm.
void CRestoreCore::SidePeaks(int A, float& fBefore, float& fAfter)
{
  fBefore = 0.0f;
  fAfter = 0.0f;
  for (int i = P + A + 1; i <= std::min<int>(SMASK, P + A + SMOOTH_REACH); i++)
    fBefore = std::max(fBefore, std::fabs(LevelFree(i)));
  float v[SMOOTH_REACH];
  for (int t = 0, n = SamplesAfter(v, SMOOTH_REACH); t < n; t++) fAfter = std::max(fAfter, std::fabs(v[t]));
}

// The largest move the fill makes, and the alarm's level-free peak as read.
float CRestoreCore::FillMove(int A, float& fPeak)
{
  float fMove = 0.0f;
  fPeak = 0.0f;
  for (int i = P + 1; i <= P + A; i++) {
    fMove = std::max(fMove, std::fabs(m_x[i] - LevelFree(i)));
    fPeak = std::max(fPeak, std::fabs(LevelFree(i)));
  }
  return fMove;
}

// The nCount level-free samples after the alarm, the nearest first: the state's
// newest P + 1, then the look-ahead. Returns nCount.
int CRestoreCore::SamplesAfter(float* v, int nCount)
{
  int n = 0;
  for (int i = P; i >= 0 && n < nCount; i--) v[n++] = LevelFree(i);
  for (int j = 1; n < nCount; j++) v[n++] = LookFree(j);
  return n;
}

// The roughness of v[0 .. n - 1]: the mean square of its second difference
// over its own, both over the samples that have a neighbour on either side.
double CRestoreCore::Roughness(const float* v, int n)
{
  double rough = 0.0, power = 0.0;
  for (int t = 1; t + 1 < n; t++) {
    const double d = (double)v[t - 1] - 2.0 * v[t] + v[t + 1];
    rough += d * d;
    power += (double)v[t] * v[t];
  }
  return power > 0.0 ? rough / power : 0.0;
}

// The lesser roughness of the SMOOTH_REACH level-free samples before the
// alarm and of those after it: the ringing of a click past its alarm makes
// one side rough, the other is the signal's own.
double CRestoreCore::SideRoughness(int A)
{
  float v[SMOOTH_REACH + 1];
  int n = 0;
  for (int i = P + A + 1; i <= std::min<int>(SMASK, P + A + SMOOTH_REACH + 1); i++) v[n++] = LevelFree(i);
  const double fBefore = Roughness(v, n);
  n = SamplesAfter(v, SMOOTH_REACH);
  return std::min(fBefore, Roughness(v, n));
}

// TRUE when the fill moves a sample by LOUD_MOVE or more and the alarm is a
// voice's first pulse after a pause: it rises out of a quiet stretch (the
// variance before it between VOICE_QUIET_MIN and VOICE_QUIET_MAX of its power),
// the voice goes on (the VOICE_REACH samples after it keep VOICE_GOES_ON of
// its power, and its peak is at most LOUD_PEAK times theirs) and it is no more
// than VOICE_ROUGH times as rough as the signal after it. A click in a pause
// falls back to quiet after it; one on loud music has no quiet before it; one
// that lands where a note starts is far louder than the stretch before it or
// far rougher than the note.
BOOL CRestoreCore::StartsVoice(int A)
{
  float fPeak;
  if (A < 4 || FillMove(A, fPeak) < LOUD_MOVE) return FALSE;
  const double inside = Power(P + 1, P + A), quiet = QuietBefore(A);
  if (quiet > VOICE_QUIET_MAX * inside || quiet < VOICE_QUIET_MIN * inside) return FALSE;
  static_assert(int(VOICE_REACH) <= int(SMOOTH_REACH), "the voice's stretch lies within the side read");
  float vAfter[SMOOTH_REACH];
  const int nAfter = SamplesAfter(vAfter, SMOOTH_REACH);
  double after = 0.0;
  float fAfter = 0.0f;
  for (int t = 0; t < (int)VOICE_REACH; t++) {
    after += (double)vAfter[t] * vAfter[t];
    fAfter = std::max(fAfter, std::fabs(vAfter[t]));
  }
  if (after / (int)VOICE_REACH < VOICE_GOES_ON * inside || fPeak > LOUD_PEAK * fAfter) return FALSE;
  float vIn[N];
  int nIn = 0;
  for (int i = P + A; i >= P + 1; i--) vIn[nIn++] = LevelFree(i);
  return Roughness(vIn, nIn) <= VOICE_ROUGH * std::max(1e-12, Roughness(vAfter, nAfter));
}

// TRUE when the fill moves a sample by LOUD_MOVE or more and the change it
// makes (the samples as read less the fill, nothing outside the alarm) is
// smooth: the mean square of its second difference at most PULSE_ROUGH times
// its own, or PULSE_ROUGH_LOUD times where the alarm's peak stands no higher
// than PULSE_PEAK times the louder side's. A click is broadband and starts
// abruptly, so removing it is a rough change; a voice's glottal pulse or
// attack is band-limited like the signal around it, and a fill that flattens
// it removes a smooth wave. A click that passed a pickup's and a converter's
// low-pass is smooth too, but still rougher than the low notes it lands on
// and taller than they are: the change may be at most PULSE_SIDE_ROUGH times
// as rough as the signal on either side (unless it is smoother than
// PULSE_SMOOTH, a slow wave), and the alarm's peak at most PULSE_PEAK_MAX
// times the louder side's.
BOOL CRestoreCore::RemovesSmoothPulse(int A)
{
  float d[N + 2] = {};  // d[0] and d[A + 1]: no change next to the alarm
  float fMove = 0.0f, fPeak = 0.0f;
  for (int i = P + 1; i <= P + A; i++) {
    const float read = LevelFree(i);
    d[P + A + 1 - i] = read - m_x[i];
    fMove = std::max(fMove, std::fabs(d[P + A + 1 - i]));
    fPeak = std::max(fPeak, std::fabs(read));
  }
  if (fMove < LOUD_MOVE) return FALSE;
  // Second differences over the alarm and one sample of no change on either side.
  double change = 0.0, rough = 0.0;
  for (int t = 1; t <= A; t++) change += (double)d[t] * d[t];
  auto d2 = [&](int t) {
    const double before = t >= 1 ? d[t - 1] : 0.0, after = t <= A ? d[t + 1] : 0.0;
    return before - 2.0 * d[t] + after;
  };
  for (int t = 0; t <= A + 1; t++) rough += d2(t) * d2(t);
  if (rough > PULSE_ROUGH_LOUD * change) return FALSE;
  float fBefore, fAfter;
  SidePeaks(A, fBefore, fAfter);
  const float fSide = std::max(fBefore, fAfter);
  if (fPeak > PULSE_PEAK_MAX * fSide || (rough > PULSE_ROUGH * change && fPeak > PULSE_PEAK * fSide))
    return FALSE;
  return rough <= PULSE_SMOOTH * change || rough <= PULSE_SIDE_ROUGH * change * SideRoughness(A);
}

// The samples of an onset go out as read, unmarked.
void CRestoreCore::KeepSource(int A)
{
  for (int i = P + 1; i <= P + A; i++) {
    m_rings->alarm[(m_ai - i) & SMASK] &= (WORD)~ALARM_UNKNOWN;
    m_x[i] = LevelFree(i);
  }
  m_nKeptAlarms++;
}

// A fill that leaves the range of the signal around the gap (the model near
// its stability bound can swing far between the two sides of a long gap), or
// bends further than that signal does, falls back to a straight line between
// the samples on either side.
void CRestoreCore::BoundFill(int A)
{
  int nKnown = 0;
  for (int i = P + 1; i <= P + A; i++) nKnown += !(m_rings->alarm[(m_ai - i) & SMASK] & ALARM_UNKNOWN);
  if (nKnown > 0) {
    BoundSpans(A);
    return;
  }
  // The observed samples next to the gap: the P + 1 after it, the P + 1
  // before it and up to BOUND_REACH older ones, level-removed.
  float lo = m_x[0], hi = m_x[0];
  auto take = [&](float v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  for (int i = 1; i <= P; i++) take(m_x[i]);
  for (int i = P + A + 1; i < m_L; i++) take(m_x[i]);
  const int nOldest = std::min<int>(m_L + BOUND_REACH, N - 1);
  for (int k = m_L; k <= nOldest; k++) take(LevelFree(k));
  const float margin = 0.5f * (hi - lo) + 16.0f;
  lo -= margin;
  hi += margin;
  BOOL bInside = TRUE;
  for (int i = P + 1; i <= P + A; i++) bInside &= m_x[i] >= lo && m_x[i] <= hi;
  if (!bInside || BendsTooFar(A)) {
    const float after = m_x[P], before = m_x[P + A + 1];
    for (int i = P + 1; i <= P + A; i++) m_x[i] = after + (before - after) * (float)(i - P) / (float)(A + 1);
    m_nBoundedFills++;
  }
}

// BoundFill for an alarm of which only some stretches were filled: each
// stretch between observed samples is bounded by its own neighbourhood.
void CRestoreCore::BoundSpans(int A)
{
  auto unknown = [&](int i) {
    return i >= P + 1 && i <= P + A && (m_rings->alarm[(m_ai - i) & SMASK] & ALARM_UNKNOWN);
  };
  for (int a = P + 1; a <= P + A; a++) {
    if (!unknown(a)) continue;
    int b = a;
    while (unknown(b + 1)) b++;
    // The stretch a .. b (a the newest) and its observed neighbours, with
    // as many observed samples on either side as the stretch is long.
    float lo = m_x[a - 1], hi = m_x[a - 1];
    for (int i = std::max(0, a - 1 - (b - a + 1)); i <= std::min(m_L - 1, b + 1 + (b - a + 1)); i++)
      if (!unknown(i)) {
        lo = std::min(lo, m_x[i]);
        hi = std::max(hi, m_x[i]);
      }
    const float margin = 0.5f * (hi - lo) + 16.0f;
    BOOL bInside = TRUE;
    for (int i = a; i <= b; i++) bInside &= m_x[i] >= lo - margin && m_x[i] <= hi + margin;
    if (!bInside) {
      const float after = m_x[a - 1], before = m_x[b + 1];
      for (int i = a; i <= b; i++)
        m_x[i] = after + (before - after) * (float)(i - a + 1) / (float)(b - a + 2);
      m_nBoundedFills++;
    }
    a = b;
  }
}

// TRUE when the fill bends away from the chord between its two sides further
// than the signal next to the gap bends over any stretch of the same length:
// inside a long gap of a slow, loud signal the model can sink towards its
// level and back although every fill sample stays within the signal's range.
BOOL CRestoreCore::BendsTooFar(int A)
{
  auto level = [&](int i) { return m_rings->level[(LevelIndex() - i) & RMASK]; };
  const float after = m_x[P] + level(P), before = m_x[P + A + 1] + level(P + A + 1);
  float fBend = 0.0f;
  for (int i = P + 1; i <= P + A; i++) {
    const float chord = after + (before - after) * (float)(i - P) / (float)(A + 1);
    fBend = std::max(fBend, std::fabs(m_x[i] + level(i) - chord));
  }
  if (fBend <= BEND_FLOOR) return FALSE;

  // The signal in time order: up to BOUND_REACH + W observed samples before
  // the gap (from the processed ring), then those after it and the look-ahead.
  const int W = A + 2;  // a stretch: the gap's length and one sample on either side
  float ctx[2 * (N + BOUND_REACH)];
  BOOL known[2 * (N + BOUND_REACH)];
  int nc = 0;
  for (int k = std::min<int>(SMASK, P + A + W + BOUND_REACH); k >= P + A + 1; k--) {
    ctx[nc] = m_rings->proc[(m_pi - k) & SMASK];
    known[nc++] = !(m_rings->alarm[(m_ai - k) & SMASK] & ALARM_UNKNOWN);
  }
  const int nBefore = nc;
  for (int k = P; k >= 0; k--) {
    ctx[nc] = m_rings->proc[(m_pi - k) & SMASK];
    known[nc++] = TRUE;
  }
  for (int j = 1; nc - nBefore < W + BOUND_REACH; j++) {
    ctx[nc] = m_rings->look[(m_li + 1 + j) & RMASK];
    known[nc++] = TRUE;
  }
  // The stretch nearest to the gap first; done once one bends as far.
  const float fNeed = fBend - BEND_FLOOR;
  auto bendsAsFar = [&](int t0) {
    for (int t = t0; t < t0 + W; t++)
      if (!known[t]) return false;
    const float a = ctx[t0], b = ctx[t0 + W - 1];
    for (int t = 1; t < W - 1; t++)
      if (std::fabs(ctx[t0 + t] - a - (b - a) * (float)t / (float)(W - 1)) >= fNeed) return true;
    return false;
  };
  for (int k = 0; nBefore - W - k >= 0 || nBefore + k + W <= nc; k++) {
    if (nBefore + k + W <= nc && bendsAsFar(nBefore + k)) return FALSE;
    if (nBefore - W - k >= 0 && bendsAsFar(nBefore - W - k)) return FALSE;
  }
  return TRUE;
}

void CRestoreCore::AdaptPostFilter()
{
  m_fNorm = StepPostFilter(m_fMeasure, m_fPfThreshold, m_fPfStepDown, m_fPfStepUp, m_fBeta);
}
