// The DeClick/ReTouch engines on real files and on a processor's port: the
// same samples and marks as the memory I/O gives.

#include "RestoreSignals.h"
#include "core/DetFile.h"
#include "core/PeakSummary.h"
#include "core/WaveFile.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "resources/ProgramResources.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/RestoreProgressWindow.h"
#include "restoration/StereoEngine.h"
#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace restore_test;

namespace {

// Runs the restoration engines on real files and through a call-back port, and checks samples,
// marks, return codes and message boxes. The helpers write a source into a scratch directory, pick
// the engine and read the results back, opening and closing their own file objects so that
// comparisons see what reached the disk. Expected samples come from a memory run with the same
// parameters, from a file run or from the source itself. The failure tests disturb a run from its
// progress call-back or give it files it must refuse. The scratch directory is declared before the
// I/O objects, so it is deleted after they are gone.
class CScratch {
 public:
  CScratch()
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orva_restore_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string
    // and not a literal.
    m_path = ::mkdtemp(tmpl.data());
  }
  ~CScratch()
  {
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing; an exception
    // leaving a destructor would end the test program.
    std::filesystem::remove_all(m_path, ec);
  }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

std::string ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Samples are interleaved and 16 bits wide even when nBits is 8; the wave file is asked to store
// them in the format of the header. A failed ASSERT here leaves only this helper, so the calling
// test goes on and fails at its own checks.
void WriteWave(const std::string& path, const std::vector<SHORT>& frames, int nChannels, DWORD nRate,
               int nBits)
{
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = (WORD)nChannels;
  format.nSamplesPerSec = nRate;
  format.wBitsPerSample = (WORD)nBits;
  // Bytes per frame over all channels: 16-bit stereo gives 4, and thus 176400 bytes per second at
  // 44100 Hz; 8-bit stereo gives 2.
  format.nBlockAlign = (WORD)(nChannels * nBits / 8);
  format.nAvgBytesPerSec = nRate * format.nBlockAlign;
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_TRUE(f.SetHeader(CWaveHeader(format)));
  const int nFrames = (int)frames.size() / nChannels;
  ASSERT_EQ(nFrames, f.Write(frames.data(), nFrames));
  // The samples begin at byte 44. The test that truncates a source computes its new size from the
  // same number.
  ASSERT_EQ(44, f.FlushHeader());
  f.Close();
}

// The frames of a wave file as 16-bit samples.
std::vector<SHORT> ReadWave(const std::string& path, int* pChannels = nullptr)
{
  CWaveFile f;
  // An unreadable file gives an empty vector, which then fails the caller's comparison. This
  // helper returns a value, so it cannot use the ASSERT macros.
  if (!f.Open(path.c_str(), DISKFILE_MODE_READ)) return {};
  const int nChannels = f.Header().m_nChannels;
  if (pChannels) *pChannels = nChannels;
  // GetLength counts frames, so the buffer needs that many samples per channel.
  std::vector<SHORT> frames((size_t)f.GetLength() * nChannels);
  f.Read(frames.data(), f.GetLength());
  f.Close();
  return frames;
}

std::vector<BYTE> ReadDet(const std::string& path)
{
  CDetFile d;
  // A file that opens but is not recognised as a detection file also comes back empty, so a wrong
  // header shows up as missing marks.
  if (!d.Open(path.c_str(), DISKFILE_MODE_READ) || !d.IsDetFile()) return {};
  std::vector<BYTE> marks(d.GetLength());
  d.Read(marks.data(), (int)marks.size());
  d.Close();
  return marks;
}

void WriteDet(const std::string& path, const std::vector<BYTE>& marks)
{
  CDetFile d;
  ASSERT_TRUE(d.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  ASSERT_EQ((int)marks.size(), d.Write(marks.data(), (int)marks.size()));
  d.Close();
}

// A count of 1 picks a mono engine and other counts a stereo one, whatever the source file holds.
// The caller owns the engine, but the I/O it is given stays the caller's and must outlive the run.
std::unique_ptr<CRestoreEngine> MakeEngine(int nChannels, BOOL bReTouch)
{
  if (nChannels == 1)
    return std::unique_ptr<CRestoreEngine>(bReTouch ? new CReTouchEngine : new CDeClickEngine);
  // The two stereo classes need a common pointer type for the conditional expression, hence the
  // cast to the base.
  return std::unique_ptr<CRestoreEngine>(bReTouch ? (CRestoreEngine*)new CReTouchStereoEngine
                                                  : new CDeClickStereoEngine);
}

// 8-bit storage of a 16-bit sample, read back as 16 bits.
SHORT Through8Bit(SHORT v)
{
  // Division truncates towards zero, so 1000 becomes 3 and then 768, and -1000 becomes -768 rather
  // than -1024. For a 16-bit input v / 256 lies in -128 to 127, so the modulo step leaves it as it
  // is.
  return (SHORT)((((v / 256) + 128) % 256 - 128) * 256);
}

struct FileCase {
  const char* name;
  int nChannels;
  int nBits;
  BOOL bReTouch;
  std::string source;  // a fixture, or empty for music with clicks
  // Changes default parameters in place. The resulting object serves both the file run and the
  // memory run, so the two cannot differ in settings.
  std::function<void(CDeClickParams&)> params;
  BOOL bMarks;  // a detection file of hand marks and a large block beforehand
};

}  // namespace

TEST(EngineRestoreIO, FileRunEqualsTheMemoryRun)
{
  const std::string fixtures = std::string(ORVA_FIXTURES_DIR) + "/";
  const FileCase cases[] = {
    {"mono with clicks, post-filter and second output", 1, 16, FALSE, "",
     [](CDeClickParams& p) { p.m_bSecondOutput = 1; }, FALSE},
    {"stereo file with a list chunk before the data", 2, 16, FALSE,
     fixtures + "ffmpeg_s16_stereo_44100_list.wav", [](CDeClickParams& p) { p.m_bPostFilterOff = 1; }, FALSE},
    {"8-bit stereo with clicks", 2, 8, FALSE, "", [](CDeClickParams&) {}, FALSE},
    {"ReTouch of hand marks and a large block", 1, 16, TRUE, "",
     [](CDeClickParams& p) {
       p.m_bDetectAnew = 0;
       p.m_nLargeBlockMode = 0;
       p.m_bPostFilterOff = 1;
     },
     TRUE},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    CScratch dir;
    COrvaMessageBoxScript boxes;
    const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
    std::vector<BYTE> marks;
    if (c.source.empty()) {
      const int nFrames = 30000;
      std::vector<double> ch[2];
      for (int k = 0; k < c.nChannels; k++) {
        // Different seeds per channel give the two sides different music and clicks, so swapped or
        // mixed channels would show in the comparison.
        ch[k] = MusicLike(nFrames, 70 + k);
        PlantClicks(ch[k], 80 + k);
      }
      std::vector<SHORT> frames;
      for (int t = 0; t < nFrames; t++)
        for (int k = 0; k < c.nChannels; k++) frames.push_back(ToSample(ch[k][t]));
      WriteWave(src, frames, c.nChannels, 44100, c.nBits);
    } else {
      std::filesystem::copy_file(c.source, src);
    }
    int nChannels = 0;
    // The memory run gets the samples as read back from the file, not as generated. For the 8-bit
    // case the loss of the first storage is then in both inputs, and a fixture takes the same
    // path.
    const std::vector<SHORT> source = ReadWave(src, &nChannels);
    ASSERT_EQ(c.nChannels, nChannels);
    const int nFrames = (int)source.size() / nChannels;
    if (c.bMarks) {
      // Planting into silence with the length and seed of channel 0 gives the click list again
      // without altering the source. This relies on the positions not depending on the samples.
      std::vector<double> probe(nFrames, 0.0);
      marks.assign(nFrames, 0);
      for (const Click& k : PlantClicks(probe, 80))
        for (int t = k.pos; t < k.pos + k.len; t++) marks[t] = 0x02;
      // The block mark is combined with the click marks by OR, so a click inside the block ends up
      // as 0x06 and keeps its own bit.
      for (int t = 15000; t < 15300; t++) marks[t] |= 0x04;
      WriteDet(det, marks);
    }

    CDeClickParams params;
    c.params(params);
    CEngineRestoreIO fileIO;
    CDeClickResults fileResults;
    {
      // The inner scope destroys the engine before the I/O object whose address it was given, and
      // before the files are read back.
      std::unique_ptr<CRestoreEngine> engine = MakeEngine(nChannels, c.bReTouch);
      engine->SetIO(&fileIO);
      ASSERT_EQ(RESTORE_DONE, engine->Run(&params, &fileResults, src.c_str(), out.c_str(), det.c_str()));
    }
    CMemoryRestoreIO memory(nChannels, 44100);
    memory.m_source = source;
    if (c.bMarks) {
      // The marks go in directly, together with a flag that says they exist; the file run finds
      // the same marks in the file written above.
      memory.m_detection = marks;
      memory.m_bDetectionExists = TRUE;
    }
    CDeClickResults memoryResults;
    {
      std::unique_ptr<CRestoreEngine> engine = MakeEngine(nChannels, c.bReTouch);
      engine->SetIO(&memory);
      ASSERT_EQ(RESTORE_DONE, engine->Run(&params, &memoryResults, "a", "b", "c"));
    }
    EXPECT_EQ(memoryResults.m_nInterventions, fileResults.m_nInterventions);
    std::vector<SHORT> expected = memory.m_output, expectedSecond = memory.m_second;
    if (c.nBits == 8) {
      // The memory output still has 16 bits, so it is reduced as the 8-bit file reduced it.
      // Without this step the low bytes would differ.
      for (SHORT& v : expected) v = Through8Bit(v);
    }
    int nOutChannels = 0;
    EXPECT_EQ(expected, ReadWave(out, &nOutChannels));
    EXPECT_EQ(nChannels, nOutChannels);
    if (params.m_bSecondOutput) {
      // The second output lies beside the result under its base name, and opens as a wave file in
      // spite of its extension.
      EXPECT_EQ(expectedSecond, ReadWave(dir / "RESULT.raw"));
    }
    // The detection file lies beside the result and holds a byte per frame.
    EXPECT_EQ(memory.m_detection, ReadDet(det));
    EXPECT_EQ((size_t)nFrames, ReadDet(det).size());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_NE(std::string::npos, boxes.LastText().find("Processing completed succesfully."));
  }
}

// With a parent window a file run shows its progress dialog; Esc there stops the run, which leaves
// a valid result of what it wrote, reports the interruption and leaves no dialog behind.
namespace {

std::vector<std::string> BoxTexts(const COrvaMessageBoxScript& boxes)
{
  std::vector<std::string> texts;
  for (const auto& box : boxes.Boxes()) texts.push_back(box.text);
  return texts;
}

// The seeds are fixed, so equal arguments give the same samples. At most two channels are
// possible, as the array holds two.
void WriteMusic(const std::string& path, int nChannels, int nFrames)
{
  std::vector<SHORT> frames;
  std::vector<double> ch[2];
  for (int k = 0; k < nChannels; k++) {
    ch[k] = MusicLike(nFrames, 30 + k);
    PlantClicks(ch[k], 40 + k);
  }
  for (int t = 0; t < nFrames; t++)
    for (int k = 0; k < nChannels; k++) frames.push_back(ToSample(ch[k][t]));
  WriteWave(path, frames, nChannels, 44100, 16);
}

}  // namespace

TEST(EngineRestoreIO, ASourceOfMoreThanTwoChannelsIsRefused)
{
  CScratch dir;
  const std::string src = dir / "wide.wav";
  WriteWave(src, std::vector<SHORT>(3 * 20000, 100), 3, 44100, 16);
  for (BOOL bReTouch : {FALSE, TRUE}) {
    COrvaMessageBoxScript boxes;
    CEngineRestoreIO io;
    CDeClickParams params;
    CDeClickResults results;
    // The mono engine gets the three-channel file: the refusal has to come from the source's
    // format, before the channel count could matter to the engine.
    std::unique_ptr<CRestoreEngine> engine = MakeEngine(1, bReTouch);
    engine->SetIO(&io);
    EXPECT_EQ(RESTORE_FAILED, engine->Run(&params, &results, src.c_str(), (dir / "RESULT.WAV").c_str(),
                                          (dir / "RESULT.DET").c_str()));
    // Comparing whole lists also checks that exactly one box appeared.
    EXPECT_EQ(std::vector<std::string>{"The format of the source file cannot be restored: it must be mono or "
                                       "stereo PCM with 8 or 16 bits per sample."},
              BoxTexts(boxes));
  }
}

TEST(EngineRestoreIO, AFileTheRunWritesThatIsItsSourceIsRefused)
{
  CScratch dir;
  const std::string src = dir / "take.wav";
  // The same file is reached by another spelling of its path, by a hard link and as the detection
  // file. Comparing the names as text would miss the first two.
  struct Case {
    const char* output;
    const char* detection;
    int nChannels;
    BOOL bReTouch;
  } cases[] = {
    {"./take.wav", "RESULT.DET", 1, FALSE},
    {"link.wav", "RESULT.DET", 2, TRUE},
    {"RESULT.WAV", "take.wav", 1, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.detection);
    WriteMusic(src, c.nChannels, 20000);
    // link fails if the new name exists, so the link of the previous case goes first. Removing a
    // name that is not there is no error.
    std::filesystem::remove(dir / "link.wav");
    ASSERT_EQ(0, ::link(src.c_str(), (dir / "link.wav").c_str()));
    const std::string before = ReadBytes(src);
    COrvaMessageBoxScript boxes;
    CEngineRestoreIO io;
    CDeClickParams params;
    CDeClickResults results;
    std::unique_ptr<CRestoreEngine> engine = MakeEngine(c.nChannels, c.bReTouch);
    engine->SetIO(&io);
    EXPECT_EQ(RESTORE_FAILED, engine->Run(&params, &results, src.c_str(), (dir / c.output).c_str(),
                                          (dir / c.detection).c_str()));
    EXPECT_EQ(std::vector<std::string>{"The input and output files have the same name."}, BoxTexts(boxes));
    // The refusal must come before the output is opened for writing, since creating it would
    // already have emptied the source.
    EXPECT_EQ(before, ReadBytes(src));
  }
}

// A source that fails to read or grows shorter than its header during a run ends the run with an
// error, never with a result that looks complete.
TEST(EngineRestoreIO, ASourceThatFailsOrShrinksDuringTheRunFailsIt)
{
  const int nFrames = 60000;
  struct Case {
    const char* name;
    int nChannels;
    BOOL bReTouch;
    double dAt;      // fraction done when the source goes wrong
    int nCutFrames;  // frames cut from the end, 0: the next read fails
  } cases[] = {
    {"read error, mono DeClick", 1, FALSE, 0.3, 0},
    {"read error, stereo ReTouch", 2, TRUE, 0.3, 0},
    {"shrunk to half, mono ReTouch", 1, TRUE, 0.3, nFrames / 2},
    {"shrunk to half, stereo DeClick", 2, FALSE, 0.3, nFrames / 2},
    {"shrunk before the tail copy", 1, FALSE, 0.99, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScratch dir;
    const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
    WriteMusic(src, c.nChannels, nFrames);
    COrvaMessageBoxScript boxes;
    CEngineRestoreIO io;
    CDeClickParams params;
    CDeClickResults results;
    std::unique_ptr<CFileFaults> faults;
    BOOL bDone = FALSE;
    std::unique_ptr<CRestoreEngine> engine = MakeEngine(c.nChannels, c.bReTouch);
    engine->SetIO(&io);
    // The call-back works on the test's variables by reference while Run is still active.
    // Returning 0 lets the run continue, so a failure can only come from the source.
    engine->SetProgressCallback([&](double fraction) {
      // Reports need not fall exactly on the chosen fraction, so the first one at or past it
      // triggers the damage, and the flag keeps later ones from repeating it.
      if (!bDone && fraction >= c.dAt) {
        bDone = TRUE;
        if (c.nCutFrames) {
          // 44 header bytes plus 2 bytes per sample: cutting 30000 of 60000 mono frames leaves
          // 60044 bytes. The header keeps claiming the full length, so the run finds out only by
          // reading.
          EXPECT_EQ(0, ::truncate(src.c_str(), 44 + 2 * c.nChannels * (nFrames - c.nCutFrames)));
        } else {
          OrvaFileFaults f;
          f.strPathPart = "take.wav";
          f.nFailRead = 1;
          // The pointer belongs to the test, so the fault stays in force after the call-back
          // returns; it is lifted once Run has ended.
          faults = std::make_unique<CFileFaults>(f);
        }
      }
      return 0;
    });
    EXPECT_EQ(RESTORE_FAILED, engine->Run(&params, &results, src.c_str(), out.c_str(), det.c_str()));
    faults.reset();
    // Shows that the run got as far as the damage; otherwise a failure at the start could pass for
    // the expected one.
    EXPECT_TRUE(bDone);
    const std::vector<std::string> texts = BoxTexts(boxes);
    // Other messages may accompany the read error, so this one is searched for in the list. None
    // of them may report completion.
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "Error while reading the source file."));
    for (const std::string& text : texts)
      EXPECT_EQ(std::string::npos, text.find("Processing completed")) << text;
  }
}

