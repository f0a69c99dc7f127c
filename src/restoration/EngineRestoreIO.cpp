/*
 * Supplies a restoration run with source frames, takes its audio and detection marks, and shows
 * its progress and messages, over wave files or a port's call-backs. In file mode OpenFiles comes
 * first: it opens the marks, the source and then the outputs, which need the source's header.
 * ReadSource remembers recent stereo blocks, while WriteMarks gathers marks in memory until
 * FlushMarks writes them, at the latest in CloseFiles. A failed write sets flags that keep the
 * same failure from being told twice. The scan file is independent of all this and has its own
 * open, read and close calls.
 */
#include "restoration/EngineRestoreIO.h"

#include "dsp/EngineIO.h"

#include "platform/base/TemporaryChange.h"

#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

#include <algorithm>
#include <cstring>

namespace {

const char kFormat[] =
  "The format of the source file cannot be restored: it must be mono or stereo PCM with 8 or 16 bits per "
  "sample.";
const char kShortOutput[] =
  "The result file does not reach the end of the range: process the whole file first.";
const char kOtherFormat[] = "The result file has another format than the source.";
const char kSameFile[] = "The input and output files have the same name.";

// Marks held before they are written.
const size_t kHeldMarks = 131072;

}  // namespace

CEngineRestoreIO::CEngineRestoreIO() = default;

CEngineRestoreIO::~CEngineRestoreIO()
{
  CloseFiles();
  CloseScan();
}

int CEngineRestoreIO::GetChannels()
{
  if (IsPortMode()) {
    CWaveHeader header;
    // Zeroed first, so that a port which fills in nothing yields 0 channels.
    header.m_nChannels = 0;
    GetInputFormat(header);
    return header.m_nChannels;
  }
  return m_bHaveSource ? m_sourceHeader.m_nChannels : 0;
}

LONG CEngineRestoreIO::GetSampleRate()
{
  if (IsPortMode()) {
    CWaveHeader header;
    header.m_nSamplesPerSec = 0;
    GetInputFormat(header);
    return (LONG)header.m_nSamplesPerSec;
  }
  return m_bHaveSource ? (LONG)m_sourceHeader.m_nSamplesPerSec : 0;
}

BOOL CEngineRestoreIO::DetectionFileExists(const std::string& strName)
{
  return !strName.empty() && FileExists(strName.c_str());
}

BOOL CEngineRestoreIO::OpenFiles(const CRestoreOpenRequest& request)
{
  // Whatever an earlier run left open is closed first.
  CloseFiles();
  // Set before anything is opened: when a later step fails, the files already open stay so until
  // CloseFiles runs, and it does nothing without this flag.
  m_bFilesOpen = TRUE;
  m_bRangeOutput = request.m_bRangeOutput;
  m_nNextRead = -1;
  m_bWriteFailed = FALSE;
  // Blocks kept from an earlier source must not answer reads of the new one; -1 matches no
  // request, since ReadSource refuses negative frames.
  for (SourceRead& read : m_lastReads) read.nFrame = -1;
  if (!RefuseSameFile(request) || !OpenDetection(request) || !OpenSource(request) || !OpenOutputs(request))
    return FALSE;
  // The base class gets its source and destination only once every file is open.
  m_pSource = &m_source;
  m_pDest = m_bRangeOutput ? &m_range : &m_output;
  return TRUE;
}

