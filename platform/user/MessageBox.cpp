/*
 * Answers each message box from the first of three places that applies: the newest live script,
 * the installed presenter, or stderr with the default button. Scripts form a chain through
 * m_pPrevious, guarded by g_scriptLock, and the presenter is swapped atomically.
 */
#include "platform/user/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<OrvaMessageBoxProc> g_pfnPresenter{nullptr};
std::mutex g_scriptLock;
COrvaMessageBoxScript* g_pScript = nullptr;

}  // namespace

int OrvaMessageBoxDefaultButton(UINT uType)
{
  // Boxes with fewer buttons repeat their last one, so MB_YESNO with MB_DEFBUTTON3 (0x204) reads
  // row 4, column 2 and gives IDNO.
  static const int buttons[6][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                    {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
  UINT kind = uType & MB_TYPEMASK;
  if (kind > 5) kind = 0;
  UINT def = (uType & MB_DEFMASK) >> 8;
  return buttons[kind][def > 2 ? 0 : def];
}

int OrvaMessageBoxUnansweredButton(UINT uType)
{
  static const int answers[6] = {IDOK, IDCANCEL, IDABORT, IDCANCEL, IDNO, IDCANCEL};
  UINT kind = uType & MB_TYPEMASK;
  return answers[kind > 5 ? 0 : kind];
}

OrvaMessageBoxProc OrvaSetMessageBoxProc(OrvaMessageBoxProc pfnProc)
{
  return g_pfnPresenter.exchange(pfnProc);
}

COrvaMessageBoxScript::COrvaMessageBoxScript()
{
  std::lock_guard<std::mutex> guard(g_scriptLock);
  m_pPrevious = g_pScript;
  g_pScript = this;
}

COrvaMessageBoxScript::~COrvaMessageBoxScript()
{
  std::lock_guard<std::mutex> guard(g_scriptLock);
  // Scripts must end in the reverse order of their creation, or this would bring back the wrong
  // one.
  g_pScript = m_pPrevious;
}

int COrvaMessageBoxScript::Show(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
  int answer = OrvaMessageBoxDefaultButton(uType);
  if (!m_answers.empty()) {
    answer = m_answers.front();
    m_answers.pop_front();
  }
  m_boxes.push_back(Box{hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType, answer});
  return answer;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
  {
    // The lock is held while a script records the box, but released before a presenter runs, so
    // that one may open further boxes.
    std::lock_guard<std::mutex> guard(g_scriptLock);
    if (g_pScript) return g_pScript->Show(hWnd, lpText, lpCaption, uType);
  }
  if (OrvaMessageBoxProc pfn = g_pfnPresenter.load()) return pfn(hWnd, lpText, lpCaption, uType);
  std::fprintf(stderr, "%s: %s\n", lpCaption ? lpCaption : "Error", lpText ? lpText : "");
  return OrvaMessageBoxDefaultButton(uType);
}
