/*
 * Runs a resampling into an open file or into a new one, and shows the result. ResampleToFile
 * creates the output, converts the whole source, declares the wanted rate and turns the outcome
 * into a CRunResult. OpenProcessResult then makes the window of that file the destination.
 */
#include "dialogs/conversions/SampleRateRuns.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/ResampleRun.h"
#include "dialogs/conversions/SampleRateEdits.h"
#include "shell/MainFrame.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

BOOL ResampleRun(CWaveWnd* pSource, int nFirst, int nEnd, CWaveFile& destination, int nRate, int nOrder,
                 BOOL bTiming, int nFrames)
{
  return Resample(pSource, nFirst, nEnd, &destination, nRate, nOrder, bTiming, nFrames) == RESAMPLE_COMPLETE;
}

CRunResult ResampleToFile(CWaveWnd* pSource, LPCSTR lpszDestination, const CWaveHeader& header, int nRate,
                          int nOrder, int nFrames, int nDeclaredRate)
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->CloseWindowsShowing(lpszDestination);
  // Read before Open creates the file, because RemoveUnwritten must know whether the name was
  // already there.
  const BOOL bExisted = FileExists(lpszDestination);
  BOOL bDone = FALSE, bStopped = FALSE;
  {
    CWaveFile destination;
    if (destination.Open(lpszDestination, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) &&
        destination.SetHeader(header) && destination.FlushHeader() == 44) {
      const int nResult =
        Resample(pSource, 0, pSource->GetLength(), &destination, nRate, nOrder, TRUE, nFrames);
      bDone = nResult == RESAMPLE_COMPLETE;
      bStopped = nResult == RESAMPLE_STOPPED;
      // SetDeclaredRate stands first in the && so that a stopped or failed run still gets its rate
      // declared.
      bDone = SetDeclaredRate(destination, nDeclaredRate) && bDone;
    }
    destination.Close();
  }
  // A run the user stopped says that its result is incomplete, as every other run does.
  const CRunResult run(bDone ? CRunResult::done : bStopped ? CRunResult::cancelled : CRunResult::failed);
  run.Report();
  // The block above has closed the file by now, so nothing here holds it open while it may be
  // removed.
  run.RemoveUnwritten(lpszDestination, bExisted);
  return run;
}

void OpenProcessResult(LPCSTR lpszPath)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CChartWnd* pChart = pFrame->ShowRunResult(lpszPath, EChartKind::wave);
  // The cast gives null for a null pointer as well as for another kind of window.
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pChart)) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
}