// A file the run writes must not be its source: creating it would empty the source.
BOOL CEngineRestoreIO::RefuseSameFile(const CRestoreOpenRequest& request)
{
  // Only files this run will write are compared: the second output is not opened in range mode,
  // and a detection file that is merely read may be any file. Unused entries are null and skipped.
  const std::string* written[] = {
    request.m_bRangeOutput ? &request.m_strRangeOutput : &request.m_strOutput,
    request.m_bSecondOutput && !request.m_bRangeOutput ? &request.m_strSecondOutput : nullptr,
    request.m_bWriteMarks ? &request.m_strDetection : nullptr};
  for (const std::string* pName : written) {
    if (pName && !pName->empty() && OrvaSameFile(request.m_strSource.c_str(), pName->c_str())) {
      ErrorMessage(0, kSameFile);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CEngineRestoreIO::OpenDetection(const CRestoreOpenRequest& request)
{
  const char* pszName = request.m_strDetection.c_str();
  // The marks are written from start to end: the file grows about a megabyte at a time.
  m_det.SetGrowthBlocks(request.m_bWriteMarks ? 64 : 1);
  // A missing detection file is created even when the run only reads marks; it is then simply
  // empty.
  if (!FileExists(pszName)) {
    if (!m_det.Open(pszName, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return FALSE;
  } else if (!m_det.Open(pszName, request.m_bWriteMarks ? DISKFILE_MODE_READWRITE : DISKFILE_MODE_READ)) {
    return FALSE;
  }
  if (request.m_bWriteMarks && request.m_bRangeGiven && request.m_bDetectAnew && request.m_nRangeStart > 0) {
    // The range's bytes are rewritten in place; a file that ends before the
    // range (a new one too) gets zero bytes up to it, so the marks land on
    // their own frames.
    const LONG nStart = request.m_nRangeStart;
    // Marks take one byte per frame, so the length is also a frame count. With an empty file and a
    // start of 10000, the loop writes 4096, 4096 and 1808 zeros.
    LONG nLength = m_det.GetLength();
    if (nLength < nStart) {
      BYTE zeros[4096] = {};
      m_det.Seek(0, FILE_END);
      while (nLength < nStart) {
        const int nWant = (int)std::min<LONG>(sizeof(zeros), nStart - nLength);
        if (m_det.Write(zeros, nWant) != nWant) return FALSE;
        nLength += nWant;
      }
    }
    m_det.Seek(nStart, FILE_BEGIN);
  }
  return TRUE;
}

BOOL CEngineRestoreIO::OpenSource(const CRestoreOpenRequest& request)
{
  m_source.SetConvert8Bit(TRUE);
  if (!m_source.Open(request.m_strSource.c_str(), DISKFILE_MODE_READ)) return FALSE;
  const CWaveHeader& h = m_source.Header();
  // A requested channel count of 0 accepts both mono and stereo; any other value must match the
  // file.
  if (h.m_wFormatTag != WAVE_FORMAT_PCM || !IsEngineFormat(h.m_nChannels, h.m_wBitsPerSample) ||
      (request.m_nChannels > 0 && h.m_nChannels != request.m_nChannels)) {
    ErrorMessage(0, kFormat);
    return FALSE;
  }
  // Copied, because OpenOutputs writes it into the new files and CloseFiles uses it again for the
  // output.
  m_sourceHeader = h;
  m_bHaveSource = TRUE;
  return TRUE;
}

BOOL CEngineRestoreIO::OpenOutputs(const CRestoreOpenRequest& request)
{
  const UINT nCreate = DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE;
  if (m_bRangeOutput) {
    m_range.SetConvert8Bit(TRUE);
    return m_range.Open(request.m_strRangeOutput.c_str(), nCreate) && m_range.SetHeader(m_sourceHeader);
  }
  m_output.SetConvert8Bit(TRUE);
  // The output is created afresh, losing any old content, unless the run both detects anew and has
  // a range; only then is an existing file patched.
  if (!request.m_bDetectAnew || !request.m_bRangeGiven) {
    if (!m_output.Open(request.m_strOutput.c_str(), nCreate) || !m_output.SetHeader(m_sourceHeader))
      return FALSE;
    // A result written whole opens in its window without being read again.
    m_output.CollectPeaks();
  } else {
    // A range rewritten in place: the output must hold the range whole, in
    // the source's format.
    if (!FileExists(request.m_strOutput.c_str())) {
      ErrorMessage(0, kShortOutput);
      return FALSE;
    }
    if (!m_output.Open(request.m_strOutput.c_str(), DISKFILE_MODE_READWRITE)) return FALSE;
    if (!m_output.Header().IsSameFormat(m_sourceHeader)) {
      ErrorMessage(0, kOtherFormat);
      return FALSE;
    }
    // The range end is inclusive: an end of 999 needs 1000 frames. The sum is taken in 64 bits so
    // that the largest LONG cannot overflow.
    if ((LONGLONG)m_output.GetLength() < (LONGLONG)request.m_nRangeEnd + 1) {
      ErrorMessage(0, kShortOutput);
      return FALSE;
    }
    if (m_output.Seek(std::max<LONG>(0, request.m_nRangeStart), FILE_BEGIN) == -1) return FALSE;
  }
  if (request.m_bSecondOutput) {
    m_second.SetConvert8Bit(TRUE);
    if (!m_second.Open(request.m_strSecondOutput.c_str(), nCreate) || !m_second.SetHeader(m_sourceHeader) ||
        m_second.FlushHeader() != 44)
      return FALSE;
    m_second.CollectPeaks();
  }
  return TRUE;
}

LONG CEngineRestoreIO::GetSourceLength()
{
  if (IsPortMode()) return 0x7fffffff;
  return m_source.IsOpened() ? m_source.GetLength() : 0;
}

int CEngineRestoreIO::ReadSource(LONG nFrame, SHORT* pFrames, int nFrames)
{
  if (nFrames <= 0 || nFrame < 0) return 0;
  if (!IsPortMode() && !m_source.IsOpened()) return 0;
  // A kept block is copied without touching the file or m_nNextRead, so the next sequential read
  // still continues without a seek.
  if (!IsPortMode() && CopyLastRead(nFrame, pFrames, nFrames)) return nFrames;
  // Consecutive blocks need no seek; after a failed or empty read m_nNextRead is -1, which forces
  // one.
  if (nFrame != m_nNextRead) {
    m_nNextRead = -1;
    if (SeekInput(nFrame, FILE_BEGIN) == -1 && !IsPortMode()) return -1;
  }
  const int nGot = Read(pFrames, nFrames);
  m_nNextRead = nGot > 0 ? nFrame + nGot : -1;
  // A port has no known length, so a short read is passed on as it is.
  if (IsPortMode()) return nGot;
  // A file source gives every frame its header counts; fewer means it failed or shrank.
  if (nGot < std::min<LONGLONG>(nFrames, std::max<LONGLONG>(0, (LONGLONG)GetSourceLength() - nFrame))) {
    m_nNextRead = -1;
    return -1;
  }
  // Only full blocks are kept, because CopyLastRead matches the requested count and copies the
  // whole block.
  if (nGot == nFrames) KeepLastRead(nFrame, pFrames, nFrames);
  return nGot;
}

BOOL CEngineRestoreIO::CopyLastRead(LONG nFrame, SHORT* pFrames, int nFrames)
{
  for (const SourceRead& read : m_lastReads) {
    // Start and count must both be equal; a request for part of a kept block goes to the file.
    if (read.nFrame == nFrame && read.nFrames == nFrames) {
      std::memcpy(pFrames, read.samples.data(), read.samples.size() * sizeof(SHORT));
      return TRUE;
    }
  }
  return FALSE;
}

void CEngineRestoreIO::KeepLastRead(LONG nFrame, const SHORT* pFrames, int nFrames)
{
  // Only the channels of a pair read a block twice; longer reads than the sample loop's are not kept.
  const size_t nSamples = (size_t)nFrames * m_sourceHeader.m_nChannels;
  if (m_sourceHeader.m_nChannels != 2 || nSamples > 32768) return;
  SourceRead& read = m_lastReads[m_nOlderRead];
  read.nFrame = nFrame;
  read.nFrames = nFrames;
  read.samples.assign(pFrames, pFrames + nSamples);
  // The index flips between 0 and 1, so after blocks A and B a block C replaces A.
  m_nOlderRead ^= 1;
}

CWaveFile* CEngineRestoreIO::Stream(ERestoreStream stream)
{
  switch (stream) {
    case RESTORE_SECOND_OUTPUT:
      return &m_second;
    case RESTORE_RANGE_OUTPUT:
      return &m_range;
    default:
      return &m_output;
  }
}

int CEngineRestoreIO::WriteAudio(ERestoreStream stream, const SHORT* pFrames, int nFrames)
{
  // A port takes only the main output; frames for the other streams are dropped but reported as
  // written, so the run carries on.
  if (IsPortMode()) return stream == RESTORE_OUTPUT ? Write(pFrames, nFrames) : nFrames;
  CWaveFile* pFile = Stream(stream);
  if (!pFile->IsOpened()) return -1;
  const int nWritten = pFile->Write(pFrames, nFrames);
  if (nWritten != nFrames) WriteFailed();
  return nWritten;
}

int CEngineRestoreIO::ReadMarks(LONG nPos, BYTE* pMarks, int nCount)
{
  if (IsPortMode() || !m_det.IsOpened() || nCount <= 0 || nPos < 0) return 0;
  // Held marks go out before the seek: the read then sees them, and they land at the position they
  // were meant for.
  if (!FlushMarks() || m_det.Seek(nPos, FILE_BEGIN) != nPos) return 0;
  return std::max(0, m_det.Read(pMarks, nCount));
}

int CEngineRestoreIO::WriteMarks(const BYTE* pMarks, int nCount)
{
  if (IsPortMode()) return nCount;
  if (!m_det.IsOpened()) return -1;
  if (nCount <= 0) return 0;
  // With 131000 marks held, 100 more would exceed 131072, so the held ones are written first and
  // the 100 start a new batch. A piece of 131072 or more also empties the buffer here and is then
  // written directly, which keeps the order.
  if (m_heldMarks.size() + nCount > kHeldMarks && !FlushMarks()) return -1;
  if ((size_t)nCount < kHeldMarks) {
    m_heldMarks.insert(m_heldMarks.end(), pMarks, pMarks + nCount);
    m_heldPieces.push_back(nCount);
    // Reported as written although only held; a disk error shows up in a later flush.
    return nCount;
  }
  const int nWritten = m_det.Write(pMarks, nCount);
  if (nWritten != nCount) WriteFailed();
  return nWritten;
}

BOOL CEngineRestoreIO::FlushMarks()
{
  if (m_heldMarks.empty()) return TRUE;
  const int nCount = (int)m_heldMarks.size();
  const int nWritten =
    m_det.IsOpened() ? m_det.WritePieces(m_heldMarks.data(), m_heldPieces.data(), (int)m_heldPieces.size())
                     : -1;
  // Emptied even when the write failed, so that CloseFiles does not try the same marks again.
  m_heldMarks.clear();
  m_heldPieces.clear();
  if (nWritten == nCount) return TRUE;
  WriteFailed();
  return FALSE;
}

void CEngineRestoreIO::WriteFailed()
{
  // CloseFiles reads this flag to flush quietly; m_bWriteTold lets ErrorMessage drop a second
  // disk-full box, and is set only when the file layer shows its errors.
  m_bWriteFailed = TRUE;
  if (g_bShowFileErrors) m_bWriteTold = TRUE;
}

BOOL CEngineRestoreIO::FlushWrites()
{
  return FlushMarks();
}

BOOL CEngineRestoreIO::CloseFiles()
{
  // A second call finds the flag cleared and returns TRUE, so the destructor may follow an
  // explicit close.
  if (IsPortMode() || !m_bFilesOpen) return TRUE;
  m_bFilesOpen = FALSE;
  {
    // The marks held back are written; after a failed write the run has told it already.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, m_bWriteFailed ? FALSE : g_bShowFileErrors);
    FlushWrites();
  }
  BOOL bOk = TRUE;
  // The outputs' headers get their final sizes (after a failed write: the frames written); every file
  // is closed, also after one failed.
  for (CWaveFile* pFile : {&m_output, &m_second, &m_range})
    if (pFile->IsOpened()) pFile->ResumeAfterFailure();
  if (m_output.IsOpened() && m_bHaveSource && !m_bRangeOutput) bOk &= m_output.SetHeader(m_sourceHeader);
  if (m_second.IsOpened()) bOk &= m_second.FlushHeader() == 44;
  if (m_range.IsOpened()) bOk &= m_range.FlushHeader() == 44;
  for (CDiskFile* pFile : {(CDiskFile*)&m_source, (CDiskFile*)&m_output, (CDiskFile*)&m_second,
                           (CDiskFile*)&m_range, (CDiskFile*)&m_det}) {
    if (pFile->IsOpened() && !pFile->Close()) bOk = FALSE;
  }
  // The base class must not keep pointers to closed files.
  m_pSource = nullptr;
  m_pDest = nullptr;
  m_nNextRead = -1;
  for (SourceRead& read : m_lastReads) read.nFrame = -1;
  return bOk;
}

LONG CEngineRestoreIO::OpenScan(const std::string& strName)
{
  CloseScan();
  if (strName.empty() || !FileExists(strName.c_str()) || !m_scan.Open(strName.c_str(), DISKFILE_MODE_READ))
    return -1;
  return m_scan.GetLength();
}

int CEngineRestoreIO::ReadScan(LONG nPos, BYTE* pMarks, int nCount)
{
  // A position the file cannot be set to gives 0 marks, the same answer as a closed scan file.
  if (!m_scan.IsOpened() || nCount <= 0 || nPos < 0 || m_scan.Seek(nPos, FILE_BEGIN) != nPos) return 0;
  return std::max(0, m_scan.Read(pMarks, nCount));
}

void CEngineRestoreIO::CloseScan()
{
  if (m_scan.IsOpened()) m_scan.Close();
}

void CEngineRestoreIO::ErrorMessage(UINT nId, const char* pszText)
{
  if (nId == IDS_DISK_FULL && m_bWriteTold) return;
  CString strText;
  if (nId) strText = LoadProgramString(nId);
  // The string table's text comes first; the caller's text is used when the id is 0 or has no
  // entry.
  if (strText.IsEmpty()) strText = pszText ? pszText : "";
  ErrorBox(strText);
}

void CEngineRestoreIO::InfoMessage(const char* pszText)
{
  InfoBox(pszText ? pszText : "");
}

void CEngineRestoreIO::OpenProgress(ERestoreProgress kind)
{
  // With a percent call-back set the caller shows the progress itself, so no dialog opens and
  // SetPercent returns the call-back's answer.
  if (m_onPercent) return;
  if (kind == RESTORE_PROGRESS_SCAN)
    m_progress.OpenProgress(FALSE, "Scanning file");
  else
    m_progress.OpenProgress(kind == RESTORE_PROGRESS_TIMED);
}

int CEngineRestoreIO::SetPercent(int nPercent, BOOL bPump)
{
  if (m_onPercent) return m_onPercent(nPercent);
  return m_progress.SetPercent(nPercent, bPump);
}
