// CPeakStore: peak summaries kept on disk between openings, in the "orvapeak" folder of the program's
// temporary folder (never beside the user's file). A stored summary is named after the file's volume
// and index and holds its identity (size, write and creation times) and layout: it is used only for
// the file exactly as it was when the summary was built. A summary that does not match or is damaged
// is deleted. The folder is kept small: summaries of files gone or changed are deleted, and only the
// newest are kept.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/afx/String.h"
#include "platform/base/Files.h"

struct CPeakLayout {
  int nDataOffset, nChannels, nBits, nFrames, nBlockFrames;
};

// Reads values [nFirst, nFirst + nCount) of the minima (bHigh FALSE) or the maxima into p.
using CPeakSource = std::function<BOOL(BOOL bHigh, size_t nFirst, size_t nCount, short* p)>;

// Shown each piece of a stored summary's minima (bHigh FALSE) or maxima, values [nFirst, nFirst + nCount).
using CPeakSight = std::function<void(BOOL bHigh, size_t nFirst, const short* p, size_t nCount)>;

class CPeakStore {
 public:
  enum { kMinFrames = 1 << 20, kKeep = 32 };
  // A summary half written this long ago was left by a program that stopped while writing it.
  static constexpr ULONGLONG kLeftoverAge = 5ull * 60 * 10000000;  // 100 ns units
  static constexpr ULONGLONG kKeepBytes = 128ull << 20;

  // The folder of stored summaries in g_strTempFolder.
  static CString Folder();
  // The stored summary of the file with this identity, or an empty string when a file of this name
  // and length gets none (short files, and the program's own temporary files).
  static CString PathFor(LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info, int nFrames);
  // Values in each of the minima and maxima: a value per block and channel.
  static size_t ValueCount(const CPeakLayout& layout);
  // Reads a stored summary into pLow and pHigh (ValueCount values each); FALSE, and the stored file
  // deleted, when it does not belong to the file as described or is damaged (the arrays then hold
  // anything).
  static BOOL Load(LPCSTR lpszStore, const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout,
                   short* pLow, short* pHigh);
  // The same checked a piece at a time (each shown to see()) and then mapped where it lies, read as it
  // is touched: *ppLow and *ppHigh (each freed with VirtualFree) hold its values, copied on write,
  // then zeros up to nCapacity values. FALSE, and nothing mapped, when it cannot be mapped, and the
  // stored file deleted as by Load when it does not belong or is damaged.
  static BOOL Map(LPCSTR lpszStore, const BY_HANDLE_FILE_INFORMATION& info, const CPeakLayout& layout,
                  size_t nCapacity, const CPeakSight& see, short** ppLow, short** ppHigh);
  // Writes a summary (through a fresh name in its folder, so that a reader never sees half of it), then
  // prunes that folder.
  static BOOL Save(LPCSTR lpszStore, LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info,
                   const CPeakLayout& layout, const std::vector<short>& low, const std::vector<short>& high);
  // The same from values read a piece at a time.
  static BOOL Save(LPCSTR lpszStore, LPCSTR lpszName, const BY_HANDLE_FILE_INFORMATION& info,
                   const CPeakLayout& layout, const CPeakSource& source);
  // The file's identity as SameIdentity compares it; FALSE when it cannot be opened.
  static BOOL TakeIdentity(LPCSTR lpszName, BY_HANDLE_FILE_INFORMATION& info);
  // The same file, unchanged: volume, index, size, write and creation times.
  static BOOL SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);
  // Deletes the summaries of files gone or changed, and all but the newest: at most kKeep of them and
  // kKeepBytes together; and summaries left half written over kLeftoverAge ago.
  static void Prune(LPCSTR lpszFolder);
};
