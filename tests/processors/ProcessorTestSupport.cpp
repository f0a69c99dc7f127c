/*
 * Drives sound processors and engines over memory and scratch files, so that tests can compare the
 * samples that come out. A processor works on its own thread: a run attaches a feed and then a
 * sink, resets the counters, posts WM_PROCESSOR_START and polls IsFinished against a 60 second
 * limit. The feeds hand over frames from a vector, the collecting sink appends its input under a
 * mutex, and the test takes a copy. The engine helpers use no processor; there the end of the
 * input stops the engine by throwing an int.
 */
#include "ProcessorTestSupport.h"

#include "tests/support/CollectOutput.h"
#include "tests/support/PcmFormat.h"

#include "core/LockScope.h"
#include "core/ProcessRunner.h"
#include "core/WaveBuffer.h"
#include "core/WaveBufferFeed.h"
#include "core/WaveFile.h"
#include "platform/base/Sync.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

namespace proc_test {

// The noise is drawn in frame and channel order from one generator, so equal arguments give equal
// samples. The sweep's phase (200 + 3000 t) t makes its frequency 200 + 6000 t: 200 Hz at the
// start, 6200 Hz after one second.
std::vector<SHORT> TestSignal(int nFrames, int nChannels, int nRate, unsigned seed)
{
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 300.0);
  std::vector<SHORT> out(size_t(nFrames) * nChannels);
  for (int n = 0; n < nFrames; ++n) {
    double t = double(n) / nRate;
    for (int c = 0; c < nChannels; ++c) {
      double v = 6000.0 * std::sin(2 * M_PI * (60.0 + 20.0 * c) * t) +
                 4000.0 * std::sin(2 * M_PI * 1000.0 * t + c) +
                 3000.0 * std::sin(2 * M_PI * (200.0 + 3000.0 * t) * t) + noise(rng);
      // The tones add up to at most 13000, so only extreme noise meets the clamp; it keeps the
      // cast to SHORT in range.
      out[size_t(n) * nChannels + c] = SHORT(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
  }
  return out;
}

WAVEFORMATEX PcmFormat(int nChannels, int nRate, int nBits)
{
  return MakePcmFormat(nChannels, nRate, nBits);
}

void WriteWave(const std::string& path, const Wave& wave)
{
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_TRUE(f.SetHeader(CWaveHeader(PcmFormat(wave.nChannels, wave.nRate, wave.nBits))));
  ASSERT_EQ(wave.Frames(), f.Write(wave.samples.data(), wave.Frames()));
  ASSERT_EQ(44, f.FlushHeader());
  f.Close();
}

// A file that does not open gives the default Wave, whose Frames() is 0.
Wave ReadWave(const std::string& path)
{
  Wave w;
  CWaveFile f;
  if (!f.Open(path.c_str(), DISKFILE_MODE_READ)) return w;
  w.nChannels = f.Header().m_nChannels;
  w.nRate = int(f.Header().m_nSamplesPerSec);
  w.nBits = f.Header().m_wBitsPerSample;
  w.samples.resize(size_t(f.GetLength()) * w.nChannels);
  f.Read(w.samples.data(), f.GetLength());
  f.Close();
  return w;
}

void ProcessorTest::SetUp()
{
  std::string tmpl = (std::filesystem::temp_directory_path() / "orva_proc_XXXXXX").string();
  m_dir = ::mkdtemp(tmpl.data());
}

void ProcessorTest::TearDown()
{
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

FileRun RunFileToFile(CSoundProcessor* pProcessor, CProcessParams* pParams, const std::string& source,
                      const std::string& dest)
{
  FileRun run;
  run.nResult = RunProcessorFileToFile(pProcessor, pParams, source.c_str(), dest.c_str(), nullptr);
  if (run.nResult == 0) run.output = ReadWave(dest);
  return run;
}

int CCollectSink::Transfer(CTransferRequest* pRequest)
{
  CollectOutput(pRequest, m_mutex, m_samples);
  return 1;
}

std::vector<SHORT> CCollectSink::Samples()
{
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_samples;
}

CScriptFeed::CScriptFeed(std::vector<SHORT> samples, int nChannels, int nRate)
    : m_samples(std::move(samples)), m_nChannels(nChannels), m_nRate(nRate)
{
}

int CScriptFeed::GetFormat(WAVEFORMATEX* pFormat)
{
  *pFormat = PcmFormat(m_nChannels, m_nRate);
  return 18;
}

// With chunks of 1000 and an action at 2500 the calls deliver 1000, 1000 and 500 frames if the
// buffer has room; the next call runs the action first and then goes on. An action at the very end
// still runs before m_bEnd is set.
int CScriptFeed::Transfer(CTransferRequest* pRequest)
{
  CWaveBuffer* pInput = pRequest->m_pInput;
  size_t nFrames = m_samples.size() / m_nChannels;
  if (m_nActionFrame >= 0 && m_nNext >= size_t(m_nActionFrame) && m_action) {
    // Moved out and cleared before the call, so it runs once and may set a new m_action itself.
    auto action = std::move(m_action);
    m_action = nullptr;
    action();
  }
  if (m_nNext >= nFrames) {
    pRequest->m_bEnd = TRUE;
    return 1;
  }
  size_t n = std::min<size_t>({size_t(m_nChunk), nFrames - m_nNext, size_t(pInput->GetFreeFrames())});
  // The comparison keeps the unsigned difference below from wrapping.
  if (m_nActionFrame >= 0 && m_action && m_nNext < size_t(m_nActionFrame))
    n = std::min(n, size_t(m_nActionFrame) - m_nNext);
  n = size_t(pInput->Write(&m_samples[m_nNext * m_nChannels], int(n)));
  m_nNext += n;
  return 1;
}

bool RunToEnd(CSoundProcessor* pProcessor, CFeed* pFeed, CSink* pSink)
{
  if (!pFeed->AttachTo(pProcessor)) return false;
  pSink->AttachTo(pProcessor);
  pProcessor->ResetCounters();
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pProcessor->IsFinished()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<SHORT> RunInPieces(CSoundProcessor* pProcessor, CProcessParams* pParams,
                               const std::vector<SHORT>& input, int nChannels, int nRate,
                               const std::vector<int>& pieces)
{
  CWaveBufferFeed feed;
  CWaveHeader header(PcmFormat(nChannels, nRate));
  feed.m_buffer.SetFormat(&header);
  CCollectSink sink;
  // This changes the caller's record: with linear phase on, an equalizer band of 5 comes back as
  // 2.
  pParams->AdjustForLinearPhase();
  pProcessor->SetParameters(pParams);
  if (!feed.AttachTo(pProcessor)) {
    pProcessor->Terminate();
    ADD_FAILURE() << "the processor refused the feed";
    return {};
  }
  sink.AttachTo(pProcessor);
  pProcessor->ResetCounters();
  PostThreadMessage(pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  size_t nFrames = input.size() / nChannels;
  size_t nNext = 0;
  size_t nPiece = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (nNext < nFrames && std::chrono::steady_clock::now() < until) {
    size_t nWant = std::min<size_t>(size_t(pieces[nPiece % pieces.size()]), nFrames - nNext);
    int nWritten = 0;
    {
      CWaveBuffer& buffer = feed.m_buffer;
      // The processor's thread uses the same buffer, so the free count, the append at the end and
      // the return to the front happen under one lock.
      CCountedLockScope scope(buffer.m_lock);
      int n = std::min<int>(int(nWant), buffer.GetFreeFrames());
      if (n > 0) {
        buffer.Seek(buffer.GetFrameCount());
        nWritten = buffer.Write(&input[nNext * nChannels], n);
        buffer.Seek(0);
      }
    }
    nNext += size_t(nWritten);
    // A piece taken only in part is not continued: its full size is tried again from the new
    // position, after a pause for the processor to make room.
    if (nWritten == int(nWant))
      ++nPiece;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  feed.SetClosed(TRUE);
  while (!pProcessor->IsFinished() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(pProcessor->IsFinished()) << "the run did not end";
  // Feed and sink are locals, so the processor must stop before they go; the EXPECT above lets the
  // run get here after a timeout.
  pProcessor->Terminate();
  return sink.Samples();
}

CMemoryEngineIO::CMemoryEngineIO(std::vector<SHORT> input, int nChannels, int nRate)
    : m_input(std::move(input)), m_nChannels(nChannels), m_nRate(nRate), m_nOutChannels(nChannels)
{
}

// 2500 frames read by 1000 give 1000, 1000, 500 and 0; the call after that throws while
// m_bThrowAfterEnd is set. A request of 0 frames or fewer counts as the end too.
int CMemoryEngineIO::Read(void* pBuffer, int nFrames)
{
  if (m_bEnded && m_bThrowAfterEnd) throw 1;
  size_t nLeft = m_input.size() / m_nChannels - m_nNext;
  int n = int(std::min<size_t>(nLeft, size_t(std::max(nFrames, 0))));
  std::copy_n(&m_input[0] + m_nNext * m_nChannels, size_t(n) * m_nChannels, static_cast<SHORT*>(pBuffer));
  m_nNext += size_t(n);
  if (n == 0) m_bEnded = true;
  return n;
}

int CMemoryEngineIO::Write(const void* pBuffer, int nFrames)
{
  if (m_bEnded && m_bThrowAfterEnd) throw 1;
  const SHORT* p = static_cast<const SHORT*>(pBuffer);
  m_output.insert(m_output.end(), p, p + size_t(nFrames) * m_nOutChannels);
  return nFrames;
}

void CMemoryEngineIO::GetInputFormat(WAVEFORMATEX& format)
{
  format = PcmFormat(m_nChannels, m_nRate);
}

std::vector<SHORT> DeClickPortRun(const std::vector<SHORT>& input, int nChannels, CDeClickParams params)
{
  CMemoryRestoreIO port(nChannels, 44100);
  port.m_source = input;
  port.m_bPortMode = TRUE;
  std::unique_ptr<CRestoreEngine> engine;
  if (nChannels == 1)
    engine.reset(new CDeClickEngine);
  else
    engine.reset(new CDeClickStereoEngine);
  engine->SetIO(&port);
  // An int thrown at the input's end is the expected way out of Run; the frames written up to
  // there are the result.
  try {
    engine->Run(&params, nullptr, nullptr, nullptr, nullptr);
  } catch (int) {
  }
  return port.m_output;
}

}  // namespace proc_test
