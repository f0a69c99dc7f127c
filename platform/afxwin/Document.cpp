/*
 * Keeps a document and its views linked in both directions and moves the document's contents to
 * and from files. AddView and RemoveView change the list and the view's back pointer together.
 * Opening and saving run Serialize through an archive and turn its exceptions into FALSE.
 */
#include "platform/afxwin/Document.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afxwin/View.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
  // Views can outlive the document, so their back pointers are cleared.
  for (CView* pView : m_viewList) pView->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView)
{
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
}

// A position is the index of the next view plus one.
POSITION CDocument::GetFirstViewPosition() const
{
  return m_viewList.empty() ? nullptr : (POSITION)(UINT_PTR)1;
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
  size_t i = size_t(UINT_PTR(rPosition));
  if (i == 0 || i > m_viewList.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  // With three views, position 1 returns the first and moves to 2; position 3 returns the last and
  // becomes null, which ends the loop.
  rPosition = i < m_viewList.size() ? (POSITION)(UINT_PTR)(i + 1) : nullptr;
  return m_viewList[i - 1];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
  std::vector<CView*> views = m_viewList;  // a view may leave while it updates
  // Each view is looked up again before the call, because an earlier OnUpdate may have removed it
  // and its pointer may no longer be valid.
  for (CView* pView : views)
    if (pView != pSender && std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
      pView->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
  CFile file;
  if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  // Done only once the file is open, so a failed open leaves the old contents alone.
  DeleteContents();
  try {
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    DeleteContents();
    return FALSE;
  }
  m_strPathName = lpszPathName;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
  CFile file;
  if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) return FALSE;
  try {
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    ar.Close();
    // Closed inside the try, so an error while closing also returns FALSE and leaves the modified
    // flag as it was.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument()
{
  // A copy is needed because RemoveView erases from m_viewList.
  std::vector<CView*> views = m_viewList;
  for (CView* pView : views) RemoveView(pView);
  DeleteContents();
}
