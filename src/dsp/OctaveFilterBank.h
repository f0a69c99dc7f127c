// Octave-band splitter of one channel: S order-8 low-passes (7, 8 or 9 by the sampling
// rate) whose gain differences telescope into one gain per band.
#pragma once

#include <memory>

#include "dsp/Butterworth.h"
#include "dsp/WideVectors.h"

class COctaveFilterBank {
 public:
  enum { MAX_SPLITTERS = 9, BANDS = 10 };

  COctaveFilterBank(float fRate, ChannelMode mode);
  ~COctaveFilterBank();
  void Destroy();

  void Reset();
  // Filters the bank's channel of the block: output = (sum of band gains applied) times the
  // overall factor. pGains holds ten band gains; bands above the bank's count are unused.
  int Process(const float* pGains, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
              float* pAccumulator, int nAccOffset, float fOverall);
  // Process for a left and a right bank over the same stereo block, both in one loop.
  static int ProcessStereo(COctaveFilterBank& left, COctaveFilterBank& right, const float* pGains,
                           BOOL b16Bit, const void* pIn, int nInOffset, int nFrames, void* pOut,
                           float* pAccumulator, int nAccOffset, float fOverall);
  // The same, one splitter pass after the other (the reference of Process).
  int ProcessBySplitter(const float* pGains, BOOL b16Bit, const void* pIn, int nInOffset, int nFrames,
                        void* pOut, float* pAccumulator, int nAccOffset, float fOverall);

  // Builds by instruction set, with the same results: m_nIsa chooses one (-1: the newest the
  // processor has); tests lower it to run the others.
  enum { ISA_GENERIC = VECTORS_GENERIC, ISA_AVX2 = VECTORS_AVX2, ISA_AVX512 = VECTORS_AVX512 };
  static int SupportedIsa();
  int m_nIsa = -1;

  BOOL IsOk() const { return m_bOk; }
  int GetSplitterCount() const { return m_nSplitters; }
  const CButterworthLP* GetSplitter(int k) const { return m_pSplitters[k].get(); }

 private:
  static int ProcessOn(COctaveFilterBank* const* pBanks, int nBanks, const float* pGains, BOOL b16Bit,
                       const void* pIn, int nInOffset, int nFrames, void* pOut, float* pAccumulator,
                       int nAccOffset, float fOverall);
  template <typename Vec, int V>
  static int ProcessBanks(COctaveFilterBank* const* pBanks, int nBanks, const float* pGains, BOOL b16Bit,
                          const void* pIn, int nInOffset, int nFrames, void* pOut, float* pAccumulator,
                          int nAccOffset, float fOverall);

  std::unique_ptr<CButterworthLP> m_pSplitters[MAX_SPLITTERS];
  CButterworthLP m_channel;  // stride and start of the bank's channel
  BOOL m_bOk = FALSE;
  int m_nSplitters = 0;
};
