// CHelpWnd: the program's help window, a top-level window (class "OrvaHelpWnd") that shows one topic
// of the compiled-in help topics as plain text: its title in the caption and on the first line, its
// paragraphs below. One window serves every request; a new topic replaces the shown one.
#pragma once

#include "platform/afxwin/Wnd.h"

struct CHelpTopic;

class CHelpWnd : public CWnd {
 public:
  // Opens (or brings up) the help window on the request of WinHelp's nCmd: HELP_CONTEXT (the topic of
  // context dwData), HELP_INDEX (the contents), HELP_KEY (the first topic with the keyword
  // lpszKeyword), HELP_HELPONHELP (how to use the help); HELP_QUIT closes it. FALSE when no topic
  // answers the request (the window then says so).
  static BOOL Show(UINT nCmd, DWORD_PTR dwData, LPCSTR lpszKeyword = nullptr);
  // The open help window, or NULL.
  static CHelpWnd* Get() { return s_pWnd; }

 protected:
  CHelpWnd() = default;
  BOOL Open();
  void ShowTopic(const CHelpTopic* pTopic, LPCSTR lpszMissing);
  // Puts the topic's text into the text field, its paragraphs broken into lines of the field's width.
  void FillText();
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  HWND m_hText = nullptr;
  CString m_strText;
  static CHelpWnd* s_pWnd;

  DECLARE_MESSAGE_MAP()
};
