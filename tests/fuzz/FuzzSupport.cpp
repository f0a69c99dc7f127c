#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

const std::string& FuzzScratchFolder()
{
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/orva-fuzz-" + std::to_string(::getpid());
    ::mkdir(path.c_str(), 0700);
    return path + "/";
  }();
  return folder;
}

bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
