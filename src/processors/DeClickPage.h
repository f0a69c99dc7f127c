// CDeClickPage (template 11109): the DeClick processor's record as three rows (smoothing,
// post-filtering, outlier detection), each a check box, a level, the value and a fine setting
// over seven points; the maximum length of detection alarms (1..100, the framework's check); and
// the processing mode.
#pragma once

#include "processors/ProcessPage.h"

class CDeClickPage : public CProcessPage {
 public:
  enum { IDD = 11109 };
  enum ERow { ROW_SMOOTHING, ROW_POSTFILTER, ROW_OUTLIER, ROW_COUNT };

  explicit CDeClickPage(CWnd* pParent);

  // FALSE (the record unchanged) when the exchange fails.
  BOOL GetParameters(CProcessParams& params) override;
  BOOL SetParameters(const CProcessParams& params) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  float m_fValue[ROW_COUNT] = {0.05f, 0.2f, 3.5f};
  int m_nCombo[ROW_COUNT] = {-1, -1, -1};
  int m_nScroll[ROW_COUNT] = {0, 0, 0};
  int m_nCheck[ROW_COUNT] = {0, 0, 0};
  int m_nAlarmLength = 0;
  int m_nMode = -1;

 protected:
  // Shows a row from a value (the record's, or -1 for off), snapped to the positions' grid.
  void ShowRowValue(int nRow, float fValue);
  // After a check or level change: the row's value, position and bar from its level.
  void UpdateRow(int nRow);
  // After a move of the bar: the value between the row's points and the level.
  void SyncRow(int nRow, int nPos);
  void ShowBar(int nRow, BOOL bOn);
  int RowOfControl(int nID, int nFirst) const;

  afx_msg void OnCheck(UINT nID);
  afx_msg void OnLevel(UINT nID);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDefault();
  afx_msg void OnAlarmChange();
  DECLARE_MESSAGE_MAP()
};
