// CSimpleDlg: a child dialog built from a template over a parent (a page of a tabbed dialog): not
// centred, owner-drawn buttons. Enter and Esc inside it act on the parent (IDOK and IDCANCEL posted
// to it).
#pragma once

#include "ui/OwnerDialog.h"

class CSimpleDlg : public COwnerDialog {
 public:
  CSimpleDlg(UINT nIDTemplate, CWnd* pParent);
  UINT GetTemplateId() const { return m_nTemplateId; }

 protected:
  void OnOK() override;
  void OnCancel() override;

  UINT m_nTemplateId;
};
