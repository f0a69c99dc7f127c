// The flags of a detection file, one byte a frame; empty when the file cannot be read.
#pragma once

#include "core/DetFile.h"

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<BYTE> ReadDetectionFlags(const std::string& path)
{
  CDetFile file;
  std::vector<BYTE> flags;
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return flags;
  flags.resize(size_t(std::max(0, file.GetLength())));
  file.Seek(0, FILE_BEGIN);
  if (!flags.empty()) file.Read(flags.data(), int(flags.size()));
  file.Close();
  return flags;
}
