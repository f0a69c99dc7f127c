/*
 * Holds the settings of an RPM adjustment as plain members and converts them to and from a 32-byte
 * blob for the history list. Store and Load must use the same offsets. DescribeRpm loads a blob
 * into a temporary record and lets Describe word it.
 */
#include "dialogs/conversions/RpmParams.h"

#include "dialogs/ProcessingChoices.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"

#include <cstring>

namespace {

void PutF64(BYTE* p, double d)
{
  uint64_t u;
  std::memcpy(&u, &d, 8);
  // The low half goes first, which makes the eight bytes little-endian: 1.0 is stored as 0, then
  // 0x3FF00000.
  PutI32(p, int32_t(uint32_t(u)));
  PutI32(p + 4, int32_t(uint32_t(u >> 32)));
}

void DescribeRpm(const BYTE* pBlob, CString& strText)
{
  CRpmParams params;
  params.Load(pBlob);
  strText = params.Describe();
}

const HISTORYKIND kRpmKind = {HISTORY_RPM, 5423, CRpmParams::SIZE, DescribeRpm, nullptr};

}  // namespace

int CRpmParams::GetConvertedRate() const
{
  // The negated test catches NaN as well as 0 and negative speeds.
  if (!(m_dInputRpm > 0)) return m_nNewRate;
  // The default values give 44100 * 78.26 / 33.3 = 103641.6, cut to 103641.
  return int(double(m_nNewRate) * m_dOutputRpm / m_dInputRpm);
}

void CRpmParams::Store(BYTE* p) const
{
  PutI32(p, m_nNewRate);
  PutI32(p + 4, m_nQuality);
  PutI32(p + 8, m_nSourceRate);
  PutI32(p + 12, m_nReserved);
  PutF64(p + 16, m_dInputRpm);
  PutF64(p + 24, m_dOutputRpm);
}

void CRpmParams::Load(const BYTE* p)
{
  m_nNewRate = LeI32(p);
  m_nQuality = LeI32(p + 4);
  m_nSourceRate = LeI32(p + 8);
  m_nReserved = LeI32(p + 12);
  m_dInputRpm = LeF64(p + 16);
  m_dOutputRpm = LeF64(p + 24);
}

BOOL CRpmParams::IsEqual(const CRpmParams& o) const
{
  // m_nReserved is not compared, so records that differ only there are equal.
  return m_nNewRate == o.m_nNewRate && m_nSourceRate == o.m_nSourceRate && m_nQuality == o.m_nQuality &&
         m_dInputRpm == o.m_dInputRpm && m_dOutputRpm == o.m_dOutputRpm;
}

CString CRpmParams::Describe() const
{
  CString strText;
  strText.Format(LoadProgramString(5424), m_dInputRpm, m_dOutputRpm,
                 (LPCSTR)LoadProgramString(m_nQuality == 8 ? 5426 : 5425));
  return strText;
}

CRpmParams& GetRpmDefaults()
{
  return ProcessingChoices().rpm;
}

void RegisterRpmHistoryKind()
{
  RegisterHistoryKind(&kRpmKind);
}
