// The one list of processor kinds: each kind's runtime class, starter, record table and traits.
#include "processors/ProcessorKinds.h"

#include "processors/DeClickSoundProcessor.h"
#include "processors/DeHissSoundProcessor.h"
#include "processors/EqualizerSoundProcessor.h"
#include "processors/FilterSoundProcessor.h"
#include "processors/MixSoundProcessor.h"
#include "processors/NotcherSoundProcessor.h"
#include "processors/ResampleSoundProcessors.h"
#include "processors/SuppressVocalSoundProcessor.h"

#include <cstring>

namespace {

// Rows store this function itself, not its result, so filling kKinds calls no Table(); a record's
// table is fetched when the row's function is called. Kinds that share a record share the
// instantiation: "dehiss" and "autodehiss" both reach the table of CDeHissProcessParams.
template <class R>
const PARAMTABLE* TableOf()
{
  // Takes the address of what Table() refers to, so that object must outlive the call, as the
  // function-local static in CNotcherParams::Table does.
  return &R::Table();
}

// clang-format off
const PROCESSORKIND kKinds[] = {
  // key           name                    starter                       class                                          table                            size latency  in place changes stereo two  pages
  {"declick",      "DeClick",              StartDeClickProcessor,        RUNTIME_CLASS(CDeClickSoundProcessor),         TableOf<CDeClickProcessParams>,  58, 16384,  TRUE,  FALSE, FALSE, FALSE, 1},
  {"dehiss",       "DeHiss",               StartDeHissProcessor,         RUNTIME_CLASS(CDeHissSoundProcessor),          TableOf<CDeHissProcessParams>,   88, 65536,  FALSE, FALSE, FALSE, FALSE, 2},
  {"autodehiss",   "DeHiss",               StartAutoDeHissProcessor,     RUNTIME_CLASS(CAutoDeHissSoundProcessor),      TableOf<CDeHissProcessParams>,   88, 65536,  TRUE,  FALSE, FALSE, FALSE, 2},
  {"equalizer",    "Equalizer",            StartEqualizerProcessor,      RUNTIME_CLASS(CEqualizerSoundProcessor),       TableOf<CEqualizerParams>,       30, 4096,   TRUE,  FALSE, FALSE, FALSE, 1},
  {"filter",       "Filter",               StartFilterProcessor,         RUNTIME_CLASS(CFilterSoundProcessor),          TableOf<CFilterParams>,          24, 4096,   TRUE,  FALSE, FALSE, FALSE, 6},
  {"dehum",        "DeHum",                StartNotcherProcessor,        RUNTIME_CLASS(CNotcherSoundProcessor),         TableOf<CNotcherParams>,         36, 0,      TRUE,  FALSE, FALSE, FALSE, 2},
  {"resample",     "Resampler",            StartResampleProcessor,       RUNTIME_CLASS(CResampleSoundProcessor),        TableOf<CResampleParams>,        12, 4096,   FALSE, TRUE,  FALSE, FALSE, 1},
  {"cdformat",     "Resampler",            StartCDFormatProcessor,       RUNTIME_CLASS(CCDFormatSoundProcessor),        TableOf<CCDFormatParams>,        12, 0,      FALSE, TRUE,  FALSE, FALSE, 1},
  {"trimlength",   "Trim Length",          StartTrimLengthProcessor,     RUNTIME_CLASS(CTrimLengthSoundProcessor),      TableOf<CTrimLengthParams>,      16, 4096,   FALSE, TRUE,  FALSE, FALSE, 2},
  {"mix",          "",                     StartMixProcessor,            RUNTIME_CLASS(CMixSoundProcessor),             TableOf<CMixParams>,             28, 0,      TRUE,  FALSE, FALSE, TRUE,  0},
  {"suppressvocal","Suppress lead vocal",  StartSuppressVocalProcessor,  RUNTIME_CLASS(CSuppressVocalSoundProcessor),   TableOf<CSuppressVocalParams>,   16, 4096,   TRUE,  FALSE, TRUE,  FALSE, 1},
};
// clang-format on

}  // namespace

// The count is derived from the array, so a new row needs no change here. pnCount is written
// unchecked and must not be null. The rows are static and stay owned by this list; valid indexes
// run from 0 to the count less one.
const PROCESSORKIND* GetProcessorKinds(int* pnCount)
{
  *pnCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
  return kKinds;
}

// Looks a kind up by its key, not its name, since names repeat: "resample" and "cdformat" are both
// called "Resampler". The comparison is exact and case-sensitive, so "dehum" finds its row while
// "DeHum" gives null. pszKey must not be null. Were a key entered twice, the earlier row would
// win.
const PROCESSORKIND* FindProcessorKind(const char* pszKey)
{
  // Bound by reference so that the address returned is that of the row in kKinds; a copy would be
  // gone after the return.
  for (const PROCESSORKIND& kind : kKinds)
    if (std::strcmp(kind.pszKey, pszKey) == 0) return &kind;
  return nullptr;
}
