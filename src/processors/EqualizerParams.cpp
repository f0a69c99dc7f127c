/*
 * Compares equalizer records, halves them for linear phase, copies them into the engine's settings
 * and supplies the table of limits for the fields. Comparing and halving look at the bands in use,
 * while GetSettings hands over all ten with the count. The table is built once, on the first call.
 */
#include "processors/EqualizerParams.h"

#include <algorithm>

BOOL CEqualizerParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CEqualizerParams*>(pOther);
  if (!p || p->m_nBandCount != m_nBandCount) return FALSE;
  int nBands = std::clamp<int>(m_nBandCount, 0, 10);
  for (int i = 0; i < nBands; ++i)
    if (m_nBand[i] != p->m_nBand[i]) return FALSE;
  return m_nLinearPhase == p->m_nLinearPhase && m_nGain == p->m_nGain;
}

void CEqualizerParams::AdjustForLinearPhase()
{
  if (!m_nLinearPhase) return;
  // Division drops the remainder, so 5 becomes 2 and -5 becomes -2. The flag stays set, so a
  // second call would halve again.
  m_nGain = SHORT(m_nGain / 2);
  int nBands = std::clamp<int>(m_nBandCount, 0, 10);
  for (int i = 0; i < nBands; ++i) m_nBand[i] = SHORT(m_nBand[i] / 2);
}

EQUALIZERSETTINGS CEqualizerParams::GetSettings() const
{
  EQUALIZERSETTINGS s;
  s.nBandCount = m_nBandCount;
  std::copy(m_nBand, m_nBand + 10, s.nBand);
  s.nLinearPhase = m_nLinearPhase;
  s.nGain = m_nGain;
  return s;
}

#define EQ_BAND(i) PARAM_FIELD(CEqualizerParams, m_nBand[i], 0, -15, 15)

const PARAMTABLE& CEqualizerParams::Table()
{
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CEqualizerParams, m_nBandCount, 10, 8, 10),
    EQ_BAND(0),
    EQ_BAND(1),
    EQ_BAND(2),
    EQ_BAND(3),
    EQ_BAND(4),
    EQ_BAND(5),
    EQ_BAND(6),
    EQ_BAND(7),
    EQ_BAND(8),
    EQ_BAND(9),
    PARAM_FIELD(CEqualizerParams, m_nLinearPhase, 0, 0, 1),
    PARAM_FIELD(CEqualizerParams, m_nGain, 0, -15, 15),
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
