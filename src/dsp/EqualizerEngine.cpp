/*
 * Equalizes PCM blocks with one filter bank per channel. Init checks the format and builds the
 * banks and buffers; ProcessBlock then reads, filters or copies, and writes until the stream ends.
 * Settings from other threads are only posted under a mutex, and the processing thread takes them
 * over between blocks, so the gains do not change within a block.
 */
#include "dsp/EqualizerEngine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "dsp/BlockHelpers.h"
#include "dsp/DspMessages.h"

CEqualizerEngine::~CEqualizerEngine()
{
  if (!m_bFinished) Cleanup();
}

BOOL CEqualizerEngine::TakeSettings(const EQUALIZERSETTINGS& settings)
{
  // The count indexes a ten-entry array: a damaged preset or history record is refused.
  if (settings.nBandCount < 0 || settings.nBandCount > MAX_BANDS) return FALSE;
  m_settings = settings;
  for (int k = 0; k < m_settings.nBandCount; ++k) {
    // One loop at most runs, by the sign of the step: 6 gives a factor of about 0.50, -6 about
    // 2.0, and 0 leaves 1.
    float f = 1.0f;
    const int s = m_settings.nBand[k];
    for (int i = 0; i < s; ++i) f *= 0.891250938f;
    for (int i = 0; i > s; --i) f /= 0.891250938f;
    m_gainFactors[k] = f;
  }
  m_nGain = m_settings.nGain;
  return TRUE;
}

BOOL CEqualizerEngine::Init(const EQUALIZERSETTINGS& settings)
{
  return Init(settings, m_io);
}

BOOL CEqualizerEngine::Init(const EQUALIZERSETTINGS& settings, CEngineIO& io)
{
  // Mono, 16 bits at 44100 Hz stands when the I/O knows no format.
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  io.GetInputFormat(format);
  return Init(settings, format);
}

BOOL CEqualizerEngine::Init(const EQUALIZERSETTINGS& settings, const WAVEFORMATEX& format)
{
  if (!IsEngineFormat(format.nChannels, format.wBitsPerSample) || !TakeSettings(settings)) return FALSE;
  {
    // The settings given here are the newest: later ones are posted anew.
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_bPending = false;
  }
  m_b16Bit = format.wBitsPerSample != 8;
  m_nBytesPerSample = m_b16Bit ? 2 : 1;
  m_bStereo = format.nChannels == 2;
  m_nChannels = m_bStereo ? 2 : 1;
  m_nRate = int(format.nSamplesPerSec);
  m_bFinished = FALSE;
  try {
    const size_t nSamples = size_t(BLOCK_FRAMES) * m_nChannels;
    m_inBlock.assign(nSamples * m_nBytesPerSample, 0);
    m_outBlock.assign(nSamples * m_nBytesPerSample, 0);
    m_pBanks[0].reset(
      new COctaveFilterBank(float(m_nRate), m_bStereo ? ChannelMode::Left : ChannelMode::Mono));
    if (m_bStereo) m_pBanks[1].reset(new COctaveFilterBank(float(m_nRate), ChannelMode::Right));
  } catch (const std::bad_alloc&) {
    // Dropping both banks lets the check below catch a failed block allocation too, even when
    // banks of an earlier run still exist.
    m_pBanks[0].reset();
    m_pBanks[1].reset();
  }
  if (!m_pBanks[0] || (m_bStereo && !m_pBanks[1])) {
    DspErrorBox(IDS_DSP_OUT_OF_MEMORY);
    Cleanup();
    return FALSE;
  }
  for (auto& p : m_pBanks)
    if (p) p->Reset();
  return TRUE;
}

BOOL CEqualizerEngine::UpdateParameters(const EQUALIZERSETTINGS& settings)
{
  // Checked here so that the caller learns of a refusal; TakePendingSettings can then ignore the
  // result of TakeSettings.
  if (settings.nBandCount < 0 || settings.nBandCount > MAX_BANDS) return FALSE;
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pending = settings;
  m_bPending = true;
  return TRUE;
}

void CEqualizerEngine::TakePendingSettings()
{
  EQUALIZERSETTINGS settings;
  {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    settings = m_pending;
    // Cleared under the same lock as the copy; otherwise a post arriving between the two would be
    // lost.
    m_bPending = false;
  }
  TakeSettings(settings);
}

void CEqualizerEngine::ProcessFrames(const void* pIn, void* pOut, int nFrames)
{
  if (m_bPending) TakePendingSettings();
  if (!m_pBanks[0] || nFrames <= 0) return;
  if (nFrames > BLOCK_FRAMES) nFrames = BLOCK_FRAMES;
  // Decibels to an amplitude factor: 6 gives about 2.0, 0 gives 1.
  const float f = std::pow(10.0f, float(m_nGain) / 20.0f);
  if (m_bStereo && m_pBanks[1])
    COctaveFilterBank::ProcessStereo(*m_pBanks[0], *m_pBanks[1], m_gainFactors, m_b16Bit, pIn, 0, nFrames,
                                     pOut, f);
  else
    m_pBanks[0]->Process(m_gainFactors, m_b16Bit, pIn, 0, nFrames, pOut, f);
  // The flag is only raised here and stays up until SetClipped clears it.
  if (BlockHasClippedSamples(pOut, nFrames, m_b16Bit, !m_bStereo)) m_bClipped = TRUE;
}

void CEqualizerEngine::ProcessBlock()
{
  ProcessBlock(m_io);
}

void CEqualizerEngine::ProcessBlock(CEngineIO& io)
{
  if (m_bFinished || !m_pBanks[0]) return;
  const size_t nFrameBytes = size_t(m_nBytesPerSample) * m_nChannels;
  while (!m_bStop) {
    // Taken anew for each block, so others can get the engine lock between blocks.
    CEngineBlockLock lock(io);
    int n = io.Read(m_inBlock.data(), BLOCK_FRAMES);
    if (n < 0) n = 0;
    // Taken here as well because a bypassed block never reaches ProcessFrames.
    if (m_bPending) TakePendingSettings();
    if (m_bBypass)
      std::memcpy(m_outBlock.data(), m_inBlock.data(), size_t(n) * nFrameBytes);
    else
      ProcessFrames(m_inBlock.data(), m_outBlock.data(), n);
    if (n > 0 && io.Write(m_outBlock.data(), n) == 0) m_bStop = TRUE;
    // A short block counts as the end of the input; its frames have already been written.
    if (n < BLOCK_FRAMES) m_bStop = TRUE;
  }
}

void CEqualizerEngine::Cleanup()
{
  // Makes ProcessBlock return at once and keeps the destructor from cleaning up again.
  m_bFinished = TRUE;
  m_pBanks[0].reset();
  m_pBanks[1].reset();
  m_inBlock = {};
  m_outBlock = {};
}
