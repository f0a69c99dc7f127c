// CRememberedChoices: what the dialogs below the processing dialogs remember from one use to the
// next while the program runs (the RPM page, the play command, the markers, new recordings, the
// help search and the DeNoise print channel). The application makes the record anew at each run's
// start, so every member starts at its initialiser. The processing dialogs keep theirs in
// CProcessingChoices (src/dialogs), reset the same way.
#pragma once

#include "platform/base/WinTypes.h"
#include "resources/resource.h"

// The format of new recordings.
struct CRecordFormat {
  BOOL bMono = TRUE;
  int nRate = 22050;
  int nOtherRate = 22050;
  int nBits = 16;
};

struct CRememberedChoices {
  // The last RPMs of any RPM page.
  double dLastInputRpm = 33.33;
  double dLastOutputRpm = 78.26;
  // The wave windows' last play command (ID_PLAY_ALL).
  int nLastPlayCommand = ID_PLAY_ALL;
  // The Markers dialog's last amplitude.
  int nLastMarkerAmplitude = 32768;
  // The Record dialog's format for a new file.
  CRecordFormat newRecordFormat;
  // The Orva Eye dialog's last key.
  UINT nLastOrvaEyeKey = 'F';
  // The DeNoise dialog's print-channel switch (g_nNoisePrintChannelSwitch).
  int nNoisePrintChannelSwitch = 0;
};

// The record of the run. Owning thread.
CRememberedChoices& RememberedChoices();
