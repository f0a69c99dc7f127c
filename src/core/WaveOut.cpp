/*
 * Plays sound by copying frames into device blocks on the caller's thread, while a separate thread
 * runs a message loop and closes the device when it ends. Open leaves the device paused, Write
 * queues a block, and WaitForQueue holds the caller back by watching the count that the device
 * callback lowers. PlayWaveFileRange goes the whole way: it starts the thread, feeds it from a
 * file, lets the sound finish, posts WM_QUIT and joins the thread.
 */
#include "core/WaveOut.h"

#include "core/WaveFile.h"
#include "core/WavePlaySink.h"
#include "platform/base/Files.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CWaveOut, CWinThread)

namespace {

// How long a writer waits for a device that returns no block before it gives up.
const DWORD kStallTimeoutMs = 5000;

}  // namespace

CWaveOut::CWaveOut() = default;

BOOL CWaveOut::InitInstance()
{
  return TRUE;
}

int CWaveOut::ExitInstance()
{
  CloseDevice();
  return CWinThread::ExitInstance();
}

void CWaveOut::CloseDevice()
{
  HWAVEOUT hDevice = m_hDevice;
  if (!hDevice) return;
  // Set before the reset, because the reset returns the queued blocks through the callback, which
  // reads this flag.
  m_bResetting = TRUE;
  waveOutReset(hDevice);
  waveOutClose(hDevice);
  m_hDevice = nullptr;
}

BOOL CWaveOut::Open(const WAVEFORMATEX* pFormat)
{
  CloseDevice();
  if (OpenPaused(pFormat) != MMSYSERR_NOERROR) return FALSE;
  m_nNextId = 0;
  return TRUE;
}

// The stall clock restarts whenever the count changes, so a long queue may take any time to play
// as long as no gap between changes exceeds 5000 ms.
BOOL CWaveOut::WaitForQueue(LONG nMost)
{
  LONG nLast = m_nQueued;
  DWORD dwSince = GetTickCount();
  CWakeWait wait({&m_returned});
  while (m_nQueued > nMost) {
    // Each returned block wakes the wait; the timeout only lets a stalled device be noticed.
    wait.Wait(100);
    LONG nNow = m_nQueued;
    if (nNow != nLast) {
      nLast = nNow;
      dwSince = GetTickCount();
    } else if (GetTickCount() - dwSince > kStallTimeoutMs) {
      return FALSE;
    }
  }
  return TRUE;
}

int CWaveOut::Write(const void* pFrames, int nFrames)
{
  if (!m_hDevice && !Open(&m_format)) return 0;
  DWORD nBytes = DWORD(std::max(nFrames, 0)) * m_format.nBlockAlign;
  LPWAVEHDR pHeader = AllocBlock(nBytes);
  if (!pHeader) return 0;
  pHeader->dwUser = DWORD_PTR(m_nNextId);
  memcpy(pHeader->lpData, pFrames, nBytes);
  // With 3 or fewer blocks queued, adding this one makes at most 4.
  if (!WaitForQueue(3)) {
    FreeBlock(pHeader);
    return 0;
  }
  if (QueueBlock(m_hDevice, pHeader) != MMSYSERR_NOERROR) {
    FreeBlock(pHeader);
    return 0;
  }
  m_nNextId++;
  return 0;
}

BOOL CWaveOut::WaitUntilPlayed()
{
  return WaitForQueue(0);
}

BOOL PlayWaveFileRange(LPCSTR lpszName, CWnd* pOwner, int nFirst, int nEnd, PLAYPROGRESSPROC pfnProgress,
                       DWORD_PTR dwUser, BOOL bLoop)
{
  CWaveFile file;
  file.SetConvert8Bit(FALSE);
  // Reading never creates a missing file.
  if (GetFileAttributesA(lpszName) == INVALID_FILE_ATTRIBUTES || !file.Open(lpszName, 0) ||
      !file.IsHeaderValid())
    return FALSE;
  if (nFirst == -1) nFirst = 0;
  if (nEnd == -1) nEnd = file.GetLength();
  WAVEFORMATEX format = {};
  file.GetFormat(format);
  int nAlign = std::max<int>(format.nBlockAlign, 1);
  std::vector<BYTE> block(8192);
  // Whole frames only: 6-byte frames give 1365 frames, or 8190 bytes. Frames larger than 8192
  // bytes are read one at a time, and the buffer grows to hold one.
  int nBlockFrames = std::max(1, 8192 / nAlign);
  if (int(block.size()) < nBlockFrames * nAlign) block.resize(size_t(nBlockFrames) * nAlign);

  CWaveOut* pOut = static_cast<CWaveOut*>(AfxBeginThread(RUNTIME_CLASS(CWaveOut), THREAD_PRIORITY_NORMAL));
  if (!pOut) return FALSE;
  // Waited for below, so that the device is closed when this returns.
  pOut->m_bAutoDelete = FALSE;
  pOut->Open(&format);
  BOOL bResult = TRUE;
  BOOL bCancelled = FALSE;
  int nTotal = std::max(0, nEnd - nFirst);
  int nDone = 0;
  file.Seek(nFirst, 0);
  while (nDone < nTotal) {
    int nWant = std::min(nBlockFrames, nTotal - nDone);
    int nRead = file.Read(block.data(), nWant);
    if (nRead < nWant) {
      bResult = FALSE;
      break;
    }
    pOut->Write(block.data(), nRead);
    nDone += nRead;
    if (pfnProgress && pfnProgress(double(nDone) / nTotal, dwUser)) {
      bCancelled = TRUE;
      break;
    }
  }
  // The last blocks are heard before the device is reset (unless the user cancelled).
  if (!bCancelled && bResult) pOut->WaitUntilPlayed();
  // Leaving the message loop runs ExitInstance, which closes the device. The object may be deleted
  // only after the thread has ended.
  PostThreadMessage(pOut->m_nThreadID, WM_QUIT, 0, 0);
  WaitForSingleObject(pOut->m_hThread, INFINITE);
  delete pOut;
  file.Close();
  return bResult;
}