// A run killed half-way (kill -9) leaves the source byte for byte, and a result whose header counts
// no frames while bytes follow it: opening it takes the frames written, and says that the run did not
// finish.
TEST(EngineRestoreIO, ARunKilledHalfWayKeepsTheSourceAndLeavesAResultThatSaysSo)
{
  CScratch dir;
  const std::string src = dir / "take.wav", out = dir / "TAPE__01.WAV", det = dir / "TAPE__01.DET";
  WriteMusic(src, 2, 200000);
  std::ifstream in(src, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), {});
  // SIGKILL ends the whole process, so the run happens in a child and the parent stays to inspect
  // the files.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CEngineRestoreIO io;
    CDeClickParams params;
    std::unique_ptr<CRestoreEngine> engine = MakeEngine(2, FALSE);
    engine->SetIO(&io);
    engine->SetProgressCallback([](double fraction) {
      // This signal cannot be caught: no destructor runs and no file is closed in order, so the
      // disk holds just what had been written up to about 40 percent.
      if (fraction >= 0.4) ::kill(::getpid(), SIGKILL);
      return 0;
    });
    engine->Run(&params, nullptr, src.c_str(), out.c_str(), det.c_str());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child that got through the run would leave by _exit and count as a normal end, so this also
  // proves that the kill took place.
  ASSERT_TRUE(WIFSIGNALED(status));
  std::ifstream again(src, std::ios::binary);
  EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), {}) == original);
  CWaveFile result;
  ASSERT_TRUE(result.Open(out.c_str(), DISKFILE_MODE_READ));
  // The header still counts nothing, yet the length is above zero: it is taken from the bytes that
  // follow. 200000 frames would mean the run had finished.
  EXPECT_EQ(result.GetClaimedDataSize(), 0u);
  EXPECT_GT(result.GetLength(), 0);
  EXPECT_LT(result.GetLength(), 200000);
  EXPECT_TRUE(result.HasUncountedData());
}

