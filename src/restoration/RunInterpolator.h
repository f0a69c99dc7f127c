// CRunInterpolator: least-squares autoregressive interpolation of a long gap.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

// Fills a gap of up to MAX_GAP samples from the samples on either side of it:
// an autoregressive model of order up to ORDER is fitted to the known samples
// (covariance method), and the gap takes the values that minimise the sum of
// the model's squared prediction errors over every window that touches it.
// A long gap in piano, guitar or speech is bridged with the waveform the
// model carries from both sides, where the state-space interpolator of the
// alarms, of order 4, only draws a smooth line.
//
// The caller hands a work area of WorkDoubles() doubles, taken once when its
// buffers are set up; Fill then allocates nothing.
class CRunInterpolator {
 public:
  enum {
    ORDER = 64,          // model order: carries the partials of piano and guitar
    MAX_GAP = 1024,      // longest gap filled
    MAX_SIDE = 512,      // known samples used on either side
    MARKED_SIDE = 1024,  // known samples used on either side of a run marked by hand
    MAX_COUNT = 2 * MARKED_SIDE + MAX_GAP,
    MIN_ORDER = 8  // the lowest order tried when a fill leaves the range of the known samples
  };

  static size_t WorkDoubles();
  void SetWork(double* pWork) { m_pWork = pWork; }

  // v[0 .. nCount - 1] holds the samples, the gap at nGapStart .. nGapStart +
  // nGap - 1 (its values are ignored). On success the gap's samples are
  // replaced and TRUE returned; FALSE when the gap is too long, the known
  // samples too few for a model, the solution fails or no order from the one
  // the sides support down to MIN_ORDER keeps the fill within the range of
  // the known samples (and RANGE_MARGIN of it): v is then unchanged.
  BOOL Fill(float* v, int nCount, int nGapStart, int nGap) const;

  // As Fill, for a run marked by hand that may still carry the sound: its
  // samples as read count as observations of it, each weighed by the
  // model's mean square prediction error over the power of the disturbance
  // about it (REPAIR_REACH samples on either side), taken from the run as
  // read less the fill and then less each solution, over REPAIR_PASSES
  // passes; a sample whose disturbance has more than REPAIR_DROP times the
  // power of the known samples counts for nothing. Where the run stands far
  // out of what both sides foretell it takes the fill; where it stays
  // close, the sound as read. With nNear, the model's error is taken over
  // the nNear windows next to the run on either side only: a run in a quiet
  // stretch beside loud sound is weighed against the quiet.
  BOOL Repair(float* v, int nCount, int nGapStart, int nGap, int nNear = 0) const;
  enum { REPAIR_PASSES = 3, REPAIR_REACH = 8 };
  // A pass that moves no sample by this much from the last solution (at
  // first the fill) ends the passes: the next would weigh the same.
  static constexpr double REPAIR_SETTLED = 0.5;
  static constexpr double REPAIR_DROP = 8.0;
  // A fill may pass the range of the known samples by this share of it: a
  // peak hidden in the gap may stand a little above those on either side.
  static constexpr double RANGE_MARGIN = 0.125;

  // The model order that nBefore and nAfter known samples on either side
  // support: at most either side's count, and three windows per coefficient.
  static int OrderFor(int nBefore, int nAfter);

 private:
  // The fill of Fill about the known samples' mean, into the work area's
  // gap values and model (of order K).
  BOOL Interpolate(const float* v, int nCount, int nGapStart, int nGap, int& K, double& mean) const;
  BOOL EstimateModel(const double* x, int nCount, int g0, int g1, int K, double* b) const;
  // The fill's system is kept for SolveWeighted.
  BOOL SolveGap(const double* x, int nCount, int g0, int nGap, int K, const double* b, double* u) const;
  // The last SolveGap's system with u on entry the gap's samples as read
  // (about the mean), each adding w[i] times its squared distance from them
  // to the sum.
  BOOL SolveWeighted(int nGap, int K, double* u, const double* w) const;

  double* m_pWork = nullptr;
};
