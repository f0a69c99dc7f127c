// The processor runner: file to file through the test processor, one and two passes, ranges and write
// windows, compared with a reference computed directly; and its failures.
#include "StreamTestSupport.h"

#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "platform/afx/Exception.h"
#include "tests/support/EdgeExtended.h"
#include "tests/support/TempNameWatch.h"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <cmath>

namespace {

class RunnerTest : public StreamTest {
 protected:
  void SetUp() override
  {
    StreamTest::SetUp();
    m_strOldTemp = g_strTempFolder;
    g_strTempFolder = m_dir.string().c_str();
    m_bOldShow = g_bShowFileErrors;
    g_bShowFileErrors = FALSE;
  }
  void TearDown() override
  {
    g_strTempFolder = m_strOldTemp;
    g_bShowFileErrors = m_bOldShow;
    StreamTest::TearDown();
  }
  size_t FileCount() const
  {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(m_dir))
      n += entry.is_regular_file() && entry.file_size() > 0;
    return n;
  }
  CString m_strOldTemp;
  BOOL m_bOldShow = TRUE;
};

std::vector<int16_t> Slice(const std::vector<int16_t>& v, int nChannels, int nFirst, int nEnd)
{
  return std::vector<int16_t>(v.begin() + size_t(nFirst) * nChannels, v.begin() + size_t(nEnd) * nChannels);
}

// What two passes give: forwards, then backwards in time, each pass at the adjusted gain. The
// intermediate file has the result's sample size.
std::vector<int16_t> TwoPassReference(const std::vector<int16_t>& in, int nChannels, int nRate, float fGain,
                                      float fSmooth, int nBits = 16)
{
  // Both passes run over the frames continued at both ends; the result is the frames' own part.
  const std::vector<int16_t> extended = WithEdgeExtensions(in, nChannels, nRate);
  const size_t nExtension = (extended.size() - in.size()) / 2;
  std::vector<int16_t> first = GainReference(extended, nChannels, fGain, fSmooth);
  if (nBits == 8) first = WavData::FromSamples(nChannels, 8000, 8, first).Samples();
  const std::vector<int16_t> out =
    ReverseFrames(GainReference(ReverseFrames(first, nChannels), nChannels, fGain, fSmooth), nChannels);
  return std::vector<int16_t>(out.begin() + long(nExtension), out.end() - long(nExtension));
}

// A processor whose run ends with a framework exception.
class CFailingProcessor : public CSoundProcessor {
  DECLARE_DYNCREATE(CFailingProcessor)
 public:
  int Process() override
  {
    BYTE block[4096];
    Read(block, 1000);
    Write(block, 1000 / 1);
    AfxThrowFileException(CFileException::generic);
  }
};
IMPLEMENT_DYNCREATE(CFailingProcessor, CSoundProcessor)

// A mono pass-through whose output is a frame shorter (drops the first) or longer (repeats it).
class CSkewProcessor : public CSoundProcessor {
  DECLARE_DYNCREATE(CSkewProcessor)
 public:
  int Process() override
  {
    std::vector<int16_t> in(1024);
    BOOL bFirst = TRUE;
    while (!m_bStop) {
      const int nRead = Read(in.data(), 1024);
      if (nRead <= 0) break;
      int nSkip = 0;
      if (bFirst && s_nExtra < 0) nSkip = 1;
      if (bFirst && s_nExtra > 0) Write(in.data(), 1);
      bFirst = FALSE;
      if (Write(in.data() + nSkip, nRead - nSkip) < nRead - nSkip || nRead < 1024) break;
    }
    return 0;
  }
  static int s_nExtra;
};
IMPLEMENT_DYNCREATE(CSkewProcessor, CSoundProcessor)
int CSkewProcessor::s_nExtra = 0;

// The dialog says stop in the forward pass once some frames are read, or at its second report of
// the backward pass; and at every report after.
struct CStopOnce : CProgressSink {
  BOOL SetPercent(int nPercent, BOOL) override
  {
    // The forward pass counts up, the backward pass down from 100.
    if (nPercent >= 100 || nPercent < s_nLast) s_bBackward = true;
    s_nLast = nPercent;
    if (s_bStopBackward ? s_bBackward && ++s_nBackwardReports >= 2 : nPercent > 0) s_bStopped = true;
    return s_bStopped;
  }
  static inline bool s_bBackward, s_bStopped, s_bStopBackward;
  static inline int s_nBackwardReports, s_nLast;
};

}  // namespace

