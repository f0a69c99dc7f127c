// A WAVE file (or headerless data) of any content: opened, read through, and on odd first bytes
// extended by a few frames with its header rewritten in place and read again. The first two bytes
// choose the mode; the file is the rest.
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "core/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = FuzzScratchFolder() + "fuzz.wav";
  if (size < 2 || !FuzzWriteFile(path, data + 2, size - 2)) return 0;
  const bool bWrite = (data[0] & 1) != 0;
  const bool bRaw = (data[1] & 3) == 3;
  CWaveHeader raw;
  raw.m_nChannels = 2;
  raw.m_nBlockAlign = 4;
  raw.m_nAvgBytesPerSec = 22050 * 4;
  CWaveFile file;
  if (!file.OpenAs(path.c_str(), bWrite ? DISKFILE_MODE_READWRITE : DISKFILE_MODE_READ,
                   bRaw ? &raw : nullptr))
    return 0;
  // Frames of any width: the file says how many bytes one takes as read.
  std::vector<BYTE> buffer(size_t(4096) * size_t(std::max(1, file.GetUnitSize())));
  const int nFrames = file.GetLength();
  if (file.Seek(0, FILE_BEGIN) >= 0)
    for (int i = 0; i < 64 && file.Read(buffer.data(), 4096) > 0; ++i) {
    }
  if (nFrames > 2 && file.Seek(nFrames / 2, FILE_BEGIN) >= 0) file.Read(buffer.data(), 1);
  if (bWrite && file.Seek(0, FILE_END) >= 0) {
    file.Write(buffer.data(), 10);
    file.FlushHeader();
    file.Close();
    CWaveFile again;
    if (again.OpenAs(path.c_str(), DISKFILE_MODE_READ, bRaw ? &raw : nullptr))
      again.Read(buffer.data(), 4096);
  }
  return 0;
}
