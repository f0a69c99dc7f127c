/*
 * Records sound by keeping a supply of empty buffers with the input device and copying the filled
 * ones into a processor's input. The device callback, on a system thread, moves each returned
 * buffer to the filled list and wakes the waiting transfer; Transfer empties the list from the
 * front, frees used buffers and hands new ones to the device. The list is shared under a mutex,
 * and the outstanding count is atomic. CloseDevice must get the buffers back before the feed goes,
 * since the callback works on the feed.
 */
#include "core/WaveRecordFeed.h"

#include "core/SoundProcessor.h"
#include "core/StreamMessages.h"
#include "core/StreamPump.h"
#include "core/WaveBuffer.h"
#include "platform/afx/Exception.h"
#include "platform/base/Memory.h"
#include "platform/base/Sync.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CWaveRecordFeed, CFeed)

namespace {

// How long a transfer waits for a device that delivers nothing before it gives up.
const DWORD kRecordStallTimeoutMs = 5000;
// The longest sleep of a wait for the device: messages are served at least this often.
const DWORD kPumpWaitMs = 10;

// Needs the pointer that GlobalLock returned, since the memory handle is found from it.
void FreeBlock(LPWAVEHDR pHeader)
{
  HGLOBAL hMem = GlobalHandle(pHeader->lpData);
  GlobalUnlock(hMem);
  GlobalFree(hMem);
  delete pHeader;
}

[[noreturn]] void ThrowDeviceError(MMRESULT nResult)
{
  char szText[256] = {};
  waveInGetErrorText(nResult, szText, sizeof(szText));
  StreamErrorBox(szText);
  AfxThrowNotSupportedException();
}

}  // namespace

CWaveRecordFeed::CWaveRecordFeed() = default;

CWaveRecordFeed::~CWaveRecordFeed()
{
  CloseDevice();
}

int CWaveRecordFeed::GetFormat(WAVEFORMATEX* pFormat)
{
  *pFormat = m_format;
  pFormat->cbSize = 0;
  return 18;
}

int CWaveRecordFeed::AttachTo(CSoundProcessor* pProcessor)
{
  return pProcessor->AttachFeed(this);
}

int CWaveRecordFeed::GetFilledCount()
{
  std::lock_guard<std::mutex> guard(m_filledMutex);
  return int(m_filled.size());
}

void CWaveRecordFeed::SetFormat(const WAVEFORMATEX* pFormat)
{
  m_format = *pFormat;
  m_format.cbSize = 0;
  if (!m_hDevice) OpenDevice(&m_format);
}

void CALLBACK CWaveRecordFeed::WaveInProc(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                          DWORD_PTR)
{
  if (uMsg != WIM_DATA) return;
  CWaveRecordFeed* pFeed = reinterpret_cast<CWaveRecordFeed*>(dwInstance);
  LPWAVEHDR pHeader = reinterpret_cast<LPWAVEHDR>(dwParam1);
  waveInUnprepareHeader(hwi, pHeader, sizeof(WAVEHDR));
  // From here on dwUser no longer holds the buffer's index but the number of recorded bytes not
  // yet copied; Transfer counts it down.
  pHeader->dwUser = pHeader->dwBytesRecorded;
  BOOL bKept = FALSE;
  {
    std::lock_guard<std::mutex> guard(pFeed->m_filledMutex);
    // When the list already holds m_nKeep blocks, the new one is freed and its sound is dropped,
    // so a slow reader cannot make the list grow without limit.
    if (LONG(pFeed->m_filled.size()) < pFeed->m_nKeep) {
      pFeed->m_filled.push_back(pHeader);
      bKept = TRUE;
    }
  }
  if (!bKept) FreeBlock(pHeader);
  // The block is in the list and the count lowered before the notification, so a woken waiter
  // finds both up to date.
  pFeed->m_nOutstanding--;
  // The device is closed (and its callbacks done) before the feed goes.
  pFeed->m_returned.Notify();
}

int CWaveRecordFeed::OpenDevice(const WAVEFORMATEX* pFormat)
{
  CloseDevice();
  WAVEFORMATEX format = *pFormat;
  format.cbSize = 0;
  HWAVEIN hDevice = nullptr;
  MMRESULT nResult = waveInOpen(&hDevice, WAVE_MAPPER, &format, DWORD_PTR(&CWaveRecordFeed::WaveInProc),
                                DWORD_PTR(this), CALLBACK_FUNCTION | WAVE_ALLOWSYNC);
  // Thrown before the handle is stored, so the feed still counts as closed.
  if (nResult != MMSYSERR_NOERROR) ThrowDeviceError(nResult);
  m_hDevice = hDevice;
  // The buffers are handed over before recording starts, so the first sound has somewhere to go.
  m_nOutstanding = 0;
  m_nNextIndex = 0;
  while (m_nOutstanding < m_nKeep) AddBuffer();
  waveInStart(hDevice);
  return 1;
}