TEST(EngineRestoreIO, ProgressDialogOverTheParentStopsOnEscape)
{
  // The window system and the program's resources have to be ready before the owner window and the
  // progress dialog are created.
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  CScratch dir;
  COrvaMessageBoxScript boxes;
  const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
  const int nFrames = 200000;
  std::vector<double> music = MusicLike(nFrames, 5);
  PlantClicks(music, 6);
  WriteWave(src, ToSamples(music), 1, 44100, 16);
  HWND hOwner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 580,
                                nullptr, nullptr, nullptr, nullptr);
  CEngineRestoreIO io;
  io.SetProgressParent(CWnd::FromHandle(hOwner));
  CDeClickParams params;
  CDeClickResults results;
  {
    CDeClickEngine engine;
    engine.SetIO(&io);
    // The key must be queued beforehand, because Run does not return to the test until it has
    // ended.
    OrvaPressKey(VK_ESCAPE);  // waits in the input queue for the dialog's first pump
    EXPECT_EQ(RESTORE_INTERRUPTED, engine.Run(&params, &results, src.c_str(), out.c_str(), det.c_str()));
  }
  EXPECT_TRUE(results.m_bInterrupted);
  EXPECT_EQ(nullptr, OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"));
  CWaveFile result;
  ASSERT_TRUE(result.Open(out.c_str(), DISKFILE_MODE_READ)) << "a valid, shorter result";
  EXPECT_LT(result.GetLength(), nFrames);
  result.Close();
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.LastText().find("Processing interrupted by user."));
  DestroyWindow(hOwner);
  // Lets the messages left by the destroyed window be handled here, so they do not reach the next
  // test.
  OrvaRunUntilIdle();
}

