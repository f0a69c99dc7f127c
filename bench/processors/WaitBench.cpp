// CPU time that the stream threads use while they wait: a processor playing in real time through
// the sound-card sink (ORVA_AUDIO=null, a virtual card paced like a real one), a processor whose
// memory feed is empty, one whose memory sink is full, one whose feed is on hold, and a forking
// processor whose input is empty. Each case prints the process's CPU milliseconds per second of
// wall time; the virtual card's own thread is part of the playing case.
//
//   processor_wait [seconds per case, default 2]
#include "core/ForkerSoundProcessor.h"
#include "core/Sink.h"
#include "core/SoundProcessor.h"
#include "core/WaveBufferFeed.h"
#include "core/WavePlaySink.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

const int kRate = 44100;

WAVEFORMATEX Stereo()
{
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, DWORD(kRate), DWORD(kRate * 4), 4, 16, 0};
}

double ProcessCpu()
{
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double WallNow()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A feed of nFrames frames of a quiet tone, delivered at once.
class CToneFeed : public CFeed {
 public:
  explicit CToneFeed(int nFrames) : m_nFrames(nFrames) {}
  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* p) override
  {
    *p = Stereo();
    return 18;
  }
  int Transfer(CTransferRequest* r) override
  {
    CFeed::Transfer(r);
    int k = std::min<int>({4096, m_nFrames - m_nPos, r->m_pInput->GetFreeFrames()});
    if (k <= 0) {
      if (m_nPos >= m_nFrames) r->m_bEnd = TRUE;
      return 1;
    }
    std::vector<SHORT> block(size_t(k) * 2);
    for (int i = 0; i < k; ++i)
      block[size_t(i) * 2] = block[size_t(i) * 2 + 1] = SHORT(1000 * std::sin((m_nPos + i) * 0.0627));
    m_nPos += r->m_pInput->Write(block.data(), k);
    return 1;
  }
  int m_nFrames;
  int m_nPos = 0;
};

struct Figure {
  const char* pszName;
  double dCpuPerSecond;
};

// Measures the CPU of the process while wait() runs, in milliseconds per second of wall time.
template <class Wait>
double Measure(Wait wait)
{
  double dCpu = ProcessCpu();
  double dWall = WallNow();
  wait();
  return (ProcessCpu() - dCpu) * 1000 / std::max(WallNow() - dWall, 1e-9);
}

void Start(CSoundProcessor* p)
{
  PostThreadMessage(p->m_nThreadID, WM_PROCESSOR_START, 0, 0);
}

// Terminate, not a stop: a stopped processor still hands its output to a sink that takes none.
void End(CSoundProcessor* p)
{
  p->Terminate();
}

void Pause(double dSeconds)
{
  std::this_thread::sleep_for(std::chrono::duration<double>(dSeconds));
}

// Starts the processor, lets it settle, measures dSeconds of its waiting, then ends it.
double Settled(CSoundProcessor* p, double dSettle, double dSeconds)
{
  Start(p);
  Pause(dSettle);
  const double d = Measure([&] { Pause(dSeconds); });
  End(p);
  return d;
}

double Playing(double dSeconds)
{
  CSoundProcessor* p = StartSoundProcessor();
  CToneFeed feed(int(kRate * (dSeconds + 1)));
  CWavePlaySink sink;
  feed.AttachTo(p);
  sink.AttachTo(p);
  return Settled(p, 0.5, dSeconds);  // the device has its blocks after 0.5 s
}

double EmptyFeed(double dSeconds)
{
  CSoundProcessor* p = StartSoundProcessor();
  CWaveBufferFeed feed;
  CWaveHeader header(Stereo());
  feed.m_buffer.SetFormat(&header);
  CWaveBufferSink sink;
  feed.AttachTo(p);
  sink.AttachTo(p);
  return Settled(p, 0.2, dSeconds);
}

double FullSink(double dSeconds)
{
  CSoundProcessor* p = StartSoundProcessor();
  CToneFeed feed(kRate * 600);
  CWaveBufferSink sink;
  feed.AttachTo(p);
  sink.AttachTo(p);
  return Settled(p, 0.2, dSeconds);
}

double FeedOnHold(double dSeconds)
{
  CSoundProcessor* p = StartSoundProcessor();
  CToneFeed feed(kRate * 600);
  CWaveBufferSink sink;
  feed.AttachTo(p);
  sink.AttachTo(p);
  feed.SetHold(TRUE);
  const double d = Settled(p, 0.2, dSeconds);
  feed.SetHold(FALSE);
  return d;
}

double ForkerEmptyFeed(double dSeconds)
{
  auto* p = static_cast<CForkerSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CForkerSoundProcessor), THREAD_PRIORITY_NORMAL));
  CWaveBufferFeed feed;
  CWaveHeader header(Stereo());
  feed.m_buffer.SetFormat(&header);
  CWaveBufferSink sink;
  feed.AttachTo(p);
  sink.AttachTo(p);
  p->SetChild(StartSoundProcessor());
  return Settled(p, 0.2, dSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
  double dSeconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  setenv("ORVA_AUDIO", "null", 0);
  double dIdle = Measure([&] { Pause(dSeconds / 2); });
  Figure figures[] = {
    {"nothing running", dIdle},
    {"playing (null card, real time)", Playing(dSeconds)},
    {"processor, empty memory feed", EmptyFeed(dSeconds)},
    {"processor, full memory sink", FullSink(dSeconds)},
    {"processor, feed on hold", FeedOnHold(dSeconds)},
    {"forker, empty memory feed", ForkerEmptyFeed(dSeconds)},
  };
  for (const Figure& f : figures) std::printf("%-34s %8.2f ms CPU per s\n", f.pszName, f.dCpuPerSecond);
  return 0;
}
