/*
 * Continues sound past an end of a stretch by linear prediction. ExtendEdge splits interleaved
 * frames into channels, hands each to ExtendSamples and stores the predicted values back in the
 * same format. ExtendSamples works on values ordered away from the stretch, so one recursion
 * serves both sides.
 */
#include "core/EdgeExtension.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LeastSquares.h"
#include "core/StoredSample.h"

namespace {

enum { FIT_FRAMES = 2048, MOST_ORDER = 32 };

}  // namespace

int EdgeExtensionFrames(DWORD nSamplesPerSec)
{
  return int(std::max<DWORD>(nSamplesPerSec / 2, 1));
}

void ExtendSamples(const double* pSamples, int nSamples, EdgeSide side, int nExtension, double* pOut)
{
  const bool bBefore = side == EdgeSide::before;
  const int nFit = std::min<int>(std::max(nSamples, 0), FIT_FRAMES);
  // The values next to the end, in the order the prediction runs: away from the stretch.
  std::vector<double> x(static_cast<size_t>(nFit));
  double mean = 0;
  for (int i = 0; i < nFit; ++i) {
    // Before the stretch the values are taken reversed: with nFit 3 the indices are 2, 1, 0, so
    // the value at the end comes last.
    x[size_t(i)] = pSamples[bBefore ? nFit - 1 - i : nSamples - nFit + i];
    mean += x[size_t(i)];
  }
  mean = nFit > 0 ? mean / nFit : 0.0;
  for (double& v : x) v -= mean;
  // The order is at most a quarter of the values: 100 give 25, 2048 give 32. Fewer than four give
  // order 0, and the extension is then the constant mean.
  const std::vector<double> a = BurgPredictor(x, std::min<int>(MOST_ORDER, nFit / 4));
  const size_t p = a.size() - 1;
  std::vector<double> history(x.end() - long(std::min(p, x.size())), x.end());
  history.insert(history.begin(), p - history.size(), 0.0);
  for (int n = 0; n < nExtension; ++n) {
    double v = 0;
    // The newest value is history[p - 1], which a[1] weighs.
    for (size_t i = 1; i <= p; ++i) v -= a[i] * history[p - i];
    if (p > 0) {
      history.erase(history.begin());
      history.push_back(v);
    }
    pOut[bBefore ? nExtension - 1 - n : n] = v + mean;
  }
}

void ExtendEdge(const BYTE* pFrames, int nFrames, int nChannels, int nBits, EdgeSide side, int nExtension,
                BYTE* pOut)
{
  const int nFit = std::min<int>(std::max(nFrames, 0), FIT_FRAMES);
  const int nFrom = side == EdgeSide::before ? 0 : nFrames - nFit;
  std::vector<double> x(static_cast<size_t>(nFit)), y(static_cast<size_t>(std::max(nExtension, 0)));
  for (int c = 0; c < nChannels; ++c) {
    for (int i = 0; i < nFit; ++i)
      x[size_t(i)] = ReadSample(pFrames, size_t(nFrom + i) * nChannels + c, nBits);
    ExtendSamples(x.data(), nFit, side, nExtension, y.data());
    for (int n = 0; n < nExtension; ++n)
      WriteSample<SampleRounding::nearest>(pOut, size_t(n) * nChannels + c, nBits, y[size_t(n)]);
  }
}
