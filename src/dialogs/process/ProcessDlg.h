// CProcessDlg: the base of the modal dialogs of processes that read the source wave window's file
// and write a destination file. It keeps the destination (with its chooser), the audition length
// around the window's cursor with a temporary result of that stretch, and Play source / Play result.
// A derived dialog moves its parameters between its controls and its two parameter objects (the
// applied and the preview parameters, history items of its process) and processes a range into the
// temporary result through the virtual operations below.
#pragma once

#include "core/WaveFile.h"
#include "dialogs/previews/AuditionRange.h"
#include "dialogs/process/OutputChooser.h"
#include "ui/OwnerDialog.h"

class CHistoryItem;
class CWaveWnd;

enum {
  IDC_OVERVIEW_STRIP = 1112,
  IDC_AUDITION_SECONDS = 4001,
  IDC_PLAY_SOURCE = 4002,
  IDC_PLAY_RESULT = 4003
};

class CProcessDlg : public COwnerDialog {
 public:
  CProcessDlg(UINT nIDTemplate, CWaveWnd* pSource);
  ~CProcessDlg() override;

  // ---- what a derived dialog plugs in (the base does nothing)
  // The controls into the object; FALSE when a value is not valid (after its message).
  virtual BOOL ReadControls(CHistoryItem* pParams) { return TRUE; }
  virtual CHistoryItem* GetAppliedParams() { return nullptr; }
  virtual CHistoryItem* GetPreviewParams() { return nullptr; }
  // The program-wide record of the accepted values, or null when the dialog keeps none.
  virtual CHistoryItem* GetDefaults() { return nullptr; }
  virtual void ShowParams(CHistoryItem* pParams) {}
  virtual void SetParams(CHistoryItem* pParams) {}
  virtual CHistoryItem* GetParams(CHistoryItem* pParams) { return pParams; }
  // Processes frames nFirst..nLast of the source into the temporary result: 0 when done; anything
  // else (the process has said why) leaves nothing to play.
  virtual int RunProcess(int nFirst, int nLast) { return 0; }
  // FALSE only when both objects exist and the controls equal the applied parameters.
  virtual BOOL ParamsChanged();
  // The preview parameters' blob over the applied parameters' blob.
  virtual void CommitParams();

  void SetDestination(LPCSTR lpszPath) { m_output.SetDestination(lpszPath); }
  const CString& GetDestination() const { return m_output.GetDestination(); }
  CWaveWnd* GetSource() const { return m_pSource; }
  CWaveFile& GetResultFile() { return m_result; }
  const CAuditionRange& GetAuditionRange() const { return m_range; }
  BOOL IsProcessed() const { return m_bProcessed; }
  // The audition range (clipped at the file's ends) around the cursor from the seconds of 4001,
  // which go back to the frame's setting. FALSE (range unchanged) when the seconds cannot be read or
  // are not above 0 (message 5283).
  virtual BOOL UpdatePreviewRange();
  // The strip 1112: the cursor's line and the audition window (shifted inside the file near an end).
  void UpdateOverview(BOOL bPosition, BOOL bRange);

  float m_fLocalProcessingTime = 1.0f;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Makes the temporary result when it is not there yet; FALSE when it cannot be made. A reported
  // failure gives its cause, never the program's file name.
  enum class ResultFailure { quiet, reported };
  BOOL OpenResult(ResultFailure failure);

  afx_msg void OnSelectDestination();
  afx_msg void OnPlayResult();
  afx_msg void OnPlaySource();
  afx_msg void OnUpdateOverview();
  afx_msg LRESULT OnOverviewClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWaveWnd* m_pSource;
  CWaveFile m_result;
  CAuditionRange m_range;
  BOOL m_bProcessed = FALSE;
  COutputChooser m_output;
};
