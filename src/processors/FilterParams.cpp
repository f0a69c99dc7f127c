/*
 * Picks the meaning of the record's 16-byte block by its kind: the getters, the setter and the
 * comparison test m_nKind before they touch a kind-dependent member. The same four bytes are an
 * option in a low-pass and an upper edge in a band-pass, so the kind has to be set before
 * SetOption is called. The table's accessors go through these methods, with the kind listed ahead
 * of the option.
 */
#include "processors/FilterParams.h"

#include "dsp/FilterEngine.h"

#include <cstring>

CFilterParams::CFilterParams() : m_nKind(1)
{
  std::memset(&m_block, 0, sizeof(m_block));
  m_block.single.fCutoff = 1000.0f;
}

BOOL CFilterParams::IsEqual(const CProcessParams* pOther) const
{
  const auto* p = dynamic_cast<const CFilterParams*>(pOther);
  // Null or another record type fails the cast and compares unequal; a record with a kind outside
  // 1..5 is unequal even to itself.
  if (!p || p->m_nKind != m_nKind || !IsValidKind(m_nKind)) return FALSE;
  const FILTERBLOCK& a = m_block;
  const FILTERBLOCK& b = p->m_block;
  if (IsBandKind(m_nKind))
    return a.band.fLower == b.band.fLower && a.band.fUpper == b.band.fUpper &&
           a.band.nOption == b.band.nOption && a.band.nLinearPhase == b.band.nLinearPhase;
  if (m_nKind == 4)
    return a.notch.fFrequency == b.notch.fFrequency && a.notch.nWidth == b.notch.nWidth &&
           a.notch.nLinearPhase == b.notch.nLinearPhase;
  return a.single.fCutoff == b.single.fCutoff && a.single.nOption == b.single.nOption &&
         a.single.nLinearPhase == b.single.nLinearPhase;
}

float CFilterParams::GetFirstFrequency() const
{
  return m_block.single.fCutoff;  // the first field of every kind
}

float CFilterParams::GetSecondFrequency() const
{
  return IsBandKind(m_nKind) ? m_block.band.fUpper : 0.0f;
}

int CFilterParams::GetOption() const
{
  if (IsBandKind(m_nKind)) return m_block.band.nOption;
  if (m_nKind == 4) return m_block.notch.nWidth;
  return m_block.single.nOption;
}

void CFilterParams::SetOption(int nOption)
{
  if (IsBandKind(m_nKind))
    m_block.band.nOption = nOption;
  else if (m_nKind == 4)
    m_block.notch.nWidth = nOption;
  else
    m_block.single.nOption = nOption;
}

BOOL CFilterParams::IsLinearPhase() const
{
  // A notch answers FALSE even when its own nLinearPhase field is set.
  if (!IsValidKind(m_nKind) || m_nKind == 4) return FALSE;
  return (IsBandKind(m_nKind) ? m_block.band.nLinearPhase : m_block.single.nLinearPhase) != 0;
}

void CFilterParams::AdjustForLinearPhase()
{
  if (IsLinearPhase()) m_nPassOrder = CFilterEngine::PassOrder(GetOption(), TRUE);
}

const PARAMTABLE& CFilterParams::Table()
{
  // The frequency setter writes single.fCutoff for every kind, because the lower edge and the
  // notch frequency share its place in the union.
  static const PARAMFIELD s_fields[] = {
    PARAM_FIELD(CFilterParams, m_nKind, 1, 1, 5),
    {"first frequency", 1000.0, 20.0, 100000.0,
     [](const CProcessParams& p) { return double(static_cast<const CFilterParams&>(p).GetFirstFrequency()); },
     [](CProcessParams& p, double v) { static_cast<CFilterParams&>(p).m_block.single.fCutoff = float(v); }},
    {"option", 0.0, 0.0, 9.0,
     [](const CProcessParams& p) { return double(static_cast<const CFilterParams&>(p).GetOption()); },
     [](CProcessParams& p, double v) { static_cast<CFilterParams&>(p).SetOption(int(v)); }},
  };
  static const PARAMTABLE s_table = MakeParamTable(s_fields);
  return s_table;
}
