/*
 * Keeps a small record of an in-place edit on disk, so that a file whose edit was cut short can be
 * put back. While an edit runs, Write makes the mark; NoteMove, NotePiece and NoteMoved then
 * overwrite fixed fields of it through the handle Write left open, and Remove deletes it at the
 * end. Later, Examine and Restore find the mark by the file's name, parse it into a Found and
 * check it before anything is changed. Discard deletes the marks and their undo copies.
 */
#include "core/EditMark.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/DiskFile.h"
#include "core/TempFolderLock.h"
#include "core/WorkRecords.h"
#include "platform/base/Files.h"
#include "platform/base/ProgramFolder.h"
#include "ui/PathNames.h"

namespace {

// The mark's layout, little-endian: the fixed fields, the file's head (length, bytes), the undo copy's
// path (length, bytes), then room for the piece of a move in flight.
enum : int {
  // The size before the edit takes eight bytes, hence the step from 44 to 52. NoteMove writes
  // bytes 52 to 71 as one block and NotePiece 72 to 79 as another, so those fields must stay
  // adjacent and in this order.
  offMagic = 0,
  offVersion = 8,
  offKind = 12,
  offEditFirst = 16,
  offEditLast = 20,
  offUnitSize = 24,
  offDataOffset = 28,
  offSavedFirst = 32,
  offSavedEnd = 36,
  offUndoDataOffset = 40,
  offSizeBefore = 44,
  offMoveKind = 52,
  offMoveFirst = 56,
  offMoveCount = 60,
  offMoveSize = 64,
  offMoveDone = 68,
  offPieceAt = 72,
  offPieceCount = 76,
  offHeadLength = 80,
  offHead = 84,
};
const char kMarkMagic[8] = {'O', 'R', 'V', 'A', 'E', 'D', 'I', 'T'};
const int kMarkVersion = 1;
// Write gives up recovery for a longer head and ReadMark refuses one, so both sides depend on this
// limit.
const int kMaxHead = 1 << 20;
const int kMaxMark = 4 << 20;
const int kMarkChunk = 65536;

// Stores the lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0. The
// vector must already reach nOffset + 4.
void Put32(std::vector<BYTE>& bytes, int nOffset, LONG nValue)
{
  for (int i = 0; i < 4; ++i) bytes[size_t(nOffset + i)] = BYTE((DWORD)nValue >> (8 * i));
}

LONG Get32(const std::vector<BYTE>& bytes, size_t nOffset)
{
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD(bytes[nOffset + i]) << (8 * i);
  return (LONG)v;
}

// A mark read back and checked.
struct Found {
  EditRecovery recovery;
  LONGLONG nSizeBefore = 0;
  CEditMark::Move move = CEditMark::Move::none;
  int nMoveFirst = 0, nMoveCount = 0, nMoveSize = 0, nMoveDone = 0;
  // The done count at which the piece was noted. Write stores -1, which equals no valid done
  // count, so a mark without a piece is never taken to have one.
  int nPieceAt = -1, nPieceCount = 0;
  std::vector<BYTE> head, piece;
};

BOOL ReadWholeFile(LPCSTR lpszPath, std::vector<BYTE>& bytes)
{
  HANDLE h = CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwHigh = 0;
  const DWORD dwSize = GetFileSize(h, &dwHigh);
  BOOL bOk = dwHigh == 0 && dwSize != INVALID_FILE_SIZE && dwSize <= (DWORD)kMaxMark;
  DWORD dwRead = 0;
  if (bOk) {
    bytes.resize(dwSize);
    bOk = dwSize == 0 || (ReadFile(h, bytes.data(), dwSize, &dwRead, nullptr) && dwRead == dwSize);
  }
  CloseHandle(h);
  return bOk;
}

BOOL ReadMark(LPCSTR lpszMark, Found& found)
{
  std::vector<BYTE> bytes;
  // The smallest mark is 88 bytes: the 84 fixed ones and the length of the undo path, which is
  // there even when the path is empty. The size is tested first because the comparisons after it
  // read those bytes.
  if (!ReadWholeFile(lpszMark, bytes) || bytes.size() < size_t(offHead) + 4 ||
      std::memcmp(bytes.data(), kMarkMagic, sizeof kMarkMagic) != 0 ||
      Get32(bytes, offVersion) != kMarkVersion)
    return FALSE;
  EditRecovery& r = found.recovery;
  r.nKind = Get32(bytes, offKind);
  r.nEditFirst = Get32(bytes, offEditFirst);
  r.nEditLast = Get32(bytes, offEditLast);
  r.nUnitSize = Get32(bytes, offUnitSize);
  r.nDataOffset = Get32(bytes, offDataOffset);
  r.nSavedFirst = Get32(bytes, offSavedFirst);
  r.nSavedEnd = Get32(bytes, offSavedEnd);
  r.nUndoDataOffset = Get32(bytes, offUndoDataOffset);
  // The low half goes through DWORD so that its top bit is not extended over the high half.
  found.nSizeBefore = (LONGLONG)(DWORD)Get32(bytes, offSizeBefore) | (LONGLONG)Get32(bytes, offSizeBefore + 4)
                                                                       << 32;
  const LONG nMove = Get32(bytes, offMoveKind);
  found.move = nMove == 1   ? CEditMark::Move::deletion
               : nMove == 2 ? CEditMark::Move::insertion
                            : CEditMark::Move::none;
  found.nMoveFirst = Get32(bytes, offMoveFirst);
  found.nMoveCount = Get32(bytes, offMoveCount);
  found.nMoveSize = Get32(bytes, offMoveSize);
  found.nMoveDone = Get32(bytes, offMoveDone);
  found.nPieceAt = Get32(bytes, offPieceAt);
  found.nPieceCount = Get32(bytes, offPieceCount);
  const LONG nHead = Get32(bytes, offHeadLength);
  // The head's length decides where the path lies, and the path's length where the piece lies, so
  // each is checked against the bytes present before it is used as an offset.
  if (nHead < 0 || nHead > kMaxHead || bytes.size() < size_t(offHead) + size_t(nHead) + 4) return FALSE;
  found.head.assign(bytes.begin() + offHead, bytes.begin() + offHead + nHead);
  const size_t nPathAt = size_t(offHead) + size_t(nHead);
  const LONG nPath = Get32(bytes, nPathAt);
  if (nPath < 0 || bytes.size() < nPathAt + 4 + size_t(nPath)) return FALSE;
  r.strUndoPath = CString((LPCSTR)bytes.data() + nPathAt + 4, nPath);
  const size_t nPieceAt = nPathAt + 4 + size_t(nPath);
  // A piece shorter than its count is left out and the mark still accepted; UndoMove then ignores
  // it because the sizes differ. Bytes beyond the count may remain from a longer earlier piece.
  if (found.nPieceCount > 0 && bytes.size() >= nPieceAt + size_t(found.nPieceCount))
    found.piece.assign(bytes.begin() + nPieceAt, bytes.begin() + nPieceAt + found.nPieceCount);
  return TRUE;
}

// Everything the restore relies on, within the limits of a file of the program.
BOOL IsRestorable(const Found& f)
{
  const EditRecovery& r = f.recovery;
  // Kinds below 0 are marks given up by NoteUnrecoverable. The head must be exactly as long as the
  // data offset, since Restore writes it from byte 0 and it must end where the data begins.
  if (r.nKind < 0 || r.nKind > 2 || r.nUnitSize <= 0 || r.nDataOffset < 0 || r.nSavedFirst < 0 ||
      r.nSavedEnd < r.nSavedFirst || r.nUndoDataOffset < 0 || f.nSizeBefore < 0 || f.nSizeBefore > INT_MAX ||
      (int)f.head.size() != r.nDataOffset)
    return FALSE;
  if (f.move != CEditMark::Move::none &&
      (f.nMoveFirst < 0 || f.nMoveCount < 0 || f.nMoveSize < f.nMoveFirst || f.nMoveDone < 0 ||
       (LONGLONG)f.nMoveSize + f.nMoveCount > INT_MAX || f.nMoveDone > f.nMoveSize - f.nMoveFirst))
    return FALSE;
  // Only kind 2 can be restored without an undo copy; CopyBackUndo then has nothing to do.
  if (r.strUndoPath.IsEmpty()) return r.nKind == 2;
  const LONGLONG nSaved = (LONGLONG)(r.nSavedEnd - r.nSavedFirst) * r.nUnitSize;
  // CopyBackUndo computes its offsets in int, and this bound keeps those products in range.
  if ((LONGLONG)r.nSavedFirst * r.nUnitSize + r.nDataOffset + nSaved > INT_MAX) return FALSE;
  CDiskFile copy;
  BOOL bShow = g_bShowFileErrors;
  g_bShowFileErrors = FALSE;
  // The copy must really hold all the saved bytes, since a missing or short one would be noticed
  // only after the file had been changed. Messages are off meanwhile because this is only a probe.
  const BOOL bThere = FileExists(r.strUndoPath) && copy.Open(r.strUndoPath, DISKFILE_MODE_READ) &&
                      copy.GetSize64() >= r.nUndoDataOffset + nSaved;
  g_bShowFileErrors = bShow;
  return bThere;
}

BOOL ReadBytesAt(CDiskFile& file, int nOffset, BYTE* p, int n)
{
  return file.Seek(nOffset, FILE_BEGIN) == nOffset && file.Read(p, n) == n;
}

BOOL WriteBytesAt(CDiskFile& file, int nOffset, const BYTE* p, int n)
{
  return n == 0 || (file.Seek(nOffset, FILE_BEGIN) == nOffset && file.Write(p, n) == n);
}

// Moves nCount bytes of the file from nFrom to nTo; overlapping places are walked so that no byte is
// written before it is read.
BOOL MoveWithin(CDiskFile& file, int nFrom, int nTo, int nCount)
{
  std::vector<BYTE> buffer(kMarkChunk);
  for (int nDone = 0; nDone < nCount;) {
    const int n = std::min(kMarkChunk, nCount - nDone);
    const int nAt = nTo > nFrom ? nCount - nDone - n : nDone;
    if (!ReadBytesAt(file, nFrom + nAt, buffer.data(), n) || !WriteBytesAt(file, nTo + nAt, buffer.data(), n))
      return FALSE;
    nDone += n;
  }
  return TRUE;
}

// Serves to grow as well as to cut, as UndoMove and Restore need both.
BOOL SetSize(CDiskFile& file, int nSize)
{
  return file.Seek(nSize, FILE_BEGIN) == nSize && file.Truncate();
}

// Puts the bytes that a move of the data took back where they were.
BOOL UndoMove(CDiskFile& file, const Found& f)
{
  const int p = f.nMoveFirst, c = f.nMoveCount, nDone = f.nMoveDone;
  // A piece counts only while its noted offset equals the done count. Once NoteMoved has advanced
  // the count, the piece stands at its new place and must not be written back.
  const BOOL bPiece = f.nPieceAt == nDone && f.nPieceCount > 0 && (int)f.piece.size() == f.nPieceCount;
  if (f.move == CEditMark::Move::deletion) {
    // The tail's first nDone bytes stand at p; the rest of it was not touched. A piece in flight goes
    // back first, to the place in the tail it came from.
    if (file.GetLength() < f.nMoveSize && !SetSize(file, f.nMoveSize)) return FALSE;
    if (bPiece && !WriteBytesAt(file, p + c + nDone, f.piece.data(), f.nPieceCount)) return FALSE;
    return MoveWithin(file, p, p + c, nDone);
  }
  if (f.move == CEditMark::Move::insertion) {
    // The last bytes from p + nDone on stand c further; those before were not touched, but for a piece
    // in flight.
    const int nMoved = f.nMoveSize - p - nDone;
    if (!MoveWithin(file, p + c + nDone, p + nDone, nMoved)) return FALSE;
    if (bPiece && !WriteBytesAt(file, p + nDone - f.nPieceCount, f.piece.data(), f.nPieceCount)) return FALSE;
  }
  return TRUE;
}

BOOL CopyBackUndo(CDiskFile& file, const EditRecovery& r)
{
  if (r.strUndoPath.IsEmpty()) return TRUE;
  CDiskFile copy;
  if (!copy.Open(r.strUndoPath, DISKFILE_MODE_READ)) return FALSE;
  std::vector<BYTE> buffer(kMarkChunk);
  const int nBytes = (r.nSavedEnd - r.nSavedFirst) * r.nUnitSize;
  // Positions are in units after the data offset: with an offset of 44, units of 4 bytes and a
  // first saved unit of 10, the bytes go to 84.
  const int nTo = r.nDataOffset + r.nSavedFirst * r.nUnitSize;
  for (int nDone = 0; nDone < nBytes;) {
    const int n = std::min(kMarkChunk, nBytes - nDone);
    if (!ReadBytesAt(copy, r.nUndoDataOffset + nDone, buffer.data(), n) ||
        !WriteBytesAt(file, nTo + nDone, buffer.data(), n))
      return FALSE;
    nDone += n;
  }
  return TRUE;
}

}  // namespace

