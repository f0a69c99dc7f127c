// CNotcherParams: the record of the DeHum notcher: a bank of notches at a base frequency and
// its odd, even or all harmonics, each as wide as a percentage of its own frequency. Also the
// data of the DeHum history item.
#pragma once

#include "processors/ParamTable.h"

class CNotcherParams : public CProcessParams {
 public:
  enum { MAX_BLOCK_BYTES = 4096 };

  CNotcherParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 36; }
  BOOL SupportsLinearPhase() const override { return TRUE; }
  BOOL IsLinearPhase() const override { return m_nLinearPhase != 0; }
  // Halves the bandwidth when linear phase is asked for (two passes give the asked width).
  void AdjustForLinearPhase() override;
  // "Frequency: %d Hz, Multiplicity: %d, \r\nBandwidth: %d %%%s."
  void Format(CString* pText) const override;
  int GetNameId() const override { return 5405; }

  // One notch of fFrequency Hz and fWidth Hz, linear phase from nLinearPhase; the block
  // length and the harmonic set are kept.
  void SetSingleNotch(float fFrequency, float fWidth, int nLinearPhase);
  // The block length in bytes limited to whole frames of nBlockAlign within [nBlockAlign, 4096].
  int GetBlockBytes(int nBlockAlign) const;
  static const PARAMTABLE& Table();

  int m_nMultiplicity = 1;
  double m_dFrequency = 60.0;
  double m_dBandwidth = 10.0;
  int m_nBlockLength = 4096;
  int m_nLinearPhase = 0;
  int m_nHarmonicSet = 0;
};
