// CSmartCutDialog: the modeless Smart Cut tool of the active wave window. Four arrows move the block's
// edges to the nearest seamless continuation; Preview plays around the block with the block skipped;
// Process cuts the block with the window's Edit/Cut. Full form 11099, compact form 11103.
#pragma once

#include "shell/OrvaModelessDialog.h"

class CWaveWnd;

class CSmartCutDialog : public COrvaModelessDialog {
  DECLARE_DYNAMIC(CSmartCutDialog)
 public:
  explicit CSmartCutDialog(CWaveWnd* pWnd);
  ~CSmartCutDialog() override;

  // Command ID_TOOLBOX_SMART_CUT of a wave window: opens the tool unless one is open.
  static void OnSmartCut(CWaveWnd* pWnd);

  void SetActiveChild(CChartWnd* pChart) override;
  int GetSyncMask() override { return 0x8011; }
  void OnSync(int nFeature) override { UpdateRangeText(); }

  // Kept for the rest of the run: precision 0..2, channel choice 0 left / 1 right / 2 both, the form.
  static int s_nPrecision;
  static int s_nChannel;
  static BOOL s_bCompact;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void UpdateRangeText();
  BOOL IsCompact() const { return m_nTemplateId == 11103; }
  void KeepSettings();
  // Moves one edge (button 1320..1323).
  void MoveEdge(int nButton);

  afx_msg void OnPreview();
  afx_msg void OnLeftEdgeLeft() { MoveEdge(1320); }
  afx_msg void OnLeftEdgeRight() { MoveEdge(1321); }
  afx_msg void OnRightEdgeLeft() { MoveEdge(1322); }
  afx_msg void OnRightEdgeRight() { MoveEdge(1323); }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);

  CString m_strLength;
  int m_nPrecision;
  int m_nChannel;

  DECLARE_MESSAGE_MAP()
};
