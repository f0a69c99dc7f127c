#include "dialogs/DialogCommands.h"

#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeNoiseCommands.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/conversions/RpmParams.h"
#include "dialogs/toolbox/VerifyCutsDlg.h"
#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

// The Restore menu's runs, the Test dialogs, Options and the conversions.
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
ON_COMMAND(40086, OnConvertToStereo)
ON_COMMAND(40085, OnConvertToMono)
ON_COMMAND(40087, OnCDFormat)
ON_COMMAND(40025, OnToolboxMix)
ON_COMMAND(40114, OnSuppressVocal)
ON_COMMAND(40022, OnToolboxEqualize)
ON_UPDATE_COMMAND_UI(40022, OnUpdateEnabled)
ON_COMMAND(40106, OnToolboxUnpack)
ON_UPDATE_COMMAND_UI(40106, OnUpdateEnabled)
ON_COMMAND(40028, OnSplitStereo)
ON_COMMAND(40029, OnUniteStereo)
ON_COMMAND(40100, OnAddFiles)
ON_COMMAND(ID_FILE_RAW_TO_WAV, OnFileRawToWav)
ON_COMMAND(ID_FILE_WAV_TO_RAW, OnFileWavToRaw)
ON_COMMAND(40034, OnFadeIn)
ON_COMMAND(40040, OnFadeOut)
ON_UPDATE_COMMAND_UI(40034, OnUpdateWaveCommand)
ON_UPDATE_COMMAND_UI(40040, OnUpdateWaveCommand)
ON_COMMAND(40075, OnTrimLength)
ON_COMMAND(40074, OnChangeSpeed)
ON_COMMAND(40105, OnAdjustRpm)
ON_COMMAND(40073, OnToolboxResample)
ON_COMMAND(40013, OnToolboxLowpass)
ON_COMMAND(40016, OnToolboxHighpass)
ON_COMMAND(40018, OnToolboxBandpass)
ON_COMMAND(40052, OnToolboxBandstop)
ON_COMMAND(40020, OnToolboxNotch)
ON_COMMAND(40069, OnRepeatLastFilter)
ON_UPDATE_COMMAND_UI(40013, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40016, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40018, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40052, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40020, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(40069, OnUpdateEnabled)
ON_COMMAND(40093, OnRestoreDeHum)
ON_COMMAND(40108, OnTestDeHum)
ON_COMMAND(40109, OnRestoreRealTime)
END_MESSAGE_MAP()

CWaveWnd* PrepareSourceAndDestination(CMainFrame* pFrame, CString& strDestination, UINT nNoSourceId,
                                      RegisterPrompt prompt)
{
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  if (!pSource) {
    ErrorBoxId(nNoSourceId);
    return nullptr;
  }
  if (prompt == RegisterPrompt::Ask)
    pFrame->PromptToRegister(pSource);
  else
    pFrame->m_bSkipRegisterPrompt = FALSE;
  CWaveWnd* pDestination = nullptr;
  return pFrame->PrepareProcessing(pSource, strDestination, pDestination) ? pSource : nullptr;
}

CDialogCommands::CDialogCommands()
{
  CWaveWnd::SetNoiseStudioProc(RunNoiseStudio);
  RegisterConversionKinds();
  RegisterRpmHistoryKind();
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

void CDialogCommands::OnToolboxEqualize()
{
  OnFrameToolboxEqualize();
}

void CDialogCommands::OnToolboxUnpack()
{
  CMainFrame* pFrame = GetMainFrame();
  if (auto* pWave = pFrame ? dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart()) : nullptr)
    UnpackWaveWindow(pWave);
}

void CDialogCommands::StartRun()
{
  ProcessingChoices() = CProcessingChoices();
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