// Runs report far more often than the clock ticks; a report of the same percent within a tick is
// answered without asking the dialog, but an Esc pressed between reports still stops the run.
TEST(EngineRestoreIO, EscapeBetweenManyReportsOfOnePercentStopsTheRun)
{
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  HWND hOwner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 580,
                                nullptr, nullptr, nullptr, nullptr);
  {
    CRestoreProgressWindow progress(CWnd::FromHandle(hOwner));
    progress.OpenProgress(FALSE);
    // No key is waiting yet, so even this many equal reports must all answer 0.
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(0, progress.SetPercent(7, TRUE));
    OrvaPressKey(VK_ESCAPE);
    // The time limit turns a lost Esc into a failed check instead of an endless loop. Several
    // reports may pass before the key is noticed, so the number of calls is only printed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int nAnswer = 0, nCalls = 0;
    while (!nAnswer && std::chrono::steady_clock::now() < deadline) {
      nAnswer = progress.SetPercent(7, TRUE);
      ++nCalls;
    }
    EXPECT_EQ(1, nAnswer) << "after " << nCalls << " reports";
    // The key is used up by now, so a second 1 means that the window remembers the answer.
    EXPECT_EQ(1, progress.SetPercent(7, TRUE)) << "the answer stands";
    progress.CloseProgress();
  }
  EXPECT_EQ(nullptr, OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"));
  DestroyWindow(hOwner);
  OrvaRunUntilIdle();
}

