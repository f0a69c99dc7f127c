// CDetFile: the detection file, one byte of flag bits per frame, stored run-length coded behind a
// 64-byte "ORVADET" header in groups of up to 128 blocks of run entries, each group led by a
// directory of its blocks' first positions. Positions no run covers read as 0.
//
// File layout (little-endian):
//   header    0: "ORVADET", 7: version 1, 8: length in flags, 12: block count, 16: 3072, then zeros
//   group g   at 64 + g * 2365954: directory (2-byte block count, 128 4-byte first positions),
//             then its blocks
//   block b   at 578 + b * 18480 + (b / 128) * 514: first position, end position (one past its last
//             run), entry count, 36 zero bytes, then 3072 run entries of 6 bytes
//             (4-byte start, 1-byte length 1..255, 1-byte value), ordered and not overlapping
// The blocks follow each other in position order, and each block's first position is at most the
// start of its first run and at least the end of the block before it.
#pragma once

#include <vector>

#include "core/DiskFile.h"

class CDetFile : public CDiskFile {
 public:
  CDetFile();

  BOOL Open(LPCSTR lpszName, UINT nMode) override;
  // Gives back the space taken ahead for appended blocks.
  int Close() override;
  BOOL OpenTemp() override;
  // Clamped to 0 .. length; from the end the offset counts backwards. No failure value.
  int Seek(int nOffset, int nOrigin) override;
  int GetPosition() override { return m_nPosition; }
  int GetLength() override { return m_nLength; }
  // Flags transferred, or -1 when the file is damaged or cannot be read or written.
  int Read(void* pBuffer, int nCount) override;
  int Write(const void* pBuffer, int nCount) override;
  // The flags of several writes one after the other, stored as those writes would store them;
  // the flags written, or -1.
  int WritePieces(const BYTE* pData, const int* pPieces, int nPieces);
  // Ends the flags at the current position.
  BOOL Truncate() override;
  // Removes or opens (with zero flags) a range; the flags after it move down or up.
  BOOL DeleteRange(int nFirst, int nCount) override;
  BOOL InsertRange(int nFirst, int nCount) override;

  // Other names of the same operations.
  BOOL CreateTemp() { return OpenTemp(); }
  BOOL TruncateHere() { return Truncate(); }

  // TRUE when the file begins with a detection-file header.
  BOOL IsDetFile();
  // Reads the header and the directories again, after another object changed the file.
  BOOL RecheckHeader();

  int GetBlockCount() const { return (int)m_firsts.size(); }
  // A file written from start to end (a run's marks) grows by nBlocks blocks at a time; until it is
  // closed it may be longer than its blocks.
  void SetGrowthBlocks(int nBlocks) { m_nReserveBlocks = nBlocks; }

  enum {
    headerSize = 64,
    directorySize = 514,
    blockSize = 18480,
    blockHeadSize = 48,
    blockEntries = 3072,
    appendEntries = 1536,
    groupBlocks = 128,
    groupSize = directorySize + groupBlocks * blockSize
  };
  static LONGLONG BlockOffset(int nBlock);
  static LONGLONG DirectoryOffset(int nGroup);

 private:
  struct Entry {
    int nStart;
    int nLength;
    BYTE nValue;
    int End() const { return nStart + nLength; }
  };
  struct Block {
    int nFirst = 0;
    int nEnd = 0;
    std::vector<Entry> entries;
  };

  // Codes flags d[0 .. nCount) starting at position nStart into at most nMaxEntries runs;
  // returns the flags consumed and whether the stretch was finished.
  static int Code(const BYTE* d, int nCount, int nStart, size_t nMaxEntries, std::vector<Entry>& out,
                  bool& bFinished);

  BOOL ReadAt(LONGLONG nOffset, void* pData, int nBytes);
  BOOL WriteAt(LONGLONG nOffset, const void* pData, int nBytes);
  BOOL LoadHeaderAndDirectories(BOOL bReport);
  BOOL WriteHeader();
  BOOL WriteDirectory(int nGroup);
  BOOL LoadBlock(int nBlock, Block& block);
  BOOL StoreBlock(int nBlock, Block& block);
  BOOL AppendBlock(int nFirst);
  BOOL Reserve(int nBlock);
  BOOL InsertBlocksAfter(int nBlock, int nCount);
  int FindBlock(int nPosition) const;
  BOOL Append(const BYTE* pData, const int* pPieces, int nPieces);
  // Replaces the runs of [nStart, nEnd) by the coded flags (none when pData is NULL); with
  // nStart == nEnd it only cuts the run that spans nStart.
  BOOL EditRange(int nStart, int nEnd, const BYTE* pData);
  BOOL Redistribute(int nFirstBlock, int nLastBlock, std::vector<Entry>& entries, int nFirstPosition);
  // Moves every run starting at or after nFrom by nDelta, with the blocks' first positions.
  BOOL ShiftRuns(int nFrom, int nDelta);

  BOOL m_bValid = FALSE;
  int m_nPosition = 0;
  int m_nLength = 0;
  std::vector<int> m_firsts;  // every block's first position, as in the directories
  int m_nCachedBlock = -1;
  Block m_cache;
  BOOL m_bCacheStored = FALSE;  // m_cache is the block as this object wrote it, zeros after its runs
  std::vector<BYTE> m_storeBuffer;
  CString m_strMagic;
  int m_nReserveBlocks = 1;
  LONGLONG m_nReservedEnd = -1;  // the end of the space taken ahead, -1 none
};
