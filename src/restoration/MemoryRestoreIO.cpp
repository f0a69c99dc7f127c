/*
 * Plays the files of a DeClick/ReTouch run with arrays. OpenFiles decides which arrays are emptied
 * and where writing starts; WriteAudio and WriteMarks then append from those positions, whereas
 * source and mark reads name their own position. The arrays outlive CloseFiles, so a later run can
 * build on them and a caller can inspect them.
 */
#include "restoration/MemoryRestoreIO.h"

#include <algorithm>
#include <cstring>

std::vector<SHORT>& CMemoryRestoreIO::Stream(ERestoreStream stream)
{
  switch (stream) {
    case RESTORE_SECOND_OUTPUT:
      return m_second;
    case RESTORE_RANGE_OUTPUT:
      return m_range;
    default:
      return m_output;
  }
}

BOOL CMemoryRestoreIO::OpenFiles(const CRestoreOpenRequest& request)
{
  // Request and open count are recorded before the injected failure, so a refused open shows up
  // too, with the arrays untouched.
  m_request = request;
  m_nOpens++;
  m_nWritten = 0;
  if (m_bFailOpen) return FALSE;
  m_nMarksPos = 0;
  // Existing marks are kept and overwritten in place. When a range is detected anew from frame
  // 500, the first mark goes to 500 and marks 0 to 499 stay as they were.
  if (request.m_bWriteMarks || !m_bDetectionExists) {
    if (!m_bDetectionExists) m_detection.clear();
    m_bDetectionExists = TRUE;
    if (request.m_bRangeGiven && request.m_bDetectAnew && request.m_nRangeStart > 0)
      m_nMarksPos = request.m_nRangeStart;
  }
  for (LONG& p : m_pos) p = 0;
  if (!request.m_bRangeOutput) {
    // A range detected anew is written into the present output from the range start; otherwise the
    // output starts empty. An output that is already empty is filled from frame 0.
    if (!request.m_bDetectAnew || !request.m_bRangeGiven) {
      m_output.clear();
    } else if (!m_output.empty() && request.m_nRangeStart > 0) {
      m_pos[RESTORE_OUTPUT] = request.m_nRangeStart;
    }
    if (request.m_bSecondOutput) m_second.clear();
  } else {
    m_range.clear();
  }
  return TRUE;
}

int CMemoryRestoreIO::ReadSource(LONG nFrame, SHORT* pFrames, int nFrames)
{
  const LONG nLength = GetSourceLength();
  // The exception ends a port run, since an end of input is not reported by a short read there.
  if (m_bPortMode && nFrame >= nLength) throw m_nStopCode;
  if (nFrame < 0 || nFrame >= nLength || nFrames <= 0) return 0;
  const int nGot = (int)std::min<LONG>(nFrames, nLength - nFrame);
  std::memcpy(pFrames, &m_source[(size_t)nFrame * m_nChannels], sizeof(SHORT) * nGot * m_nChannels);
  return nGot;
}

int CMemoryRestoreIO::WriteAudio(ERestoreStream stream, const SHORT* pFrames, int nFrames)
{
  int nTake = nFrames;
  // The second output does not count towards the limit; the other two streams share it. With a
  // limit of 1000 and 900 frames written, a write of 300 takes 100.
  if (stream != RESTORE_SECOND_OUTPUT && m_nWriteLimit >= 0) {
    nTake = (int)std::max<LONG>(0, std::min<LONG>(nFrames, m_nWriteLimit - m_nWritten));
    m_nWritten += nTake;
  }
  std::vector<SHORT>& out = Stream(stream);
  LONG& pos = m_pos[stream];
  const size_t nEnd = (size_t)(pos + nTake) * m_nChannels;
  if (out.size() < nEnd) out.resize(nEnd);
  std::memcpy(&out[(size_t)pos * m_nChannels], pFrames, sizeof(SHORT) * nTake * m_nChannels);
  pos += nTake;
  return nTake;
}

int CMemoryRestoreIO::ReadMarks(LONG nPos, BYTE* pMarks, int nCount)
{
  const LONG nLength = (LONG)m_detection.size();
  if (!m_bDetectionExists || nPos < 0 || nPos >= nLength || nCount <= 0) return 0;
  const int nGot = (int)std::min<LONG>(nCount, nLength - nPos);
  std::memcpy(pMarks, &m_detection[nPos], nGot);
  return nGot;
}

int CMemoryRestoreIO::WriteMarks(const BYTE* pMarks, int nCount)
{
  // Marks beyond the new piece are kept, and a start past the end leaves zeros in the gap.
  const size_t nEnd = (size_t)(m_nMarksPos + nCount);
  if (m_detection.size() < nEnd) m_detection.resize(nEnd);
  std::memcpy(&m_detection[m_nMarksPos], pMarks, nCount);
  m_nMarksPos += nCount;
  return nCount;
}

BOOL CMemoryRestoreIO::CloseFiles()
{
  m_nCloses++;
  return !m_bFailClose;
}

void CMemoryRestoreIO::OpenProgress(ERestoreProgress kind)
{
  m_progressKinds.push_back(kind);
  m_nProgressOpen++;
}

int CMemoryRestoreIO::SetPercent(int nPercent, BOOL)
{
  m_percents.push_back(nPercent);
  return m_nCancelAtPercent >= 0 && nPercent >= m_nCancelAtPercent && nPercent <= 100;
}
