// The command target of the processing dialogs: the frame asks it for the menu commands whose work lives
// here, after the active child and before itself. A command without an entry stays greyed.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "shell/RunRecordKeeper.h"

class CCmdUI;

class CDialogCommands : public CCmdTarget, public CRunRecordKeeper {
 public:
  CDialogCommands();

  // Makes the dialogs' record (CProcessingChoices) anew.
  void StartRun() override;

  // Restore > DeClick, ReTouch, Test > DeClick and Duplicate (DeClickCommands.cpp).
  void OnRestoreDeClick();
  void OnRestoreReTouch();
  void OnTestDeClick();
  void OnRestoreDuplicate();
  // Toolbox > Direct X (PlugInRunner.cpp).
  void OnToolboxDirectX();
  // Toolbox > Mono/Stereo (ChannelCommands.cpp) and Sample rate > CD format (CDFormatCommands.cpp).
  void OnConvertToStereo();
  void OnConvertToMono();
  void OnCDFormat();
  // Toolbox > Mix (MixCommands.cpp) and Restore > Suppress lead vocal (SuppressVocalCommands.cpp).
  void OnToolboxMix();
  void OnSuppressVocal();
  // Toolbox > Mono/Stereo > Split, Unite and Toolbox > Add (StereoFileCommands.cpp).
  void OnSplitStereo();
  void OnUniteStereo();
  void OnAddFiles();
  // File > RAW to WAV and WAV to RAW (RawWaveConversions.cpp).
  void OnFileRawToWav();
  void OnFileWavToRaw();
  // Toolbox > Fade > Fade in and Fade out of the active wave window (FadeDlg.cpp).
  void OnFadeIn();
  void OnFadeOut();
  void OnUpdateWaveCommand(CCmdUI* pCmdUI);
  // Toolbox > Sample rate > Trim length (TrimLengthDlg.cpp).
  void OnTrimLength();
  // Toolbox > Sample rate > Change speed and Adjust RPM rate (ChangeSpeedDlg.cpp, AdjustRpmDlg.cpp).
  void OnChangeSpeed();
  void OnAdjustRpm();
  // Toolbox > Sample rate > Resample (ResampleRun.cpp).
  void OnToolboxResample();
  // Toolbox > Filter and the repeat of the last filter, key F (FilterCommands.cpp).
  void OnToolboxLowpass();
  void OnToolboxHighpass();
  void OnToolboxBandpass();
  void OnToolboxBandstop();
  void OnToolboxNotch();
  void OnRepeatLastFilter();
  // Restore > DeHum and Test > DeHum (DeHumCommands.cpp).
  void OnRestoreDeHum();
  void OnTestDeHum();
  // Restore > Real-time (RealTimeCommands.cpp).
  void OnRestoreRealTime();

 protected:
  // DeHiss and DeNoise (DeNoiseCommands.cpp).
  afx_msg void OnRestoreDeHiss();
  afx_msg void OnRestoreDeNoise();
  afx_msg void OnTestDeHiss();
  afx_msg void OnTestDeNoise();
  afx_msg void OnNoiseStudio();
  afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
  // Toolbox > Equalize (EqualizerRun.cpp).
  afx_msg void OnToolboxEqualize();
  // Toolbox > Unpack on the active wave window (VerifyCutsDlg.cpp).
  afx_msg void OnToolboxUnpack();

 public:
  DECLARE_MESSAGE_MAP()
};

// The one target of this library, for the program to hand to the application at start-up.
CCmdTarget* GetDialogCommands();

class CMainFrame;
class CString;
class CWaveWnd;
// Whether a processing command offers an unregistered source for registration before it starts.
enum class RegisterPrompt { Ask, Skip };
// The frame's source window; NULL, after message nNoSourceId, when no window is marked Source.
CWaveWnd* GetSourceWndOrSay(CMainFrame* pFrame, UINT nNoSourceId);
// The frame's source window with its destination prepared as every processing command does (with
// RegisterPrompt::Ask the source is offered for registration first); NULL, after message nNoSourceId
// when there is no source, or when the destination is refused.
CWaveWnd* PrepareSourceAndDestination(CMainFrame* pFrame, CString& strDestination, UINT nNoSourceId,
                                      RegisterPrompt prompt);
