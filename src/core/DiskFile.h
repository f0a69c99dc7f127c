// CDiskFile: a named file of the kernel's file services, the base of the wave and detection files.
// It adds open modes, a status that blocks transfers after a failure, parking of the handle between
// operations, an 8 KB read-ahead buffer, a write window, in-place insertion and deletion of ranges,
// deletion on close, temporary files and the refusal of files of 2^31 bytes or more.
//
// The virtual interface works in units: a byte here, a frame in CWaveFile, a flag byte in CDetFile.
// Positions, counts and offsets are 32-bit signed. One thread uses an object at a time.
#pragma once

#include "core/EditMark.h"
#include "core/EditWatcher.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/base/Files.h"

#include <memory>
#include <vector>

// Open modes: the low two bits give the access (0 read only, else read and write).
#define DISKFILE_MODE_READ 0x0000
#define DISKFILE_MODE_READWRITE 0x0002
#define DISKFILE_MODE_CREATE 0x1000  // create anew (an existing file is emptied)
#define DISKFILE_MODE_TEST 0x0200    // open and close at once; the object is not changed

// File-error messages of the file classes are shown only while this is TRUE; code that merely
// probes files turns it off and restores it.
extern BOOL g_bShowFileErrors;
// Folder of all temporary files; the main frame sets it at start-up. Initially $TMPDIR or /tmp.
extern CString g_strTempFolder;
// Number of the next temporary name; each name takes it and increments it.
extern int g_nTempFileCounter;

// What an in-place edit rewrites: the data (or the data and the header), or the header alone where it
// lies.
enum class InPlaceEdit { data, headerOnly };

class CDiskFile : public CObject {
 public:
  CDiskFile();
  ~CDiskFile() override;

  virtual BOOL Open(LPCSTR lpszName, UINT nMode);
  virtual BOOL OpenTemp();
  // Non-zero when the file was opened.
  virtual int Close();
  virtual BOOL Delete();
  // Empties the file: opened anew with the stored mode plus the create bit.
  virtual BOOL Recreate();
  // Units transferred, or -1.
  virtual int Read(void* pBuffer, int nCount);
  virtual int Write(const void* pBuffer, int nCount);
  // The new position, or -1. Origins FILE_BEGIN, FILE_CURRENT, FILE_END.
  virtual int Seek(int nOffset, int nOrigin);
  virtual int GetPosition();
  virtual int GetLength();
  virtual LONGLONG GetSize64();
  virtual int GetUnitCount();
  virtual LPCSTR GetName();
  virtual char GetTypeLetter();
  virtual int GetUnitSize();
  virtual int WriteSilence(int nCount);
  virtual BOOL DeleteRange(int nFirst, int nCount);
  virtual BOOL InsertRange(int nFirst, int nCount);
  // Ends the file at the current position.
  virtual BOOL Truncate();
  // Writes outside [nFirst, nEnd) only move the position. Returns the previous enable flag.
  virtual BOOL SetWriteWindow(BOOL bEnable, int nFirst, int nEnd);
  // An edit that rewrites or moves the data in place begins and ends here (edits may nest). While it
  // lasts, a mark (CEditMark) stays beside the file: a mark found on opening means an edit did not
  // finish. An edit that left the file half moved keeps the mark. Only files whose marking is on (the
  // user's files) are marked.
  void SetEditMark(BOOL bOn) { m_bEditMark = bOn; }
  // An edit of a marked file whose mark can be made nowhere is refused before it writes: one box says
  // why, and every transfer fails until the edit ends. A rewrite of the header alone where it lies
  // goes on without a mark: a kill leaves the old header or the new one.
  void BeginEdit(InPlaceEdit kind = InPlaceEdit::data);
  void EndEdit();
  // Whether an edit beginning now could leave its mark and the record of its undo copy; when not, the
  // box BeginEdit would show is shown and FALSE returned. An edit asks before it copies what it will
  // change (the copy of a whole file is long); inside an edit, TRUE.
  BOOL CanMarkEdit();
  BOOL IsEditRefused() const { return m_bEditRefused; }
  // What gives the file back as it was before the edit under way, or else the next one (null: none);
  // the mark records it with the file's head and length. Forgotten when that edit ends.
  void SetEditRecovery(const EditRecovery* pRecovery);
  // Where unit 0 lies and how many bytes a unit takes on disk, for a file whose units lie one after
  // the other; FALSE for any other.
  virtual BOOL GetByteLayout(int& nDataOffset, int& nUnitBytes) { return FALSE; }
  // The end of the edit under way, or else of the next one, is told once to each watcher given (a
  // window whose undo record waits for it; another window's too when the edit is made for both).
  void WatchNextEdit(CEditWatcher* pWatcher);
  void StopWatching(CEditWatcher* pWatcher);
  static CString EditMarkName(LPCSTR lpszName) { return CEditMark::NameFor(lpszName); }

