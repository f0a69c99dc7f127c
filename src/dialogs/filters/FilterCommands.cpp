// The frame's side of Toolbox > Filter > LowPass, HighPass, BandPass, BandStop, Notch and the repeat
// of the last filter: the source window, the destination and the default names, then the window's
// command.
#include "dialogs/filters/FilterCommands.h"

#include "dialogs/filters/BandpassDlg.h"
#include "dialogs/filters/BandstopDlg.h"
#include "dialogs/restore/DeHumRun.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/filters/HighpassDlg.h"
#include "dialogs/filters/LowpassDlg.h"
#include "dialogs/filters/NotchDlg.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <functional>
#include <memory>

namespace {

enum { kNoSourceId = 5012 };

// The notch is not mapped here: it would fall into the low-pass default, so DoToolboxNotch names
// its own kind.
int HistoryKindOf(int nType)
{
  switch (nType) {
    case FILTER_HIGHPASS:
      return HISTORY_HIGHPASS;
    case FILTER_BANDPASS:
      return HISTORY_BANDPASS;
    case FILTER_BANDSTOP:
      return HISTORY_BANDSTOP;
    default:
      return HISTORY_LOWPASS;
  }
}

// Prepares source and destination as every processing command does, runs the window's command,
// activates the destination and remembers the command for the key F.
void RunFilterCommand(UINT nID, const std::function<void(CWaveWnd*)>& run)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CString strDestination;
  CWaveWnd* pSource = PrepareSourceAndDestination(pFrame, strDestination, kNoSourceId, RegisterPrompt::Skip);
  if (!pSource) return;
  // Must come before run: DoToolboxFilter and DoToolboxNotch take their output path from the
  // frame's m_strDefaultWaveName.
  pFrame->SetDefaultNames(strDestination);
  // The callback returns nothing, so the two steps after it also follow a dialog that was
  // cancelled, and the repeat command then opens that dialog again.
  run(pSource);
  pFrame->ActivateDestinationWnd();
  SetLastFilterCommand(nID);
}

void RunToolboxFilter(int nType, UINT nID)
{
  RunFilterCommand(nID, [nType](CWaveWnd* pSource) { DoToolboxFilter(pSource, nType); });
}

// A window showing the output becomes the destination after a finished run.
void TakeDestination(CMainFrame* pFrame, const CRunResult& run, LPCSTR lpszOutput)
{
  if (auto* pResult = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(lpszOutput)))
    if (run.IsDone()) pFrame->SetDestinationWnd(pResult);
}

}  // namespace

// Gives 0 when there is no main frame, the value OnRepeatLastFilter takes as nothing to repeat.
UINT GetLastFilterCommand()
{
  CMainFrame* pFrame = GetMainFrame();
  return pFrame ? pFrame->m_nLastFilterCommand : 0;
}

void SetLastFilterCommand(UINT nID)
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_nLastFilterCommand = nID;
}

FilterHistoryRecord MakeFilterHistoryRecord(const FilterSettings& s)
{
  // The settings hold the attenuation as a list index; the record gets the value that
  // AttenuationOfIndex finds for it, so it can be read without the list.
  return {s.fFrequency, s.fHigher, SHORT(AttenuationOfIndex(s.nAttenuation)), 0,
          SHORT(s.nLinearPhase ? 1 : 0)};
}

