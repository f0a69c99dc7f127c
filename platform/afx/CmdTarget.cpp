/*
 * Finds and calls the handler of a command. OnCmdMsg asks FindEntry, which walks the message maps
 * from the object's own class up to its bases and lets FindMessageEntry scan each table; the first
 * match wins, so a derived class's entry hides a base's. The entry's signature then decides how
 * the pointer is cast back and called.
 */
#include "platform/afx/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
const UINT kNotify = 0x004E;  // WM_NOTIFY
}

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0, nullptr}};
  // The null base link ends the walk in FindEntry.
  static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
  return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
  return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMessage,
                                                            UINT nCode, UINT nID)
{
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    UINT nEntryMessage = lpEntry->nMessage;
    if (nEntryMessage == AFX_REGISTERED_MESSAGE) {
      // A variable still at 0 has no message number yet; without the skip its entry would match
      // message 0.
      if (!lpEntry->pnRegisteredMessage || *lpEntry->pnRegisteredMessage == 0) continue;
      nEntryMessage = *lpEntry->pnRegisteredMessage;
    }
    if (nEntryMessage != nMessage) continue;
    // Commands and notifications match their code and id too.
    if (nMessage != WM_COMMAND && nMessage != kNotify) return lpEntry;
    if (lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID) return lpEntry;
  }
  return nullptr;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT nMessage, UINT nCode, UINT nID) const
{
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap;
       pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    if (const AFX_MSGMAP_ENTRY* lpEntry = FindMessageEntry(pMap->lpEntries, nMessage, nCode, nID))
      return lpEntry;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // The cast turns nCode -1 into the unsigned value of CN_UPDATE_COMMAND_UI, so update entries
  // compare equal.
  const AFX_MSGMAP_ENTRY* lpEntry = FindEntry(WM_COMMAND, UINT(nCode), nID);
  if (!lpEntry) return FALSE;
  // A lookup returns before the switch, so it reports an entry whatever its signature.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pmf = lpEntry->pfn;
    return TRUE;
  }
  switch (lpEntry->nSig) {
    case AfxSig_vv:
      (this->*lpEntry->pfn)();
      return TRUE;
    case AfxSig_vw:
      (this->*AfxCastHandler<void (CCmdTarget::*)(UINT)>(lpEntry->pfn))(nID);
      return TRUE;
    case AfxSig_cmdui:
      (this->*AfxCastHandler<void (CCmdTarget::*)(CCmdUI*)>(lpEntry->pfn))(static_cast<CCmdUI*>(pExtra));
      return TRUE;
    default:
      return FALSE;
  }
}
