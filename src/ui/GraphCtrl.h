// CGraphCtrl: a child window showing several CGraphCurve curves over a grid with labelled axes, with
// mouse editing of the current curve by handles (click the curve to add one, drag it to reshape the
// curve between its neighbours, Shift-drag to shift the whole curve, Delete or right-click to remove
// it) or by a brush of adjustable width and ramp. Owners set the public fields, create the window
// (CWnd::Create with the default class, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) and install handlers.
#pragma once

#include <functional>
#include <vector>

#include "platform/afxwin/Wnd.h"
#include "ui/GraphCurve.h"

// What the hover handler gets: the point index and the value under the mouse.
struct CGraphHover {
  int nIndex = 0;
  double dValue = 0.0;
};

// Axis label text: place 0 for the first label, 2 for the last, 1 otherwise.
typedef CString* (*GRAPHLABELFORMATTER)(CString* pOut, double dValue, void* pData, int nPlace);

class CGraphCtrl : public CWnd {
 public:
  enum { dragHover, dragMoveBrush, dragPaint, dragRamp, dragWidth, dragHandle, dragOffset };

  CGraphCtrl() = default;
  ~CGraphCtrl() override;

  int AddCurve();
  // A negative index gives the current curve (NULL when there is none).
  CGraphCurve* GetCurve(int i);
  void SetCurrentCurve(int i);
  void ShowCurve(int i, int nVisible);
  void SetDragMode(int nMode);

  virtual void DrawBackground(CDC* pDC);
  virtual void DrawCurves(CDC* pDC);
  virtual void DrawBrush(CDC* pDC);
  virtual void DrawLabels(CDC* pDC);

  COLORREF m_crBackground = 0xFFFFFF;
  COLORREF m_crFrame = 0;
  std::vector<CGraphCurve> m_curves;
  std::vector<int> m_visible;
  int m_nLeftMargin = 25;
  int m_nBottomMargin = 20;
  int m_nXDivisions = 10;
  RECT m_rcPlot = {0, 0, 0, 0};
  int m_nCurrent = -1;
  int m_nBrushPos = 0;
  int m_nBrushWidth = 9;
  int m_nDragMode = dragHover;
  BOOL m_bBrushEditing = FALSE;
  BOOL m_bHandleEditing = TRUE;
  BOOL m_bOffsetDragAllowed = TRUE;
  void* m_pFormatterData[2] = {nullptr, nullptr};
  GRAPHLABELFORMATTER m_pfnFormatter[2] = {nullptr, nullptr};
  // Handlers of the owner: after every mouse move; during an offset drag; when an offset drag ends.
  std::function<void(CGraphHover*)> m_onHover;
  std::function<void(int)> m_onOffsetDrag;
  std::function<void(int)> m_onOffsetDragEnd;

 protected:
  BOOL HasCurrent() const { return m_nCurrent >= 0 && m_nCurrent < int(m_curves.size()); }
  void Repaint() { Invalidate(FALSE); }
  void SetClassCursor(LPCSTR lpszStandard, UINT nResource = 0);
  void MouseMoveProcessing(UINT nFlags, CPoint point);
  void RemoveHandleAt(CPoint point);
  CString LabelText(int nAxis, double dValue, int nPlace);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 protected:
  COLORREF m_crGrid = 0xC0C0C0;
  COLORREF m_crBrushOutline = RGB(192, 0, 0);
  COLORREF m_crBrushFill = RGB(255, 0, 0);
  COLORREF m_crLabel = 0;
  int m_nTopMargin = 10;
  int m_nRightMargin = 15;
  int m_nYDivisions = 6;
  std::vector<double> m_xFractions;
  std::vector<double> m_yFractions;
  int m_nBrushRamp = 16;
  int m_nBrushHeight = 7;
  RECT m_rcBrushBody = {0, 0, 0, 0};
  RECT m_rcLeftKnob = {0, 0, 0, 0};
  RECT m_rcRightKnob = {0, 0, 0, 0};
  int m_nDraggedHandle = -1;
  BOOL m_bCurveRectsPending = TRUE;
  BOOL m_bShowLabels[2] = {TRUE, TRUE};
  CFont m_labelFont;
  int m_nLabelXShift = 0;
  int m_nLabelYShift = 0;
  CGraphHover m_hover;
};
