// CEqualizerParams: the record of the equalizer processor: band count, ten band steps (a
// positive step cuts 1 dB), linear-phase flag and overall gain in dB.
#pragma once

#include "dsp/EqualizerEngine.h"
#include "processors/ParamTable.h"

class CEqualizerParams : public CProcessParams {
 public:
  CEqualizerParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 30; }
  BOOL SupportsLinearPhase() const override { return TRUE; }
  BOOL IsLinearPhase() const override { return m_nLinearPhase != 0; }
  // Halves the gain and the bands in use (toward zero): each of the two passes applies half.
  void AdjustForLinearPhase() override;

  EQUALIZERSETTINGS GetSettings() const;
  static const PARAMTABLE& Table();

  SHORT m_nBandCount = 10;
  SHORT m_nBand[10] = {};
  SHORT m_nLinearPhase = 0;
  SHORT m_nGain = 0;
};
