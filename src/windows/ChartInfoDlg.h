// CChartInfoDlg: the info bar in the top right corner of a chart: cursor time, file length, the
// value at the cursor and the block ends, each a labelled field by control id.
//
// FIXME: a plain child window that paints its fields; it becomes the modeless child dialog on
// templates 11001/11002/11003 once the dialog classes are there.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"

#include <map>

#define IDD_INFOBAR_MONO 11001
#define IDD_INFOBAR_BINARY 11002
#define IDD_INFOBAR_STEREO 11003

class CChartInfoDlg : public CWnd {
 public:
  explicit CChartInfoDlg(UINT nTemplate);

  BOOL Create(CWnd* pParent);
  UINT GetTemplate() const { return m_nTemplate; }
  void SetField(int nID, LPCSTR lpszText);
  CString GetField(int nID) const;
  // The size of the bar with the block row (frame 1070) or without it (frame 1069).
  CSize GetFrameSize(BOOL bWithBlock) const;

 protected:
  afx_msg void OnPaint();
  void PostNcDestroy() override { delete this; }

  struct Row {
    LPCSTR lpszLabel;
    int nID;
  };
  int RowCount() const;
  const Row* Rows() const;

  UINT m_nTemplate;
  std::map<int, CString> m_fields;
  DECLARE_MESSAGE_MAP()
};
