// The engine over wave files: named and temporary results, 8-bit data, a result that cannot be
// opened, file runs against memory runs, the progress dialog of a run, and runs a record drives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "DeHissTestSupport.h"
#include "core/WaveFile.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "platform/user/MessageBox.h"
#include "restoration/DeHissEngine.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/MemoryDeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "resources/ProgramResources.h"
#include "tests/support/FileFaults.h"

using namespace dehisstest;

namespace {

// Takes interleaved 16-bit samples and stores them as a PCM file, narrowing them to bytes when
// bits is not 16. The frame count is the sample count divided by channels, so the vector must hold
// whole frames. The path comes back so that a caller can write and name the file in one
// expression.
std::string WriteWave(const std::string& path, const std::vector<SHORT>& samples, int channels, int bits)
{
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = WORD(channels);
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = WORD(bits);
  // Bytes per frame: 4 for 16-bit stereo, 1 for 8-bit mono. The byte rate below is derived from
  // it, so this must be set first.
  f.nBlockAlign = WORD(channels * bits / 8);
  f.nAvgBytesPerSec = 22050 * f.nBlockAlign;
  CWaveFile file;
  EXPECT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
  file.SetHeader(CWaveHeader(f));
  // The 8-bit branch passes one byte per sample, already in the form the file holds, so the file
  // object must not convert it.
  file.SetConvert8Bit(FALSE);
  if (bits == 16) {
    file.Write(samples.data(), int(samples.size()) / channels);
  } else {
    std::vector<BYTE> b(samples.size());
    // 8-bit PCM is unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes 255. The
    // division truncates towards zero, so samples from -255 to 255 all land on 128.
    for (size_t i = 0; i < b.size(); ++i) b[i] = BYTE(samples[i] / 256 + 128);
    file.Write(b.data(), int(b.size()) / channels);
  }
  file.FlushHeader();
  file.Close();
  return path;
}

// Owns a uniquely named temporary directory and deletes it with its contents. The tests declare it
// ahead of their wave files, so it is destroyed after them.
class CFolder {
 public:
  CFolder()
  {
    // mkdtemp replaces the trailing X characters in place, which is why the template is a writable
    // local string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "orva-dehiss-files-XXXXXX").string();
    m_path = ::mkdtemp(tmpl.data());
  }
  ~CFolder() { std::filesystem::remove_all(m_path); }
  // Only joins the names; nothing is created, so the result may name a file that does not exist
  // yet.
  std::string File(const char* name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

}  // namespace

TEST(DeHissFiles, NamedAndTemporaryResultsHaveTheSourceFormatAndLength)
{
  CFolder folder;
  const int frames = 30000;
  for (int bits : {16, 8}) {
    // Two channels need twice as many samples as frames: 60000 values make 30000 frames.
    const std::string src =
      WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(2 * frames, 2000.0, 4)), 2, bits);
    for (BOOL temp : {FALSE, TRUE}) {
      CWaveFile source;
      ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
      CDeHissEngineIO io(&source);
      // A fresh record for each run, because the engine writes its outcome back into it: the
      // temporary name, the created flag and the frame count.
      CDeHissParams p;
      p.m_nStart = 0;
      p.m_nEnd = frames;
      p.m_bTempOutput = temp;
      p.m_strOutput = folder.File("out.wav").c_str();
      {
        // The inner scope destroys the engine before the result is opened for reading, while the
        // record outlives it and still tells where the result is.
        CDeHissEngine engine(io, &p);
        ASSERT_TRUE(engine.IsInitialised());
        ASSERT_TRUE(engine.Process(nullptr));
      }
      const CString result = temp ? p.m_strTempName : p.m_strOutput;
      EXPECT_EQ(p.m_bTempCreated, temp);
      if (temp) {
        EXPECT_EQ(p.m_nFramesWritten, frames);
      }
      CWaveFile out;
      ASSERT_TRUE(out.Open(result, DISKFILE_MODE_READ)) << bits << " " << temp;
      EXPECT_EQ(out.GetLength(), frames);
      EXPECT_TRUE(out.Header().IsSameFormat(source.Header()));
      out.Close();
      // The engine picks the temporary name itself, so the folder's clean-up cannot be counted on
      // to remove this file.
      if (temp) std::filesystem::remove((LPCSTR)result);
    }
  }
}

