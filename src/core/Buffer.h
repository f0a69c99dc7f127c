// Sample buffers of the processing chain: a block of global memory with a capacity, the bytes held,
// a read/write position and the bytes discarded from the front, each change under the buffer's own
// lock. CAutosizeBuffer grows in steps when a write does not fit and shrinks back afterwards;
// CCyclicBuffer keeps its bytes as a ring, so discarding from the front moves nothing.
// Buffers are created from their runtime classes with 65536 bytes.
#pragma once

#include <vector>

#include "core/CountedLock.h"
#include "platform/afx/Object.h"
#include "platform/afx/SyncObjects.h"

// One contiguous piece of a buffer's bytes.
struct CBufferPiece {
  void* pData;
  int nBytes;
};
typedef std::vector<CBufferPiece> CBufferPieceList;

class CBuffer : public CObject {
  DECLARE_DYNCREATE(CBuffer)

 public:
  explicit CBuffer(int nBytes = 65536);
  ~CBuffer() override;

  // A new block of nBytes (-1: the current capacity), emptied; the memory exception when it cannot
  // be had (the capacity is then 0).
  int Allocate(int nBytes);

  virtual int GetPosition();
  // Returns the old position; CFileException::badSeek outside 0 .. capacity.
  virtual int Seek(int nPosition);
  // Bytes written at the position (up to the capacity); CFileException::generic without a block.
  virtual int Write(const void* pData, int nBytes);
  // Bytes read from the position up to the length; negative when the position lies beyond it.
  virtual int Read(void* pData, int nBytes);
  virtual void Discard(int nBytes);
  virtual void Truncate(int nBytes);
  virtual BOOL IsEnd();
  virtual int GetFreeSpace();
  // The physical pieces of the logical range; returns their number.
  virtual int GetBlocks(int nOffset, int nBytes, CBufferPieceList& pieces);
  virtual int Reset();
  // In-place access for a transfer without a copy: the address of the byte at nOffset from the
  // start of the content; nBytes is cut to the bytes asked for that lie there contiguously.
  virtual BYTE* GetSpan(int nOffset, int& nBytes);
  // Takes nBytes placed in place right after the content as written: the content grows by them
  // (up to the capacity) and the position moves to its end, as a Write at the end would.
  void Commit(int nBytes);

  int GetCapacity() const { return m_nCapacity; }
  int GetLength() const { return m_nLength; }
  int GetDiscarded() const { return m_nDiscarded; }
  BYTE* GetData() const { return m_pData; }
  CCountedLock& GetLock() { return m_lock; }

 protected:
  void FreeBlock();
  // Reallocates the block keeping its content; the memory exception when it cannot.
  void Resize(int nBytes);

  int m_nCapacity = 0;
  BYTE* m_pData = nullptr;
  int m_nLength = 0;
  int m_nPosition = 0;
  int m_nDiscarded = 0;
  CCriticalSection m_section;
  CCountedLock m_lock;
};

class CAutosizeBuffer : public CBuffer {
  DECLARE_DYNCREATE(CAutosizeBuffer)

 public:
  explicit CAutosizeBuffer(int nBytes = 65536, int nMinimum = 65536, int nStep = 16384);

  // Grows the block first: a write never falls short.
  int Write(const void* pData, int nBytes) override;
  void Discard(int nBytes) override;
  void Truncate(int nBytes) override;

 protected:
  void Shrink();

  int m_nMinimum;
  int m_nStep;
};

class CCyclicBuffer : public CBuffer {
  DECLARE_DYNCREATE(CCyclicBuffer)

 public:
  explicit CCyclicBuffer(int nBytes = 65536);

  int Write(const void* pData, int nBytes) override;
  int Read(void* pData, int nBytes) override;
  void Discard(int nBytes) override;
  int GetBlocks(int nOffset, int nBytes, CBufferPieceList& pieces) override;
  int Reset() override;
  BYTE* GetSpan(int nOffset, int& nBytes) override;
  int GetHead() const { return m_nHead; }
  // An empty ring starts its content at byte nHead of its block (0 .. capacity - 1).
  void SetEmptyHead(int nHead);

 protected:
  void AssertInRing() const;

  int m_nHead = 0;
};
