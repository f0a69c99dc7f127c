/*
 * Keeps the DeClick settings as one plain block of bytes, so that clearing and comparing a record
 * work on raw memory. The defaults and limits of the fields come from a single static table, and
 * ProcessorDefaults builds a filled record from its default column.
 */
#include "processors/DeClickProcessParams.h"

#include <climits>
#include <cstring>
#include <type_traits>

// A new record is all zeros, not the engine's defaults of the struct's initialisers; the record is
// plain stored data, so clearing its bytes is sound.
static_assert(std::is_trivially_copyable_v<CDeClickParams>);

CDeClickProcessParams::CDeClickProcessParams()
{
  std::memset(static_cast<void*>(&m_params), 0, sizeof(m_params));
}

BOOL CDeClickProcessParams::IsEqual(const CProcessParams* pOther) const
{
  // A null pointer or a record of another class gives a null cast here and counts as unequal.
  const auto* p = dynamic_cast<const CDeClickProcessParams*>(pOther);
  if (!p) return FALSE;
  // The record compared as its 27 16-bit words.
  WORD a[27], b[27];
  std::memcpy(a, &m_params, sizeof(a));
  std::memcpy(b, &p->m_params, sizeof(b));
  // The comparison is bitwise, so 0.0 and -0.0 in a floating-point field count as different.
  return std::memcmp(a, b, sizeof(a)) == 0;
}

CDeClickParams CDeClickProcessParams::ProcessorDefaults()
{
  return ParamTableDefaults<CDeClickProcessParams>();
}

#define DECLICK_FIELD(member, def, lo, hi) PARAM_FIELD(CDeClickProcessParams, m_params.member, def, lo, hi)

const PARAMTABLE& CDeClickProcessParams::Table()
{
  // Each row gives a default, a lowest and a highest value. The alarm length defaults to 60 within
  // 1 to 100, so the zero of a newly constructed record lies outside its range.
  static const PARAMFIELD s_fields[] = {
    DECLICK_FIELD(m_nInitialised, 1, 0, 1),
    DECLICK_FIELD(m_bSpeechMusic, 0, 0, 1),
    DECLICK_FIELD(m_bRangeGiven, 0, 0, 1),
    DECLICK_FIELD(m_bDetectAnew, 1, 0, 1),
    DECLICK_FIELD(m_nReserved, 1, 0, 1),
    DECLICK_FIELD(m_bSecondOutput, 0, 0, 1),
    DECLICK_FIELD(m_bDetectionOff, 0, 0, 1),
    DECLICK_FIELD(m_nLargeBlockMode, 0, -1, 1),
    DECLICK_FIELD(m_fSmoothing, 0.0, 0.0, 0.4),
    DECLICK_FIELD(m_fThreshold, 3.5, 0.0, 10.0),
    DECLICK_FIELD(m_fPostFilterThreshold, 0.0, 0.0, 0.5),
    DECLICK_FIELD(m_fPostFilterStepDown, double(-0.005f), -1.0, 0.0),
    DECLICK_FIELD(m_fPostFilterStepUp, double(0.0005f), 0.0, 1.0),
    DECLICK_FIELD(m_fPreEmphasis, 0.0, 0.0, 1.0),
    DECLICK_FIELD(m_nRangeStart, 0, 0, INT_MAX),
    DECLICK_FIELD(m_nRangeEnd, 0, 0, INT_MAX),
    DECLICK_FIELD(m_bSmoothingOff, 1, 0, 1),
    DECLICK_FIELD(m_bPostFilterOff, 1, 0, 1),
    DECLICK_FIELD(m_nMaxAlarmLength, 60, 1, 100),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