void CWaveRecordFeed::AddBuffer()
{
  HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, m_nBufferBytes);
  if (!hMem) AfxThrowMemoryException();
  LPWAVEHDR pHeader = new WAVEHDR();
  pHeader->lpData = static_cast<LPSTR>(GlobalLock(hMem));
  pHeader->dwBufferLength = m_nBufferBytes;
  pHeader->dwUser = DWORD_PTR(m_nNextIndex);
  HWAVEIN hDevice = m_hDevice;
  MMRESULT nResult = waveInPrepareHeader(hDevice, pHeader, sizeof(WAVEHDR));
  if (nResult == MMSYSERR_NOERROR) {
    // Counted before the hand-over, because the callback may lower the count before
    // waveInAddBuffer returns. A refusal takes the count back and unprepares the header, which
    // must happen before its memory is freed.
    m_nOutstanding++;
    nResult = waveInAddBuffer(hDevice, pHeader, sizeof(WAVEHDR));
    if (nResult != MMSYSERR_NOERROR) {
      m_nOutstanding--;
      waveInUnprepareHeader(hDevice, pHeader, sizeof(WAVEHDR));
    }
  }
  if (nResult != MMSYSERR_NOERROR) {
    FreeBlock(pHeader);
    ThrowDeviceError(nResult);
  }
  m_nNextIndex++;
}

int CWaveRecordFeed::CloseDevice()
{
  HWAVEIN hDevice = m_hDevice;
  if (hDevice) {
    waveInReset(hDevice);
    // The reset returns every buffer through the callback; do not wait for ever on a broken device.
    DWORD dwStart = GetTickCount();
    CWakeWait wait({&m_returned});
    // The 5000 ms limit covers the whole wait and does not restart when a buffer returns.
    while (m_nOutstanding > 0 && GetTickCount() - dwStart < kRecordStallTimeoutMs) {
      StreamPumpMessages();
      wait.Wait(kPumpWaitMs);
    }
    waveInClose(hDevice);
    m_hDevice = nullptr;
  }
  // Runs even when no device was open, so blocks left over are freed too. The list is swapped out
  // under the lock and freed outside it, which keeps the lock short.
  std::deque<LPWAVEHDR> filled;
  {
    std::lock_guard<std::mutex> guard(m_filledMutex);
    filled.swap(m_filled);
  }
  for (LPWAVEHDR pHeader : filled) FreeBlock(pHeader);
  return 1;
}

int CWaveRecordFeed::Transfer(CTransferRequest* pRequest)
{
  CFeed::Transfer(pRequest);
  if (!m_hDevice) OpenDevice(&m_format);
  CWaveBuffer* pInput = pRequest->m_pInput;
  int nAlign = std::max<int>(m_format.nBlockAlign, 1);
  // The request is fixed at the start: at most m_nBlock frames, and no more than fit. The loop
  // below goes on until all of them are copied, across several recorded blocks if needed, unless a
  // stop, a stall or a full input ends it.
  int nWanted = std::min<int>(m_nBlock, pInput->GetFreeFrames());
  if (nWanted < 1) return 0;
  DWORD dwWaitStart = GetTickCount();
  CSoundProcessor* pProcessor = pRequest->m_pProcessor;
  // Registered before the filled list is looked at: a block returned after the look wakes the wait.
  CWakeWait wait({&m_returned, pProcessor ? &pProcessor->GetWakeSignal() : nullptr});
  while (nWanted > 0) {
    // Positions the input after its last frame, so that the write appends.
    pInput->Seek(pInput->GetFrameCount());
    LPWAVEHDR pHeader = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_filledMutex);
      // The block is only looked at and stays in the list while it is partly used. The callback
      // appends at the back, so the front is still this block when it is popped later.
      if (!m_filled.empty()) pHeader = m_filled.front();
    }
    if (!pHeader) {
      // With no buffer at the device nothing could ever arrive, so one is supplied before waiting.
      if (m_nOutstanding <= 0) AddBuffer();
      // Nothing recorded yet. A stop of the processor, or a device that delivers nothing for a long
      // time, ends the wait.
      if (pProcessor && pProcessor->IsStopped()) break;
      if (GetTickCount() - dwWaitStart > kRecordStallTimeoutMs) {
        pRequest->m_bAbort = TRUE;
        break;
      }
      StreamPumpMessages();
      wait.Wait(kPumpWaitMs);
      continue;
    }
    // The stall clock restarts whenever a block is found, so only an unbroken silence of the
    // device aborts.
    dwWaitStart = GetTickCount();
    int nLeft = int(pHeader->dwUser);
    if (nLeft >= nAlign) {
      // The unread part lies at the end of the recorded bytes. With 16384 recorded and 1000 frames
      // of 4 bytes taken, 12384 are left and reading resumes at byte 4000.
      const BYTE* pData = reinterpret_cast<const BYTE*>(pHeader->lpData) + pHeader->dwBytesRecorded - nLeft;
      int nTaken = pInput->Write(pData, std::min(nLeft / nAlign, nWanted));
      nLeft -= nTaken * nAlign;
      nWanted -= nTaken;
      pHeader->dwUser = DWORD_PTR(nLeft);
      if (nTaken == 0 && nLeft >= nAlign) break;  // the input buffer is full
    }
    // A remainder shorter than one frame cannot be used and goes with the block; a block returned
    // empty is freed here too.
    if (nLeft < nAlign) {
      {
        std::lock_guard<std::mutex> guard(m_filledMutex);
        m_filled.pop_front();
      }
      FreeBlock(pHeader);
    }
  }
  // Keep 8 buffers with the device, more while filled ones wait.
  for (;;) {
    // Both counts are read afresh on each pass, as the callback may change them. With 3 filled
    // blocks waiting, buffers are added until 11 are outstanding. The comparison is unsigned: if
    // more are filled than outstanding, the difference wraps to a huge number and the loop ends.
    LONG nFilled = GetFilledCount();
    if (DWORD(m_nOutstanding - nFilled) >= DWORD(m_nKeep)) break;
    AddBuffer();
  }
  return 1;
}
