// A detection file of any content: opened, read through in pieces, and on odd first bytes edited
// (a range inserted, one deleted, flags written at the end) and read again.
#include <vector>

#include "FuzzSupport.h"
#include "core/DetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = FuzzScratchFolder() + "fuzz.det";
  if (!FuzzWriteFile(path, data, size)) return 0;
  const bool bEdit = size > 0 && (data[0] & 1);
  CDetFile file;
  if (!file.Open(path.c_str(), bEdit ? DISKFILE_MODE_READWRITE : DISKFILE_MODE_READ)) return 0;
  std::vector<BYTE> flags(65536);
  const int nLength = file.GetLength();
  file.Seek(0, FILE_BEGIN);
  for (int i = 0; i < 16 && file.Read(flags.data(), int(flags.size())) > 0; ++i) {
  }
  file.Seek(nLength / 3, FILE_BEGIN);
  file.Read(flags.data(), 1000);
  if (bEdit) {
    for (size_t i = 0; i < 300; ++i) flags[i] = BYTE(i % 7 == 0 ? 0x81 : 0);
    file.InsertRange(nLength / 2, 100);
    file.DeleteRange(nLength / 4, 50);
    file.Seek(0, FILE_END);
    file.Write(flags.data(), 300);
    file.Close();
    CDetFile again;
    if (again.Open(path.c_str(), DISKFILE_MODE_READ)) again.Read(flags.data(), int(flags.size()));
  }
  return 0;
}