// Names a mark in the program folder for a file beside which none could be made. The path is made
// absolute and normalised first, so that different spellings such as a/../b.wav and b.wav lead to
// the same mark. When no absolute path can be had, the name is hashed as given.
CString CEditMark::FallbackNameFor(LPCSTR lpszFile)
{
  // The file's absolute path names it: FNV-1a over its bytes, in hexadecimal.
  std::error_code error;
  const std::string path = std::filesystem::absolute(lpszFile, error).lexically_normal().string();
  uint64_t nHash = 1469598103934665603ULL;
  for (const char c : path.empty() ? std::string(lpszFile) : path)
    nHash = (nHash ^ uint8_t(c)) * 1099511628211ULL;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", (unsigned long long)nHash);
  return CString((OrvaGetProgramFolder() + "running/" + name).c_str()) + ".orvaedit";
}

// The place beside the file is looked at first, the same order in which Write tries them. Empty
// when neither mark exists.
CString CEditMark::Find(LPCSTR lpszFile)
{
  for (const CString& strMark : {NameFor(lpszFile), FallbackNameFor(lpszFile)})
    if (FileExists(strMark)) return strMark;
  return CString();
}

BOOL CEditMark::IsMarkOf(LPCSTR lpszFile) const
{
  return !m_strMark.IsEmpty() && (m_strMark == NameFor(lpszFile) || m_strMark == FallbackNameFor(lpszFile));
}

