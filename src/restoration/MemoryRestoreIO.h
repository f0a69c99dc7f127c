// CMemoryRestoreIO: a DeClick/ReTouch run's files in memory, for tests, benchmarks and previews.
#pragma once

#include "restoration/RestoreIO.h"

#include <string>
#include <vector>

// CRestoreIO over memory: the source, outputs and detection file are arrays,
// progress and messages are recorded. Serves tests, benchmarks and previews
// of whole buffers. Failures can be injected.
class CMemoryRestoreIO : public CRestoreIO {
 public:
  CMemoryRestoreIO(int nChannels, LONG nRate) : m_nChannels(nChannels), m_nRate(nRate) {}

  // Contents.
  std::vector<SHORT> m_source;  // interleaved frames
  std::vector<SHORT> m_output, m_second, m_range;
  std::vector<BYTE> m_detection;
  BOOL m_bDetectionExists = FALSE;
  BOOL m_bPortMode = FALSE;

  // Injected failures.
  LONG m_nWriteLimit = -1;  // frames the output takes before writes come up short; -1 none
  BOOL m_bFailOpen = FALSE;
  BOOL m_bFailClose = FALSE;
  int m_nCancelAtPercent = -1;  // SetPercent answers Cancel from this percent on
  int m_nStopCode = 1;          // port mode: thrown by a read past the end, as a processor stops an engine

  // What the engine did.
  CRestoreOpenRequest m_request;
  int m_nOpens = 0, m_nCloses = 0;
  std::vector<std::string> m_errors, m_infos;
  std::vector<int> m_percents;
  std::vector<ERestoreProgress> m_progressKinds;
  int m_nProgressOpen = 0;

  BOOL IsPortMode() override { return m_bPortMode; }
  int GetChannels() override { return m_nChannels; }
  LONG GetSampleRate() override { return m_nRate; }
  BOOL DetectionFileExists(const std::string&) override { return m_bDetectionExists; }
  BOOL OpenFiles(const CRestoreOpenRequest& request) override;
  LONG GetSourceLength() override { return (LONG)(m_source.size() / m_nChannels); }
  int ReadSource(LONG nFrame, SHORT* pFrames, int nFrames) override;
  int WriteAudio(ERestoreStream stream, const SHORT* pFrames, int nFrames) override;
  int ReadMarks(LONG nPos, BYTE* pMarks, int nCount) override;
  int WriteMarks(const BYTE* pMarks, int nCount) override;
  BOOL CloseFiles() override;
  LONG OpenScan(const std::string&) override { return m_bDetectionExists ? (LONG)m_detection.size() : -1; }
  int ReadScan(LONG nPos, BYTE* pMarks, int nCount) override { return ReadMarks(nPos, pMarks, nCount); }
  void CloseScan() override {}
  void OpenProgress(ERestoreProgress kind) override;
  int SetPercent(int nPercent, BOOL bPump) override;
  void CloseProgress() override { m_nProgressOpen--; }
  void ErrorMessage(UINT nId, const char* pszText) override { m_errors.push_back(pszText ? pszText : ""); }
  void InfoMessage(const char* pszText) override { m_infos.push_back(pszText ? pszText : ""); }

 private:
  std::vector<SHORT>& Stream(ERestoreStream stream);

  int m_nChannels;
  LONG m_nRate;
  LONG m_pos[3] = {};
  LONG m_nMarksPos = 0;
  LONG m_nWritten = 0;
};
