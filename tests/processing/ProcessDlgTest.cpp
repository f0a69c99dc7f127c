// The processing dialog base on a dialog of its controls: Play result processes the audition range
// once for unchanged parameters and plays exactly what was processed; a failed process leaves
// nothing to play and is tried again; seconds of 0 or less are refused; a disk without room for the
// audition file is reported only by Play result, without naming the program's own file.
#include "ProcessingTestSupport.h"

#include "dialogs/process/ProcessDlg.h"
#include "platform/backends/AudioBackend.h"
#include "filerecords/HistoryItem.h"
#include "tests/support/FileFaults.h"

#include <memory>
#include <set>

void OrvaRegisterResources_process();

namespace {

enum { IDD_PROCESS_TEST = 32600 };

// A process that writes the audition range's first frame number into every sample of a result as
// long as the range, and counts its runs.
class CCountingDlg : public CProcessDlg {
 public:
  explicit CCountingDlg(CWaveWnd* pSource) : CProcessDlg(IDD_PROCESS_TEST, pSource) {}
  BOOL ReadControls(CHistoryItem* pParams) override
  {
    const char text[2] = {m_chParam, 0};
    if (pParams) pParams->SetText(text);
    return TRUE;
  }
  CHistoryItem* GetAppliedParams() override { return m_applied.get(); }
  CHistoryItem* GetPreviewParams() override { return m_preview.get(); }
  int RunProcess(int nFirst, int nLast) override
  {
    ++m_nRuns;
    m_nFirst = nFirst;
    m_nLast = nLast;
    CWaveFile& result = GetResultFile();
    result.SetHeader(GetSource()->GetWaveFile().Header());
    result.Seek(0, 0);
    std::vector<int16_t> frames(size_t(nLast - nFirst + 1) * 2, int16_t(m_nRuns));
    result.Write(frames.data(), nLast - nFirst + 1);
    result.Truncate();
    result.FlushHeader();
    return m_nResult;
  }

  char m_chParam = 'a';
  int m_nResult = 0;
  int m_nRuns = 0;
  int m_nFirst = -1, m_nLast = -1;
  std::unique_ptr<CHistoryItem> m_applied{CHistoryItem::Create(HISTORY_MAXIMIZE)};
  std::unique_ptr<CHistoryItem> m_preview{CHistoryItem::Create(HISTORY_MAXIMIZE)};
};

}  // namespace

TEST_F(ProcessingTest, PlayResultProcessesOnceAndOnlyASucceededProcessIsPlayed)
{
  OrvaRegisterResources_process();
  const std::string source = Path("take.wav"), played = Path("played.wav");
  WriteWav(source, 2, 22050);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(0, CursorMove::redraw);
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));

  CCountingDlg dialog(pWave);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_PROCESS_TEST, [&](HWND hDlg) {
    CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, "0.5");
    // Two plays with nothing changed: one process; the range is cut at the file's start.
    Click(hDlg, IDC_PLAY_RESULT);
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(dialog.m_nRuns, 1);
    EXPECT_EQ(dialog.m_nFirst, 0);
    EXPECT_EQ(dialog.m_nLast, 5512);
    EXPECT_EQ(DataOf(played).size(), size_t(2 * 5513 * 4));  // both plays: the processed range
    const std::vector<uint8_t> sound = DataOf(played);
    for (size_t i = 0; i + 1 < sound.size(); i += 2) ASSERT_EQ(sound[i] | (sound[i + 1] << 8), 1) << i;
    // Another parameter, or other seconds, process again.
    dialog.m_chParam = 'b';
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(dialog.m_nRuns, 2);
    CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, "1");
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(dialog.m_nRuns, 3);
    EXPECT_EQ(dialog.m_nLast, 11025);
    // A failed process plays nothing and is tried again at the next click.
    std::filesystem::remove(played);
    dialog.m_nResult = 1;
    dialog.m_chParam = 'c';
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_FALSE(dialog.IsProcessed());
    EXPECT_FALSE(std::filesystem::exists(played));
    dialog.m_nResult = 0;
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(dialog.m_nRuns, 5);
    EXPECT_TRUE(dialog.IsProcessed());
    // Seconds of 0 or less are refused before anything is processed or played.
    for (const char* seconds : {"0", "-2"}) {
      CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, seconds);
      Click(hDlg, IDC_PLAY_RESULT);
      Click(hDlg, IDC_PLAY_SOURCE);
      EXPECT_EQ(boxes.LastText(), "Invalid value for the local processing time.") << seconds;
    }
    EXPECT_EQ(dialog.m_nRuns, 5);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  OrvaSetAudioBackend(nullptr);
  // The seconds last used go back to the frame's setting.
  EXPECT_FLOAT_EQ(Frame()->m_fLocalProcessingTime, 1.0f);
}

TEST_F(ProcessingTest, AnAuditionFileWithoutRoomIsReportedOnlyWhenPlayResultNeedsIt)
{
  OrvaRegisterResources_process();
  const std::string source = Path("take.wav");
  WriteWav(source, 2, 22050);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  // The files the temporary folder holds beyond those it held when the program had started.
  const std::string tmp = (dir / "tmp").string();
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) found.insert(entry.path().string());
    return found;
  };
  const std::set<std::string> before = names();
  auto temporaries = [&] {
    int n = 0;
    for (const std::string& name : names()) n += !before.count(name);
    return n;
  };
  OrvaFileFaults protectedDisk;
  protectedDisk.strPathPart = tmp;
  protectedDisk.nFailWrite = 1;
  protectedDisk.bLaterWritesFail = true;
  protectedDisk.dwWriteError = ERROR_WRITE_PROTECT;
  const struct {
    const char* name;
    OrvaFileFaults faults;
    const char* text;
  } disks[] = {
    {"full", CFileFaults::FullDisk(tmp, 0), "There is not enough disk space to create the temporary file."},
    {"write-protected", protectedDisk, "Access is denied: the file or its disk is write-protected."},
  };
  for (const auto& disk : disks) {
    SCOPED_TRACE(disk.name);
    const std::string played = Path((std::string("played ") + disk.name + ".wav").c_str());
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
    COrvaMessageBoxScript boxes;
    std::unique_ptr<CCountingDlg> dialog;
    {
      CFileFaults faults(disk.faults);
      dialog = std::make_unique<CCountingDlg>(pWave);
    }
    // The dialog opens without a word: its process may need no room.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
    EXPECT_EQ(temporaries(), 0);
    CDialogScript script;
    script.Then(IDD_PROCESS_TEST, [&](HWND hDlg) {
      {
        CFileFaults faults(disk.faults);
        Click(hDlg, IDC_PLAY_RESULT);
      }
      EXPECT_EQ(dialog->m_nRuns, 0);
      EXPECT_FALSE(std::filesystem::exists(played));
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.LastText(), disk.text);
      EXPECT_EQ(temporaries(), 0);
      // With room again, the audition file is made and played.
      Click(hDlg, IDC_PLAY_RESULT);
      EXPECT_EQ(dialog->m_nRuns, 1);
      EXPECT_TRUE(std::filesystem::exists(played));
      EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.LastText();
      EXPECT_EQ(temporaries(), 1);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Finished());
    dialog.reset();
    EXPECT_EQ(temporaries(), 0);
  }
  OrvaSetAudioBackend(nullptr);
}
