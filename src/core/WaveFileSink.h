// CWaveFileSink: writes a processor's output into a wave file, from a start frame and optionally only
// inside a write window; rewrites the header when the result format differs from the file's and
// finalises it when flushed or destroyed.
#pragma once

#include "core/Sink.h"
#include "core/WaveFile.h"

#include <vector>

class CWaveFileSink : public CSink {
  DECLARE_DYNCREATE(CWaveFileSink)
 public:
  CWaveFileSink();
  // Opens the file for reading and writing, keeping an existing file; with a header, sets and writes
  // it. CFileException (generic) on failure.
  CWaveFileSink(LPCSTR lpszName, const CWaveHeader* pHeader);
  // Finalises the header (errors are not thrown from here: callers that must know call Flush) and
  // closes the file.
  ~CWaveFileSink() override;

  BOOL IsReady() override { return TRUE; }
  int GetFormatSize() override { return 18; }
  int GetFormat(WAVEFORMATEX* pFormat) override;
  int Transfer(CTransferRequest* pRequest) override;
  int AttachTo(CSoundProcessor* pProcessor) override;
  BOOL SetFormat(const WAVEFORMATEX* pFormat) override;

  // Stores the window and applies it to the file when open; returns the previous on flag.
  virtual BOOL SetWriteWindow(BOOL bOn, int nFirst, int nEnd);
  virtual BOOL IsOpen();

  // Creates the file anew; seeks to the start frame when set. CFileException on failure.
  int Open(LPCSTR lpszName, const CWaveHeader* pHeader);
  void SetStartFrame(int nFrame);
  // Writes the output backwards in time into frames 0..nFrames-1, so that output that came in reverse
  // order lies forwards in the file. Output beyond nFrames stops the processor; IsReversedMisfit then
  // tells, as it does when the output ended short of nFrames.
  void SetReversed(LONG nFrames);
  BOOL IsReversedMisfit() const { return m_bReversed && (m_bMisfit || m_nReversedNext != 0); }
  // Rewrites the header from the file's size; CFileException (generic) when it cannot. Returns 44.
  int Flush();
  CWaveFile& GetFile() { return m_file; }

  CWaveFile m_file;
  LONG m_nStartFrame = -1;
  BOOL m_bWindow = FALSE;
  LONG m_nWindowFirst = 0;
  LONG m_nWindowEnd = 0;
  LONG m_nFramesTaken = 0;  // frames written (or skipped outside the window) by transfers

 private:
  void OpenFile(LPCSTR lpszName, const CWaveHeader* pHeader, int nMode);
  std::vector<BYTE> m_block;  // one transfer's frames, kept between transfers
  BOOL m_bReversed = FALSE;
  BOOL m_bMisfit = FALSE;
  LONG m_nReversedNext = 0;  // frame after the next block written backwards
};
