// CChartInfoDlg: the info bar in the top right corner of a chart: cursor time, file length, the
// value at the cursor and the block ends, each a static text by control id. A modeless child dialog
// on one of the templates IDD_INFOBAR_MONO, _STEREO or _BINARY, which the user can drag within the
// chart. The texts are kept while the bar has no window and shown when it gets one.
#pragma once

#include "platform/afx/String.h"
#include "resources/resource.h"
#include "ui/OwnerDialog.h"

#include <map>

class CChartInfoDlg : public COwnerDialog {
 public:
  explicit CChartInfoDlg(UINT nTemplate);

  BOOL Create(CWnd* pParent);
  UINT GetTemplate() const { return m_nTemplate; }
  void SetField(int nID, LPCSTR lpszText);
  CString GetField(int nID) const;
  // The size of the bar with the block row (frame 1070, one pixel higher) or without it (frame
  // 1069).
  CSize GetFrameSize(BOOL bWithBlock);

  BOOL OnInitDialog() override;

 protected:
  void PostNcDestroy() override { delete this; }
  // A modeless bar has nothing to end.
  void OnOK() override {}
  void OnCancel() override {}

  UINT m_nTemplate;
  std::map<int, CString> m_fields;
};
