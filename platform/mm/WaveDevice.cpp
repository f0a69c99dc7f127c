/*
 * Moves sound blocks between a program and an audio backend stream and reports each finished
 * block. Queue appends to a list that OnAudioPlay empties or OnAudioRecord fills; finished blocks
 * pass to a second list, from which the dispatcher thread delivers them by callback or posted
 * message. m_mutex guards both lists, the counters and the header flags and is released during a
 * delivery. m_control keeps starting, stopping, resetting and closing apart and is taken before
 * m_mutex. Open must succeed before blocks can flow, and Close ends the thread.
 */
#include "platform/mm/WaveDevice.h"

#include "platform/base/MessageQueue.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Window callbacks go to the window's thread queue, thread callbacks to the thread's.
BOOL PostToWindowOrThread(BOOL bThread, DWORD_PTR dwTarget, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
  if (bThread) return PostThreadMessageA(DWORD(dwTarget), uMsg, wParam, lParam);
  return PostMessageA(reinterpret_cast<HWND>(dwTarget), uMsg, wParam, lParam);
}

// Atomic because dispatcher threads read it while another thread may be installing a different
// poster.
std::atomic<ORVAMMPOSTPROC> g_pfnPost{&PostToWindowOrThread};

}  // namespace

void OrvaSetMmMessagePoster(ORVAMMPOSTPROC pfnPost)
{
  g_pfnPost = pfnPost ? pfnPost : &PostToWindowOrThread;
}

CWaveDevice::CWaveDevice(bool bInput, const WAVEFORMATEX& fmt, DWORD fdwCallback, DWORD_PTR dwCallback,
                         DWORD_PTR dwInstance)
    : m_bInput(bInput),
      m_fmt(fmt),
      m_fdwCallback(fdwCallback & CALLBACK_TYPEMASK),
      m_dwCallback(dwCallback),
      m_dwInstance(dwInstance)
{
}

CWaveDevice::~CWaveDevice()
{
  // Only reached without Close when the program ends with the device open: nothing more is delivered.
  m_pStream.reset();
  // After Close or a failed Open there is no thread to join. Otherwise the pending work is dropped
  // first, since DispatchLoop delivers whatever waits before it heeds m_bQuit.
  if (m_dispatcher.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_pDoneHead = m_pDoneTail = nullptr;
      m_nPendingFlags = 0;
      m_bQuit = true;
    }
    m_cvWork.notify_all();
    m_dispatcher.join();
  }
}

