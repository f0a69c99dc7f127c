// Time from waveOutWrite to the block's WOM_DONE on the real-time null device, for blocks of a few
// lengths; the block's own duration is part of the time.
#include "platform/backends/NullAudio.h"
#include "platform/mm/WaveApi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Measures one block at a time on a wave output device. The loop writes the block and sleeps on
// the condition variable until OnDone, the device's callback, counts it as finished and wakes the
// loop. The mutex guards that count, and the signal must outlive the open device, which holds its
// address.
struct DoneSignal {
  std::mutex mutex;
  std::condition_variable cv;
  int nDone = 0;
};

void CALLBACK OnDone(HWAVEOUT, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR, DWORD_PTR)
{
  // Opening and closing the device also send messages, which must not count as blocks.
  if (uMsg != WOM_DONE) return;
  auto* p = reinterpret_cast<DoneSignal*>(dwInstance);
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->nDone++;
  }
  p->cv.notify_all();
}

void BM_WriteToDoneNullRealTime(benchmark::State& state)
{
  OrvaSetAudioBackend(std::make_shared<CNullAudio>(AudioPace::realTime));
  const WAVEFORMATEX fmt{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  DoneSignal signal;
  HWAVEOUT hwo = nullptr;
  if (waveOutOpen(&hwo, WAVE_MAPPER, &fmt, DWORD_PTR(&OnDone), DWORD_PTR(&signal), CALLBACK_FUNCTION)) {
    state.SkipWithError("cannot open the null device");
    return;
  }
  std::vector<BYTE> data(size_t(state.range(0)) * fmt.nBlockAlign);
  WAVEHDR hdr{};
  hdr.lpData = reinterpret_cast<LPSTR>(data.data());
  hdr.dwBufferLength = DWORD(data.size());
  waveOutPrepareHeader(hwo, &hdr, sizeof hdr);
  for (auto _ : state) {
    // The target is set before the write, and the predicate tests the count, so neither an early
    // completion nor a spurious wake-up misleads the wait.
    std::unique_lock<std::mutex> lock(signal.mutex);
    const int nTarget = signal.nDone + 1;
    auto start = std::chrono::steady_clock::now();
    waveOutWrite(hwo, &hdr, sizeof hdr);
    signal.cv.wait(lock, [&] { return signal.nDone >= nTarget; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // The block's own duration, to set against the measured time: 441 frames at 44100 Hz are 10 ms.
  state.counters["block_ms"] = 1000.0 * double(state.range(0)) / fmt.nSamplesPerSec;
  waveOutUnprepareHeader(hwo, &hdr, sizeof hdr);
  waveOutClose(hwo);
}

BENCHMARK(BM_WriteToDoneNullRealTime)
  ->Arg(1)
  ->Arg(441)
  ->Arg(4410)
  ->UseManualTime()
  ->Unit(benchmark::kMillisecond);

}  // namespace
