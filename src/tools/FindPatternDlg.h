// CFindPatternDlg (286): the full Find pattern dialog: Get the pattern from the block, the library
// (Add, Rename, Remove), the pattern's preview, the accuracy options and the step arrows.
// CFindPatternBar (11055): the compact form with the two arrows only.
#pragma once

#include "tools/FindPatternDlgBase.h"

class CMiniWave;

class CFindPatternDlg : public CFindPatternDlgBase {
 public:
  explicit CFindPatternDlg(CWaveWnd* pTarget);
  void SetPreviewScale(int nZoom, int nResolution) override;
  void UpdatePattern();
  void FillLibrary();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void KeepSettings() override;

  afx_msg void OnGet();
  afx_msg void OnFindPrevious();
  afx_msg void OnFindNext();
  afx_msg void OnSelChangeLibrary();
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnRename();

  int m_nLength, m_nScale, m_nShape, m_nSelection;
  CString m_strName;
  int m_nPerColumn = 1;

  DECLARE_MESSAGE_MAP()
};

class CFindPatternBar : public CFindPatternDlgBase {
 public:
  explicit CFindPatternBar(CWaveWnd* pTarget);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { Close(IDOK); }
  void OnCancel() override { Close(IDCANCEL); }
  afx_msg void OnFindPrevious() { Step(2); }
  afx_msg void OnFindNext() { Step(1); }
  afx_msg void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()
};

// CPatternNameDlg: the name of a pattern being added (288) or renamed (11056), at most 32 characters.
class CPatternNameDlg : public COwnerDialog {
 public:
  CPatternNameDlg(CWnd* pParent, BOOL bRename);
  CString m_strName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
