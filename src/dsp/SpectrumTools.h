// Conversion and windowing routines shared by the spectrum tools and the notch bank.
#pragma once

#include "platform/base/WinTypes.h"

// Windows a spectrum (complex floats, real part first) in the frequency domain: for
// k = 0 .. n/(2s) - 1, output bin ks = input bin ks + c1 (bins (k-1)s, (k+1)s) + c2 (bins
// (k-2)s, (k+2)s) + c3 (bins (k-3)s, (k+3)s); bins below 0 are mirrored. Other output bins
// are left alone. Callers scale the resulting power by 0.856.
void ApplyFrequencyWindow(const float* pInput, float* pOutput, int nStride, int nLength);

// Converts 8-bit (byte - 128) or 16-bit samples, mono or interleaved stereo, to floats:
// the first channel's frames, then for stereo the second channel's frames. No scaling.
void SamplesToFloatChannels(int nFrames, int nChannels, int nBitsPerSample, const void* pSamples,
                            float* pOutput);
