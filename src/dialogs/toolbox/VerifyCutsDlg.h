// CVerifyCutsDlg (143): the cuts Unpack proposes, one at a time: its number and time, Play around
// it, Reject, the folder and prefix of the pieces (prefix-01.wav, prefix-02.wav, ...), and Process.
#pragma once

#include "core/WaveHeader.h"
#include "ui/OwnerDialog.h"

#include <vector>

class CWaveWnd;

enum : UINT { IDD_VERIFY_CUTS = 143 };

class CVerifyCutsDlg : public COwnerDialog {
 public:
  explicit CVerifyCutsDlg(CWaveWnd* pWnd);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // The playing time after one spin step of s.
  static double StepTime(double dTime, int nStep);

  CString m_strSource;
  CString m_strFolder;
  CString m_strPrefix;
  std::vector<DWORD> m_cuts;
  int m_nCurrent = 1;
  double m_dPlayTime;

 protected:
  afx_msg void OnReject();
  afx_msg void OnPlay();
  afx_msg void OnChangePrefix();
  afx_msg void OnDeltaposCut(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangeCutNumber();
  afx_msg void OnDeltaposTime(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnChangeTime();
  DECLARE_MESSAGE_MAP()

  void NextCut();
  void ShowCutPosition();
  void ShowNames();

  CWaveWnd* m_pWnd;
  int m_nRate = 44100;
};

// The program-wide playing time of Verify cuts (3.0 s at start).
double& GetVerifyCutsPlayTime();
// Toolbox > Unpack on a wave window: settings, detection, Verify cuts, the pieces.
void UnpackWaveWindow(CWaveWnd* pWnd);
