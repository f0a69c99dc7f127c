// Helpers of the streaming tests: WAV files written and read byte by byte, a temporary folder, a
// gain-and-smoothing test processor with its parameter record, and waits with generous bounds.
#pragma once

#include "core/ProcessParams.h"
#include "core/SoundProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct WavData {
  int nChannels = 1;
  int nRate = 22050;
  int nBits = 16;
  std::vector<uint8_t> bytes;  // the data chunk as stored

  int BlockAlign() const { return nChannels * nBits / 8; }
  int Frames() const { return int(bytes.size()) / BlockAlign(); }
  // Samples as 16-bit values (8-bit ones widened as (x - 128) * 256).
  std::vector<int16_t> Samples() const;
  static WavData FromSamples(int nChannels, int nRate, int nBits, const std::vector<int16_t>& samples);
};

void WriteWav(const std::string& path, const WavData& wav);
// Reads a canonical 44-byte-header file; fails the test on anything else.
WavData ReadWav(const std::string& path);

// A folder of its own for each test, removed afterwards.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::filesystem::path m_dir;
};

// Waits until pred() holds, at most nSeconds; returns pred().
bool WaitFor(const std::function<bool()>& pred, int nSeconds = 10);

// The record of CGainProcessor: y = gain * (smooth * y[n-1] + (1 - smooth) * x), per channel, in
// single precision, limited and truncated to 16 bits.
class CGainParams : public CProcessParams {
 public:
  float m_fGain = 1.0f;
  float m_fSmooth = 0.0f;
  BOOL m_bLinearPhase = FALSE;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return sizeof(float) * 2 + sizeof(BOOL); }
  BOOL SupportsLinearPhase() const override { return TRUE; }
  BOOL IsLinearPhase() const override { return m_bLinearPhase; }
  // Two passes apply the gain twice: each pass takes its square root.
  void AdjustForLinearPhase() override;
};

// The test processor: works block by block (1024 frames), taking the engine lock around each block's
// processing only, so that new parameters apply between blocks. Counts its destructions.
class CGainProcessor : public CSoundProcessor {
  DECLARE_DYNCREATE(CGainProcessor)
 public:
  CGainProcessor();
  ~CGainProcessor() override;

  int Process() override;
  BOOL SetParameters(CProcessParams* pParams) override;
  void GetParameters(CProcessParams* pParams) override;
  CProcessParams* CreateParameters() override { return new CGainParams; }
  BOOL CanApplyParameters(CProcessParams* pParams) override { return m_bApplyInPlace; }
  BOOL CanBypassInPlace() override { return m_bApplyInPlace; }
  // As a processor that settles from the signal itself: two passes run without the extensions.
  BOOL StartsFromSignal() override { return m_bStartsFromSignal; }

  CGainParams m_params;
  std::vector<float> m_state;
  static std::atomic<int> s_nDestroyed;
  static std::atomic<bool> s_bApplyInPlace;
  static std::atomic<bool> s_bStartsFromSignal;
  // A pause after each block, so that a run lasts long enough to be stopped part way.
  static std::atomic<int> s_nBlockMicroseconds;
  BOOL m_bApplyInPlace;
  BOOL m_bStartsFromSignal;
};

CSoundProcessor* StartGainProcessor();
// The same, with these settings.
CSoundProcessor* StartGainProcessor(CGainParams* pParams);

// The reference of one pass of CGainProcessor over interleaved 16-bit samples.
std::vector<int16_t> GainReference(const std::vector<int16_t>& in, int nChannels, float fGain, float fSmooth);
std::vector<int16_t> ReverseFrames(const std::vector<int16_t>& in, int nChannels);
std::vector<int16_t> Ramp(int nSamples, int nStep = 7);
