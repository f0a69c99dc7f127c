/*
 * Plays a processor's output by turning each transfer into one device block. Transfer opens the
 * device on first use from the output's format, waits while too many blocks are queued, copies and
 * if needed narrows the samples, queues the block and then discards the frames from the output
 * buffer. Stop leaves the resetting flag set, so later transfers consume output silently until
 * OpenDevice succeeds again.
 */
#include "core/WavePlaySink.h"

#include "core/SoundProcessor.h"
#include "core/StreamMessages.h"
#include "core/WaveBuffer.h"
#include "core/WaveHeader.h"
#include "platform/afx/Exception.h"
#include "platform/base/Sync.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CWavePlaySink, CSink)

std::atomic<UINT> g_nWaveOutDevice{WAVE_MAPPER};

CWavePlaySink::CWavePlaySink() = default;

// Closed here, before the base class members that the callback uses are destroyed.
CWavePlaySink::~CWavePlaySink()
{
  CloseDevice();
}

void CWavePlaySink::CloseDevice()
{
  HWAVEOUT hDevice = m_hDevice;
  if (!hDevice) return;
  m_bResetting = TRUE;
  MMRESULT nResult = waveOutReset(hDevice);
  // An error is shown but does not end the closing: the handle is cleared in every case.
  if (nResult != MMSYSERR_NOERROR) StreamMciErrorBox(nResult);
  nResult = waveOutClose(hDevice);
  if (nResult != MMSYSERR_NOERROR) StreamMciErrorBox(nResult);
  m_hDevice = nullptr;
}

int CWavePlaySink::Stop()
{
  CloseDevice();
  return 1;
}

int CWavePlaySink::OpenDevice(const WAVEFORMATEX* pFormat)
{
  if (m_hDevice) {
    CWaveHeader now(m_format);
    // A matching format keeps the device and its queue running. A different one resets the device,
    // which cuts off blocks still queued.
    if (now.IsSameFormat(CWaveHeader(*pFormat))) return 1;
    CloseDevice();
  }
  MMRESULT nResult = OpenPaused(pFormat);
  if (nResult != MMSYSERR_NOERROR) {
    char szText[256] = {};
    waveOutGetErrorText(nResult, szText, sizeof(szText));
    StreamErrorBox(szText);
    AfxThrowNotSupportedException();
  }
  m_nNextIndex = 0;
  return 1;
}

BOOL CWavePlaySink::SetFormat(const WAVEFORMATEX* pFormat)
{
  WAVEFORMATEX format = *pFormat;
  OpenDevice(&format);
  return TRUE;
}

int CWavePlaySink::GetFormat(WAVEFORMATEX* pFormat)
{
  *pFormat = m_format;
  pFormat->cbSize = 0;
  return 18;
}

int CWavePlaySink::AttachTo(CSoundProcessor* pProcessor)
{
  return pProcessor->AttachSink(this);
}

int CWavePlaySink::Transfer(CTransferRequest* pRequest)
{
  CSink::Transfer(pRequest);
  if (m_bStopped) return 1;
  CWaveBuffer* pOutput = pRequest->m_pOutput;
  // The resetting flag tells a device not yet opened from one closed by Stop; without it the next
  // transfer would open the device again.
  if (!m_hDevice && !m_bResetting) {
    WAVEFORMATEX format = {};
    pOutput->m_format.GetFormat(format);
    OpenDevice(&format);
  }
  // At most 5 blocks in the device. A device that stops returning blocks must not hold the processor
  // for ever: a stop of the processor ends the wait.
  if (m_nQueued > 4) {
    CSoundProcessor* pProcessor = pRequest->m_pProcessor;
    CWakeWait wait({&m_returned, pProcessor ? &pProcessor->GetWakeSignal() : nullptr});
    while (m_nQueued > 4) {
      if (pProcessor && pProcessor->IsStopped()) {
        pRequest->m_bAbort = TRUE;
        return 1;
      }
      // A returned block or a stop wakes the wait; the timeout is only a safety net.
      wait.Wait(100);
    }
  }
  int nFrames = pOutput->GetFrameCount();
  int nAlign = pOutput->GetBlockAlign();
  DWORD nBytes = DWORD(nFrames) * nAlign;
  LPWAVEHDR pHeader = AllocBlock(nBytes);
  if (!pHeader) AfxThrowMemoryException();
  pOutput->Seek(0);
  pOutput->Read(pHeader->lpData, nFrames);
  // Narrowing works in place: sample i is read from bytes 2i and 2i + 1 and written to byte i, so
  // no unread sample is overwritten. Signed 16-bit values become unsigned: -32768 gives 0, 0 gives
  // 128 and 32767 gives 255. The block lengths are halved to match.
  if (m_format.wBitsPerSample == 8 && pOutput->m_format.m_wBitsPerSample == 16) {
    const short* pIn = reinterpret_cast<const short*>(pHeader->lpData);
    BYTE* pOut = reinterpret_cast<BYTE*>(pHeader->lpData);
    DWORD nSamples = nBytes / 2;
    for (DWORD i = 0; i < nSamples; i++) pOut[i] = BYTE(pIn[i] / 256 + 128);
    pHeader->dwBufferLength = nSamples;
    pHeader->dwBytesRecorded = nSamples;
  }
  HWAVEOUT hDevice = m_hDevice;
  // Every block is heard from the first after an opening: a preview starts where its range does.
  if (!m_bResetting && hDevice) {
    pHeader->dwUser = DWORD_PTR(m_nNextIndex);
    MMRESULT nResult = QueueBlock(hDevice, pHeader);
    // A block that was not queued still belongs to this method and must be freed before the
    // exception leaves it.
    if (nResult != MMSYSERR_NOERROR) {
      pRequest->m_bAbort = TRUE;
      FreeBlock(pHeader);
      StreamMciErrorBox(nResult);
      AfxThrowNotSupportedException();
    }
  } else {
    // Blocks after Stop are not heard.
    FreeBlock(pHeader);
  }
  // Dropped blocks are counted and discarded as well, so the processor's output buffer still
  // empties after Stop.
  m_nReceived += nFrames;
  m_nNextIndex++;
  pOutput->Discard(nFrames);
  return 1;
}
