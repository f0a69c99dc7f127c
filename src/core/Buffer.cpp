/*
 * Holds bytes in a movable global memory block kept locked, so m_pData stays its address until the
 * block is freed or resized. Write and Read advance one shared position through Seek, which enters
 * the lock again while they hold it, so the section must allow nesting on one thread. The growing
 * variant wraps the base operations with a change of block size, while the ring translates logical
 * offsets into block offsets through m_nHead.
 */
#include "core/Buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/Exception.h"
#include "platform/base/Memory.h"
#include "platform/base/Assert.h"

IMPLEMENT_DYNCREATE(CBuffer, CObject)
IMPLEMENT_DYNCREATE(CAutosizeBuffer, CBuffer)
IMPLEMENT_DYNCREATE(CCyclicBuffer, CBuffer)

namespace {

// Holds the lock for a scope and releases it on the way out, exceptions included.
class CLockScope {
 public:
  explicit CLockScope(CCountedLock& lock) : m_lock(lock) { m_lock.Lock(INFINITE); }
  ~CLockScope() { m_lock.Unlock(); }

 private:
  CCountedLock& m_lock;
};

[[noreturn]] void ThrowNoBlock()
{
  AfxThrowFileException(CFileException::generic, -1);
}

}  // namespace

CBuffer::CBuffer(int nBytes) : m_lock(&m_section)
{
  Allocate(nBytes);
}

CBuffer::~CBuffer()
{
  FreeBlock();
}

void CBuffer::FreeBlock()
{
  if (m_pData) {
    // Only the locked address is kept, so the handle needed for unlocking and freeing is looked up
    // from it.
    HGLOBAL h = GlobalHandle(m_pData);
    GlobalUnlock(h);
    GlobalFree(h);
    m_pData = nullptr;
  }
}

int CBuffer::Allocate(int nBytes)
{
  CLockScope scope(m_lock);
  if (nBytes == -1) nBytes = m_nCapacity;
  FreeBlock();
  m_nLength = m_nPosition = m_nDiscarded = 0;
  // A request for 0 bytes still takes one, so that a non-null m_pData means a block exists even at
  // capacity 0.
  HGLOBAL h = nBytes >= 0 ? GlobalAlloc(GMEM_MOVEABLE, nBytes ? nBytes : 1) : nullptr;
  if (!h) {
    m_nCapacity = 0;
    AfxThrowMemoryException();
  }
  m_pData = (BYTE*)GlobalLock(h);
  m_nCapacity = nBytes;
  return nBytes;
}

// The block may move, so addresses taken earlier from GetData, GetSpan or GetBlocks are stale
// afterwards. Takes no lock itself; its callers hold it.
void CBuffer::Resize(int nBytes)
{
  HGLOBAL h = GlobalHandle(m_pData);
  GlobalUnlock(h);
  HGLOBAL hNew = GlobalReAlloc(h, nBytes ? nBytes : 1, GMEM_MOVEABLE);
  if (!hNew) {
    // A failed GlobalReAlloc leaves the old block allocated, so it is freed here before its
    // address is dropped.
    GlobalFree(h);
    m_pData = nullptr;
    m_nCapacity = 0;
    m_nLength = m_nPosition = 0;
    AfxThrowMemoryException();
  }
  m_pData = (BYTE*)GlobalLock(hNew);
  m_nCapacity = nBytes;
}

int CBuffer::GetPosition()
{
  return m_nPosition;
}

int CBuffer::Seek(int nPosition)
{
  CLockScope scope(m_lock);
  int nOld = m_nPosition;
  if (nPosition < 0 || nPosition > m_nCapacity) AfxThrowFileException(CFileException::badSeek, -1);
  m_nPosition = nPosition;
  return nOld;
}

int CBuffer::Write(const void* pData, int nBytes)
{
  CLockScope scope(m_lock);
  if (!m_pData) ThrowNoBlock();
  // The sum is made in 64 bits so that a large nBytes cannot overflow before the cut to the
  // capacity. At position 90 of 100, a write of 20 stores 10.
  int nEnd = (int)std::min<LONGLONG>((LONGLONG)m_nPosition + nBytes, m_nCapacity);
  int nCount = nEnd - m_nPosition;
  if (nCount > 0) {
    std::memcpy(m_pData + m_nPosition, pData, nCount);
    Seek(nEnd);
  }
  m_nLength = std::max(m_nLength, nEnd);
  return nCount;
}