TEST(EngineRestoreIO, RangeIsRewrittenInPlaceOfALongEnoughResult)
{
  CScratch dir;
  COrvaMessageBoxScript boxes;
  const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
  const int nFrames = 40000;
  std::vector<double> x = MusicLike(nFrames, 90);
  PlantClicks(x, 91);
  WriteWave(src, ToSamples(x), 1, 44100, 16);
  // An earlier result of the whole file.
  std::vector<SHORT> earlier(nFrames);
  // A sawtooth from 0 to 999 is easily told from the music, so frames outside the range that were
  // overwritten would stand out.
  for (int t = 0; t < nFrames; t++) earlier[t] = (SHORT)(t % 1000);
  WriteWave(out, earlier, 1, 44100, 16);

  CDeClickParams params;
  params.m_bPostFilterOff = 1;
  params.m_bRangeGiven = 1;
  params.m_nRangeStart = 12000;
  params.m_nRangeEnd = 30000;
  CEngineRestoreIO io;
  CDeClickEngine engine;
  engine.SetIO(&io);
  ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, src.c_str(), out.c_str(), det.c_str()));

  CMemoryRestoreIO memory(1, 44100);
  memory.m_source = ReadWave(src);
  // The memory run starts from the same earlier result, since only the range is replaced and the
  // rest of the output has to survive in both.
  memory.m_output = earlier;
  CDeClickEngine memoryEngine;
  memoryEngine.SetIO(&memory);
  ASSERT_EQ(RESTORE_DONE, memoryEngine.Run(&params, nullptr, "a", "b", "c"));
  EXPECT_EQ(memory.m_output, ReadWave(out));
  // A new detection file gets zero bytes before the range.
  const std::vector<BYTE> marks = ReadDet(det);
  // The end of the range is inclusive: frames 0 to 30000 make 30001 bytes, of which the first
  // 12000 are filler.
  ASSERT_EQ((size_t)30001, marks.size());
  EXPECT_EQ(std::vector<BYTE>(12000, 0), std::vector<BYTE>(marks.begin(), marks.begin() + 12000));
  EXPECT_EQ(memory.m_detection, marks);

  // A result that ends inside the range is refused and left as it was.
  earlier.resize(25000);
  WriteWave(out, earlier, 1, 44100, 16);
  const std::string before = ReadBytes(out);
  CEngineRestoreIO io2;
  CDeClickEngine engine2;
  engine2.SetIO(&io2);
  // The script still holds the box of the first run, so the new one is counted from here.
  const size_t nBoxes = boxes.Boxes().size();
  EXPECT_EQ(RESTORE_FAILED, engine2.Run(&params, nullptr, src.c_str(), out.c_str(), det.c_str()));
  ASSERT_EQ(nBoxes + 1, boxes.Boxes().size());
  EXPECT_NE(std::string::npos, boxes.LastText().find("does not reach the end of the range"));
  EXPECT_EQ(before, ReadBytes(out));
}

