// CWaveOut: a playback thread that a caller fills with blocks of one format; at most 4 blocks are in
// the device. The thread only runs its message loop; the caller's thread calls Open and Write. Post
// WM_QUIT to end it: the device is reset and closed and the object deletes itself.
#pragma once

#include "platform/afx/WinThread.h"
#include "platform/mm/WaveApi.h"

#include <atomic>

class CWnd;

class CWaveOut : public CWinThread {
  DECLARE_DYNCREATE(CWaveOut)
 public:
  CWaveOut();

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Opens the device for the format (closing one that is open); FALSE when it cannot (nothing shown).
  BOOL Open(const WAVEFORMATEX* pFormat);
  // Queues a copy of nFrames frames, waiting while 4 blocks are queued. A device that returns no
  // block for a long time makes the write give up: the block is dropped. Returns 0.
  int Write(const void* pFrames, int nFrames);
  // Waits until every queued block has been played, or until the device has returned none for a
  // long time; FALSE then.
  BOOL WaitUntilPlayed();

  LONG GetQueued() const { return m_nQueued; }
  LONG GetFramesPlayed() const { return m_nFramesPlayed; }

  static void CALLBACK WaveOutProc(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                   DWORD_PTR dwParam2);

  std::atomic<HWAVEOUT> m_hDevice{nullptr};
  std::atomic<LONG> m_nQueued{0};
  LONG m_nNextId = 0;
  std::atomic<LONG> m_nFramesPlayed{0};
  std::atomic<BOOL> m_bResetting{FALSE};
  WAVEFORMATEX m_format = {};

 private:
  void CloseDevice();
  // Waits while more than nMost blocks are queued; FALSE when the device returned none for too long.
  BOOL WaitForQueue(LONG nMost);
};

// Progress of PlayWaveFileRange: the fraction played and the user value; non-zero cancels.
typedef int (*PLAYPROGRESSPROC)(double dFraction, DWORD_PTR dwUser);

// Plays frames nFirst .. nEnd - 1 of a wave file (-1: from the start / to the end) through a CWaveOut,
// in the file's own format; FALSE when the file cannot be opened or read.
BOOL PlayWaveFileRange(LPCSTR lpszName, CWnd* pOwner, int nFirst, int nEnd, PLAYPROGRESSPROC pfnProgress,
                       DWORD_PTR dwUser, BOOL bLoop);