TEST_F(RunnerTest, RangeIntoWriteWindowOneAndTwoPassesEqualReference)
{
  const int nChannels = 2;
  std::vector<int16_t> source = Ramp(20000 * nChannels);
  WriteWav(Path("src.wav"), WavData::FromSamples(nChannels, 44100, 16, source));
  std::vector<int16_t> old = Ramp(30000 * nChannels, 3);

  // The window's margins in the written stretch differ (2000 before, 3000 after), so a two-pass run
  // must put each frame back at its own time.
  const int nFirst = 3000, nEnd = 15000, nStart = 5000, nWinFirst = 7000, nWinEnd = 14000;
  for (BOOL bTwoPass : {FALSE, TRUE}) {
    SCOPED_TRACE(bTwoPass ? "two passes" : "one pass");
    WriteWav(Path("dst.wav"), WavData::FromSamples(nChannels, 44100, 16, old));
    CGainParams params;
    params.m_fGain = 0.5f;
    params.m_fSmooth = 0.6f;
    params.m_bLinearPhase = bTwoPass;
    params.AdjustForLinearPhase();
    CProcessRunner runner(StartGainProcessor(&params));
    runner.m_nFirst = nFirst;
    runner.m_nEnd = nEnd;
    runner.m_nStartFrame = nStart;
    runner.m_bWindow = TRUE;
    runner.m_nWindowFirst = nWinFirst;
    runner.m_nWindowEnd = nWinEnd;
    int nResult =
      bTwoPass ? runner.RunTwoPass(Path("src.wav").c_str(), Path("dst.wav").c_str(), FALSE, nullptr, FALSE)
               : runner.Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), FALSE, nullptr, FALSE);
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(nullptr, runner.m_pProcessor);

    std::vector<int16_t> range = Slice(source, nChannels, nFirst, nEnd);
    std::vector<int16_t> processed =
      bTwoPass ? TwoPassReference(range, nChannels, 44100, params.m_fGain, params.m_fSmooth)
               : GainReference(range, nChannels, params.m_fGain, params.m_fSmooth);
    std::vector<int16_t> expected = old;
    for (int f = nWinFirst; f < nWinEnd; f++)
      for (int c = 0; c < nChannels; c++)
        expected[size_t(f) * nChannels + c] = processed[size_t(f - nStart) * nChannels + c];
    WavData result = ReadWav(Path("dst.wav"));
    EXPECT_EQ(30000, result.Frames());
    EXPECT_TRUE(result.Samples() == expected);
    EXPECT_EQ(2u, FileCount()) << "temporary files are gone";
  }
}

// The temporary files of two passes keep the names made for them, exclusively, until the run ends:
// no name is deleted and then made again, where another running program could take it between.
TEST_F(RunnerTest, TwoPassesKeepTheirTemporaryNamesUntilTheEnd)
{
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(20000)));
  WriteWav(Path("dst.wav"), WavData::FromSamples(1, 22050, 16, Ramp(20000, 3)));
  CTempNameWatch watch(m_dir.string());
  ASSERT_TRUE(watch.IsWatching());
  CProcessRunner runner(StartGainProcessor());
  runner.m_nStartFrame = 0;  // a part of a file: both temporary files are used
  runner.m_bWindow = TRUE;
  runner.m_nWindowFirst = 1000;
  runner.m_nWindowEnd = 5000;
  EXPECT_EQ(0, runner.RunTwoPass(Path("src.wav").c_str(), Path("dst.wav").c_str(), FALSE, nullptr, FALSE));
  int nTemporary = 0;
  for (const auto& [name, events] : watch.History("orv")) {
    ++nTemporary;
    EXPECT_EQ(events, "cd") << name;
  }
  EXPECT_GE(nTemporary, 2);
  EXPECT_EQ(2u, FileCount()) << "temporary files are gone";
}

