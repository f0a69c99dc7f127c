// Save as and the edits on a full disk and on a write-protected one: each is refused with a message,
// the source keeps every byte, and no file of the program's own stays behind.
#include "ShellTestSupport.h"

#include <set>

#include "platform/user/CommDlg.h"
#include "tests/support/FileFaults.h"
#include "windows/WaveWnd.h"

namespace {

// The files of the test's folder and of its temporary folder.
std::set<std::string> Listing(const std::filesystem::path& dir)
{
  std::set<std::string> names;
  for (const auto& folder : {dir, dir / "tmp"})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) names.insert(entry.path().string());
  return names;
}

}  // namespace

TEST_F(ShellTest, FailedSaveAsAndEditsKeepTheSourceAndLeaveNoFileBehind)
{
  const std::string wave = Path("SOURCE.WAV");
  WriteWav(wave, 2, 16, 22050, 60000, [](int f, int c) { return (f * 37 + c * 5) % 16000 - 8000; });
  const std::vector<uint8_t> original = ReadBytes(wave);
  ASSERT_TRUE(Start({wave}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  pWave->SetBlock(0, 9999, Redraw::yes);
  SendCommand(ID_CHART_COPY);
  const std::set<std::string> before = Listing(dir);

  OrvaFileFaults protectedDisk;
  protectedDisk.strPathPart = dir.string();
  protectedDisk.nFailWrite = 1;
  protectedDisk.bLaterWritesFail = true;
  protectedDisk.dwWriteError = ERROR_WRITE_PROTECT;
  const struct {
    const char* name;
    OrvaFileFaults faults;
  } disks[] = {{"full disk", CFileFaults::FullDisk(dir.string(), 0)},
               {"write-protected disk", protectedDisk}};
  const struct {
    const char* name;
    UINT nID;
  } commands[] = {
    {"Save as", ID_FILE_SAVE_AS},        {"Cut", ID_CHART_CUT},  {"Paste insert", ID_CHART_PASTE_INSERT},
    {"Paste over", ID_CHART_PASTE_OVER}, {"Mute", ID_WAVE_MUTE}, {"Reverse", ID_WAVE_REVERSE},
    {"Maximize", ID_WAVE_MAXIMIZE}};
  for (const auto& disk : disks) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(command.name) + " on a " + disk.name);
      // A failed Cut empties the paste buffer: each paste has the first block to paste.
      pWave->SetBlock(0, 9999, Redraw::yes);
      SendCommand(ID_CHART_COPY);
      pWave->SetBlock(20000, 29999, Redraw::yes);
      pWave->SetCursor(40000, CursorMove::redraw);
      COrvaCommonDialogScript dialogs;
      dialogs.Answer(dir.string(), {"copy.wav"});
      COrvaMessageBoxScript boxes;
      {
        CFileFaults faults(disk.faults);
        SendCommand(command.nID);
      }
      EXPECT_FALSE(boxes.Boxes().empty());
      for (const auto& box : boxes.Boxes()) EXPECT_EQ(box.text.find(".orva"), std::string::npos) << box.text;
      {
        const std::vector<uint8_t> now = ReadBytes(wave);
        size_t i = 0;
        while (i < now.size() && i < original.size() && now[i] == original[i]) ++i;
        EXPECT_TRUE(now == original) << "size " << now.size() << " of " << original.size()
                                     << ", first change at " << i;
      }
      EXPECT_EQ(Listing(dir), before);
      EXPECT_EQ(std::string(pWave->GetPathName()), wave);
      EXPECT_EQ(pWave->GetLength(), 60000);
    }
  }
}