void DoToolboxFilter(CWaveWnd* pWnd, int nType)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pWnd || !pFrame) return;
  CString strOutput = pFrame->m_strDefaultWaveName;
  // A working copy: the dialog edits this and strOutput through pointers, so both are still there
  // once the dialog is destroyed.
  FilterSettings settings = LastFilterSettings(nType);
  const int nRate = pWnd->GetSampleRate();
  std::unique_ptr<CFilterDlgBase> pDialog;
  switch (nType) {
    case FILTER_HIGHPASS:
      pDialog.reset(new CHighpassDlg(pWnd, nRate, &settings, &strOutput));
      break;
    case FILTER_BANDPASS:
      pDialog.reset(new CBandpassDlg(pWnd, nRate, &settings, &strOutput));
      break;
    case FILTER_BANDSTOP:
      pDialog.reset(new CBandstopDlg(pWnd, nRate, &settings, &strOutput));
      break;
    // Any type other than the three above opens the low-pass dialog, in line with the default of
    // HistoryKindOf.
    default:
      pDialog.reset(new CLowpassDlg(pWnd, nRate, &settings, &strOutput));
      break;
  }
  if (pDialog->DoModal() != IDOK) return;
  pDialog.reset();
  // Selection and file state are both taken before the run, so that the record and the clean-up
  // describe what the run started from.
  const BOOL bWhole = !pWnd->HasBlock();
  const BOOL bExisted = FileExists(strOutput);
  // The pair -1, -1 asks for the selection or the whole file, where the dialog's audition passes
  // explicit frames.
  const CRunResult run = ApplyFilterToWindow(pWnd, nType, settings, -1, -1, strOutput);
  run.Report();
  run.RemoveUnwritten(strOutput, bExisted);
  const FilterHistoryRecord record = MakeFilterHistoryRecord(settings);
  run.Register(pWnd, strOutput, HistoryKindOf(nType), &record, bWhole);
  TakeDestination(pFrame, run, strOutput);
}

FilterHistoryRecord MakeNotchHistoryRecord(const NotchSettings& notch)
{
  // The notch has no second frequency, so that field is 0. The cast drops the fraction of the
  // band: 12.7 Hz is recorded as 12.
  return {notch.fFrequency, 0.0f, SHORT(notch.fBand), 0, SHORT(notch.nLinearPhase ? 1 : 0)};
}

void DoToolboxNotch(CWaveWnd* pWnd)
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pWnd || !pFrame) return;
  CString strOutput = pFrame->m_strDefaultWaveName;
  NotchSettings notch = LastNotchSettings();
  {
    // The inner scope destroys the dialog before the run starts, as the reset does in
    // DoToolboxFilter.
    CNotchDlg dialog(pWnd, pWnd->GetSampleRate(), &notch, &strOutput);
    if (dialog.DoModal() != IDOK) return;
  }
  const BOOL bWhole = !pWnd->HasBlock();
  const BOOL bExisted = FileExists(strOutput);
  // Starts as failed, so a run that returns without setting the outcome is not taken for a
  // finished one.
  CRunResult::EOutcome outcome = CRunResult::failed;
  // The run says itself why it did not finish.
  if (RunDeHumWithParams(pWnd, notch, -1, -1, strOutput, &outcome) != 0) {
    CRunResult(outcome).RemoveUnwritten(strOutput, bExisted);
    return;
  }
  const CRunResult run(outcome);
  run.RemoveUnwritten(strOutput, bExisted);
  // Only a run over a block is shown from here.
  if (!bWhole) run.Show(strOutput, EChartKind::wave);
  const FilterHistoryRecord record = MakeNotchHistoryRecord(notch);
  // Reached only after the run returned 0; the branch above leaves without a history record.
  run.Register(pWnd, strOutput, HISTORY_NOTCH, &record, bWhole);
  TakeDestination(pFrame, run, strOutput);
}

void CDialogCommands::OnToolboxLowpass()
{
  RunToolboxFilter(FILTER_LOWPASS, ID_TOOLBOX_LOWPASS);
}

void CDialogCommands::OnToolboxHighpass()
{
  RunToolboxFilter(FILTER_HIGHPASS, ID_TOOLBOX_HIGHPASS);
}

void CDialogCommands::OnToolboxBandpass()
{
  RunToolboxFilter(FILTER_BANDPASS, ID_TOOLBOX_BANDPASS);
}

void CDialogCommands::OnToolboxBandstop()
{
  RunToolboxFilter(FILTER_BANDSTOP, ID_TOOLBOX_BANDSTOP);
}

void CDialogCommands::OnToolboxNotch()
{
  RunFilterCommand(ID_TOOLBOX_NOTCH, [](CWaveWnd* pSource) { DoToolboxNotch(pSource); });
}

void CDialogCommands::OnRepeatLastFilter()
{
  // Sending the command runs the usual handler from the start, including the choice of source and
  // destination, and returns when it is finished. An id of 0 sends nothing.
  if (CMainFrame* pFrame = GetMainFrame(); pFrame && pFrame->m_nLastFilterCommand)
    pFrame->SendMessage(WM_COMMAND, pFrame->m_nLastFilterCommand, 0);
}