TEST_F(RunnerTest, WholeFileEightBitResultsAndOldTailCut)
{
  // An 8-bit mono source gives an 8-bit result; an existing, longer destination loses its tail.
  std::vector<int16_t> source = WavData::FromSamples(1, 11025, 8, Ramp(9000, 11)).Samples();
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 11025, 8, source));
  for (BOOL bTwoPass : {FALSE, TRUE}) {
    SCOPED_TRACE(bTwoPass ? "two passes" : "one pass");
    WriteWav(Path("dst.wav"), WavData::FromSamples(2, 44100, 16, Ramp(40000)));
    CGainParams params;
    params.m_fGain = 0.81f;
    params.m_fSmooth = 0.3f;
    params.m_bLinearPhase = bTwoPass;
    std::vector<double> progress;
    static std::vector<double>* s_pProgress;
    s_pProgress = &progress;
    int nDestroyed = CGainProcessor::s_nDestroyed;
    int nResult = RunProcessorFileToFile(StartGainProcessor(), &params, Path("src.wav").c_str(),
                                         Path("dst.wav").c_str(), [](double d) {
                                           s_pProgress->push_back(d);
                                           return 0;
                                         });
    EXPECT_EQ(0, nResult);
    EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }))
      << "the processor thread ends";
    std::vector<int16_t> processed =
      bTwoPass ? TwoPassReference(source, 1, 11025, params.m_fGain, params.m_fSmooth, 8)
               : GainReference(source, 1, params.m_fGain, params.m_fSmooth);
    WavData expected = WavData::FromSamples(1, 11025, 8, processed);
    WavData result = ReadWav(Path("dst.wav"));
    EXPECT_EQ(8, result.nBits);
    EXPECT_EQ(1, result.nChannels);
    EXPECT_EQ(11025, result.nRate);
    EXPECT_TRUE(result.bytes == expected.bytes);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    for (double d : progress) EXPECT_LE(d, 1.0);
    EXPECT_EQ(2u, FileCount());
  }
}

// Two passes of a processor whose output is not as long as its input still give each pass's output
// reversed in time, whole.
TEST_F(RunnerTest, TwoPassesOfAProcessorThatChangesTheLength)
{
  const std::vector<int16_t> x = Ramp(5000, 3);
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, x));
  for (int nExtra : {-1, 1}) {
    SCOPED_TRACE(nExtra);
    CSkewProcessor::s_nExtra = nExtra;
    CProcessRunner runner(
      static_cast<CSoundProcessor*>(AfxBeginThread(RUNTIME_CLASS(CSkewProcessor), THREAD_PRIORITY_NORMAL)));
    EXPECT_EQ(0, runner.RunTwoPass(Path("src.wav").c_str(), Path("dst.wav").c_str(), FALSE, nullptr, FALSE));
    // Dropping the first frame of each pass loses both ends; repeating it doubles both ends.
    std::vector<int16_t> expected(x.begin() + 1, x.end() - 1);
    if (nExtra > 0) {
      expected = x;
      expected.insert(expected.begin(), x.front());
      expected.push_back(x.back());
    }
    EXPECT_TRUE(ReadWav(Path("dst.wav")).Samples() == expected);
    EXPECT_EQ(2u, FileCount()) << "temporary files are gone";
  }
}

TEST_F(RunnerTest, FailuresAreReported)
{
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(50000)));
  CGainParams params;

  // A source that cannot be opened: failure, the destination untouched, the processor terminated.
  int nDestroyed = CGainProcessor::s_nDestroyed;
  EXPECT_NE(0, RunProcessorFileToFile(StartGainProcessor(), &params, Path("missing.wav").c_str(),
                                      Path("dst.wav").c_str(), nullptr));
  EXPECT_FALSE(std::filesystem::exists(Path("dst.wav")));
  EXPECT_FALSE(std::filesystem::exists(Path("missing.wav"))) << "a missing source is not created";
  EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }));

  // A processor that ends with an error.
  CSoundProcessor* pFailing =
    static_cast<CSoundProcessor*>(AfxBeginThread(RUNTIME_CLASS(CFailingProcessor), THREAD_PRIORITY_NORMAL));
  EXPECT_NE(
    0, RunProcessorFileToFile(pFailing, &params, Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));

  // A full disk: the file system refuses to grow the destination past 40000 bytes.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old = {};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  limit.rlim_cur = 40000;
  setrlimit(RLIMIT_FSIZE, &limit);
  int nResult = RunProcessorFileToFile(StartGainProcessor(), &params, Path("src.wav").c_str(),
                                       Path("full.wav").c_str(), nullptr);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(0, nResult);
  EXPECT_LE(std::filesystem::file_size(Path("full.wav")), 40000u);
}

