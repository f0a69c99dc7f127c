// Restore > Real-time from a file into a file: the tools that change the stream's rate give the
// whole input converted, up to its last frames; bypassed tools give the input back unchanged.
#include "ProgramTestSupport.h"
#include "ProgressWatch.h"
#include "RealTimeScript.h"

#include "core/WaveFile.h"
#include "dsp/Resampler.h"
#include "filerecords/InfoFile.h"
#include "resources/resource.h"

#include <cmath>

using namespace program_test;

namespace {

class RealTimeFilesTest : public ProgramTest {
 protected:
  // Runs the tool (its index in the "Current tool" list) from the source window's file into
  // result.wav beside it, through the menu and the dialog's buttons.
  void RunTool(int nTool, BOOL bBypass = FALSE)
  {
    std::filesystem::remove(Path("result.wav"));
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      ChooseFileToFileTool(hDlg, nTool);
      // Start runs the file into the file and gives the button back when the input has ended.
      if (bBypass) ::SendDlgItemMessageA(hDlg, IDC_RT_BYPASS, BM_CLICK, 0, 0);
      for (int nID : {int(IDC_RT_START), IDOK}) ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
    });
    COrvaMessageBoxScript boxes;
    ASSERT_GE(ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE), 0);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  }
  // The source resampled to 44100 Hz by the engine over the whole file.
  std::vector<uint8_t> ResampledTo44100(const std::string& source)
  {
    CWaveFile in, out;
    if (!in.Open(source.c_str(), DISKFILE_MODE_READ) ||
        !out.Open(Path("reference.wav").c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
      return {};
    EXPECT_EQ(ResampleFile(&in, &out, 44100, 8, nullptr, -1), RESAMPLE_COMPLETE);
    out.GetLength();
    out.FlushHeader();
    out.Close();
    return DataOf(Path("reference.wav"));
  }
};

// Music (22050 Hz stereo), speech (16000 Hz mono) and a file shorter than one block of the engine,
// each the source among two windows: the Resampler's default rate and Trim length's 100 % give what
// the engine gives over the whole file; CD format resamples the 22050 Hz music as the Resampler does
// (all of it, twice as many frames) and passes a 44100 Hz stereo file through unchanged.
TEST_F(RealTimeFilesTest, RateChangingToolsConvertTheWholeInput)
{
  StartEmpty();
  const std::string data = std::string(ORVA_SOURCE_DIR) + "/tests/random/data/";
  std::filesystem::copy_file(data + "music_stereo.wav", Path("MUSIC.WAV"));
  std::filesystem::copy_file(data + "speech_mono.wav", Path("SPEECH.WAV"));
  WriteWav(Path("SHORT.WAV"), 1, 16, 22050, 3000, [](int f, int) { return (f * 977) % 20000 - 10000; });
  WriteWav(Path("CD.WAV"), 2, 16, 44100, 10000,
           [](int f, int c) { return (f * 131 + c * 7000) % 30000 - 15000; });
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  std::map<std::string, std::vector<uint8_t>> expected;
  for (const char* name : {"MUSIC.WAV", "SPEECH.WAV", "SHORT.WAV"})
    expected[name] = ResampledTo44100(Path(name));
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (const char* name : {"MUSIC.WAV", "SPEECH.WAV", "SHORT.WAV", "CD.WAV"}) {
    SCOPED_TRACE(name);
    CWaveWnd* pSource = Open(Path(name));
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
    const std::vector<uint8_t> input = DataOf(Path(name));
    if (std::string(name) == "CD.WAV") {
      RunTool(kCDFormat);
      EXPECT_TRUE(DataOf(Path("result.wav")) == input);
    } else {
      ASSERT_GT(expected[name].size(), input.size());
      RunTool(kResampler);
      EXPECT_EQ(DataOf(Path("result.wav")).size(), expected[name].size());
      EXPECT_TRUE(DataOf(Path("result.wav")) == expected[name]);
      if (std::string(name) == "MUSIC.WAV") {
        // Stereo at 22050 Hz: CD format resamples as the Resampler does.
        RunTool(kCDFormat);
        EXPECT_EQ(DataOf(Path("result.wav")).size(), expected[name].size());
        EXPECT_TRUE(DataOf(Path("result.wav")) == expected[name]);
      }
      RunTool(kTrimLength);
      EXPECT_EQ(DataOf(Path("result.wav")).size(), input.size());
    }
    EXPECT_EQ(DataOf(Path(name)), input);
  }
}

// With Bypass ticked before Start, DeHum (a processor that passes the sound through itself) and
// DeHiss (whose relay swaps its child for a pass-through) give result.wav as the source byte for
// byte, from the first frame on: 8-bit stereo widened for the processor and narrowed again, 16-bit
// mono of an odd length and music, each the source among two windows.
TEST_F(RealTimeFilesTest, BypassPassesEveryFormatIntoTheFileUnchanged)
{
  StartEmpty();
  std::filesystem::copy_file(std::string(ORVA_SOURCE_DIR) + "/tests/random/data/music_stereo.wav",
                             Path("MUSIC.WAV"));
  WriteWav(Path("BYTES.WAV"), 2, 8, 11025, 7777, [](int f, int c) { return (f * 7 + c * 101) % 256; });
  WriteWav(Path("MONO.WAV"), 1, 16, 22050, 12345, [](int f, int) { return (f * 977) % 60000 - 30000; });
  WriteWav(Path("OTHER.WAV"), 1, 3000);
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  for (const char* name : {"BYTES.WAV", "MONO.WAV", "MUSIC.WAV"}) {
    CWaveWnd* pSource = Open(Path(name));
    ASSERT_NE(pSource, nullptr);
    Frame()->SetSourceWnd(pSource);
    const std::vector<uint8_t> input = ReadBytes(Path(name));
    for (int nTool : {kDeHum, kDeHissTool}) {
      SCOPED_TRACE(std::string(name) + " tool " + std::to_string(nTool));
      RunTool(nTool, TRUE);
      EXPECT_TRUE(ReadBytes(Path("result.wav")) == input);
    }
    EXPECT_TRUE(ReadBytes(Path(name)) == input);
  }
}

// A file run ended by a termination signal (kill -TERM, Ctrl+C) keeps what it wrote with a note, as
// every other run does: the result's next opening says once that it did not finish.
TEST_F(RealTimeFilesTest, ARunEndedByASignalIsRecordedAsUnfinished)
{
  auto music = [](int f, int c) { return int(9000 * std::sin(f * 0.031 + c) + (f * 37 % 601) - 300); };
  for (const int nSignal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(nSignal);
    if (bStarted) StopProgram();
    StartEmpty();
    WriteWav(Path("LONG.WAV"), 2, 16, 44100, 60 * 44100, music);
    WriteWav(Path("OTHER.WAV"), 1, 3000);
    std::filesystem::remove(Path("result.wav"));
    CString strInfo;
    MakeInfoFileName(Path("result.wav").c_str(), strInfo);
    std::filesystem::remove((LPCSTR)strInfo);
    ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
    CWaveWnd* pSource = Open(Path("LONG.WAV"));
    ASSERT_NE(pSource, nullptr);
    ClickToggle(pSource, IDC_SOURCE_TOGGLE);
    CDialogScript script;
    script.Then(IDD_REALTIME, [&](HWND hDlg) {
      ChooseFileToFileTool(hDlg, kDeHissTool);
      for (int nID : {int(IDC_RT_START), IDOK}) ::SendDlgItemMessageA(hDlg, nID, BM_CLICK, 0, 0);
    });
    {
      COrvaMessageBoxScript boxes;
      CSignalOnceUnderway signal(nSignal, 0);
      ChooseCommand(ID_RESTORE_REAL_TIME, FALSE, FALSE);
      ASSERT_TRUE(signal.Raised());
    }
    DropQuit();
    const uintmax_t nSize = std::filesystem::file_size(Path("result.wav"));
    EXPECT_GT(nSize, 44u);
    EXPECT_LT(nSize, std::filesystem::file_size(Path("LONG.WAV")));
    CInfoFile record;
    ASSERT_EQ(record.Read(strInfo), InfoReadResult::Ok);
    EXPECT_EQ(record.GetI16(INFO_UNFINISHED_RUN), UNFINISHED_RUN_NOTE_ONLY);
    EXPECT_EQ(record.GetText(INFO_SOURCE), CString(Path("LONG.WAV").c_str()));
    // The window that showed the result closes; its next opening says so.
    if (CChartWnd* pShown = Frame()->FindChildByPath(Path("result.wav").c_str())) {
      pShown->SendMessage(WM_CLOSE);
      Pump();
    }
    COrvaMessageBoxScript boxes;
    ASSERT_NE(Open(Path("result.wav")), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.LastText().find(Path("result.wav") + " did not finish"), std::string::npos)
      << boxes.LastText();
  }
}

}  // namespace
