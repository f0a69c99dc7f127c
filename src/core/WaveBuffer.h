// CWaveBuffer: a sample buffer that works in frames. A CWaveHeader says what a frame is (its block
// align is the frame size); the bytes live in a storage object of the CBuffer family created from a
// runtime class chosen by the owner.
#pragma once

#include "core/CountedLock.h"
#include "core/WaveHeader.h"
#include "core/WakeSignal.h"
#include "platform/afx/Object.h"
#include "platform/afx/SyncObjects.h"

class CBuffer;

class CWaveBuffer : public CObject {
  DECLARE_DYNCREATE(CWaveBuffer)
 public:
  // An object made by CRuntimeClass::CreateObject has no storage until its owner gives it one.
  CWaveBuffer();
  CWaveBuffer(int nBytes, CRuntimeClass* pStorageClass);
  ~CWaveBuffer() override;

  virtual void Reset();

  // The format is changed only while no transfer runs; none of these lock.
  void SetFormat(const CWaveHeader* pHeader) { m_format = *pHeader; }
  void SetFormatValue(CWaveHeader header) { m_format = header; }
  void GetFormatTo(CWaveHeader* pHeader) const { *pHeader = m_format; }
  CWaveHeader* GetFormat(CWaveHeader* pOut) const
  {
    *pOut = m_format;
    return pOut;
  }

  // Counts are frames. Write and Read move whole frames only.
  int Write(const void* pData, int nFrames);
  int Read(void* pData, int nFrames);
  void Seek(int nFrame);
  int GetPosition() const;
  void Discard(int nFrames);

  // Snapshots, taken without the lock.
  int GetBlockAlign() const;
  int GetFreeFrames() const;
  int GetFrameCount() const;
  int GetDiscardedFrames() const;
  CBuffer* GetStorage() const { return m_pStorage; }
  // In-place transfers, under the caller's hold of the lock: the address of up to nFrames frames
  // held from the position on, and of up to nFrames free frames after the content; each cuts
  // nFrames to the whole frames that lie there contiguously (0 when a frame is split by the
  // storage's end). Commit takes frames placed at GetRoomSpan as written.
  BYTE* GetHeldSpan(int& nFrames);
  BYTE* GetRoomSpan(int& nFrames);
  void Commit(int nFrames);
  // An empty ring places its next frames so that their address lies about nBytes past pOther's
  // within a page (whole frames): the stores of a run from one ring into another then do not
  // seem to the processor to hit the loads of the frames just ahead. A ring that holds frames,
  // or a storage that is no ring, is left alone.
  void StaggerEmptyRing(const void* pOther, int nBytes);

  // Gives the buffer a new storage block of nBytes (contents dropped).
  void Allocate(int nBytes);

  CWaveHeader m_format;
  CBuffer* m_pStorage = nullptr;
  CCriticalSection m_section;
  // Taken by other classes around sequences of operations on this buffer.
  CCountedLock m_lock;
  // Notified, under the lock, whenever frames come in or go (Write, Discard, Reset, Allocate).
  CWakeSignal m_changed;
  // Also notified then when set: the signal of an owner that waits on several buffers.
  CWakeSignal* m_pAlsoNotify = nullptr;

 private:
  // Up to nFrames whole frames, at most nLimit, of the storage from the byte offset nOffset (to the
  // storage's end); nFrames becomes how many.
  BYTE* FrameSpan(int nOffset, int nLimit, int& nFrames);
  void NotifyChange();
};
