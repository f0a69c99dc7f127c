#include "tools/ToolCommands.h"

#include "tools/ToolListeners.h"

BEGIN_MESSAGE_MAP(CToolCommands, CCmdTarget)
ON_COMMAND(40042, OnSpectrum)
ON_UPDATE_COMMAND_UI(40042, OnUpdateWaveCommand)
ON_COMMAND(40070, OnSpectralView)
ON_UPDATE_COMMAND_UI(40070, OnUpdateWaveCommand)
ON_COMMAND(40103, OnSmartCut)
ON_UPDATE_COMMAND_UI(40103, OnUpdateWaveTool)
ON_COMMAND(40091, OnSmartMute)
ON_UPDATE_COMMAND_UI(40091, OnUpdateWaveTool)
ON_COMMAND(40104, OnCrossfadeCut)
ON_UPDATE_COMMAND_UI(40104, OnUpdateWaveTool)
ON_COMMAND(40041, OnCrossfade)
ON_UPDATE_COMMAND_UI(40041, OnUpdateWaveTool)
ON_COMMAND(40071, OnFindPattern)
ON_UPDATE_COMMAND_UI(40071, OnUpdateWaveTool)
END_MESSAGE_MAP()

CCmdTarget* GetToolCommands()
{
  static CToolCommands target;
  static const bool bListening = (RegisterToolListeners(), true);
  (void)bListening;
  return &target;
}
