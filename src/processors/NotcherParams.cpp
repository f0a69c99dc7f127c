/*
 * Compares, describes and fills the DeHum record, and keeps the table of its defaults and limits.
 * The methods that change the record don't consult that table, so values from SetSingleNotch or
 * AdjustForLinearPhase may lie outside its ranges. The block length is stored as given and is
 * fitted to whole frames only when GetBlockBytes is asked.
 */
#include "processors/NotcherParams.h"

#include <algorithm>

BOOL CNotcherParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CNotcherParams*>(pOther);
  return p && p->m_nMultiplicity == m_nMultiplicity && p->m_dFrequency == m_dFrequency &&
         p->m_dBandwidth == m_dBandwidth && p->m_nBlockLength == m_nBlockLength &&
         p->m_nLinearPhase == m_nLinearPhase && p->m_nHarmonicSet == m_nHarmonicSet;
}

void CNotcherParams::AdjustForLinearPhase()
{
  // Each call halves again: 10 percent becomes 5, then 2.5.
  if (m_nLinearPhase) m_dBandwidth /= 2.0;
}

void CNotcherParams::Format(CString* pText) const
{
  CString strPattern, strSuffix;
  if (!strPattern.LoadString(5406))
    strPattern = "Frequency: %d Hz, Multiplicity: %d, \r\nBandwidth: %d %%%s.";
  if (m_nLinearPhase) {
    CString strLinear;
    if (!strLinear.LoadString(5407)) strLinear = "Linear phase";
    strSuffix = ", " + strLinear;
  }
  // Fractions are cut off, not rounded: 59.94 Hz shows as 59.
  pText->Format(strPattern, int(m_dFrequency), m_nMultiplicity, int(m_dBandwidth), LPCSTR(strSuffix));
}

void CNotcherParams::SetSingleNotch(float fFrequency, float fWidth, int nLinearPhase)
{
  m_nMultiplicity = 1;
  m_dFrequency = fFrequency;
  // 10 Hz at 1000 Hz gives 1 percent; frequency 0 gives 0 instead of a division by zero.
  m_dBandwidth = fFrequency != 0.0f ? double(fWidth) / double(fFrequency) * 100.0 : 0.0;
  m_nLinearPhase = nLinearPhase;
}

int CNotcherParams::GetBlockBytes(int nBlockAlign) const
{
  nBlockAlign = std::max(nBlockAlign, 1);
  int nBytes = std::clamp(m_nBlockLength, nBlockAlign, int(MAX_BLOCK_BYTES));
  // 4096 bytes in 6-byte frames give 682 frames, 4092 bytes.
  return std::max(nBlockAlign, nBytes / nBlockAlign * nBlockAlign);
}

const PARAMTABLE& CNotcherParams::Table()
{
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CNotcherParams, m_nMultiplicity, 1, 1, 100),
    PARAM_FIELD(CNotcherParams, m_dFrequency, 60.0, 1.0, 50000.0),
    PARAM_FIELD(CNotcherParams, m_dBandwidth, 10.0, 0.01, 10000.0),
    PARAM_FIELD(CNotcherParams, m_nBlockLength, 4096, 1, 4096),
    PARAM_FIELD(CNotcherParams, m_nLinearPhase, 0, 0, 1),
    PARAM_FIELD(CNotcherParams, m_nHarmonicSet, 0, 0, 2),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
