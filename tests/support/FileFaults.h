// Makes the platform's file calls fail for the life of the object: a full disk, a failing n-th write,
// read or close.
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
};
