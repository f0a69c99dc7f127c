// Throughput of processors against their engines run directly: the same frames through the
// engine over memory, and through the processor thread from a memory feed into a sink that
// drops what it gets. "realtime" is seconds of 44.1 kHz stereo processed per second of wall
// time, "cpu_realtime" per second of the process's CPU time. The engines run with subnormals
// flushed, as a processor's thread runs them. On a shared machine compare runs taken together,
// best with BM_Paired, which alternates the ways within each iteration, pinned to one core so that
// the threads' placement does not count:
//   taskset -c 3 processor_bench --benchmark_filter=Paired --benchmark_min_time=25
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <sys/resource.h>
#include <functional>
#include <mutex>
#include <thread>
#include <memory>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Feed.h"
#include "core/Sink.h"
#include "core/WaveBuffer.h"
#include "dsp/Denormals.h"
#include "dsp/EngineIO.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/NotchBank.h"
#include "platform/base/Sync.h"
#include "dialogs/plugins/RealTimeDlg.h"
#include "processors/EqualizerSoundProcessor.h"
#include "processors/ProcessorKinds.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"

namespace {

const int kRate = 44100;
const int kFrames = kRate * 20;
// The length of the short runs that part a processor's cost per run from its cost per frame.
const int kShortFrames = kRate * 2;
// The longest run of BM_Paired: two minutes, a recording's length rather than a clip's.
const int kLongestFrames = kRate * 120;

std::vector<SHORT> Audio()
{
  std::vector<SHORT> v(size_t(kLongestFrames) * 2);
  uint32_t s = 12345;
  for (size_t i = 0; i < v.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    double t = double(i / 2) / kRate;
    v[i] = SHORT(8000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 50 * t) +
                 int((s >> 16) % 4001) - 2000);
  }
  return v;
}

const std::vector<SHORT>& Input()
{
  static const std::vector<SHORT> s_input = Audio();
  return s_input;
}

WAVEFORMATEX Stereo()
{
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, DWORD(kRate), DWORD(kRate * 4), 4, 16, 0};
}

class CArrayIO : public CEngineIO {
 public:
  explicit CArrayIO(int nFrames) : m_nEnd(nFrames) {}
  int Read(void* p, int n) override
  {
    int k = std::min<int>(n, m_nEnd - m_nPos);
    std::memcpy(p, &Input()[size_t(m_nPos) * 2], size_t(k) * 4);
    m_nPos += k;
    return k;
  }
  int Write(const void*, int n) override { return n; }
  void GetInputFormat(WAVEFORMATEX& f) override { f = Stereo(); }
  int m_nEnd;
  int m_nPos = 0;
};

class CArrayFeed : public CFeed {
 public:
  explicit CArrayFeed(int nFrames) : m_nEnd(nFrames) {}
  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* p) override
  {
    *p = Stereo();
    return 18;
  }
  int Transfer(CTransferRequest* r) override
  {
    int k = std::min<int>({8192, m_nEnd - m_nPos, r->m_pInput->GetFreeFrames()});
    if (k <= 0) {
      r->m_bEnd = TRUE;
      return 1;
    }
    k = r->m_pInput->Write(&Input()[size_t(m_nPos) * 2], k);
    m_nPos += k;
    return 1;
  }
  int m_nEnd;
  int m_nPos = 0;
};

class CDropSink : public CSink {
 public:
  BOOL IsReady() override { return TRUE; }
  BOOL SetFormat(const WAVEFORMATEX*) override { return TRUE; }
  int Transfer(CTransferRequest* r) override
  {
    r->m_pOutput->Discard(r->m_pOutput->GetFrameCount());
    return 1;
  }
};

// The threads of this process (from /proc/self/status).
int ThreadCount()
{
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  int n = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "Threads: %d", &n) == 1) break;
  std::fclose(f);
  return n;
}

