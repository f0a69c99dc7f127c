// Streams of the devices without hardware (null, file): a thread driven by a virtual clock moves the
// audio. In real time it moves the frames that are due every few milliseconds, as a sound card would;
// fast, it moves data as soon as the client has some to play or room to record into.
#pragma once

#include "platform/backends/AudioBackend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

enum class AudioPace { realTime, fast };

// Shared by a backend and its streams: while stalled, every device of the backend stops moving audio
// (a device that no longer returns blocks or delivers recordings).
struct CAudioStall {
  std::atomic<bool> m_bStalled{false};
  // Held by a device while it moves audio.
  std::mutex m_moving;
  // Once it returns, no device of the backend moves audio until released: a step under way has
  // ended.
  void Set(bool bStalled)
  {
    m_bStalled = bStalled;
    std::lock_guard<std::mutex> wait(m_moving);
  }
};

class CClockAudioStream : public CAudioStream {
 public:
  // bLongSteps: playback in real time takes the client's data every few tens of milliseconds (and
  // reports the frames played meanwhile) instead of every few milliseconds.
  CClockAudioStream(CAudioBackend::Direction dir, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient,
                    AudioPace pace, std::shared_ptr<CAudioStall> pStall, bool bLongSteps = false);
  // A derived class calls Stop in its own destructor, before its members go.
  ~CClockAudioStream() override;

  void Start() override;
  void Stop() override;
  void Wake() override;
  DWORD GetFramesSinceStep() override;

 protected:
  // Playback: the client gave these bytes for the frames of one step.
  virtual void OnPlayed(const BYTE* pData, DWORD nBytes) {}
  // Capture: fills nBytes (whole frames) with what the device hears.
  virtual void OnRecord(BYTE* pData, DWORD nBytes);

  const WAVEFORMATEX m_fmt;

 private:
  void Run();
  // Moves up to nFrames; returns the frames moved.
  DWORD Step(DWORD nFrames);
  // Step, unless the backend has been stalled meanwhile (0 then).
  DWORD StepUnlessStalled(DWORD nFrames);

  const CAudioBackend::Direction m_dir;
  CAudioStreamClient* const m_pClient;
  const AudioPace m_pace;
  const std::shared_ptr<CAudioStall> m_pStall;
  std::vector<BYTE> m_buffer;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  const bool m_bLongSteps;
  bool m_bStop = false;
  bool m_bWoken = false;
  // The real-time clock, under m_mutex: its start and the frames moved since, while running.
  bool m_bRunning = false;
  std::chrono::steady_clock::time_point m_start;
  uint64_t m_nDone = 0;
  std::thread m_thread;
};
