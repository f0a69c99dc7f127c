// CProcessRunner: runs a sound processor thread from a wave file (optionally a frame range) into a
// wave file (optionally from a start frame and only inside a write window) and waits for it on the
// calling thread, in one pass or, for linear phase, in two: forwards into a temporary file, then
// backwards in time through it, so that the phase shifts of a recursive filter cancel. The two
// passes run over the source continued by half a second of predicted sound at both ends
// (EdgeExtension.h), so that each has settled when it reaches the source and the result starts
// and ends as its middle runs; a processor that starts from the signal itself gets no extensions,
// nor does one whose output is not as long as its input.
//
// Results: 0 when the destination holds the complete result; non-zero when a file could not be opened
// or written (a full disk), the processor ended with an error, or the user cancelled.
#pragma once

#include "core/SoundProcessor.h"
#include "platform/afx/Object.h"
#include "ui/ProgressSink.h"

class CWnd;
class CWaveFileFeed;
class CWaveFileSink;

// Opens the percent dialog a runner shows when asked to, over its owner (the shell installs the
// program's progress dialog); without a factory a run shows none. Returns the previous factory.
typedef CProgressSink* (*RUNPROGRESSFACTORY)(CWnd* pOwner);
RUNPROGRESSFACTORY SetRunProgressFactory(RUNPROGRESSFACTORY pfnFactory);

// Progress callback: the fraction done (0 .. 1); a non-zero answer stops the run like a cancel.
typedef int (*RUNPROGRESSPROC)(double dFraction);

class CProcessRunner : public CObject {
 public:
  explicit CProcessRunner(CSoundProcessor* pProcessor);
  // Terminates the processor when the runner still holds it.
  ~CProcessRunner() override;

  int Run(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShowDialog, RUNPROGRESSPROC pfnProgress,
          BOOL bKeepProcessor);
  int RunTwoPass(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShowDialog, RUNPROGRESSPROC pfnProgress,
                 BOOL bKeepProcessor);
  // Terminates the processor (if still held) and forgets it.
  void TerminateProcessor();

  CSoundProcessor* m_pProcessor;
  CWnd* m_pTitle = nullptr;  // owner of the progress dialog
  LONG m_nFirst = -1;        // first source frame; -1: the whole file
  LONG m_nEnd = -1;          // frame after the last source frame; -1: to the end
  LONG m_nStartFrame = -1;   // destination frame where writing starts; -1: the first
  BOOL m_bWindow = FALSE;
  LONG m_nWindowFirst = 0;
  LONG m_nWindowEnd = 0;
  // The record of the backward pass of RunTwoPass, when it differs from the forward pass's (NULL:
  // the processor keeps its parameters). Not owned.
  CProcessParams* m_pBackwardParams = nullptr;
  // Set when the user cancelled the last run in its progress dialog.
  BOOL m_bCancelled = FALSE;
  // A cancel in the forward pass of RunTwoPass ends its input where it has been read to, and the
  // backward pass still runs over the frames done (the run then counts as cancelled).
  BOOL m_bBackOverDone = FALSE;
  // What a stop of RunTwoPass left in the destination: the frames both passes finished (a stop in
  // the forward pass with m_bBackOverDone; a stop after it is not taken, so that it never keeps less),
  // or the destination as it was before the run (every other stop: no pass writes into a destination
  // that holds frames before the result is complete).
  enum class ETwoPassStop { notStopped, keptPartDone, keptDestination };
  ETwoPassStop m_twoPassStop = ETwoPassStop::notStopped;

 private:
  enum PassResult { passOk, passFailed, passCancelled };
  enum PercentKind { percentRange, percentForward, percentCountdown };
  // stopIgnored: the pass runs to its end whatever the dialog and the callback answer.
  enum PassStop { stopTaken, stopIgnored };
  // Starts the processor on an attached feed and sink and polls until it has finished.
  PassResult RunPass(CWaveFileFeed* pFeed, CWaveFileSink* pSink, CProgressSink* pDialog, PercentKind kind,
                     RUNPROGRESSPROC pfnProgress, PassStop stop);
  // Ends a completed pass: a whole-file destination loses an old tail; the header is finalised.
  void FinishSink(CWaveFileSink* pSink, BOOL bWholeFile);

  // The phases of RunTwoPass. The frames of predicted sound before and after the source's own in the
  // forward result (none when the processor starts from the signal or its output is not as long as
  // its input).
  struct EdgeFrames {
    int nBefore = 0;
    int nAfter = 0;
  };
  // Forwards from the source (its range) into the temporary file.
  PassResult ForwardPass(LPCSTR lpszSource, LPCSTR lpszTemp, CProgressSink* pDialog, EdgeFrames& edges);
  // Backwards in time through the temporary file into the target, which then holds the result in
  // forward order.
  PassResult BackwardPass(LPCSTR lpszTemp, LPCSTR lpszTarget, CProgressSink* pDialog,
                          RUNPROGRESSPROC pfnProgress);
  // The whole two-pass result into the destination (its start frame and window) without the edges'
  // frames. CFileException on failure.
  void CopyWithoutExtensions(LPCSTR lpszWhole, LPCSTR lpszDestination, const EdgeFrames& edges);
};

// Sets the processor's parameters (adjusted for linear phase) and runs it from one wave file into
// another, in two passes when the record asks for linear phase. The processor is terminated when it
// returns. 0 on success, non-zero on failure.
int RunProcessorFileToFile(CSoundProcessor* pProcessor, CProcessParams* pParams, LPCSTR lpszSource,
                           LPCSTR lpszDestination, RUNPROGRESSPROC pfnProgress);