namespace {

// A processor's port over a buffer of frames: reads past the end stop the
// engine with the processor's code, as a processor's read call-back does.
struct CPortDouble {
  std::vector<SHORT> source, written;
  int nChannels = 1;
  // Counts frames, not samples; Read multiplies it by the channel count to find its place in the
  // buffer.
  int nPos = 0;
  int nSeeks = 0;

  // The port takes plain function pointers, so the call-backs are static and get their object back
  // through user.
  static int Read(void* p, int n, void* user)
  {
    CPortDouble& d = *(CPortDouble*)user;
    const int nLength = (int)d.source.size() / d.nChannels;
    // Only a read that starts at the end throws. With 50000 frames, a request for 8192 at 49000
    // returns 1000, and the next one throws 55.
    if (d.nPos >= nLength) throw 55;
    const int nGot = std::min(n, nLength - d.nPos);
    std::memcpy(p, &d.source[(size_t)d.nPos * d.nChannels], sizeof(SHORT) * nGot * d.nChannels);
    d.nPos += nGot;
    return nGot;
  }
  static int Write(const void* p, int n, void* user)
  {
    CPortDouble& d = *(CPortDouble*)user;
    const SHORT* s = (const SHORT*)p;
    d.written.insert(d.written.end(), s, s + (size_t)n * d.nChannels);
    return n;
  }
  static int Seek(int nFrame, int nOrigin, void* user)
  {
    CPortDouble& d = *(CPortDouble*)user;
    // Origin 0 sets the position outright; other origins move it from where it stands. No limit is
    // applied, and a position past the end makes the next read throw.
    d.nPos = nOrigin == 0 ? nFrame : d.nPos + nFrame;
    d.nSeeks++;
    return d.nPos;
  }
  static void Header(CWaveHeader& h, void* user)
  {
    h = CWaveHeader();
    h.m_nChannels = (WORD)((CPortDouble*)user)->nChannels;
    h.m_nSamplesPerSec = 44100;
  }
};

}  // namespace

