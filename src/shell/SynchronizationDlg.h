// CSynchronizationDlg: Window > Synchronization (template 239): None, Full or Custom with the
// features to copy between the charts, working on the frame's flag word.
#pragma once

#include "ui/OwnerDialog.h"

// The flag word's rows: the feature bit, its toggle command and its control in the dialog. Rows 0
// to 7 are the features (cursor, resolution, multiplier, offset, block, markers, channel view, info
// bar), row 8 None and row 9 Full.
struct CSyncRow {
  WORD wBit;
  UINT nCommand;
  int nControl;
};
enum { SYNC_FEATURE_ROWS = 8, SYNC_ROWS = 10, SYNC_NONE = 0x4000, SYNC_FULL = 0x8000 };
extern const CSyncRow g_syncRows[SYNC_ROWS];

enum : UINT { IDD_SYNCHRONIZATION = 239, IDC_SYNC_NONE = 101, IDC_SYNC_FULL = 102, IDC_SYNC_CUSTOM = 103 };

class CSynchronizationDlg : public COwnerDialog {
 public:
  CSynchronizationDlg(WORD wFlags, CWnd* pParent);
  // After IDOK: the rebuilt flag word.
  WORD m_wFlags;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNoneOrFull();
  afx_msg void OnCustom();
  void EnableFeatures(BOOL bEnable);

  DECLARE_MESSAGE_MAP()
};
