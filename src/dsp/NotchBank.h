// Hum remover: a chain of second-order notches, one per harmonic of a base frequency (odd,
// even or all harmonics), each H(z) = (1 + A(z)) / 2 with A a second-order allpass, so the
// notch has its zero at the harmonic and half power bandwidth-percent of it lower.
#pragma once

#include <complex>
#include <vector>

#include "dsp/WideVectors.h"
#include "platform/base/WinTypes.h"

class CNotchBank {
 public:
  enum { HARMONICS_ODD = 0, HARMONICS_EVEN = 1, HARMONICS_ALL = 2 };

  // Block length in bytes (4096 by default) sizes the work buffers; longer blocks are
  // processed in pieces of that size.
  CNotchBank(const WAVEFORMATEX& format, UINT nMultiplicity, UINT nBaseFrequency, double dBandwidth,
             int nBlockLength = 4096);
  virtual ~CNotchBank();

  // Caps the multiplicity to rate / 2 / f0 and designs every notch; notches whose harmonic
  // lies at or above half the sampling rate are skipped. FALSE for a base frequency below
  // 1 Hz, with which the bank passes the sound unchanged.
  BOOL Design();
  // Filters one block of interleaved samples; returns the bytes produced.
  int Process(const void* pIn, int nBytes, void* pOut);
  // New values while a stream runs; the running notches keep their histories. FALSE (and
  // nothing changes) for a base frequency below 1 Hz.
  BOOL Update(UINT nMultiplicity, double dFrequency, double dBandwidth);
  // Silences every notch's history, as before a stream's first frame.
  void Reset();
  // Sets every running notch's history to what the sound in the given frames (the first of the
  // stream) would have left there had it gone on before them, so that a steady hum is taken out
  // from the first frame on, not as the notches settle. The steady part is the level and the
  // sinusoid at each notch's frequency: fitted together over the head (the first four periods, at
  // most a quarter second) when the head holds nothing else (a hum through silence), else the
  // median of their fits over quarter-second windows, which music that comes and goes hardly
  // moves, and no larger than the head could hold (a hum after a lead-in, or fading in, is left
  // to the notches as they settle). The rest of the sound is continued before the first frame by
  // prediction and run through the notches. Frames shorter than two periods of the base
  // frequency leave the histories as they are.
  void StartFromSignal(const void* pIn, int nBytes);
  // What the head may hold besides the steady components (in steps of the format) and still
  // count as holding nothing else; up to twice that, the two estimates are blended.
  static constexpr double QUIET_STEPS = 2.0;
  // Frames from which the rest of the sound is continued before the first, and for how long.
  enum { REST_FRAMES = 2048 };
  static constexpr double LEAD_IN_SECONDS = 1.0;

  // Builds of the mono pass by instruction set, with the same results: m_nIsa chooses one (-1:
  // the newest the processor has; below AVX-512 the generic one runs); tests lower it to run
  // the others.
  enum { ISA_GENERIC = VECTORS_GENERIC, ISA_AVX2 = VECTORS_AVX2, ISA_AVX512 = VECTORS_AVX512 };
  static int SupportedIsa();
  int m_nIsa = -1;

  void SetHarmonicSet(int nSet) { m_nHarmonicSet = nSet; }
  UINT GetMultiplicity() const { return m_nMultiplicity; }
  int GetActiveNotches() const { return m_nActive; }
  // Frequency in hertz of notch i.
  double GetNotchFrequency(int i) const;
  const double* GetCoefficients(int i, double c[3]) const;

 private:
  // The notches the arrays hold for a multiplicity at a base frequency: no more than Design keeps.
  size_t Slots(UINT nMultiplicity, UINT nBaseFrequency) const;
  enum { MONO_GROUP = 8 };
  template <int K>
  void FilterCascade(const float* pSrc, float* pDst, int nFrames, int nFirst);
  void FilterMono(const float* pSrc, float* pDst, int nFrames, int nFirst, int nCount);
  void FilterChannelPair(const float* pSrc, float* pDst, int nFrames, int nNotch);
  void FloatChannelsToSamples(const float* pSrc, int nFrames, void* pOut);
  UINT HarmonicNumber(int i) const;
  // The phases of StartFromSignal: the head's fit, the windows' median, the start of a channel.
  struct STARTPLAN;
  static std::complex<double> WindowsMedian(const float* s, const STARTPLAN& plan, size_t m, double dHeadRms);
  void StartChannel(int c, const float* s, int nFrames, const STARTPLAN& plan,
                    std::vector<std::complex<double>> amp);

  // Coefficients and the recurrences in double: in single precision the zero of a narrow
  // low notch lands hundredths of a hertz off its frequency, which limits its depth to 30-40 dB.
  std::vector<double> m_c0, m_c1, m_c2;
  std::vector<double> m_inHistory, m_outHistory;
  WAVEFORMATEX m_format;
  std::vector<float> m_work;  // buffers A and B
  int m_nBlockLength;
  UINT m_nBaseFrequency;
  double m_dBandwidth;
  UINT m_nMultiplicity;
  int m_nHarmonicSet = HARMONICS_ODD;
  int m_nActive = 0;
  int m_nChannels;
  int m_nBytesPerSample;
  int m_nWorkFrames;
};
