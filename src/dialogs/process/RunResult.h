// CRunResult: how a processing run ended and what follows from it. Only a run that is done enters
// its history record, registers the result in the audio tree and opens the result; a cancelled run
// says so and reloads only the windows already showing its files (they changed on disk); a failed
// run says why, unless the process has said it already. A run that the program's end (a termination
// signal) cancelled keeps its partial result with a note that its next opening tells. A run stopped
// before it changed its destination says that it is as it was.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CChartWnd;
class CWaveWnd;
enum class ERunFile;    // shell/MainFrame.h
enum class EChartKind;  // shell/MainFrame.h

class CRunResult {
 public:
  // unchanged: stopped before it wrote any of its result, the destination as it was before the run.
  enum EOutcome { done, cancelled, failed, unchanged };

  // Who stopped a cancelled run: the user, or the program's end (a termination signal's quit, still
  // waiting for the program's own loop when the run ended).
  enum class EStop { none, byUser, byProgramEnd };

  // Made when the run has ended: a cancelled run takes who stopped it from the quit then waiting.
  explicit CRunResult(EOutcome outcome, UINT nFailureId = 0);
  // From an engine's result (0 done, -1 interrupted, positive failed) and its interrupted flag.
  static CRunResult FromEngine(int nResult, BOOL bInterrupted, UINT nFailureId);
  // The message a restoration engine's result leaves to its caller: nOutOfMemoryId for a memory
  // failure, none for the others (the engine has shown them).
  static UINT RestoreFailureId(int nResult, UINT nOutOfMemoryId);
  // A run over a block writes into a copy of the source: done when the destination is (or has been
  // made) one, else a failure whose message, "Cannot create file.", names the destination and the
  // cause (the copy's own messages are held back: one failure, one box).
  static CRunResult MakeDestinationCopy(LPCSTR lpszSource, LPCSTR lpszDestination);

  EOutcome GetOutcome() const { return m_outcome; }
  EStop GetStop() const { return m_stop; }
  BOOL IsDone() const { return m_outcome == done; }
  UINT GetFailureId() const { return m_outcome == failed ? m_nFailureId : 0; }
  // The message of a run that did not finish (none for a failure already reported).
  void Report() const;
  // A done run of a registered source: the result's tree entry and its history record. A run that
  // the program's end stopped: its partial result recorded as interrupted (RegisterInterruptedResult).
  BOOL Register(CWaveWnd* pSource, LPCSTR lpszResult, int nKind, const void* pRecord, BOOL bWhole) const;
  // The same for a run that keeps no history (Mix, Suppress lead vocal, Split, Unite, Add): only a run
  // that the program's end stopped leaves a note beside its partial result, which its next opening tells.
  BOOL NoteUnfinished(LPCSTR lpszSource, LPCSTR lpszResult) const;
  // The window showing the file is reloaded; a done run opens the file when none shows it.
  CChartWnd* Show(LPCSTR lpszPath, EChartKind chart) const;
  // The same for a file a conversion made for the user to keep (Split, Unite, Mix, Add): not noted
  // as a run's result, so a later run asks before it replaces it.
  CChartWnd* ShowKept(LPCSTR lpszPath) const;
  // A run that did not finish removes the result file it began when it holds no frame; a file that
  // was there before the run (bExisted) is kept. TRUE when such a run left no result file.
  BOOL RemoveUnwritten(LPCSTR lpszPath, BOOL bExisted) const;

 private:
  CChartWnd* ShowFile(LPCSTR lpszPath, EChartKind chart, ERunFile kind) const;

  EOutcome m_outcome;
  EStop m_stop;
  UINT m_nFailureId;
  // The file a failure's message names, and the error that says why.
  CString m_strFile;
  DWORD m_dwError = 0;
};
