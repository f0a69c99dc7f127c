#include "core/TempFolderLock.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/WorkRecords.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Text.h"

namespace {

std::string FolderWithSlash(LPCSTR lpszFolder)
{
  std::string folder = (lpszFolder && *lpszFolder) ? lpszFolder : "./";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The folders held, each with its locked handle, kept open until the process ends.
struct Holds {
  std::mutex lock;
  std::map<std::string, HANDLE> folders;
};

Holds& TheHolds()
{
  static Holds holds;
  return holds;
}

// An undo copy that a standing mark of an unfinished edit names is all that holds that file as it was.
BOOL IsKept(const std::string& path, const std::set<std::string>& kept)
{
  for (const std::string& keep : kept)
    if (OrvaSameFile(path.c_str(), keep.c_str())) return TRUE;
  return FALSE;
}

int DeleteTempFiles(const std::string& folder, const std::set<std::string>& kept)
{
  WIN32_FIND_DATAA found;
  HANDLE hFind = FindFirstFileA((folder + "orv*").c_str(), &found);
  if (hFind == INVALID_HANDLE_VALUE) return 0;
  int nDeleted = 0;
  do {
    const std::string path = folder + found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        CTempFolderLock::IsTempName(path.c_str(), folder.c_str()) && !IsKept(path, kept) &&
        DeleteFileA(path.c_str()))
      ++nDeleted;
  } while (FindNextFileA(hFind, &found));
  FindClose(hFind);
  return nDeleted;
}

}  // namespace

BOOL CTempFolderLock::Hold(LPCSTR lpszFolder)
{
  const std::string folder = FolderWithSlash(lpszFolder);
  Holds& holds = TheHolds();
  std::lock_guard<std::mutex> guard(holds.lock);
  if (holds.folders.count(folder)) return TRUE;
  // A copy clearing the folder holds it for a moment: this waits for it.
  HANDLE h = OrvaLockFolder(folder.c_str(), 0);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  holds.folders[folder] = h;
  return TRUE;
}

int CTempFolderLock::RemoveStale(LPCSTR lpszFolder)
{
  const std::string folder = FolderWithSlash(lpszFolder);
  int nDeleted = 0;
  const std::set<std::string> kept = CWorkRecords::SettleAbandoned();
  {
    Holds& holds = TheHolds();
    std::lock_guard<std::mutex> guard(holds.lock);
    // This process's own files there are not stale.
    if (holds.folders.count(folder)) return 0;
    HANDLE h = OrvaLockFolder(folder.c_str(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY);
    if (h == INVALID_HANDLE_VALUE) return 0;
    nDeleted = DeleteTempFiles(folder, kept);
    CloseHandle(h);
  }
  Hold(folder.c_str());
  return nDeleted;
}

BOOL CTempFolderLock::IsTempName(LPCSTR lpszPath, LPCSTR lpszFolder)
{
  std::string dir, name, ext;
  OrvaSplitPath(lpszPath, &dir, &name, &ext);
  return dir == FolderWithSlash(lpszFolder) && name.size() == 7 && name.compare(0, 3, "orv") == 0 &&
         name.find_first_not_of("0123456789ABCDEFabcdef", 3) == std::string::npos;
}

BOOL CTempFolderLock::IsTempFile(LPCSTR lpszPath)
{
  std::string dir;
  OrvaSplitPath(lpszPath, &dir, nullptr, nullptr);
  return !dir.empty() && IsTempName(lpszPath, dir.c_str());
}