TEST(DeHissFiles, ResultThatCannotBeOpenedIsReported)
{
  CFolder folder;
  const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(30000, 2000.0, 4)), 1, 16);
  CWaveFile source;
  ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
  // Collects message numbers instead of showing them, so the test can compare the exact list.
  struct CRecording : CDeHissEngineIO {
    using CDeHissEngineIO::CDeHissEngineIO;
    std::vector<UINT> errors;
    void ErrorMessage(UINT nId) override { errors.push_back(nId); }
  } io(&source);
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = 30000;
  // The parent directory is never created, so the result cannot be opened for writing.
  p.m_strOutput = folder.File("no-such-folder/out.wav").c_str();
  // The flag is global, so its value is kept and put back for the tests that follow. Only the
  // constructor needs it off, since the result is opened there.
  const BOOL bShow = g_bShowFileErrors;
  g_bShowFileErrors = FALSE;
  CDeHissEngine engine(io, &p);
  g_bShowFileErrors = bShow;
  EXPECT_FALSE(engine.IsInitialised());
  // Comparing the whole vector also checks that the failure is reported once and not followed by a
  // second message.
  EXPECT_EQ(io.errors, std::vector<UINT>{IDS_DEHISS_RESULT_OPEN_FAILED});
}

namespace {

std::string ReadWholeFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the real file transfers of the base class and replaces only the reporting, so a test sees
// which messages a run raised and how many.
struct CRecordingIO : CDeHissEngineIO {
  using CDeHissEngineIO::CDeHissEngineIO;
  std::vector<UINT> errors;
  void ErrorMessage(UINT nId) override { errors.push_back(nId); }
};

// What goes wrong with the source when the run passes a fraction of its frames.
struct SourceTrouble {
  std::string path;
  int cutToFrames = 0;  // 0: the next read of the source fails
  // Held here because the failing read comes after the callback has returned; a local object would
  // be gone by then. The test resets it after the run.
  std::unique_ptr<CFileFaults> faults;
  // The callback comes many times in a run; this lets the trouble strike once.
  BOOL done = FALSE;
};
// The progress callback is a plain function that receives only a fraction, so its settings have to
// be global. A test must set path, cutToFrames and done before each run, as values survive from
// the previous one.
SourceTrouble g_trouble;

// Spoils the source in the middle of a run. It returns 0 every time, so a failed run comes from
// the source and not from the callback's answer.
int OnProgress(double fraction)
{
  if (!g_trouble.done && fraction >= 0.3) {
    g_trouble.done = TRUE;
    if (g_trouble.cutToFrames) {
      // 44 header bytes plus 2 bytes for each 16-bit mono frame: a cut to 40000 frames leaves
      // 80044 bytes. The header is not touched and still announces the full length.
      EXPECT_EQ(0, ::truncate(g_trouble.path.c_str(), 44 + 2 * g_trouble.cutToFrames));
    } else {
      OrvaFileFaults f;
      f.strPathPart = g_trouble.path;
      f.nFailRead = 1;
      g_trouble.faults = std::make_unique<CFileFaults>(f);
    }
  }
  return 0;
}

}  // namespace

TEST(DeHissFiles, AResultThatIsTheSourceIsRefused)
{
  CFolder folder;
  const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(30000, 2000.0, 4)), 1, 16);
  const std::string before = ReadWholeFile(src);
  for (BOOL existing : {FALSE, TRUE}) {
    CWaveFile source;
    ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
    CRecordingIO io(&source);
    CDeHissParams p;
    p.m_nStart = 0;
    p.m_nEnd = 30000;
    p.m_bWriteExisting = existing;
    // Gives "<folder>/./src.wav", which names the same file as src but differs from it as text, so
    // comparing the two strings would not find the match.
    p.m_strOutput = (folder.File(".") + "/src.wav").c_str();
    CDeHissEngine engine(io, &p);
    EXPECT_FALSE(engine.IsInitialised());
    EXPECT_EQ(io.errors, std::vector<UINT>{IDS_DEHISS_SAME_FILE});
    source.Close();
    // Unchanged bytes show that the refusal came before the file was created anew or written to,
    // in both output modes.
    EXPECT_EQ(ReadWholeFile(src), before);
  }
}

