/*
 * Runs the notch filter over a wave file or a part of it and writes the result to a destination
 * file. RunDeHum handles whole files and ranges inside a full copy, while RunDeHumStretch writes
 * just the stretch; RunDeHumWithParams picks between them for a single notch. Frame ranges come in
 * with an inclusive last frame and are turned into exclusive ends for the runner. MakeDeHumRecord
 * packs a comb into the bytes kept for the history.
 */
#include "dialogs/restore/DeHumRun.h"

#include "core/ProcessRunner.h"
#include "dialogs/process/ShownDestination.h"
#include "processors/NotcherSoundProcessor.h"
#include "shell/MainFrame.h"
#include "filerecords/LeBytes.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>

NOTCHRECORD& g_notchSettings = LastNotchSettings();

CNotcherParams MakeNotchParams(const NOTCHRECORD& notch)
{
  CNotcherParams params;
  // SetSingleNotch comes first, so that the percentage below is the bandwidth that stands. A band
  // of 5 Hz at 50 Hz gives 10 percent; a frequency of 0 gives 0 instead of a division by zero.
  params.SetSingleNotch(notch.fFrequency, notch.fBand, notch.nLinearPhase);
  // The bandwidth in percent of the frequency, computed in single precision.
  params.m_dBandwidth = notch.fFrequency != 0.0f ? double(notch.fBand * 100.0f / notch.fFrequency) : 0.0;
  return params;
}

void SetDeHumRange(CProcessRunner& runner, int nFirst, int nLast, int nLength)
{
  runner.m_bWindow = TRUE;
  runner.m_nWindowFirst = nFirst;
  runner.m_nWindowEnd = nLast + 1;
  // The runner's range is wider than the window by a margin on each side, cut at the ends of the
  // file. Frames 1000 to 1999 make the window 1000 to 2000, with the end exclusive.
  runner.m_nFirst = nFirst > DEHUM_MARGIN ? nFirst - DEHUM_MARGIN : 0;
  runner.m_nEnd = std::min(nLast + 1 + DEHUM_MARGIN, nLength);
  runner.m_nStartFrame = runner.m_nFirst;
}

int RunDeHumPasses(CProcessRunner& runner, const CNotcherParams& params, LPCSTR lpszSource,
                   LPCSTR lpszDestination, BOOL bProgress, RUNPROGRESSPROC pfnProgress)
{
  // The adjusted copy leaves the caller's comb alone, so OnRestoreDeHum records the values the
  // user set. The runner must already have its processor and its range.
  CNotcherParams run = params;
  run.AdjustForLinearPhase();
  runner.m_pProcessor->SetParameters(&run);
  return run.IsLinearPhase() ? runner.RunTwoPass(lpszSource, lpszDestination, bProgress, pfnProgress, FALSE)
                             : runner.Run(lpszSource, lpszDestination, bProgress, pfnProgress, FALSE);
}

CRunResult RunDeHum(CWaveWnd* pWnd, const CNotcherParams& params, int nFirst, int nLast,
                    LPCSTR lpszDestination, BOOL bProgress)
{
  const CString strSource = pWnd->GetPathName();
  CShownDestination shown(lpszDestination);
  if (nFirst != -1) {
    // A range run starts from a full copy of the source, so the frames outside the range are there
    // already. If the copy fails, its outcome is returned and nothing is filtered.
    const CRunResult copy = CRunResult::MakeDestinationCopy(strSource, lpszDestination);
    if (!copy.IsDone()) return copy;
  } else if (!shown.GetWindow()) {
    // A shown file is written over in place (the whole-file run cuts what a longer one held).
    ::DeleteFileA(lpszDestination);
  }
  CSoundProcessor* pProcessor = StartFileNotcherProcessor();
  if (!pProcessor) return CRunResult(CRunResult::failed);
  CProcessRunner runner(pProcessor);
  runner.m_pTitle = pWnd;
  if (nFirst != -1) SetDeHumRange(runner, nFirst, nLast, pWnd->GetWaveFile().GetLength());
  const int nResult = RunDeHumPasses(runner, params, strSource, lpszDestination, bProgress, nullptr);
  if (nResult == 0) return CRunResult(CRunResult::done);
  // The runner gives a nonzero result for both cases; its flag tells a cancelled run from a failed
  // one.
  return CRunResult(runner.m_bCancelled ? CRunResult::cancelled : CRunResult::failed);
}

