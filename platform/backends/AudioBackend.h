// The audio device seam under the wave API: a backend lists its devices and opens streams; a stream
// runs on the device's own thread and moves bytes between the device and its client.
//
// Backends: "sdl" (SDL2 playback and capture), "null" (a virtual clock; silence in, nothing out) and
// "file" (plays into a WAV file, records from one). ORVA_AUDIO chooses one at first use:
//   sdl (default; without a usable device it falls back to null with one line on stderr)
//   null | null:fast
//   file:OUT.wav[,IN.wav] | file:fast:OUT.wav[,IN.wav]
// "fast" runs the virtual clock as fast as the client gives or takes data.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>

// The side of a stream that the wave API implements. Both calls come from the device's thread, never
// concurrently for one stream, and only between CAudioStream::Start and Stop.
class CAudioStreamClient {
 public:
  // Playback: fills up to nBytes of pData in the stream's format and returns how many it wrote; fewer
  // when it has no more data (the device then plays silence, or, for the file device, nothing).
  virtual DWORD OnAudioPlay(BYTE* pData, DWORD nBytes) = 0;
  // Capture: nBytes (whole frames) were recorded. What the client does not keep is lost.
  virtual void OnAudioRecord(const BYTE* pData, DWORD nBytes) = 0;
  // Capture on a fast clock: the bytes the client can keep now; the device records no more than that.
  virtual DWORD GetRecordRoom() = 0;
  // Playback: the bytes left to play of the block being played (0 with none queued). A device that
  // takes data at long intervals takes it when a block ends, so that its end is not reported late.
  virtual DWORD GetPlayBytesToBlockEnd() { return 0; }

 protected:
  ~CAudioStreamClient() = default;
};

// One open device. The destructor stops it and closes the device.
class CAudioStream {
 public:
  virtual ~CAudioStream() = default;
  // The device runs and calls its client from its own thread.
  virtual void Start() = 0;
  // When Stop returns, the client is not called again until the next Start.
  virtual void Stop() = 0;
  // The client has new data or room; a device waiting for it looks again.
  virtual void Wake() {}
  // Playback: the frames the device has played since it last took data from its client, for a device
  // that takes it at long intervals (0 for one that takes every frame as it plays it). Any thread.
  virtual DWORD GetFramesSinceStep() { return 0; }
};

class CAudioBackend {
 public:
  enum Direction { play, record };
  enum Result { ok, noDevice, badFormat, allocated, noMemory, failed };

  virtual ~CAudioBackend() = default;
  virtual const char* GetName() const = 0;
  virtual int GetDeviceCount(Direction dir) = 0;
  // Name of device nDevice (0-based); nDevice -1 is the default device.
  virtual std::string GetDeviceName(Direction dir, int nDevice) = 0;
  // Opens device nDevice (-1: the default device) with a PCM format (8-bit unsigned or 16-bit signed,
  // 1 or 2 channels) that the caller has checked. The stream starts stopped.
  virtual Result Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient,
                      std::unique_ptr<CAudioStream>& pStream) = 0;
};

// The backend in use; made from ORVA_AUDIO on first use.
std::shared_ptr<CAudioBackend> OrvaGetAudioBackend();
// Replaces the backend in use (tests, start-up). Devices already open keep the one they opened with.
void OrvaSetAudioBackend(std::shared_ptr<CAudioBackend> pBackend);
// Makes a backend from an ORVA_AUDIO text (NULL or empty: the default); explains problems on stderr.
std::shared_ptr<CAudioBackend> OrvaCreateAudioBackend(LPCSTR pszSetting);
// Checks an ORVA_AUDIO text (NULL or empty: the default); FALSE with the reason when it names no backend.
BOOL OrvaCheckAudioSetting(LPCSTR pszSetting, std::string* pError);
