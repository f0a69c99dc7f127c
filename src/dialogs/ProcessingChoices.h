// CProcessingChoices: what the processing dialogs and commands remember from one use to the next
// while the program runs (their last settings, names and records), and what a run reads or offers
// once (the equalizer presets, the first DeNoise print). The application makes the record anew at
// each run's start (through the dialogs' command target), so every member starts at its
// initialiser: a new dialog's choice belongs here. The dialogs below keep theirs in
// CRememberedChoices (src/ui).
#pragma once

#include "core/ProcessParams.h"
#include "core/WaveHeader.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/RpmParams.h"
#include "dialogs/toolbox/SilenceDetector.h"
#include "platform/afx/String.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerPresets.h"
#include "processors/FilterParams.h"
#include "processors/MixParams.h"
#include "processors/NotcherParams.h"
#include "processors/SuppressVocalParams.h"
#include "filerecords/HistoryItem.h"

#include <climits>
#include <memory>
#include <tuple>
#include <vector>

// The records of Trim length and Change speed as a run starts with them (TrimLengthDlg.cpp,
// ChangeSpeedDlg.cpp).
CHistoryItem* NewResampleItem();
CHistoryItem* NewChangeSpeedRecord();

// The RAW layout of File > RAW to WAV and WAV to RAW.
struct RawLayout {
  CString strLastName;
  int nRate = 22050;
  int nChannelsIndex = 0;
  int nBitsIndex = 1;
};

// The view settings of the DeHum test form.
struct DEHUMVIEW {
  int nSpectrumType = 0;
  int nMaxFrequency = INT_MAX;
  int nShow = 0;
  int nMinLevelIndex = 6;
  int nChannels = 0;
};

// The names of Split and Unite: the last ones chosen, or the defaults while the flag is set.
struct SplitNames {
  CString strLeft, strRight;
  BOOL bDefaults = TRUE;
};
struct UniteNames {
  CString strOutput;
  BOOL bDefaults = TRUE;
};

// A processor record of the Real-time dialog, by the processor's name.
struct CRealTimeRecord {
  std::unique_ptr<CProcessParams> pParams;
  CString strName;
};

struct CProcessingChoices {
  // The last used record of each kind of audition dialog (CAuditionDlg<T>::Defaults; a T missing
  // here does not compile).
  std::tuple<CEqualizerParams, CNotcherParams, CMixParams, CSuppressVocalParams, CFilterParams>
    auditionDefaults;
  // The filters' last settings by type (low-pass, high-pass, band-pass, band-stop) and the notch's.
  FilterSettings filters[4] = {
    {1000.0f, 0.0f, 0, 0}, {1000.0f, 0.0f, 0, 0}, {300.0f, 3000.0f, 0, 0}, {500.0f, 2000.0f, 0, 0}};
  NotchSettings notch;
  CEqualizerSettings equalizer;
  CUnpackSettings unpack;
  double dVerifyCutsPlayTime = 3.0;
  // Fade in and Fade out.
  FadeSettings fade[2];
  CRpmParams rpm;
  // The resample settings last accepted, Trim length's last trim and Change speed's record.
  CResampleHistoryItem resample;
  std::unique_ptr<CHistoryItem> pTrimDefaults{NewResampleItem()};
  std::unique_ptr<CHistoryItem> pChangeSpeedRecord{NewChangeSpeedRecord()};
  // Convert to stereo, to mono and CD format.
  std::unique_ptr<CHistoryItem> pStereoDefaults{NewStereoItem()};
  std::unique_ptr<CHistoryItem> pMonoDefaults{NewMonoItem()};
  std::unique_ptr<CHistoryItem> pCDFormatDefaults{NewCDFormatItem()};
  // The program-wide ReTouch scope (0 All, 1 Window, 2 Block).
  int nReTouchScope = 0;
  DEHUMVIEW dehumView;
  double dPlugInPreviewTime = 5.0;
  RawLayout raw;
  SplitNames split;
  UniteNames unite;
  // The Real-time dialog's devices, sound card format and processor records.
  int nRealTimeOutput = 0;
  int nRealTimeInput = 1;
  CWaveHeader realTimeSoundcard;
  std::vector<CRealTimeRecord> realTimeRecords;
  // The equalizer presets as read from their file, and whether they are still to be read.
  EQUALIZERPRESETS eqPresets;
  BOOL bEqPresetsNotLoaded = TRUE;
  // Whether the first DeNoise dialog of the run has offered the built-in print.
  BOOL bDeNoiseDefaultLoaded = FALSE;
};

// The record of the run. Owning thread.
CProcessingChoices& ProcessingChoices();
