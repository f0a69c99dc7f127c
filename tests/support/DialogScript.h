// Answers the modal dialogs a command opens while the real message loop runs: each step waits for a
// dialog made from its template id to be shown and enabled (not behind a box of its own), then acts
// on it as a user would (typing into controls, ticking boxes, clicking buttons). The steps run from
// a thread timer, so the command under test is sent as usual and the dialog's own loop drives them.
//
//   CDialogScript script;
//   script.Then(271, [](HWND hDlg) { CDialogScript::SetText(hDlg, 1116, "50%"); CDialogScript::Press(hDlg,
//   IDOK); }); frame->SendMessage(WM_COMMAND, ID_CHART_GO_TO, 0); EXPECT_TRUE(script.Finished());
#pragma once

#include "platform/user/Automation.h"
#include "platform/user/Dialog.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDialogScript {
 public:
  using Action = std::function<void(HWND hDlg)>;

  CDialogScript()
  {
    m_pPrevious = Current();
    Current() = this;
    m_nTimer = ::SetTimer(nullptr, 0, 2, &CDialogScript::Tick);
  }
  ~CDialogScript()
  {
    ::KillTimer(nullptr, m_nTimer);
    Current() = m_pPrevious;
  }
  CDialogScript(const CDialogScript&) = delete;
  CDialogScript& operator=(const CDialogScript&) = delete;

  // Adds a step: when a dialog of the template is up (and, when given, bReady answers TRUE: the
  // program may still be at work inside a handler while the dialog takes input), act on it once.
  CDialogScript& Then(int nTemplateId, Action action, std::function<bool()> ready = nullptr)
  {
    m_steps.push_back({nTemplateId, std::move(action), std::move(ready)});
    return *this;
  }
  // A ready condition for Then that waits on the dialog's own loop until the condition holds, at
  // most nSeconds from its first asking.
  static std::function<bool()> Within(std::function<bool()> condition, int nSeconds = 5)
  {
    auto start = std::make_shared<std::chrono::steady_clock::time_point>();
    auto started = std::make_shared<bool>(false);
    return [=] {
      if (!*started) {
        *started = true;
        *start = std::chrono::steady_clock::now();
      }
      return condition() || std::chrono::steady_clock::now() - *start > std::chrono::seconds(nSeconds);
    };
  }
  size_t Done() const { return m_nDone; }
  BOOL Finished() const { return m_nDone == m_steps.size(); }
  // The template ids of the dialogs acted on, in order.
  const std::vector<int>& Seen() const { return m_seen; }

  // ---- acting on a dialog
  static void SetText(HWND hDlg, int nID, const std::string& text)
  {
    ::SetDlgItemTextA(hDlg, nID, text.c_str());
  }
  static std::string GetText(HWND hDlg, int nID)
  {
    char text[1024] = "";
    ::GetDlgItemTextA(hDlg, nID, text, sizeof text);
    return text;
  }
  // The items a combo box lists, in order.
  static std::vector<std::string> ComboItems(HWND hDlg, int nID)
  {
    std::vector<std::string> items;
    const int n = int(::SendDlgItemMessageA(hDlg, nID, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[512] = "";
      ::SendDlgItemMessageA(hDlg, nID, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      items.emplace_back(text);
    }
    return items;
  }
  static void SetCheck(HWND hDlg, int nID, BOOL bChecked)
  {
    if (BOOL(::IsDlgButtonChecked(hDlg, nID) == BST_CHECKED) != bChecked) Press(hDlg, nID);
  }
  // Clicks the control with the mouse at its middle (nothing happens when it is hidden or disabled,
  // as for a user).
  static void Press(HWND hDlg, int nID)
  {
    HWND hCtl = ::GetDlgItem(hDlg, nID);
    if (!hCtl || !::IsWindowVisible(hCtl)) return;
    POINT pt = OrvaClientCenter(hCtl);
    OrvaClick(pt.x, pt.y);
  }
  // Picks item nIndex of a drop-down list as a user does: a click opens it, Home and Down steps go to
  // the item, Enter takes it.
  static void Pick(HWND hDlg, int nID, int nIndex)
  {
    Press(hDlg, nID);
    OrvaPressKey(VK_HOME);
    for (int i = 0; i < nIndex; ++i) OrvaPressKey(VK_DOWN);
    OrvaPressKey(VK_RETURN);
  }

 private:
  struct Step {
    int nTemplateId;
    Action action;
    std::function<bool()> ready;
  };
  static CDialogScript*& Current()
  {
    static CDialogScript* p = nullptr;
    return p;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
  {
    CDialogScript* s = Current();
    if (!s || s->m_bActing || s->Finished()) return;
    Step& step = s->m_steps[s->m_nDone];
    HWND hDlg = OrvaFindDialog(step.nTemplateId);
    if (!hDlg) return;
    // A dialog inside a file dialog (a hook's child) is enabled with its parent.
    HWND hTop = ::GetAncestor(hDlg, GA_ROOT);
    if (!hTop) hTop = hDlg;
    // As a user, only on the window in front: not while a box or a progress dialog of its own is up.
    if (!::IsWindowEnabled(hTop) || ::GetActiveWindow() != hTop) {
      if (::IsWindowEnabled(hTop))
        s->BringToFront(hTop);
      else
        s->m_bBehind = false;  // a box of its own is up: the two seconds start again after it
      return;
    }
    s->m_bBehind = false;
    if (step.ready && !step.ready()) return;
    s->m_bActing = TRUE;
    ++s->m_nDone;
    s->m_seen.push_back(step.nTemplateId);
    step.action(hDlg);
    s->m_bActing = FALSE;
  }

  // A dialog that takes input but has stayed behind another window for two seconds is clicked on
  // its caption, as a user would; said on the error output, for the window that took its place
  // may show a fault.
  void BringToFront(HWND hTop)
  {
    const auto now = std::chrono::steady_clock::now();
    if (!m_bBehind) {
      m_bBehind = true;
      m_behindSince = now;
      return;
    }
    if (now - m_behindSince < std::chrono::seconds(2)) return;
    std::fprintf(stderr,
                 "dialog script: dialog %d has been behind window %p for 2 s; its caption is clicked\n",
                 OrvaDialogTemplateId(hTop), (void*)::GetActiveWindow());
    RECT rc;
    ::GetWindowRect(hTop, &rc);
    OrvaClick((rc.left + rc.right) / 2, rc.top + 8);
    m_behindSince = now;
  }

  std::vector<Step> m_steps;
  bool m_bBehind = false;
  std::chrono::steady_clock::time_point m_behindSince;
  std::vector<int> m_seen;
  size_t m_nDone = 0;
  BOOL m_bActing = FALSE;
  UINT_PTR m_nTimer = 0;
  CDialogScript* m_pPrevious = nullptr;
};
