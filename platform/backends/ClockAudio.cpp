#include "platform/backends/ClockAudio.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(4);
constexpr auto kLongTick = std::chrono::milliseconds(20);
// Fast devices move at most this many frames at a time; real-time ones catch up at most this far
// after the thread was held up (the rest is time the device lost, as after an overrun).
constexpr DWORD kMaxStepFrames = 16384;

constexpr auto kBlockEndSlack = std::chrono::microseconds(500);
// The longest a real-time device waits between steps: half of what one step catches up.
Clock::duration kLongestWait(double dRate)
{
  return std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(kMaxStepFrames / 2 / dRate));
}
}  // namespace

CClockAudioStream::CClockAudioStream(CAudioBackend::Direction dir, const WAVEFORMATEX& fmt,
                                     CAudioStreamClient* pClient, AudioPace pace,
                                     std::shared_ptr<CAudioStall> pStall, bool bLongSteps)
    : m_fmt(fmt),
      m_dir(dir),
      m_pClient(pClient),
      m_pace(pace),
      m_pStall(std::move(pStall)),
      m_bLongSteps(bLongSteps && dir == CAudioBackend::play && pace == AudioPace::realTime)
{
  m_buffer.resize(size_t(kMaxStepFrames) * fmt.nBlockAlign);
}

CClockAudioStream::~CClockAudioStream()
{
  Stop();
}

void CClockAudioStream::Start()
{
  if (m_thread.joinable()) return;
  m_bStop = false;
  m_bWoken = false;
  m_thread = std::thread([this] { Run(); });
}

void CClockAudioStream::Stop()
{
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_cv.notify_all();
  m_thread.join();
}

void CClockAudioStream::Wake()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bWoken = true;
  }
  m_cv.notify_all();
}

DWORD CClockAudioStream::GetFramesSinceStep()
{
  if (!m_bLongSteps) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bRunning || m_pStall->m_bStalled) return 0;
  const double dElapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
  const uint64_t nDue = uint64_t(dElapsed * m_fmt.nSamplesPerSec);
  return nDue > m_nDone ? DWORD(std::min<uint64_t>(nDue - m_nDone, kMaxStepFrames)) : 0;
}

void CClockAudioStream::OnRecord(BYTE* pData, DWORD nBytes)
{
  memset(pData, m_fmt.wBitsPerSample == 8 ? 0x80 : 0, nBytes);
}

DWORD CClockAudioStream::Step(DWORD nFrames)
{
  DWORD nBytes = nFrames * m_fmt.nBlockAlign;
  if (m_dir == CAudioBackend::play) {
    DWORD nGot = m_pClient->OnAudioPlay(m_buffer.data(), nBytes);
    if (nGot > nBytes) nGot = nBytes;
    if (nGot) OnPlayed(m_buffer.data(), nGot);
    return (nGot + m_fmt.nBlockAlign - 1) / m_fmt.nBlockAlign;
  }
  OnRecord(m_buffer.data(), nBytes);
  m_pClient->OnAudioRecord(m_buffer.data(), nBytes);
  return nFrames;
}

DWORD CClockAudioStream::StepUnlessStalled(DWORD nFrames)
{
  std::lock_guard<std::mutex> moving(m_pStall->m_moving);
  return m_pStall->m_bStalled ? 0 : Step(nFrames);
}

void CClockAudioStream::Run()
{
  const double dRate = m_fmt.nSamplesPerSec;
  const auto tick = m_bLongSteps ? kLongTick : kTick;
  std::unique_lock<std::mutex> lock(m_mutex);
  Clock::time_point& start = m_start;
  uint64_t& nDone = m_nDone;  // frames moved since start
  start = Clock::now();
  nDone = 0;
  m_bRunning = true;
  Clock::time_point next = start + tick;
  while (!m_bStop) {
    if (m_pace == AudioPace::fast) {
      DWORD nFrames = kMaxStepFrames;
      if (m_dir == CAudioBackend::record) {
        lock.unlock();
        DWORD nRoom = m_pClient->GetRecordRoom() / m_fmt.nBlockAlign;
        lock.lock();
        if (nRoom < nFrames) nFrames = nRoom;
      }
      DWORD nMoved = 0;
      if (nFrames && !m_pStall->m_bStalled) {
        lock.unlock();
        nMoved = StepUnlessStalled(nFrames);
        lock.lock();
      }
      if (nMoved == 0) {
        // Nothing to move: wait for the client (the timeout also ends a stall).
        m_cv.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_bStop || m_bWoken; });
        m_bWoken = false;
      }
      continue;
    }
    m_cv.wait_until(lock, next, [this] { return m_bStop; });
    if (m_bStop) break;
    Clock::time_point now = Clock::now();
    next = now + tick;
    double dElapsed = std::chrono::duration<double>(now - start).count();
    uint64_t nDue = uint64_t(dElapsed * dRate);
    if (m_pStall->m_bStalled || nDue < nDone) {
      // A stalled device loses the time it stands still.
      start = now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(nDone / dRate));
      continue;
    }
    uint64_t nFrames = nDue - nDone;
    if (nFrames > kMaxStepFrames) {
      nDone = nDue - kMaxStepFrames;
      nFrames = kMaxStepFrames;
    }
    if (nFrames == 0) continue;
    nDone += nFrames;
    lock.unlock();
    StepUnlessStalled(DWORD(nFrames));
    const uint64_t nToBlockEnd = m_bLongSteps ? m_pClient->GetPlayBytesToBlockEnd() / m_fmt.nBlockAlign : 0;
    lock.lock();
    // Long steps wait for the end of the block being played, however long it is (within what one
    // step can catch up); a little past it, so that the step takes the block's last frame.
    if (nToBlockEnd) {
      const auto blockEnd = start + kBlockEndSlack +
                            std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(double(nDone + nToBlockEnd) / dRate));
      next = std::max(next, std::min(blockEnd, now + kLongestWait(dRate)));
    }
  }
  // A device that takes data at long intervals has played on since its last step: what was heard
  // goes out before it stops, as from a sound card.
  if (m_bLongSteps && !m_pStall->m_bStalled) {
    const uint64_t nDue = uint64_t(std::chrono::duration<double>(Clock::now() - start).count() * dRate);
    if (nDue > nDone) {
      const DWORD nFrames = DWORD(std::min<uint64_t>(nDue - nDone, kMaxStepFrames));
      nDone += nFrames;
      lock.unlock();
      StepUnlessStalled(nFrames);
      lock.lock();
    }
  }
  m_bRunning = false;
}
