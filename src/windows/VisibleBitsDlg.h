// CVisibleBitsDlg: the modal choice of the bits a detection window shows as rows (check boxes 101 to
// 108 for bits 0 to 7). OK with no bit checked keeps the dialog open.
#pragma once

#include "ui/OwnerDialog.h"

#define IDD_VISIBLE_BITS 234

class CVisibleBitsDlg : public COwnerDialog {
 public:
  CVisibleBitsDlg(CWnd* pParent, int* pMask);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  int* m_pMask;
};
