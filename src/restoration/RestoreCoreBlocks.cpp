// CRestoreCore: large-block tracking, repair by AR synthesis and the level ramp.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

// Finds long runs of flagged samples in the detection ring and replaces them with synthesised
// signal. Tracking fixes the block's bounds. At its first index the repair searches nearby signal
// for a period, then runs residuals and coefficients taken from outside the block through a
// four-tap recursion. StoreBlockResidual fills the history that the look-back mode reads, and
// InterpolateBlockLevel ramps the level that the repair adds.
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
    if (u >= MIN_BLOCK) {
      m_nBlockStart = n;
      m_nBlockEnd = n + u - 1;
      m_nTrackEnd = m_nBlockEnd - BLOCK_TAIL;
      m_nGuardEnd = m_nBlockEnd + BLOCK_GUARD;
      m_bTracking = m_bInBlock = m_bBlockSeen = TRUE;
      m_nNextDist = 0;
      for (; k < RING; k++) {
        if (m_detRing[(cur + k) & RMASK] & m_bitBlock) {
          // Counted from the block's last entry: a run of 50 with the next mark at offset 60 gives
          // 11, while 0 means no further mark in the ring.
          m_nNextDist = k - u + 1;
          break;
        }
      }
    }
  }
  if (m_bTracking && n > m_nTrackEnd) m_bTracking = FALSE;
  if (m_bInBlock && n > m_nBlockEnd) m_bInBlock = FALSE;
  if (m_bBlockSeen && n > m_nGuardEnd) m_bBlockSeen = FALSE;
}

// Picks the smallest sum among lags whose sum fell below that of the lag before: 5, 7, 4, 6, 3
// gives lag 5. Ties keep the shorter lag, and sums that never fall give 0, meaning no period.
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
  if (!m_bTracking && !m_bInBlock) return;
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
      if (nLags > reach) nLags = reach;
    }
    if (nLags < 0) nLags = 0;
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
    // With a period, the smallest multiple of T above len, so the source lies outside the block:
    // indices 100 to 149 with T = 20 give len 49 and D = 60.
    LONG D = T ? (len / T + 1) * T : len;
    m_nShift = bAfter ? D : -D;
    m_nLastPeriod = T;
    m_nLastShift = m_nShift;
    for (int i = 0; i < 4; i++) m_m[i] = m_x[i];
  }
  float r;
  float a[4];
  WORD pf;
  if (!bAfter) {
    const int pos = (int)((m_r0 + 1 + m_nShift) & RMASK);
    r = m_res0[pos];
    for (int k = 0; k < 4; k++) a[k] = m_coef0[k * RING + pos];
    pf = m_pulse0[pos];
  } else {
    const int pos = (int)((m_li + 1 + m_nShift) & RMASK);
    r = m_res1[pos];
    for (int k = 0; k < 4; k++) a[k] = m_coef1[k * RING + pos];
    pf = m_rings->pulse[(m_li + 1 + m_nShift) & RMASK];
  }
  const float level = m_fLevel;
  const float v = r + a[0] * m_m[0] + a[1] * m_m[1] + a[2] * m_m[2] + a[3] * m_m[3] + level;
  m_m[3] = m_m[2];
  m_m[2] = m_m[1];
  m_m[1] = m_m[0];
  // The recursion's memory excludes the level, which would otherwise pass through the coefficients
  // again.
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
  // Coefficients share the residual's slot, so a later repair reads a matching pair.
  for (int k = 0; k < 4; k++) m_coef0[k * RING + m_r0] = m_a[k];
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
      // Another block this close would fall into the average below, so the level stays flat.
      m_fEndLevel = m_fLevel;
    } else {
      float sum = 0.0f;
      const LONG first = m_nBlockEnd - n;
      for (int q = 0; q < 100; q++) {
        LONG off = first + q;
        // Past the look-ahead, its last sample is counted repeatedly, keeping the divisor at 100.
        if (off > LOOKAHEAD) off = LOOKAHEAD;
        sum += m_rings->look[(m_li + 1 + off) & RMASK];
      }
      m_fEndLevel = sum * 0.01f;
    }
  }
  // Needs a block of at least two samples. Halfway through, a ramp from 0 to 10 gives 5.
  m_fLevel = m_fStartLevel + (m_fEndLevel - m_fStartLevel) * (float)(n - m_nBlockStart) /
                               (float)(m_nBlockEnd - m_nBlockStart);
}