BOOL CEditMark::Write(LPCSTR lpszFile, LONGLONG nSizeBefore, const std::vector<BYTE>* pHead,
                      const EditRecovery* pRecovery)
{
  // Closing ends the notes of the earlier mark but keeps its name, which IsMarkOf needs below to
  // tell a rewrite from a new mark.
  Close();
  // These are conditions IsRestorable will test again. When they fail, the mark is written with a
  // default recovery, no head and no undo path, and still shows that an edit was under way.
  const BOOL bRecoverable = pRecovery && pHead && pRecovery->nKind >= 0 &&
                            (int)pHead->size() == pRecovery->nDataOffset &&
                            pRecovery->nDataOffset <= kMaxHead;
  const EditRecovery none;
  const EditRecovery& r = bRecoverable ? *pRecovery : none;
  const int nHead = bRecoverable ? (int)pHead->size() : 0;
  std::vector<BYTE> bytes(size_t(offHead) + nHead + 4 + r.strUndoPath.GetLength(), 0);
  std::memcpy(bytes.data(), kMarkMagic, sizeof kMarkMagic);
  Put32(bytes, offVersion, kMarkVersion);
  Put32(bytes, offKind, r.nKind);
  Put32(bytes, offEditFirst, r.nEditFirst);
  Put32(bytes, offEditLast, r.nEditLast);
  Put32(bytes, offUnitSize, r.nUnitSize);
  Put32(bytes, offDataOffset, r.nDataOffset);
  Put32(bytes, offSavedFirst, r.nSavedFirst);
  Put32(bytes, offSavedEnd, r.nSavedEnd);
  Put32(bytes, offUndoDataOffset, r.nUndoDataOffset);
  Put32(bytes, offSizeBefore, (LONG)nSizeBefore);
  Put32(bytes, offSizeBefore + 4, (LONG)(nSizeBefore >> 32));
  Put32(bytes, offPieceAt, -1);
  Put32(bytes, offHeadLength, nHead);
  if (nHead > 0) std::memcpy(bytes.data() + offHead, pHead->data(), size_t(nHead));
  Put32(bytes, offHead + nHead, r.strUndoPath.GetLength());
  std::memcpy(bytes.data() + offHead + nHead + 4, (LPCSTR)r.strUndoPath, size_t(r.strUndoPath.GetLength()));
  // The edit's mark is written over where it stands, so that a kill leaves it whole, old or new; a
  // new one goes beside the file, or else to the program folder.
  if (IsMarkOf(lpszFile)) return WriteAt(m_strMark, bytes, r.strUndoPath, bRecoverable, TRUE);
  CWorkRecords::Remove(m_strRecord);
  m_strRecord.Empty();
  m_strMark.Empty();
  if (WriteAt(NameFor(lpszFile), bytes, r.strUndoPath, bRecoverable, FALSE)) return TRUE;
  ::CreateDirectoryA((OrvaGetProgramFolder() + "running").c_str(), nullptr);
  return WriteAt(FallbackNameFor(lpszFile), bytes, r.strUndoPath, bRecoverable, FALSE);
}

