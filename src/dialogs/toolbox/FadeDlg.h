// CFadeDlg: Toolbox > Fade in and Fade out of a wave window (templates 11085 and 11086). The fade
// changes the shown file itself, under the window's one-level undo; Audition plays the faded stretch
// (with two seconds after it) from a temporary file. Each direction keeps its settings for the run.
#pragma once

#include "ui/CurveGraphWnd.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;
class CScrollBar;

enum {
  IDD_FADE_IN = 11085,
  IDD_FADE_OUT = 11086,
  IDC_FADE_TIME = 104,
  IDC_FADE_TIME_SPIN = 108,
  IDC_FADE_TIME_SPIN_LARGE = 106,
  IDC_FADE_FRAMES = 1001,
  IDC_FADE_FRAMES_SPIN = 109,
  IDC_FADE_FRAMES_SPIN_LARGE = 110,
  IDC_FADE_LEVEL = 1003,
  IDC_FADE_LEVEL_SPIN = 111,
  IDC_FADE_LINEAR = 1010,
  IDC_FADE_LOG = 1011,
  IDC_FADE_GRAPH = 1009,
  IDC_FADE_AUDITION = 107,
};

enum FadeDirection { fadeIn = 0, fadeOut = 1 };

// The settings of one direction, kept for the run.
struct FadeSettings {
  BOOL bFirstUse = TRUE;
  int nTime = 1000;     // ms
  int nFrames = 22050;  // the fade's length
  int nLevel = -96;     // dB, the initial (in) or final (out) level
  int nShape = 1;       // 1 linear, 0 logarithmic
  short nBits = 16;     // of the file the level was set for
};
FadeSettings& GetFadeSettings(int nDirection);

// The gain of step n of H steps with the level factor J.
float FadeGain(int nDirection, int nShape, int n, int nSteps, float fLevelFactor);
// 0.8912509^-level, multiplied once per dB in single precision.
float FadeLevelFactor(int nLevel);

// The fade curve: the line or the logarithmic points, mirrored for a fade out.
class CFadeGraphWnd : public CCurveGraphWnd {
 public:
  void SetShape(int nDirection, int nShape);
  void DrawCurve() override;

 private:
  int m_nDirection = fadeIn;
  int m_nShape = 1;
};

class CFadeDlg : public COwnerDialog {
 public:
  CFadeDlg(CWaveWnd* pSource, int nDirection);
  ~CFadeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  afx_msg void OnUpdateTime();
  afx_msg void OnUpdateSamples();
  afx_msg void OnUpdateLevel();
  afx_msg void OnKillFocusTime();
  afx_msg void OnKillFocusSamples();
  afx_msg void OnKillFocusLevel();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnShapeLinear();
  afx_msg void OnShapeLog();
  afx_msg void OnAudition();
  DECLARE_MESSAGE_MAP()

  void ComputeCurve();
  // The fade into a temporary file, then (not for the audition) back into the source; FALSE when
  // nothing was changed.
  BOOL ApplyFade(BOOL bAudition);
  void DeleteAuditionFile();
  void UpdateTimeLabels();
  int ReadItem(int nID);
  void WriteItem(int nID, int nValue);
  void Changed();

  CWaveWnd* m_pSource;
  int m_nDirection;
  int m_nRate = 22050;
  int m_nBits = 16;
  BOOL m_bMono = TRUE;
  int m_nTime = 1000;
  int m_nFrames = 22050;
  int m_nLevel = -96;
  int m_nShape = 1;
  int m_nMaxFrames = 0;
  int m_nMinLevel = -96;
  BOOL m_bConsumedFirstUse = FALSE;
  BOOL m_bUpdating = FALSE;
  CFadeGraphWnd m_graph;
  CGraphLabel m_labels[8];
  CCurveGraphData m_data;
  CCurvePointF m_line[2];
  POINT m_lineScreen[2];
  CCurvePointF m_log[50];
  POINT m_logScreen[50];
  CString m_strAudition;
  int m_nAuditionFrames = 0;
};

// Toolbox > Fade > Fade in / Fade out on the wave window.
void RunFadeDialog(CWaveWnd* pSource, int nDirection);
