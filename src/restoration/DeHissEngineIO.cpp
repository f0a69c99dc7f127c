/*
 * Moves an engine run's frames between a source wave file and a result file, or through a
 * processor's call-backs when the port is active. In file mode a successful SeekInput starts
 * position tracking; from then on small reads are served from a chunk in memory and large ones go
 * straight to the file. OpenResult makes m_result the destination of the writes, and CloseResult
 * completes its header. Failures the file layer has already shown are remembered, so that the
 * engine does not report them again.
 */
#include "restoration/DeHissEngineIO.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "dsp/WaveView.h"
#include "platform/afxwin/Wnd.h"
#include "restoration/DeHissEngine.h"

static CWaveFile* RecordSource(const CDeHissParams& params)
{
  if (params.m_pSourceFile) return params.m_pSourceFile;
  return params.m_pSourceWindow ? params.m_pSourceWindow->GetWaveFile() : nullptr;
}

CDeHissEngineIO::CDeHissEngineIO(const CDeHissParams& params) : CDeHissEngineIO(RecordSource(params))
{
  if (params.m_hProgressParent) SetProgressParent(CWnd::FromHandle(params.m_hProgressParent));
}

CDeHissEngineIO::CDeHissEngineIO(CWaveFile* pSource)
{
  // The source is borrowed and must outlive this object: the destructor gives it back the two
  // settings saved here.
  m_pSource = pSource;
  if (m_pSource) {
    // The engine reads 8-bit data as stored and keeps the handle for the whole run.
    m_bOldConvert = m_pSource->SetConvert8Bit(FALSE);
    m_bOldParking = m_pSource->SetParking(FALSE);
  }
}

CDeHissEngineIO::~CDeHissEngineIO()
{
  // Reading ahead moves the file past what the engine consumed: after 100 frames it may stand at
  // 16384, hence the seek back to m_nReadPos.
  if (m_pSource) {
    // The source is left where the engine stopped reading.
    if (m_bReadTracked && !m_port.m_bActive) m_pSource->Seek(m_nReadPos, 0);
    m_pSource->SetConvert8Bit(m_bOldConvert);
    m_pSource->SetParking(m_bOldParking);
  }
}

BOOL CDeHissEngineIO::GetInputFormat(WAVEFORMATEX& format)
{
  if (!m_port.m_bActive && (!m_pSource || !m_pSource->IsHeaderValid())) return FALSE;
  CWaveHeader header;
  CSoundEngineBase::GetInputFormat(header);
  header.GetFormat(format);
  return format.nBlockAlign != 0;
}

LONG CDeHissEngineIO::GetSourceFrames()
{
  if (m_port.m_bActive) return INT_MAX;
  return m_pSource ? m_pSource->GetLength() : 0;
}

BOOL CDeHissEngineIO::IsSourceFile(const CString& strName)
{
  return m_pSource && m_pSource->IsOpened() && OrvaSameFile(m_pSource->GetName(), strName);
}

BOOL CDeHissEngineIO::OpenResult(EDeHissResult kind, const CString& strName, CString& strTempName)
{
  BOOL bOk;
  if (kind == DEHISS_RESULT_TEMPORARY) {
    bOk = m_result.OpenTemp();
    if (bOk) strTempName = m_result.GetName();
  } else {
    // An existing result is opened without the create flag, because the frames outside the
    // processed range must survive.
    bOk = m_result.Open(strName,
                        DISKFILE_MODE_READWRITE | (kind == DEHISS_RESULT_NEW ? DISKFILE_MODE_CREATE : 0));
  }
  if (!bOk) {
    m_bResultTold = kind != DEHISS_RESULT_TEMPORARY && g_bShowFileErrors;
    return FALSE;
  }
  // An existing result keeps its own header; a new or temporary one takes the source's format.
  if (m_pSource && kind != DEHISS_RESULT_EXISTING) m_result.SetHeader(m_pSource->Header());
  m_result.SetConvert8Bit(FALSE);
  // A result written whole opens in its window without being read again.
  m_result.CollectPeaks();
  m_pDest = &m_result;
  return TRUE;
}

int CDeHissEngineIO::Write(const void* pBuffer, int nFrames)
{
  const int nWritten = CSoundEngineBase::Write(pBuffer, nFrames);
  if (nWritten != nFrames && !m_port.m_bActive && g_bShowFileErrors) m_bResultTold = TRUE;
  return nWritten;
}

void CDeHissEngineIO::ErrorMessage(UINT nId)
{
  if (m_bResultTold && (nId == IDS_DEHISS_DISK_FULL || nId == IDS_DEHISS_RESULT_OPEN_FAILED)) return;
  CDeHissIO::ErrorMessage(nId);
}

