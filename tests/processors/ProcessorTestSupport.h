// Helpers of the processor tests: test signals, wave files, a scratch folder, runs of a processor
// from file to file and from a buffer feed filled in odd-sized pieces, a feed that calls the
// test back at a frame, a collecting sink, and engine I/O over memory for the references.
#pragma once

#include "core/Feed.h"
#include "core/Sink.h"
#include "core/SoundProcessor.h"
#include "dsp/EngineIO.h"
#include "platform/base/WinTypes.h"
#include "restoration/DeClickParams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace proc_test {

// Interleaved 16-bit samples: tones, a slow sweep and a little noise, different per channel.
std::vector<SHORT> TestSignal(int nFrames, int nChannels, int nRate, unsigned seed = 1);

struct Wave {
  int nChannels = 1;
  int nRate = 44100;
  int nBits = 16;
  std::vector<SHORT> samples;  // as 16-bit values (8-bit files widened)
  int Frames() const { return int(samples.size()) / nChannels; }
};

void WriteWave(const std::string& path, const Wave& wave);
Wave ReadWave(const std::string& path);

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  std::string m_dir;
};

// RunProcessorFileToFile of a started processor on the record; the result and the output.
struct FileRun {
  int nResult = -1;
  Wave output;
};
FileRun RunFileToFile(CSoundProcessor* pProcessor, CProcessParams* pParams, const std::string& source,
                      const std::string& dest);

// Collects every frame it is given.
class CCollectSink : public CSink {
 public:
  BOOL IsReady() override { return TRUE; }
  BOOL SetFormat(const WAVEFORMATEX* pFormat) override
  {
    m_format = *pFormat;
    return TRUE;
  }
  int Transfer(CTransferRequest* pRequest) override;
  std::vector<SHORT> Samples();

  WAVEFORMATEX m_format = {};
  std::mutex m_mutex;
  std::vector<SHORT> m_samples;
};

// Delivers a vector of 16-bit frames in chunks; calls an action on the processor thread when its
// frame is reached, before delivering more.
class CScriptFeed : public CFeed {
 public:
  CScriptFeed(std::vector<SHORT> samples, int nChannels, int nRate);
  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;

  std::vector<SHORT> m_samples;
  int m_nChannels;
  int m_nRate;
  size_t m_nNext = 0;
  int m_nChunk = 1000;
  LONG m_nActionFrame = -1;
  std::function<void()> m_action;
};

// Runs a started processor from the feed into the sink and waits until it has finished.
bool RunToEnd(CSoundProcessor* pProcessor, CFeed* pFeed, CSink* pSink);

// Runs a started processor on the record from a CWaveBufferFeed that the test thread fills in
// pieces of the given sizes (used in turn); returns the output.
std::vector<SHORT> RunInPieces(CSoundProcessor* pProcessor, CProcessParams* pParams,
                               const std::vector<SHORT>& input, int nChannels, int nRate,
                               const std::vector<int>& pieces);

// Engine I/O over memory that ends as a processor's stop-testing port does: reads deliver whole
// requests until the input ends; after the first read that delivers nothing every further
// transfer throws 1.
class CMemoryEngineIO : public CEngineIO {
 public:
  CMemoryEngineIO(std::vector<SHORT> input, int nChannels, int nRate);
  int Read(void* pBuffer, int nFrames) override;
  int Write(const void* pBuffer, int nFrames) override;
  void GetInputFormat(WAVEFORMATEX& format) override;

  std::vector<SHORT> m_input, m_output;
  int m_nChannels, m_nRate;
  int m_nOutChannels;  // of the frames written (the CD converter writes two)
  size_t m_nNext = 0;
  bool m_bEnded = false;
  bool m_bThrowAfterEnd = true;
};

WAVEFORMATEX PcmFormat(int nChannels, int nRate, int nBits = 16);

// The DeClick engine (the pair for two channels) run directly on the input through a port that
// stops it at the input's end, as the processor's does: the frames it writes before it stops.
std::vector<SHORT> DeClickPortRun(const std::vector<SHORT>& input, int nChannels, CDeClickParams params);

}  // namespace proc_test
