// CHelpWnd: the program's help window, a top-level window (class "OrvaHelpWnd") that shows one topic
// of the compiled-in help topics as plain text: its title in the caption and on the first line, its
// paragraphs below. One window serves every request; a new topic replaces the shown one. A link
// paragraph (indented) opens its topic on a click or on Enter; Backspace goes back to the topic the
// link was followed from, the caret back on the link.
#pragma once

#include "platform/afxwin/Wnd.h"

#include <vector>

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
  // Puts the topic's text into the text field, its paragraphs broken into lines of the field's width,
  // and notes the link of each line.
  void FillText();
  // Follows the link of the line that holds the caret (FALSE when it holds none).
  BOOL FollowLinkAtCaret();
  void GoBack();
  static LRESULT CALLBACK TextProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
  void PostNcDestroy() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  HWND m_hText = nullptr;
  CString m_strText;
  const CHelpTopic* m_pTopic = nullptr;
  struct Visit {
    const CHelpTopic* pTopic;
    DWORD dwCaret;
  };
  std::vector<Visit> m_history;  // the topics links were followed from, with the caret on the link
  std::vector<int> m_lineLinks;  // per shown line: the index of its link, or -1
  static WNDPROC s_pfnTextProc;  // the edit's own procedure
  static CHelpWnd* s_pWnd;

  DECLARE_MESSAGE_MAP()
};
