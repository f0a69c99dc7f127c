#include "tools/ToolCommands.h"

#include "tools/ToolListeners.h"

// FIXME: the commands of the other editing tools join this map as they are built.
BEGIN_MESSAGE_MAP(CToolCommands, CCmdTarget)
ON_COMMAND(40042, OnSpectrum)
ON_UPDATE_COMMAND_UI(40042, OnUpdateWaveCommand)
ON_COMMAND(40070, OnSpectralView)
ON_UPDATE_COMMAND_UI(40070, OnUpdateWaveCommand)
END_MESSAGE_MAP()

CCmdTarget* GetToolCommands()
{
  static CToolCommands target;
  static const bool bListening = (RegisterToolListeners(), true);
  (void)bListening;
  return &target;
}
