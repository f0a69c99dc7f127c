// CSuppressVocalParams: the record of the lead-vocal suppressor: the share of the other
// channel subtracted, and the spectrum positions kept out of the subtraction at the low end
// (bass) and around half the sampling rate (treble); 0 turns a retrieval off.
#pragma once

#include "processors/ParamTable.h"

class CSuppressVocalParams : public CProcessParams {
 public:
  CSuppressVocalParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 16; }
  void Assign(const CSuppressVocalParams& other) { *this = other; }
  static const PARAMTABLE& Table();

  float m_fAttenuation = 1.0f;
  int m_nBass = 4;
  int m_nTreble = 183;
};
