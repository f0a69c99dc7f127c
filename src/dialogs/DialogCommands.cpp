#include "dialogs/DialogCommands.h"

#include "dialogs/DeClickDlg.h"

// FIXME: the commands of the other processing dialogs join this map as they are built.
BEGIN_MESSAGE_MAP(CDialogCommands, CCmdTarget)
ON_COMMAND(ID_RESTORE_DECLICK, OnRestoreDeClick)
ON_COMMAND(ID_RESTORE_RETOUCH, OnRestoreReTouch)
ON_COMMAND(ID_TEST_DECLICK, OnTestDeClick)
ON_COMMAND(ID_RESTORE_DUPLICATE, OnRestoreDuplicate)
END_MESSAGE_MAP()

CCmdTarget* GetDialogCommands()
{
  static CDialogCommands target;
  return &target;
}
