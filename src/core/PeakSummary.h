// CPeakSummary: the minimum and maximum of each channel per block of frames of a wave file's data,
// built by a thread of its own that reads the file through a handle of its own. The owner reports
// every change of the data (blocks are then redone) and of the length; a change it did not report is
// caught by the file's identity (volume, index, size, write time), which drops the whole summary.
// Values are as stored: 16-bit samples, or the bytes of 8-bit data. A long file's summary is kept in
// CPeakStore once built, and mapped from there (read where it lies, as it is drawn) at the next opening
// of the same, unchanged file, and by this summary too once stored. A file
// just written whole may have its values offered by the writer (CPeakCollector): the next summary of
// that file, unchanged since, takes them instead of reading it.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "core/BlockFlags.h"
#include "core/PeakStore.h"
#include "core/ZeroedArray.h"
#include "platform/afx/String.h"
#include "platform/base/Files.h"
#include "platform/base/Memory.h"

class CPeakSummary {
 public:
  enum { kBlockFrames = 256 };
  // Groups of kGroupBlocks blocks keep the extremes of their blocks once all are built, so that a
  // column over a long stretch folds a value per group.
  enum { kGroupBlocks = 64 };

  CPeakSummary(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample, int nFrames);
  ~CPeakSummary();
  CPeakSummary(const CPeakSummary&) = delete;
  CPeakSummary& operator=(const CPeakSummary&) = delete;

  // The values of a file just written and closed (nFrames long, a value per block and channel, the
  // last block folded over the frames it has), for the file as it is now. Only the newest few offers
  // are kept, and each is taken once.
  static void Offer(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample, int nFrames,
                    std::vector<short> low, std::vector<short> high);
  // The same for values read a piece at a time (a long file's, written out as they were collected):
  // they go straight to the store, which the next opening reads.
  static void OfferStored(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample, int nFrames,
                          const CPeakSource& source);
  // Drops the offers for this file: it is being changed (a change may keep its write time).
  static void Withdraw(LPCSTR lpszName);

  BOOL Matches(LPCSTR lpszName, int nDataOffset, int nChannels, int nBitsPerSample) const;
  // Bytes [nFirst, nEnd) of the file were written by the owner.
  void BytesChanged(LONGLONG nFirst, LONGLONG nEnd);
  // The data's length in frames; the block that held the old end and those after it are redone.
  void SetLength(int nFrames);
  // Compares the file on disk with what it was after the owner's last reported change; a difference
  // drops the summary for good. FALSE when the summary is dropped.
  BOOL CheckFile();
  // Folds blocks [nFirst, nEnd) into pLow/pHigh (a value per channel); FALSE (nothing folded) when
  // one of them is not built.
  // Waits while a stored summary is being read.
  BOOL Fold(int nFirst, int nEnd, short* pLow, short* pHigh);
  // TRUE when blocks [nFirst, nEnd) are all built. Waits while a stored summary is being read.
  BOOL IsBuilt(int nFirst, int nEnd);
  // TRUE while a stored summary is being read (Fold and IsBuilt wait for it).
  BOOL IsLoading();
  // Blocks [nFirst, nEnd) are wanted (a window waits to draw them): the builder reads them next.
  void Want(int nFirst, int nEnd);
  // For tests and benchmarks: waits until every block is built (or the summary is dropped).
  BOOL WaitUntilBuilt();
  // For tests: while held, no builder reads the file (a build that is under way stops after its
  // current chunk) and no stored summary is read.
  static void HoldBuilds(BOOL bHold);

 private:
  void Run();
  // Takes a stored summary of the file as it was opened, mapped where it lies; FALSE when there is
  // none or the file was changed meanwhile. Called with m_lock held, which is let go while the
  // stored summary is read.
  BOOL LoadStored(std::unique_lock<std::mutex>& guard);
  // After Store: the summary's values are read from where they were stored instead of kept in memory,
  // when nothing has changed since.
  void MapStored();
  // Stores the built summary when the file is still as it was opened.
  void Store(std::unique_lock<std::mutex>& guard);
  BOOL TakeStamp(BY_HANDLE_FILE_INFORMATION& info) const;
  // Takes an offered summary of the file as opened; FALSE when there is none.
  BOOL TakeOffered();
  int BlockCount() const { return int((LONGLONG(m_nFrames) + kBlockFrames - 1) / kBlockFrames); }
  // Called with m_lock held: MakeGroups folds the groups of blocks [nFirst, nEnd) that are built whole,
  // DropGroups marks those groups not made.
  void MakeGroups(int nFirst, int nEnd);
  void DropGroups(int nFirst, int nEnd);
  // The builder's, without m_lock, before its first chunk of a build from nothing: the values' pages get
  // their memory before it takes the lock to write them, so that a window's thread waiting for the lock
  // does not wait while the system clears a large page.
  void PopulateArrays();

  const CString m_strName;
  const int m_nDataOffset, m_nChannels, m_nBits, m_nFrameSize;

  std::mutex m_lock;
  // Held (before m_lock) while the arrays are resized, and by the builder while it populates them.
  std::mutex m_arraysLock;
  std::condition_variable m_wake, m_built;
  // Guarded by m_lock.
  int m_nFrames;
  CZeroedArray<short> m_low, m_high;            // per block and channel
  CBlockFlags m_ready;                          // per block
  CZeroedArray<short> m_groupLow, m_groupHigh;  // per group and channel
  CZeroedArray<BYTE> m_groupReady;              // per group: made from its blocks as they are
  BOOL m_bSized = FALSE;
  int m_nPending = 0;                    // blocks not ready
  int m_nWantFirst = 0, m_nWantEnd = 0;  // blocks to build first
  unsigned m_nGeneration = 0;            // counts reported changes
  BOOL m_bStop = FALSE;
  std::atomic<bool> m_bStopping{false};  // m_bStop, for the wait of a held build
  BOOL m_bDropped = FALSE;
  BOOL m_bStalled = FALSE;  // the data ended before the reported length
  BOOL m_bStampKnown = FALSE;
  unsigned m_nStampGeneration = 0;
  BY_HANDLE_FILE_INFORMATION m_stamp = {};
  // The file as opened, and where its summary is stored (empty: it is not).
  BY_HANDLE_FILE_INFORMATION m_opened = {};
  CString m_strStore;
  int m_nOpenFrames = 0;
  unsigned m_nOpenGeneration = 0;
  BOOL m_bLoading = FALSE;  // a stored summary is being read
  BOOL m_bStored = FALSE;
  BOOL m_bOffered = FALSE;  // taken from an offer: stored as a built one would be
  // The offer's values, until the store has written them instead of copying the summary's own.
  std::vector<short> m_takenLow, m_takenHigh;

  std::thread m_thread;
};