TEST_F(RunnerTest, CancelInTheProgressDialogEndsTheRun)
{
  struct CCancelAtOnce : CProgressSink {
    BOOL SetPercent(int, BOOL) override { return TRUE; }
  };
  RUNPROGRESSFACTORY pfnOld =
    SetRunProgressFactory([](CWnd*) -> CProgressSink* { return new CCancelAtOnce; });
  // Long enough that the run cannot end before the runner first asks the dialog, even on a loaded
  // machine.
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(4000000)));
  for (BOOL bTwoPass : {FALSE, TRUE}) {
    int nDestroyed = CGainProcessor::s_nDestroyed;
    CProcessRunner runner(StartGainProcessor());
    int nResult =
      bTwoPass ? runner.RunTwoPass(Path("src.wav").c_str(), Path("dst.wav").c_str(), TRUE, nullptr, FALSE)
               : runner.Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), TRUE, nullptr, FALSE);
    EXPECT_NE(0, nResult);
    EXPECT_TRUE(WaitFor([&] { return CGainProcessor::s_nDestroyed == nDestroyed + 1; }));
  }
  SetRunProgressFactory(pfnOld);
  EXPECT_LE(FileCount(), 2u) << "no temporary file stays";
}

// Stopped in the backward pass, a whole destination written from its end holds only the result's
// last frames, at their own times: nothing of it is a beginning, so none of it is left to pass for one.
TEST_F(RunnerTest, TwoPassesStoppedGoingBackwardsLeaveNoFrameOutOfItsPlace)
{
  // Each pass lasts about 0.4 s, so the backward pass is asked again before it ends.
  const std::vector<int16_t> source = Ramp(400000);
  CGainProcessor::s_nBlockMicroseconds = 1000;
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, source));
  for (BOOL bFromSignal : {FALSE, TRUE}) {
    SCOPED_TRACE(bFromSignal ? "settles from the signal" : "extended ends");
    std::filesystem::remove(Path("dst.wav"));
    CGainProcessor::s_bStartsFromSignal = bFromSignal;
    CGainParams params;
    params.m_fGain = 0.5f;
    params.m_bLinearPhase = TRUE;
    params.AdjustForLinearPhase();
    CProcessRunner runner(StartGainProcessor(&params));
    static int s_nCalls;
    s_nCalls = 0;
    // The backward pass is asked as it starts and then every tenth of a second: the stop comes at the
    // second time, some of its frames written.
    const int nResult = runner.RunTwoPass(
      Path("src.wav").c_str(), Path("dst.wav").c_str(), FALSE, [](double) { return int(++s_nCalls >= 2); },
      FALSE);
    EXPECT_NE(0, nResult);
    ASSERT_EQ(s_nCalls, 2) << "stopped in the backward pass";
    if (!std::filesystem::exists(Path("dst.wav"))) continue;
    const WavData result = ReadWav(Path("dst.wav"));
    EXPECT_EQ(result.Frames(), 0) << "the result's end, cut to a length counted from its start";
    EXPECT_LE(FileCount(), 2u) << "no temporary file stays";
  }
  CGainProcessor::s_bStartsFromSignal = false;
  CGainProcessor::s_nBlockMicroseconds = 0;
}

