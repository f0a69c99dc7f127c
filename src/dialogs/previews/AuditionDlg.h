// CAuditionDlg<T>: the CPreviewProcessDlg of a processor with a parameter record T (a CProcessParams).
// The dialog class moves T between its controls and the record (ReadControls, WriteControls); the
// template keeps the record the audition was made with (committed) and one program-wide record of the
// last used values (Defaults), which the next dialog starts from. Play result processes the stretch
// around the cursor with the processor into the temporary result (two passes when the record asks
// for linear phase) once per record, and plays it; on line the committed record runs live.
#pragma once

#include "core/ProcessRunner.h"
#include "dialogs/previews/PreviewProcessDlg.h"
#include "dialogs/ProcessingChoices.h"
#include "windows/WaveWnd.h"

template <class T>
class CAuditionDlg : public CPreviewProcessDlg {
 public:
  CAuditionDlg(UINT nIDTemplate, CWaveWnd* pSource, PROCESSORFACTORY pfnFactory)
      : CPreviewProcessDlg(nIDTemplate, pSource), m_pfnFactory(pfnFactory)
  {
    m_committed = Defaults();
    m_current = m_committed;
    m_bSwitchLive = TRUE;
  }

  // The last used record of the program, from one dialog to the next.
  static T& Defaults() { return std::get<T>(ProcessingChoices().auditionDefaults); }

  virtual void ReadControls(T& params) {}
  virtual void WriteControls(const T& params) {}
  // Processes source frames nFirst..nLast with the committed record into the temporary result,
  // whose frame 0 is nFirst. 0 when the result is complete.
  virtual int RunPreviewProcess(int nFirst, int nLast)
  {
    if (!m_pSource || !m_pfnFactory) return 1;
    CSoundProcessor* pProcessor = m_pfnFactory();
    if (!pProcessor) return 1;
    CProcessRunner runner(pProcessor);
    runner.m_pTitle = this;
    T params(m_committed);
    params.AdjustForLinearPhase();
    pProcessor->SetParameters(&params);
    runner.m_nFirst = nFirst;
    runner.m_nEnd = nLast + 1;
    // The runner writes the temporary result by its name; the dialog's object lets go of it meanwhile.
    const CString strResult = m_result.GetName();
    const CString strSource = m_pSource->GetPathName();
    m_result.SetDeleteOnClose(FALSE);
    m_result.Close();
    const int nResult = params.IsLinearPhase() ? runner.RunTwoPass(strSource, strResult, TRUE, nullptr, FALSE)
                                               : runner.Run(strSource, strResult, TRUE, nullptr, FALSE);
    runner.TerminateProcessor();
    if (!m_result.Open(strResult, 2)) {
      ::DeleteFileA(strResult);
      return 1;
    }
    m_result.SetDeleteOnClose(TRUE);
    m_result.SetParking(TRUE);
    return nResult;
  }
  virtual BOOL ParametersChanged()
  {
    ReadControls(m_current);
    return !m_committed.IsEqual(&m_current);
  }
  virtual void CommitParameters() { m_committed = m_current; }

  const T& GetCommitted() const { return m_committed; }
  void SetProcessorFactory() override { SetFactory(m_pfnFactory); }

  // ---- CProcessDlg's plugs on the record
  BOOL ParamsChanged() override { return ParametersChanged(); }
  void CommitParams() override { CommitParameters(); }
  int RunProcess(int nFirst, int nLast) override
  {
    // The stretch is processed for what the controls show now.
    ReadControls(m_current);
    m_committed = m_current;
    return RunPreviewProcess(nFirst, nLast);
  }
  CProcessParams* MakePreviewParams() override
  {
    ReadControls(m_committed);
    return new T(m_committed);
  }
  void OnPlayResult() override
  {
    const BOOL bWasRunning = IsRunning();
    CPreviewProcessDlg::OnPlayResult();
    if (!m_bOnline || bWasRunning || IsRunning()) Defaults() = m_committed;
  }

 protected:
  BOOL OnInitDialog() override
  {
    WriteControls(m_committed);
    return CPreviewProcessDlg::OnInitDialog();
  }
  void OnOK() override
  {
    if (!UpdateData(TRUE)) return;
    ReadControls(m_committed);
    Defaults() = m_committed;
    EndDialog(IDOK);
  }

  PROCESSORFACTORY m_pfnFactory;
  T m_current;
  T m_committed;
};
