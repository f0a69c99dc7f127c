// Makes the platform's file calls fail for the life of the object: a full disk, a failing n-th write,
// read or close, a write-protected folder.
#pragma once

#include "platform/base/Files.h"

class CFileFaults {
 public:
  explicit CFileFaults(const OrvaFileFaults& faults) { OrvaSetFileFaults(faults); }
  ~CFileFaults() { OrvaSetFileFaults(OrvaFileFaults()); }
  CFileFaults(const CFileFaults&) = delete;
  CFileFaults& operator=(const CFileFaults&) = delete;

  static OrvaFileFaults FullDisk(const std::string& strPathPart, LONGLONG nFreeBytes)
  {
    OrvaFileFaults f;
    f.strPathPart = strPathPart;
    f.nFreeBytes = nFreeBytes;
    return f;
  }
  // A folder that refuses new files (tests run as root, whom the folder's mode does not stop).
  static OrvaFileFaults WriteProtectedFolder(const std::string& strFolder)
  {
    OrvaFileFaults f;
    f.strRefuseNewFilesIn = strFolder;
    return f;
  }
};
