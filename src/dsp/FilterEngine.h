// Block engine of the five Toolbox filters: one filter object per channel, designed from a
// small parameter block, run over the stream in blocks of 8192 frames. Linear phase is the
// runner's business (two passes); the engine ignores the block's flag. Start and ProcessBlock
// without an I/O run on the engine's own files or port; the forms with an I/O serve previews,
// tests and benchmarks.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/SoundEngineBase.h"
#include "dsp/Butterworth.h"
#include "dsp/SoundEngineIO.h"
#include "platform/base/WinTypes.h"

enum {
  FILTER_KIND_LOWPASS = 1,
  FILTER_KIND_HIGHPASS = 2,
  FILTER_KIND_BANDPASS = 3,
  FILTER_KIND_NOTCH = 4,
  FILTER_KIND_BANDSTOP = 5,
};

class CFilterEngine : public CSoundEngineBase {
 public:
  enum { BLOCK_FRAMES = 8192 };

  CFilterEngine() = default;
  ~CFilterEngine() override;
  CFilterEngine(const CFilterEngine&) = delete;
  CFilterEngine& operator=(const CFilterEngine&) = delete;

  // Bytes of the parameter block of a kind: 16 for band-pass and band-stop, else 12.
  static int ParameterSize(int nKind);
  // Order of an option: 0 gives 4, 1 gives 8, 2 gives 14, any other 4.
  static int OrderOfOption(int nOption);
  // Order of each of the two passes of a linear-phase run: 0 gives 2, 1 gives 4, 2 gives 8, any
  // other 2; without linear phase the order of the option.
  static int PassOrder(int nOption, BOOL bLinearPhase);
  // Rejection bandwidth in hertz of a notch width index.
  static float NotchBandwidth(int nIndex);

  void SetKind(int nKind) { m_nKind = nKind; }
  // The order of the next designs (not of the notch); 0: the order of the option.
  void SetOrder(int nOrder) { m_nOrderArgument = nOrder; }
  // Takes the block (when given), reads the input format, designs the filters and allocates
  // the blocks. FALSE when memory ran out.
  BOOL Start(const void* pParameters);
  BOOL Start(const void* pParameters, const WAVEFORMATEX& format);
  BOOL Start(const void* pParameters, CEngineIO& io);
  // Runs the stream until the input ends, a write fails or Stop is called.
  void ProcessBlock();
  void ProcessBlock(CEngineIO& io);
  // Filters up to 8192 frames (or copies them when bypassed).
  void ProcessFrames(const void* pIn, void* pOut, int nFrames);
  // New values while the stream runs: the existing filters are redesigned, their state kept.
  void UpdateParameters(const void* pParameters);
  void Finish();

  void SetBypass(BOOL bBypass) { m_bBypass = bBypass; }
  void Stop() { m_bStop = TRUE; }
  int GetOrder() const { return m_nOrder; }
  float GetNotchQuality() const { return m_q; }
  float GetW() const { return m_w; }

 private:
  void TakeParameters(const void* pParameters);
  void ComputeDesign();
  void ResetFilters();
  // Filters a stereo block with both channels in one loop; FALSE when the kind's pair is not there.
  BOOL FilterStereo(const void* pIn, void* pOut, int nFrames);

  CSoundEngineIO m_io{*this};
  int m_nRate = 44100;
  float m_fFrequency = 0, m_fLower = 0, m_fUpper = 0;
  int m_nOption = 0;
  int m_nOrder = 4;
  int m_nOrderArgument = 0;
  int m_nLinearPhase = 0;
  float m_w = 0, m_w1 = 0, m_w2 = 0, m_q = 0;
  std::vector<BYTE> m_inBlock, m_outBlock;
  std::unique_ptr<CButterworthLP> m_pLowPass[2];
  std::unique_ptr<CButterworthHP> m_pHighPass[2];
  std::unique_ptr<CButterworthBP> m_pBandPass[2];
  std::unique_ptr<CNotchSection> m_pNotch[2];
  std::unique_ptr<CButterworthBS> m_pBandStop[2];
  int m_nRemaining = 0;
  BOOL m_bStereo = FALSE;
  WORD m_nBytesPerSample = 2;
  WORD m_nChannels = 1;
  BOOL m_b16Bit = TRUE;
  int m_nKind = FILTER_KIND_LOWPASS;
  std::atomic<BOOL> m_bBypass{FALSE};
  std::atomic<BOOL> m_bStop{FALSE};
  BYTE m_parameters[16] = {};
  BOOL m_bHasParameters = FALSE;
  BOOL m_bFinished = TRUE;
};
