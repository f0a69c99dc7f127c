// Copies between the sound files of the streaming core and size queries of files and disks.
// Results: 0 success, 1 failure or cancel. Failures are shown in message boxes.
#pragma once

#include "core/DiskFile.h"
#include "core/WaveFile.h"
#include "ui/ProgressSink.h"

// Writes nCount units of pBuffer at the file's position with the file layer's own box held back: a
// short write is told in one box naming the file (as the user knows it) and its cause. FALSE then.
BOOL WriteTellingOnce(CDiskFile& file, const void* pBuffer, int nCount);
// A byte copy of a whole file, with a progress dialog (no Abort) above 50000 bytes. A missing source is
// refused without creating anything; the destination is written beside under a temporary name and put in
// place only when complete, so a failed copy leaves the destination as it was. A failure is told once,
// naming the destination, while g_bShowFileErrors is on; the last error then says why.
int CopyFileWithProgress(LPCSTR lpszSource, LPCSTR lpszDestination);
// Copies nCount frames (flag bytes of detection files) from nFirst of the source to nDestFirst of the
// destination in chunks of 14336. Above 1000000 frames it reports to pDialog or, with bShow and no
// dialog, to one of its own; without bShow it shows the wait cursor. Percents run from nPercentFrom to
// nPercentTo. A read error, a short write (shown) or a cancel gives 1; a source that ends early ends
// the copy with 0. Both files' parking and read-ahead settings are restored.
int CopySampleRange(CDiskFile& source, CDiskFile& destination, int nFirst, int nCount, int nDestFirst,
                    BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog);
// The same between wave files: the destination takes the source's format first (keeping its own format
// tag when it holds frames) and its header is written before and after.
int CopySampleRangeWave(CWaveFile& source, CWaveFile& destination, int nFirst, int nCount, int nDestFirst,
                        BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog);
// CopySampleRangeWave when both are wave files, else CopySampleRange.
int CopySampleRangeAny(CDiskFile& source, CDiskFile& destination, int nFirst, int nCount, int nDestFirst,
                       BOOL bShow, int nPercentFrom, int nPercentTo, CProgressSink* pDialog);

// Writes nCount cleared flags into a detection file: created anew from its start when nPosition is -1,
// else from nPosition of the existing file. Returns the flags written ("Disk full." when short).
int WriteZeroFile(LPCSTR lpszPath, int nCount, int nPosition);

// Sizes; 0 for a missing or unreadable file, which is never created by asking.
LONGLONG GetRawFileSize(LPCSTR lpszPath);
int GetWaveFileSampleCount(LPCSTR lpszPath);
int GetDetFileLength(LPCSTR lpszPath);
// Free bytes of the file system that holds the path (its nearest existing folder); 0 when unknown.
LONGLONG GetDiskFreeBytes(LPCSTR lpszPath);
// There are no drives: the free bytes of the current folder's file system, whatever the number.
LONGLONG GetDriveFreeBytes(int nDrive);

// Makes the output a full copy of the source unless it already has the source's channels, rate, bits
// and data size; TRUE when the output is ready.
BOOL ConfirmOutputFileFormat(LPCSTR lpszOutput, CWaveFile& source);
// TRUE when both have the same channels, rate and bits.
BOOL SameFormatFields(const CWaveHeader& a, const CWaveHeader& b);
// TRUE when b is empty or both have the same channels, rate and bits.
BOOL SameSampleFormat(const CWaveHeader& a, const CWaveHeader& b);
