/*
 * Resamples a window's wave file into another file and runs the toolbox command around that.
 * OnToolboxResample obtains the source window and destination name; DoResample then shows the
 * settings dialog, creates the destination, calls Resample for the whole file and turns its code
 * into a CRunResult that reports, shows and registers the outcome. The settings travel through
 * g_resampleSettings, which is read only after the dialog has been accepted.
 */
#include "dialogs/conversions/ResampleRun.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/ResampleSettingsDlg.h"
#include "dialogs/process/RunResult.h"
#include "dialogs/process/ShownDestination.h"
#include "platform/base/TemporaryChange.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <chrono>

namespace {

enum { kCannotCreateId = 5408, kWriteFailedId = 5090, kReadFailedId = 0x7E07 };

// Codes without a case of their own, such as RESAMPLE_SHORT_READ and RESAMPLE_BAD_FORMAT, count as
// read failures.
CRunResult OutcomeOf(int nResult)
{
  switch (nResult) {
    case RESAMPLE_COMPLETE:
      return CRunResult(CRunResult::done);
    case RESAMPLE_STOPPED:
      return CRunResult(CRunResult::cancelled);
    case RESAMPLE_SHORT_WRITE:
      return CRunResult(CRunResult::failed, kWriteFailedId);
    default:
      return CRunResult(CRunResult::failed, kReadFailedId);
  }
}

// The destination's header: the source's at the new rate.
BOOL SetRateHeader(CWaveFile* pDest, const CWaveHeader& source, int nRate)
{
  CWaveHeader header = source;
  header.m_nSamplesPerSec = DWORD(nRate);
  // The byte rate follows the new rate: 4-byte frames at 48000 Hz give 192000.
  header.m_nAvgBytesPerSec = DWORD(header.m_nBlockAlign) * DWORD(nRate);
  return pDest->SetHeader(header) && pDest->FlushHeader() > 0;
}

}  // namespace

CString FormatTimingRatio(double dSeconds, int nSourceRate, int nFrames)
{
  CString strText;
  // Seconds spent over seconds of sound: 2 s for 441000 frames at 44100 Hz is 2 * 44100 / 441000 =
  // 0.20. Without frames the ratio is 0, which avoids dividing by zero.
  strText.Format("Processing time/play time ratio: %3.2f",
                 nFrames > 0 ? dSeconds * nSourceRate / nFrames : 0.0);
  return strText;
}

int Resample(CWaveWnd* pWnd, int nFirst, int nEnd, CWaveFile* pDest, int nRate, int nOrder,
             BOOL bReportTiming, int nOutputFrames, RESAMPLECALLBACK pCallback)
{
  CWaveFile& source = pWnd->GetWaveFile();
  CWaveHeader header;
  if (!source.GetHeader(header)) return RESAMPLE_SHORT_READ;
  // This refusal and the one above come before the destination is touched, so it keeps its
  // contents.
  if (nRate <= 0) return RESAMPLE_BAD_FORMAT;
  // The header is set again after the emptying, so that the run starts on an empty file declared
  // at the new rate.
  if (!SetRateHeader(pDest, header, nRate) || !pDest->Empty() || !SetRateHeader(pDest, header, nRate))
    return RESAMPLE_SHORT_WRITE;
  // By now the destination is already emptied and has its new header, even though nothing gets
  // converted.
  if (nEnd <= nFirst) return RESAMPLE_COMPLETE;

  CResampler resampler(pWnd, &source, pDest, nRate, nOrder, header.m_nChannels == 2);
  resampler.m_nFirstFrame = nFirst;
  resampler.m_nEndFrame = nEnd;
  const auto start = std::chrono::steady_clock::now();
  const int nResult = resampler.Run(0, pCallback, nOutputFrames);
  const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The header is rewritten after stopped and failed runs too. A failure here replaces only a
  // complete result, so an earlier cause is not hidden.
  if (!SetRateHeader(pDest, header, nRate) && nResult == RESAMPLE_COMPLETE) return RESAMPLE_SHORT_WRITE;
  // The header variable still has the source rate, since SetRateHeader changes a copy; it matches
  // the range, which is in source frames.
  if (bReportTiming && nResult == RESAMPLE_COMPLETE)
    InfoBox(FormatTimingRatio(dSeconds, int(header.m_nSamplesPerSec), nEnd - nFirst));
  return nResult;
}

void DoResample(CWaveWnd* pWnd, LPCSTR lpszDestination)
{
  const int nLength = pWnd->GetWaveFile().GetLength();
  if (nLength <= 0) {
    ErrorBoxId(IDS_NOTHING_TO_RESAMPLE);
    return;
  }
  CString strDestination;
  {
    CResampleSettingsDlg dialog(pWnd);
    dialog.SetDestination(lpszDestination);
    if (dialog.DoModal() != IDOK) return;
    strDestination = dialog.GetDestination();
  }
  CWaveHeader header;
  pWnd->GetWaveFile().GetHeader(header);
  const int nRate = g_resampleSettings.GetDestinationRate();
  const int nQuality = g_resampleSettings.GetQuality();
  int nResult;
  // Noted before Open creates the file, because afterwards the name exists in both cases and
  // RemoveUnwritten needs the distinction.
  const BOOL bExisted = FileExists(strDestination);
  {
    CShownDestination shown(strDestination);
    CWaveFile destination;
    BOOL bCreated;
    DWORD dwError;
    {
      // One box says it, naming the result and why.
      TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
      // The file first gets the source's own header; Resample puts in the new rate.
      bCreated = destination.Open(strDestination, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) &&
                 destination.SetHeader(header) && destination.FlushHeader() > 0;
      // Saved before Close, which could change the thread's error code.
      dwError = ::GetLastError();
      if (!bCreated) destination.Close();
    }
    if (!bCreated) {
      ::SetLastError(dwError);
      FileFailureBoxId(kCannotCreateId, strDestination);
      CRunResult(CRunResult::failed).RemoveUnwritten(strDestination, bExisted);
      return;
    }
    nResult = Resample(pWnd, 0, nLength, &destination, nRate, nQuality, TRUE, -1);
    // Closed before the result is shown from the same path.
    destination.Close();
  }

  const CRunResult run = OutcomeOf(nResult);
  run.Report();
  run.RemoveUnwritten(strDestination, bExisted);
  CChartWnd* pResult = run.Show(strDestination, EChartKind::wave);
  CResampleHistoryItem record(nRate, nQuality, int(header.m_nSamplesPerSec), RESAMPLE_MODE_RESAMPLE);
  run.Register(pWnd, strDestination, HISTORY_RESAMPLE, record.GetBlob(), TRUE);
  // A stopped or failed run has been reported by now; only a complete one makes its result the
  // destination window.
  if (!run.IsDone()) return;
  CMainFrame* pFrame = GetMainFrame();
  // The cast gives null both for no window and for a window that is not a CWaveWnd.
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pResult); pWave && pFrame) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->ActivateDestinationWnd();
  }
}

void CDialogCommands::OnToolboxResample()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  pFrame->SetDefaultNames(strDestination);
  DoResample(pSource, strDestination);
}
