/*
 * Turns band values, an overall gain and a linear-phase flag into a file-to-file run and books its
 * outcome. OnFrameToolboxEqualize prepares the windows and passes them to DoToolboxEqualize, which
 * picks the default bands for the sampling rate, shows the dialog and calls RunEqualizer.
 * RunEqualizer sets up one CProcessRunner for the whole file, a block or a stretch, and its return
 * code decides what the caller reports, removes and registers. The flag kept in
 * GetEqualizerSettings is written back only after OK.
 */
#include "dialogs/filters/EqualizerRun.h"

#include "core/ProcessRunner.h"
#include "dialogs/filters/EqualizerDlg.h"
#include "dialogs/filters/FilterCommands.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/process/RunResult.h"
#include "dialogs/ProcessingChoices.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerSoundProcessor.h"
#include "shell/MainFrame.h"
#include "shell/ProgramSettings.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

enum : UINT {
  IDS_NO_MEMORY = 5281,
  IDS_CLIPPED = 5284,
  MARGIN_FRAMES = 40000,
};

// Stores the low 16 bits of n, low byte first whatever the machine's own order: -3 becomes FD FF.
void PutShort(BYTE* p, int n)
{
  p[0] = BYTE(n & 0xFF);
  p[1] = BYTE((n >> 8) & 0xFF);
}

}  // namespace

CEqualizerSettings& GetEqualizerSettings()
{
  return ProcessingChoices().equalizer;
}

int EqualizerBandCountFor(int nRate)
{
  // The limits are exact: 11025 gives 8 bands, 11026 and 22050 give 9, 22051 gives 10.
  return nRate >= 22051 ? 10 : nRate <= 11025 ? 8 : 9;
}

void SplitEqualizerPasses(const CEqualizerParams& full, CEqualizerParams& forward, CEqualizerParams& backward)
{
  forward = full;
  forward.AdjustForLinearPhase();
  // Copied after the adjustment, so both passes carry the same halved bands and only the gain
  // differs. With linear phase a gain of 5 dB splits into 2 and 3, and -5 into -2 and -3.
  backward = forward;
  // A gain is the same scale factor in either pass: its odd decibel goes to the second.
  if (full.IsLinearPhase()) backward.m_nGain = SHORT(full.m_nGain - forward.m_nGain);
}

void MakeEqualizerHistoryRecord(int nBands, const int* pBands, int nLinearPhase, BYTE record[24])
{
  std::memset(record, 0, 24);
  // Ten bands end at byte 21, just before the flag at 22, so a larger count would overwrite it.
  // Bands beyond the count stay 0 from the memset. The overall gain has no place in the record.
  nBands = std::clamp(nBands, 0, 10);
  PutShort(record, nBands);
  for (int i = 0; i < nBands; ++i) PutShort(record + 2 + 2 * i, pBands[i]);
  PutShort(record + 22, nLinearPhase ? 1 : 0);
}

