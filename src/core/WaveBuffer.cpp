/*
 * Turns frame counts into byte counts for the storage object and turns the results back into whole
 * frames. The operations that move, drop or commit frames hold m_lock, and those that change the
 * content wake the waiters. The span methods give direct access to the storage, so their caller
 * holds the lock from asking for the span until Commit or Discard.
 */
#include "core/WaveBuffer.h"

#include <algorithm>
#include <cstdint>

#include "core/Buffer.h"
#include "core/LockScope.h"

IMPLEMENT_DYNCREATE(CWaveBuffer, CObject)

CWaveBuffer::CWaveBuffer() : m_lock(&m_section) {}

CWaveBuffer::CWaveBuffer(int nBytes, CRuntimeClass* pStorageClass) : m_lock(&m_section)
{
  // The cast is unchecked, so pStorageClass must describe a class derived from CBuffer; the
  // destructor deletes the object.
  m_pStorage = static_cast<CBuffer*>(pStorageClass->CreateObject());
  m_pStorage->Allocate(nBytes);
}

CWaveBuffer::~CWaveBuffer()
{
  delete m_pStorage;
}

void CWaveBuffer::Reset()
{
  m_pStorage->Reset();
  NotifyChange();
}

void CWaveBuffer::Allocate(int nBytes)
{
  CCountedLockScope scope(m_lock);
  m_pStorage->Allocate(nBytes);
  NotifyChange();
}

void CWaveBuffer::NotifyChange()
{
  m_changed.Notify();
  // An owner waiting on several buffers registers on one signal instead of one per buffer.
  if (m_pAlsoNotify) m_pAlsoNotify->Notify();
}

int CWaveBuffer::GetBlockAlign() const
{
  // A block align above 32767 turns negative here, and the callers that test for nAlign <= 0 then
  // treat it like a missing format.
  return short(m_format.m_nBlockAlign);
}

int CWaveBuffer::Write(const void* pData, int nFrames)
{
  CCountedLockScope scope(m_lock);
  int nAlign = GetBlockAlign();
  if (nAlign <= 0 || nFrames <= 0) return 0;
  int nBytes = m_pStorage->Write(pData, nFrames * nAlign);
  if (nBytes <= 0) return 0;
  // With 4-byte frames and 10 bytes taken, the odd 2 bytes are dropped, the position steps back by
  // 2 and the result is 2 frames.
  int nPartial = nBytes % nAlign;
  if (nPartial) {
    // The storage took part of a frame: that part is no data.
    m_pStorage->Truncate(nPartial);
    m_pStorage->Seek(m_pStorage->GetPosition() - nPartial);
  }
  NotifyChange();
  return nBytes / nAlign;
}

// Moves only the position and notifies nobody, since room appears only when the frames are
// discarded.
int CWaveBuffer::Read(void* pData, int nFrames)
{
  CCountedLockScope scope(m_lock);
  int nAlign = GetBlockAlign();
  if (nAlign <= 0 || nFrames <= 0) return 0;
  int nBytes = m_pStorage->Read(pData, nFrames * nAlign);
  if (nBytes <= 0) return 0;
  int nPartial = nBytes % nAlign;
  // Steps back over a split frame so that the next read starts at its first byte.
  if (nPartial) m_pStorage->Seek(m_pStorage->GetPosition() - nPartial);
  return nBytes / nAlign;
}

BYTE* CWaveBuffer::FrameSpan(int nOffset, int nLimit, int& nFrames)
{
  const int nAlign = GetBlockAlign();
  int nBytes = std::clamp(nFrames, 0, nLimit) * std::max(nAlign, 0);
  BYTE* p = m_pStorage->GetSpan(nOffset, nBytes);
  // GetSpan may have shortened nBytes at the storage's end. If 10 frames of 4 bytes are wanted and
  // 6 are held, 24 bytes are asked for; a span of 18 then gives 4 frames.
  nFrames = nAlign > 0 ? nBytes / nAlign : 0;
  return p;
}

BYTE* CWaveBuffer::GetHeldSpan(int& nFrames)
{
  const int nAlign = GetBlockAlign();
  // Counts from the position, not from the start of the content, so frames already read are left
  // out.
  const int nHeld = nAlign > 0 ? (m_pStorage->GetLength() - m_pStorage->GetPosition()) / nAlign : 0;
  return FrameSpan(m_pStorage->GetPosition(), nHeld, nFrames);
}

BYTE* CWaveBuffer::GetRoomSpan(int& nFrames)
{
  return FrameSpan(m_pStorage->GetLength(), GetFreeFrames(), nFrames);
}

void CWaveBuffer::Commit(int nFrames)
{
  CCountedLockScope scope(m_lock);
  if (nFrames <= 0) return;
  m_pStorage->Commit(nFrames * GetBlockAlign());
  NotifyChange();
}

void CWaveBuffer::StaggerEmptyRing(const void* pOther, int nBytes)
{
  if (!m_pStorage || !m_pStorage->IsKindOf(RUNTIME_CLASS(CCyclicBuffer))) return;
  auto* pRing = static_cast<CCyclicBuffer*>(m_pStorage);
  int nAlign = GetBlockAlign();
  if (!pRing->GetData() || nAlign <= 0 || pRing->GetLength() != 0) return;
  const uintptr_t kPage = 4096;
  uintptr_t nWanted = (reinterpret_cast<uintptr_t>(pOther) + uintptr_t(nBytes)) % kPage;
  uintptr_t nBase = reinterpret_cast<uintptr_t>(pRing->GetData()) % kPage;
  // The distance from the ring's base to the wanted page offset, kept positive by adding a page:
  // wanted 256 and base 4000 give 352, and 4000 + 352 is 256 past the next page start.
  int nHead = int((nWanted + kPage - nBase) % kPage);
  nHead -= nHead % nAlign;
  // A head beyond the ring is not possible, and a capacity that is no multiple of the frame size
  // would split a frame at the ring's end.
  if (nHead < pRing->GetCapacity() && pRing->GetCapacity() % nAlign == 0) pRing->SetEmptyHead(nHead);
}

void CWaveBuffer::Seek(int nFrame)
{
  CCountedLockScope scope(m_lock);
  m_pStorage->Seek(nFrame * GetBlockAlign());
}

int CWaveBuffer::GetPosition() const
{
  int nAlign = GetBlockAlign();
  return nAlign > 0 ? m_pStorage->GetPosition() / nAlign : 0;
}

void CWaveBuffer::Discard(int nFrames)
{
  CCountedLockScope scope(m_lock);
  m_pStorage->Discard(nFrames * GetBlockAlign());
  if (nFrames > 0) NotifyChange();
}

int CWaveBuffer::GetFreeFrames() const
{
  int nAlign = GetBlockAlign();
  return nAlign > 0 ? m_pStorage->GetFreeSpace() / nAlign : 0;
}

int CWaveBuffer::GetFrameCount() const
{
  int nAlign = GetBlockAlign();
  return nAlign > 0 ? m_pStorage->GetLength() / nAlign : 0;
}

int CWaveBuffer::GetDiscardedFrames() const
{
  int nAlign = GetBlockAlign();
  return nAlign > 0 ? m_pStorage->GetDiscarded() / nAlign : 0;
}
