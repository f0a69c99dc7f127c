/*
 * Reads a wave file block by block and writes its frames into the input buffer of the processor it
 * is attached to. Transfer takes one of three paths: backwards through the range, the range with
 * extension frames at both ends, or the plain path with looping and padding. The file's own
 * position is the cursor of the last two paths, while the backward one keeps m_nReversedNext, so
 * helpers that read elsewhere must put the position back. Helpers that take no lock themselves,
 * such as ReversedEnd and WritePadding, count on the caller holding it.
 */
#include "core/WaveFileFeed.h"

#include "core/EdgeExtension.h"
#include "core/LockScope.h"
#include "core/ReverseRange.h"
#include "core/SoundProcessor.h"
#include "core/WaveBuffer.h"
#include "platform/afx/Exception.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CWaveFileFeed, CFeed)

CWaveFileFeed::CWaveFileFeed() = default;

CWaveFileFeed::CWaveFileFeed(LPCSTR lpszName)
{
  Open(lpszName);
}

CWaveFileFeed::~CWaveFileFeed() = default;

// A file that opens but has no valid header is refused with the same exception as a missing one.
void CWaveFileFeed::Open(LPCSTR lpszName)
{
  // The source is only read: open it read-only, so that read-only files can be processed, and never
  // create a missing one.
  if (GetFileAttributesA(lpszName) == INVALID_FILE_ATTRIBUTES || !m_file.Open(lpszName, 0) ||
      !m_file.IsHeaderValid())
    AfxThrowFileException(CFileException::generic, -1, lpszName);
}

void CWaveFileFeed::Close()
{
  CCountedLockScope scope(m_lock);
  m_file.Close();
}

int CWaveFileFeed::GetFormat(WAVEFORMATEX* pFormat)
{
  m_file.GetFormat(*pFormat);
  // No extra format bytes follow, so the size returned is the 18 bytes of a plain WAVEFORMATEX.
  pFormat->cbSize = 0;
  return 18;
}

int CWaveFileFeed::AttachTo(CSoundProcessor* pProcessor)
{
  // 8-bit data is delivered as 16-bit samples unless the processor accepts 8 bits; this is settled
  // before the feed is attached.
  m_file.SetConvert8Bit(!pProcessor->AcceptsEightBit());
  return pProcessor->AttachFeed(this);
}

int CWaveFileFeed::GetPosition()
{
  CCountedLockScope scope(m_lock);
  // The file's position jumps about while reading backwards, so the position is worked out from
  // the frames delivered. With the range 100 to 500 and m_nReversedNext at 350, 150 frames are out
  // and the position is 250.
  if (m_bReversed) return std::max<LONG>(m_nFirst, 0) + (ReversedEnd() - m_nReversedNext);
  return m_file.GetPosition();
}

void CWaveFileFeed::SetReversed()
{
  CCountedLockScope scope(m_lock);
  m_bReversed = TRUE;
  // The start is taken from the range and file length as they are now; a range set afterwards does
  // not move it.
  m_nReversedNext = ReversedEnd();
}

// The frame after the last one to deliver, never past the end of the file. The extension and the
// mirrored padding use it too, not only the backward path.
LONG CWaveFileFeed::ReversedEnd()
{
  const LONG nLength = m_file.GetLength();
  return m_nEnd >= 0 ? std::min<LONG>(m_nEnd, nLength) : nLength;
}

int CWaveFileFeed::TransferReversed(CTransferRequest* pRequest)
{
  CWaveBuffer* pInput = pRequest->m_pInput;
  const int nFrameSize = m_file.GetUnitSize();
  const LONG nFirst = std::max<LONG>(m_nFirst, 0);
  // The least of the block size, the buffer's free room and the frames left. With the range
  // starting at 100, m_nReversedNext at 350 and room for 200, frames 150 to 349 are read and the
  // next call asks for the remaining 50.
  const int nAsk =
    int(std::min<LONG>(std::min<int>(m_nBlock, pInput->GetFreeFrames()), m_nReversedNext - nFirst));
  if (nAsk > 0) {
    if (m_block.size() < size_t(nAsk) * nFrameSize) m_block.resize(size_t(nAsk) * nFrameSize);
    if (m_file.Seek(m_nReversedNext - nAsk, 0) < 0 || m_file.Read(m_block.data(), nAsk) != nAsk)
      AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
    ReverseFrameOrder(m_block.data(), nAsk, nFrameSize);
    // After the reversal the first n frames of the block are the last n in the file, so stepping
    // back by the frames taken loses none.
    const int n = pInput->Write(m_block.data(), nAsk);
    // Frames the buffer did not take are read again next time.
    m_nReversedNext -= n;
    m_nDelivered += n;
  }
  if (m_nReversedNext <= nFirst) pRequest->m_bEnd = TRUE;
  const int nLength = m_file.GetLength();
  // Measured against the whole file, not the range: a range of a quarter of the file ends at 0.25.
  pRequest->m_dProgress = nLength > 0 ? double(m_nDelivered) / nLength : 0.0;
  return 1;
}

