// CInfoFile: the information file beside a sound file (its extension replaced by "INF"): the sound
// file's facts, the user's texts, the process that made it with its parameter blob, the kinds of local
// processing and a list of history records. The 5680-byte header is kept as its stored image, so a
// record reads back byte for byte; the fields are reached through the accessors below.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "filerecords/HistoryItem.h"

class CWnd;

// Offsets of the stored header.
enum {
  INFO_VERSION = 0,
  INFO_ROOT = 144,
  INFO_STEREO = 146,
  INFO_RATE = 148,
  INFO_BITS = 152,
  INFO_LENGTH = 154,
  INFO_PLAYTIME = 158,
  INFO_SOUNDCARD = 162,
  INFO_RECSOURCE = 194,
  INFO_CONTENTS = 226,
  INFO_DATE = 354,
  INFO_TIME = 358,
  INFO_SOURCE = 362,
  INFO_SOURCE_ROOT = 506,
  INFO_PROC_DATE = 508,
  INFO_PROC_TIME = 512,
  INFO_LEGACY_DECLICK = 516,  // 36 bytes in the DeClick blob's layout, then the three off flags at 1576
  INFO_RETOUCHED = 530,       // within it: a ReTouch result was accepted
  INFO_COMMENTS = 552,
  INFO_LEGACY_OFF = 1576,
  INFO_UNFINISHED_RUN = 1582,  // in the reserved field: one of the UNFINISHED_RUN_ values
  INFO_REVISION = 1584,
  INFO_FILENAME = 1586,
  INFO_PROCESS = 1842,
  INFO_PROCESS_BLOB = 1844,
  INFO_LOCAL_COUNT = 3892,
  INFO_LOCAL_KINDS = 3893,
  INFO_HISTORY_COUNT = 3926,
  INFO_HEADER_SIZE = 5680,
  INFO_FIRST_LAYOUT_SIZE = 1582,
  INFO_MAX_LOCAL_KINDS = 32,
  INFO_RECORD_SIZE = 2 + HISTORY_STORED_BLOB_SIZE
};

// The run that wrote the sound file was stopped before its end (the program was ended): the file holds
// part of its result. Its next opening says so once; a note alone was the only reason for the file.
enum {
  UNFINISHED_RUN_NONE = 0,
  UNFINISHED_RUN_UNTOLD = 1,
  UNFINISHED_RUN_TOLD = 2,
  UNFINISHED_RUN_NOTE_ONLY = 3
};

// Why Read refused a file; the record is then unchanged.
// BadField: a fact of the sound file holds a value no record can (a random rate, a flag of 2).
enum class InfoReadResult { Ok, CannotOpen, Truncated, BadField, BadLocalKinds, BadHistoryCount };

// Why Read refused a file and the file offset where it found it: the block that runs short (0 the
// version and name, 144 the rest of the header, a history record), or the field that is out of range.
struct InfoReadFault {
  InfoReadResult error = InfoReadResult::Ok;
  LONGLONG nOffset = 0;
};

// The recording device's name while a fresh recording is registered; empty otherwise. New records
// take it as their sound card.
extern CString g_strRecordingSoundCard;

class CInfoFile : public CObject {
 public:
  CInfoFile();
  CInfoFile(const CInfoFile& other);
  CInfoFile& operator=(const CInfoFile& other);
  ~CInfoFile() override = default;

  // Replaces the record by the file's contents; a damaged file changes nothing. No message.
  InfoReadResult Read(LPCSTR lpszPath);
  // Where the last Read found its fault (0 when it succeeded).
  LONGLONG GetReadErrorOffset() const { return m_readFault.nOffset; }
  // As revision 3; a short write shows "Disk full." once. FALSE when the file was not written whole.
  BOOL Write(LPCSTR lpszPath);
  // The file facts of a wave file; a file that cannot be opened leaves them as they were.
  void InitFromWave(LPCSTR lpszPath);
  // Index of the new history record.
  int AddRecord(int nType, const CHistoryItem* pItem);
  void SetProcess(int nType, const CHistoryItem* pItem);
  void AddLocalKind(int nType);
  void ClearLocalKinds() { m_header[INFO_LOCAL_COUNT] = 0; }

  // Text fields: a text longer than the field keeps its first size - 1 characters.
  CString GetText(int nOffset) const;
  void SetText(int nOffset, LPCSTR lpszText);
  int GetI16(int nOffset) const;
  LONG GetI32(int nOffset) const;
  void SetI16(int nOffset, int nValue);
  void SetI32(int nOffset, LONG nValue);

  BOOL IsRoot() const { return GetI16(INFO_ROOT) != 0; }
  int GetProcessType() const { return GetI16(INFO_PROCESS); }
  const BYTE* GetProcessBlob() const { return &m_header[INFO_PROCESS_BLOB]; }
  int GetLocalKindCount() const { return m_header[INFO_LOCAL_COUNT]; }
  int GetLocalKind(int i) const { return m_header[INFO_LOCAL_KINDS + i]; }
  int GetHistoryCount() const { return (int)m_types.size(); }
  int GetHistoryType(int i) const { return m_types[i]; }
  const BYTE* GetHistoryBlob(int i) const { return m_blobs[i].get(); }
  const BYTE* GetHeader() const { return m_header; }

  // The parameter text that the information dialog shows for a result.
  CString DescribeProcessing() const;
  // Runs the information dialog on this record (what it stores stays here; writing is the caller's).
  void ShowDialog(CWnd* pParent);

 private:
  // Read's work; the record changes only when the whole file was read.
  InfoReadFault ParseFile(LPCSTR lpszPath);
  void CopyFrom(const CInfoFile& other);
  static int FieldSize(int nOffset);

  BYTE m_header[INFO_HEADER_SIZE];
  std::vector<WORD> m_types;
  std::vector<std::unique_ptr<BYTE[]>> m_blobs;
  InfoReadFault m_readFault;
};

// The path up to and including its last '.' (after the last '/') followed by "INF"; FALSE and the out
// name unchanged when the file name has no '.'.
BOOL MakeInfoFileName(LPCSTR lpszPath, CString& strInfo);
// The playing time of a length at a rate in the packed-time layout (hours may pass 23).
LONG PackPlayingTime(LONG nFrames, LONG nRate);
