// CSplitStereoDlg: the names of the two mono files a stereo file is split into (template 11013). The
// caller's left and right names are edited in place; OK only when both differ from the input and from
// each other.
#pragma once

#include <initializer_list>

#include "ui/OwnerDialog.h"

enum {
  IDD_SPLIT_STEREO = 11013,
  IDC_SPLIT_INPUT = 1035,
  IDC_SPLIT_LEFT = 1037,
  IDC_SPLIT_LEFT_CHANGE = 1036,
  IDC_SPLIT_RIGHT = 1055,
  IDC_SPLIT_RIGHT_CHANGE = 1056,
};

class CSplitStereoDlg : public COwnerDialog {
 public:
  CSplitStereoDlg(CWnd* pParent, LPCSTR lpszInput, CString& strLeft, CString& strRight);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnBrowseLeft();
  afx_msg void OnBrowseRight();
  // The Save dialog until the frame's checks accept the name, or Cancel (the old name is kept).
  void BrowseName(CString& strName, int nItem, UINT nTitleId, UINT nFormatId);
  DECLARE_MESSAGE_MAP()

  CString m_strInput;
  CString& m_strLeft;
  CString& m_strRight;
};

// The item shows the format (one %s) with the path's file name and extension.
void SetItemNameText(CWnd* pDialog, int nItem, UINT nFormatId, LPCSTR lpszPath);

struct NAMEPAIR {
  const CString& strA;
  const CString& strB;
  UINT nMessageId;
};
// FALSE with the pair's message for the first pair whose two names are one file; TRUE when none is.
BOOL CheckDistinctNames(std::initializer_list<NAMEPAIR> pairs);
