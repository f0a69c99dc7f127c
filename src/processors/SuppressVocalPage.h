// CSuppressVocalPage (template 11123): the attenuation and the bass and treble limits of the
// lead-vocal suppressor on three scroll bars over value tables, the two retrievals on check
// boxes. Counts are spectrum positions of a 1024-point frame; a retrieval whose table has no
// entry below half the input rate is off and disabled.
#pragma once

#include "processors/ProcessPage.h"

class CScrollBar;

class CSuppressVocalPage : public CProcessPage {
 public:
  enum { IDD = 11123 };
  explicit CSuppressVocalPage(CWnd* pParent);

  // Attenuation = entry / 100; a count = entry x 1024 / input rate, 0 when its retrieval is off.
  BOOL GetParameters(CProcessParams& params) override;
  // Each position at the first entry at or above the record's value.
  BOOL SetParameters(const CProcessParams& params) override;
  void SetFormatInfo(WAVEFORMATEX format) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  static const int kAttenuation[14];
  static const int kBass[14];
  static const int kTreble[11];
  // The entries of a table below half the input rate.
  int UsableEntries(const int* pTable, int nCount) const;

  int m_nAttenuationPos = 13;
  int m_nBassPos = 4;
  int m_nTreblePos = 5;
  int m_nBass = 1;
  int m_nTreble = 1;

 protected:
  void SetRanges();
  void EnableBars();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnRetrievalClick();
  DECLARE_MESSAGE_MAP()
};
