/*
 * Compares DeHiss records by their settings and supplies the fields' defaults and limits from one
 * static table, from which ProcessorDefaults builds its record.
 */
#include "processors/DeHissProcessParams.h"

#include <climits>

BOOL CDeHissProcessParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CDeHissProcessParams*>(pOther);
  if (!p) return FALSE;
  const CDeHissParams& a = m_params;
  const CDeHissParams& b = p->m_params;
  // Source, output, range and progress fields are left out, so records that differ only in
  // m_nStart are equal. The strength is compared exactly, without a tolerance.
  return a.m_nSmoothing == b.m_nSmoothing && a.m_nFrameSize == b.m_nFrameSize &&
         a.m_nOverlay == b.m_nOverlay && a.m_nCarving == b.m_nCarving && a.m_nHissColour == b.m_nHissColour &&
         a.m_bDeNoise == b.m_bDeNoise && a.m_fStrength == b.m_fStrength &&
         a.m_nWeightChoice == b.m_nWeightChoice;
}

CDeHissParams CDeHissProcessParams::ProcessorDefaults()
{
  return ParamTableDefaults<CDeHissProcessParams>();
}

#define DEHISS_FIELD(member, def, lo, hi) PARAM_FIELD(CDeHissProcessParams, m_params.member, def, lo, hi)

const PARAMTABLE& CDeHissProcessParams::Table()
{
  // Carving runs to 5 because its list on the page has "None" ahead of the five levels. The page
  // clamps list indexes to these limits before showing them.
  static const PARAMFIELD s_fields[] = {
    DEHISS_FIELD(m_bTempOutput, 0, 0, 1),      DEHISS_FIELD(m_bWriteExisting, 0, 0, 1),
    DEHISS_FIELD(m_nStart, -1, -1, INT_MAX),   DEHISS_FIELD(m_nEnd, -1, -1, INT_MAX),
    DEHISS_FIELD(m_nSmoothing, 2, 0, 4),       DEHISS_FIELD(m_nFrameSize, 2, 0, 4),
    DEHISS_FIELD(m_nOverlay, 4, 0, 4),         DEHISS_FIELD(m_nCarving, 3, 0, 5),
    DEHISS_FIELD(m_nHissColour, 0, 0, 5),      DEHISS_FIELD(m_bDeNoise, 0, 0, 1),
    DEHISS_FIELD(m_fStrength, 5.0, 0.0, 20.0), DEHISS_FIELD(m_nWeightChoice, 2, 0, 4),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