  // Other names of the same operations.
  int GetSize() { return GetLength(); }
  int WriteZeros(int nCount) { return WriteSilence(nCount); }

  // Parking closes the handle between operations; returns the previous setting.
  BOOL SetParking(BOOL bOn);
  BOOL SetReadAhead(BOOL bOn);
  BOOL IsOk() const { return m_bStatus; }
  BOOL IsOpened() const { return (m_nState & stateOpened) != 0; }
  // A file whose transfer failed (a full disk) is used again, so that its header can still count what
  // was written. Not for a file found changed on disk.
  void ResumeAfterFailure()
  {
    if ((m_nState & stateOpened) && !m_bEditRefused) m_bStatus = TRUE;
  }
  // The name that messages give instead of the file's own (a partial copy is named by its destination).
  void SetShownName(LPCSTR lpszName) { m_strShownName = lpszName; }
  // The name messages give: the shown name when set, else the file's own.
  LPCSTR GetShownName() const
  {
    return m_strShownName.IsEmpty() ? (LPCSTR)m_strName : (LPCSTR)m_strShownName;
  }
  // The name a failure with that error gives: the shown name, but for a temporary file of the program
  // that would pass the file-size limit its own (the limit is that file's, not the one it stands for).
  LPCSTR GetShownName(DWORD dwError) const;
  void SetDeleteOnClose(BOOL bDelete) { m_bDeleteOnClose = bDelete; }
  int CloseAndDelete();
  // Byte ranges moved in place; FALSE when a step fails (the file may then be partly moved).
  BOOL DeleteBytes(int nFirst, int nCount);
  BOOL InsertBytes(int nFirst, int nCount);
  // The file's creation time in local time; outputs unchanged (and a message) when it cannot be had.
  void GetTimes(int& nYear, int& nMonth, int& nDay, int& nHour, int& nMinute, int& nSecond);
  BOOL Unpark();
  void Park();
  // The program itself rewrote or replaced the file: the next operation opens it as it now is.
  void AcceptRewrite();

  // A fresh temporary name in g_strTempFolder ("orv" + 4 hex digits), with the extension replaced by
  // lpszExt when given. The file is created empty and exclusively, so no other file had that name.
  // Empty when the folder refuses it, which is told (ReportTempFolderFailure).
  static CString MakeTempFileName(LPCSTR lpszExt);
  // Says, while g_bShowFileErrors is on, that no temporary file can be made in g_strTempFolder, with
  // the cause the last error tells and where the folder is chosen.
  static void ReportTempFolderFailure();
  // A temporary file shown under a user's file's name that filled a disk of its own: says that the
  // temporary folder is full and returns TRUE; else FALSE (the user's file's disk is the full one).
  BOOL ReportFullTempFolder(DWORD dwError) const;

 protected:
  enum { stateHandle = 1, stateOpened = 2 };
  enum { readAheadSize = 8192, moveChunk = 65536 };

