// CRestoreIO: what a DeClick/ReTouch run asks of its files, streams, progress and messages.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// What a DeClick/ReTouch run asks of its files when it opens them.
struct CRestoreOpenRequest {
  std::string m_strSource;
  std::string m_strOutput;
  std::string m_strSecondOutput;
  std::string m_strDetection;
  std::string m_strRangeOutput;
  BOOL m_bDetectAnew = TRUE;
  BOOL m_bRangeGiven = FALSE;
  LONG m_nRangeStart = -1;
  LONG m_nRangeEnd = -1;
  int m_nChannels = 0;          // channels the engine restores; 0 any
  BOOL m_bRangeOutput = FALSE;  // the result goes to a new range output instead of the output
  BOOL m_bSecondOutput = FALSE;
  BOOL m_bWriteMarks = TRUE;  // the run writes detection bytes
};

// Audio streams of a run.
enum ERestoreStream { RESTORE_OUTPUT = 0, RESTORE_SECOND_OUTPUT = 1, RESTORE_RANGE_OUTPUT = 2 };

// Kinds of progress window.
enum ERestoreProgress { RESTORE_PROGRESS_PLAIN = 0, RESTORE_PROGRESS_TIMED = 1, RESTORE_PROGRESS_SCAN = 2 };

// The I/O seam of the DeClick/ReTouch engines: everything a run reads, writes
// and shows goes through it. The file mode and the port mode of the engine
// I/O base implement it; tests and benchmarks use CMemoryRestoreIO.
//
// All calls come from the thread that runs the engine. In port mode
// ReadSource may throw the processor's stop code; the engines let it pass and
// free their buffers in their destructors. Audio is interleaved 16-bit frames.
class CRestoreIO {
 public:
  virtual ~CRestoreIO() = default;

  // Format and mode.
  virtual BOOL IsPortMode() = 0;
  virtual int GetChannels() = 0;
  virtual LONG GetSampleRate() = 0;

  // Files of a run. OpenFiles creates or opens the outputs and the detection
  // file as the request says and opens the source; FALSE when one failed (the
  // file layer has shown its message). CloseFiles rewrites the output headers
  // and closes every file, also after a failure; FALSE when any close failed.
  virtual BOOL DetectionFileExists(const std::string& strName) = 0;
  virtual BOOL OpenFiles(const CRestoreOpenRequest& request) = 0;
  virtual LONG GetSourceLength() = 0;
  virtual int ReadSource(LONG nFrame, SHORT* pFrames, int nFrames) = 0;
  virtual int WriteAudio(ERestoreStream stream, const SHORT* pFrames, int nFrames) = 0;
  virtual int ReadMarks(LONG nPos, BYTE* pMarks, int nCount) = 0;
  virtual int WriteMarks(const BYTE* pMarks, int nCount) = 0;
  // Writes may be collected into larger ones: this writes what is held; FALSE when a write failed.
  virtual BOOL FlushWrites() { return TRUE; }
  virtual BOOL CloseFiles() = 0;

  // A detection file read by name outside a run (the check before ReTouch,
  // the search of a block start). OpenScan gives the length in bytes or -1.
  virtual LONG OpenScan(const std::string& strName) = 0;
  virtual int ReadScan(LONG nPos, BYTE* pMarks, int nCount) = 0;
  virtual void CloseScan() = 0;

  // Progress window and message boxes. SetPercent returns nonzero on Cancel;
  // 101 is the finished mark. nId is the string-table id of the text, or 0.
  virtual void OpenProgress(ERestoreProgress kind) = 0;
  virtual int SetPercent(int nPercent, BOOL bPump) = 0;
  virtual void CloseProgress() = 0;
  virtual void ErrorMessage(UINT nId, const char* pszText) = 0;
  virtual void InfoMessage(const char* pszText) = 0;
};
