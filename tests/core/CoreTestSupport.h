// Helpers of the core tests: a scratch folder per test, whole-file reads and writes, and wave files
// built byte by byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/DiskFile.h"

typedef std::vector<uint8_t> Bytes;

// A fresh folder, also the folder of temporary files, removed with everything in it at the end.
class CScratchFolder {
 public:
  CScratchFolder()
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orva_core_XXXXXX").string();
    m_path = ::mkdtemp(tmpl.data());
    m_oldTemp = g_strTempFolder;
    g_strTempFolder = (m_path + "/").c_str();
  }
  ~CScratchFolder()
  {
    g_strTempFolder = m_oldTemp;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  CString m_oldTemp;
};

inline Bytes ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

inline void Put32(Bytes& b, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}

inline void Put16(Bytes& b, uint16_t v)
{
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}

inline void PutId(Bytes& b, const char* id)
{
  // Byte by byte: gcc 12 at -O2 takes a range insert here for an overflow.
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)id[i]);
}

inline uint32_t Get32(const Bytes& b, size_t at)
{
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

struct WaveLayout {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t fmtLength = 16;  // 18 adds a cbSize field of 0
  bool listBeforeData = false;
  bool chunkAfterData = false;
};

// A RIFF/WAVE file of the layout around the given sample bytes; the RIFF size matches the file.
inline Bytes BuildWave(const WaveLayout& w, const Bytes& data)
{
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, 0);
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put32(b, w.fmtLength);
  uint16_t align = (uint16_t)(w.channels * w.bits / 8);
  Put16(b, w.tag);
  Put16(b, w.channels);
  Put32(b, w.rate);
  Put32(b, w.rate * align);
  Put16(b, align);
  Put16(b, w.bits);
  for (uint32_t i = 16; i < w.fmtLength; ++i) b.push_back(0);
  if (w.listBeforeData) {
    PutId(b, "LIST");
    Put32(b, 10);
    const char info[] = "INFOISFT\x02\x00";
    b.insert(b.end(), info, info + 10);
  }
  PutId(b, "data");
  Put32(b, (uint32_t)data.size());
  b.insert(b.end(), data.begin(), data.end());
  if (data.size() & 1) b.push_back(0);
  if (w.chunkAfterData) {
    PutId(b, "cue ");
    Put32(b, 4);
    Put32(b, 0xA5A5A5A5);
  }
  uint32_t riff = (uint32_t)b.size() - 8;
  for (int i = 0; i < 4; ++i) b[4 + i] = (uint8_t)(riff >> (8 * i));
  return b;
}

inline Bytes Samples16(const std::vector<int16_t>& s)
{
  Bytes b;
  for (int16_t v : s) Put16(b, (uint16_t)v);
  return b;
}
