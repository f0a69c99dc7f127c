/*
 * Keeps the settings of a resampling or trim-length run in the item's 16-byte blob and words that
 * blob for the history list. There are no decoded fields: the getters read the blob at fixed
 * offsets, and the setters rebuild all of it through Set. Constructing an item first makes sure
 * that its kind is registered.
 */
#include "dialogs/conversions/ResampleHistoryItem.h"

#include "dialogs/ProcessingChoices.h"
#include "filerecords/LeBytes.h"

namespace {

enum { kResampleNameId = 5346, kTrimLengthNameId = 5354 };

// Both modes share one history kind, so the mode at offset 12 picks the name.
UINT NameOf(const BYTE* pBlob)
{
  return LeI32(pBlob + 12) == RESAMPLE_MODE_TRIM ? kTrimLengthNameId : kResampleNameId;
}

const HISTORYKIND kResampleKind = {HISTORY_RESAMPLE, kResampleNameId, RESAMPLE_RECORD_SIZE,
                                   CResampleHistoryItem::DescribeBlob, NameOf};

// The static's initialiser runs once, on first use, so an item built during static initialisation
// also finds its kind registered.
const HISTORYKIND* RegisteredKind()
{
  static const HISTORYKIND* s_pKind = [] {
    RegisterHistoryKind(&kResampleKind);
    return &kResampleKind;
  }();
  return s_pKind;
}

}  // namespace

// A reference, so a change made through it is a change to the record in ProcessingChoices.
CResampleHistoryItem& g_resampleSettings = ProcessingChoices().resample;

void CResampleHistoryItem::RegisterKind()
{
  RegisteredKind();
}

// An order other than 8 reads "Good".
void CResampleHistoryItem::DescribeBlob(const BYTE* pBlob, CString& strText)
{
  strText.Format("Source frequency: %d\r\nDestination frequency: %d\r\nQuality: %s", int(LeI32(pBlob + 8)),
                 int(LeI32(pBlob)), LeI32(pBlob + 4) == 8 ? "Very good" : "Good");
}

CResampleHistoryItem::CResampleHistoryItem(int nDestinationRate, int nQuality, int nSourceRate, int nMode)
    : CHistoryItem(RegisteredKind())
{
  Set(nDestinationRate, nQuality, nSourceRate, nMode);
}

int CResampleHistoryItem::GetDestinationRate() const
{
  return LeI32(GetBlob());
}

int CResampleHistoryItem::GetQuality() const
{
  return LeI32(GetBlob() + 4);
}

int CResampleHistoryItem::GetSourceRate() const
{
  return LeI32(GetBlob() + 8);
}

int CResampleHistoryItem::GetMode() const
{
  return LeI32(GetBlob() + 12);
}

// Lays out the whole record; the offsets must match those in the getters, DescribeBlob and NameOf.
void CResampleHistoryItem::Set(int nDestinationRate, int nQuality, int nSourceRate, int nMode)
{
  BYTE blob[RESAMPLE_RECORD_SIZE];
  PutI32(blob, nDestinationRate);
  PutI32(blob + 4, nQuality);
  PutI32(blob + 8, nSourceRate);
  PutI32(blob + 12, nMode);
  Load(blob);
}

void CResampleHistoryItem::SetDestinationRate(int nRate)
{
  // The other three values are read from the old blob before Set replaces it.
  Set(nRate, GetQuality(), GetSourceRate(), GetMode());
}

void CResampleHistoryItem::SetQuality(int nQuality)
{
  Set(GetDestinationRate(), nQuality, GetSourceRate(), GetMode());
}

void CResampleHistoryItem::SetSourceRate(int nRate)
{
  Set(GetDestinationRate(), GetQuality(), nRate, GetMode());
}

void CResampleHistoryItem::SetMode(int nMode)
{
  Set(GetDestinationRate(), GetQuality(), GetSourceRate(), nMode);
}
