#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Wnd.h"

void CCmdUI::Enable(BOOL bOn)
{
  if (m_pOther)
    m_pOther->EnableWindow(bOn);
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
  if (m_pOther)
    m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, WPARAM(nCheck), 0);
}

void CCmdUI::SetText(LPCSTR lpszText)
{
  if (m_pOther)
    m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
    return TRUE;
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!bResult && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    // Commands with a handler stay enabled; others are greyed.
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return bResult;
}
