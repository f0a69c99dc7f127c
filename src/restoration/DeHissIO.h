// The seam between the DeHiss/DeNoise engine (and the noiseprint estimation) and the rest of the
// program: progress, messages and the frame transfers of a run. The engine I/O base provides the
// transfers in file mode (source and result wave files) and port mode (a processor's call-backs);
// CMemoryDeHissIO serves tests and benchmarks.
//
// All calls come from the thread that runs the engine. In port mode Read may throw the
// processor's stop code; the engine lets it pass and releases the frame lock on the way out.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"
#include "restoration/DeHissMessages.h"

class CDeHissProgress {
 public:
  virtual ~CDeHissProgress() = default;

  // A progress window over the caller: timed for result runs, plain for test runs and scans.
  virtual void OpenProgress(BOOL bTimed) {}
  // Percent 0..100 (101 marks the finished run); returns non-zero when the user cancelled.
  virtual int SetPercent(int nPercent, BOOL bPump) { return 0; }
  virtual void CloseProgress() {}
  virtual void ErrorMessage(UINT nId) { DeHissErrorBox(nId); }
  virtual void InfoMessage(const char* pszText) { DeHissInfoText(pszText); }
};

enum EDeHissResult { DEHISS_RESULT_NEW = 0, DEHISS_RESULT_EXISTING = 1, DEHISS_RESULT_TEMPORARY = 2 };

class CDeHissIO : public CDeHissProgress {
 public:
  virtual BOOL IsPortMode() = 0;
  // Format of the input (channels, rate, bits, block align); FALSE when there is no source.
  virtual BOOL GetInputFormat(WAVEFORMATEX& format) = 0;
  // Frames of the source; INT_MAX in port mode.
  virtual LONG GetSourceFrames() = 0;

  // File mode: creates the result file (NEW, TEMPORARY; a temporary's name goes into
  // strTempName) or opens an existing one without truncating it. FALSE when that failed.
  virtual BOOL OpenResult(EDeHissResult kind, const CString& strName, CString& strTempName) = 0;
  // TRUE when strName leads to the source file itself.
  virtual BOOL IsSourceFile(const CString& strName) { return FALSE; }
  virtual BOOL SeekInput(LONG nFrame) = 0;
  // Up to nFrames frames as stored (8-bit unsigned, 16-bit little-endian); the frames read, fewer
  // only past the end of the source, -1 when reading failed.
  virtual int Read(void* pBuffer, int nFrames) = 0;
  virtual BOOL SeekOutput(LONG nFrame) = 0;
  // Reads frames of the result file at its position (look-back of an existing output).
  virtual int ReadOutput(void* pBuffer, int nFrames) = 0;
  // Writes frames at the result's position; returns the frames written.
  virtual int Write(const void* pBuffer, int nFrames) = 0;
  // Brings the result's header up to date and closes it unless bLeaveOpen; returns the result's
  // length in frames, -1 when that failed.
  virtual LONG CloseResult(BOOL bLeaveOpen) = 0;

  // The processor's engine lock around one frame (port mode).
  virtual void LockFrame() {}
  virtual void UnlockFrame() {}
};
