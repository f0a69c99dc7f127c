// Octave-band equalizer of one channel: S crossovers (7, 8 or 9 by the sampling rate) split
// the signal into S + 1 bands that each take their own gain. Each crossover's low and high
// parts are squared order-6 Butterworth filters, in phase with each other and summing to an
// all-pass; every band also passes the all-passes of the crossovers below it, so the bands sum
// in phase and a band's gain acts around its own label only. With every band at one gain the
// output is the input times that gain, sample for sample.
#pragma once

#include "dsp/Butterworth.h"
#include "dsp/WideVectors.h"

class COctaveFilterBank {
 public:
  enum { MAX_SPLITTERS = 9, BANDS = 10 };
  // Sections of one crossover: its low part and its all-pass.
  enum { ORDER = 6, LOW_SECTIONS = ORDER, ALL_SECTIONS = ORDER / 2 };

  COctaveFilterBank(float fRate, ChannelMode mode);
  ~COctaveFilterBank() = default;

  void Reset();
  // Filters the bank's channel of the block into the output, times the overall factor.
  // pGains holds ten band gains; bands above the bank's count are unused.
  void Process(const float* pGains, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
               float fOverall);
  // Process for a left and a right bank over the same stereo block, both in one loop.
  static void ProcessStereo(COctaveFilterBank& left, COctaveFilterBank& right, const float* pGains,
                            BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                            float fOverall);

  int GetSplitterCount() const { return m_nSplitters; }
  // Builds by instruction set, with the same results: m_nIsa chooses one (-1: the newest the
  // processor has); tests lower it to run the others.
  enum { ISA_GENERIC = VECTORS_GENERIC, ISA_AVX2 = VECTORS_AVX2, ISA_AVX512 = VECTORS_AVX512 };
  static int SupportedIsa();
  int m_nIsa = -1;

  // Cut-off of crossover k in radians per sample.
  double GetSplitterW(int k) const { return m_w[k]; }

  // Frames over which new gains take over from the old ones, and over which the output moves
  // between the plain input (every band at one gain) and the filtered bands.
  enum { FADE_FRAMES = 512 };

  // Second-order sections in transposed direct form II over the denominator
  // 1 + a1 z^-1 + a2 z^-2. The low part's numerators are (1, 2, 1), their gains gathered in
  // one scale after the last section; the all-pass's are (a2, a1, 1).
  struct SECTION {
    double a1, a2;
  };
  struct CROSSOVER {
    SECTION low[LOW_SECTIONS];
    double scale;
    SECTION all[ALL_SECTIONS];
  };
  // Two state values per section, per crossover.
  struct CROSSOVERSTATE {
    double low[LOW_SECTIONS][2];
    double all[ALL_SECTIONS][2];
  };

 private:
  // Starts a move to new gains from where the gains stand.
  void TakeGains(const float* pGains);
  // Gain of band k, p frames into the move to the new gains.
  double GainAt(int k, int p) const
  {
    return p >= FADE_FRAMES ? m_gTo[k] : m_gFrom[k] + (m_gTo[k] - m_gFrom[k]) * (double(p) / FADE_FRAMES);
  }
  static void ProcessOn(COctaveFilterBank* const* pBanks, int nBanks, const float* pGains, BOOL b16Bit,
                        const void* pIn, int nInOffset, int nFrames, void* pOut, float fOverall);
  // The bank's hot loop over L banks side by side (1, or 2: a left and right pair), each crossover
  // in T slots (1 or 3) of the lanes of vectors Vec, for banks of up to S crossovers. LANES is that
  // layout: it derives V, the vectors that hold the slots (and checks that they fit), and moves the
  // states in and out of the lanes.
  template <typename Vec, int L, int T, int S>
  struct LANES;
  template <typename Vec, int L, int T, int S>
  static void Run(COctaveFilterBank* const* pBanks, const float* pGains, BOOL b16Bit, const void* pIn,
                  int nInOffset, int nFrames, void* pOut, float fOverall);

  CROSSOVER m_crossovers[MAX_SPLITTERS] = {};
  CROSSOVERSTATE m_state[MAX_SPLITTERS] = {};
  double m_w[MAX_SPLITTERS] = {};
  CButterworthLP m_channel;  // stride and start of the bank's channel
  int m_nSplitters = 0;
  double m_gFrom[BANDS] = {}, m_gTo[BANDS] = {};
  int m_nMoved = -1;    // frames of the move to m_gTo done; -1 after Reset (no gains yet)
  int m_nFlat = -1;     // whether m_gTo has every band at one gain; -1 after Reset
  int m_nFadeLeft = 0;  // frames left of a move between the plain input and the bands
  double m_fRate = 0;
};