int CBuffer::Read(void* pData, int nBytes)
{
  CLockScope scope(m_lock);
  if (!m_pData) ThrowNoBlock();
  int nEnd = (int)std::min<LONGLONG>((LONGLONG)m_nPosition + nBytes, m_nLength);
  int nCount = nEnd - m_nPosition;
  if (nCount > 0) {
    std::memcpy(pData, m_pData + m_nPosition, nCount);
    Seek(nEnd);
  }
  return nCount;
}

void CBuffer::Discard(int nBytes)
{
  if (nBytes <= 0) return;
  CLockScope scope(m_lock);
  if (nBytes < m_nLength) {
    // The ranges may overlap, hence memmove. With 100 bytes held and the position at 30,
    // discarding 40 moves 60 bytes down and sets the position to 0.
    std::memmove(m_pData, m_pData + nBytes, m_nLength - nBytes);
    m_nPosition = std::max(0, m_nPosition - nBytes);
    m_nLength -= nBytes;
    m_nDiscarded += nBytes;
  } else {
    m_nDiscarded += m_nLength;
    m_nLength = m_nPosition = 0;
  }
}

void CBuffer::Truncate(int nBytes)
{
  CLockScope scope(m_lock);
  m_nLength = std::max(0, m_nLength - nBytes);
}

BOOL CBuffer::IsEnd()
{
  return m_nPosition == m_nLength;
}

int CBuffer::GetFreeSpace()
{
  return m_nCapacity - m_nLength;
}

int CBuffer::GetBlocks(int nOffset, int nBytes, CBufferPieceList& pieces)
{
  CLockScope scope(m_lock);
  pieces.clear();
  if (!m_pData) return 0;
  pieces.push_back({m_pData + nOffset, std::min(nBytes, m_nLength - nOffset)});
  return (int)pieces.size();
}

BYTE* CBuffer::GetSpan(int nOffset, int& nBytes)
{
  // The offset is cut first so that the room left is not negative. The limit is the capacity, not
  // the length, so free space can be filled for Commit.
  nOffset = std::clamp(nOffset, 0, m_nCapacity);
  nBytes = std::clamp(nBytes, 0, m_nCapacity - nOffset);
  return m_pData ? m_pData + nOffset : nullptr;
}

void CBuffer::Commit(int nBytes)
{
  CLockScope scope(m_lock);
  m_nLength += std::clamp(nBytes, 0, m_nCapacity - m_nLength);
  m_nPosition = m_nLength;
}

int CBuffer::Reset()
{
  m_nLength = m_nPosition = m_nDiscarded = 0;
  return 0;
}

// A step of 0 or less falls back to 16384, since Write and Shrink divide by it.
CAutosizeBuffer::CAutosizeBuffer(int nBytes, int nMinimum, int nStep)
    : CBuffer(nBytes), m_nMinimum(nMinimum), m_nStep(nStep > 0 ? nStep : 16384)
{
}

int CAutosizeBuffer::Write(const void* pData, int nBytes)
{
  if (!m_pData) ThrowNoBlock();
  CLockScope scope(m_lock);
  LONGLONG nEnd = (LONGLONG)m_nPosition + std::max(0, nBytes);
  if (nEnd > m_nCapacity) {
    // Rounds up to a whole step: with steps of 16384, an end at 20000 gives 32768, and so does one
    // at exactly 32768.
    LONGLONG nSize = (LONGLONG)m_nStep * ((nEnd - 1) / m_nStep + 1);
    if (nSize > 0x7FFFFFFF) AfxThrowMemoryException();
    Resize((int)nSize);
  }
  if (nBytes > 0) {
    std::memcpy(m_pData + m_nPosition, pData, nBytes);
    Seek((int)nEnd);
  }
  m_nLength = std::max(m_nLength, (int)nEnd);
  return nBytes;
}

// Fits the block to the content in whole steps, but not below m_nMinimum: with the default sizes
// 70000 bytes keep 81920, and 10000 keep 65536. The caller holds the lock.
void CAutosizeBuffer::Shrink()
{
  int nTarget = m_nStep * ((m_nLength - 1) / m_nStep + 1);
  if (m_nLength == 0) nTarget = m_nStep;
  nTarget = std::max(nTarget, m_nMinimum);
  if (nTarget != m_nCapacity && m_pData) Resize(nTarget);
}

void CAutosizeBuffer::Discard(int nBytes)
{
  CLockScope scope(m_lock);
  CBuffer::Discard(nBytes);
  Shrink();
}

void CAutosizeBuffer::Truncate(int nBytes)
{
  CLockScope scope(m_lock);
  CBuffer::Truncate(nBytes);
  Shrink();
}

