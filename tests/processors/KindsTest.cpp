// Every kind of the list, from file to file and from a buffer feed in odd-sized pieces, against
// its engine run directly or a reference computed here.
#include "ProcessorTestSupport.h"

#include "dsp/CDFormatResampler.h"
#include "dsp/EqualizerEngine.h"
#include "dsp/FilterEngine.h"
#include "dsp/NotchBank.h"
#include "dsp/Resampler.h"
#include "processors/DeClickSoundProcessor.h"
#include "processors/DeHissSoundProcessor.h"
#include "processors/EqualizerSoundProcessor.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"
#include "processors/ProcessorKinds.h"
#include "processors/ResampleSoundProcessors.h"
#include "processors/SuppressVocalSoundProcessor.h"
#include "restoration/DeHissEngine.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/MemoryRestoreIO.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <filesystem>
#include <map>
#include <memory>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

using namespace proc_test;

namespace {

// Pairs each processor kind with a recipe for its parameters and a way to compute its expected
// 16-bit output, then compares that with what the processor delivers. References() builds the
// table by kind key, and the tests look kinds up in it. Most expectations come from running the
// engine on the test thread over a memory port, while the processor runs through files, a feed and
// a sink. Comparison is sample for sample with no tolerance, so the reference port has to end its
// input just as the processor's port does. Two further tests stress the ring buffers and the
// floating point mode.
const int kRate = 44100;
const int kFrames = 40000;

typedef std::vector<SHORT> Samples;

int NeverCancel(double)
{
  return 0;
}

// A DeHiss port over memory that ends as the processor's port does.
class CEndingDeHissIO : public CMemoryDeHissIO {
 public:
  // The channel count goes only to the base here. The m_nChannels declared below stays 1 until the
  // caller sets it, and Read depends on it for the frame size.
  CEndingDeHissIO(int nChannels, int nRate) : CMemoryDeHissIO(nChannels, nRate, 16) {}
  // The end comes in two steps: the first read that finds no frames returns 0 and marks the port
  // ended, and the next read or write throws. The engine thus sees one empty read before it is cut
  // off. m_source holds bytes, so a stereo frame takes 4 of them; with 100 frames in all, the
  // position at 90 and 64 asked for, n is 10.
  int Read(void* pBuffer, int nFrames) override
  {
    if (m_bEnded) throw 1;
    int nAlign = 2 * m_nChannels;
    LONG nTotal = LONG(m_source.size() / nAlign);
    // The outer max keeps n at 0 when SeekInput has put the position past the end; without it the
    // count would be negative.
    int n = int(std::max<LONG>(0, std::min<LONG>(nFrames, nTotal - m_nPos)));
    if (n > 0) std::memcpy(pBuffer, m_source.data() + size_t(m_nPos) * nAlign, size_t(n) * nAlign);
    m_nPos += n;
    if (n == 0) m_bEnded = true;
    return n;
  }
  // Moves only the position. An ended port stays ended, so a seek back does not let the engine
  // read again.
  BOOL SeekInput(LONG nFrame) override
  {
    m_nPos = nFrame;
    return TRUE;
  }
  int Write(const void* pBuffer, int nFrames) override
  {
    // Whatever the engine would write after the empty read is lost on purpose: the expected output
    // holds only the frames written before the end.
    if (m_bEnded) throw 1;
    return CMemoryDeHissIO::Write(pBuffer, nFrames);
  }
  int m_nChannels = 1;
  LONG m_nPos = 0;
  bool m_bEnded = false;
};

// One kind's entry in the table. makeParams returns a new record that the caller owns, and the
// tests put it in a unique_ptr. expected receives a record from the same makeParams and casts it
// to its own type without a check, so the two functions of an entry must agree on that type.
struct Reference {
  // A record that makes the kind do audible work.
  std::function<CProcessParams*()> makeParams;
  // The expected output of the record on the input (interleaved 16-bit).
  std::function<Samples(const Samples&, int nChannels, CProcessParams&)> expected;
  int nOutChannels = 0;  // 0: as the input
  int nOutRate = 0;      // 0: as the input
};

// The engine run directly through a port that ends with the input.
Samples DeClickReference(const Samples& in, int nChannels, CProcessParams& params)
{
  return DeClickPortRun(in, nChannels, static_cast<CDeClickProcessParams&>(params).m_params);
}

Samples DeHissReference(const Samples& in, int nChannels, CProcessParams& params)
{
  CEndingDeHissIO io(nChannels, kRate);
  // Set before the engine starts, since Init may already read. Left at 1 for a stereo source, Read
  // would take 2 bytes for a frame and count twice as many frames as there are.
  io.m_nChannels = nChannels;
  io.m_bPortMode = TRUE;
  io.SetSource16(in);
  CDeHissParams p = static_cast<CDeHissProcessParams&>(params).m_params;
  CDeHissEngine engine(io);
  // The int thrown by the port is the normal way out here, not a failure. What was written up to
  // then stays in io and is the result.
  try {
    if (engine.Init(&p)) engine.Process(nullptr);
  } catch (int) {
  }
  return io.Result16();
}

// Keys must match the pszKey of the processor list: a kind added there with one input needs an
// entry here, or the test over all kinds stops at it.
std::map<std::string, Reference> References()
{
  std::map<std::string, Reference> refs;
  refs["declick"] = {[] {
                       auto* p = new CDeClickProcessParams;
                       p->m_params = CDeClickProcessParams::ProcessorDefaults();
                       // Smoothing is switched on explicitly so that the value 0.05 below takes
                       // part in the result.
                       p->m_params.m_bSmoothingOff = 0;
                       p->m_params.m_fSmoothing = 0.05f;
                       return p;
                     },
                     DeClickReference};
  auto dehissParams = [] {
    auto* p = new CDeHissProcessParams;
    p->m_params = CDeHissProcessParams::ProcessorDefaults();
    p->m_params.m_nFrameSize = 1;
    return p;
  };
  refs["dehiss"] = {dehissParams, DeHissReference};
  refs["autodehiss"] = {dehissParams, DeHissReference};
  refs["equalizer"] = {[] {
                         auto* p = new CEqualizerParams;
                         p->m_nBand[0] = -6;
                         p->m_nBand[3] = 9;
                         p->m_nBand[7] = 4;
                         p->m_nGain = -2;
                         return p;
                       },
                       [](const Samples& in, int nChannels, CProcessParams& params) {
                         CEqualizerEngine engine;
                         CMemoryEngineIO io(in, nChannels, kRate);
                         // No try block surrounds ProcessBlock, so the port must not throw at the
                         // end of the input.
                         io.m_bThrowAfterEnd = false;
                         EXPECT_TRUE(engine.Init(static_cast<CEqualizerParams&>(params).GetSettings(), io));
                         engine.ProcessBlock(io);
                         return io.m_output;
                       }};
  refs["filter"] = {[] {
                      auto* p = new CFilterParams;
                      // Kind 3 is a band, so its edges belong in m_block.band and not in the
                      // single cutoff.
                      p->m_nKind = 3;
                      p->m_block.band.fLower = 300.0f;
                      p->m_block.band.fUpper = 2500.0f;
                      p->m_block.band.nOption = 1;
                      return p;
                    },
                    [](const Samples& in, int nChannels, CProcessParams& params) {
                      auto& record = static_cast<CFilterParams&>(params);
                      CFilterEngine engine;
                      CMemoryEngineIO io(in, nChannels, kRate);
                      engine.SetKind(record.m_nKind);
                      EXPECT_TRUE(engine.Start(&record.m_block, PcmFormat(nChannels, kRate)));
                      try {
                        engine.ProcessBlock(io);
                      } catch (int) {
                      }
                      return io.m_output;
                    }};
  refs["dehum"] = {[] {
                     auto* p = new CNotcherParams;
                     p->m_nMultiplicity = 5;
                     // The fraction matters: the reference casts the frequency to UINT and gives
                     // the bank 60, so the comparison also expects the processor to drop the .7.
                     p->m_dFrequency = 60.7;
                     p->m_dBandwidth = 8.0;
                     p->m_nHarmonicSet = 2;
                     return p;
                   },
                   [](const Samples& in, int nChannels, CProcessParams& params) {
                     auto& record = static_cast<CNotcherParams&>(params);
                     int nAlign = 2 * nChannels;
                     int nBytes = record.GetBlockBytes(nAlign);
                     CNotchBank bank(PcmFormat(nChannels, kRate), UINT(record.m_nMultiplicity),
                                     UINT(record.m_dFrequency), record.m_dBandwidth, nBytes);
                     bank.SetHarmonicSet(record.m_nHarmonicSet);
                     bank.Design();
                     Samples out(in.size());
                     // Counted in bytes, two to a sample: 40000 stereo frames are 80000 samples
                     // and 160000 bytes. The bank works in blocks of nBytes, and the min below
                     // shortens the last one so that it does not run past either vector.
                     size_t nTotal = in.size() * 2;
                     for (size_t at = 0; at < nTotal; at += size_t(nBytes)) {
                       int n = int(std::min<size_t>(size_t(nBytes), nTotal - at));
                       bank.Process(reinterpret_cast<const BYTE*>(in.data()) + at, n,
                                    reinterpret_cast<BYTE*>(out.data()) + at);
                     }
                     return out;
                   }};
  // The resampler engine at the record's rate and order (a trim-length record converts the same way).
  // The end of the input does not stop the rate-changing processors: their engine converts the last
  // frames and ends by itself.
  auto resampled = [](const Samples& in, int nChannels, CProcessParams& params) {
    // Used for both resample and trimlength, so both records must be a CResampleParams for this
    // cast to hold.
    auto& record = static_cast<CResampleParams&>(params);
    CResampler engine(kRate, record.m_nOutFreq, record.m_nFilterOrder, nChannels == 2);
    CMemoryEngineIO io(in, nChannels, kRate);
    io.m_bThrowAfterEnd = false;
    try {
      engine.Run(io, NeverCancel, -1);
    } catch (int) {
    }
    return io.m_output;
  };
  refs["resample"] = {[] {
                        auto* p = new CResampleParams;
                        p->m_nOutFreq = 32000;
                        return p;
                      },
                      resampled, 0, 32000};
  refs["cdformat"] = {[] {
                        auto* p = new CCDFormatParams;
                        p->m_nPhaseInversion = 2;
                        return p;
                      },
                      [](const Samples& in, int nChannels, CProcessParams& params) {
                        auto& record = static_cast<CCDFormatParams&>(params);
                        CCDFormatResampler engine(kRate, record.m_nFilterOrder, record.m_nPhaseInversion,
                                                  nChannels == 2);
                        CMemoryEngineIO io(in, nChannels, kRate);
                        // The output is stereo even for mono input, matching the 2 channels this
                        // entry declares; the port has to know it before Run writes.
                        io.m_nOutChannels = 2;
                        io.m_bThrowAfterEnd = false;
                        try {
                          engine.Run(io, NeverCancel);
                        } catch (int) {
                        }
                        return io.m_output;
                      },
                      2, 44100};
  refs["trimlength"] = {[] {
                          auto* p = new CTrimLengthParams;
                          // 44100 * 1.1 = 48510. The entry leaves nOutRate at 0, so the test does
                          // not compare the output file's rate for this kind.
                          p->m_nOutFreq = 48510;  // 110 %
                          p->m_nFilterOrder = 4;
                          return p;
                        },
                        resampled};
  // With no attenuation the suppressor writes its input, every frame of it.
  refs["suppressvocal"] = {[] {
                             auto* p = new CSuppressVocalParams;
                             p->m_fAttenuation = 0.0f;
                             return p;
                           },
                           [](const Samples& in, int, CProcessParams&) { return in; }};
  return refs;
}

}  // namespace

