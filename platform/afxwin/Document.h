// CDocument: the data that views show. It keeps the list of its views (AddView, RemoveView), tells
// them of changes (UpdateAllViews), and empties itself for a new document (OnNewDocument calls
// DeleteContents). Serialize comes from CObject; OnOpenDocument and OnSaveDocument run it on a file.
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/afx/Position.h"
#include "platform/afx/String.h"

#include <vector>

class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument() = default;
  ~CDocument() override;

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& rPosition) const;
  // Calls OnUpdate of every view but pSender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
  const CString& GetPathName() const { return m_strPathName; }
  void SetPathName(LPCSTR lpszPathName) { m_strPathName = lpszPathName; }

  virtual BOOL OnNewDocument();
  virtual void DeleteContents() {}
  // Reads or writes the whole document with Serialize; FALSE (contents emptied on a failed read) when
  // the file cannot be read or written, or its contents are not the document's.
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  // Tells the views that the document goes; they stay open (they are windows of their parent).
  virtual void OnCloseDocument();

 protected:
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;
  CString m_strPathName;
};
