// CFilterBuilderView: the canvas of the Filter Builder dialog: draws the current filter on a grid,
// selects items, toggles bypass boxes, opens property sheets and the items' menus, and in insert mode
// highlights the connector nearest to the mouse and inserts the chosen tool there. While the dialog
// runs a filter, the canvas changes nothing.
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
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsBusy() const;
  // A point of the client area to the filter's hit test.
  int HitTestClient(CPoint point);
  void ComputeSizes();
  void RestoreArrow();
};
