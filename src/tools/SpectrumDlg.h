// CSpectrumDlg: the modeless Spectrum tool: FFT and AR power spectra of the bound wave window's left
// and right channel, of one frame at the cursor or averaged over the block, in a CSpectrumGraph. One
// instance at most; it follows the active wave window and, with Auto on, its cursor (through the wave
// window's tool hooks). Full form 11031 (512 points) and compact form 11035 (128 points); minimising
// switches to the compact form, maximising back, keeping the options.
#pragma once

#include <vector>

#include "tools/SpectrumGraph.h"
#include "tools/SpectrumOptions.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

#define IDD_SPECTRUM_FULL 11031
#define IDD_SPECTRUM_COMPACT 11035

class CSpectrumDlg : public COwnerDialog {
 public:
  CSpectrumDlg(CWaveWnd* pWave, BOOL bFull);
  ~CSpectrumDlg() override;

  // The open dialog, or none.
  static CSpectrumDlg* GetOpen() { return s_pOpen; }
  // Toolbox > Spectral analysis > Spectrum: opens the dialog in the kept form unless one is open.
  static void Open(CWaveWnd* pWave);

  // Hooks of the wave windows.
  static void OnCursorMoved(CWaveWnd* pWave, int nPosition);
  static void OnWaveActivated(CWaveWnd* pWave);
  static void OnChannelViewChanged(CWaveWnd* pWave, int nView);

  void AttachWave(CWaveWnd* pWave);
  int SetChannels(BOOL bLeft, BOOL bRight);
  // Computes the curves; the computed flag says whether it produced any.
  void Compute();
  void Close();

  BOOL IsFull() const { return m_nPoints == 512; }
  // The bound wave window, looked up by its handle: none once it has closed.
  CWaveWnd* GetWave() const;
  const CSpectrumPoint* Curve(int nCurve) const { return m_curves[nCurve].data(); }
  int GetPoints() const { return m_nPoints; }
  BOOL IsComputed() const { return m_bComputed; }
  BOOL IsSilent(int nCurve) const { return m_bSilent[nCurve]; }
  float GetWorkingReference(int nChannel) const { return m_fWorkRef[nChannel]; }
  const CSpectrumOptions& GetOptions() const { return m_opt; }
  CSpectrumGraph& GetGraph() { return m_graph; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { Close(); }
  void OnCancel() override { OnUpdate(); }
  void PostNcDestroy() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg LRESULT OnSwitchForm(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpdate();
  afx_msg void On3DView();
  afx_msg void OnFFTFrame();
  afx_msg void OnARFrame();
  afx_msg void OnWindowing();
  afx_msg void OnAROrder();
  afx_msg void OnLinear();
  afx_msg void OnLog();
  afx_msg void OnMinDb();
  afx_msg void OnFFT();
  afx_msg void OnAR();
  void ToggleMethod(int nID, BOOL& bMethod, int nOtherID, BOOL& bOther);
  afx_msg void OnInfo();
  afx_msg void OnNormalize();
  afx_msg void OnAuto();
  afx_msg void OnLeft();
  afx_msg void OnRight();

  void AllocateBuffers();
  void FreeBuffers();
  void KeepOptions();
  void UpdateCaption();
  void ReadBlock();
  void HandGraph();
  void ComputeAndRedraw();
  void Redraw();
  void ApplyReference();
  void SetLowest();

  static CSpectrumDlg* s_pOpen;

  HWND m_hWave = nullptr;
  CString m_strPath;
  BOOL m_bMono = FALSE;
  BOOL m_b16Bit = TRUE;
  int m_nRate = 44100;
  int m_nCursor = 0;
  int m_nBlockStart = -1, m_nBlockEnd = -1;
  CSpectrumOptions m_opt;
  BOOL m_bLeft = TRUE, m_bRight = TRUE;
  BOOL m_bFFTStale = TRUE, m_bARStale = TRUE;
  int m_nFFTLength = 1024, m_nARLength = 256;
  double m_dLowestRatio = 1e-7, m_dLowestDb = -70.0;
  int m_nPoints = 512;
  std::vector<CSpectrumPoint> m_curves[4];
  BOOL m_bSilent[4] = {};
  float m_fWorkRef[2] = {1.0f, 1.0f};
  float m_fMethodRef[2][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}};  // [channel][0 FFT, 1 AR]
  // The FFT and AR check boxes (Update switches a method off for one computation).
  BOOL m_bBoxFFT = TRUE, m_bBoxAR = TRUE;
  BOOL m_bBuffersReady = FALSE;
  BOOL m_bComputed = FALSE;
  BOOL m_bClosing = FALSE;
  POINT m_pos = {0, 0};
  CSpectrumGraph m_graph;

  DECLARE_MESSAGE_MAP()
};