TEST(DeHissFiles, ASourceThatFailsOrShrinksDuringTheRunFailsIt)
{
  CFolder folder;
  const int frames = 80000;
  for (int cut : {0, frames / 2}) {
    // Written again for each pass, so every run starts from a source of full length.
    const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(frames, 2000.0, 4)), 1, 16);
    CWaveFile source;
    ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
    CRecordingIO io(&source);
    CDeHissParams p;
    p.m_nStart = 0;
    p.m_nEnd = frames;
    p.m_bTempOutput = TRUE;
    p.m_pProgress = OnProgress;
    g_trouble.path = src;
    g_trouble.cutToFrames = cut;
    g_trouble.done = FALSE;
    {
      CDeHissEngine engine(io, &p);
      ASSERT_TRUE(engine.IsInitialised());
      EXPECT_FALSE(engine.Process(nullptr)) << cut;
    }
    // Ends the read fault before the next pass uses files again. In the truncating pass the
    // pointer is empty and this does nothing.
    g_trouble.faults.reset();
    // Without this check a run that failed before reaching the 0.3 mark would look like the
    // expected failure.
    EXPECT_TRUE(g_trouble.done);
    EXPECT_EQ(io.errors, std::vector<UINT>{IDS_DEHISS_READ_FAILED}) << cut;
    EXPECT_EQ(p.m_nFramesWritten, -1);
    std::filesystem::remove((LPCSTR)p.m_strTempName);
  }
}

// A result that cannot be completed (a full disk, a failed close) fails the run and claims no length.
TEST(DeHissFiles, AResultThatCannotBeCompletedFailsTheRun)
{
  CFolder folder;
  const int frames = 40000;
  const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(frames, 2000.0, 4)), 1, 16);
  struct Case {
    const char* name;
    BOOL temp;
    // 30000 is well below the 80000 bytes that 40000 mono 16-bit frames need, so the space runs
    // out during the run. The cases that fail on closing use -1.
    LONGLONG freeBytes;
    int failClose;
    UINT error;
  } cases[] = {{"full disk, temporary result", TRUE, 30000, 0, IDS_DEHISS_DISK_FULL},
               {"failed close, temporary result", TRUE, -1, 1, IDS_DEHISS_DISK_FULL},
               {"failed close, named result", FALSE, -1, 1, IDS_DEHISS_DISK_FULL},
               {"full disk, named result", FALSE, 30000, 0, IDS_DEHISS_DISK_FULL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWaveFile source;
    ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
    CRecordingIO io(&source);
    CDeHissParams p;
    p.m_nStart = 0;
    p.m_nEnd = frames;
    p.m_bTempOutput = c.temp;
    p.m_strOutput = folder.File("out.wav").c_str();
    const BOOL bShow = g_bShowFileErrors;
    g_bShowFileErrors = FALSE;
    {
      CDeHissEngine engine(io, &p);
      ASSERT_TRUE(engine.IsInitialised());
      // The faults are set up only after the engine exists: the temporary name is not known
      // earlier, and the result has to open normally first.
      OrvaFileFaults f;
      f.strPathPart = c.temp ? std::string((LPCSTR)p.m_strTempName) : folder.File("out.wav");
      f.nFreeBytes = c.freeBytes;
      f.nFailClose = c.failClose;
      // Declared after the engine and so destroyed before it: the engine's destructor runs with
      // the faults lifted.
      CFileFaults faults(f);
      EXPECT_FALSE(engine.Process(nullptr));
    }
    g_bShowFileErrors = bShow;
    EXPECT_EQ(io.errors, std::vector<UINT>{c.error});
    // What was written stays, and the header counts it.
    const std::string out = c.temp ? std::string((LPCSTR)p.m_strTempName) : folder.File("out.wav");
    CWaveHeader header;
    ASSERT_TRUE(ReadWaveFileHeader(out.c_str(), header));
    const auto size = std::filesystem::file_size(out);
    if (c.freeBytes > 0) {
      EXPECT_GT(header.m_dwDataSize, 0u);
    }
    // The header must agree with what is really on disk: all bytes after the 44 of the header are
    // counted as data.
    EXPECT_EQ(header.m_dwDataSize, size - 44);
    if (c.temp) {
      EXPECT_EQ(p.m_nFramesWritten, -1);
      std::filesystem::remove(out);
    }
  }
}

