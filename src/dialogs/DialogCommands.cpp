/*
 * Routes the processing menu's commands to their dialogs and runs through one message map, and
 * gives those commands a common way to find a source window and prepare its destination. The
 * DeHiss, DeNoise, noise studio, equalizer and unpack handlers pass straight on to free functions.
 * The one shared target is built by the first call of GetDialogCommands. Building it also
 * registers the noise studio callback and the conversion and RPM history kinds, so that call has
 * to come before anything relies on them.
 */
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
ON_COMMAND(ID_RESTORE_DEHISS, OnRestoreDeHiss)
ON_COMMAND(ID_RESTORE_DENOISE, OnRestoreDeNoise)
ON_COMMAND(ID_TEST_DEHISS, OnTestDeHiss)
ON_COMMAND(ID_TEST_DENOISE, OnTestDeNoise)
ON_COMMAND(ID_RESTORE_NOISEPRINT, OnNoiseStudio)
ON_UPDATE_COMMAND_UI(ID_RESTORE_DEHISS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_RESTORE_DENOISE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TEST_DEHISS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TEST_DENOISE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_RESTORE_NOISEPRINT, OnUpdateEnabled)
ON_COMMAND(ID_TOOLBOX_DIRECTX, OnToolboxDirectX)
ON_COMMAND(ID_TOOLBOX_TO_STEREO, OnConvertToStereo)
ON_COMMAND(ID_TOOLBOX_TO_MONO, OnConvertToMono)
ON_COMMAND(ID_TOOLBOX_CD_FORMAT, OnCDFormat)
ON_COMMAND(ID_TOOLBOX_MIX, OnToolboxMix)
ON_COMMAND(ID_RESTORE_SUPPRESS_VOCAL, OnSuppressVocal)
ON_COMMAND(ID_TOOLBOX_EQUALIZE, OnToolboxEqualize)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_EQUALIZE, OnUpdateEnabled)
ON_COMMAND(ID_TOOLBOX_UNPACK, OnToolboxUnpack)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_UNPACK, OnUpdateEnabled)
ON_COMMAND(ID_TOOLBOX_SPLIT, OnSplitStereo)
ON_COMMAND(ID_TOOLBOX_UNITE, OnUniteStereo)
ON_COMMAND(ID_TOOLBOX_ADD, OnAddFiles)
ON_COMMAND(ID_FILE_RAW_TO_WAV, OnFileRawToWav)
ON_COMMAND(ID_FILE_WAV_TO_RAW, OnFileWavToRaw)
ON_COMMAND(ID_TOOLBOX_FADE_IN, OnFadeIn)
ON_COMMAND(ID_TOOLBOX_FADE_OUT, OnFadeOut)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_FADE_IN, OnUpdateWaveCommand)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_FADE_OUT, OnUpdateWaveCommand)
ON_COMMAND(ID_TOOLBOX_TRIM_LENGTH, OnTrimLength)
ON_COMMAND(ID_TOOLBOX_CHANGE_SPEED, OnChangeSpeed)
ON_COMMAND(ID_TOOLBOX_ADJUST_RPM, OnAdjustRpm)
ON_COMMAND(ID_TOOLBOX_RESAMPLE, OnToolboxResample)
ON_COMMAND(ID_TOOLBOX_LOWPASS, OnToolboxLowpass)
ON_COMMAND(ID_TOOLBOX_HIGHPASS, OnToolboxHighpass)
ON_COMMAND(ID_TOOLBOX_BANDPASS, OnToolboxBandpass)
ON_COMMAND(ID_TOOLBOX_BANDSTOP, OnToolboxBandstop)
ON_COMMAND(ID_TOOLBOX_NOTCH, OnToolboxNotch)
ON_COMMAND(ID_REPEAT_FILTER, OnRepeatLastFilter)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_LOWPASS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_HIGHPASS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_BANDPASS, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_BANDSTOP, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_TOOLBOX_NOTCH, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_REPEAT_FILTER, OnUpdateEnabled)
ON_COMMAND(ID_RESTORE_DEHUM, OnRestoreDeHum)
ON_COMMAND(ID_TEST_DEHUM, OnTestDeHum)
ON_COMMAND(ID_RESTORE_REAL_TIME, OnRestoreRealTime)
END_MESSAGE_MAP()

CWaveWnd* GetSourceWndOrSay(CMainFrame* pFrame, UINT nNoSourceId)
{
  CWaveWnd* pSource = pFrame->GetSourceWnd();
  // The user is told here, so a caller that gets NULL has only to return.
  if (!pSource) ErrorBoxId(nNoSourceId);
  return pSource;
}

CWaveWnd* PrepareSourceAndDestination(CMainFrame* pFrame, CString& strDestination, UINT nNoSourceId,
                                      RegisterPrompt prompt)
{
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, nNoSourceId);
  if (!pSource) return nullptr;
  // With no source this point is not reached, so there is neither a prompt nor a change to the
  // flag. Skip clears the frame's flag, so a value set earlier does not last beyond this command.
  if (prompt == RegisterPrompt::Ask)
    pFrame->PromptToRegister(pSource);
  else
    pFrame->m_bSkipRegisterPrompt = FALSE;
  // The destination window is dropped here: the caller gets the source as the result and the
  // destination's name in strDestination.
  CWaveWnd* pDestination = nullptr;
  return pFrame->PrepareProcessing(pSource, strDestination, pDestination) ? pSource : nullptr;
}

CDialogCommands::CDialogCommands()
{
  // These registrations belong to construction, so they run once with the single target that
  // GetDialogCommands holds.
  CWaveWnd::SetNoiseStudioProc(RunNoiseStudio);
  RegisterConversionKinds();
  RegisterRpmHistoryKind();
}

void CDialogCommands::OnRestoreDeHiss()
{
  // The message map needs member functions, so this handler and the four after it are thin members
  // around free functions that do the work.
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
  // The menu entry is enabled even without a wave window, so the check is made here: with no
  // frame, no active chart or a chart of another type the cast gives NULL and nothing happens.
  if (auto* pWave = pFrame ? dynamic_cast<CWaveWnd*>(pFrame->GetActiveChart()) : nullptr)
    UnpackWaveWindow(pWave);
}

void CDialogCommands::StartRun()
{
  // The record is overwritten in place with default values, so code that holds a reference to it
  // sees the fresh state.
  ProcessingChoices() = CProcessingChoices();
}

void CDialogCommands::OnUpdateEnabled(CCmdUI* pCmdUI)
{
  // Enabled whatever the state of the windows, so each command mapped to it must itself cope with
  // a missing source or active window.
  pCmdUI->Enable(TRUE);
}

CCmdTarget* GetDialogCommands()
{
  // Constructed on the first call and kept until the program ends; callers share the pointer and
  // must not delete it.
  static CDialogCommands target;
  return &target;
}