class ProcessorKindsTest : public ProcessorTest {};

// For stereo and then mono, the file run is compared with the reference, and a second run fed in
// pieces is compared with the file run. The comparisons of samples are EXPECTs, so a mismatch in
// one still lets the other report.
TEST_F(ProcessorKindsTest, EveryKindEqualsItsEngineWholeAndInPieces)
{
  std::map<std::string, Reference> refs = References();
  int nKinds = 0;
  const PROCESSORKIND* pKinds = GetProcessorKinds(&nKinds);
  for (int k = 0; k < nKinds; ++k) {
    const PROCESSORKIND& kind = pKinds[k];
    if (kind.bTwoInputs) continue;  // the mix has its own table
    SCOPED_TRACE(kind.pszKey);
    auto it = refs.find(kind.pszKey);
    ASSERT_TRUE(it != refs.end()) << "a kind without a reference";
    const Reference& ref = it->second;
    for (int nChannels : {2, 1}) {
      SCOPED_TRACE(nChannels);
      Wave source;
      source.nChannels = nChannels;
      source.nRate = kRate;
      source.samples = TestSignal(kFrames, nChannels, kRate, 7 + nChannels);
      std::string src = Path(std::string(kind.pszKey) + std::to_string(nChannels) + ".wav");
      std::string dst = Path(std::string(kind.pszKey) + std::to_string(nChannels) + "_out.wav");
      WriteWave(src, source);

      std::unique_ptr<CProcessParams> pParams(ref.makeParams());
      FileRun run = RunFileToFile(kind.pfnStart(), pParams.get(), src, dst);
      // A refused run has no output worth comparing, so only its result is checked.
      if (kind.bStereoOnly && nChannels != 2) {
        EXPECT_NE(0, run.nResult) << "a refused input is reported";
        continue;
      }
      ASSERT_EQ(0, run.nResult);
      // Each run gets a record of its own, so nothing that one run changes in its record can reach
      // the next.
      std::unique_ptr<CProcessParams> pRefParams(ref.makeParams());
      Samples expected = ref.expected(source.samples, nChannels, *pRefParams);
      EXPECT_EQ(ref.nOutChannels ? ref.nOutChannels : nChannels, run.output.nChannels);
      if (ref.nOutRate) {
        EXPECT_EQ(ref.nOutRate, run.output.nRate);
      }
      // Two empty outputs would compare equal and prove nothing.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(expected.size(), run.output.samples.size());
      // Only for the failure message. The index counts interleaved samples: 9 in a stereo file is
      // the second channel of frame 4. If one output is just a shorter copy of the other, it ends
      // as the shorter length.
      size_t nFirst = 0;
      while (nFirst < std::min(expected.size(), run.output.samples.size()) &&
             expected[nFirst] == run.output.samples[nFirst])
        ++nFirst;
      EXPECT_TRUE(expected == run.output.samples)
        << "file run differs from the reference at sample " << nFirst;

      std::unique_ptr<CProcessParams> pPieceParams(ref.makeParams());
      Samples pieces = RunInPieces(kind.pfnStart(), pPieceParams.get(), source.samples, nChannels, kRate,
                                   {1, 4099, 37, 8191, 513, 17});
      EXPECT_TRUE(pieces == run.output.samples)
        << "pieces " << pieces.size() << " whole " << run.output.samples.size();
    }
  }
}