// The file transfers read the source ahead in chunks: a run over a file gives what the same run
// over memory gives, for a whole file and for a range written into an existing copy (which reads
// back before the range and past it), across several chunks and up to the file's end.
TEST(DeHissFiles, FileRunsMatchMemoryRuns)
{
  CFolder folder;
  const int frames = 70000;
  struct Case {
    int channels, bits, start, end;
    BOOL existing;
  };
  // The third range leaves frames untouched on both sides, the fourth runs up to the end of the
  // file.
  const Case cases[] = {{2, 16, 0, frames, FALSE},
                        {1, 8, 0, frames, FALSE},
                        {2, 16, 20000, 52000, TRUE},
                        {1, 16, 40000, frames, TRUE}};
  for (const Case& c : cases) {
    const std::vector<SHORT> samples = ToShort(WhiteNoise(c.channels * frames, 2000.0, 9));
    const std::string src = WriteWave(folder.File("src.wav"), samples, c.channels, c.bits);
    const std::string out = folder.File("out.wav");
    // A run into an existing file writes only its range, so the rest of the audio must already be
    // there.
    if (c.existing) std::filesystem::copy_file(src, out, std::filesystem::copy_options::overwrite_existing);
    CDeHissParams p;
    p.m_nStart = c.start;
    p.m_nEnd = c.end;
    p.m_bWriteExisting = c.existing;
    p.m_strOutput = out.c_str();
    {
      CWaveFile source;
      ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
      CDeHissEngineIO io(&source);
      // The file run gets its own copy, so whatever it writes back does not reach the record used
      // for the memory run.
      CDeHissParams fp = p;
      CDeHissEngine engine(io, &fp);
      ASSERT_TRUE(engine.IsInitialised());
      ASSERT_TRUE(engine.Process(nullptr));
    }
    CMemoryDeHissIO mem(c.channels, 22050, c.bits);
    CWaveFile source;
    ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
    // The raw bytes are wanted here: the buffer is sized from the stored bits, one byte per sample
    // for 8-bit files.
    source.SetConvert8Bit(FALSE);
    mem.m_source.resize(size_t(frames) * c.channels * c.bits / 8);
    ASSERT_EQ(source.Read(mem.m_source.data(), frames), frames);
    // Matches the copy made on disk above, so both runs start from the same existing result.
    if (c.existing) mem.m_result = mem.m_source;
    CDeHissEngine engine(mem, &p);
    ASSERT_TRUE(engine.IsInitialised());
    ASSERT_TRUE(engine.Process(nullptr));

    CWaveFile result;
    ASSERT_TRUE(result.Open(out.c_str(), DISKFILE_MODE_READ));
    result.SetConvert8Bit(FALSE);
    const int n = result.GetLength();
    ASSERT_EQ(size_t(n) * c.channels * c.bits / 8, mem.m_result.size()) << c.start;
    std::vector<BYTE> data(mem.m_result.size());
    ASSERT_EQ(result.Read(data.data(), n), n);
    EXPECT_TRUE(data == mem.m_result) << c.channels << " " << c.bits << " " << c.start;
  }
}

// With a progress parent the run shows its own progress dialog: Esc pressed there stops the run,
// which keeps a valid result, and the dialog is gone afterwards.
TEST(DeHissFiles, ProgressDialogOverTheParentStopsOnEscape)
{
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  CFolder folder;
  const int frames = 60000;
  const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(frames, 2000.0, 6)), 1, 16);
  HWND hOwner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 580,
                                nullptr, nullptr, nullptr, nullptr);
  CWaveFile source;
  ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
  CDeHissEngineIO io(&source);
  io.SetProgressParent(CWnd::FromHandle(hOwner));
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = frames;
  p.m_bTempOutput = TRUE;
  {
    CDeHissEngine engine(io, &p);
    ASSERT_TRUE(engine.IsInitialised());
    OrvaPressKey(VK_ESCAPE);  // waits in the input queue for the dialog's first pump
    // An interrupted run still counts as successful; only IsInterrupted tells it from a complete
    // one.
    ASSERT_TRUE(engine.Process(nullptr));
    EXPECT_TRUE(engine.IsInterrupted());
  }
  EXPECT_EQ(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"), nullptr);
  CWaveFile out;
  ASSERT_TRUE(out.Open(p.m_strTempName, DISKFILE_MODE_READ));
  // A strictly shorter result shows that Esc took effect before the last frame.
  EXPECT_LT(out.GetLength(), frames);
  out.Close();
  std::filesystem::remove((LPCSTR)p.m_strTempName);
  DestroyWindow(hOwner);
  OrvaRunUntilIdle();
}

namespace {

// A window over an open wave file, as the wave window is to the engine.
class CFileWindow : public CMemoryWaveView {
 public:
  // Keeps a reference and does not own the file, which must outlive the window. The format given
  // to the base is that of the mono 16-bit files WriteWave makes.
  explicit CFileWindow(CWaveFile& file) : CMemoryWaveView(1, 22050, 16), m_file(file) {}
  CWaveFile* GetWaveFile() const override { return &m_file; }

