// Runs a cascade of K stages over a block with stage k one frame behind stage k - 1: at step t
// stage k works on frame t - k, from what stage k - 1 made at step t - 1. The stages of one
// step then hang on each other only through the step before, so their recurrences overlap,
// and each stage still computes what it would frame by frame.
#pragma once

#include <algorithm>
#include <type_traits>

// step(t, lo, hi) runs stages hi down to lo at step t (the last first, so that each reads what
// the one before made at the last step). Between the first and the last K - 1 steps lo and hi
// are constants 0 and K - 1; a step with hi == K - 1 finishes frame t - (K - 1).
template <int K, typename Step>
[[gnu::always_inline]] inline void RunSkewed(int nFrames, Step step)
{
  const int nSteps = nFrames + K - 1;
  auto partial = [&](int t) __attribute__((always_inline))
  {
    step(t, std::max(0, t - nFrames + 1), std::min(K - 1, t));
  };
  int t = 0;
  for (; t < std::min(K - 1, nSteps); ++t) partial(t);
  for (; t < nFrames; ++t) step(t, std::integral_constant<int, 0>(), std::integral_constant<int, K - 1>());
  for (; t < nSteps; ++t) partial(t);
}
