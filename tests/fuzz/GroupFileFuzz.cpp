// A group, autogroup or setup file of any content.
#include "FuzzSupport.h"
#include "shell/GroupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  CGroupImage image;
  if (ParseGroupImage(data + 1, size - 1, image, data[0] & 1)) {
    // What was taken must be whole: each record of its buffer's size, its path terminated.
    for (const CGroupRecord& record : image.records) {
      if (record.state.size() != size_t(WINDOWSTATE::sizeMax)) __builtin_trap();
      if (record.GetPath().GetLength() >= WINDOWSTATE::textSize) __builtin_trap();
    }
    MakeGroupBytes(image);
  }
  return 0;
}