// Writes the whole mark and leaves its handle open for the note methods. With bOver an existing
// mark is not emptied on opening, and SetEndOfFile cuts what a longer old one leaves behind. On
// failure a new mark is deleted, while one written over stays with its name and its record.
BOOL CEditMark::WriteAt(const CString& strMark, const std::vector<BYTE>& bytes, const CString& strUndoPath,
                        BOOL bRecoverable, BOOL bOver)
{
  m_hMark = CreateFileA(strMark, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        bOver ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hMark == INVALID_HANDLE_VALUE) {
    m_hMark = nullptr;
    return FALSE;
  }
  m_strMark = strMark;
  // The undo copy is kept from a new start's clearing before the mark names it; without that record
  // a kill would lose the copy, and the mark is not written.
  CString strRecord;
  if (!strUndoPath.IsEmpty()) strRecord = CWorkRecords::Add(CWorkRecords::Work::edit, m_strMark, strUndoPath);
  DWORD dwWritten = 0;
  if ((!strUndoPath.IsEmpty() && strRecord.IsEmpty()) ||
      !WriteFile(m_hMark, bytes.data(), (DWORD)bytes.size(), &dwWritten, nullptr) ||
      dwWritten != bytes.size() || !SetEndOfFile(m_hMark)) {
    // A mark that says nothing is not left beside a file not yet changed.
    const DWORD dwError = GetLastError();
    Close();
    CWorkRecords::Remove(strRecord);
    if (!bOver) {
      DeleteFileA(m_strMark);
      m_strMark.Empty();
    }
    SetLastError(dwError);
    return FALSE;
  }
  // The former record goes only after the new mark is written, so a failed rewrite still has it.
  CWorkRecords::Remove(m_strRecord);
  m_strRecord = strRecord;
  m_move = Move::none;
  m_bRecoverable = bRecoverable;
  // Pieces go directly after the undo path, where ReadMark looks for them; each one overwrites the
  // one before.
  m_nPieceOffset = (LONGLONG)bytes.size();
  return TRUE;
}

