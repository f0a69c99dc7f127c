// CMixParams: the record of the mix processor. The ratio is the share of the second input:
// out = ((1 - ratio) * s1 * in1 + ratio * s2 * in2) * gain, s1 and s2 -1 for an inverted input.
#pragma once

#include "processors/ParamTable.h"

class CMixParams : public CProcessParams {
 public:
  CMixParams() = default;

  BOOL IsEqual(const CProcessParams* pOther) const override;
  int GetSize() const override { return 28; }
  static const PARAMTABLE& Table();

  double m_dRatio = 0.5;
  int m_bInvertFirst = 0;
  int m_bInvertSecond = 0;
  double m_dGain = 1.0;
};