// A stop never keeps less than a stop made earlier. Stopped in its forward pass, a run that goes back
// over the frames done keeps them, done both ways, however often the dialog says stop after (as it
// does while the program's end waits); stopped going backwards, the destination is as it was before
// the run, whole or in its window. The runner says which.
TEST_F(RunnerTest, AStoppedTwoPassRunKeepsTheFramesDoneOrLeavesTheDestinationAsItWas)
{
  const RUNPROGRESSFACTORY pfnOld =
    SetRunProgressFactory([](CWnd*) -> CProgressSink* { return new CStopOnce; });
  // Each pass lasts about 0.4 s, so the dialog is asked several times in each.
  const std::vector<int16_t> source = Ramp(400000);
  const std::vector<int16_t> former = Ramp(300000, 3);
  CGainProcessor::s_nBlockMicroseconds = 1000;
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, source));
  const struct {
    const char* name;
    bool bStopBackward;
    bool bWindow;
    CProcessRunner::ETwoPassStop stop;
  } rows[] = {
    {"stopped forwards", false, false, CProcessRunner::ETwoPassStop::keptPartDone},
    {"stopped backwards", true, false, CProcessRunner::ETwoPassStop::keptDestination},
    {"stopped forwards in a window", false, true, CProcessRunner::ETwoPassStop::keptDestination},
    {"stopped backwards in a window", true, true, CProcessRunner::ETwoPassStop::keptDestination},
  };
  auto bytes = [&] {
    std::ifstream in(Path("dst.wav"), std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CStopOnce::s_bBackward = CStopOnce::s_bStopped = false;
    CStopOnce::s_bStopBackward = row.bStopBackward;
    CStopOnce::s_nBackwardReports = CStopOnce::s_nLast = 0;
    WriteWav(Path("dst.wav"), WavData::FromSamples(1, 22050, 16, former));
    const std::vector<char> before = bytes();
    CGainParams params;
    params.m_fGain = 0.5f;
    params.m_bLinearPhase = TRUE;
    params.AdjustForLinearPhase();
    CProcessRunner runner(StartGainProcessor(&params));
    runner.m_bBackOverDone = !row.bWindow;
    if (row.bWindow) {
      runner.m_nStartFrame = 0;
      runner.m_bWindow = TRUE;
      runner.m_nWindowFirst = 1000;
      runner.m_nWindowEnd = 200000;
    }
    EXPECT_NE(0, runner.RunTwoPass(Path("src.wav").c_str(), Path("dst.wav").c_str(), TRUE, nullptr, FALSE));
    EXPECT_TRUE(runner.m_bCancelled);
    ASSERT_TRUE(CStopOnce::s_bStopped);
    EXPECT_EQ(runner.m_twoPassStop, row.stop);
    EXPECT_LE(FileCount(), 2u) << "no temporary file stays";
    if (row.stop == CProcessRunner::ETwoPassStop::keptDestination) {
      EXPECT_TRUE(bytes() == before);
      continue;
    }
    const WavData result = ReadWav(Path("dst.wav"));
    ASSERT_GT(result.Frames(), 0) << "the frames read before the stop are kept";
    ASSERT_LT(result.Frames(), 400000);
    EXPECT_TRUE(result.Samples() == TwoPassReference(Slice(source, 1, 0, result.Frames()), 1, 22050,
                                                     params.m_fGain, params.m_fSmooth));
  }
  SetRunProgressFactory(pfnOld);
  CGainProcessor::s_nBlockMicroseconds = 0;
}

TEST_F(RunnerTest, NonZeroProgressAnswerStopsTheRun)
{
  WriteWav(Path("src.wav"), WavData::FromSamples(1, 22050, 16, Ramp(4000000)));
  for (BOOL bTwoPass : {FALSE, TRUE}) {
    SCOPED_TRACE(bTwoPass ? "two passes" : "one pass");
    CGainParams params;
    params.m_bLinearPhase = bTwoPass;
    static int s_nCalls;
    s_nCalls = 0;
    int nResult =
      RunProcessorFileToFile(StartGainProcessor(), &params, Path("src.wav").c_str(), Path("dst.wav").c_str(),
                             [](double) { return int(++s_nCalls >= 1); });
    EXPECT_NE(0, nResult);
    EXPECT_EQ(1, s_nCalls) << "no report after the stop";
  }
  EXPECT_LE(FileCount(), 2u) << "no temporary file stays";
}
