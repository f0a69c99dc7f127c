/*
 * Writes a processor's output frames to a wave file, either onwards from the file's position or
 * backwards from a given end. Transfer moves the frames, and Flush, which the destructor also
 * calls, brings the header's sizes in step with the file at the end. Failures to open or to write
 * the header throw, while a failed write in Transfer stops the sink for good and aborts the
 * processor.
 */
#include "core/WaveFileSink.h"

#include "core/ReverseRange.h"
#include "core/SoundProcessor.h"
#include "core/WaveBuffer.h"
#include "platform/afx/Exception.h"
#include "platform/base/Files.h"

#include <vector>

IMPLEMENT_DYNCREATE(CWaveFileSink, CSink)

CWaveFileSink::CWaveFileSink() = default;

CWaveFileSink::CWaveFileSink(LPCSTR lpszName, const CWaveHeader* pHeader)
{
  OpenFile(lpszName, pHeader, 6);
}

CWaveFileSink::~CWaveFileSink()
{
  if (IsOpen()) {
    try {
      // An exception must not leave a destructor, so a failed header write is swallowed and the
      // file is closed all the same.
      Flush();
    } catch (CException* e) {
      e->Delete();
    }
    m_file.Close();
  }
}

namespace {

// TRUE when the file is there and holds no byte.
BOOL IsEmptyFile(LPCSTR lpszName)
{
  HANDLE h = CreateFileA(lpszName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file counts as not empty, and OPEN_EXISTING keeps the test from creating it.
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwHigh = 0;
  const DWORD dwLow = GetFileSize(h, &dwHigh);
  CloseHandle(h);
  // Both halves are needed: a file of exactly 4 GB has a low half of 0.
  return dwLow == 0 && dwHigh == 0;
}

}  // namespace

void CWaveFileSink::OpenFile(LPCSTR lpszName, const CWaveHeader* pHeader, int nMode)
{
  // An empty file (a temporary name made ahead) has nothing to keep: the output starts it anew.
  if (!(nMode & DISKFILE_MODE_CREATE) && IsEmptyFile(lpszName)) nMode |= DISKFILE_MODE_CREATE;
  if (!m_file.Open(lpszName, nMode)) AfxThrowFileException(CFileException::generic, -1, lpszName);
  // Without a header given, whatever the file holds is left as it is. A given one is written at
  // once, so a file that cannot take it fails here and not at the first transfer.
  if (pHeader) {
    m_file.SetHeader(*pHeader);
    if (m_file.FlushHeader() != 44) AfxThrowFileException(CFileException::generic, -1, lpszName);
  }
}

int CWaveFileSink::Open(LPCSTR lpszName, const CWaveHeader* pHeader)
{
  OpenFile(lpszName, pHeader, 0x1002);
  // A negative start frame leaves the position alone and is itself the return value.
  if (m_nStartFrame >= 0) return m_file.Seek(m_nStartFrame, 0);
  return m_nStartFrame;
}

BOOL CWaveFileSink::IsOpen()
{
  return !(m_file.GetName()[0] == 0);
}

int CWaveFileSink::GetFormat(WAVEFORMATEX* pFormat)
{
  m_file.GetFormatOrDefault(*pFormat);
  pFormat->cbSize = 0;
  return 18;
}

int CWaveFileSink::AttachTo(CSoundProcessor* pProcessor)
{
  m_file.SetConvert8Bit(!pProcessor->AcceptsEightBit());
  return pProcessor->AttachSink(this);
}

BOOL CWaveFileSink::SetFormat(const WAVEFORMATEX* pFormat)
{
  WAVEFORMATEX current = {};
  m_file.GetFormatOrDefault(current);
  CWaveHeader now(current);
  CWaveHeader wanted(*pFormat);
  // An equal format leaves the header unwritten.
  if (now.IsSameFormat(wanted)) return TRUE;
  m_file.SetHeaderFields(wanted);
  m_file.FlushHeader();
  // The window is given in frames, and the new format may have another frame size, so it is set
  // again.
  if (m_bWindow) m_file.SetWriteWindow(TRUE, m_nWindowFirst, m_nWindowEnd);
  return TRUE;
}

void CWaveFileSink::SetStartFrame(int nFrame)
{
  // Kept for a later Open when no file is open yet.
  m_nStartFrame = nFrame;
  if (IsOpen()) m_file.Seek(nFrame, 0);
}

void CWaveFileSink::SetReversed(LONG nFrames)
{
  m_bReversed = TRUE;
  m_bMisfit = FALSE;
  // The frame after the next block to write. With 1000 frames expected, a first block of 256 goes
  // to frames 744 to 999 and the next one ends at 744.
  m_nReversedNext = nFrames;
}

BOOL CWaveFileSink::SetWriteWindow(BOOL bOn, int nFirst, int nEnd)
{
  BOOL bPrevious = m_bWindow;
  m_bWindow = bOn;
  m_nWindowFirst = nFirst;
  m_nWindowEnd = nEnd;
  if (IsOpen()) m_file.SetWriteWindow(bOn, nFirst, nEnd);
  return bPrevious;
}

int CWaveFileSink::Flush()
{
  m_file.GetLength();
  if (m_file.FlushHeader() != 44) AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
  return 44;
}

int CWaveFileSink::Transfer(CTransferRequest* pRequest)
{
  CWaveBuffer* pOutput = pRequest->m_pOutput;
  int nFrames = pOutput->GetFrameCount();
  if (m_bStopped || nFrames <= 0) return 1;
  std::vector<BYTE>& block = m_block;
  if (block.size() < size_t(nFrames) * pOutput->GetBlockAlign())
    block.resize(size_t(nFrames) * pOutput->GetBlockAlign());
  pOutput->Seek(0);
  int nRead = pOutput->Read(block.data(), nFrames);
  if (m_bReversed) {
    // More frames than SetReversed announced would land before frame 0; nothing of this block is
    // written.
    if (nRead > m_nReversedNext) {
      m_bMisfit = TRUE;
      m_bStopped = TRUE;
      pRequest->m_bAbort = TRUE;
      return 1;
    }
    ReverseFrameOrder(block.data(), nRead, pOutput->GetBlockAlign());
    if (m_file.Seek(m_nReversedNext - nRead, 0) < 0) {
      m_bStopped = TRUE;
      pRequest->m_bAbort = TRUE;
      return 1;
    }
    // Moved before the write is known to succeed, which does no harm: a short write stops the
    // sink.
    m_nReversedNext -= nRead;
  }
  int nWritten = m_file.Write(block.data(), nRead);
  if (nWritten > 0) {
    // Only the frames the file took leave the buffer.
    pOutput->Discard(nWritten);
    m_nFramesTaken += nWritten;
  }
  if (nWritten < nRead) {
    // A full disk or a file error: take nothing more and stop the processor.
    m_bStopped = TRUE;
    pRequest->m_bAbort = TRUE;
  }
  return 1;
}
