// CFindBitsDlg: the Find bits bar, one for the whole program: the number of flagged samples in a row
// to look for (an edit with a spin) and two arrows that search the target detection window backwards
// and forwards. The bar follows the activated detection window and is detached while none is open.
#pragma once

#include "ui/OwnerDialog.h"

class CBinaryWnd;

#define IDD_FIND_BITS 235
#define IDC_FIND_PREVIOUS 101
#define IDC_FIND_NEXT 102
#define IDC_FIND_COUNT 104
#define IDC_FIND_SPIN 106
#define IDC_FIND_CLOSE 107

class CFindBitsDlg : public COwnerDialog {
 public:
  // Opens the bar for a window; when one is open already the user is told so.
  static void OpenFor(CBinaryWnd* pTarget);
  static CFindBitsDlg* GetOpenBar() { return s_pBar; }
  // The activated detection window becomes the open bar's target.
  static void SetTargetOfOpenBar(CBinaryWnd* pTarget);
  // A closing window: the bar lets it go when it is its target.
  static void ForgetTarget(CBinaryWnd* pWnd);
  // No detection window is left: the bar has no target.
  static void Detach();
  // The program ends: the bar goes.
  static void DestroyBar();

  // The run length the searches look for (program-wide).
  static int s_nBitsToFind;

  void SetTarget(CBinaryWnd* pTarget);
  CBinaryWnd* GetTarget() const { return m_pTarget; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  CFindBitsDlg() = default;
  ~CFindBitsDlg() override;
  void PostNcDestroy() override { delete this; }
  void OnOK() override {}
  void OnCancel() override { Close(); }
  // Reads the edit: a value above 0 becomes the number to find; the edit then shows the number.
  void ReadCount();
  void Find(BOOL bForward);
  void Close();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  CBinaryWnd* m_pTarget = nullptr;
  static CFindBitsDlg* s_pBar;

  DECLARE_MESSAGE_MAP()
};
