#include "platform/backends/NullAudio.h"

CNullAudio::CNullAudio(AudioPace pace) : m_pace(pace), m_pStall(std::make_shared<CAudioStall>()) {}

CAudioBackend::Result CNullAudio::Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt,
                                       CAudioStreamClient* pClient, std::unique_ptr<CAudioStream>& pStream)
{
  if (nDevice < -1 || nDevice >= 1) return noDevice;
  pStream = std::make_unique<CClockAudioStream>(dir, fmt, pClient, m_pace, m_pStall);
  return ok;
}
