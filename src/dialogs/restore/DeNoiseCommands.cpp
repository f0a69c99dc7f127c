#include "dialogs/restore/DeNoiseCommands.h"

#include "dialogs/restore/DeNoiseDlg.h"
#include "dialogs/DialogCommands.h"

#include <memory>
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

namespace {

int RunForm(CWaveWnd* pSource, LPCSTR lpszDestination, BOOL bDeHiss)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pSource) return 1;
  CNoiseReductionParams& record =
    bDeHiss ? pFrame->GetNoiseReductionParams() : pFrame->GetNoiseprintHolderRecord();
  const LONG nStart = pSource->GetBlockStart(), nEnd = pSource->GetBlockEnd();
  if (nStart >= 0 && nEnd > nStart)
    record.m_nRange = 2;
  else if (record.m_nRange == 2)
    record.m_nRange = 0;
  CDeNoiseDlg dialog(pSource, pSource, &record, bDeHiss, FALSE);
  dialog.m_strRenovated = lpszDestination;
  if (dialog.DoModal() != IDOK) return 1;
  return dialog.m_nRunResult;
}

void TestForm(CWaveWnd* pSource, BOOL bDeHiss)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pSource) return;
  CNoiseReductionParams& record =
    bDeHiss ? pFrame->GetNoiseReductionParams() : pFrame->GetNoiseprintHolderRecord();
  CDeNoiseDlg dialog(pSource, pSource, &record, bDeHiss, TRUE);
  dialog.DoModal();
}

void FrameRun(BOOL bDeHiss)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CString strDestination;
  CWaveWnd* pSource =
    PrepareSourceAndDestination(pFrame, strDestination, bDeHiss ? 5210 : 5037, RegisterPrompt::Ask);
  if (!pSource) return;
  if (bDeHiss)
    RestoreDeHiss(pSource, strDestination);
  else
    RestoreDeNoise(pSource, strDestination);
  pFrame->ActivateDestinationWnd();
}

void FrameTest(BOOL bDeHiss)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, bDeHiss ? 5210 : 5037);
  if (!pSource) return;
  TestForm(pSource, bDeHiss);
}

}  // namespace

int RestoreDeHiss(CWaveWnd* pSource, LPCSTR lpszDestination)
{
  return RunForm(pSource, lpszDestination, TRUE);
}

int RestoreDeNoise(CWaveWnd* pSource, LPCSTR lpszDestination)
{
  return RunForm(pSource, lpszDestination, FALSE);
}

void TestDeHiss(CWaveWnd* pSource)
{
  TestForm(pSource, TRUE);
}

void TestDeNoise(CWaveWnd* pSource)
{
  TestForm(pSource, FALSE);
}

BOOL RunNoiseStudio(CWaveWnd* pSource, CWnd* pParent)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pSource) return FALSE;
  auto pDialog =
    std::make_unique<CDeNoiseDlg>(pSource, pParent, &pFrame->GetNoiseprintHolderRecord(), FALSE, TRUE);
  pDialog->m_bOpenManager = TRUE;
  pDialog->DoModal();
  return TRUE;
}

void OnFrameDeHiss()
{
  FrameRun(TRUE);
}

void OnFrameDeNoise()
{
  FrameRun(FALSE);
}

void OnFrameTestDeHiss()
{
  FrameTest(TRUE);
}

void OnFrameTestDeNoise()
{
  FrameTest(FALSE);
}

void OnFrameNoiseStudio()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = GetSourceWndOrSay(pFrame, 5259);
  if (!pSource) return;
  pSource->OnNoiseStudio();
}