// A sink that takes at most a few hundred frames at a time, so that the output ring wraps.
class CTrickleSink : public CCollectSink {
 public:
  // Takes at most 333 frames and discards exactly those it read, so the rest wait in the ring for
  // the next call. The block is sized in 16-bit samples: 333 stereo frames of 4 bytes make 666.
  // The lock covers only m_samples, which the sink shares with its reader.
  int Transfer(CTransferRequest* pRequest) override
  {
    CWaveBuffer* pOutput = pRequest->m_pOutput;
    int nFrames = std::min(pOutput->GetFrameCount(), 333);
    std::vector<SHORT> block(size_t(nFrames) * pOutput->GetBlockAlign() / 2);
    pOutput->Seek(0);
    int nRead = pOutput->Read(block.data(), nFrames);
    pOutput->Discard(nRead);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_samples.insert(m_samples.end(), block.begin(), block.begin() + nRead * pOutput->GetBlockAlign() / 2);
    return 1;
  }
};

// The filter works where the processor's rings hold the frames. Uneven feed and sink transfers make
// its runs wrap round both rings; rings that end inside a frame make it read and write those blocks
// instead. Either way the output equals the engine's.
TEST_F(ProcessorKindsTest, FilterOverWrappingRingsEqualsItsEngine)
{
  std::map<std::string, Reference> refs = References();
  const Reference& ref = refs.at("filter");
  // Stereo frames have 4 bytes and mono frames 2, which decides where a ring ends. 12000 and 2996
  // bytes hold 3000 and 749 whole stereo frames, while 10002 and 4094 each leave 2 bytes over, and
  // 7001 and 3001 leave 1 byte of a mono frame. With 749 frames, two transfers of 333 leave 83
  // before the end, so a further full one has to wrap.
  struct Case {
    int nChannels, nInputBytes, nOutputBytes;
  } cases[] = {
    {2, 65536, 65536},  // the default rings
    {2, 12000, 2996},   // whole frames
    {2, 10002, 65536},  // the input ring ends in the middle of a frame
    {2, 65536, 4094},   // so does the output ring
    {1, 7001, 3001},    // mono frames split at both ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nChannels << " channels, rings " << c.nInputBytes << "/"
                                    << c.nOutputBytes);
    Samples input = TestSignal(kFrames, c.nChannels, kRate, 11);
    std::unique_ptr<CProcessParams> pRefParams(ref.makeParams());
    Samples expected = ref.expected(input, c.nChannels, *pRefParams);
    CSoundProcessor* pProcessor = FindProcessorKind("filter")->pfnStart();
    // The sizes are given before the run starts and fills the rings.
    pProcessor->SetBufferSizes(c.nInputBytes, c.nOutputBytes);
    std::unique_ptr<CProcessParams> pParams(ref.makeParams());
    pProcessor->SetParameters(pParams.get());
    CScriptFeed feed(input, c.nChannels, kRate);
    feed.m_nChunk = 997;
    CTrickleSink sink;
    ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
    // The output is read only after the processor has been ended. The record, feed and sink all
    // outlive this call.
    pProcessor->Terminate();
    Samples output = sink.Samples();
    ASSERT_EQ(expected.size(), output.size());
    EXPECT_TRUE(expected == output);
  }
}

