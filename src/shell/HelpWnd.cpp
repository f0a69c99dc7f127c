/*
 * Shows help topics in a read-only edit field that fills a single top-level window. Show picks the
 * topic and creates the window if needed, ShowTopic sets the caption and text, and FillText breaks
 * the text into lines and records which link each line belongs to. The edit is subclassed, so
 * clicks and keys pass through TextProc, which uses that record to follow links and the history to
 * go back. The record must match the lines the edit shows, so it is rebuilt together with the
 * text.
 */
#include "shell/HelpWnd.h"

#include "resources/resource.h"
#include "shell/HelpTopics.h"
#include "ui/MessageBoxes.h"
#include "platform/base/Resource.h"
#include "platform/user/Dialog.h"

#include <algorithm>
#include <string>

namespace {

const char kClassName[] = "OrvaHelpWnd";
// The title line and the empty line before the topic's own paragraphs.
const int kHeadParagraphs = 2;
const char kLinkIndent[] = "    ";

}  // namespace

CHelpWnd* CHelpWnd::s_pWnd = nullptr;
WNDPROC CHelpWnd::s_pfnTextProc = nullptr;

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BOOL CHelpWnd::Open()
{
  WNDCLASSA wc{};
  // The class stays registered after the window closes, so a later Open finds it and skips the
  // registration.
  if (!::GetClassInfoA(OrvaGetInstanceHandle(), kClassName, &wc)) {
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = OrvaGetInstanceHandle();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassA(&wc)) return FALSE;
  }
  int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  int w = std::min(cx, 520), h = std::min(cy, 400);
  // The window goes 20 pixels from the top right corner: on a 1024 by 768 screen it is 520 by 400
  // at x 484, y 20. On a screen too small for the margin the position falls back to 0.
  if (!CreateEx(0, kClassName, "ORVA Help", WS_OVERLAPPEDWINDOW, cx - w - 20 > 0 ? cx - w - 20 : 0,
                cy > h + 40 ? 20 : 0, w, h, nullptr, nullptr))
    return FALSE;
  CRect rc;
  GetClientRect(&rc);
  m_hText =
    ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                      rc.Width(), rc.Height(), m_hWnd, (HMENU)1, OrvaGetInstanceHandle(), nullptr);
  if (!m_hText) return FALSE;
  ::SendMessageA(m_hText, WM_SETFONT, (WPARAM)::OrvaDialogFont(), FALSE);
  s_pfnTextProc = (WNDPROC)::SetWindowLongPtrA(m_hText, GWLP_WNDPROC, (LONG_PTR)TextProc);
  return TRUE;
}

BOOL CHelpWnd::Show(UINT nCmd, DWORD_PTR dwData, LPCSTR lpszKeyword)
{
  // Handled before the topics are fetched, so closing does not cause them to be parsed.
  if (nCmd == HELP_QUIT) {
    if (s_pWnd) s_pWnd->DestroyWindow();
    return TRUE;
  }
  const CHelpTopics& topics = CHelpTopics::GetProgramTopics();
  const CHelpTopic* pTopic = nullptr;
  CString strMissing;
  switch (nCmd) {
    case HELP_CONTEXT:
      pTopic = topics.FindContext(DWORD(dwData));
      strMissing.Format("There is no help topic for context %lu.", (unsigned long)dwData);
      break;
    case HELP_INDEX:
      pTopic = topics.FindName("contents");
      break;
    case HELP_HELPONHELP:
      pTopic = topics.FindName("usinghelp");
      break;
    case HELP_KEY:
      pTopic = topics.FindKeyword(lpszKeyword ? lpszKeyword : "");
      strMissing.Format("There is no help topic for \"%s\".", lpszKeyword ? lpszKeyword : "");
      break;
    default:
      return FALSE;
  }
  if (!s_pWnd) {
    s_pWnd = new CHelpWnd;
    if (!s_pWnd->Open()) {
      // DestroyWindow ends in PostNcDestroy, which deletes the object; a delete after it would
      // free it twice.
      if (s_pWnd->m_hWnd)
        s_pWnd->DestroyWindow();
      else
        delete s_pWnd;
      s_pWnd = nullptr;
      return FALSE;
    }
  }
  // A new request starts a new trail, so Backspace does not lead back into topics from an earlier
  // one.
  s_pWnd->m_history.clear();
  s_pWnd->ShowTopic(pTopic, strMissing);
  s_pWnd->ShowWindow(SW_SHOW);
  s_pWnd->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return pTopic != nullptr;
}

