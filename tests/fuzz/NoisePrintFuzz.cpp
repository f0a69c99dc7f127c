// A noiseprint export file, or a bare print stream, of any content.
#include "FuzzSupport.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "restoration/NoisePrint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CMemFile file;
  if (size > 1) file.Write(data + 1, UINT(size - 1));
  file.SeekToBegin();
  CNoisePrint print;
  if (size > 0 && (data[0] & 1)) {
    CArchive ar(&file, CArchive::load);
    try {
      print.Read(ar);
    } catch (CException* e) {
      e->Delete();
    }
  } else {
    print.ReadExportFile(file);
  }
  return 0;
}
