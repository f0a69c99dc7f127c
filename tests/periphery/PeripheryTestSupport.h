// The real program with the processing commands linked, for the Toolbox's file commands: files
// opened and marked, commands sent, dialogs and boxes answered as a user would.
#pragma once

#include "dialogs/DialogCommands.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "platform/user/CommDlg.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/DialogScript.h"
#include "windows/WaveWnd.h"

#include <cstring>

class PeripheryTest : public ShellTest {
 protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    app.AddCommandTarget(GetDialogCommands());
  }
  // Starts the program without files; the current folder is the test's folder.
  void StartHere()
  {
    ASSERT_TRUE(Start());
    std::filesystem::current_path(dir);
    Frame()->m_bPromptToRegister = FALSE;
  }
  CWaveWnd* Open(const std::string& path)
  {
    return dynamic_cast<CWaveWnd*>(Frame()->OpenFile(path.c_str(), FALSE));
  }
  // Opens the files and marks them as source and (when given) destination.
  CWaveWnd* Mark(const std::string& source, const std::string& destination = "")
  {
    CWaveWnd* pSource = Open(source);
    if (!destination.empty()) Frame()->SetDestinationWnd(Open(destination));
    Frame()->SetSourceWnd(pSource);
    return pSource;
  }
  void Command(UINT nID)
  {
    Frame()->SendMessage(WM_COMMAND, nID, 0);
    OrvaRunUntilIdle();
  }
  static void Press(HWND hDlg, int nID) { CDialogScript::Press(hDlg, nID); }
  // A registered root: the file, a root information file and a new tree beside it.
  static void Register(const std::string& path)
  {
    CInfoFile info;
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(path.c_str());
    CString strInfo;
    MakeInfoFileName(path.c_str(), strInfo);
    ASSERT_TRUE(info.Write(strInfo));
    CSoundFileManager tree;
    ASSERT_EQ(tree.Open(GetSfmPath(path.c_str())), TreeOpenResult::Ok);
    tree.Close();
  }
  // "kind description" of the process recorded in a result's information file.
  static std::string History(const std::string& path)
  {
    CString strInfo;
    MakeInfoFileName(path.c_str(), strInfo);
    CInfoFile info;
    if (info.Read(strInfo) != InfoReadResult::Ok) return "";
    return std::to_string(info.GetProcessType()) + " " + std::string((LPCSTR)info.DescribeProcessing());
  }
  // A click taken at once (BM_CLICK).
  static void Click(HWND hDlg, int nID) { ::SendMessageA(::GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); }
};

// 16-bit samples of a file's data.
inline std::vector<int16_t> Samples16(const std::string& path)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<int16_t> samples(data.size() / 2);
  std::memcpy(samples.data(), data.data(), samples.size() * 2);
  return samples;
}

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}
inline uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at)
{
  return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}
