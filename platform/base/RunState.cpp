#include "platform/base/RunState.h"

#include <vector>

namespace {

std::vector<void (*)()>& Resets()
{
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

int OrvaOnRunStart(void (*pfnReset)())
{
  Resets().push_back(pfnReset);
  return 0;
}

void OrvaStartRun()
{
  for (void (*pfnReset)() : Resets()) pfnReset();
}
