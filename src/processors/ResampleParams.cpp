/*
 * Compares the records of the resampling processors and describes their fields in tables. Each
 * table is built on the first call from a static field list and lives until the program ends, so
 * the returned references stay valid.
 */
#include "processors/ResampleParams.h"

// A null pointer or a record of another class is unequal. A CTrimLengthParams passes the cast, and
// its declared rate is not compared here.
BOOL CResampleParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CResampleParams*>(pOther);
  return p && p->m_nOutFreq == m_nOutFreq && p->m_nFilterOrder == m_nFilterOrder;
}

// CTrimLengthParams inherits this text, so its declared rate does not appear in it.
void CResampleParams::Format(CString* pText) const
{
  pText->Format("nOutFreq = %d, nFilterOrder = %d", m_nOutFreq, m_nFilterOrder);
}

const PARAMTABLE& CResampleParams::Table()
{
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CResampleParams, m_nOutFreq, 44100, 100, 100000),
    PARAM_FIELD(CResampleParams, m_nFilterOrder, 8, 4, 8),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}

BOOL CCDFormatParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CCDFormatParams*>(pOther);
  return p && p->m_nPhaseInversion == m_nPhaseInversion && p->m_nFilterOrder == m_nFilterOrder;
}

const PARAMTABLE& CCDFormatParams::Table()
{
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CCDFormatParams, m_nPhaseInversion, 0, 0, 2),
    PARAM_FIELD(CCDFormatParams, m_nFilterOrder, 8, 4, 8),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}

BOOL CTrimLengthParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CTrimLengthParams*>(pOther);
  return p && CResampleParams::IsEqual(pOther) && p->m_nDeclaredFreq == m_nDeclaredFreq;
}

// The lower limit of the declared rate is -1, not 100, because -1 means that the input's rate is
// kept.
const PARAMTABLE& CTrimLengthParams::Table()
{
  // The converted rate is the input rate times a length of 30 .. 1000 %.
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CTrimLengthParams, m_nOutFreq, 44100, 100, 1000000),
    PARAM_FIELD(CTrimLengthParams, m_nFilterOrder, 8, 4, 8),
    PARAM_FIELD(CTrimLengthParams, m_nDeclaredFreq, -1, -1, 100000),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
