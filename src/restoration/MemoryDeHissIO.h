// CDeHissIO over memory: source and result are byte arrays in the stored sample format; progress
// and messages are recorded. Failures and cancels can be injected.
#pragma once

#include <string>
#include <vector>

#include "restoration/DeHissIO.h"

class CMemoryDeHissIO : public CDeHissIO {
 public:
  CMemoryDeHissIO(int nChannels, int nRate, int nBits);

  // Contents, interleaved frames as stored.
  std::vector<BYTE> m_source;
  std::vector<BYTE> m_result;
  void SetSource16(const std::vector<SHORT>& samples);
  std::vector<SHORT> Result16() const;

  BOOL m_bPortMode = FALSE;
  // Injected failures: the result takes this many frames in all, then writes come up short.
  LONG m_nWriteLimit = -1;
  BOOL m_bFailOpen = FALSE;
  int m_nCancelAtPercent = -1;

  // What the engine did.
  std::vector<UINT> m_errors;
  std::vector<std::string> m_infos;
  std::vector<int> m_percents;
  int m_nProgressOpen = 0;
  int m_nProgressOpened = 0;
  BOOL m_bResultOpen = FALSE;
  EDeHissResult m_resultKind = DEHISS_RESULT_NEW;
  int m_nLocks = 0;
  int m_nMaxLockDepth = 0;
  LONG m_nFramesRead = 0;

  BOOL IsPortMode() override { return m_bPortMode; }
  BOOL GetInputFormat(WAVEFORMATEX& format) override;
  LONG GetSourceFrames() override;
  BOOL OpenResult(EDeHissResult kind, const CString& strName, CString& strTempName) override;
  BOOL SeekInput(LONG nFrame) override;
  int Read(void* pBuffer, int nFrames) override;
  BOOL SeekOutput(LONG nFrame) override;
  int ReadOutput(void* pBuffer, int nFrames) override;
  int Write(const void* pBuffer, int nFrames) override;
  LONG CloseResult(BOOL bLeaveOpen) override;
  void OpenProgress(BOOL bTimed) override;
  int SetPercent(int nPercent, BOOL bPump) override;
  void CloseProgress() override { m_nProgressOpen--; }
  void ErrorMessage(UINT nId) override { m_errors.push_back(nId); }
  void InfoMessage(const char* pszText) override { m_infos.push_back(pszText ? pszText : ""); }
  void LockFrame() override;
  void UnlockFrame() override { m_nLocks--; }

 private:
  WAVEFORMATEX m_format = {};
  LONG m_nInput = 0;
  LONG m_nOutput = 0;
};
