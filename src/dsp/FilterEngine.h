// Block engine of the five Toolbox filters: one filter object per channel, designed from a
// small parameter block, run over the stream in blocks of 8192 frames. Linear phase is the
// runner's business (two passes); the engine ignores the block's flag. Start and ProcessBlock
// without an I/O run on the engine's own files or port; the forms with an I/O serve previews,
// tests and benchmarks.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/SoundEngineBase.h"
#include "dsp/Butterworth.h"
#include "dsp/FrameHistory.h"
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
  // Frames over which a new design takes over from the one playing.
  enum { FADE_FRAMES = 2048 };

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
  // Filters any number of frames (or copies them when bypassed).
  void ProcessFrames(const void* pIn, void* pOut, int nFrames);
  // New values of the kind set, while the stream runs (any thread, never waiting for the run): the
  // next frames filtered take the new design, with a state that the last second of input left in
  // it, fading over from the design heard within FADE_FRAMES; the values last given win.
  void UpdateParameters(const void* pParameters);
  // The same for filters of another kind (and order argument, as SetOrder).
  void UpdateDesign(int nKind, int nOrder, const void* pParameters);
  void Finish();

  void SetBypass(BOOL bBypass) { m_bBypass = bBypass; }
  void Stop() { m_bStop = TRUE; }
  int GetOrder() const { return m_nOrder; }
  float GetNotchQuality() const { return m_q; }
  float GetW() const { return m_w; }

 private:
  // The filter objects of every kind for each channel; one design of one kind runs at a time.
  struct FILTERSET {
    int nKind = 0;
    std::unique_ptr<CButterworthLP> pLowPass[2];
    std::unique_ptr<CButterworthHP> pHighPass[2];
    std::unique_ptr<CButterworthBP> pBandPass[2];
    std::unique_ptr<CNotchSection> pNotch[2];
    std::unique_ptr<CButterworthBS> pBandStop[2];
  };
  // A design posted by UpdateDesign for the run to take.
  struct PENDINGDESIGN {
    int nKind = 0;
    int nOrder = 0;
    BYTE parameters[16] = {};
  };

  void TakeParameters(const void* pParameters);
  void ComputeDesign();
  void Allocate(FILTERSET& set);
  // Designs the set for the engine's kind and values, from silence; FALSE for an unknown kind.
  BOOL Design(FILTERSET& set);
  void ResetFilters();
  void Run(FILTERSET& set, const void* pIn, void* pOut, int nFrames);
  // Filters a stereo block with both channels in one loop; FALSE when the kind's pair is not there.
  BOOL FilterStereo(FILTERSET& set, const void* pIn, void* pOut, int nFrames);
  // Up to BLOCK_FRAMES frames: the design playing, the fade to a new one, the posted design taken.
  void ProcessPiece(const BYTE* pIn, BYTE* pOut, int nFrames);
  // Takes a posted design into the other set, warmed over the input kept, and starts the fade.
  void TakePendingDesign();
  // Runs the set over the input kept, oldest frame first.
  void Warm(FILTERSET& set);
  int FrameBytes() const { return m_nChannels * m_nBytesPerSample; }

  CSoundEngineIO m_io{*this};
  int m_nRate = 44100;
  float m_fFrequency = 0, m_fLower = 0, m_fUpper = 0;
  int m_nOption = 0;
  int m_nOrder = 4;
  int m_nOrderArgument = 0;
  int m_nLinearPhase = 0;
  float m_w = 0, m_w1 = 0, m_w2 = 0, m_q = 0;
  std::vector<BYTE> m_inBlock, m_outBlock;
  FILTERSET m_sets[2];
  int m_nLive = 0;                // the set heard
  int m_nFadeDone = -1;           // frames of the fade to the other set done; -1: no fade
  std::vector<BYTE> m_fadeBlock;  // the other set's output during a fade
  CFrameHistory m_history;        // the last second of input
  std::mutex m_pendingMutex;
  PENDINGDESIGN m_pending;
  std::atomic<bool> m_bPending{false};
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
