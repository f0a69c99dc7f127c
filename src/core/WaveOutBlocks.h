// CWaveOutBlocks: what a player shares with its sound-device callback: the open device, its format,
// the count of blocks in the device and of frames played. Blocks are WAVEHDRs over global memory; the
// callback (a system thread) only counts, unprepares and frees returned blocks.
#pragma once

#include "core/WakeSignal.h"
#include "platform/mm/WaveApi.h"

#include <atomic>

class CWaveOutBlocks {
 public:
  static void CALLBACK WaveOutProc(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                   DWORD_PTR dwParam2);

  // A block of nBytes bytes (both lengths set); NULL when there is no memory.
  static LPWAVEHDR AllocBlock(DWORD nBytes);
  static void FreeBlock(LPWAVEHDR pHeader);

  // Opens the device g_nWaveOutDevice for the format (kept, cbSize cleared) with WaveOutProc, clears
  // the counts and leaves it paused. The device stays closed on an error.
  MMRESULT OpenPaused(const WAVEFORMATEX* pFormat);
  // Restarts the device, prepares and writes the block; counted as queued while the device has it.
  // On an error the block is still the caller's.
  MMRESULT QueueBlock(HWAVEOUT hDevice, LPWAVEHDR pHeader);

  std::atomic<HWAVEOUT> m_hDevice{nullptr};
  std::atomic<LONG> m_nQueued{0};
  std::atomic<LONG> m_nFramesPlayed{0};
  std::atomic<BOOL> m_bResetting{FALSE};
  CWakeSignal m_returned;  // notified by the callback after each returned block
  WAVEFORMATEX m_format = {};
};
