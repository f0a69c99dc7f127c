// For the command benches: the real program started headless in this process, as a user starts it.
#pragma once

#include "dialogs/DialogCommands.h"
#include "platform/user/Automation.h"
#include "shell/MainApp.h"
#include "shell/MainFrame.h"
#include "windows/WaveWnd.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Each bench program defines the application object.
extern CMainApp theApp;

namespace bench {

// The program with its settings in home and the processing commands linked, started on the files
// given; its frame, or nullptr.
inline CMainFrame* StartProgram(const std::string& home, const std::vector<std::string>& files = {})
{
  std::filesystem::create_directories(home);
  ::setenv("ORVA_HOME", home.c_str(), 1);
  if (!OrvaStartHeadless(1024, 768)) return nullptr;
  theApp.AddCommandTarget(GetDialogCommands());
  // The application keeps the arguments for its lifetime.
  static std::vector<std::string> args;
  static std::vector<char*> argv;
  args = {"orvapro"};
  args.insert(args.end(), files.begin(), files.end());
  argv.clear();
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  theApp.m_argc = int(args.size());
  theApp.m_argv = argv.data();
  if (!theApp.InitInstance()) return nullptr;
  return theApp.GetMainFrame();
}

// The program started on one file; the file's wave window once the start-up has settled, or nullptr.
inline CWaveWnd* StartProgramOn(const std::string& source, const std::string& home)
{
  if (!StartProgram(home, {source})) return nullptr;
  OrvaRunUntilIdle();
  CMainFrame* pFrame = theApp.GetMainFrame();
  return pFrame ? dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(source.c_str())) : nullptr;
}

}  // namespace bench
