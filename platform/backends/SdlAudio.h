// Sound cards through SDL2. SDL converts between the format asked for and the device's own.
#pragma once

#include "platform/backends/AudioBackend.h"

class CSdlAudio : public CAudioBackend {
 public:
  // Starts SDL's audio and checks that the default playback device opens; on failure gives NULL and
  // the reason.
  static std::shared_ptr<CSdlAudio> Create(std::string& szWhy);
  ~CSdlAudio() override;

  const char* GetName() const override { return "sdl"; }
  int GetDeviceCount(Direction dir) override;
  std::string GetDeviceName(Direction dir, int nDevice) override;
  Result Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient,
              std::unique_ptr<CAudioStream>& pStream) override;

 private:
  CSdlAudio() = default;
};