 private:
  CWaveFile& m_file;
};

std::vector<char> FileChars(const CString& name)
{
  std::ifstream in((LPCSTR)name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A record alone drives a file run: its source file when given, else its window's file; with
// neither the run is refused with a message and writes nothing.
TEST(DeHissFiles, RecordRunReadsItsSourceFileElseTheWindowsFile)
{
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  CFolder folder;
  const int frames = 30000;
  // The two sources differ in level and seed, so their results differ and reveal which file a run
  // has read.
  const std::string a = WriteWave(folder.File("a.wav"), ToShort(WhiteNoise(frames, 2000.0, 7)), 1, 16);
  const std::string b = WriteWave(folder.File("b.wav"), ToShort(WhiteNoise(frames, 500.0, 8)), 1, 16);
  CWaveFile fileA, fileB;
  ASSERT_TRUE(fileA.Open(a.c_str(), DISKFILE_MODE_READ));
  ASSERT_TRUE(fileB.Open(b.c_str(), DISKFILE_MODE_READ));
  // References: each file run through an I/O object built by hand.
  std::vector<char> reference[2];
  for (int k = 0; k < 2; k++) {
    CDeHissEngineIO io(k == 0 ? &fileA : &fileB);
    CDeHissParams p;
    p.m_nStart = 0;
    p.m_nEnd = frames;
    p.m_strOutput = folder.File(k == 0 ? "refA.wav" : "refB.wav").c_str();
    CDeHissEngine engine(io, &p);
    ASSERT_TRUE(engine.Process(nullptr));
    // The engine is still alive at this point, so the file has to be complete as soon as Process
    // returns.
    reference[k] = FileChars(p.m_strOutput);
  }
  CFileWindow window(fileB);
  const struct {
    CWaveFile* file;
    CWaveView* window;
    int expected;  // index of the reference, -1: refused
  } cases[] = {{&fileA, &window, 0}, {nullptr, &window, 1}, {&fileA, nullptr, 0}, {nullptr, nullptr, -1}};
  for (const auto& c : cases) {
    // One script per case, so the box count starts from zero each time.
    COrvaMessageBoxScript boxes;
    CDeHissParams p;
    p.m_pSourceFile = c.file;
    p.m_pSourceWindow = c.window;
    p.m_nStart = 0;
    p.m_nEnd = frames;
    p.m_strOutput = folder.File("out.wav").c_str();
    // Removes the previous case's result, which could otherwise pass for this one and would break
    // the check that a refused run writes nothing.
    std::filesystem::remove(folder.File("out.wav"));
    // Starts at a value other than 0, so the 0.0 expected after a refusal must have been stored by
    // the call.
    float ratio = -1.0f;
    const int result = RunDeHissFile(p, &ratio);
    if (c.expected < 0) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_FALSE(std::filesystem::exists(folder.File("out.wav")));
      EXPECT_EQ(ratio, 0.0f);
    } else {
      EXPECT_EQ(result, 0) << c.expected;
      // A source window receives the timing report.
      EXPECT_EQ(boxes.Boxes().size(), c.window ? 1u : 0u);
      if (c.window) {
        EXPECT_NE(boxes.LastText().find("Processing completed"), std::string::npos);
      }
      EXPECT_TRUE(FileChars(p.m_strOutput) == reference[c.expected]) << c.expected;
    }
  }
}

// The record's progress parent gets the run's own progress dialog: Esc there stops the run.
TEST(DeHissFiles, RecordRunShowsItsProgressOverTheParent)
{
  OrvaStartHeadless(800, 600);
  OrvaLoadProgramResources();
  CFolder folder;
  const int frames = 60000;
  const std::string src = WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(frames, 2000.0, 6)), 1, 16);
  HWND hOwner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 580,
                                nullptr, nullptr, nullptr, nullptr);
  CWaveFile source;
  ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
  CDeHissParams p;
  p.m_pSourceFile = &source;
  p.m_hProgressParent = hOwner;
  p.m_nStart = 0;
  p.m_nEnd = frames;
  p.m_strOutput = folder.File("out.wav").c_str();
  // Queued beforehand, because the call below does not return until the run has ended.
  OrvaPressKey(VK_ESCAPE);
  // -1 marks a run stopped by the user, apart from 0 for a completed run and 1 for a refused one.
  EXPECT_EQ(RunDeHissFile(p), -1);
  EXPECT_EQ(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"), nullptr);
  CWaveFile out;
  ASSERT_TRUE(out.Open(p.m_strOutput, DISKFILE_MODE_READ));
  EXPECT_LT(out.GetLength(), frames);
  out.Close();
  DestroyWindow(hOwner);
  OrvaRunUntilIdle();
}