int RunEqualizer(CWaveWnd* pSource, int nBands, const int* pBands, int nGain, int nFirst, int nLast,
                 int nLinearPhase, LPCSTR lpszOutput)
{
  auto* pProcessor = static_cast<CEqualizerSoundProcessor*>(StartEqualizerProcessor());
  CProcessRunner runner(pProcessor);
  runner.m_pTitle = pSource;

  CEqualizerParams full;
  full.m_nBandCount = SHORT(std::clamp(nBands, 0, 10));
  for (int i = 0; i < full.m_nBandCount; ++i) full.m_nBand[i] = SHORT(pBands[i]);
  full.m_nLinearPhase = SHORT(nLinearPhase ? 1 : 0);
  full.m_nGain = SHORT(nGain);
  CEqualizerParams forward, backward;
  SplitEqualizerPasses(full, forward, backward);
  pProcessor->SetParameters(&forward);
  // The runner gets only the address, so backward has to live until RunTwoPass has returned.
  if (full.IsLinearPhase()) runner.m_pBackwardParams = &backward;

  const CString source = pSource->GetPathName();
  if (nFirst == -1) {
    const int nBlockFirst = pSource->GetBlockStart(), nBlockLast = pSource->GetBlockEnd();
    // A negative block start means that nothing is selected and the whole file is run.
    if (nBlockFirst < 0) {
      // Two passes write over a whole output once their result is complete: a stop leaves it as it was.
      if (!full.IsLinearPhase() || !MayWriteOverWhenDone(lpszOutput)) ::DeleteFileA(lpszOutput);
    } else {
      const CRunResult copy = CRunResult::MakeDestinationCopy(source, lpszOutput);
      if (!copy.IsDone()) {
        copy.Report();
        return EQUALIZER_NO_OUTPUT;  // the runner ends the processor
      }
      const int nLength = pSource->GetLength();
      // The run is wider than the block so that the filter has real signal around it, while the
      // window stays the exact block. A block of 50000..59999 in 80000 frames runs from 10000 to
      // 80000 (100000 cut to the length) with the window 50000 to 60000, both ends exclusive.
      runner.m_nFirst = std::max(0, nBlockFirst - int(MARGIN_FRAMES));
      runner.m_nEnd = std::min(nBlockLast + 1 + int(MARGIN_FRAMES), nLength);
      runner.m_nStartFrame = runner.m_nFirst;
      runner.m_bWindow = TRUE;
      runner.m_nWindowFirst = nBlockFirst;
      runner.m_nWindowEnd = nBlockLast + 1;
    }
  } else {
    runner.m_nFirst = nFirst;
    // nLast is the last frame included, the runner's end is the one after it.
    runner.m_nEnd = nLast + 1;
  }
  // Stopped in its forward pass, a whole-file run keeps the beginning done, in linear phase.
  runner.m_bBackOverDone = nFirst == -1 && !runner.m_bWindow;

  const int nResult = full.IsLinearPhase() ? runner.RunTwoPass(source, lpszOutput, TRUE, nullptr, TRUE)
                                           : runner.Run(source, lpszOutput, TRUE, nullptr, TRUE);
  const CRunResult result(nResult == 0 ? CRunResult::done : CRunResult::cancelled);
  // A stretch for the audition is not shown as a result; its caller plays it.
  if (nFirst == -1) result.Show(lpszOutput, EChartKind::wave);
  // The processor is gone after a cancelled pass.
  if (runner.m_pProcessor && pProcessor->GetClipped()) {
    InfoBoxId(IDS_CLIPPED);
    PumpMessages();
  }
  // Ends the processor, so the clip state has to be read before this.
  runner.TerminateProcessor();
  if (nResult == 0) return EQUALIZER_DONE;
  // Only a cancelled two-pass run that kept no part counts as unchanged. A plain run that stopped,
  // or two passes that failed without a cancel, give EQUALIZER_INCOMPLETE.
  const BOOL bKept = !full.IsLinearPhase() ||
                     runner.m_twoPassStop == CProcessRunner::ETwoPassStop::keptPartDone ||
                     !runner.m_bCancelled;
  return bKept ? EQUALIZER_INCOMPLETE : EQUALIZER_UNCHANGED;
}

void DoToolboxEqualize(CWaveWnd* pSource, LPCSTR lpszOutput)
{
  if (!pSource) return;
  CString output(lpszOutput);
  const int nBands = EqualizerBandCountFor(pSource->GetSampleRate());
  short defaults[EQUALIZER_DEFAULT_COUNT];
  GetEqualizerDefaults(defaults);
  // The defaults lie end to end: 10 values for ten bands, 9 from index 10, then 8 from index 19.
  const int nOffset = nBands == 10 ? 0 : nBands == 9 ? 10 : 19;
  int bands[CEqualizerDlg::MAX_BANDS] = {};
  for (int i = 0; i < nBands; ++i) bands[i] = defaults[nOffset + i];
  int nLinearPhase = GetEqualizerSettings().m_nLinearPhase;

  std::unique_ptr<CEqualizerDlg> pDialog(new (std::nothrow) CEqualizerDlg(
    pSource, bands, &nLinearPhase, &output, pSource->GetPathName(), nBands, pSource->IsRegistered()));
  if (!pDialog) {
    ErrorBoxId(IDS_NO_MEMORY);
    return;
  }
  const INT_PTR nAnswer = pDialog->DoModal();
  const int nGain = pDialog->m_nGain;
  pDialog.reset();
  if (nAnswer != IDOK) return;

  GetEqualizerSettings().m_nLinearPhase = nLinearPhase;
  // Asked before the run, because RunEqualizer may delete the output first and RemoveUnwritten
  // needs the earlier state.
  const BOOL bExisted = FileExists(output);
  const int nResult = RunEqualizer(pSource, nBands, bands, nGain, -1, -1, nLinearPhase, output);
  if (nResult == EQUALIZER_NO_OUTPUT) return;
  const CRunResult result(nResult == EQUALIZER_DONE        ? CRunResult::done
                          : nResult == EQUALIZER_UNCHANGED ? CRunResult::unchanged
                                                           : CRunResult::cancelled);
  result.Report();
  result.RemoveUnwritten(output, bExisted);
  BYTE record[24];
  MakeEqualizerHistoryRecord(nBands, bands, nLinearPhase, record);
  result.Register(pSource, output, HISTORY_EQUALIZER, record, pSource->GetBlockStart() < 0);
  if (CMainFrame* pFrame = GetMainFrame())
    if (auto* pShown = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(output)))
      pFrame->SetDestinationWnd(pShown);
}

void OnFrameToolboxEqualize()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  pFrame->m_bSkipRegisterPrompt = FALSE;
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  DoToolboxEqualize(pSource, strDestination);
  pFrame->ActivateDestinationWnd();
  // Reached after a cancelled dialog too, since DoToolboxEqualize returns nothing.
  SetLastFilterCommand(ID_TOOLBOX_EQUALIZE);
}
