/*
 * Carries out a command handler's requests on a menu item, addressed by position, or on a control
 * window. DoUpdate passes this object to the handlers, which call back into Enable, SetCheck or
 * SetText.
 */
#include "platform/afxwin/CmdUI.h"
#include "platform/afxwin/Wnd.h"
#include "platform/afxwin/Menu.h"

void CCmdUI::Enable(BOOL bOn)
{
  if (m_pMenu && !m_pSubMenu)
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  else if (m_pOther)
    m_pOther->EnableWindow(bOn);
  // Tells DoUpdate that the state was decided, so its default greying does not override it.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
  if (m_pMenu && !m_pSubMenu)
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther)
    m_pOther->SendMessage(0x00F1 /* BM_SETCHECK */, WPARAM(nCheck), 0);
}

void CCmdUI::SetText(LPCSTR lpszText)
{
  if (m_pMenu && !m_pSubMenu) {
    // ModifyMenu replaces the item's flags, so the grey and check state is read first and passed
    // back.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther)
    m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  // Such ids are not routed and count as handled.
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!bResult && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    // Commands with a handler stay enabled; others are greyed.
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return bResult;
}
