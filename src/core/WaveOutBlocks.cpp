/*
 * Moves sound blocks between a player and the output device. A block is allocated, filled by the
 * player and handed over by QueueBlock; the device gives it back through WaveOutProc on a system
 * thread, which frees it and wakes whoever waits for room. The counts are atomic because both
 * threads change or read them.
 */
#include "core/WaveOutBlocks.h"

#include "core/WavePlaySink.h"
#include "platform/base/Memory.h"

void CALLBACK CWaveOutBlocks::WaveOutProc(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                          DWORD_PTR)
{
  if (uMsg != WOM_DONE) return;
  CWaveOutBlocks* pBlocks = reinterpret_cast<CWaveOutBlocks*>(dwInstance);
  LPWAVEHDR pHeader = reinterpret_cast<LPWAVEHDR>(dwParam1);
  if (!pBlocks->m_bResetting) waveOutUnprepareHeader(hwo, pHeader, sizeof(WAVEHDR));
  int nAlign = pBlocks->m_format.nBlockAlign;
  // A returned block of 8192 bytes with 4-byte frames adds 2048. Blocks returned by a reset are
  // counted in full too.
  if (nAlign > 0) pBlocks->m_nFramesPlayed += LONG(pHeader->dwBufferLength / nAlign);
  FreeBlock(pHeader);
  // The count must fall before the notification, or a woken waiter could see the old value and
  // sleep again.
  pBlocks->m_nQueued--;
  // The device is closed (and its callbacks done) before the blocks' owner goes.
  pBlocks->m_returned.Notify();
}

LPWAVEHDR CWaveOutBlocks::AllocBlock(DWORD nBytes)
{
  // A movable allocation of 0 bytes has no memory to lock, so an empty block gets 1 byte while its
  // lengths stay 0.
  HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, nBytes ? nBytes : 1);
  if (!hMem) return nullptr;
  LPWAVEHDR pHeader = new WAVEHDR();
  pHeader->lpData = static_cast<LPSTR>(GlobalLock(hMem));
  pHeader->dwBufferLength = nBytes;
  pHeader->dwBytesRecorded = nBytes;
  return pHeader;
}

void CWaveOutBlocks::FreeBlock(LPWAVEHDR pHeader)
{
  // The handle is found again from the locked pointer, so lpData must stay as AllocBlock set it.
  HGLOBAL hMem = GlobalHandle(pHeader->lpData);
  GlobalUnlock(hMem);
  GlobalFree(hMem);
  delete pHeader;
}

MMRESULT CWaveOutBlocks::OpenPaused(const WAVEFORMATEX* pFormat)
{
  WAVEFORMATEX format = *pFormat;
  format.cbSize = 0;
  m_format = format;
  HWAVEOUT hDevice = nullptr;
  MMRESULT nResult = waveOutOpen(&hDevice, g_nWaveOutDevice, &format, DWORD_PTR(&CWaveOutBlocks::WaveOutProc),
                                 DWORD_PTR(this), CALLBACK_FUNCTION);
  if (nResult != MMSYSERR_NOERROR) return nResult;
  m_nQueued = 0;
  m_nFramesPlayed = 0;
  m_bResetting = FALSE;
  m_hDevice = hDevice;
  waveOutPause(hDevice);
  return MMSYSERR_NOERROR;
}

MMRESULT CWaveOutBlocks::QueueBlock(HWAVEOUT hDevice, LPWAVEHDR pHeader)
{
  MMRESULT nResult = waveOutRestart(hDevice);
  if (nResult == MMSYSERR_NOERROR) nResult = waveOutPrepareHeader(hDevice, pHeader, sizeof(WAVEHDR));
  if (nResult == MMSYSERR_NOERROR) {
    // Counted before the write, since the callback may return the block before waveOutWrite does.
    m_nQueued++;
    nResult = waveOutWrite(hDevice, pHeader, sizeof(WAVEHDR));
    if (nResult != MMSYSERR_NOERROR) m_nQueued--;
  }
  return nResult;
}
