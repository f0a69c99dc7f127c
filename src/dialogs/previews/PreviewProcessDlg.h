// CPreviewProcessDlg: a CProcessDlg whose process can also be heard on line. With "&On-line" checked,
// Play result runs the dialog's processor live on the source through a COnlinePreview and Play
// source plays the source exactly, through the pass-through processor (a form that switches live:
// through its own processor's source tap); parameter changes reach the running processor at once, and the
// range list chooses what is played. A 100 ms timer moves the strip's play position and lights the end lamp.
// A derived dialog makes its processor's record from its controls (MakePreviewParams) and names its processor
// (SetProcessorFactory).
#pragma once

#include "dialogs/previews/OnlinePreview.h"
#include "dialogs/process/ProcessDlg.h"
#include "ui/ImageButton.h"

enum {
  IDC_RANGE_LABEL = 4004,
  IDC_ONLINE = 4005,
  IDC_ONLINE_RANGE_LABEL = 4006,
  IDC_ONLINE_RANGE = 4007,
  IDC_SECONDS_LABEL = 4008,
  IDC_END_LAMP = 4009
};

class CPreviewProcessDlg : public CProcessDlg {
 public:
  CPreviewProcessDlg(UINT nIDTemplate, CWaveWnd* pSource);
  ~CPreviewProcessDlg() override;

  virtual void OnPlayResult();
  virtual void OnPlaySource();
  virtual void UpdateControls() { ShowRangeControls(); }
  virtual void ShowRangeControls();
  // While running (or forced): the controls' record goes to the processor.
  virtual void ApplyToRunningPreview(BOOL bForce);
  virtual void Refresh() { ApplyToRunningPreview(FALSE); }
  virtual void OnPreviewTimer(UINT_PTR nIDEvent);
  virtual void SetPreviewRange();
  virtual void StopTimer();
  // Stops the on-line preview and restores both buttons.
  virtual void UpdatePlayButtons();
  // The processor the preview runs (the base: the pass-through processor).
  virtual void SetProcessorFactory();
  // A new record of the processor from the controls, or null while a value is invalid.
  virtual CProcessParams* MakePreviewParams() { return nullptr; }

  BOOL IsOnline() const { return m_bOnline; }
  BOOL IsRunning() const { return m_online.IsRunning(); }
  BOOL IsHearingSource() const { return m_online.GetState() == COnlinePreview::playingSource; }
  int GetRangeMode() const { return m_nRangeMode; }
  COnlinePreview& GetOnline() { return m_online; }
  // Marks an edit red while its value is invalid during the preview (and unmarks it).
  void AddActiveItem(int nID) { m_online.MarkValid(nID, FALSE); }
  void RemoveActiveItem(int nID) { m_online.MarkValid(nID, TRUE); }

 protected:
  BOOL OnInitDialog() override;
  void SetFactory(PROCESSORFACTORY pfnFactory);

  afx_msg void OnPlayResultClicked() { OnPlayResult(); }
  afx_msg void OnPlaySourceClicked() { OnPlaySource(); }
  afx_msg void OnOnlineClicked() { UpdateControls(); }
  afx_msg void OnRangeChange() { SetPreviewRange(); }
  afx_msg void OnTimer(UINT_PTR nIDEvent) { OnPreviewTimer(nIDEvent); }
  afx_msg void OnDestroy();
  afx_msg void OnRefresh();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  BOOL m_bOnline = FALSE;
  // While one side plays, the other button switches live between source and result (otherwise it
  // waits, greyed, until the preview stops).
  BOOL m_bSwitchLive = FALSE;
  UINT_PTR m_nTimer = 0;
  int m_nRangeMode = RANGE_FROM_CURSOR;
  BOOL m_bFirstShow = TRUE;
  CImageButton m_lamp{370, 371};
  COnlinePreview m_online;

 private:
  // After a click: a start that failed says so; the other side's button waits while one plays
  // unless the dialog switches live.
  void AfterClick(BOOL bWasRunning);
};