BOOL CDeHissEngineIO::SeekInput(LONG nFrame)
{
  const BOOL bOk = CSoundEngineBase::SeekInput(nFrame, 0) >= 0;
  m_bReadTracked = bOk && nFrame >= 0 && !m_port.m_bActive && m_pSource;
  m_nReadPos = nFrame;
  return bOk;
}

int CDeHissEngineIO::Read(void* pBuffer, int nFrames)
{
  // Without a known position there is nothing to match the chunk against, so the base class reads
  // directly.
  if (!m_bReadTracked || m_port.m_bActive || nFrames <= 0) return CSoundEngineBase::Read(pBuffer, nFrames);
  if (nFrames > READ_AHEAD_FRAMES) {
    if (m_pSource->Seek(m_nReadPos, 0) < 0) return -1;
    const int n = m_pSource->Read(pBuffer, nFrames);
    if (n < 0 || IsShortRead(n, nFrames)) return -1;
    m_nReadPos += n;
    return n;
  }
  const int align = std::max<int>(1, m_pSource->Header().m_nBlockAlign);
  // The whole request must lie in the chunk. With 20000 source frames and a read of 384 at 19656,
  // the end 20040 lies past the chunk, so it is refilled with the last 344 frames and 344 are
  // returned.
  if (m_nReadPos < m_nAheadStart || m_nReadPos + nFrames > m_nAheadStart + m_nAheadFrames) {
    // Refill from the read position; what is short of a full chunk is the end of the source.
    m_readAhead.resize(size_t(READ_AHEAD_FRAMES) * align);
    m_nAheadStart = m_nReadPos;
    m_nAheadFrames = 0;
    if (m_pSource->Seek(m_nReadPos, 0) < 0) return -1;
    const int n = m_pSource->Read(m_readAhead.data(), READ_AHEAD_FRAMES);
    if (n < 0 || IsShortRead(n, READ_AHEAD_FRAMES)) {
      // Later reads then bypass the chunk, and the destructor leaves the file position alone.
      m_bReadTracked = FALSE;
      return -1;
    }
    m_nAheadFrames = n;
  }
  const int n = int(std::max<LONG>(0, std::min<LONG>(nFrames, m_nAheadStart + m_nAheadFrames - m_nReadPos)));
  if (n > 0)
    std::memcpy(pBuffer, m_readAhead.data() + size_t(m_nReadPos - m_nAheadStart) * align, size_t(n) * align);
  m_nReadPos += n;
  return n;
}

// Fewer frames than asked before the end the header gives: the source failed or shrank.
BOOL CDeHissEngineIO::IsShortRead(int nGot, int nWanted)
{
  // At frame 900 of 1000, a request for 384 must give 100 frames; 99 count as a failure. At the
  // end, 0 is a valid answer.
  return nGot <
         std::min<LONGLONG>(nWanted, std::max<LONGLONG>(0, LONGLONG(m_pSource->GetLength()) - m_nReadPos));
}

BOOL CDeHissEngineIO::SeekOutput(LONG nFrame)
{
  CSoundEngineBase::SeekOutput(nFrame, 0);
  return TRUE;
}

int CDeHissEngineIO::ReadOutput(void* pBuffer, int nFrames)
{
  return m_port.m_bActive ? 0 : m_result.Read(pBuffer, nFrames);
}

LONG CDeHissEngineIO::CloseResult(BOOL bLeaveOpen)
{
  if (m_port.m_bActive || !m_result.IsOpened()) return 0;
  // After a failed write (a full disk) the header still counts the frames that were written.
  m_result.ResumeAfterFailure();
  // A raw file passes whatever the header flush returns.
  const BOOL bHeader = m_result.FlushHeader() >= 44 || m_result.IsRaw();
  const LONG length = m_result.GetLength();
  BOOL bClosed = TRUE;
  if (!bLeaveOpen) {
    bClosed = m_result.Close() != 0;
    m_pDest = nullptr;
  }
  return bHeader && bClosed ? length : -1;
}

void CDeHissEngineIO::LockFrame()
{
  if (m_port.m_bActive && m_port.m_pLock) m_port.m_pLock->Lock();
}

void CDeHissEngineIO::UnlockFrame()
{
  if (m_port.m_bActive && m_port.m_pLock) m_port.m_pLock->Unlock();
}

int RunDeHissFile(CDeHissParams& params, float* pRatio, const CNoisePrint* pPrint)
{
  if (pRatio) *pRatio = 0.0f;
  // Declared before the engine, which holds a reference to it, and therefore destroyed after it.
  CDeHissEngineIO io(params);
  CDeHissEngine engine(io);
  if (pPrint) engine.SetNoisePrint(pPrint);
  if (!engine.Init(&params) || !engine.Process(pRatio)) return 1;
  // Process also returns TRUE after a cancel, so the stop has to be asked for separately.
  return engine.IsInterrupted() ? -1 : 0;
}
