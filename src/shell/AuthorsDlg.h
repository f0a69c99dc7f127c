// CAuthorsDlg: Help > About authors (template 2999) and the small boxes it leads to: the picture box
// of the makers' home town (241) with its text box (130), and the programmers' credits (240, on
// command 101) with a programmer's picture (219). Each box only shows its template and opens the next.
#pragma once

#include "ui/OwnerDialog.h"

#include <map>

// A box that shows its template; the buttons of its map each open another such box.
class CAboutBoxDlg : public COwnerDialog {
 public:
  CAboutBoxDlg(UINT nIDTemplate, CWnd* pParent, BOOL bOwnerButtons, std::map<UINT, UINT> next = {});

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  std::map<UINT, UINT> m_next;  // button id -> template of the box it opens
};

class CAuthorsDlg : public CAboutBoxDlg {
 public:
  explicit CAuthorsDlg(CWnd* pParent);
  BOOL OnInitDialog() override;
};
