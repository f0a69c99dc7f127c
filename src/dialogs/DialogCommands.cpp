#include "dialogs/DialogCommands.h"

#include "dialogs/DeClickDlg.h"
#include "dialogs/DeNoiseCommands.h"
#include "platform/afxwin/CmdUI.h"
#include "windows/WaveWnd.h"

// FIXME: the commands of the other processing dialogs join this map as they are built.
BEGIN_MESSAGE_MAP(CDialogCommands, CCmdTarget)
ON_COMMAND(ID_RESTORE_DECLICK, OnRestoreDeClick)
ON_COMMAND(ID_RESTORE_RETOUCH, OnRestoreReTouch)
ON_COMMAND(ID_TEST_DECLICK, OnTestDeClick)
ON_COMMAND(ID_RESTORE_DUPLICATE, OnRestoreDuplicate)
ON_COMMAND(40050, OnRestoreDeHiss)
ON_COMMAND(40047, OnRestoreDeNoise)
ON_COMMAND(40054, OnTestDeHiss)
ON_COMMAND(40053, OnTestDeNoise)
ON_COMMAND(40055, OnNoiseStudio)
ON_UPDATE_COMMAND_UI(40050, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40047, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40054, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40053, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40055, OnUpdateEnabled)
ON_COMMAND(40107, OnToolboxDirectX)
ON_COMMAND(40109, OnRestoreRealTime)
END_MESSAGE_MAP()

CDialogCommands::CDialogCommands()
{
  CWaveWnd::SetNoiseStudioProc(RunNoiseStudio);
}

void CDialogCommands::OnRestoreDeHiss()
{
  OnFrameDeHiss();
}

void CDialogCommands::OnRestoreDeNoise()
{
  OnFrameDeNoise();
}

void CDialogCommands::OnTestDeHiss()
{
  OnFrameTestDeHiss();
}

void CDialogCommands::OnTestDeNoise()
{
  OnFrameTestDeNoise();
}

void CDialogCommands::OnNoiseStudio()
{
  OnFrameNoiseStudio();
}

void CDialogCommands::OnUpdateEnabled(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

CCmdTarget* GetDialogCommands()
{
  static CDialogCommands target;
  return &target;
}
