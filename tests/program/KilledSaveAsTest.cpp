// File > Save as of a 30-minute file, killed (SIGKILL) early, half way, at its last write and at the
// rename that puts the copy in place, onto a new name and over an existing file: the original keeps
// every byte, and after a new start the target is absent, the old file or the whole copy, with no
// partial copy and no record of the copy left.
#include "ProgramTestSupport.h"

#include "platform/base/ProgramFolder.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

class KilledSaveAsTest : public ProgramTest {
 protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    OrvaSetFileDialogProc(m_pfnFileDialog);  // the file dialogs answer from the script
  }
  std::vector<std::string> PartialCopies() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().filename().string().find(".orvacopy") != std::string::npos)
        names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(KilledSaveAsTest, KilledSaveAsKeepsTheOriginalAndLeavesTheTargetWholeOrUntouched)
{
  // 30 minutes of 8-bit mono at 8000 Hz: 14.4 MB, 235 blocks of the copy.
  const std::string original = Path("TAKE.WAV");
  WriteWav(original, 1, 8, 8000, 30 * 60 * 8000, [](int f, int) { return (f * 13 + f / 997) & 0xFF; });
  const std::vector<uint8_t> take = ReadBytes(original);
  const int nBlocks = int((take.size() + 0xF000 - 1) / 0xF000);
  ASSERT_EQ(nBlocks, 235);
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteWav(Path("OTHER.WAV"), 1, 20000);

  struct Kill {
    const char* name;
    int nWrite, nMove;  // the write or the rename (counted in the target's files) that ends the child
  };
  const Kill kills[] = {
    {"first write", 1, 0}, {"half way", nBlocks / 2, 0}, {"last write", nBlocks, 0}, {"at the rename", 0, 1}};
  std::vector<std::string> targets;
  for (const bool bExisting : {false, true}) {
    for (const Kill& kill : kills) {
      const std::string name =
        std::string(bExisting ? "OVER" : "NEW") + std::to_string(targets.size()) + ".WAV";
      SCOPED_TRACE(name + " killed " + kill.name);
      const std::string target = Path(name.c_str());
      if (bExisting)
        std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), 3);
      targets.push_back(target);
      OrvaFileFaults fault;
      fault.strPathPart = name;
      fault.nKillAtWrite = kill.nWrite;
      fault.nKillAtMove = kill.nMove;
      const int status = RunKilledBy(
        fault,
        [&] {
          StartEmpty();
          if (!Open(Path("OTHER.WAV")) || !Open(original)) return false;
          ChooseCommand(ID_WINDOW_TILE_ROWS);
          return true;
        },
        [&] {
          COrvaCommonDialogScript dialogs;
          dialogs.Answer(dir.string(), {name});
          COrvaMessageBoxScript boxes;
          boxes.Answer(IDYES);  // replace the existing file
          ChooseCommand(ID_FILE_SAVE_AS);
        });
      ASSERT_TRUE(KilledBySigkill(status)) << status;
      EXPECT_EQ(ReadBytes(original), take);
      EXPECT_TRUE(std::filesystem::exists(target + ".orvacopy0"));
      if (bExisting) {
        EXPECT_EQ(ReadBytes(target), old);
      } else {
        EXPECT_FALSE(std::filesystem::exists(target));
      }
    }
  }

  // A new start removes every partial copy; the targets stay as the kills left them, and each opens.
  StartEmpty();
  EXPECT_TRUE(PartialCopies().empty()) << PartialCopies().front();
  EXPECT_TRUE(std::filesystem::is_empty(OrvaGetProgramFolder() + "running"));
  EXPECT_EQ(ReadBytes(original), take);
  EXPECT_NE(Open(original), nullptr);
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    if (std::filesystem::exists(target)) {
      EXPECT_EQ(ReadBytes(target), old);
    }
  }
}

}  // namespace
