// A feed and a sink over vectors, for driving processors without files.
#pragma once

#include "StreamTestSupport.h"

#include "core/Feed.h"
#include "core/Sink.h"
#include "core/WaveBuffer.h"

#include <mutex>

// Delivers the samples of a vector (16-bit, interleaved) in chunks of varying size; may wait at a gate
// frame until the test opens it.
class CVectorFeed : public CFeed {
 public:
  CVectorFeed(std::vector<int16_t> samples, int nChannels, int nRate = 22050, int nBits = 16);

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;

  std::vector<int16_t> m_samples;
  int m_nChannels;
  int m_nRate;
  int m_nBits;
  size_t m_nNext = 0;                                     // next frame
  std::vector<int> m_chunks = {1000, 37, 8192, 5, 3000};  // chunk sizes, used in turn
  size_t m_nChunk = 0;
  LONG m_nGate = -1;  // frame at which delivery waits until m_bGateOpen
  std::atomic<bool> m_bGateOpen{false};
  std::atomic<bool> m_bAtGate{false};
  std::atomic<int> m_nTransfers{0};
  // Called on the processor thread when delivery reaches their frame, before more is delivered.
  std::vector<std::pair<LONG, std::function<void()>>> m_actions;
};

// Collects every frame it is given; may abort or throw on its first transfer.
class CVectorSink : public CSink {
 public:
  enum Mode { collect, abortFirst, throwFirst };
  explicit CVectorSink(Mode mode = collect) : m_mode(mode) {}

  BOOL IsReady() override { return TRUE; }
  BOOL SetFormat(const WAVEFORMATEX* pFormat) override
  {
    m_format = *pFormat;
    return TRUE;
  }
  int Transfer(CTransferRequest* pRequest) override;
  std::vector<int16_t> Samples()
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_samples;
  }

  Mode m_mode;
  WAVEFORMATEX m_format = {};
  std::mutex m_mutex;
  std::vector<int16_t> m_samples;
  std::atomic<int> m_nTransfers{0};
};

// Runs a started processor from feed to sink and waits until it has finished; FALSE on timeout.
bool RunToEnd(CSoundProcessor* pProcessor, CFeed* pFeed, CSink* pSink);
