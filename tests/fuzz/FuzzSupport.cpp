/*
 * Gives a fuzz process its own scratch folder and writes whole files for the targets; the path is
 * made once and an exit handler removes the folder.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Kept until the end: the folder is removed after the last static object is gone.
const std::string* s_pFolder = nullptr;

void RemoveScratchFolder()
{
  // With an error code, a failed removal is reported without an exception in the exit handler.
  std::error_code ignored;
  std::filesystem::remove_all(*s_pFolder, ignored);
}

}  // namespace

const std::string& FuzzScratchFolder()
{
  if (!s_pFolder) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/orva-fuzz-" + std::to_string(::getpid()) + "/";
    ::mkdir(path.c_str(), 0700);
    s_pFolder = new std::string(path);
    std::atexit(RemoveScratchFolder);
  }
  return *s_pFolder;
}

bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // The file is closed even after a short write, and a failed final flush counts as failure.
  return std::fclose(f) == 0 && ok;
}
