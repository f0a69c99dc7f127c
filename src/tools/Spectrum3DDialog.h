// CSpectrum3DDialog: the modeless Spectral View: the spectra (FFT or AR, one channel) of an odd number
// of frames spaced a fixed number of milliseconds apart around the wave window's cursor, as a 3-D
// surface (C3DGraphCtrl), with an overview strip of the analysed stretch, rotation buttons, a cross-
// section, printing, a settings dialog and the hand-over to the Spectrum dialog. A registered modeless
// tool: it follows the active wave window and the cursor feature of the view synchronisation.
#pragma once

#include "shell/OrvaModelessDialog.h"
#include "tools/3DGraphCtrl.h"

class CWaveWnd;
class CMiniWave;

#define IDD_SPECTRAL_VIEW 279

// The view's settings kept for the run.
struct CSpectrumViewState {
  BOOL bFFT = TRUE;  // the method radio: FFT, else AR
  BOOL bAR = FALSE;
  int nFrames = 31;  // 15..61, odd
  int nCurrentFrame = -1;
  int nScaleFactor = 1;  // the strip's gain, 1..32
  int nSpacing = 32;     // ms between frames, 1..1000
  BOOL bNormalize = TRUE;
  int nMarking = 0;
  int nCrossMode = 0;  // 0 none, 1 time, 2 frequency
  int nChannel = 0;    // 0 left, 1 right
  BOOL bReadSettings = TRUE;
};
CSpectrumViewState& SpectrumViewState();

// Frame times around a cursor: first and last in whole ms (64-bit), the spacing shrunk to fit a short
// file; FALSE when even 1 ms does not fit.
BOOL PlaceSpectrumFrames(LONGLONG nCursor, LONGLONG nLength, LONGLONG nRate, int nFrames, int& nSpacing,
                         LONGLONG& nFirstMs, LONGLONG& nLastMs);
// The sample at a time in ms: truncate(t R / 1000 + R / 2000).
LONGLONG SpectrumMsToSample(LONGLONG nMs, LONGLONG nRate);

class CSpectrum3DDialog : public COrvaModelessDialog {
  DECLARE_DYNAMIC(CSpectrum3DDialog)
 public:
  explicit CSpectrum3DDialog(CWaveWnd* pWave);

  // Spectral view: creates the tool on the wave window unless one is open.
  static void Open(CWaveWnd* pWave);
  static CSpectrum3DDialog* FindOpen();

  void SetActiveChild(CChartWnd* pChart) override;
  int GetSyncMask() override { return 0x8001; }
  void OnSync(int nFeature) override;

  BOOL PlaceFrames();
  BOOL ComputeSurface(BOOL bErase);
  void ShowFrameTime(BOOL bRedraw);
  void UpdateOverlapMark();
  void UpdateCaption();

  C3DGraphCtrl& GetGraph() { return m_graph; }
  // The wave window bound, NULL when none or when it has gone or is closing.
  CWaveWnd* GetWave() const;
  LONGLONG GetFirstMs() const { return m_nFirstMs; }
  LONGLONG GetLastMs() const { return m_nLastMs; }
  int GetSpacing() const { return m_nSpacing; }
  int GetCurrentFrame() const { return m_nCurrentFrame; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnSyncMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeferredClose(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStripClick(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTiltUp();
  afx_msg void OnTiltDown();
  afx_msg void OnRotateLeft();
  afx_msg void OnRotateRight();
  afx_msg void OnResetView();
  afx_msg void OnFrameEdit();
  afx_msg void OnCrossSection();
  afx_msg void OnChannel();
  afx_msg void OnMethod();
  afx_msg void OnNormalize();
  afx_msg void OnGoToFrame();
  afx_msg void OnCentre();
  afx_msg void OnPageLeft();
  afx_msg void OnPageRight();
  afx_msg void OnSpectrum();
  afx_msg void OnSettings();
  afx_msg void OnPrint();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnScaleSpin(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnZoomSpin(NMHDR* pNMHDR, LRESULT* pResult);

  void Bind(CChartWnd* pChart);
  CMiniWave* Strip();
  void Rotate(double dElevation, double dAzimuth);
  void ShowFrequency();
  LONGLONG FrameSample(int nFrame, int nSpacing) const;
  void MoveCursorToFrame(int nSpacing);
  void Recentre();

  HWND m_hWave = nullptr;
  CString m_strPath;
  LONGLONG m_nRate = 44100;
  BOOL m_bMono = FALSE;
  LONGLONG m_nFirstSample = 0, m_nLastSample = 0;
  LONGLONG m_nFirstMs = 0, m_nLastMs = 0;
  // Working copies.
  int m_nFFTFrameIndex = 3, m_nARFrameIndex = 1, m_nAROrderIndex = 0, m_nMinDbIndex = 3;
  BOOL m_bWindowing = TRUE;
  int m_nScale = 0;
  int m_nFrames = 31;
  int m_nCurrentFrame = 0;
  int m_nCrossMode = 0;
  int m_nChannel = 0;
  int m_nMethod = 0;  // 0 FFT, 1 AR (the radios)
  BOOL m_bAR = FALSE;
  int m_nSpacing = 32;
  int m_nScaleFactor = 1;
  BOOL m_bNormalize = TRUE;
  int m_nMarking = 0;
  double m_dLevelFactor = 1.0;
  BOOL m_bChannelFollowsView = FALSE;
  BOOL m_bOverlap = FALSE;
  int m_nSkip = 0;
  BOOL m_bSettingFrame = FALSE;
  BOOL m_bClosing = FALSE;
  BOOL m_bBinding = FALSE;          // inside SetActiveChild
  BOOL m_bRebindWaiting = FALSE;    // a rebinding was asked for meanwhile
  BOOL m_bDeleteWhenBound = FALSE;  // the window went while binding or handling a message
  int m_nHandling = 0;              // messages of this window being handled (they may dispatch others)
  C3DGraphCtrl m_graph;

  DECLARE_MESSAGE_MAP()
};
