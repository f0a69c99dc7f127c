/*
 * Defines how the three conversions appear in the history: each kind's row ties its number to a
 * record size and a function that turns the record's bytes into text. New items are built from a
 * row and an initial record, and the defaults are fetched from the program's processing choices.
 */
#include "dialogs/conversions/ConversionHistory.h"

#include "dialogs/ProcessingChoices.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Every value other than 0 and 1 is named as the right channel, so no value is left without a
// text.
const char* InversionName(int nInversion)
{
  return nInversion == 0 ? "None" : nInversion == 1 ? "Left channel" : "Right channel";
}

template <class T>
T Read(const BYTE* p)
{
  T record;
  // Copying the bytes avoids reading a record through a pointer that may not be aligned for it.
  std::memcpy(&record, p, sizeof record);
  return record;
}

void DescribeStereo(const BYTE* p, CString& s)
{
  char text[256];
  std::snprintf(text, sizeof text, "Phase inversion: %s", InversionName(Read<STEREORECORD>(p).nInversion));
  s = text;
}

void DescribeMono(const BYTE* p, CString& s)
{
  const int nBalance = Read<MONORECORD>(p).nBalance;
  char text[256];
  // A balance of 30 reads "Balance: 70% left, 30% right."; the inversions are not part of the
  // text.
  std::snprintf(text, sizeof text, "Balance: %d%% left, %d%% right.", 100 - nBalance, nBalance);
  s = text;
}

void DescribeCDFormat(const BYTE* p, CString& s)
{
  const CDFORMATRECORD r = Read<CDFORMATRECORD>(p);
  char text[256];
  std::snprintf(text, sizeof text, "Phase inversion: %s\r\nQuality: %s", InversionName(r.nInversion),
                r.nQuality == 8 ? "Very good" : "Good");
  s = text;
}

const HISTORYKIND kStereo = {HISTORY_STEREO, 5350, sizeof(STEREORECORD), DescribeStereo, nullptr};
const HISTORYKIND kMono = {HISTORY_MONO, 5353, sizeof(MONORECORD), DescribeMono, nullptr};
const HISTORYKIND kCDFormat = {HISTORY_CD_FORMAT, 5355, sizeof(CDFORMATRECORD), DescribeCDFormat, nullptr};

template <class T>
CHistoryItem* NewItem(const HISTORYKIND& kind, const T& record)
{
  // Registers the kinds before the first item is made, so callers need no set-up call. The item is
  // given the row's address, which stays valid because the rows are constants of the whole
  // program.
  RegisterConversionKinds();
  auto* pItem = new CHistoryItem(&kind);
  pItem->Load(&record);
  return pItem;
}

}  // namespace

void RegisterConversionKinds()
{
  RegisterHistoryKind(&kStereo);
  RegisterHistoryKind(&kMono);
  RegisterHistoryKind(&kCDFormat);
}

CHistoryItem* NewStereoItem()
{
  return NewItem(kStereo, STEREORECORD{0});
}

CHistoryItem* NewMonoItem()
{
  return NewItem(kMono, MONORECORD{50, 0, 0});
}

CHistoryItem* NewCDFormatItem()
{
  return NewItem(kCDFormat, CDFORMATRECORD{0, 8});
}

CHistoryItem& StereoDefaults()
{
  // Needs pStereoDefaults to be set already, as the pointer is dereferenced here; the two
  // functions below rely on theirs in the same way.
  return *ProcessingChoices().pStereoDefaults;
}

CHistoryItem& MonoDefaults()
{
  return *ProcessingChoices().pMonoDefaults;
}

CHistoryItem& CDFormatDefaults()
{
  return *ProcessingChoices().pCDFormatDefaults;
}
