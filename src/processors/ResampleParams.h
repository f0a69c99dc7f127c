// The records of the resampling processors: CResampleParams (output rate, filter order),
// CCDFormatParams (phase inversion, filter order) and CTrimLengthParams (the rate the samples
// are converted to, the order, and the rate declared in the output format; -1 keeps the
// input's).
#pragma once

#include "processors/ParamTable.h"

class CResampleParams : public CProcessParams {
 public:
  CResampleParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 12; }
  // "nOutFreq = %d, nFilterOrder = %d"
  void Format(CString* pText) const override;
  static const PARAMTABLE& Table();

  int m_nOutFreq = 44100;
  int m_nFilterOrder = 8;  // 8 "Very good", 4 "Good"
};

class CCDFormatParams : public CProcessParams {
 public:
  CCDFormatParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 12; }
  static const PARAMTABLE& Table();

  int m_nPhaseInversion = 0;  // 0 none, 1 left, 2 right
  int m_nFilterOrder = 8;
};

class CTrimLengthParams : public CResampleParams {
 public:
  CTrimLengthParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 16; }
  static const PARAMTABLE& Table();

  int m_nDeclaredFreq = -1;
};
