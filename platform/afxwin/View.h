// CView: a child window that shows a document. Created with a CCreateContext whose m_pCurrentDoc is
// set (lpParam of Create), it adds itself to that document; OnInitialUpdate (sent by the creator)
// calls OnUpdate, which repaints. WM_PAINT prepares the DC (OnPrepareDC) and calls OnDraw. A view
// outside a frame (in a dialog) is activated by a click like any child; a view deletes itself when
// its window is destroyed.
#pragma once

#include "platform/afxwin/Dc.h"
#include "platform/afxwin/Wnd.h"

class CDocument;
class CFrameWnd;
class CView;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  void* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// WM_INITIALUPDATE: sent by the creator of a view once its document is filled.
#define WM_INITIALUPDATE 0x0364

class CPrintInfo;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) {}
  virtual void OnDraw(CDC* pDC) = 0;

 protected:
  CView() = default;
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

  CDocument* m_pDocument = nullptr;
  friend class CDocument;

  DECLARE_MESSAGE_MAP()
};
