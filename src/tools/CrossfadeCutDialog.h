// CCrossfadeCutDialog: the modeless crossfade cut tool of the active wave window: the fade time, Preview
// of the joint and Process, which cuts the block and closes the tool. Full form 11105, compact 11107.
#pragma once

#include "shell/OrvaModelessDialog.h"

class CWaveWnd;

class CCrossfadeCutDialog : public COrvaModelessDialog {
  DECLARE_DYNAMIC(CCrossfadeCutDialog)
 public:
  explicit CCrossfadeCutDialog(CWaveWnd* pWnd);
  ~CCrossfadeCutDialog() override;

  // Command ID_TOOLBOX_CROSSFADE_CUT of a wave window: opens the tool unless one is open.
  static void OnCrossfadeCut(CWaveWnd* pWnd);

  void SetActiveChild(CChartWnd* pChart) override;
  int GetSyncMask() override { return 0x8011; }
  void OnSync(int nFeature) override { UpdateSampleCount(); }

  // Kept for the rest of the run.
  static int s_nFadeTime;
  static BOOL s_bCompact;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL IsCompact() const { return m_nTemplateId == 11107; }
  CWaveWnd* Wave() const;
  int FadeFrames() const;
  void UpdateSampleCount();

  afx_msg void OnChangeFadeTime();
  afx_msg void OnPreview();
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);

  CString m_strLength;
  int m_nFadeTime;

  DECLARE_MESSAGE_MAP()
};
