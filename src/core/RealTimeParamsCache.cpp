/*
 * Keeps one parameter record per process name, found by a linear search and created on the first
 * miss. Callers get the cached pointer itself, so what they change in the record is what the next
 * lookup returns.
 */
#include "core/RealTimeParamsCache.h"

#include "core/SoundProcessor.h"

CRealTimeParamsCache::~CRealTimeParamsCache()
{
  for (INT_PTR i = 0; i < m_entries.GetSize(); i++) {
    CRealTimeParamsEntry* pEntry = m_entries[i];
    // A record not marked owned is left undeleted; its entry goes either way.
    if (pEntry->m_bOwned) delete pEntry->m_pParams;
    delete pEntry;
  }
}

CProcessParams* CRealTimeParamsCache::Lookup(CSoundProcessor* pProcessor)
{
  CString strName;
  pProcessor->GetName(&strName);
  for (INT_PTR i = 0; i < m_entries.GetSize(); i++) {
    if (m_entries[i]->m_strName == strName) return m_entries[i]->m_pParams;
  }
  auto* pEntry = new CRealTimeParamsEntry;
  pEntry->m_pParams = pProcessor->CreateParameters();
  pEntry->m_strName = strName;
  m_entries.Add(pEntry);
  return pEntry->m_pParams;
}

void CRealTimeParamsCache::SetOwned(BOOL bOwned)
{
  for (INT_PTR i = 0; i < m_entries.GetSize(); i++) m_entries[i]->m_bOwned = bOwned;
}

CRealTimeParamsCache& GetRealTimeParamsCache()
{
  static CRealTimeParamsCache s_cache;
  return s_cache;
}