// A filter decaying into silence makes subnormal floats. The filter kinds flush them on their
// thread, which must leave the output equal to the engine run on this thread, where they are kept.
TEST_F(ProcessorKindsTest, FiltersFallingSilentFlushSubnormalsAndEqualTheirEngines)
{
#if defined(__SSE__) || defined(__x86_64__)
  // The mode belongs to each thread: 0x8000 flushes subnormal results to zero and 0x0040 treats
  // subnormal inputs as zero. Were either set here, the references would flush too, and the test
  // would no longer compare the two modes.
  ASSERT_EQ(0u, _mm_getcsr() & 0x8040) << "the test thread keeps subnormals";
#endif
  std::map<std::string, Reference> refs = References();
  Samples input = TestSignal(kFrames, 2, kRate, 5);
  // Appends 120000 silent stereo frames, about 2.7 s, to the 40000 of signal, giving the filters
  // time to decay.
  input.resize(input.size() + size_t(3 * kFrames) * 2, 0);
  Wave source;
  source.nChannels = 2;
  source.nRate = kRate;
  source.samples = input;
  std::string src = Path("falling_silent.wav");
  WriteWave(src, source);
  for (const char* pszKey : {"filter", "equalizer", "dehum"}) {
    SCOPED_TRACE(pszKey);
    const PROCESSORKIND* pKind = FindProcessorKind(pszKey);
    ASSERT_TRUE(pKind);
    const Reference& ref = refs.at(pszKey);
    std::unique_ptr<CProcessParams> pParams(ref.makeParams());
    FileRun run = RunFileToFile(pKind->pfnStart(), pParams.get(), src, Path("falling_silent_out.wav"));
    ASSERT_EQ(0, run.nResult);
    std::unique_ptr<CProcessParams> pRefParams(ref.makeParams());
    EXPECT_TRUE(ref.expected(input, 2, *pRefParams) == run.output.samples);

#if defined(__SSE__) || defined(__x86_64__)
    // The mode of the processor thread while it runs, seen from the feed it calls.
    CScriptFeed feed(input, 2, kRate);
    // Starts at 0, so the check at the end also fails if the action is never called.
    unsigned nMode = 0;
    // Frame 40000 is the first silent one. The action reads the mode inside the feed because
    // reading it here would give that of the test thread.
    feed.m_nActionFrame = kFrames;
    feed.m_action = [&] { nMode = _mm_getcsr() & 0x8040; };
    CCollectSink sink;
    CSoundProcessor* pProcessor = pKind->pfnStart();
    std::unique_ptr<CProcessParams> pModeParams(ref.makeParams());
    pProcessor->SetParameters(pModeParams.get());
    ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
    pProcessor->Terminate();
    EXPECT_EQ(0x8040u, nMode) << "flush to zero and denormals are zero";
#endif
  }
}
