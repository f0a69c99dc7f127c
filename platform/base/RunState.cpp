#include "platform/base/RunState.h"

#include <cstddef>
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
  // By index: a reset may register a holder it is the first to touch.
  for (size_t i = 0; i < Resets().size(); ++i) Resets()[i]();
}
