/*
 * Archives a pattern in both directions with the same field order, since the stream carries no
 * field tags; an oversized count is refused before it can overrun m_samples.
 */
#include "tools/FindPatternPattern.h"

#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CFindPatternPattern, CObject, 1)

void CFindPatternPattern::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_nCount << m_strName;
    for (DWORD i = 0; i < m_nCount && i < MAX_SAMPLES; ++i) ar << m_samples[i];
    return;
  }
  ar >> m_nCount;
  if (m_nCount > MAX_SAMPLES) {
    m_nCount = 0;
    AfxThrowArchiveException(CArchiveException::badSchema);
  }
  ar >> m_strName;
  for (DWORD i = 0; i < m_nCount; ++i) ar >> m_samples[i];
}