int CWaveFileFeed::GetLength()
{
  CCountedLockScope scope(m_lock);
  return m_file.GetLength();
}

void CWaveFileFeed::Seek(int nFrame)
{
  CCountedLockScope scope(m_lock);
  m_file.Seek(nFrame, 0);
}

void CWaveFileFeed::SetRange(int nFirst, int nEnd)
{
  CCountedLockScope scope(m_lock);
  m_nFirst = nFirst;
  m_nEnd = nEnd;
  // With no file open only the bounds are stored.
  if (!(m_file.GetName()[0] == 0)) m_file.Seek(nFirst, 0);
}

void CWaveFileFeed::EndHere()
{
  CCountedLockScope scope(m_lock);
  // The position read to becomes the end of the range, and padding not yet delivered is dropped.
  const LONG nPosition = m_file.GetPosition();
  m_nPadding = 0;
  // The extension after the range continues it from where it now ends, unless it has begun.
  if (m_nExtension > 0 && m_bExtensionMade && m_nAfterNext == 0 && nPosition < ReversedEnd()) {
    // The end must move before MakeAfter, which predicts from the last frames before it. MakeAfter
    // also moves the file position, hence the seek back.
    m_nEnd = nPosition;
    MakeAfter();
    m_file.Seek(nPosition, 0);
  }
  m_nEnd = nPosition;
}

void CWaveFileFeed::SetExtension(int nFrames)
{
  CCountedLockScope scope(m_lock);
  m_nExtension = std::max(nFrames, 0);
  // The frames are made again at the next transfer, from the range in force by then. A count of 0
  // or less turns the extension off.
  m_bExtensionMade = FALSE;
}

int CWaveFileFeed::GetExtensionBefore()
{
  CCountedLockScope scope(m_lock);
  return m_nBeforeNext;
}

int CWaveFileFeed::GetExtensionAfter()
{
  CCountedLockScope scope(m_lock);
  return m_nAfterNext;
}

void CWaveFileFeed::MakeExtension()
{
  m_bExtensionMade = TRUE;
  m_nBeforeNext = m_nAfterNext = 0;
  const LONG nFirst = std::max<LONG>(m_nFirst, 0);
  m_before = ReadExtension(EdgeSide::before);
  MakeAfter();
  // Making the extensions moved the file position; the range itself is read from here.
  m_file.Seek(nFirst, 0);
}

void CWaveFileFeed::MakeAfter()
{
  m_after = ReadExtension(EdgeSide::after);
  m_nAfterLength = int(m_after.size() / std::max(m_file.GetUnitSize(), 1));
}

// The extension on one side of the range as it now is (none for an empty range).
std::vector<BYTE> CWaveFileFeed::ReadExtension(EdgeSide side)
{
  const LONG nFirst = std::max<LONG>(m_nFirst, 0);
  const int nFrames = int(std::max<LONG>(ReversedEnd() - nFirst, 0));
  if (nFrames == 0) return {};
  const int nFrameSize = m_file.GetUnitSize();
  WAVEFORMATEX format = {};
  m_file.GetFormat(format);
  const int nChannels = std::max<int>(format.nChannels, 1);
  // At most 2048 frames next to the edge serve as material, or the whole range when it is shorter.
  // For the range 1000 to 11000, the side before reads frames 1000 to 3047 and the side after 8952
  // to 10999.
  const int nFit = std::min(nFrames, 2048);
  std::vector<BYTE> edge(size_t(nFit) * nFrameSize), extension(size_t(m_nExtension) * nFrameSize);
  if (m_file.Seek(side == EdgeSide::before ? nFirst : nFirst + nFrames - nFit, 0) < 0 ||
      m_file.Read(edge.data(), nFit) != nFit)
    AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
  // The sample width follows from the frame size: 4-byte stereo frames give 16 bits.
  ExtendEdge(edge.data(), nFit, nChannels, 8 * nFrameSize / nChannels, side, m_nExtension, extension.data());
  return extension;
}

