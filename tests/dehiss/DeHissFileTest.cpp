// The engine over wave files: named and temporary results, 8-bit data, a result that cannot be
// opened, file runs against memory runs, and the progress dialog of a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "DeHissTestSupport.h"
#include "core/WaveFile.h"
#include "platform/afxwin/Wnd.h"
#include "platform/user/Automation.h"
#include "restoration/DeHissEngine.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/MemoryDeHissIO.h"
#include "resources/ProgramResources.h"

using namespace dehisstest;

namespace {

std::string WriteWave(const std::string& path, const std::vector<SHORT>& samples, int channels, int bits)
{
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = WORD(channels);
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = WORD(bits);
  f.nBlockAlign = WORD(channels * bits / 8);
  f.nAvgBytesPerSec = 22050 * f.nBlockAlign;
  CWaveFile file;
  EXPECT_TRUE(file.Open(path.c_str(), DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE));
  file.SetHeader(CWaveHeader(f));
  file.SetConvert8Bit(FALSE);
  if (bits == 16) {
    file.Write(samples.data(), int(samples.size()) / channels);
  } else {
    std::vector<BYTE> b(samples.size());
    for (size_t i = 0; i < b.size(); ++i) b[i] = BYTE(samples[i] / 256 + 128);
    file.Write(b.data(), int(b.size()) / channels);
  }
  file.FlushHeader();
  file.Close();
  return path;
}

class CFolder {
 public:
  CFolder()
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orva-dehiss-files-XXXXXX").string();
    m_path = ::mkdtemp(tmpl.data());
  }
  ~CFolder() { std::filesystem::remove_all(m_path); }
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
    const std::string src =
      WriteWave(folder.File("src.wav"), ToShort(WhiteNoise(2 * frames, 2000.0, 4)), 2, bits);
    for (BOOL temp : {FALSE, TRUE}) {
      CWaveFile source;
      ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
      CDeHissEngineIO io(&source);
      CDeHissParams p;
      p.m_nStart = 0;
      p.m_nEnd = frames;
      p.m_bTempOutput = temp;
      p.m_strOutput = folder.File("out.wav").c_str();
      {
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
  struct CRecording : CDeHissEngineIO {
    using CDeHissEngineIO::CDeHissEngineIO;
    std::vector<UINT> errors;
    void ErrorMessage(UINT nId) override { errors.push_back(nId); }
  } io(&source);
  CDeHissParams p;
  p.m_nStart = 0;
  p.m_nEnd = 30000;
  p.m_strOutput = folder.File("no-such-folder/out.wav").c_str();
  const BOOL bShow = g_bShowFileErrors;
  g_bShowFileErrors = FALSE;
  CDeHissEngine engine(io, &p);
  g_bShowFileErrors = bShow;
  EXPECT_FALSE(engine.IsInitialised());
  EXPECT_EQ(io.errors, std::vector<UINT>{IDS_DEHISS_RESULT_OPEN_FAILED});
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
  const Case cases[] = {{2, 16, 0, frames, FALSE},
                        {1, 8, 0, frames, FALSE},
                        {2, 16, 20000, 52000, TRUE},
                        {1, 16, 40000, frames, TRUE}};
  for (const Case& c : cases) {
    const std::vector<SHORT> samples = ToShort(WhiteNoise(c.channels * frames, 2000.0, 9));
    const std::string src = WriteWave(folder.File("src.wav"), samples, c.channels, c.bits);
    const std::string out = folder.File("out.wav");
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
      CDeHissParams fp = p;
      CDeHissEngine engine(io, &fp);
      ASSERT_TRUE(engine.IsInitialised());
      ASSERT_TRUE(engine.Process(nullptr));
    }
    CMemoryDeHissIO mem(c.channels, 22050, c.bits);
    CWaveFile source;
    ASSERT_TRUE(source.Open(src.c_str(), DISKFILE_MODE_READ));
    source.SetConvert8Bit(FALSE);
    mem.m_source.resize(size_t(frames) * c.channels * c.bits / 8);
    ASSERT_EQ(source.Read(mem.m_source.data(), frames), frames);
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
  HWND hOwner = CreateWindowExA(0, "Static", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 580, nullptr,
                                nullptr, nullptr, nullptr);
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
    ASSERT_TRUE(engine.Process(nullptr));
    EXPECT_TRUE(engine.IsInterrupted());
  }
  EXPECT_EQ(OrvaFindWindow(nullptr, nullptr, "ORVA - Processing"), nullptr);
  CWaveFile out;
  ASSERT_TRUE(out.Open(p.m_strTempName, DISKFILE_MODE_READ));
  EXPECT_LT(out.GetLength(), frames);
  out.Close();
  std::filesystem::remove((LPCSTR)p.m_strTempName);
  DestroyWindow(hOwner);
  OrvaRunUntilIdle();
}
