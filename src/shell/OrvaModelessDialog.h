// COrvaModelessDialog: the base of the tools that stay open beside the charts and always work on the
// active chart. A tool is registered with the main frame from construction to destruction, follows
// the active chart through WM_ACTIVE_CHILD_CHANGED (a burst of activations rebinds it once, to the
// last chart) and hears of the view changes its synchronisation mask asks for. The chart is kept by
// its window handle: a chart that has gone or is closing is no chart, and the tool never binds it.
//
// UI thread only. Lifecycle: the subclass creates the window (modeless COwnerDialog::Create); OK and
// Cancel destroy it; the destruction of the window deletes the object (allocate tools with new),
// and the destructor unregisters the tool before COwnerDialog's destructor runs.
#pragma once

#include "ui/OwnerDialog.h"

class CChartWnd;
class CWaveWnd;

class COrvaModelessDialog : public COwnerDialog {
  DECLARE_DYNAMIC(COrvaModelessDialog)
 public:
  COrvaModelessDialog(UINT nIDTemplate, CWnd* pParent);
  ~COrvaModelessDialog() override;

  // Stores the chart the tool works on (NULL: none); tools rebind their controls and caption here.
  virtual void SetActiveChild(CChartWnd* pChart);
  // The synchronisation row bits the tool wants to hear about (cursor 0x1, block 0x10, Full 0x8000).
  virtual int GetSyncMask() { return 0; }
  // After a view change of a wanted feature.
  virtual void OnSync(int nFeature) {}

  // The chart bound, NULL when none or when it has gone or is closing.
  CChartWnd* GetChart() const;
  // The chart bound when it is a wave window.
  CWaveWnd* GetWaveChart() const;
  UINT GetTemplateId() const { return m_nTemplateId; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override { delete this; }
  afx_msg LRESULT OnActiveChildChanged(WPARAM wParam, LPARAM lParam);

  HWND m_hChart = nullptr;
  UINT m_nTemplateId = 0;

  DECLARE_MESSAGE_MAP()
};

// The row bit of a synchronisation feature (0 for a feature without a row, such as scrolling).
int SyncRowBit(int nFeature);