// Runs the processor and waits until its thread has ended, so that the thread's end is counted
// here and not in whatever runs next.
void RunProcessor(CSoundProcessor* p, CProcessParams* pParams, int nFrames = kFrames)
{
  const int nThreads = ThreadCount() - 1;  // the processor's thread is running
  CArrayFeed feed(nFrames);
  CDropSink sink;
  p->SetParameters(pParams);
  feed.AttachTo(p);
  sink.AttachTo(p);
  PostThreadMessage(p->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  p->WaitFinished(INFINITE);
  p->Terminate();
  while (ThreadCount() > nThreads) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// The CPU time of the whole process (every thread, also those that have ended) since it was made.
class CProcessCpu {
 public:
  CProcessCpu() : m_dStart(Now()), m_nFaults(Faults()) {}
  double Seconds() const { return Now() - m_dStart; }
  // Page faults of the process since it was made.
  long FaultCount() const { return Faults() - m_nFaults; }

 private:
  static double Now()
  {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
  }
  static long Faults()
  {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }
  double m_dStart;
  long m_nFaults;
};

// "realtime": seconds of audio per second of wall time; "cpu_realtime": per second of the
// process's CPU time, which a loaded machine's scheduling does not change.
void Realtime(benchmark::State& state, const CProcessCpu& cpu)
{
  double dAudio = double(kFrames) / kRate * double(state.iterations());
  state.counters["realtime"] = benchmark::Counter(dAudio, benchmark::Counter::kIsRate);
  state.counters["cpu_realtime"] = dAudio / std::max(cpu.Seconds(), 1e-9);
  state.counters["faults"] =
    double(cpu.FaultCount()) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void RunEqualizerEngine(const CEqualizerParams& params, int nFrames = kFrames)
{
  CDenormalGuard denormals;
  CEqualizerEngine engine;
  CArrayIO io(nFrames);
  engine.Init(params.GetSettings(), io);
  engine.ProcessBlock(io);
}

void RunFilterEngine(const CFilterParams& params, int nFrames = kFrames)
{
  CDenormalGuard denormals;
  CFilterEngine engine;
  CArrayIO io(nFrames);
  engine.SetKind(1);
  engine.Start(&params.m_block, Stereo());
  engine.ProcessBlock(io);
}

void RunNotchBank(int nFrames = kFrames)
{
  CDenormalGuard denormals;
  std::vector<SHORT> out(1024 * 2);
  CNotchBank bank(Stereo(), 10, 60, 10.0, 4096);
  bank.Design();
  for (int f = 0; f < nFrames; f += 1024) {
    int n = std::min(1024, nFrames - f);
    bank.Process(&Input()[size_t(f) * 2], n * 4, out.data());
  }
}

// Runs on a thread made for the run, and on one thread kept for all runs.
template <class Run>
void OnFreshThread(Run run)
{
  std::thread t(run);
  t.join();
}

class CKeptThread {
 public:
  CKeptThread() : m_thread([this] { Loop(); }) {}
  ~CKeptThread()
  {
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_bQuit = true;
    }
    m_cv.notify_all();
    m_thread.join();
  }
  void Run(std::function<void()> job)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = std::move(job);
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return !m_job; });
  }

 private:
  void Loop()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_cv.wait(lock, [this] { return m_bQuit || bool(m_job); });
      if (m_bQuit) return;
      lock.unlock();
      m_job();
      lock.lock();
      m_job = nullptr;
      m_cv.notify_all();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::function<void()> m_job;
  bool m_bQuit = false;
  std::thread m_thread;
};

void BM_EqualizerEngine(benchmark::State& state)
{
  CProcessCpu cpu;
  CEqualizerParams params;
  params.m_nBand[3] = 6;
  for (auto _ : state) RunEqualizerEngine(params);
  Realtime(state, cpu);
}

void BM_EqualizerProcessor(benchmark::State& state)
{
  CProcessCpu cpu;
  CEqualizerParams params;
  params.m_nBand[3] = 6;
  for (auto _ : state) RunProcessor(StartEqualizerProcessor(), &params);
  Realtime(state, cpu);
}

void BM_FilterEngine(benchmark::State& state)
{
  CProcessCpu cpu;
  CFilterParams params;
  for (auto _ : state) RunFilterEngine(params);
  Realtime(state, cpu);
}

void BM_FilterProcessor(benchmark::State& state)
{
  CProcessCpu cpu;
  CFilterParams params;
  for (auto _ : state) RunProcessor(StartFilterProcessor(), &params);
  Realtime(state, cpu);
}

void BM_NotchBank(benchmark::State& state)
{
  CProcessCpu cpu;
  for (auto _ : state) RunNotchBank();
  Realtime(state, cpu);
}

void BM_NotcherProcessor(benchmark::State& state)
{
  CProcessCpu cpu;
  CNotcherParams params;
  params.m_nMultiplicity = 10;
  for (auto _ : state) RunProcessor(StartNotcherProcessor(), &params);
  Realtime(state, cpu);
}