CCyclicBuffer::CCyclicBuffer(int nBytes) : CBuffer(nBytes) {}

// The copies of Read and Write stay inside the block only while these hold.
void CCyclicBuffer::AssertInRing() const
{
  ORVA_ASSERT(m_nHead >= 0);
  ORVA_ASSERT(m_nPosition >= 0 && m_nPosition <= m_nCapacity && m_nLength <= m_nCapacity);
}

int CCyclicBuffer::Write(const void* pData, int nBytes)
{
  CLockScope scope(m_lock);
  if (!m_pData) ThrowNoBlock();
  AssertInRing();
  int nEnd = (int)std::min<LONGLONG>((LONGLONG)m_nPosition + nBytes, m_nCapacity);
  int nCount = nEnd - m_nPosition;
  if (nCount > 0) {
    // A run past the block's end continues at its start: with capacity 10, head 7 and position 1,
    // five bytes go to offsets 8 and 9, then 0 to 2. A positive nCount implies a capacity above 0,
    // so the modulo is defined.
    int p = (m_nHead + m_nPosition) % m_nCapacity;
    int nFirst = std::min(nCount, m_nCapacity - p);
    std::memcpy(m_pData + p, pData, nFirst);
    std::memcpy(m_pData, (const BYTE*)pData + nFirst, nCount - nFirst);
    Seek(nEnd);
  }
  m_nLength = std::max(m_nLength, nEnd);
  return nCount;
}

int CCyclicBuffer::Read(void* pData, int nBytes)
{
  CLockScope scope(m_lock);
  if (!m_pData) ThrowNoBlock();
  AssertInRing();
  int nEnd = (int)std::min<LONGLONG>((LONGLONG)m_nPosition + nBytes, m_nLength);
  int nCount = nEnd - m_nPosition;
  if (nCount > 0) {
    int p = (m_nHead + m_nPosition) % m_nCapacity;
    int nFirst = std::min(nCount, m_nCapacity - p);
    std::memcpy(pData, m_pData + p, nFirst);
    std::memcpy((BYTE*)pData + nFirst, m_pData, nCount - nFirst);
    Seek(nEnd);
  }
  return nCount;
}

void CCyclicBuffer::Discard(int nBytes)
{
  if (nBytes <= 0) return;
  CLockScope scope(m_lock);
  int k = std::min(nBytes, m_nLength);
  m_nLength -= k;
  m_nPosition = std::max(0, m_nPosition - k);
  if (m_nCapacity > 0) m_nHead = (m_nHead + k) % m_nCapacity;
  m_nDiscarded += k;
}

int CCyclicBuffer::GetBlocks(int nOffset, int nBytes, CBufferPieceList& pieces)
{
  CLockScope scope(m_lock);
  pieces.clear();
  if (!m_pData || m_nCapacity == 0) return 0;
  // Never more than the ring holds.
  nBytes = std::max(0, std::min(nBytes, m_nCapacity));
  int q = (int)(((LONGLONG)m_nHead + nOffset) % m_nCapacity);
  // The remainder keeps the sign of a negative sum: capacity 10, head 1 and offset -3 give -2,
  // which becomes 8.
  if (q < 0) q += m_nCapacity;
  if (q + nBytes <= m_nCapacity) {
    pieces.push_back({m_pData + q, nBytes});
  } else {
    pieces.push_back({m_pData + q, m_nCapacity - q});
    pieces.push_back({m_pData, nBytes - (m_nCapacity - q)});
  }
  return (int)pieces.size();
}

BYTE* CCyclicBuffer::GetSpan(int nOffset, int& nBytes)
{
  if (!m_pData || m_nCapacity == 0) {
    nBytes = 0;
    return m_pData;
  }
  int q = (int)(((LONGLONG)m_nHead + nOffset) % m_nCapacity);
  if (q < 0) q += m_nCapacity;
  // The cut is at the block's end, not at the content: free space may end earlier, at the head, so
  // a caller filling it must ask for no more than GetFreeSpace.
  nBytes = std::clamp(nBytes, 0, m_nCapacity - q);
  return m_pData + q;
}

void CCyclicBuffer::SetEmptyHead(int nHead)
{
  CLockScope scope(m_lock);
  // Moving the head under held bytes would turn other bytes into the content, so only an empty
  // ring accepts it.
  if (m_nLength == 0 && nHead >= 0 && nHead < m_nCapacity) {
    m_nHead = nHead;
    m_nPosition = 0;
  }
}

int CCyclicBuffer::Reset()
{
  CBuffer::Reset();
  m_nHead = 0;
  return 0;
}
