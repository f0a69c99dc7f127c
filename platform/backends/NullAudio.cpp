#include "platform/backends/NullAudio.h"

CNullAudio::CNullAudio(AudioPace pace) : m_pace(pace), m_pStall(std::make_shared<CAudioStall>()) {}

CAudioBackend::Result CNullAudio::Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt,
                                       CAudioStreamClient* pClient, std::unique_ptr<CAudioStream>& pStream)
{
  if (nDevice < -1 || nDevice >= 1) return noDevice;
  // Nothing is heard: the clock need not take the data any oftener than the client's blocks need.
  pStream = std::make_unique<CClockAudioStream>(dir, fmt, pClient, m_pace, m_pStall, true);
  return ok;
}
