// The history kinds of the channel and CD format conversions (18 stereo, 19 mono, 20 CD format) and
// their program-wide records of the last accepted settings, which the dialogs open with.
#pragma once

#include <cstdint>

#include "filerecords/HistoryItem.h"

#pragma pack(push, 1)
struct STEREORECORD {
  int32_t nInversion;  // 0 none, 1 left, 2 right
};
struct MONORECORD {
  int32_t nBalance;  // the right channel's share in percent
  int32_t bInvertLeft;
  int32_t bInvertRight;
};
struct CDFORMATRECORD {
  int32_t nInversion;  // of a mono source
  int32_t nQuality;    // the resampler's filter order: 8 very good, 4 good
};
#pragma pack(pop)
static_assert(sizeof(STEREORECORD) == 4 && sizeof(MONORECORD) == 12 && sizeof(CDFORMATRECORD) == 8);

// Puts the three kinds' rows in the history list; safe to call again.
void RegisterConversionKinds();

// New items of the kinds holding their initial records (none; 50, 0, 0; none and 8).
CHistoryItem* NewStereoItem();
CHistoryItem* NewMonoItem();
CHistoryItem* NewCDFormatItem();

// The program-wide records.
CHistoryItem& StereoDefaults();
CHistoryItem& MonoDefaults();
CHistoryItem& CDFormatDefaults();

template <class T>
T RecordOf(const CHistoryItem& item)
{
  T record;
  item.Store(&record);
  return record;
}
