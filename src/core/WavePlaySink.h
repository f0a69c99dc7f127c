// CWavePlaySink: a sink that plays the processor's output on the sound card. Each transfer turns the
// whole output buffer into one device block, heard from the first after an opening; at most 5 blocks
// are queued; 16-bit output is narrowed for an 8-bit device format.
// The device callback (a system thread) only counts, unprepares and frees returned blocks.
#pragma once

#include "core/Sink.h"
#include "core/WaveOutBlocks.h"
#include "platform/mm/WaveApi.h"

#include <atomic>

// The output device of every opening (the shell loads and stores it); initially WAVE_MAPPER.
extern std::atomic<UINT> g_nWaveOutDevice;

class CWavePlaySink : public CSink, public CWaveOutBlocks {
  DECLARE_DYNCREATE(CWavePlaySink)
 public:
  CWavePlaySink();
  // Resets and closes the device.
  ~CWavePlaySink() override;

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;
  int AttachTo(CSoundProcessor* pProcessor) override;
  // Opens the device with the format (a copy).
  BOOL SetFormat(const WAVEFORMATEX* pFormat) override;
  // TRUE when no block is queued.
  BOOL IsDrained() override { return m_nQueued <= 0; }

  // Opens the device unless it is open with the same format. An error box and CNotSupportedException
  // when it cannot be opened.
  int OpenDevice(const WAVEFORMATEX* pFormat);
  // Resets and closes the device; further blocks are dropped until it is opened again.
  int Stop();

  LONG GetFramesPlayed() const { return m_nFramesPlayed; }
  LONG GetQueued() const { return m_nQueued; }
  BOOL IsDeviceOpen() const { return m_hDevice != nullptr; }

  LONG m_nNextIndex = 0;

 private:
  void CloseDevice();
};
