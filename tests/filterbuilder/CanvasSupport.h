// The Filter Builder's canvas as tests reach it from a dialog's window: the view, the filter it
// shows, its steps and the screen point of a canvas point.
#pragma once

#include "filterbuilder/Filter.h"
#include "filterbuilder/FilterBuilderView.h"
#include "platform/afxwin/PropertySheet.h"
#include "platform/user/Automation.h"
#include "platform/user/CommCtrl.h"

namespace canvas_test {

inline CFilterBuilderView* Canvas(HWND hDlg)
{
  return dynamic_cast<CFilterBuilderView*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_FILTER_CANVAS)));
}

inline CFilter* Current(HWND hDlg)
{
  CFilterBuilderView* pView = Canvas(hDlg);
  return pView ? pView->GetFilter() : nullptr;
}

// The screen point of a point of the canvas (an item's centre or connector, scrolled).
inline POINT ScreenPoint(HWND hDlg, const CPoint& canvas)
{
  CFilterBuilderView* pView = Canvas(hDlg);
  const CPoint scroll = pView->GetScrollPosition();
  POINT pt = {canvas.x - scroll.x, canvas.y - scroll.y};
  ::ClientToScreen(pView->m_hWnd, &pt);
  return pt;
}

// The number of processing steps of the filter shown.
inline int Steps(HWND hDlg)
{
  CFilter* pFilter = Current(hDlg);
  int n = 0;
  for (int i = 0; pFilter && i < pFilter->GetCount(); ++i) n += pFilter->GetItem(i)->IsProcessor();
  return n;
}

// Points at the connector of the File item before End and clicks there (in insert mode: the step
// goes in before End).
inline void ClickLastConnector(HWND hDlg)
{
  CFilter* pFilter = Current(hDlg);
  const POINT pt =
    ScreenPoint(hDlg, pFilter->GetItem(pFilter->GetPrev(pFilter->m_nTail))->GetConnectorPoint());
  OrvaInjectMouseMove(pt.x, pt.y + 1);
  OrvaClick(pt.x, pt.y);
}

// A click on a tab of the Properties sheet that holds a step's page.
inline void ClickSheetTab(HWND hPage, int nTab)
{
  HWND hTab = ::GetDlgItem(::GetAncestor(hPage, GA_ROOT), AFX_IDC_TAB_CONTROL);
  RECT rc = {};
  ::SendMessageA(hTab, TCM_GETITEMRECT, WPARAM(nTab), LPARAM(&rc));
  POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ::ClientToScreen(hTab, &pt);
  OrvaClick(pt.x, pt.y);
}

}  // namespace canvas_test
