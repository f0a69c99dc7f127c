#include "tools/ToolListeners.h"

#include "windows/WaveToolHooks.h"

void RegisterFindPatternListener();

void RegisterToolListeners()
{
  RegisterFindPatternListener();
  // FIXME: each tool that follows the wave windows registers its listener here.
}
