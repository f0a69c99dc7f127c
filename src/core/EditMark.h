// CEditMark: the mark that stands beside a user's file (its name plus ".orvaedit") while an in-place
// edit changes it; where the file's folder takes no new file, the mark stands in the program folder's
// running/ folder under a name made from the file's path. Besides saying that an edit did not finish, the
// mark records what gives the file back as it was: the edit's undo copy and window, the file's bytes before
// its data and its size, and for a move of the data how far the move has come. The move notes are plain
// writes into the open mark, never synced: they survive the program's end, which is what they are for.
//
// One thread uses an object at a time, the thread of the file's edit.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

class CDiskFile;

// What the window that makes an edit knows of it: the undo kind and range, and where its undo copy
// holds which units. Units are laid out linearly: unit n at data offset + n * unit size.
struct EditRecovery {
  int nKind = -1;  // 0 overwrite, 1 deletion, 2 insertion
  int nEditFirst = 0, nEditLast = 0;
  int nUnitSize = 0;
  int nDataOffset = 0;
  int nSavedFirst = 0, nSavedEnd = 0;  // units saved first .. saved end - 1, from the undo data offset on
  int nUndoDataOffset = 0;
  CString strUndoPath;  // empty when the edit has no undo copy (an insertion)
};

class CEditMark {
 public:
  enum class Move { none, deletion, insertion };

  CEditMark() = default;
  ~CEditMark() { Close(); }
  CEditMark(const CEditMark&) = delete;
  CEditMark& operator=(const CEditMark&) = delete;

  static CString NameFor(LPCSTR lpszFile) { return CString(lpszFile) + ".orvaedit"; }
  // The mark of the file kept in the program folder when its own folder takes none.
  static CString FallbackNameFor(LPCSTR lpszFile);
  // The mark that stands for the file, beside it or else in the program folder; empty when none.
  static CString Find(LPCSTR lpszFile);

  // Writes the mark of the file's edit anew (over the mark of the same edit, whole or not at all),
  // with what gives it back when pRecovery is given and its head (the bytes before its data) could be
  // read. FALSE when no mark could be made beside the file or in the program folder, or when the undo
  // copy it names could not be recorded there (a new start would delete it): a kill during the edit
  // could then not be told or undone.
  BOOL Write(LPCSTR lpszFile, LONGLONG nSizeBefore, const std::vector<BYTE>* pHead,
             const EditRecovery* pRecovery);
  // A move of the file's bytes begins: nCount bytes taken out at nFirst or put in there, of a file of
  // nSize bytes. A second move in one edit is not recorded, and the mark then gives nothing back.
  void NoteMove(Move move, int nFirst, int nCount, int nSize);
  // The move's piece that starts when nDone bytes have moved (a deletion) or nDone bytes remain (an
  // insertion) is about to be written: when its place overlaps its source, its bytes go first into
  // the mark.
  void NotePiece(int nDone, const BYTE* pBytes, int nCount);
  void NoteMoved(int nDone);
  // The edit changed the file in a way the mark cannot undo.
  void NoteUnrecoverable();
  // The edit ended: the mark and its record go.
  void Remove();
  // The edit stopped with the file half changed: the mark stays for the next opening.
  void Close();

  // What a mark found on opening offers.
  enum class Offer { nothing, restore };
  static Offer Examine(LPCSTR lpszFile);
  // Gives the file back as it was before the edit; FALSE (the file layer has said why) when it could
  // not. The mark stays until Discard.
  static BOOL Restore(LPCSTR lpszFile);
  // The user restored or kept the file: its mark, its undo copy and their record go.
  static void Discard(LPCSTR lpszFile);
  // The undo copy that the mark of lpszMark keeps; empty when it keeps none.
  static CString UndoCopyOf(LPCSTR lpszMark);

 private:
  void WriteField(LONGLONG nOffset, const void* pData, int nCount);
  // Writes the mark's bytes at strMark, over the mark there (bOver) or anew, with the record that keeps
  // the undo copy; FALSE (nothing left of a new one) when that fails.
  BOOL WriteAt(const CString& strMark, const std::vector<BYTE>& bytes, const CString& strUndoPath,
               BOOL bRecoverable, BOOL bOver);
  // The mark open or last written is this file's.
  BOOL IsMarkOf(LPCSTR lpszFile) const;

  HANDLE m_hMark = nullptr;
  CString m_strMark;
  CString m_strRecord;
  Move m_move = Move::none;
  int m_nMoveCount = 0;
  BOOL m_bRecoverable = FALSE;
  LONGLONG m_nPieceOffset = 0;
};
