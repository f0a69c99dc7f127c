/*
 * Works the data folder out from the environment on every call, keeping no cached copy, and tries
 * to create it before returning.
 */
#include "platform/base/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

std::string OrvaGetProgramFolder()
{
  std::string folder;
  const char* home = std::getenv("ORVA_HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    folder = home;
  } else if (xdg && *xdg) {
    folder = std::string(xdg) + "/orvapro";
  } else {
    const char* user = std::getenv("HOME");
    if (!user || !*user) {
      struct passwd* pw = getpwuid(getuid());
      user = pw ? pw->pw_dir : "/tmp";
    }
    folder = std::string(user) + "/.local/share/orvapro";
  }
  // folder is not empty here, since an empty ORVA_HOME falls through to the other branches.
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}
