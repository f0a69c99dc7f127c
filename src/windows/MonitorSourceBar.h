// CMonitorSourceBar: the "Select source" bar of a wave window that shows related files after a block
// process. Its radios choose what the window shows over the block (the original is only heard), Play
// plays it, and Accept, ReEdit and Reject end the trial. The bar speaks to its window only by posting
// WM_MONITOR_SOURCE with the control's id (110 for Play while Original is chosen).
#pragma once

#include "ui/OwnerDialog.h"

#define WM_MONITOR_SOURCE (WM_USER + 3)
#define IDD_MONITOR_SOURCE 232
#define IDD_MONITOR_SOURCE_COMPACT 233
#define IDC_SOURCE_ORIGINAL 201
#define IDC_SOURCE_BEFORE 202
#define IDC_SOURCE_AFTER_LEFT 203
#define IDC_SOURCE_AFTER_RIGHT 204
#define IDC_SOURCE_PLAY 107
#define IDC_SOURCE_ACCEPT 104
#define IDC_SOURCE_REEDIT 105
#define IDC_SOURCE_REJECT 106
#define MONITOR_PLAY_ORIGINAL 110

class CMonitorSourceBar : public COwnerDialog {
 public:
  // nSelected: 3 (the left or only result) or 4 (the right one); nDisabled: bits 1, 2, 4, 8 for the
  // radios 201 to 204; bCompact: three sources (template 233) instead of four (232).
  CMonitorSourceBar(CWnd* pOwner, int nSelected, int nDisabled, BOOL bCompact);
  // Creates the bar owned by its window, hidden.
  BOOL CreateBar();
  BOOL IsCompact() const { return m_bCompact; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void PostNcDestroy() override { delete this; }
  // Enter and Esc do not end the trial: only its three buttons do.
  void OnOK() override {}
  void OnCancel() override {}
  void Tell(int nCode);

  CWnd* m_pOwner;
  int m_nSelected;
  int m_nDisabled;
  BOOL m_bCompact;
};
