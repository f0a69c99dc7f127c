/*
 * Compares two suppressor records field by field and describes the fields in a table built on
 * first use.
 */
#include "processors/SuppressVocalParams.h"

BOOL CSuppressVocalParams::IsEqual(const CProcessParams* pOther) const
{
  // A null pointer or a record of another type compares as unequal.
  const auto* p = dynamic_cast<const CSuppressVocalParams*>(pOther);
  return p && p->m_fAttenuation == m_fAttenuation && p->m_nBass == m_nBass && p->m_nTreble == m_nTreble;
}

const PARAMTABLE& CSuppressVocalParams::Table()
{
  // The first number of each field repeats the member's initial value in the class.
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CSuppressVocalParams, m_fAttenuation, 1.0, 0.0, 1.0),
    PARAM_FIELD(CSuppressVocalParams, m_nBass, 4, 0, 1024),
    PARAM_FIELD(CSuppressVocalParams, m_nTreble, 183, 0, 1024),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
