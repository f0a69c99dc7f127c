// CSmartMuteDlg: the modeless Smart Mute tool of the active wave window. The arrows move the block's
// edges to zero crossings; Preview plays a second on each side with the mute applied on the fly;
// Process writes the mute with an undo record. Full form 351, compact form 11103.
#pragma once

#include "shell/OrvaModelessDialog.h"
#include "tools/SmartMute.h"

class CWaveWnd;

class CSmartMuteDlg : public COrvaModelessDialog {
  DECLARE_DYNAMIC(CSmartMuteDlg)
 public:
  explicit CSmartMuteDlg(CWaveWnd* pWnd);
  ~CSmartMuteDlg() override;

  // Command ID_TOOLBOX_SMART_MUTE of a wave window: opens the tool unless one is open.
  static void OnSmartMute(CWaveWnd* pWnd);

  void SetActiveChild(CChartWnd* pChart) override;
  int GetSyncMask() override { return 0x8011; }
  void OnSync(int nFeature) override;
  BOOL IsPreviewing() const { return m_bPlaying; }

  // Kept for the rest of the run.
  static int s_nFadeTime;
  static int s_nChannel;
  static BOOL s_bCompact;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL IsCompact() const { return m_nTemplateId == 11103; }
  void UpdateRangeText();
  void UpdateSampleCount();
  BOOL ReadParams();
  void MoveEdge(int nButton);

  afx_msg void OnPreview();
  afx_msg void OnChangeFadeTime();
  afx_msg void OnLeftEdgeLeft() { MoveEdge(1320); }
  afx_msg void OnLeftEdgeRight() { MoveEdge(1321); }
  afx_msg void OnRightEdgeLeft() { MoveEdge(1322); }
  afx_msg void OnRightEdgeRight() { MoveEdge(1323); }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);

  CString m_strLength;
  int m_nFadeTime;
  int m_nChannel;
  CSmartMuteParams m_params;
  CWaveWnd* m_pWave = nullptr;
  BOOL m_bPlaying = FALSE;
  // Asked to close while the preview plays: the tool goes once the playback has returned.
  BOOL m_bCloseAfterPreview = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  static CSmartMuteParams s_params;
};