TEST(EngineRestoreIO, PortRunEqualsTheFileRun)
{
  for (int nChannels : {1, 2}) {
    SCOPED_TRACE(nChannels);
    CScratch dir;
    COrvaMessageBoxScript boxes;
    const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
    const int nFrames = 50000;
    std::vector<SHORT> frames;
    {
      std::vector<double> ch[2] = {MusicLike(nFrames, 95), MusicLike(nFrames, 96)};
      PlantClicks(ch[0], 97);
      PlantClicks(ch[1], 98);
      for (int t = 0; t < nFrames; t++)
        for (int k = 0; k < nChannels; k++) frames.push_back(ToSample(ch[k][t]));
    }
    WriteWave(src, frames, nChannels, 44100, 16);
    CDeClickParams params;
    {
      CEngineRestoreIO io;
      std::unique_ptr<CRestoreEngine> engine = MakeEngine(nChannels, FALSE);
      engine->SetIO(&io);
      ASSERT_EQ(RESTORE_DONE, engine->Run(&params, nullptr, src.c_str(), out.c_str(), det.c_str()));
    }
    const std::vector<SHORT> fileOut = ReadWave(out);

    CPortDouble port;
    port.source = frames;
    port.nChannels = nChannels;
    CEngineRestoreIO io;
    io.m_port.m_bActive = TRUE;
    io.m_port.m_pUser = &port;
    io.m_port.m_pfnRead = &CPortDouble::Read;
    io.m_port.m_pfnWrite = &CPortDouble::Write;
    io.m_port.m_pfnSeekInput = &CPortDouble::Seek;
    io.m_port.m_pfnGetInputHeader = &CPortDouble::Header;
    EXPECT_EQ(nChannels, io.GetChannels());
    int nCaught = 0;
    try {
      // The engine lives inside the try block, so the exception destroys it on its way out, while
      // the I/O and the port remain for the checks.
      std::unique_ptr<CRestoreEngine> engine = MakeEngine(nChannels, FALSE);
      engine->SetIO(&io);
      // No file names are given, as samples pass through the port.
      engine->Run(&params, nullptr, nullptr, nullptr, nullptr);
    } catch (int nCode) {
      nCaught = nCode;
    }
    EXPECT_EQ(55, nCaught);
    // Whole blocks went through the port, equal to the file run's frames.
    ASSERT_GE(port.written.size(), (size_t)16384 * nChannels);
    // The exception cuts the port run short, so its output is compared as the beginning of the
    // file's. This check also keeps std::equal from reading past the end of fileOut.
    ASSERT_LE(port.written.size(), fileOut.size());
    EXPECT_TRUE(std::equal(port.written.begin(), port.written.end(), fileOut.begin()));
    EXPECT_TRUE(boxes.Boxes().size() == 1) << "only the file run's report";
    EXPECT_FALSE(std::filesystem::exists(dir / "renov.wav"));
  }
}

