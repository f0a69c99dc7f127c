#include "platform/base/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

BOOL OrvaStartProgram(LPCSTR lpszPath, const std::vector<std::string>& args)
{
  if (!lpszPath || !*lpszPath || ::access(lpszPath, X_OK) != 0) return FALSE;
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.push_back(lpszPath);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, lpszPath, nullptr, nullptr, argv.data(), environ) != 0) return FALSE;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return TRUE;
}
