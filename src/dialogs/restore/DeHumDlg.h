// CDeHumDlg: the DeHum dialog. The run form (template 367) sets the comb of notches (base frequency,
// bandwidth, multiplicity, harmonics, linear phase), the range and the result file and ends with
// Process; the test-run form (11102) shows the source's spectrum around the cursor with the comb over
// it, filters four seconds around the cursor on Apply and shows the result's spectrum beside it, and
// fits the comb to the hum peaks. The comb comes from and goes back to the DeHum defaults; the test
// form's view settings last until the program ends.
#pragma once

#include <vector>

#include "dialogs/previews/AuditionDlg.h"
#include "dialogs/restore/HumCurveCtrl.h"
#include "processors/NotcherParams.h"
#include "ui/InfoPopupWnd.h"

class CWaveView;

enum {
  IDD_DEHUM = 367,
  IDD_DEHUM_TEST = 11102,
  IDC_DEHUM_LEFT = 1347,
  IDC_DEHUM_RIGHT = 1348,
  IDC_DEHUM_SOURCE = 1349,
  IDC_DEHUM_PLOT = 1350,
  IDC_DEHUM_FFT = 1351,
  IDC_DEHUM_AR = 1352,
  IDC_DEHUM_MIN_LEVEL = 1353,
  IDC_DEHUM_MAX_FREQUENCY = 1354,
  IDC_DEHUM_MAX_FREQUENCY_SPIN = 1355,
  IDC_DEHUM_FREQUENCY = 1356,
  IDC_DEHUM_BOTH_CHANNELS = 1357,
  IDC_DEHUM_LINEAR = 1358,
  IDC_DEHUM_ODD = 1359,
  IDC_DEHUM_FREQUENCY_SPIN = 1360,
  IDC_DEHUM_BANDWIDTH = 1361,
  IDC_DEHUM_BANDWIDTH_SPIN = 1362,
  IDC_DEHUM_MULTIPLICITY = 1363,
  IDC_DEHUM_MULTIPLICITY_SPIN = 1364,
  IDC_DEHUM_EVEN = 1365,
  IDC_DEHUM_ALL = 1366,
  IDC_DEHUM_RESULT = 1367,
  IDC_DEHUM_FIT = 1368,
  IDC_DEHUM_BOTH = 1369,
  IDC_DEHUM_APPLY = 1370,
  IDC_DEHUM_RANGE_ALL = 1398,
  IDC_DEHUM_RANGE_WINDOW = 1399,
  IDC_DEHUM_RANGE_BLOCK = 1400,
  IDC_DEHUM_TO_RUN = 1415,
  IDC_DEHUM_TEST = 3
};

// Fit: the candidate v from 0.9 to 1.1 x dFrequency (whole hertz, steps of 1) whose harmonics of the
// set (at most nMultiplicity of them, below nMaxFrequency) have the highest mean value on the curve of
// nPoints values from 0 Hz to nMaxFrequency; an earlier candidate wins a tie. dFrequency when no
// candidate has a harmonic below the maximum.
double FitHumFrequency(const double* pValues, int nPoints, int nMaxFrequency, double dFrequency,
                       int nHarmonicSet, int nMultiplicity);

class CDeHumDlg : public CAuditionDlg<CNotcherParams> {
 public:
  enum { POINTS = 512, CURVES = 8 };

  CDeHumDlg(BOOL bTestForm, CWaveWnd* pSource);
  ~CDeHumDlg() override;

  void ReadControls(CNotcherParams& params) override;
  // On line the notches start as a live stream does: it cannot read seconds ahead, and its source
  // and result switch while it plays.
  void SetProcessorFactory() override;

  // The run form's choices.
  int m_nRange = 0;  // 0 all, 1 window, 2 block
  // The comb.
  double m_dFrequency;
  double m_dBandwidth;
  int m_nMultiplicity;
  BOOL m_bLinearPhase;
  int m_nHarmonics;
  // The test form's view (program-wide).
  int m_nSpectrumType;
  int m_nMaxFrequency;
  int m_nShow;
  int m_nMinLevelIndex;
  int m_nChannels;

  BOOL IsTestForm() const { return m_bTestForm; }
  BOOL IsResultComputed() const { return m_bResultComputed; }
  CHumCurveCtrl& GetPlot() { return m_plot; }
  // The box inside the plot with the frequency and level under the mouse.
  const CInfoPopupWnd& GetReadout() const { return m_readout; }
  // The source's spectrum around the cursor into curves 0 to 3; FALSE after "Cannot calculate spectrum.".
  BOOL ComputeSourceSpectrum();
  // Four seconds around the cursor through the committed comb, its spectrum into curves 4 to 7.
  BOOL ApplyFilter();
  void UpdatePlot();
  void Fit();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTest();
  afx_msg void OnDeHum();
  afx_msg void OnApply();
  afx_msg void OnFit() { Fit(); }
  afx_msg void OnOptionChanged();
  afx_msg void OnHarmonics();
  afx_msg void OnChangeFrequency();
  afx_msg void OnChangeMultiplicity();
  afx_msg void OnChangeBandwidth() { MarkChanged(TRUE); }
  afx_msg void OnChangeMaxFrequency();
  afx_msg void OnPlotDrag();
  afx_msg void OnDeltaPos(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  void MarkChanged(BOOL bChanged);
  // The spectra of a view at its cursor into the four arrays of pBuffer; FALSE on failure.
  BOOL Spectrum(CWaveView& view, LONG nCentre, std::vector<double>& buffer);
  // The curves of a spectrum buffer: FFT left, right and AR left, right into the curves from nFirst.
  void FillCurves(const std::vector<double>& buffer, int nFirstCurve, BOOL bResult);
  int HalfRate() const;
  // The readout shows the frequency of curve point nIndex and the level dValue.
  void ShowReadout(int nIndex, double dValue);

  BOOL m_bTestForm;
  CHumCurveCtrl m_plot;
  CInfoPopupWnd m_readout;
  std::vector<double> m_source, m_result;
  BOOL m_bChanged = FALSE;
  BOOL m_bResultComputed = FALSE;
  BOOL m_bUpdating = FALSE;
  BOOL m_bPlotDisabled;
};

// Restore > DeHum and Restore > Test > DeHum on the window: the dialog, then the run (kind 22).
void OnRestoreDeHum(CWaveWnd* pWnd, LPCSTR lpszDestination);
void OnTestDeHum(CWaveWnd* pWnd);