MMRESULT CWaveDevice::Open(std::shared_ptr<CAudioBackend> pBackend, int nDevice, HANDLE hDevice)
{
  m_hDevice = hDevice;
  m_pBackend = std::move(pBackend);
  CAudioBackend::Result result =
    m_pBackend->Open(m_bInput ? CAudioBackend::record : CAudioBackend::play, nDevice, m_fmt, this, m_pStream);
  switch (result) {
    case CAudioBackend::ok:
      break;
    case CAudioBackend::noDevice:
      return MMSYSERR_BADDEVICEID;
    case CAudioBackend::badFormat:
      return WAVERR_BADFORMAT;
    case CAudioBackend::allocated:
      return MMSYSERR_ALLOCATED;
    case CAudioBackend::noMemory:
      return MMSYSERR_NOMEM;
    default:
      return MMSYSERR_ERROR;
  }
  // Started only once the stream is open, so the error returns above leave no thread behind.
  m_dispatcher = std::thread([this] { DispatchLoop(); });
  {
    // The id is stored before any message is pending, so it is valid when the first callback runs.
    // The drain makes Open return only after the open message has been delivered.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_dispatcherId = m_dispatcher.get_id();
    m_nPendingFlags |= msgOpen;
    m_nPosted++;
    m_cvWork.notify_all();
    DrainLocked(lock);
  }
  // An output device plays as soon as it is open; an input device waits for Start.
  if (!m_bInput) {
    std::lock_guard<std::mutex> control(m_control);
    m_bRun = true;
    StartStream();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Close()
{
  std::lock_guard<std::mutex> control(m_control);
  // Callbacks run on the dispatcher thread, which Close joins at the end, and a thread cannot join
  // itself.
  if (std::this_thread::get_id() == m_dispatcherId) return MMSYSERR_HANDLEBUSY;
  {
    // Blocks that finished are handed back first; their callbacks may queue new ones.
    std::unique_lock<std::mutex> lock(m_mutex);
    DrainLocked(lock);
    if (m_pHead) return WAVERR_STILLPLAYING;
  }
  // The stream goes before the close message is posted, so it cannot finish another block after
  // that message.
  StopStream();
  m_pStream.reset();
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_nPendingFlags |= msgClose;
    m_nPosted++;
    m_cvWork.notify_all();
    DrainLocked(lock);
    m_bQuit = true;
    m_cvWork.notify_all();
  }
  m_dispatcher.join();
  return MMSYSERR_NOERROR;
}

// Callers hold m_control but not m_mutex, which the stream's calls into this class take. The flag
// makes a repeated start do nothing.
void CWaveDevice::StartStream()
{
  if (!m_bStreamRunning && m_pStream) {
    m_pStream->Start();
    m_bStreamRunning = true;
  }
}

void CWaveDevice::StopStream()
{
  if (m_bStreamRunning) {
    m_pStream->Stop();
    m_bStreamRunning = false;
  }
}

// Only sets a flag; no memory is copied. A null lpData is accepted when the length is 0.
MMRESULT CWaveDevice::Prepare(LPWAVEHDR pwh, UINT cbwh)
{
  if (!pwh || cbwh < sizeof(WAVEHDR) || (!pwh->lpData && pwh->dwBufferLength)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(m_mutex);
  pwh->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Unprepare(LPWAVEHDR pwh, UINT cbwh)
{
  if (!pwh || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(m_mutex);
  // The flag stays set until just before the block's notification, so a block that is finished but
  // not yet delivered is refused too.
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  pwh->dwFlags &= ~DWORD(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

// Blocks are linked through their own lpNext, which the queue and the done list share, so a block
// may be in only one of them; the WHDR_INQUEUE test ensures that. The header and its data must
// stay in place until the block is delivered.
MMRESULT CWaveDevice::Queue(LPWAVEHDR pwh, UINT cbwh)
{
  if (!pwh || cbwh < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // A recording buffer holds whole frames; one shorter than a frame could never be filled.
    if (m_bInput && pwh->dwBufferLength < m_fmt.nBlockAlign) return MMSYSERR_INVALPARAM;
    if (m_bInput) pwh->dwBytesRecorded = 0;
    pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
    pwh->lpNext = nullptr;
    if (m_pTail)
      m_pTail->lpNext = pwh;
    else
      m_pHead = pwh;
    m_pTail = pwh;
  }
  if (m_pStream) m_pStream->Wake();
  return MMSYSERR_NOERROR;
}

// Pausing output keeps the queue and m_nHeadBytes, so a restart goes on in the middle of a block.
// Asking for the current state does nothing.
MMRESULT CWaveDevice::Run(bool bRun)
{
  std::lock_guard<std::mutex> control(m_control);
  if (bRun == m_bRun) return MMSYSERR_NOERROR;
  m_bRun = bRun;
  if (bRun) {
    StartStream();
    return MMSYSERR_NOERROR;
  }
  StopStream();
  if (m_bInput) {
    // Stopping the input returns the buffer being filled, when it holds anything.
    std::unique_lock<std::mutex> lock(m_mutex);
    // The block goes back short, with dwBytesRecorded telling how much was filled. An empty head
    // and the blocks behind it stay queued for the next start.
    if (m_pHead && m_pHead->dwBytesRecorded) {
      FinishHeadLocked();
      DrainLocked(lock);
    }
  }
  return MMSYSERR_NOERROR;
}

MMRESULT CWaveDevice::Reset()
{
  std::lock_guard<std::mutex> control(m_control);
  StopStream();
  {
    // Blocks go back as done whether or not they were played. m_nReported is cleared along with
    // m_nPosition, or GetPosition would hold on to the old maximum.
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_pHead) FinishHeadLocked();
    m_nPosition = m_nReported = 0;
    DrainLocked(lock);
  }
  // An output device stays paused or playing as it was; an input device is stopped.
  if (m_bInput)
    m_bRun = false;
  else if (m_bRun)
    StartStream();
  return MMSYSERR_NOERROR;
}

// Adds the stream's estimate of frames played since its last step, limited to what is queued:
// position 4000, estimate 800 and 500 bytes queued give 4500. m_nReported keeps the answer from
// running backwards between resets. Input adds no estimate.
MMRESULT CWaveDevice::GetPosition(LPMMTIME pmmt, UINT cbmmt)
{
  if (!pmmt || cbmmt < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  uint64_t nBytes;
  // A device that takes data at intervals has played on since, as far as the blocks go.
  const uint64_t nSince =
    m_bInput || !m_pStream ? 0 : uint64_t(m_pStream->GetFramesSinceStep()) * m_fmt.nBlockAlign;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t nQueued = 0;
    for (LPWAVEHDR pwh = m_pHead; pwh && nQueued < nSince; pwh = pwh->lpNext)
      nQueued += pwh->dwBufferLength - (pwh == m_pHead ? m_nHeadBytes : 0);
    m_nReported = std::max(m_nReported, m_nPosition + std::min(nSince, nQueued));
    nBytes = m_nReported;
  }
  uint64_t nFrames = nBytes / m_fmt.nBlockAlign;
  switch (pmmt->wType) {
    case TIME_SAMPLES:
      pmmt->u.sample = DWORD(nFrames);
      break;
    case TIME_MS:
      // The product needs 64 bits: at 44100 Hz, frames * 1000 passes 32 bits after about 97
      // seconds.
      pmmt->u.ms = DWORD(nFrames * 1000 / m_fmt.nSamplesPerSec);
      break;
    // Other formats are answered in bytes and wType is changed to say so, so the caller must read
    // it back.
    default:
      pmmt->wType = TIME_BYTES;
      pmmt->u.cb = DWORD(nBytes);
      break;
  }
  return MMSYSERR_NOERROR;
}

// Returns fewer than nBytes when the queue runs dry and leaves the rest of pData untouched. With
// blocks of 1000 and 600 bytes, a request for 1200 finishes the first and leaves m_nHeadBytes at
// 200 in the second. A zero-length block finishes as soon as it is reached.
DWORD CWaveDevice::OnAudioPlay(BYTE* pData, DWORD nBytes)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  DWORD nDone = 0;
  while (m_pHead) {
    DWORD nLeft = m_pHead->dwBufferLength - m_nHeadBytes;
    DWORD n = nLeft < nBytes - nDone ? nLeft : nBytes - nDone;
    if (n) memcpy(pData + nDone, m_pHead->lpData + m_nHeadBytes, n);
    nDone += n;
    m_nHeadBytes += n;
    if (m_nHeadBytes < m_pHead->dwBufferLength) break;
    FinishHeadLocked();
  }
  m_nPosition += nDone;
  return nDone;
}

// Copies whole frames only: with 4-byte frames a 1001-byte buffer takes 1000 bytes and is then
// finished. As Queue refuses buffers shorter than a frame, every pass copies at least one. The
// position counts all incoming bytes, including those no buffer takes.
void CWaveDevice::OnAudioRecord(const BYTE* pData, DWORD nBytes)
{
  const DWORD nAlign = m_fmt.nBlockAlign;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nPosition += nBytes;
  DWORD nDone = 0;
  while (m_pHead && nBytes - nDone >= nAlign) {
    LPWAVEHDR pwh = m_pHead;
    DWORD nRoom = (pwh->dwBufferLength - pwh->dwBytesRecorded) / nAlign * nAlign;
    DWORD nHave = (nBytes - nDone) / nAlign * nAlign;
    DWORD n = nRoom < nHave ? nRoom : nHave;
    memcpy(pwh->lpData + pwh->dwBytesRecorded, pData + nDone, n);
    pwh->dwBytesRecorded += n;
    nDone += n;
    if (pwh->dwBufferLength - pwh->dwBytesRecorded < nAlign) FinishHeadLocked();
  }
  // What no buffer took is lost, as with a sound card that nobody reads.
}

// Rounds each buffer down separately, as OnAudioRecord does: two empty 1001-byte buffers with
// 4-byte frames offer 2000 bytes, not 2002.
DWORD CWaveDevice::GetRecordRoom()
{
  const DWORD nAlign = m_fmt.nBlockAlign;
  std::lock_guard<std::mutex> lock(m_mutex);
  uint64_t nRoom = 0;
  for (LPWAVEHDR pwh = m_pHead; pwh && nRoom < 0x10000000; pwh = pwh->lpNext)
    nRoom += (pwh->dwBufferLength - pwh->dwBytesRecorded) / nAlign * nAlign;
  return DWORD(nRoom);
}

DWORD CWaveDevice::GetPlayBytesToBlockEnd()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pHead ? m_pHead->dwBufferLength - m_nHeadBytes : 0;
}

// Needs m_mutex held and a non-empty queue. The next block is read before PostLocked clears
// lpNext.
void CWaveDevice::FinishHeadLocked()
{
  LPWAVEHDR pwh = m_pHead;
  m_pHead = pwh->lpNext;
  if (!m_pHead) m_pTail = nullptr;
  m_nHeadBytes = 0;
  PostLocked(pwh);
}

void CWaveDevice::PostLocked(LPWAVEHDR pwh)
{
  pwh->lpNext = nullptr;
  if (m_pDoneTail)
    m_pDoneTail->lpNext = pwh;
  else
    m_pDoneHead = pwh;
  m_pDoneTail = pwh;
  m_nPosted++;
  m_cvWork.notify_all();
}

// Waits for the messages posted up to now, so blocks that callbacks queue meanwhile cannot prolong
// the wait. m_mutex is released while waiting.
void CWaveDevice::DrainLocked(std::unique_lock<std::mutex>& lock)
{
  const uint64_t nTarget = m_nPosted;
  if (std::this_thread::get_id() == m_dispatcherId) {
    // Called from a callback: deliver what waits here, since the dispatcher is this thread.
    while (m_nPendingFlags || m_pDoneHead) DeliverNextLocked(lock);
    return;
  }
  m_cvDelivered.wait(lock, [&] { return m_nDelivered >= nTarget; });
}

// Needs something pending. Open goes first, then blocks in the order they finished, and close
// last, so no block message follows the close.
void CWaveDevice::DeliverNextLocked(std::unique_lock<std::mutex>& lock)
{
  UINT uMsg;
  LPWAVEHDR pwh = nullptr;
  if (m_nPendingFlags & msgOpen) {
    m_nPendingFlags &= ~msgOpen;
    uMsg = m_bInput ? WIM_OPEN : WOM_OPEN;
  } else if (m_pDoneHead) {
    pwh = m_pDoneHead;
    m_pDoneHead = pwh->lpNext;
    if (!m_pDoneHead) m_pDoneTail = nullptr;
    pwh->lpNext = nullptr;
    pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    uMsg = m_bInput ? WIM_DATA : WOM_DONE;
  } else {
    m_nPendingFlags &= ~msgClose;
    uMsg = m_bInput ? WIM_CLOSE : WOM_CLOSE;
  }
  // Unlocked so that the callback can queue or unprepare blocks. Once it has been told, the caller
  // may reuse or free the block, so pwh is not touched afterwards.
  lock.unlock();
  Deliver(uMsg, pwh);
  lock.lock();
  // Counted after the callback has returned, so a drain also waits for the callback to end.
  m_nDelivered++;
  m_cvDelivered.notify_all();
}

// The one place where the device speaks to its caller.
void CWaveDevice::Deliver(UINT uMsg, LPWAVEHDR pwh)
{
  // With CALLBACK_NULL nothing is sent, but WHDR_DONE is already set for a caller that polls the
  // flag.
  switch (m_fdwCallback) {
    case CALLBACK_FUNCTION:
      if (m_bInput)
        reinterpret_cast<LPWAVEINPROC>(m_dwCallback)(HWAVEIN(m_hDevice), uMsg, m_dwInstance, DWORD_PTR(pwh),
                                                     0);
      else
        reinterpret_cast<LPWAVEOUTPROC>(m_dwCallback)(HWAVEOUT(m_hDevice), uMsg, m_dwInstance, DWORD_PTR(pwh),
                                                      0);
      break;
    case CALLBACK_WINDOW:
    case CALLBACK_THREAD:
      if (ORVAMMPOSTPROC pfnPost = g_pfnPost.load())
        pfnPost(m_fdwCallback == CALLBACK_THREAD, m_dwCallback, uMsg, WPARAM(m_hDevice), LPARAM(pwh));
      break;
    default:
      break;
  }
}

void CWaveDevice::DispatchLoop()
{
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_cvWork.wait(lock, [this] { return m_bQuit || m_nPendingFlags || m_pDoneHead; });
    // Reached with nothing pending only when m_bQuit is set, so waiting messages are delivered
    // before the thread ends.
    if (!m_nPendingFlags && !m_pDoneHead) break;
    DeliverNextLocked(lock);
  }
}
