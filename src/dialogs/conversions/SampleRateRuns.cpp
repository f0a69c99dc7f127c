#include "dialogs/conversions/SampleRateRuns.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/ResampleRun.h"
#include "shell/MainFrame.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

BOOL ResampleRun(CWaveWnd* pSource, int nFirst, int nEnd, CWaveFile& destination, int nRate, int nOrder,
                 BOOL bTiming, int nFrames)
{
  return Resample(pSource, nFirst, nEnd, &destination, nRate, nOrder, bTiming, nFrames) == RESAMPLE_COMPLETE;
}

void OpenProcessResult(LPCSTR lpszPath)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CChartWnd* pChart = pFrame->FindChildByPath(lpszPath);
  if (pChart)
    pChart->Reload();
  else if (FileExists(lpszPath))
    pChart = pFrame->OpenFile(lpszPath, FALSE);
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pChart)) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
}