// A finished run leaves its files alone: the I/O going away after the engine closed them writes
// nothing more, so the result's summary, collected as it was written, is ready as it opens.
TEST(EngineRestoreIO, FilesClosedAtTheRunsEndAreNotWrittenAgain)
{
  CScratch dir;
  COrvaMessageBoxScript boxes;
  const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
  const int nFrames = 60000;
  std::vector<double> x = MusicLike(nFrames, 31);
  PlantClicks(x, 32);
  const std::vector<SHORT> mono = ToSamples(x);
  std::vector<SHORT> stereo(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    stereo[2 * i] = mono[i];
    // The right channel is the left inverted at half level, so the two differ. The negation is
    // done in int: -32768 gives 16384 without overflow.
    stereo[2 * i + 1] = SHORT(-mono[i] / 2);
  }
  WriteWave(src, stereo, 2, 44100, 16);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  // Two passes are needed: the first leaves the finished files untouched to test the summary,
  // while the second changes their times to expose later writes.
  for (BOOL bBackdate : {FALSE, TRUE}) {
    SCOPED_TRACE(bBackdate ? "files backdated after the run" : "result opened after the run");
    {
      CEngineRestoreIO io;
      CDeClickStereoEngine engine;
      engine.SetIO(&io);
      CDeClickParams params;
      ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, src.c_str(), out.c_str(), det.c_str()));
      if (bBackdate) {
        // The times are set while the I/O and the engine still exist. If their destructors wrote
        // anything, the file would get a current time and the check after the scope would fail.
        std::filesystem::last_write_time(out, old);
        std::filesystem::last_write_time(det, old);
      }
    }
    if (bBackdate) {
      EXPECT_EQ(old, std::filesystem::last_write_time(out));
      EXPECT_EQ(old, std::filesystem::last_write_time(det));
      continue;
    }
    CWaveFile result;
    ASSERT_TRUE(result.Open(out.c_str(), DISKFILE_MODE_READ));
    ASSERT_EQ(nFrames, result.GetLength());
    result.KeepPeakSummary(TRUE);
    // Rounds up, so that a last block which is only partly filled is included.
    const int nBlocks = (nFrames + CPeakSummary::kBlockFrames - 1) / CPeakSummary::kBlockFrames;
    short low[2], high[2];
    // Success means the summary is ready for the whole file straight after opening. low and high
    // have one entry per channel.
    EXPECT_TRUE(result.GetPeakSummary()->Fold(0, nBlocks, low, high));
  }
}

// A file run of any length ends as a completed run, mono or stereo: every frame of the source is
// written, the last ones copied unprocessed, whatever the length against the progress steps.
TEST(EngineRestoreIO, RunsOfLengthsAroundTheBlockSizeWriteEveryFrame)
{
  // The lengths lie just below, on and above 8192, just below two and four times that, and at
  // 16384 + 255, to catch errors at the edges of blocks.
  const int lengths[] = {8191, 8192, 8193, 16383, 16639, 32767};
  for (int nChannels : {1, 2}) {
    for (int nFrames : lengths) {
      SCOPED_TRACE(std::to_string(nChannels) + " channel(s), " + std::to_string(nFrames) + " frames");
      CScratch dir;
      const std::string src = dir / "take.wav", out = dir / "RESULT.WAV", det = dir / "RESULT.DET";
      WriteMusic(src, nChannels, nFrames);
      const std::vector<SHORT> source = ReadWave(src);
      COrvaMessageBoxScript boxes;
      CEngineRestoreIO io;
      CDeClickParams params;
      CDeClickResults results;
      {
        std::unique_ptr<CRestoreEngine> engine = MakeEngine(nChannels, FALSE);
        engine->SetIO(&io);
        EXPECT_EQ(RESTORE_DONE, engine->Run(&params, &results, src.c_str(), out.c_str(), det.c_str()));
      }
      EXPECT_FALSE(results.m_bInterrupted);
      EXPECT_EQ(1u, boxes.Boxes().size());
      EXPECT_NE(std::string::npos, boxes.LastText().find("Processing completed succesfully."))
        << boxes.LastText();
      const std::vector<SHORT> result = ReadWave(out);
      EXPECT_EQ((size_t)nFrames, ReadDet(det).size());
      EXPECT_EQ(source.size(), result.size());
      // 2000 frames in samples, so 4000 for stereo. The shortest length, 8191 frames, is still
      // longer than this tail.
      const size_t nTail = 2000 * nChannels;
      // The size check above does not stop the test, and with a shorter result the tail could
      // begin before its first sample, so the comparison waits for equal sizes.
      if (result.size() == source.size()) {
        EXPECT_TRUE(std::equal(source.end() - nTail, source.end(), result.end() - nTail)) << "tail copied";
      }
    }
  }
}
