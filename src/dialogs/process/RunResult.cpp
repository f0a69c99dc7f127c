/*
 * Sorts the end of a processing run into an outcome and carries out what follows from it. The
 * constructor fixes the outcome and, for a stopped run, who stopped it; the other members only
 * read these two. Register and NoteUnfinished write records, Show and ShowKept both go through
 * ShowFile to the frame's windows, and RemoveUnwritten deletes a result that holds no frame. The
 * flag g_bShowFileErrors is shared with the file code, so it is switched off only inside small
 * scopes that restore it.
 */
#include "dialogs/process/RunResult.h"

#include "fileui/FileCopies.h"
#include "platform/base/TemporaryChange.h"
#include "restoration/DeClickParams.h"
#include "shell/MainFrame.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

namespace {

// "The processing was interrupted: ..."
const UINT kInterruptedId = 0x7E70;
// "The processing was interrupted before its result was complete. The destination file is as it was ..."
const UINT kInterruptedUnchangedId = 0x7E71;
// "Cannot create file."
const UINT kCannotCreateFileId = 5408;

}  // namespace

// The pending quit is asked for once, here, and the answer is kept: a quit that arrives later, or
// is taken from the queue, no longer changes m_stop.
CRunResult::CRunResult(EOutcome outcome, UINT nFailureId)
    : m_outcome(outcome),
      m_stop(outcome != cancelled && outcome != unchanged ? EStop::none
             : IsQuitPending()                            ? EStop::byProgramEnd
                                                          : EStop::byUser),
      m_nFailureId(nFailureId)
{
}

CRunResult CRunResult::FromEngine(int nResult, BOOL bInterrupted, UINT nFailureId)
{
  // A positive result wins over the interrupted flag: 3 with the flag set is a failure, while 0
  // with the flag set counts as cancelled.
  if (nResult > 0) return CRunResult(failed, nFailureId);
  if (nResult < 0 || bInterrupted) return CRunResult(cancelled);
  return CRunResult(done);
}

UINT CRunResult::RestoreFailureId(int nResult, UINT nOutOfMemoryId)
{
  return nResult == RESTORE_OUT_OF_MEMORY ? nOutOfMemoryId : 0;
}

CRunResult CRunResult::MakeDestinationCopy(LPCSTR lpszSource, LPCSTR lpszDestination)
{
  CMainFrame* pFrame = GetMainFrame();
  BOOL bMade;
  {
    // The scope ends before the result is built, so the flag has its old value again when the
    // caller reports the failure.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    bMade = pFrame && pFrame->MakeDestinationCopy(lpszSource, lpszDestination);
  }
  if (bMade) return CRunResult(done);
  CRunResult result(failed, kCannotCreateFileId);
  result.m_strFile = lpszDestination;
  // Kept at once because later calls can overwrite the thread's last error; Report sets it again
  // just before its box.
  result.m_dwError = ::GetLastError();
  return result;
}

void CRunResult::Report() const
{
  if (m_outcome == cancelled) {
    InfoBoxId(kInterruptedId);
  } else if (m_outcome == unchanged) {
    InfoBoxId(kInterruptedUnchangedId);
  } else if (m_outcome == failed && m_nFailureId && !m_strFile.IsEmpty()) {
    ::SetLastError(m_dwError);
    FileFailureBoxId(m_nFailureId, m_strFile);
  } else if (m_outcome == failed && m_nFailureId) {
    ErrorBoxId(m_nFailureId);
  }
}

BOOL CRunResult::Register(CWaveWnd* pSource, LPCSTR lpszResult, int nKind, const void* pRecord,
                          BOOL bWhole) const
{
  // A run that the program's end stopped keeps its part of the result, recorded as interrupted.
  if (m_outcome == cancelled && m_stop == EStop::byProgramEnd && pSource)
    return RegisterInterruptedResult(
      pSource->GetPathName(), pSource->IsRegistered() ? ESourceTree::registered : ESourceTree::unregistered,
      lpszResult, nKind, pRecord, bWhole ? ERunSpan::whole : ERunSpan::part);
  // A run that failed, was stopped by the user or had an unregistered source enters no record.
  if (m_outcome != done || !pSource || !pSource->IsRegistered()) return FALSE;
  return RegisterProcessResult(pSource->GetPathName(), lpszResult, nKind, pRecord, bWhole, nullptr);
}

BOOL CRunResult::NoteUnfinished(LPCSTR lpszSource, LPCSTR lpszResult) const
{
  if (m_outcome != cancelled || m_stop != EStop::byProgramEnd || !lpszSource) return FALSE;
  return RegisterInterruptedResult(lpszSource, ESourceTree::unregistered, lpszResult, 0, nullptr,
                                   ERunSpan::part);
}

CChartWnd* CRunResult::Show(LPCSTR lpszPath, EChartKind chart) const
{
  return ShowFile(lpszPath, chart, ERunFile::result);
}

CChartWnd* CRunResult::ShowKept(LPCSTR lpszPath) const
{
  return ShowFile(lpszPath, EChartKind::wave, ERunFile::kept);
}

CChartWnd* CRunResult::ShowFile(LPCSTR lpszPath, EChartKind chart, ERunFile kind) const
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return nullptr;
  if (m_outcome == done) return pFrame->ShowRunResult(lpszPath, chart, kind);
  // Without a done run nothing new is opened: a window already on the path is reloaded, otherwise
  // the answer is null.
  CChartWnd* pChart = pFrame->FindChildByPath(lpszPath);
  if (pChart) pChart->Reload();
  return pChart;
}

BOOL CRunResult::RemoveUnwritten(LPCSTR lpszPath, BOOL bExisted) const
{
  if (m_outcome == done || bExisted || !lpszPath) return FALSE;
  if (!FileExists(lpszPath)) return TRUE;
  // A folder of that name took the place of the result: the run began none.
  const DWORD dwAttributes = ::GetFileAttributesA(lpszPath);
  if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) return TRUE;
  // A canonical header is all a result without frames holds; the run has told why it failed.
  {
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    // More than the header means that part of the result was written, and that part stays.
    if (GetRawFileSize(lpszPath) > 44) return FALSE;
  }
  CMainFrame* pFrame = GetMainFrame();
  // A file that a window shows is not deleted from under it.
  if (pFrame && pFrame->FindChildByPath(lpszPath)) return FALSE;
  return ::DeleteFileA(lpszPath);
}
