// Processors heard through the on-line preview while their owner works: settings and the current
// noiseprint changed from the owner's thread land between two frames and keep the sound sound, and
// a switch between source and result is heard at once, each side exact.
#include "ProcessorTestSupport.h"

#include "core/RealTimePreview.h"
#include "platform/backends/AudioBackend.h"
#include "platform/backends/FileAudio.h"
#include "processors/DeClickProcessParams.h"
#include "processors/DeClickSoundProcessor.h"
#include "processors/DeHissProcessParams.h"
#include "processors/DeHissSoundProcessor.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerSoundProcessor.h"
#include "restoration/NoisePrint.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using namespace proc_test;

namespace {

class LivePreviewTest : public ProcessorTest {
 protected:
  void TearDown() override
  {
    OrvaSetAudioBackend(nullptr);
    GetCurrentNoisePrint() = CNoisePrint();
    ProcessorTest::TearDown();
  }
  // Mono 16-bit test signal of nSeconds at nRate in a file of that name.
  std::vector<SHORT> WriteSource(const std::string& name, int nRate, int nSeconds)
  {
    Wave wave;
    wave.nRate = nRate;
    wave.samples = TestSignal(nSeconds * nRate, 1, nRate, 7);
    WriteWave(Path(name), wave);
    return wave.samples;
  }
  // The preview plays to a fast file device writing the named file.
  void PlayInto(const std::string& name)
  {
    OrvaSetAudioBackend(std::make_shared<CFileAudio>(Path(name), "", AudioPace::fast));
  }
};

// Waits (up to 60 s) until the device has played nFrames frames; FALSE when it did not.
bool WaitPlayed(CRealTimePreview& preview, LONG nFrames)
{
  for (int i = 0; i < 60000 && preview.m_sink.GetFramesPlayed() < nFrames; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return preview.m_sink.GetFramesPlayed() >= nFrames;
}

// A mono print whose curves fall from dTop dB at 0 Hz by 30 dB to the top of the band.
CNoisePrint SlopedPrint(double dTop)
{
  CNoisePrint print;
  print.m_nSets = 1;
  print.m_spectrum[0].resize(NOISEPRINT_SIZES);
  print.m_model[0].resize(NOISEPRINT_SIZES);
  for (int s = 0; s < NOISEPRINT_SIZES; ++s) {
    const int nPoints = NoisePrintModelLength(s) / 2;
    std::vector<double> v(size_t(nPoints), 0.0);
    for (int j = 0; j < nPoints; ++j) v[size_t(j)] = dTop - 30.0 * j / nPoints;
    print.m_spectrum[0][size_t(s)].SetValues(v.data(), nPoints);
    print.m_model[0][size_t(s)].SetValues(v.data(), nPoints);
  }
  return print;
}

double Rms(const std::vector<SHORT>& s, size_t nFirst, size_t nCount)
{
  double sum = 0;
  for (size_t i = nFirst; i < nFirst + nCount; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(nCount));
}

}  // namespace

// Frame sizes, overlays, smoothing, strengths, DeHiss and DeNoise, the print's curves raised and
// lowered, extended and reset, all sent while DeNoise plays: under the thread checker no change
// races the running engine, and no block of what plays falls silent (a NaN in the engine's level
// match silences it for good).
TEST_F(LivePreviewTest, DeHissEngineRebuiltFromTheOwnerThreadWhilePlaying)
{
  const int nRate = 22050;
  const std::vector<SHORT> source = WriteSource("long.wav", nRate, 30);
  CNoisePrint& print = GetCurrentNoisePrint();
  print = SlopedPrint(-40.0);
  PlayInto("played.wav");

  CRealTimePreview preview;
  preview.m_strSource = Path("long.wav").c_str();
  preview.m_pfnFactory = StartAutoDeHissProcessor;
  preview.CreateProcessor();
  CDeHissProcessParams record;
  record.m_params.m_bDeNoise = TRUE;
  preview.SetParameters(&record);
  ASSERT_TRUE(preview.Start());
  for (int i = 0; i < 300; ++i) {
    CDeHissParams& p = record.m_params;
    p.m_nFrameSize = i / 25 % 5;  // a new frame size starts a new engine
    p.m_nOverlay = i % 5;
    p.m_nSmoothing = i / 2 % 5;
    p.m_nCarving = i / 3 % 6;
    p.m_fStrength = i % 4 == 0 ? 20.0f : float(i % 21);
    p.m_bDeNoise = i % 9 != 0;
    switch (i % 8) {
      case 2:
        print.OffsetCurves(i % 16 < 8 ? 6.0 : -6.0);
        break;
      case 4:
        print.Resample(i / 8 % NOISEPRINT_SIZES);  // the manager's Extend
        break;
      case 6:
        print = SlopedPrint(i % 16 < 8 ? -30.0 : -50.0);  // the manager's Reset
        break;
    }
    preview.SetParameters(&record);
    ASSERT_TRUE(WaitPlayed(preview, preview.m_sink.GetFramesPlayed() + 128));
  }
  preview.Stop();

  const Wave played = ReadWave(Path("played.wav"));
  ASSERT_GT(played.Frames(), 300 * 128);
  // Blocks of 50 ms from the first second on (the engine's fade-in lies before it).
  const size_t nBlock = nRate / 20;
  const double dSource = Rms(source, 0, source.size());
  for (size_t f = nRate; f + nBlock <= played.samples.size(); f += nBlock)
    ASSERT_GT(Rms(played.samples, f, nBlock), 0.05 * dSource) << "silent from frame " << f;
}

// Play source and Play result while a processor plays: from half a second of sound after the switch
// on, the device gets the source exactly (looped from frame 0) or exactly what the processor gives
// when it plays on without a switch.
TEST_F(LivePreviewTest, SwitchBetweenSourceAndResultIsHeardAtOnceAndExact)
{
  struct Case {
    const char* name;
    PROCESSORFACTORY pfnFactory;
    std::function<CProcessParams*()> make;
  };
  const Case cases[] = {
    {"DeHiss", StartAutoDeHissProcessor,
     [] {
       auto* p = new CDeHissProcessParams;
       p->m_params.m_fStrength = 12.0f;
       return p;
     }},
    {"DeClick", StartDeClickProcessor, [] { return new CDeClickProcessParams; }},
    {"equalizer", StartEqualizerProcessor,
     [] {
       auto* p = new CEqualizerParams;
       p->m_nBand[3] = -10;
       return p;
     }},
  };
  // A synthetic signal at two rates and real recordings: stereo music at 22050 Hz, mono speech at
  // 16000 Hz and piano at 44100 Hz.
  std::vector<Wave> sources;
  for (int nRate : {44100, 11025}) {
    Wave wave;
    wave.nRate = nRate;
    wave.samples = TestSignal(4 * nRate, 1, nRate, 7);
    sources.push_back(wave);
  }
  for (const char* name : {"/tests/random/data/music_stereo.wav", "/tests/random/data/speech_mono.wav",
                           "/tests/restoration/data/piano_notes.wav"})
    sources.push_back(ReadWave(std::string(ORVA_SOURCE_DIR) + name));
  for (const Wave& source : sources) {
    ASSERT_GT(source.Frames(), 0);
    WriteWave(Path("source.wav"), source);
    const int nChannels = source.nChannels;
    const LONG nHalf = source.nRate / 2, nLength = source.Frames();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(source.nRate) + " Hz, " +
                   std::to_string(nChannels) + " channels");
      std::unique_ptr<CProcessParams> pRecord(c.make());
      auto play = [&](const std::string& out, std::function<void(CRealTimePreview&)> during) {
        PlayInto(out);
        CRealTimePreview preview;
        preview.m_strSource = Path("source.wav").c_str();
        preview.m_pfnFactory = c.pfnFactory;
        preview.CreateProcessor();
        preview.SetParameters(pRecord.get());
        ASSERT_TRUE(preview.Start());
        during(preview);
        preview.Stop();
        OrvaSetAudioBackend(nullptr);
      };
      // The result alone, 6 s of it.
      play("result.wav", [&](CRealTimePreview& preview) { ASSERT_TRUE(WaitPlayed(preview, 12 * nHalf)); });
      // Source at 1 s, result again at 3 s, stop at 6 s.
      LONG nToSource = 0, nToResult = 0;
      play("switched.wav", [&](CRealTimePreview& preview) {
        ASSERT_TRUE(WaitPlayed(preview, 2 * nHalf));
        nToSource = preview.m_sink.GetFramesPlayed();
        preview.SetBypass(TRUE);
        ASSERT_TRUE(WaitPlayed(preview, 6 * nHalf));
        nToResult = preview.m_sink.GetFramesPlayed();
        preview.SetBypass(FALSE);
        ASSERT_TRUE(WaitPlayed(preview, 12 * nHalf));
      });
      const std::vector<SHORT> result = ReadWave(Path("result.wav")).samples;
      const std::vector<SHORT> switched = ReadWave(Path("switched.wav")).samples;
      ASSERT_GE(result.size(), size_t(12 * nHalf * nChannels));
      ASSERT_GE(switched.size(), size_t(12 * nHalf * nChannels));
      // The synthetic signal's hiss and clicks are changed by each process (a clean recording may
      // come out of DeClick as it went in).
      if (&source < &sources[2])
        EXPECT_NE(std::vector<SHORT>(result.begin(), result.begin() + long(source.samples.size())),
                  source.samples)
          << "the result is processed";
      // Frame f, channel k of what played against the expected frames.
      auto wrongFrames = [&](LONG nFirst, LONG nEnd, const std::vector<SHORT>& expected, LONG nLoop,
                             LONG& nFirstWrong) {
        LONG nWrong = 0;
        for (LONG f = nFirst; f < nEnd; ++f)
          for (int k = 0; k < nChannels; ++k)
            if (switched[size_t(f) * nChannels + k] != expected[size_t(f % nLoop) * nChannels + k]) {
              if (!nWrong++) nFirstWrong = f;
              break;
            }
        return nWrong;
      };
      LONG nFirstWrong = -1;
      EXPECT_EQ(wrongFrames(nToSource + nHalf, nToResult, source.samples, nLength, nFirstWrong), 0)
        << "source differs from frame " << nFirstWrong << ", switched at " << nToSource;
      EXPECT_EQ(
        wrongFrames(nToResult + nHalf, 12 * nHalf, result, LONG(result.size()) / nChannels, nFirstWrong), 0)
        << "result differs from frame " << nFirstWrong << ", switched at " << nToResult;
    }
  }
}
