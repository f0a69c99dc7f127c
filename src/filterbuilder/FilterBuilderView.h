// CFilterBuilderView: the canvas of the Filter Builder dialog: draws the current filter on a grid,
// selects items, toggles bypass boxes, opens property sheets and the items' menus, and in insert mode
// highlights the connector nearest to the mouse and inserts the chosen tool there. While the dialog
// runs a filter, the canvas changes nothing.
// The keyboard does the same: the canvas is a tab stop; the arrows, Home and End move the selection
// (highlighted, with the focus rectangle around it) in reading order, Enter opens the selected step's
// properties, Delete removes it, Space turns its bypass box, Shift+F10 or the menu key opens its
// menu. In insert mode the arrows move the hot connector, Enter inserts there and Esc leaves.
#pragma once

#include "filterbuilder/Filter.h"
#include "platform/afxwin/ScrollView.h"

class CFilterBuilderDoc;
class CFilterBuilderDlg;

enum { IDC_FILTER_CANVAS = 2000, IDC_INSERT_CURSOR = 104 };

class CFilterBuilderView : public CScrollView {
 public:
  CFilterBuilderView() = default;
  CFilterBuilderDoc* GetDoc() const { return reinterpret_cast<CFilterBuilderDoc*>(GetDocument()); }
  CFilter* GetFilter() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;

  void BeginInsert(const CRuntimeClass* pClass);
  int EndInsert();
  void SetHotConnector(int nIndex);
  void EnsureItemVisible(int nIndex, int, BOOL bScroll);
  CPoint GetGridOrigin() const;

  enum { MARGIN_X = 5, MARGIN_Y = 20, CELL_WIDTH = 160, CELL_HEIGHT = 15 };
  CFilterBuilderDlg* m_pDialog = nullptr;
  int m_nScrollWidth = 0;
  int m_nScrollHeight = 0;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  int m_nSelected = -1;
  int m_nHotConnector = -1;
  BOOL m_bInsertMode = FALSE;
  BOOL m_bPropertiesAllowed = TRUE;
  BOOL m_bEditingAllowed = TRUE;
  const CRuntimeClass* m_pPendingTool = nullptr;
  CFilter m_insertFilter;
  BOOL m_bChanged = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnItemDelete();
  afx_msg void OnItemProperties();
  afx_msg LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsBusy() const;
  // A point of the client area to the filter's hit test.
  int HitTestClient(CPoint point);
  void ComputeSizes();
  void RestoreArrow();
  // The items the keys visit in reading order (by row, then column): in insert mode those with a
  // connector, else those drawn with a bitmap.
  enum class KeyItems { drawn, connectors };
  std::vector<int> KeyOrder(KeyItems items) const;
  // The item a key moves to from the current one (-1 for none: Down and Home take the first).
  static int KeyStep(const std::vector<int>& order, int nCurrent, UINT nChar);
  // Scrolls as EnsureItemVisible does, without touching the highlight flags.
  void ScrollItemIntoView(int nIndex);
  // Selects an item as a click does, drawn highlighted and scrolled into view (-1 clears it).
  void SelectByKey(int nIndex);
  void ClearKeyHighlight();
  void DeleteByKey();
  void BypassByKey();
  void PropertiesByKey();
  // The step InsertTool gave the last EndInsert (-1 for none).
  int m_nInserted = -1;
  // The selection is drawn highlighted because the keys chose it.
  BOOL m_bKeyHighlight = FALSE;
};
