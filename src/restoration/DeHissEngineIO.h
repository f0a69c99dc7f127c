// The DeHiss/DeNoise engine's transfers over the block-engine I/O base: in file mode a source wave
// file and the engine's own result file, in port mode the processor's call-backs and engine lock.
// Messages are message boxes; the engine's own progress dialog opens over the progress parent
// when one is given (none without: tests and callers with their own progress). The source is read
// ahead in chunks of a fixed size.
#pragma once

#include <vector>

#include "core/SoundEngineBase.h"
#include "core/WaveFile.h"
#include "restoration/DeHissIO.h"
#include "restoration/DeHissParams.h"
#include "restoration/RestoreProgressWindow.h"

class CDeHissEngineIO : public CDeHissIO, public CSoundEngineBase {
 public:
  // File mode over an open source file (borrowed); port mode when the port is filled instead.
  explicit CDeHissEngineIO(CWaveFile* pSource = nullptr);
  // File mode as a record asks: its source file, else the file of its source window; the engine's
  // own progress dialog over its progress parent.
  explicit CDeHissEngineIO(const CDeHissParams& params);
  ~CDeHissEngineIO() override;

  BOOL IsPortMode() override { return m_port.m_bActive; }
  BOOL GetInputFormat(WAVEFORMATEX& format) override;
  LONG GetSourceFrames() override;
  BOOL IsSourceFile(const CString& strName) override;
  BOOL OpenResult(EDeHissResult kind, const CString& strName, CString& strTempName) override;
  BOOL SeekInput(LONG nFrame) override;
  int Read(void* pBuffer, int nFrames) override;
  BOOL SeekOutput(LONG nFrame) override;
  int ReadOutput(void* pBuffer, int nFrames) override;
  int Write(const void* pBuffer, int nFrames) override;
  LONG CloseResult(BOOL bLeaveOpen) override;
  void LockFrame() override;
  void UnlockFrame() override;

  CWaveFile& Result() { return m_result; }

  void SetProgressParent(CWnd* pParent) { m_progress.SetParent(pParent); }
  void OpenProgress(BOOL bTimed) override { m_progress.OpenProgress(bTimed); }
  int SetPercent(int nPercent, BOOL bPump) override { return m_progress.SetPercent(nPercent, bPump); }
  void CloseProgress() override { m_progress.CloseProgress(); }
  void ErrorMessage(UINT nId) override;

 private:
  BOOL IsShortRead(int nGot, int nWanted);
  // File mode reads the source ahead in chunks: the engine asks for a step of frames at a time.
  enum { READ_AHEAD_FRAMES = 16384 };
  std::vector<BYTE> m_readAhead;
  BOOL m_bReadTracked = FALSE;  // the read position is known (a seek succeeded)
  LONG m_nReadPos = 0;          // frame the next Read starts at
  LONG m_nAheadStart = 0;       // frames m_nAheadStart .. + m_nAheadFrames are in m_readAhead
  int m_nAheadFrames = 0;

  CRestoreProgressWindow m_progress;
  CWaveFile m_result;
  BOOL m_bOldConvert = TRUE;
  BOOL m_bOldParking = FALSE;
  // The result could not be opened or written and the file layer has told it, naming the file.
  BOOL m_bResultTold = FALSE;
};

class CNoisePrint;

// Runs DeHiss or DeNoise over a file as the record says (source, range, output, progress); pPrint
// NULL: the current noiseprint. Returns 0 when done, -1 when the user stopped it, 1 when it failed
// (the failure was shown); pRatio receives the processing time per play time.
int RunDeHissFile(CDeHissParams& params, float* pRatio = nullptr, const CNoisePrint* pPrint = nullptr);
