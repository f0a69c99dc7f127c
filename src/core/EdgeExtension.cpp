#include "core/EdgeExtension.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

enum { FIT_FRAMES = 2048, MOST_ORDER = 32 };

// The prediction-error filter a (a[0] = 1) of Burg's method: always stable, so a prediction
// from it stays bounded.
std::vector<double> BurgCoefficients(const std::vector<double>& x, int nOrder)
{
  std::vector<double> a(1, 1.0);
  if (x.size() < 2) return a;
  std::vector<double> f(x.begin() + 1, x.end()), b(x.begin(), x.end() - 1);
  for (int m = 0; m < nOrder && !f.empty(); ++m) {
    double num = 0, den = 0;
    for (size_t i = 0; i < f.size(); ++i) {
      num += f[i] * b[i];
      den += f[i] * f[i] + b[i] * b[i];
    }
    if (!(den > 0)) break;
    const double k = -2.0 * num / den;
    a.push_back(0.0);
    const std::vector<double> old = a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = old[i] + k * old[a.size() - 1 - i];
    // The next order's errors: forward errors lose their first, backward errors their last.
    for (size_t i = 0; i < f.size(); ++i) {
      const double fi = f[i], bi = b[i];
      f[i] = fi + k * bi;
      b[i] = bi + k * fi;
    }
    f.erase(f.begin());
    b.pop_back();
  }
  return a;
}

double SampleAt(const BYTE* p, int nFrame, int nChannels, int nBits, int c)
{
  const size_t i = size_t(nFrame) * nChannels + c;
  if (nBits == 8) return double(int(p[i]) - 128);
  return double(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8))));
}

void PutSample(BYTE* p, int nFrame, int nChannels, int nBits, int c, double v)
{
  const size_t i = size_t(nFrame) * nChannels + c;
  if (nBits == 8) {
    p[i] = BYTE(std::clamp(std::lround(v), -128L, 127L) + 128);
  } else {
    const uint16_t u = uint16_t(int16_t(std::clamp(std::lround(v), -32768L, 32767L)));
    p[2 * i] = BYTE(u & 0xFF);
    p[2 * i + 1] = BYTE(u >> 8);
  }
}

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
    x[size_t(i)] = pSamples[bBefore ? nFit - 1 - i : nSamples - nFit + i];
    mean += x[size_t(i)];
  }
  mean = nFit > 0 ? mean / nFit : 0.0;
  for (double& v : x) v -= mean;
  const std::vector<double> a = BurgCoefficients(x, std::min<int>(MOST_ORDER, nFit / 4));
  const size_t p = a.size() - 1;
  std::vector<double> history(x.end() - long(std::min(p, x.size())), x.end());
  history.insert(history.begin(), p - history.size(), 0.0);
  for (int n = 0; n < nExtension; ++n) {
    double v = 0;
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
    for (int i = 0; i < nFit; ++i) x[size_t(i)] = SampleAt(pFrames, nFrom + i, nChannels, nBits, c);
    ExtendSamples(x.data(), nFit, side, nExtension, y.data());
    for (int n = 0; n < nExtension; ++n) PutSample(pOut, n, nChannels, nBits, c, y[size_t(n)]);
  }
}