void CHelpWnd::ShowTopic(const CHelpTopic* pTopic, LPCSTR lpszMissing)
{
  CString strTitle = pTopic ? pTopic->strTitle : CString("ORVA Help");
  CString strCaption;
  strCaption.Format(LoadProgramString(IDS_HELP_WINDOW_CAPTION), (LPCSTR)strTitle);
  SetWindowText(strCaption);
  // Must be set before FillText, which reads the links from m_pTopic.
  m_pTopic = pTopic;
  // The title and the empty line are the two paragraphs that kHeadParagraphs counts; a change to
  // this layout must change both.
  m_strText = pTopic ? strTitle + "\r\n\r\n" + pTopic->strText : CString(lpszMissing ? lpszMissing : "");
  FillText();
}

void CHelpWnd::FillText()
{
  if (!m_hText) return;
  RECT rc;
  ::GetClientRect(m_hText, &rc);
  // Lines are kept narrower than the field so that the edit does not wrap them again. Extra breaks
  // would shift its line numbers away from m_lineLinks.
  int nWidth = rc.right - rc.left - ::GetSystemMetrics(SM_CXVSCROLL) - 8;
  HDC hDC = ::GetDC(m_hText);
  // A fresh DC carries the default font; the widths are right only with the edit's own font
  // selected.
  HGDIOBJ hOld = ::SelectObject(hDC, (HGDIOBJ)::SendMessageA(m_hText, WM_GETFONT, 0, 0));
  auto fits = [&](const std::string& line) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(hDC, line.c_str(), int(line.size()), &size);
    return size.cx <= nWidth;
  };
  // Each paragraph is broken at blanks (a word longer than a line stays whole); a link's lines are
  // indented.
  std::vector<int> paragraphLinks;
  if (m_pTopic)
    for (size_t i = 0; i < m_pTopic->links.size(); ++i) {
      // A link in the topic's first paragraph (0) is at index 2 of the shown text. The gaps that
      // resize opens are filled with -1, meaning no link.
      size_t nAt = size_t(m_pTopic->links[i].nParagraph + kHeadParagraphs);
      if (paragraphLinks.size() <= nAt) paragraphLinks.resize(nAt + 1, -1);
      paragraphLinks[nAt] = int(i);
    }
  m_lineLinks.clear();
  std::string text(m_strText), out, line;
  size_t at = 0;
  // An empty text still gives one empty line. For "A\r\nB" (4 characters) at goes 0, 3, 6, and 6
  // ends the loop after two paragraphs.
  for (size_t nParagraph = 0; at <= text.size(); ++nParagraph) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(at, end - at);
    at = end + 2;
    int nLink = nParagraph < paragraphLinks.size() ? paragraphLinks[nParagraph] : -1;
    const std::string indent = nLink >= 0 ? kLinkIndent : "";
    line = indent;
    size_t word = 0;
    while (word < paragraph.size()) {
      size_t blank = paragraph.find(' ', word);
      if (blank == std::string::npos) blank = paragraph.size();
      std::string next = paragraph.substr(word, blank - word);
      word = blank + 1;
      // The first word of a line is taken without measuring. Otherwise a word too wide for the
      // field would put out an empty line before itself.
      if (line.size() > indent.size() && !fits(line + " " + next)) {
        out += line + "\r\n";
        // Each line written to out adds one entry here, whether it ends by wrapping or with its
        // paragraph; EM_LINEFROMCHAR's result can then index the list directly.
        m_lineLinks.push_back(nLink);
        line = indent + next;
      } else {
        line += (line.size() > indent.size() ? " " : "") + next;
      }
    }
    out += line;
    m_lineLinks.push_back(nLink);
    if (at <= text.size()) out += "\r\n";
  }
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(m_hText, hDC);
  ::SetWindowTextA(m_hText, out.c_str());
}