// Unlike RunDeHum, this makes no copy of the source and adds no margin: frames 0 to 999 give a run
// over 1000 frames.
CRunResult RunDeHumStretch(CWaveWnd* pWnd, const CNotcherParams& params, int nFirst, int nLast,
                           LPCSTR lpszDestination)
{
  ::DeleteFileA(lpszDestination);
  CSoundProcessor* pProcessor = StartFileNotcherProcessor();
  if (!pProcessor) return CRunResult(CRunResult::failed);
  CProcessRunner runner(pProcessor);
  runner.m_pTitle = pWnd;
  CNotcherParams run = params;
  run.AdjustForLinearPhase();
  pProcessor->SetParameters(&run);
  runner.m_nFirst = nFirst;
  runner.m_nEnd = nLast + 1;
  const CString strSource = pWnd->GetPathName();
  const int nResult = run.IsLinearPhase()
                        ? runner.RunTwoPass(strSource, lpszDestination, TRUE, nullptr, FALSE)
                        : runner.Run(strSource, lpszDestination, TRUE, nullptr, FALSE);
  if (nResult == 0) return CRunResult(CRunResult::done);
  return CRunResult(runner.m_bCancelled ? CRunResult::cancelled : CRunResult::failed);
}

int RunDeHumWithParams(CWaveWnd* pWnd, const NOTCHRECORD& notch, int nFirst, int nLast,
                       LPCSTR lpszDestination, CRunResult::EOutcome* pOutcome)
{
  // Remembered before anything runs, so the settings stay even if the run is cancelled or fails.
  g_notchSettings = notch;
  const CNotcherParams params = MakeNotchParams(notch);
  if (nFirst >= 0) {
    const CRunResult run = RunDeHumStretch(pWnd, params, nFirst, nLast, lpszDestination);
    if (pOutcome) *pOutcome = run.GetOutcome();
    run.Report();
    return 0;
  }
  BOOL bWhole = FALSE;
  // For -1 the window's selected block is used, and the whole file if there is none.
  if (nFirst == -1) {
    LONG nStart = -1, nEnd = -1;
    pWnd->GetBlock(nStart, nEnd);
    if (nStart >= 0 && nEnd >= nStart) {
      nFirst = int(nStart);
      nLast = int(nEnd);
    } else {
      bWhole = TRUE;
    }
  }
  const CRunResult run = RunDeHum(pWnd, params, bWhole ? -1 : nFirst, nLast, lpszDestination, TRUE);
  if (pOutcome) *pOutcome = run.GetOutcome();
  run.Report();
  // The return value reports only a destination that cannot be created. Other failures and a
  // cancelled run return 0 and are told apart through pOutcome.
  if (run.GetFailureId() == DEHUM_CANNOT_CREATE) return -1;
  if (bWhole) {
    CChartWnd* pShown = run.Show(lpszDestination, EChartKind::wave);
    CMainFrame* pFrame = GetMainFrame();
    if (auto* pWave = dynamic_cast<CWaveWnd*>(pShown); pWave && pFrame && run.IsDone())
      pFrame->SetDestinationWnd(pWave);
  }
  return 0;
}

void MakeDeHumRecord(const CNotcherParams& params, BYTE record[DEHUM_RECORD_SIZE])
{
  // Stores the bits of the double with the low half first: 50.0 is 0x4049000000000000, so the
  // first four bytes are zero and 0x40490000 follows.
  auto putF64 = [](BYTE* p, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    PutI32(p, int32_t(uint32_t(u)));
    PutI32(p + 4, int32_t(uint32_t(u >> 32)));
  };
  // Bytes without a field, such as the first four, stay zero, so equal combs give equal records.
  std::memset(record, 0, DEHUM_RECORD_SIZE);
  PutI32(record + 4, params.m_nMultiplicity);
  putF64(record + 8, params.m_dFrequency);
  putF64(record + 16, params.m_dBandwidth);
  PutI32(record + 24, params.m_nBlockLength);
  PutI32(record + 28, params.m_nLinearPhase);
  PutI32(record + 32, params.m_nHarmonicSet);
}
