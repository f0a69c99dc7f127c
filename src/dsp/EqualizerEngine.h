// Block engine of the graphic equalizer: one octave bank per channel, gains from ten band
// steps (a positive step is a cut of 1 dB) and an overall gain in decibels. The record's
// linear-phase flag is not used here: the record halves its own steps for a two-pass run.
// Init and ProcessBlock without an I/O run on the engine's own files or port; the forms with
// an I/O serve previews, tests and benchmarks.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/SoundEngineBase.h"
#include "dsp/OctaveFilterBank.h"
#include "dsp/SoundEngineIO.h"
#include "platform/base/WinTypes.h"

// The values the engine takes from the equalizer's parameter record, in its field order.
struct EQUALIZERSETTINGS {
  SHORT nBandCount = 10;
  SHORT nBand[10] = {};
  SHORT nLinearPhase = 0;
  SHORT nGain = 0;
};

class CEqualizerEngine : public CSoundEngineBase {
 public:
  enum { BLOCK_FRAMES = 4096, MAX_BANDS = 10 };

  CEqualizerEngine() = default;
  ~CEqualizerEngine() override;
  CEqualizerEngine(const CEqualizerEngine&) = delete;
  CEqualizerEngine& operator=(const CEqualizerEngine&) = delete;

  // Prepares a run for the input format. FALSE for a record whose band count lies outside
  // 0 .. 10, and after reporting "Out of memory.".
  BOOL Init(const EQUALIZERSETTINGS& settings);
  BOOL Init(const EQUALIZERSETTINGS& settings, const WAVEFORMATEX& format);
  BOOL Init(const EQUALIZERSETTINGS& settings, CEngineIO& io);
  // Runs the stream block by block until the input ends, a write fails or Stop is called.
  void ProcessBlock();
  void ProcessBlock(CEngineIO& io);
  // Equalizes up to 4096 frames of the input format (not bypassed); sets the clipping flag
  // when an output sample sits at a limit of the format.
  void ProcessFrames(const void* pIn, void* pOut, int nFrames);
  // New gains from the next frames equalized on, without resetting the banks (any thread,
  // never waiting for the run; the settings last given win). FALSE (nothing taken) for a band
  // count outside 0 .. 10.
  BOOL UpdateParameters(const EQUALIZERSETTINGS& settings);
  void Cleanup();

  void SetBypass(BOOL bBypass) { m_bBypass = bBypass; }
  void Stop() { m_bStop = TRUE; }
  BOOL GetClipped() const { return m_bClipped; }
  void SetClipped(BOOL bClipped) { m_bClipped = bClipped; }
  const float* GetGainFactors() const { return m_gainFactors; }
  int GetBankSplitters() const { return m_pBanks[0] ? m_pBanks[0]->GetSplitterCount() : 0; }

 private:
  BOOL TakeSettings(const EQUALIZERSETTINGS& settings);
  void TakePendingSettings();

  CSoundEngineIO m_io{*this};
  BOOL m_bStereo = FALSE;
  WORD m_nBytesPerSample = 2;
  WORD m_nChannels = 1;
  BOOL m_b16Bit = TRUE;
  float m_gainFactors[MAX_BANDS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<BYTE> m_inBlock, m_outBlock;
  int m_nRate = 0;
  std::unique_ptr<COctaveFilterBank> m_pBanks[2];
  SHORT m_nGain = 0;
  std::atomic<BOOL> m_bBypass{FALSE};
  std::atomic<BOOL> m_bStop{FALSE};
  std::atomic<BOOL> m_bClipped{FALSE};
  EQUALIZERSETTINGS m_settings;
  std::mutex m_pendingMutex;
  EQUALIZERSETTINGS m_pending;  // posted by UpdateParameters
  std::atomic<bool> m_bPending{false};
  BOOL m_bFinished = TRUE;
};