BOOL CHelpWnd::FollowLinkAtCaret()
{
  DWORD dwStart = 0, dwEnd = 0;
  ::SendMessageA(m_hText, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
  // A selection means the user was marking text, and without a topic there are no links to follow.
  if (dwStart != dwEnd || !m_pTopic) return FALSE;
  size_t nLine = size_t(::SendMessageA(m_hText, EM_LINEFROMCHAR, dwStart, 0));
  if (nLine >= m_lineLinks.size() || m_lineLinks[nLine] < 0) return FALSE;
  const CHelpTopic* pTarget = CHelpTopics::GetProgramTopics().FindTarget(m_pTopic->links[m_lineLinks[nLine]]);
  if (!pTarget) return FALSE;
  // The topic being left is recorded before ShowTopic replaces m_pTopic. A link without a target
  // has returned already and leaves no entry.
  m_history.push_back({m_pTopic, dwStart});
  ShowTopic(pTarget, nullptr);
  return TRUE;
}

void CHelpWnd::GoBack()
{
  if (m_history.empty()) return;
  // Copied, because pop_back destroys the entry.
  Visit visit = m_history.back();
  m_history.pop_back();
  ShowTopic(visit.pTopic, nullptr);
  ::SendMessageA(m_hText, EM_SETSEL, visit.dwCaret, visit.dwCaret);
  ::SendMessageA(m_hText, EM_SCROLLCARET, 0, 0);
}

LRESULT CALLBACK CHelpWnd::TextProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  CHelpWnd* pWnd = s_pWnd;
  if (!pWnd || pWnd->m_hText != hWnd) return ::CallWindowProcA(s_pfnTextProc, hWnd, nMsg, wParam, lParam);
  if (nMsg == WM_KEYDOWN && wParam == VK_RETURN) {
    pWnd->FollowLinkAtCaret();
    return 0;
  }
  if (nMsg == WM_KEYDOWN && wParam == VK_BACK) {
    pWnd->GoBack();
    return 0;
  }
  // The edit finishes its own handling of the button first, since following a link replaces the
  // text under it.
  LRESULT lResult = ::CallWindowProcA(s_pfnTextProc, hWnd, nMsg, wParam, lParam);
  // A click (not a drag that selects) on a link's line follows it.
  if (nMsg == WM_LBUTTONUP) pWnd->FollowLinkAtCaret();
  return lResult;
}

HBRUSH CHelpWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // The text reads black on white, as in any document.
  pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
  // A system colour brush belongs to the system and must not be deleted.
  return ::GetSysColorBrush(COLOR_WINDOW);
}

void CHelpWnd::OnSize(UINT, int cx, int cy)
{
  // WM_SIZE already arrives while the window is being created, before the edit exists.
  if (!m_hText) return;
  ::MoveWindow(m_hText, 0, 0, cx, cy, TRUE);
  // The line breaks were measured for the old width, so the text is broken anew.
  FillText();
}

void CHelpWnd::OnSetFocus(CWnd*)
{
  // The edit needs the focus for Enter and Backspace to reach TextProc.
  if (m_hText) ::SetFocus(m_hText);
}

void CHelpWnd::PostNcDestroy()
{
  // Clearing the pointer lets the next Show create a new window instead of using the deleted one.
  if (s_pWnd == this) s_pWnd = nullptr;
  delete this;
}
