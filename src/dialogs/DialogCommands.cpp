#include "dialogs/DialogCommands.h"

// FIXME: the commands of the processing dialogs join this map as they are built.
BEGIN_MESSAGE_MAP(CDialogCommands, CCmdTarget)
ON_COMMAND(40107, OnToolboxDirectX)
END_MESSAGE_MAP()

CCmdTarget* GetDialogCommands()
{
  static CDialogCommands target;
  return &target;
}
