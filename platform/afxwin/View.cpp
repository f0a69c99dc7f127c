/*
 * Connects a window to a document and turns window messages into virtual calls. OnCreate joins the
 * document given in the creation parameters, OnPaint prepares the DC before drawing, and the
 * destructor leaves the document again.
 */
#include "platform/afxwin/View.h"
#include "platform/afxwin/Document.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView()
{
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                       (HBRUSH)::GetStockObject(WHITE_BRUSH));
  return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  // A failed base creation returns before the view is added to a document.
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Read as a CCreateContext unchecked, so a creator must pass that or null.
  auto* pContext = lpCreateStruct ? (CCreateContext*)lpCreateStruct->lpCreateParams : nullptr;
  if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnInitialUpdate()
{
  OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
  Invalidate(TRUE);
}

void CView::OnPaint()
{
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd*, UINT, UINT)
{
  // No frame to tell: the click activates the view and takes the focus.
  if (::GetFocus() != m_hWnd) SetFocus();
  return MA_ACTIVATE;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
  OnInitialUpdate();
  return 0;
}

void CView::PostNcDestroy()
{
  // Views must be allocated with new, and nothing may touch one after this.
  delete this;
}
