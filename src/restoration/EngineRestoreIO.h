// CEngineRestoreIO: the files, audio port and messages of a DeClick/ReTouch run in the program.
#pragma once

#include "core/DetFile.h"
#include "core/SoundEngineBase.h"
#include "core/WaveFile.h"
#include "restoration/RestoreIO.h"
#include "restoration/RestoreProgressWindow.h"

#include <functional>
#include <vector>

// CRestoreIO over the engine I/O base. In file mode a run reads its source
// wave file and writes its output, second output or range output and its
// detection file; in port mode (the processor has filled m_port) every audio
// transfer goes through the port, no file is opened and no detection byte is
// written. Messages go to the program's message boxes.
//
// Reads are positional: each one seeks first unless it continues the last.
// A port call-back that throws the processor's stop code passes through.
class CEngineRestoreIO : public CRestoreIO, public CSoundEngineBase {
 public:
  CEngineRestoreIO();
  ~CEngineRestoreIO() override;
  CEngineRestoreIO(const CEngineRestoreIO&) = delete;
  CEngineRestoreIO& operator=(const CEngineRestoreIO&) = delete;

  // The progress of a run: a call-back when one is given, else the progress
  // dialog over the parent window when one is given, else none (SetPercent
  // never answers Cancel then).
  std::function<int(int nPercent)> m_onPercent;
  void SetProgressParent(CWnd* pParent) { m_progress.SetParent(pParent); }

  BOOL IsPortMode() override { return m_port.m_bActive; }
  // Of the port's input, else of the source opened last (0 before one was).
  int GetChannels() override;
  LONG GetSampleRate() override;

  BOOL DetectionFileExists(const std::string& strName) override;
  BOOL OpenFiles(const CRestoreOpenRequest& request) override;
  LONG GetSourceLength() override;
  int ReadSource(LONG nFrame, SHORT* pFrames, int nFrames) override;
  int WriteAudio(ERestoreStream stream, const SHORT* pFrames, int nFrames) override;
  int ReadMarks(LONG nPos, BYTE* pMarks, int nCount) override;
  int WriteMarks(const BYTE* pMarks, int nCount) override;
  BOOL FlushWrites() override;
  BOOL CloseFiles() override;

  LONG OpenScan(const std::string& strName) override;
  int ReadScan(LONG nPos, BYTE* pMarks, int nCount) override;
  void CloseScan() override;

  void OpenProgress(ERestoreProgress kind) override;
  int SetPercent(int nPercent, BOOL bPump) override;
  void CloseProgress() override { m_progress.CloseProgress(); }
  void ErrorMessage(UINT nId, const char* pszText) override;
  void InfoMessage(const char* pszText) override;

 private:
  CWaveFile* Stream(ERestoreStream stream);
  BOOL RefuseSameFile(const CRestoreOpenRequest& request);
  BOOL OpenSource(const CRestoreOpenRequest& request);
  BOOL OpenDetection(const CRestoreOpenRequest& request);
  BOOL OpenOutputs(const CRestoreOpenRequest& request);

  CRestoreProgressWindow m_progress;
  CWaveFile m_source, m_output, m_second, m_range;
  CDetFile m_det, m_scan;
  CWaveHeader m_sourceHeader;
  BOOL m_bHaveSource = FALSE;
  BOOL m_bRangeOutput = FALSE;
  // A write of the run failed and the file layer has told it, naming the file: the engine's own
  // "disk full" message would tell it a second time.
  BOOL m_bWriteTold = FALSE;
  // Files of a run are open (closed files stay reopenable: a second close would write them again).
  BOOL m_bFilesOpen = FALSE;
  LONG m_nNextRead = -1;  // the frame the source (or the port's input) stands at, -1 unknown
  // The last two reads of the source file: the channels of a pair each read the same blocks in turn.
  struct SourceRead {
    LONG nFrame = -1;
    int nFrames = 0;
    std::vector<SHORT> samples;
  };
  SourceRead m_lastReads[2];
  // Marks held to be written in larger pieces.
  std::vector<BYTE> m_heldMarks;
  std::vector<int> m_heldPieces;  // the lengths of the writes the held marks came in
  BOOL FlushMarks();
  void WriteFailed();
  BOOL m_bWriteFailed = FALSE;  // a write of this run failed
  int m_nOlderRead = 0;
  BOOL CopyLastRead(LONG nFrame, SHORT* pFrames, int nFrames);
  void KeepLastRead(LONG nFrame, const SHORT* pFrames, int nFrames);
};
