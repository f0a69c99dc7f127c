/*
 * Completes the control wrappers where one message is not enough. List and combo text is measured,
 * then copied into a CString; the tooltip calls first build a tool record with FillInToolInfo,
 * then send it. OnChildNotify turns owner-draw messages into calls of DrawItem or MeasureItem on
 * the control object, and its result says whether the message was taken.
 */
#include "platform/afxwin/Controls.h"

#include "platform/afxwin/CommonControls.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

void CListBox::GetText(int nIndex, CString& rString) const
{
  int n = GetTextLen(nIndex);
  rString.Empty();
  // A bad index gives a negative length, and the caller then gets an empty string.
  if (n < 0) return;
  GetText(nIndex, rString.GetBuffer(n + 1));
  // Sets the string's length again from the terminating null, for which the extra character above
  // made room.
  rString.ReleaseBuffer();
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
  int n = GetLBTextLen(nIndex);
  rString.Empty();
  // The same order as in CListBox::GetText: clear, check the length, then copy.
  if (n < 0) return;
  GetLBText(nIndex, rString.GetBuffer(n + 1));
  rString.ReleaseBuffer();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
  // The size is zero because the control sizes itself for each tip. As a popup it is owned by the
  // parent window but not clipped to it.
  return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, 0, 0, 0, 0,
                        (pParentWnd ? pParentWnd->m_hWnd : nullptr), nullptr);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
  // Clearing first leaves the rectangle and text empty for callers that do not set them.
  ti = {};
  ti.cbSize = sizeof ti;
  if (nIDTool == 0) {
    // For a whole window the handle itself is the id, marked by TTF_IDISHWND, and the parent
    // receives the notifications.
    ti.hwnd = ::GetParent(pWnd ? pWnd->m_hWnd : nullptr);
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)(pWnd ? pWnd->m_hWnd : nullptr);
  } else {
    // Otherwise the tool is an area inside pWnd, so a rectangle in its client coordinates should
    // be given.
    ti.hwnd = pWnd ? pWnd->m_hWnd : nullptr;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.lpszText = (LPSTR)lpszText;
  return BOOL(SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRectTool) ti.rect = *lpRectTool;
  // The text is a string resource: hinst names the module to load it from, and the id is packed
  // into the pointer.
  ti.hinst = OrvaGetInstanceHandle();
  ti.lpszText = (LPSTR)MAKEINTRESOURCE(nIDText);
  return BOOL(SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // The control finds the tool by the window and id in the record, so no text or rectangle is
  // needed.
  SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
  TOOLINFOA ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Unlike in AddTool, lpRect must not be null.
  ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECTA, 0, (LPARAM)&ti);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  // A button's size is fixed by its window, so there is no measuring message to handle.
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

namespace {

// The owner-draw notifications that a list or combo box handles itself.
template <class TBox>
BOOL NotifyOwnerDrawItem(TBox& box, UINT message, LPARAM lParam)
{
  // A template because the two box classes share no base that declares both methods; the call goes
  // to the box's own DrawItem or MeasureItem.
  if (message == WM_DRAWITEM)
    box.DrawItem((LPDRAWITEMSTRUCT)lParam);
  else if (message == WM_MEASUREITEM)
    box.MeasureItem((LPMEASUREITEMSTRUCT)lParam);
  else
    return FALSE;
  return TRUE;
}

}  // namespace

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  return NotifyOwnerDrawItem(*this, message, lParam);
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  return NotifyOwnerDrawItem(*this, message, lParam);
}