// Like with like on a loaded machine: each iteration runs the engine on the calling thread, on a
// thread made for the run, on one thread kept for all runs, and the processor, in an order that
// turns with the iteration, and adds up the process CPU time of each. The counters are each
// way's CPU time against the engine's on the calling thread, in per cent (+: slower), and the
// page faults of each way per run. Short runs of the engine and the processor part the
// processor's cost into a cost per run (its thread's start and end, buffers, engine set-up:
// "processor_run_ms") and one per frame ("processor_frame_%"), which is what a long file sees.
// The second argument is the length of the long runs in seconds (20, or 120 for two minutes).
void BM_Paired(benchmark::State& state)
{
  CEqualizerParams equalizer;
  equalizer.m_nBand[3] = 6;
  CFilterParams filter;
  CNotcherParams notcher;
  notcher.m_nMultiplicity = 10;
  std::function<void(int)> engine, processor;
  switch (state.range(0)) {
    case 0:
      state.SetLabel("equalizer");
      engine = [&](int n) { RunEqualizerEngine(equalizer, n); };
      processor = [&](int n) { RunProcessor(StartEqualizerProcessor(), &equalizer, n); };
      break;
    case 1:
      state.SetLabel("filter");
      engine = [&](int n) { RunFilterEngine(filter, n); };
      processor = [&](int n) { RunProcessor(StartFilterProcessor(), &filter, n); };
      break;
    default:
      state.SetLabel("DeHum");
      engine = [&](int n) { RunNotchBank(n); };
      processor = [&](int n) { RunProcessor(StartNotcherProcessor(), &notcher, n); };
      break;
  }
  const int nLong = int(state.range(1)) * kRate;
  CKeptThread kept;
  enum { MAIN, FRESH, KEPT, PROCESSOR, MAIN_SHORT, PROCESSOR_SHORT, WAYS };
  std::function<void()> ways[WAYS] = {
    [&] { engine(nLong); },
    [&] { OnFreshThread([&] { engine(nLong); }); },
    [&] { kept.Run([&] { engine(nLong); }); },
    [&] { processor(nLong); },
    [&] { engine(kShortFrames); },
    [&] { processor(kShortFrames); },
  };
  double dCpu[WAYS] = {};
  long nFaults[WAYS] = {};
  int nIteration = 0;
  for (auto _ : state) {
    for (int k = 0; k < WAYS; ++k) {
      int w = (k + nIteration) % WAYS;
      CProcessCpu cpu;
      ways[w]();
      dCpu[w] += cpu.Seconds();
      nFaults[w] += cpu.FaultCount();
    }
    ++nIteration;
  }
  const double dRuns = std::max(nIteration, 1);
  state.counters["fresh_thread_%"] = (dCpu[FRESH] / dCpu[MAIN] - 1) * 100;
  state.counters["kept_thread_%"] = (dCpu[KEPT] / dCpu[MAIN] - 1) * 100;
  state.counters["processor_%"] = (dCpu[PROCESSOR] / dCpu[MAIN] - 1) * 100;
  // Straight lines through the short and the long runs: cost = per run + per frame * frames.
  const double dEngineSlope = dCpu[MAIN] - dCpu[MAIN_SHORT];
  const double dProcessorSlope = dCpu[PROCESSOR] - dCpu[PROCESSOR_SHORT];
  state.counters["processor_frame_%"] = (dProcessorSlope / dEngineSlope - 1) * 100;
  const double dShortShare = double(kShortFrames) / (nLong - kShortFrames);
  const double dRunCost =
    (dCpu[PROCESSOR_SHORT] - dCpu[MAIN_SHORT]) - (dProcessorSlope - dEngineSlope) * dShortShare;
  state.counters["processor_run_ms"] = dRunCost / dRuns * 1e3;
  const char* kFaultNames[4] = {"faults_main", "faults_fresh", "faults_kept", "faults_processor"};
  for (int w = 0; w < 4; ++w) state.counters[kFaultNames[w]] = double(nFaults[w]) / dRuns;
}

// The fixed cost of a run of the filter: 0.01 s of sound, so that the thread's start and end,
// the buffers and the engine's set-up are nearly all of it; the engine's run alongside.
void BM_FilterRunCost(benchmark::State& state)
{
  CProcessCpu cpu;
  CFilterParams params;
  const int nFrames = kRate / 100;
  for (auto _ : state) {
    if (state.range(0))
      RunProcessor(StartFilterProcessor(), &params, nFrames);
    else
      RunFilterEngine(params, nFrames);
  }
  state.SetLabel(state.range(0) ? "processor" : "engine");
  state.counters["cpu_us"] =
    cpu.Seconds() * 1e6 / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Each process of the Real-time dialog's list with its default record, processor thread from the
// memory feed into the dropping sink (one processor thread: one core).
void BM_RealTimeEntry(benchmark::State& state)
{
  int nCount = 0;
  const REALTIMEENTRY& entry = CRealTimeDlg::GetEntries(&nCount)[state.range(0)];
  state.SetLabel(entry.pszName);
  CProcessCpu cpu;
  for (auto _ : state) {
    CSoundProcessor* p = CRealTimeDlg::KindOf(entry)->pfnStart();
    p->SetBufferSizes(131072, 8192);
    std::unique_ptr<CProcessParams> pParams(p->CreateParameters());
    p->GetParameters(pParams.get());
    RunProcessor(p, pParams.get());
  }
  Realtime(state, cpu);
}

}  // namespace

BENCHMARK(BM_Paired)->ArgsProduct({{0, 1, 2}, {20, 120}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterRunCost)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealTimeEntry)->DenseRange(0, 13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EqualizerEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EqualizerProcessor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterProcessor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotchBank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotcherProcessor)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