void CEditMark::WriteField(LONGLONG nOffset, const void* pData, int nCount)
{
  if (!m_hMark) return;
  DWORD dwWritten = 0;
  if (SetFilePointer(m_hMark, (LONG)nOffset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !WriteFile(m_hMark, pData, (DWORD)nCount, &dwWritten, nullptr) || dwWritten != (DWORD)nCount)
    m_bRecoverable = FALSE;
}

void CEditMark::NoteMove(Move move, int nFirst, int nCount, int nSize)
{
  if (!m_hMark || !m_bRecoverable) return;
  // The mark has room for one move. A second move in the same edit could not be undone from it, so
  // recovery is given up rather than the first move's fields overwritten.
  if (m_move != Move::none) {
    NoteUnrecoverable();
    return;
  }
  m_move = move;
  m_nMoveCount = nCount;
  std::vector<BYTE> fields(20);
  Put32(fields, 0, move == Move::deletion ? 1 : 2);
  Put32(fields, 4, nFirst);
  Put32(fields, 8, nCount);
  Put32(fields, 12, nSize);
  // A deletion counts up from 0 as the tail moves down; an insertion counts down from the bytes
  // after nFirst: with size 1000 and first 100 it starts at 900.
  Put32(fields, 16, move == Move::deletion ? 0 : nSize - nFirst);
  WriteField(offMoveKind, fields.data(), 20);
}

void CEditMark::NotePiece(int nDone, const BYTE* pBytes, int nCount)
{
  // A piece that lands beside its source can always be moved again from there.
  if (!m_hMark || !m_bRecoverable || nCount <= m_nMoveCount) return;
  // The bytes go before the fields that announce them, so that a stop between the two does not
  // announce a piece not yet stored.
  WriteField(m_nPieceOffset, pBytes, nCount);
  std::vector<BYTE> fields(8);
  Put32(fields, 0, nDone);
  Put32(fields, 4, nCount);
  WriteField(offPieceAt, fields.data(), 8);
}

// To be called once the bytes stand at their new place: UndoMove takes everything this count
// covers as moved and would otherwise copy back bytes that never arrived.
void CEditMark::NoteMoved(int nDone)
{
  if (!m_hMark || !m_bRecoverable) return;
  std::vector<BYTE> field(4);
  Put32(field, 0, nDone);
  WriteField(offMoveDone, field.data(), 4);
}

// Sets the stored kind to -1, which IsRestorable refuses, so Examine offers nothing. The mark
// itself stays and still shows an unfinished edit.
void CEditMark::NoteUnrecoverable()
{
  if (!m_hMark || !m_bRecoverable) return;
  std::vector<BYTE> field(4);
  Put32(field, 0, -1);
  WriteField(offKind, field.data(), 4);
  m_bRecoverable = FALSE;
}

void CEditMark::Remove()
{
  if (m_strMark.IsEmpty()) return;
  Close();
  DeleteFileA(m_strMark);
  CWorkRecords::Remove(m_strRecord);
  m_strRecord.Empty();
  m_strMark.Empty();
}

// Leaves the mark file, its name and its record in place; Remove is what deletes them.
void CEditMark::Close()
{
  if (m_hMark) CloseHandle(m_hMark);
  m_hMark = nullptr;
  m_move = Move::none;
}

// Changes nothing on disk. A mark that is missing, malformed or without a usable undo copy gives
// Offer::nothing.
CEditMark::Offer CEditMark::Examine(LPCSTR lpszFile)
{
  Found found;
  return ReadMark(Find(lpszFile), found) && IsRestorable(found) ? Offer::restore : Offer::nothing;
}

// The move is undone before the length is set, because after an insertion the last bytes lie
// beyond the old length and a cut would lose them. The saved samples follow once the layout is
// back. The file is closed even when a step failed, and the mark is left for Discard.
BOOL CEditMark::Restore(LPCSTR lpszFile)
{
  Found found;
  if (!ReadMark(Find(lpszFile), found) || !IsRestorable(found)) return FALSE;
  CDiskFile file;
  file.SetParking(FALSE);
  if (!file.Open(lpszFile, DISKFILE_MODE_READWRITE)) return FALSE;
  // The data's layout first, then the length, the saved samples and the head as they were.
  const BOOL bOk = UndoMove(file, found) && SetSize(file, (int)found.nSizeBefore) &&
                   CopyBackUndo(file, found.recovery) &&
                   WriteBytesAt(file, 0, found.head.data(), (int)found.head.size());
  return file.Close() && bOk;
}

void CEditMark::Discard(LPCSTR lpszFile)
{
  // Marks may exist both beside the file and in the program folder, so the search repeats until
  // none is found. The undo path is read before its mark is deleted, and that file goes only if it
  // is one of the temporary files. A mark that cannot be deleted ends the loop, which would
  // otherwise find it again for ever.
  for (CString strMark = Find(lpszFile); !strMark.IsEmpty(); strMark = Find(lpszFile)) {
    CWorkRecords::RemoveEdit(strMark);
    const CString strUndo = UndoCopyOf(strMark);
    if (CTempFolderLock::IsTempFile(strUndo)) DeleteFileA(strUndo);
    if (!DeleteFileA(strMark)) break;
  }
}

// Needs only a readable mark, not a restorable one, so Discard can clear the copy of an edit that
// was given up.
CString CEditMark::UndoCopyOf(LPCSTR lpszMark)
{
  Found found;
  return ReadMark(lpszMark, found) ? found.recovery.strUndoPath : CString();
}
