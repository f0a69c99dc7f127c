// CWaveRecordFeed: a feed that records from the sound card through the wave mapper. It keeps 8 buffers
// of 16384 bytes with the device and a list of at most 8 filled buffers that the device callback
// appends to; a transfer copies recorded frames from that list into the processor's input buffer. It
// never reports an end: recording runs until the processor is stopped.
#pragma once

#include "core/Feed.h"
#include "platform/mm/WaveApi.h"

#include <atomic>
#include <deque>
#include <mutex>

class CWaveRecordFeed : public CFeed {
  DECLARE_DYNCREATE(CWaveRecordFeed)
 public:
  CWaveRecordFeed();
  ~CWaveRecordFeed() override;

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  // Waits (woken by the device, pumping messages at least every 10 ms) until a block has been
  // recorded; a stop of the processor or a device that delivers nothing for a long time ends the
  // wait with the abort flag.
  int Transfer(CTransferRequest* pRequest) override;
  int AttachTo(CSoundProcessor* pProcessor) override;

  // Stores the recording format and opens the device when none is open.
  void SetFormat(const WAVEFORMATEX* pFormat);
  // Opens the device and starts recording with 8 buffers given to it; an error box and
  // CNotSupportedException when it cannot.
  int OpenDevice(const WAVEFORMATEX* pFormat);
  // Gives the device one more buffer.
  void AddBuffer();
  // Resets and closes the device once every buffer has come back; frees the filled list.
  int CloseDevice();

  LONG GetOutstanding() const { return m_nOutstanding; }
  int GetFilledCount();

  static void CALLBACK WaveInProc(HWAVEIN hwi, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                  DWORD_PTR dwParam2);

  std::atomic<HWAVEIN> m_hDevice{nullptr};
  WAVEFORMATEX m_format = {};
  std::atomic<LONG> m_nOutstanding{0};
  LONG m_nNextIndex = 0;
  LONG m_nKeep = 8;
  LONG m_nBufferBytes = 16384;
  std::mutex m_filledMutex;  // guards the filled list; taken by the device callback too
  std::deque<LPWAVEHDR> m_filled;
  CWakeSignal m_returned;  // notified by the device callback after each block it returns
};
