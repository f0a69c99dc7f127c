// The one list of processor kinds: each kind's runtime class, starter, record table and traits.
// Hosts (the Real-time dialog's list, the previews, the forker's factory) and the tests take the
// kinds from here, so that a new kind is listed and tested by adding one row.
#pragma once

#include "core/SoundProcessor.h"
#include "processors/ParamTable.h"

struct PROCESSORKIND {
  const char* pszKey;   // a short name of the kind, unique in the list
  const char* pszName;  // GetName of a processor of the kind
  PROCESSORFACTORY pfnStart;
  CRuntimeClass* pClass;
  const PARAMTABLE* (*pfnTable)();
  int nParamsSize;  // GetParametersSize
  int nLatency;     // GetLatency
  BOOL bBypassInPlace;
  BOOL bChangesLength;
  BOOL bStereoOnly;
  BOOL bTwoInputs;    // a second feed (mix)
  int nPageVariants;  // variants 0 .. n - 1 give a page (filter: kinds 1 .. 5)
};

// The kinds, in the order the Real-time dialog lists them.
const PROCESSORKIND* GetProcessorKinds(int* pnCount);
const PROCESSORKIND* FindProcessorKind(const char* pszKey);
