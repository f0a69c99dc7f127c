// CWaveBufferFeed and CWaveBufferSink: the memory ends through which a forking processor feeds a child
// processor and collects its output. The owner writes into the feed's buffer and reads from the
// sink's buffer directly, under the buffers' locks.
#pragma once

#include "core/Feed.h"
#include "core/Sink.h"
#include "core/WaveBuffer.h"

#include <vector>

class CWaveBufferFeed : public CFeed {
  DECLARE_DYNCREATE(CWaveBufferFeed)
 public:
  CWaveBufferFeed();

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  // Waits until its owner has put the frames wanted into the buffer, the processor is stopped or the
  // feed is closed. A closed feed whose buffer is empty reports the end of the input.
  int Transfer(CTransferRequest* pRequest) override;

  // Ends the input: the frames still in the buffer are delivered, then the end is reported.
  void SetClosed(BOOL bClosed);

  CWaveBuffer m_buffer;
  std::atomic<BOOL> m_bClosed{FALSE};

 private:
  std::vector<BYTE> m_block;  // one transfer's frames, kept between transfers
};

class CWaveBufferSink : public CSink {
  DECLARE_DYNCREATE(CWaveBufferSink)
 public:
  CWaveBufferSink();

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;
  // Makes the format the buffer's header.
  BOOL SetFormat(const WAVEFORMATEX* pFormat) override;
  // The buffer's: its reader made room.
  CWakeSignal* GetSignal() override { return &m_buffer.m_changed; }

  CWaveBuffer m_buffer;

 private:
  std::vector<BYTE> m_block;
};