  // Shows a file-error message (a string with %s for the name) while g_bShowFileErrors is on.
  void ReportError(UINT nStringId);
  // "ORVA does not support files larger than 2.1 GB." with the file's name.
  void ReportTooLarge();
  // Called after bytes [nFirst, nEnd) of the file were written (or cut, nEnd then past the end).
  virtual void OnBytesChanged(LONGLONG nFirst, LONGLONG nEnd) {}
  // Puts the system position back to the logical one and forgets the buffered bytes.
  void DropBuffer();
  // Refuses (with the size message) a file that would pass 2^31 - 1 bytes.
  BOOL CheckLimit(LONGLONG nEnd);
  BOOL SeekSystem(LONGLONG nPosition);
  // The edit under way stopped a move part way: when it has changed the file, its mark stays.
  void KeepEditMark() { m_bEditHalfMoved = TRUE; }
  // Called before the file is written up to nEnd or its length is changed (LLONG_MAX).
  void BeforeChange(LONGLONG nEnd);
  // (Re)writes the mark of the edit under way; FALSE when none could be made.
  BOOL WriteEditMark();
  void RefuseEdit();
  // The box of an edit refused for its mark (the error that refused it).
  void ReportEditRefused(DWORD dwError);
  // The first nCount bytes of the file; FALSE when they cannot be read.
  BOOL ReadHead(int nCount, std::vector<BYTE>& head);

  CString m_strName;
  CString m_strShownName;
  int m_nPosition = 0;
  UINT m_nState = 0;
  UINT m_nMode = 0;
  BOOL m_bStatus = TRUE;
  HANDLE m_hFile = nullptr;
  BOOL m_bParking = FALSE;
  BYTE* m_pBuffer = nullptr;
  int m_nReadIndex = 0;
  HGLOBAL m_hBuffer = nullptr;
  BOOL m_bBufferHolds = FALSE;
  BOOL m_bReadAhead = FALSE;
  int m_nBytesLeft = 0;
  int m_nCachedSize = 0;
  int m_nSavedPosition = 0;
  // What the file was when parked: a file found changed on reopening is not used.
  struct Identity {
    DWORD dwVolume, dwIndexHigh, dwIndexLow, dwSizeHigh, dwSizeLow;
    FILETIME ftWrite;
  } m_parked = {};
  BOOL m_bParkedKnown = FALSE;
  BOOL m_bDeleteOnClose = FALSE;
  BOOL m_bWindowOn = FALSE;
  int m_nWindowFirst = 0;
  int m_nWindowEnd = 0;
  BOOL m_bEditMark = FALSE;
  int m_nEditDepth = 0;
  BOOL m_bEditBroken = FALSE;      // an edit left the file half changed since this opening
  BOOL m_bEditMarkVoided = FALSE;  // and the file changed after it
  int m_nBrokenHead = 0;           // the bytes before the data, which its mark keeps
  // What the edit under way did: bytes written, the length before its first cut or growth and after
  // its last, a move left half done.
  BOOL m_bEditWrote = FALSE;
  LONGLONG m_nEditSizeBefore = -1, m_nEditSizeAfter = -1;
  BOOL m_bEditHalfMoved = FALSE;
  BOOL m_bEditRefused = FALSE;
  BOOL m_bStatusBeforeRefusal = TRUE;
  std::vector<CEditWatcher*> m_editWatchers;
  std::unique_ptr<EditRecovery> m_pRecovery;
  CEditMark m_mark;
};

// An in-place edit of a file while the scope lasts (a null file: none).
class CInPlaceEditScope {
 public:
  explicit CInPlaceEditScope(CDiskFile* pFile, InPlaceEdit kind = InPlaceEdit::data) : m_pFile(pFile)
  {
    if (m_pFile) m_pFile->BeginEdit(kind);
  }
  ~CInPlaceEditScope()
  {
    if (m_pFile) m_pFile->EndEdit();
  }
  CInPlaceEditScope(const CInPlaceEditScope&) = delete;
  CInPlaceEditScope& operator=(const CInPlaceEditScope&) = delete;

 private:
  CDiskFile* m_pFile;
};
