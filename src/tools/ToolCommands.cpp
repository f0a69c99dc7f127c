#include "tools/ToolCommands.h"

#include "tools/ToolListeners.h"

// FIXME: the commands of the editing and analysis tools join this map as they are built.
BEGIN_MESSAGE_MAP(CToolCommands, CCmdTarget)
END_MESSAGE_MAP()

CCmdTarget* GetToolCommands()
{
  static CToolCommands target;
  static const bool bListening = (RegisterToolListeners(), true);
  (void)bListening;
  return &target;
}