// The extension before the range, the range, the extension after it.
int CWaveFileFeed::TransferExtended(CTransferRequest* pRequest)
{
  if (!m_bExtensionMade) MakeExtension();
  CWaveBuffer* pInput = pRequest->m_pInput;
  const int nFrameSize = m_file.GetUnitSize();
  const int nBefore = int(m_before.size() / std::max(nFrameSize, 1));
  const int nWant = std::min<int>(m_nBlock, pInput->GetFreeFrames());
  int n = 0;
  // A call serves just one of the three parts, so a block never spans two of them and may be
  // shorter than the room allows.
  if (m_nBeforeNext < nBefore) {
    n = pInput->Write(m_before.data() + size_t(m_nBeforeNext) * nFrameSize,
                      std::min(nWant, nBefore - m_nBeforeNext));
    m_nBeforeNext += n;
  } else if (const int nLeft = int(std::max<LONG>(ReversedEnd() - m_file.GetPosition(), 0)); nLeft > 0) {
    const int nAsk = std::min(nWant, nLeft);
    if (m_block.size() < size_t(nAsk) * nFrameSize) m_block.resize(size_t(nAsk) * nFrameSize);
    if (m_file.Read(m_block.data(), nAsk) != nAsk)
      AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
    n = pInput->Write(m_block.data(), nAsk);
    // Frames the buffer did not take are read again next time.
    if (n < nAsk) m_file.Seek(m_file.GetPosition() - (nAsk - n), 0);
  } else {
    n = pInput->Write(m_after.data() + size_t(m_nAfterNext) * nFrameSize,
                      std::min(nWant, m_nAfterLength - m_nAfterNext));
    m_nAfterNext += n;
  }
  // Tested after the write, so the end is reported by the same call that delivers the last frame.
  if (m_nBeforeNext >= nBefore && m_file.GetPosition() >= ReversedEnd() && m_nAfterNext >= m_nAfterLength)
    pRequest->m_bEnd = TRUE;
  m_nDelivered += n;
  const int nLength = m_file.GetLength();
  pRequest->m_dProgress = nLength > 0 ? double(m_nDelivered) / nLength : 0.0;
  return 1;
}

int CWaveFileFeed::SetPadding(int nFrames, Padding kind)
{
  CCountedLockScope scope(m_lock);
  int nPrevious = m_nPadding;
  m_nPadding = nFrames;
  m_padding = kind;
  // A mirrored tail made for an earlier padding is thrown away and made anew when needed.
  m_bTailMade = FALSE;
  m_tail.clear();
  m_nTailNext = 0;
  return nPrevious;
}

int CWaveFileFeed::WritePadding(CWaveBuffer* pInput, int nFrames)
{
  const int nFrameSize = std::max(m_file.GetUnitSize(), 1);
  if (m_padding == Padding::continued && !m_bTailMade) {
    m_bTailMade = TRUE;
    WAVEFORMATEX format = {};
    m_file.GetFormat(format);
    const LONG nPosition = m_file.GetPosition();
    const LONG nFirst = std::max<LONG>(m_nFirst, 0);
    // One frame less than the range at most, since the last frame is not repeated. With the range
    // ending at 1000 and a tail of 3, frames 996 to 998 are read and delivered as 998, 997, 996.
    const int nTail = int(std::clamp<LONG>(
      ReversedEnd() - nFirst - 1, 0, std::min<int>(m_nPadding, EdgeExtensionFrames(format.nSamplesPerSec))));
    std::vector<BYTE> frames(size_t(nTail) * nFrameSize);
    if (nTail > 0 &&
        (m_file.Seek(ReversedEnd() - 1 - nTail, 0) < 0 || m_file.Read(frames.data(), nTail) != nTail))
      AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
    m_tail.resize(frames.size());
    for (int i = 0; i < nTail; ++i)
      std::memcpy(m_tail.data() + size_t(i) * nFrameSize, frames.data() + size_t(nTail - 1 - i) * nFrameSize,
                  size_t(nFrameSize));
    // Transfer tells from the position that the range is used up, so it has to be as before.
    m_file.Seek(nPosition, 0);
  }
  const int nTail = int(m_tail.size() / size_t(nFrameSize));
  // The tail goes out first. The call may return fewer frames than asked; what is missing comes
  // from later calls.
  if (m_nTailNext < nTail) {
    const int n =
      pInput->Write(m_tail.data() + size_t(m_nTailNext) * nFrameSize, std::min(nFrames, nTail - m_nTailNext));
    m_nTailNext += n;
    return n;
  }
  // The block still holds frames read earlier, so it is cleared; it never shrinks here.
  m_block.assign(std::max(m_block.size(), size_t(nFrames) * pInput->GetBlockAlign()), 0);
  return pInput->Write(m_block.data(), nFrames);
}

