#include "platform/base/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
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

namespace {

// The start time and state of a process from /proc; FALSE when there is no such process.
BOOL ReadProcessStat(DWORD dwId, ULONGLONG& nStart, char& cState)
{
  FILE* f = std::fopen(("/proc/" + std::to_string(dwId) + "/stat").c_str(), "r");
  if (!f) return FALSE;
  char line[1024];
  const size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // The command name in parentheses may hold blanks; the fields after it are counted from its end.
  const char* p = std::strrchr(line, ')');
  if (!p) return FALSE;
  unsigned long long nField = 0;
  char state = 0;
  // After the name: state (3), then fields 4 .. 21, then the start time (22).
  if (std::sscanf(p + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                  &state, &nField) != 2)
    return FALSE;
  nStart = nField;
  cState = state;
  return TRUE;
}

}  // namespace

OrvaProcessId OrvaThisProcess()
{
  OrvaProcessId process;
  process.dwId = (DWORD)::getpid();
  char cState = 0;
  ReadProcessStat(process.dwId, process.nStart, cState);
  return process;
}

BOOL OrvaProcessRuns(const OrvaProcessId& process)
{
  ULONGLONG nStart = 0;
  char cState = 0;
  if (process.dwId == 0 || !ReadProcessStat(process.dwId, nStart, cState)) return FALSE;
  return nStart == process.nStart && cState != 'Z' && cState != 'X';
}
