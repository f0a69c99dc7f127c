// CRpmParams: the record of Adjust RPM rate (history kind 25, 32 bytes, little-endian): the rate
// declared in the result, the anti-alias order, the source's rate and the two turntable speeds.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CRpmParams {
 public:
  enum { SIZE = 32 };

  int m_nNewRate = 44100;
  int m_nQuality = 8;
  int m_nSourceRate = 22050;
  int m_nReserved = 0;
  double m_dInputRpm = 33.3;
  double m_dOutputRpm = 78.26;

  // The rate the samples are converted to: new rate x output / input, truncated.
  int GetConvertedRate() const;
  void Store(BYTE* pBlob) const;
  void Load(const BYTE* pBlob);
  BOOL IsEqual(const CRpmParams& other) const;
  CString Describe() const;
};

// The program-wide record of the last accepted settings.
CRpmParams& GetRpmDefaults();
// Gives the history list kind 25's description.
void RegisterRpmHistoryKind();
