/*
 * Compares mix records field by field and lists their four fields with defaults and limits.
 */
#include "processors/MixParams.h"

BOOL CMixParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CMixParams*>(pOther);
  // The doubles are compared exactly; testing p first makes null or another record type unequal.
  return p && p->m_dRatio == m_dRatio && p->m_bInvertFirst == m_bInvertFirst &&
         p->m_bInvertSecond == m_bInvertSecond && p->m_dGain == m_dGain;
}

const PARAMTABLE& CMixParams::Table()
{
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CMixParams, m_dRatio, 0.5, 0.0, 1.0),
    PARAM_FIELD(CMixParams, m_bInvertFirst, 0, 0, 1),
    PARAM_FIELD(CMixParams, m_bInvertSecond, 0, 0, 1),
    PARAM_FIELD(CMixParams, m_dGain, 1.0, 0.0, 16.0),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