int CWaveFileFeed::Transfer(CTransferRequest* pRequest)
{
  // The hold wait comes before the lock, so that the position can be read while on hold.
  CFeed::Transfer(pRequest);
  CCountedLockScope scope(m_lock);
  // Backward delivery wins over the extension, and both leave before looping and padding are
  // looked at.
  if (m_bReversed) return TransferReversed(pRequest);
  if (m_nExtension > 0) return TransferExtended(pRequest);
  CWaveBuffer* pInput = pRequest->m_pInput;
  int nFrameSize = m_file.GetUnitSize();
  int nAppended = 0;
  int nEmptyRounds = 0;
  std::vector<BYTE>& block = m_block;
  for (;;) {
    if (m_bLoop) {
      int nPos = m_file.GetPosition();
      if ((m_nFirst >= 0 && nPos < m_nFirst) || (m_nEnd >= 0 && nPos >= m_nEnd))
        m_file.Seek(std::max<LONG>(m_nFirst, 0), 0);
    }
    int nWant = std::min<int>(m_nBlock, pInput->GetFreeFrames());
    int nAsk = nWant;
    if (m_nEnd >= 0) {
      int nPos = m_file.GetPosition();
      // Cut at the range's end: at position 900 with the end at 1000 and room for 256, 100 frames
      // are asked for and the other 156 are left to padding.
      if (nPos + nAsk > m_nEnd) nAsk = std::max(0, int(m_nEnd) - nPos);
    }
    if (nAsk == 0 && m_nPadding == 0) {
      if (!m_bLoop) pRequest->m_bEnd = TRUE;
      break;
    }
    int n = 0;
    if (nAsk > 0) {
      if (block.size() < size_t(nAsk) * nFrameSize) block.resize(size_t(nAsk) * nFrameSize);
      n = m_file.Read(block.data(), nAsk);
      if (n < 0) AfxThrowFileException(CFileException::generic, -1, m_file.GetName());
      // From here n counts the frames the buffer took, not those read.
      if (n > 0) n = pInput->Write(block.data(), n);
    }
    if (n < nWant) {
      if (m_bLoop && m_file.GetPosition() != 0 && (n > 0 || ++nEmptyRounds < 2)) {
        // Back to the range start; a range that yields nothing twice (it lies past the end of the
        // file) ends the input instead of looping for ever.
        m_file.Seek(std::max<LONG>(m_nFirst, 0), 0);
      } else if (m_nPadding > 0) {
        const int nPadded = WritePadding(pInput, std::min<int>(m_nPadding, nWant - n));
        m_nPadding -= nPadded;
        n += nPadded;
        if (m_nPadding == 0) pRequest->m_bEnd = TRUE;
      } else {
        pRequest->m_bEnd = TRUE;
      }
    }
    nAppended += n;
    // A looping read cut short by the end of the file goes round again from the range's start; one
    // that got all it asked for leaves the rest to the next transfer.
    if (n == nAsk || pRequest->m_bEnd || nWant <= 0) break;
  }
  m_nDelivered += nAppended;
  int nLength = m_file.GetLength();
  pRequest->m_dProgress = nLength > 0 ? double(m_nDelivered) / nLength : 0.0;
  return 1;
}
