#include "tools/ToolListeners.h"

#include "windows/WaveToolHooks.h"

void RegisterToolListeners()
{
  // FIXME: each tool that follows the wave windows registers its listener here.
}
