/*
 * Routes the toolbox menu commands to their handlers through one shared target, whose first
 * request also starts the tools' listeners.
 */
#include "tools/ToolCommands.h"

#include "tools/ToolListeners.h"
#include "resources/resource.h"

// The two spectral commands share one update handler and the five editing tools another.
BEGIN_MESSAGE_MAP(CToolCommands, CCmdTarget)
ON_COMMAND(ID_TOOLBOX_SPECTRUM, OnSpectrum)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_SPECTRUM, OnUpdateWaveCommand)
ON_COMMAND(ID_TOOLBOX_SPECTRAL_VIEW, OnSpectralView)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_SPECTRAL_VIEW, OnUpdateWaveCommand)
ON_COMMAND(ID_TOOLBOX_SMART_CUT, OnSmartCut)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_SMART_CUT, OnUpdateWaveTool)
ON_COMMAND(ID_TOOLBOX_SMART_MUTE, OnSmartMute)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_SMART_MUTE, OnUpdateWaveTool)
ON_COMMAND(ID_TOOLBOX_CROSSFADE_CUT, OnCrossfadeCut)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_CROSSFADE_CUT, OnUpdateWaveTool)
ON_COMMAND(ID_TOOLBOX_CROSSFADE, OnCrossfade)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_CROSSFADE, OnUpdateWaveTool)
ON_COMMAND(ID_TOOLBOX_FIND_PATTERN, OnFindPattern)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_FIND_PATTERN, OnUpdateWaveTool)
END_MESSAGE_MAP()

CCmdTarget* GetToolCommands()
{
  static CToolCommands target;
  // The comma expression runs the registration while a local static is initialised, so repeated
  // calls do not register the listeners again.
  static const bool bListening = (RegisterToolListeners(), true);
  (void)bListening;
  return &target;
}
