// CCrossfadeDlg: the modal dialog of Toolbox > Fade > Crossfade: the two inputs (the source and the
// destination wave windows, each from its cursor), the output name, the fade as a time or a number of
// samples, a linear or logarithmic curve, Audition of the joint and Process.
#pragma once

#include "core/WaveHeader.h"
#include "tools/Crossfade.h"
#include "tools/CrossfadeView.h"
#include "ui/DrawHelpers.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

class CCrossfadeDlg : public COwnerDialog {
 public:
  static BOOL s_bLinear;
  static CString s_strOutput;
  explicit CCrossfadeDlg(CWnd* pParent);
  ~CCrossfadeDlg() override;

  enum { TIME_MIN = 0, TIME_MAX = 20000 };

  // Kept for the next opening.
  static BOOL s_bFirstUse;

  int GetSamples() const { return m_nSamples; }
  int GetTime() const { return m_nTime; }
  int GetMaxSamples() const { return m_nMax; }
  // Writes the crossfade: the output file (then opened in a window) or the audition file.
  BOOL Crossfade(BOOL bAudition);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // The checks of OK and Audition: names by identity, then the formats.
  BOOL CheckNames();
  BOOL CheckFormats();
  void UpdateLabels();
  void DiscardAudition();
  void SetField(int nID, int nValue);

  afx_msg void OnUpdateTime();
  afx_msg void OnUpdateSamples();
  enum class LengthField { time, samples };
  void OnUpdateLength(LengthField field);
  afx_msg void OnKillFocusTime();
  afx_msg void OnKillFocusSamples();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnChangeOutput();
  afx_msg void OnAudition();
  afx_msg void OnLinear();
  afx_msg void OnLogarithmic();
  void ChooseCurve(int nButton);

  CCrossfadeView m_view;
  int m_nMax = 0;
  int m_nMin = 0;
  BOOL m_bThisFirstUse = FALSE;
  int m_nTime = 1000, m_nTypedTime = 1000;
  int m_nSamples = 0, m_nTypedSamples = 0;
  int m_nLevel = -96;
  BOOL m_bLinear = TRUE;
  CGraphLabel m_labels[8];
  CWaveWnd* m_pInput1 = nullptr;
  CWaveWnd* m_pInput2 = nullptr;
  CString m_strInput1, m_strInput2, m_strOutput, m_strAudition;
  int m_nCursor1 = 0, m_nCursor2 = 0;
  int m_nRate1 = 0, m_nRate2 = 0;
  BOOL m_bAuditionValid = FALSE;
  // A message box raised from an update handler sends the field's updates again.
  BOOL m_bInUpdate = FALSE;

  DECLARE_MESSAGE_MAP()

 private:
  static int s_nTime;
  static int s_nSamples;
};

// Command ID_TOOLBOX_CROSSFADE: the dialog on the frame's source and destination windows.
void DoCrossfade(CWnd* pFrame);
