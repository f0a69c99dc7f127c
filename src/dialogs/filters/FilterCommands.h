// Toolbox > Filter: the commands of the source window that run a filter dialog and then the filter,
// and the repeat of the last filter-like command (key F), which other filter-like commands join by
// naming themselves with SetLastFilterCommand.
#pragma once

#include "dialogs/filters/FilterRun.h"

class CWaveWnd;

// The command that key F sends again (the frame keeps it; Equalize until another runs).
UINT GetLastFilterCommand();
void SetLastFilterCommand(UINT nID);

// The 14-byte history record of a filter kind (5 to 9).
#pragma pack(push, 2)
struct FilterHistoryRecord {
  float fFrequency;
  float fHigher;
  SHORT nValue;  // dB/oct of the attenuation, or the notch's band in whole Hz
  SHORT nReserved;
  SHORT nLinearPhase;
};
#pragma pack(pop)
static_assert(sizeof(FilterHistoryRecord) == 14, "the filter history record is 14 bytes");

FilterHistoryRecord MakeFilterHistoryRecord(const FilterSettings& settings);
FilterHistoryRecord MakeNotchHistoryRecord(const NotchSettings& notch);

// The dialog of the type on the window, then the filter over its selection or the whole file into
// the destination the frame prepared; a done run of a registered file enters the history.
void DoToolboxFilter(CWaveWnd* pWnd, int nType);
// The notch dialog on the window, then its single notch through the DeHum notcher; the same history
// and destination as the filters (kind 9, the band in whole Hz).
void DoToolboxNotch(CWaveWnd* pWnd);
