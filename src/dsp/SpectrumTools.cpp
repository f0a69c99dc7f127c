/*
 * Stateless loops that read one caller-owned buffer and fill another, the first weighting
 * neighbouring spectrum bins and the second unpacking interleaved samples into one block per
 * channel.
 */
#include "dsp/SpectrumTools.h"

#include <cstdint>

void ApplyFrequencyWindow(const float* pInput, float* pOutput, int nStride, int nLength)
{
  const float c1 = -0.1817f, c2 = -0.1707f, c3 = -0.1476f;
  const int s = nStride;
  const int nBins = nLength / (2 * s);
  auto re = [&](int bin) { return pInput[2 * (bin < 0 ? -bin : bin)]; };
  auto im = [&](int bin) { return pInput[2 * (bin < 0 ? -bin : bin) + 1]; };
  // The output must not be the input buffer, since each bin reads unwindowed neighbours on both
  // sides. The input must reach past the half: length 1024 with stride 1 gives 512 bins, and the
  // last, 511, reads up to bin 514.
  for (int k = 0; k < nBins; ++k) {
    const int b = k * s;
    pOutput[2 * b] = re(b) + c1 * (re(b - s) + re(b + s)) + c2 * (re(b - 2 * s) + re(b + 2 * s)) +
                     c3 * (re(b - 3 * s) + re(b + 3 * s));
    pOutput[2 * b + 1] = im(b) + c1 * (im(b - s) + im(b + s)) + c2 * (im(b - 2 * s) + im(b + 2 * s)) +
                         c3 * (im(b - 3 * s) + im(b + 3 * s));
  }
}

void SamplesToFloatChannels(int nFrames, int nChannels, int nBitsPerSample, const void* pSamples,
                            float* pOutput)
{
  const int nCh = nChannels == 2 ? 2 : 1;
  if (nBitsPerSample == 8) {
    const uint8_t* p = static_cast<const uint8_t*>(pSamples);
    for (int c = 0; c < nCh; ++c)
      for (int i = 0; i < nFrames; ++i) pOutput[c * nFrames + i] = float(int(p[i * nCh + c]) - 128);
  } else {
    const int16_t* p = static_cast<const int16_t*>(pSamples);
    for (int c = 0; c < nCh; ++c)
      for (int i = 0; i < nFrames; ++i) pOutput[c * nFrames + i] = float(p[i * nCh + c]);
  }
}
