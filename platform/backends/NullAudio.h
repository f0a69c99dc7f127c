// The device without hardware: one playback and one capture device named "null". Played audio goes
// nowhere, recordings are silence; both at the pace of a virtual clock.
#pragma once

#include "platform/backends/ClockAudio.h"

class CNullAudio : public CAudioBackend {
 public:
  explicit CNullAudio(AudioPace pace = AudioPace::realTime);

  const char* GetName() const override { return "null"; }
  int GetDeviceCount(Direction dir) override { return 1; }
  std::string GetDeviceName(Direction dir, int nDevice) override { return "null"; }
  Result Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient,
              std::unique_ptr<CAudioStream>& pStream) override;

  // While stalled, no device of this backend moves audio.
  // Returns once no device of the backend moves audio (or moves it again).
  void SetStalled(BOOL bStalled) { m_pStall->Set(bStalled != FALSE); }

 private:
  const AudioPace m_pace;
  std::shared_ptr<CAudioStall> m_pStall;
};
