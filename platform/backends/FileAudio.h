// Devices over WAV files: the playback device "file" appends what it plays, in the device's format,
// to one WAV file (created anew at the first opening of the process and whenever the format changes);
// the capture device "file" (present when an input file is given) delivers the frames of a PCM WAV
// file from its start at each opening, converted to the device's sample size and channels (frames are
// taken as they are, whatever the file's rate), then silence. One playback stream at a time.
#pragma once

#include "platform/backends/ClockAudio.h"

class CWavAppender;

class CFileAudio : public CAudioBackend {
 public:
  // szInPath empty: no capture device.
  CFileAudio(std::string szOutPath, std::string szInPath, AudioPace pace = AudioPace::realTime);
  ~CFileAudio() override;

  const char* GetName() const override { return "file"; }
  int GetDeviceCount(Direction dir) override;
  std::string GetDeviceName(Direction dir, int nDevice) override { return "file"; }
  Result Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient,
              std::unique_ptr<CAudioStream>& pStream) override;

  // Returns once no device of the backend moves audio (or moves it again).
  void SetStalled(BOOL bStalled) { m_pStall->Set(bStalled != FALSE); }

 private:
  const std::string m_szOutPath;
  const std::string m_szInPath;
  const AudioPace m_pace;
  std::shared_ptr<CAudioStall> m_pStall;
  std::shared_ptr<CWavAppender> m_pOut;
  std::shared_ptr<std::atomic<bool>> m_pPlayBusy;  // a playback stream is open
};
