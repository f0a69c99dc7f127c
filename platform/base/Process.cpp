#include "platform/base/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

BOOL OrvaStartProgram(LPCSTR lpszProgram, const std::vector<std::string>& args)
{
  if (!lpszProgram || !*lpszProgram || ::access(lpszProgram, X_OK) != 0) return FALSE;
  std::vector<std::string> strings;
  strings.reserve(args.size() + 1);
  strings.emplace_back(lpszProgram);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, lpszProgram, nullptr, nullptr, argv.data(), environ) != 0) return FALSE;
  // The program runs on its own; a thread waits for its end so that it leaves no zombie.
  std::thread([pid]() {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return TRUE;
}
