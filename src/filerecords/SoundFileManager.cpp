/*
 * Loads, checks and saves the audio tree's table of 100 entries, keeps it in step with the sound
 * files on disk, and names and registers the results of processing. Changes are made in m_entries
 * first; WriteRecord then rewrites the whole record through the file that stays open from Open to
 * Close. The free functions open a tree of their own for one task unless the caller hands them
 * one, as Verify does. A result's information file is written before its tree entry, so a failed
 * write leaves no entry behind.
 */
#include "filerecords/SoundFileManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "fileui/FileCopies.h"
#include "platform/base/Files.h"
#include "platform/base/TemporaryChange.h"
#include "resources/resource.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/InfoFile.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"

namespace {

// Null until SetTreeWindows is called, so the callers below test it before use.
CTreeWindows* g_pTreeWindows = nullptr;

// The existing companion of a path (exact name, else the same name in another case), else the path.
CString Companion(LPCSTR lpszPath)
{
  std::string found;
  return OrvaFindCompanionFile(lpszPath, found) ? CString(found.c_str()) : CString(lpszPath);
}

BOOL CompanionExists(LPCSTR lpszPath)
{
  std::string found;
  return OrvaFindCompanionFile(lpszPath, found);
}

void DeleteCompanion(LPCSTR lpszPath)
{
  std::string found;
  if (OrvaFindCompanionFile(lpszPath, found)) ::DeleteFileA(found.c_str());
}

// ReverseFind gives -1 when there is no separator, so a bare name starts at 0.
int NameStart(const CString& strPath)
{
  return std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\')) + 1;
}

// The name without its extension.
CString BaseName(const CString& strPath)
{
  CString strName = strPath.Mid(NameStart(strPath));
  int nDot = strName.ReverseFind('.');
  return nDot < 0 ? strName : strName.Left(nDot);
}

// An empty string stands for a name without a '.', which has no information file;
// RegisterInterruptedResult and TakeUnfinishedRunNote test for it.
CString InfoName(LPCSTR lpszPath)
{
  CString s;
  return MakeInfoFileName(lpszPath, s) ? s : CString();
}

const char kTreeDamaged[] = "The audio tree file %s is damaged.";
const char kTreeFull[] = "The audio tree is full: all entries from 01 to 99 are used.";

}  // namespace

void SetTreeWindows(CTreeWindows* pWindows)
{
  g_pTreeWindows = pWindows;
}

CTreeWindows* GetTreeWindows()
{
  return g_pTreeWindows;
}

// The stem starts as six underscores and is overwritten up to the first '.', so "TAKE.WAV" gives
// "TAKE__.SFM" and "DRUMSOLO.WAV" gives "DRUMSO.SFM".
CString GetSfmFileName(LPCSTR lpszPath)
{
  CString strPath = lpszPath ? lpszPath : "";
  CString strName = strPath.Mid(NameStart(strPath));
  char stem[7] = "______";
  for (int i = 0; i < 6 && i < strName.GetLength() && strName[i] != '.'; ++i) stem[i] = strName[i];
  return CString(stem) + ".SFM";
}

CString GetSfmPath(LPCSTR lpszPath)
{
  CString strPath = lpszPath ? lpszPath : "";
  return strPath.Left(NameStart(strPath)) + GetSfmFileName(lpszPath);
}

// "DRUMSO07.WAV" gives 7, while "DRUMS07.WAV" has a name of seven characters and gives -1. The
// casts to BYTE matter because isdigit is undefined for negative characters.
int GetTreeEntryNumber(LPCSTR lpszPath)
{
  CString strBase = BaseName(lpszPath ? lpszPath : "");
  if (strBase.GetLength() != 8 || !isdigit((BYTE)strBase[6]) || !isdigit((BYTE)strBase[7])) return -1;
  return (strBase[6] - '0') * 10 + (strBase[7] - '0');
}

CSoundFileManager::CSoundFileManager()
{
  Clear();
}

CSoundFileManager::~CSoundFileManager()
{
  Close();
}

void CSoundFileManager::Clear()
{
  m_strRootPath.Empty();
  m_nHighest = -1;
  for (CSoundFileEntry& e : m_entries) e = CSoundFileEntry();
}

// Needs a full TREE_RECORD_SIZE bytes. The entries are read into a local table and copied to the
// members only after every check has passed, so a refused record changes nothing here.
TreeFileFault CSoundFileManager::Parse(const BYTE* p)
{
  using E = TreeFileError;
  // The path is taken as a C string further down, so a zero must lie within its 256 bytes or the
  // copy would run on into the entries.
  if (!std::memchr(p, 0, TREE_ROOT_PATH_SIZE)) return {E::rootPathUnended, 0};
  int nHighest = LeI16(p + 256);
  if (nHighest < -1 || nHighest >= TREE_ENTRY_COUNT) return {E::highestOutOfRange, 256};
  CSoundFileEntry entries[TREE_ENTRY_COUNT];
  for (int k = 0; k < TREE_ENTRY_COUNT; ++k) {
    // Ten bytes per entry follow the path and the highest number: entry 7 starts at 258 + 70 =
    // 328, and the last one ends at 1258.
    const int nAt = 258 + 10 * k;
    const BYTE* q = p + nAt;
    CSoundFileEntry& e = entries[k];
    e.nChildren = LeI16(q);
    e.nParent = LeI16(q + 2);
    e.nRating = LeI16(q + 4);
    e.bUsed = LeI16(q + 6);
    e.bDeleted = LeI16(q + 8);
    // Picks the offset of the first bad field within the entry, or -1 when all five are good. A
    // rating of 5 in entry 7 is reported at 328 + 4 = 332. The & ~1 tests let only 0 and 1
    // through.
    const int nBadField = e.nChildren < 0 || e.nChildren >= TREE_ENTRY_COUNT ? 0
                          : e.nParent < -1 || e.nParent >= TREE_ENTRY_COUNT  ? 2
                          : e.nRating < 0 || e.nRating > 3                   ? 4
                          : (e.bUsed & ~1)                                   ? 6
                          : (e.bDeleted & ~1)                                ? 8
                                                                             : -1;
    if (nBadField >= 0) return {E::entryOutOfRange, nAt + nBadField};
  }
  m_strRootPath = (LPCSTR)p;
  m_nHighest = nHighest;
  std::copy(entries, entries + TREE_ENTRY_COUNT, m_entries);
  return {};
}

void CSoundFileManager::Format(BYTE* p) const
{
  // Clearing the record first ends the path with a zero, since at most 255 of its 256 bytes are
  // copied.
  std::memset(p, 0, TREE_RECORD_SIZE);
  std::memcpy(p, (LPCSTR)m_strRootPath, std::min(m_strRootPath.GetLength(), TREE_ROOT_PATH_SIZE - 1));
  PutI16(p + 256, m_nHighest);
  for (int k = 0; k < TREE_ENTRY_COUNT; ++k) {
    BYTE* q = p + 258 + 10 * k;
    const CSoundFileEntry& e = m_entries[k];
    PutI16(q, e.nChildren);
    PutI16(q + 2, e.nParent);
    PutI16(q + 4, e.nRating);
    PutI16(q + 6, e.bUsed);
    PutI16(q + 8, e.bDeleted);
  }
}

// Does nothing while no tree is open. A failed write is only shown to the user: the caller is not
// told, and the table in memory keeps the change.
void CSoundFileManager::WriteRecord()
{
  if (!m_bOpen) return;
  BYTE record[TREE_RECORD_SIZE];
  Format(record);
  if (m_file.Seek(0, FILE_BEGIN) != 0 || m_file.Write(record, TREE_RECORD_SIZE) != TREE_RECORD_SIZE)
    ErrorBoxId(IDS_DISK_FULL);
}

// Only the folder, the first six characters of the name and the extension count, so a root file,
// another entry or the tree file itself leads to the same tree.
TreeOpenResult CSoundFileManager::Open(LPCSTR lpszName)
{
  Close();
  CString strName = lpszName ? lpszName : "";
  int nStart = NameStart(strName);
  CString strFolder = strName.Left(nStart);
  CString strBase = BaseName(strName);
  CString strExt = strName.Mid(nStart + strBase.GetLength());
  CString strStem = strBase.Left(6);
  CString strTree = Companion(strFolder + strStem + ".SFM");
  m_openFault = TreeFileFault();
  if (FileExists(strTree)) {
    BYTE record[TREE_RECORD_SIZE];
    if (!m_file.Open(strTree, DISKFILE_MODE_READWRITE)) return TreeOpenResult::CannotOpen;
    // A short read is reported at offset 0 and never reaches Parse, which would otherwise read
    // bytes that were not filled.
    m_openFault = m_file.Read(record, TREE_RECORD_SIZE) != TREE_RECORD_SIZE
                    ? TreeFileFault{TreeFileError::truncated, 0}
                    : Parse(record);
    if (m_openFault.error != TreeFileError::none) {
      m_file.Close();
      Clear();
      CString strText;
      strText.Format(kTreeDamaged, (LPCSTR)strTree);
      ErrorBox(strText);
      return TreeOpenResult::Damaged;
    }
    m_strTreePath = strTree;
    m_bOpen = TRUE;
    return TreeOpenResult::Ok;
  }
  // The 8 stands for the stem of up to six characters and the two digits. The sum must stay below
  // 256 to leave room for the closing zero: a folder of 243 characters with ".WAV" gives 255 and
  // passes, 244 is refused.
  if (strFolder.GetLength() + 8 + strExt.GetLength() >= TREE_ROOT_PATH_SIZE)
    return TreeOpenResult::CannotOpen;
  Clear();
  m_strRootPath = strFolder + strStem + "00" + strExt;
  m_nHighest = 0;
  m_entries[0].bUsed = 1;
  if (!m_file.Open(strTree, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
    Clear();
    return TreeOpenResult::CannotOpen;
  }
  m_strTreePath = strTree;
  // Must be set before WriteRecord, which returns at once while the tree is not open.
  m_bOpen = TRUE;
  WriteRecord();
  return TreeOpenResult::Ok;
}

// Empties the paths but leaves m_entries as they were; the next successful Open replaces them.
// Calling it twice is harmless, as the file is closed only while m_bOpen is set.
void CSoundFileManager::Close()
{
  if (m_bOpen) m_file.Close();
  m_bOpen = FALSE;
  m_nHighest = -1;
  m_strRootPath.Empty();
  m_strTreePath.Empty();
}

// Entry 0 is the root and is never offered. A deleted placeholder still has bUsed set, so its
// number is not given out again while children hang on it.
int CSoundFileManager::FindFreeEntry() const
{
  for (int k = 1; k < TREE_ENTRY_COUNT; ++k)
    if (!m_entries[k].bUsed) return k;
  return -1;
}

// Also serves an entry already in use, which then moves to the new parent and loses its rating and
// deleted mark. An invalid parent becomes the root, and the highest number only grows.
void CSoundFileManager::AddEntry(int nEntry, int nParent)
{
  if (!IsValid(nEntry)) return;
  if (!IsValid(nParent)) nParent = 0;
  CSoundFileEntry& e = m_entries[nEntry];
  // The old parent gives up its child before the new one gains it. Moving entry 5 from 2 to 3
  // lowers the count of 2 and raises that of 3; with the same parent the count ends unchanged.
  if (e.bUsed && IsValid(e.nParent) && m_entries[e.nParent].nChildren > 0) --m_entries[e.nParent].nChildren;
  ++m_entries[nParent].nChildren;
  e.nParent = short(nParent);
  e.bUsed = 1;
  e.bDeleted = 0;
  e.nRating = 0;
  m_nHighest = std::max(m_nHighest, nEntry);
  WriteRecord();
}

// Leaves the sound file alone and does not write the record; DeleteEntry does that once after the
// whole climb.
void CSoundFileManager::RemoveEntry(int nEntry)
{
  // Each step goes one generation up; a tree has at most 100 of them, even when its parents loop.
  for (int nStep = 0; nStep < TREE_ENTRY_COUNT && IsValid(nEntry); ++nStep) {
    CSoundFileEntry& e = m_entries[nEntry];
    e.bUsed = 0;
    e.bDeleted = 0;
    // Read before the field is reset, since the climb goes on from this number.
    int nParent = e.nParent;
    e.nParent = -1;
    CString strFile = GetEntryFileName(nEntry);
    DeleteCompanion(InfoName(strFile));
    DeleteDetFile(nEntry);
    if (!IsValid(nParent) || nParent == nEntry) break;
    CSoundFileEntry& parent = m_entries[nParent];
    if (parent.nChildren > 0) --parent.nChildren;
    // The climb goes on only through a deleted placeholder that has just lost its last child. If 3
    // is a placeholder with the single child 8, removing 8 clears 3 as well, then looks at the
    // parent of 3.
    if (!parent.bUsed || !parent.bDeleted || parent.nChildren > 0) break;
    nEntry = nParent;
  }
}

int CSoundFileManager::DeleteEntry(int nEntry)
{
  if (!IsValid(nEntry) || !m_entries[nEntry].bUsed) return 1;
  CSoundFileEntry& e = m_entries[nEntry];
  if (!e.bDeleted) {
    // An entry with children stays as a placeholder so that their nParent still leads to a used
    // entry. Its detection file goes, its information file stays.
    if (e.nChildren > 0) {
      e.bDeleted = 1;
      DeleteDetFile(nEntry);
      WriteRecord();
      return 2;
    }
    RemoveEntry(nEntry);
    WriteRecord();
    return 3;
  }
  // A placeholder still needed by children stays, and the root is not removed by this path;
  // RemoveEntry can still clear a deleted root when its last child goes.
  if (e.nChildren > 0 || nEntry == 0) return 0;
  RemoveEntry(nEntry);
  WriteRecord();
  return 1;
}

void CSoundFileManager::DeleteDetFile(int nEntry)
{
  DeleteCompanion(ChangeExtension(GetEntryFileName(nEntry), ".DET"));
}

// Replaces the last two characters of the root's base name with the entry number: root
// "DRUMSO00.WAV" and entry 7 give "DRUMSO07.WAV". The root's own extension is not used.
CString CSoundFileManager::GetEntryFileName(int nEntry) const
{
  CString strStart = m_strRootPath.Left(NameStart(m_strRootPath));
  CString strBase = BaseName(m_strRootPath);
  CString s;
  s.Format("%s%s%d%d.WAV", (LPCSTR)strStart, (LPCSTR)strBase.Left(std::max(0, strBase.GetLength() - 2)),
           nEntry / 10, nEntry % 10);
  return s;
}

// Brings the table in line with the disk: used entries whose sound file is gone are deleted, and
// sound files that bear an unused entry's name are taken in. Needs an open tree, or the changes
// are not stored.
void CSoundFileManager::Verify()
{
  for (int k = 0; k < TREE_ENTRY_COUNT; ++k) {
    CString strWave = Companion(GetEntryFileName(k));
    CString strInfo = InfoName(strWave);
    CSoundFileEntry& e = m_entries[k];
    if (e.bUsed) {
      if (!e.bDeleted && !FileExists(strWave)) DeleteEntry(k);
      if (!CompanionExists(strInfo) && FileExists(strWave)) {
        int nParent = IsValid(e.nParent) ? e.nParent : 0;
        // Passing this tree keeps the registration from opening the same tree file a second time
        // and changing a separate copy of the table.
        RegisterProcessResult(Companion(GetEntryFileName(nParent)), strWave, HISTORY_UNKNOWN, nullptr, TRUE,
                              this);
      }
    } else if (FileExists(strWave)) {
      CInfoFile info;
      if (CompanionExists(strInfo) && info.Read(Companion(strInfo)) == InfoReadResult::Ok) {
        // The parent is found again from the source name in the information file; a source without
        // an entry number puts the result under the root.
        int nParent = GetTreeEntryNumber(info.GetText(INFO_SOURCE));
        AddEntry(k, IsValid(nParent) ? nParent : 0);
      } else {
        RegisterProcessResult(Companion(GetEntryFileName(0)), strWave, HISTORY_UNKNOWN, nullptr, TRUE, this);
      }
    }
  }
}

void CSoundFileManager::CycleRating(int nEntry)
{
  if (!IsValid(nEntry)) return;
  // Runs 0, 1, 2, 3 and back to 0, the range that Parse accepts.
  m_entries[nEntry].nRating = short((m_entries[nEntry].nRating + 1) % 4);
  WriteRecord();
}

BOOL CSoundFileManager::IsBranchEnd(int nEntry) const
{
  return !IsValid(nEntry) || !(m_entries[nEntry].bUsed && m_entries[nEntry].nChildren > 0);
}

CString MakeResultFileName(LPCSTR lpszSource, BOOL bUseTree)
{
  CString strSource = lpszSource ? lpszSource : "";
  int nStart = NameStart(strSource);
  CString strFolder = strSource.Left(nStart);
  CString strName = strSource.Mid(nStart);
  CString s;
  if (bUseTree) {
    CSoundFileManager tree;
    if (tree.Open(GetSfmPath(strSource)) != TreeOpenResult::Ok) return s;
    // Verify comes before the search so that a sound file the table does not know takes its entry
    // first; otherwise its number could be handed out as free.
    tree.Verify();
    int nEntry = tree.FindFreeEntry();
    tree.Close();
    if (nEntry < 0) {
      ErrorBox(kTreeFull);
      return s;
    }
    s.Format("%s%s%d%d.WAV", (LPCSTR)strFolder, (LPCSTR)strName.Left(6), nEntry / 10, nEntry % 10);
    return s;
  }
  CString strUpper = strName;
  strUpper.MakeUpper();
  // Stays -1 for a source not named like a result, which makes the next name RESULT.WAV.
  // RESULT.WAV counts as 0 and leads to RESULT1.WAV, RESULT9.WAV to RESULT10.WAV. Only the
  // source's name decides; the disk is not searched.
  int n = -1;
  if (strUpper.Left(6) == "RESULT") {
    char c7 = strUpper.GetLength() > 6 ? strUpper[6] : 0, c8 = strUpper.GetLength() > 7 ? strUpper[7] : 0;
    if (c7 == '.')
      n = 0;
    else if (c7 >= '1' && c7 <= '9' && c8 == '.')
      n = c7 - '0';
    else if (c7 >= '1' && c7 <= '9' && c8 >= '0' && c8 <= '9')
      n = (c7 - '0') * 10 + (c8 - '0');
  }
  int m = n + 1;
  if (m <= 0)
    s = strFolder + "RESULT.WAV";
  else if (m < 10)
    s.Format("%sRESULT%c.WAV", (LPCSTR)strFolder, '0' + m);
  else
    s.Format("%sRESULT%d.WAV", (LPCSTR)strFolder, m);
  return s;
}

BOOL RegisterProcessResult(LPCSTR lpszSource, LPCSTR lpszResult, int nType, const void* pParams, BOOL bWhole,
                           CSoundFileManager* pTree)
{
  std::unique_ptr<CSoundFileManager> pOwnTree;
  if (!pTree) {
    // Only an existing tree beside the source takes the result; no tree is made here.
    if (CompanionExists(GetSfmPath(lpszSource))) {
      pOwnTree = std::make_unique<CSoundFileManager>();
      if (pOwnTree->Open(GetSfmPath(lpszSource)) == TreeOpenResult::Ok) pTree = pOwnTree.get();
    }
  }
  int nEntry = GetTreeEntryNumber(lpszResult);
  BOOL bEntryUsed = pTree && nEntry >= 0 && pTree->GetEntry(nEntry).bUsed;
  std::unique_ptr<CHistoryItem> pItem;
  // A whole run is recorded with its own type and parameters. A partial run on a result not yet in
  // the tree is recorded first as a duplicate of its source; on a known entry pItem stays null and
  // the existing record is kept.
  if (bWhole) {
    pItem.reset(CHistoryItem::Create(nType));
    if (pItem) pItem->Load(pParams);
  } else if (!bEntryUsed) {
    pItem.reset(CHistoryItem::Create(HISTORY_DUPLICATE));
  }
  CInfoFile source;
  CString strSourceInfo = InfoName(lpszSource);
  if (CompanionExists(strSourceInfo)) source.Read(Companion(strSourceInfo));
  CString strResultInfo = Companion(InfoName(lpszResult));
  BOOL bOk = !strResultInfo.IsEmpty();
  if (bOk && pItem) {
    // The result starts from the source's record, so it carries over whatever is not set below.
    // Root mark, source, process and local kinds must be replaced because they describe the source
    // file.
    CInfoFile result(source);
    result.SetI16(INFO_ROOT, 0);
    if (FileExists(lpszResult)) result.InitFromWave(lpszResult);
    result.SetText(INFO_SOURCE, lpszSource);
    result.SetI16(INFO_SOURCE_ROOT, source.GetI16(INFO_ROOT));
    result.SetProcess(pItem->GetType(), pItem.get());
    result.ClearLocalKinds();
    bOk = result.Write(strResultInfo);
  }
  // Reads back the record, whether just written above or left by an earlier partial run, and adds
  // this kind of processing to it.
  if (bOk && !bWhole) {
    CInfoFile result;
    if (CompanionExists(strResultInfo)) result.Read(strResultInfo);
    result.AddLocalKind(nType);
    bOk = result.Write(strResultInfo);
  }
  if (!bOk) return FALSE;
  if (g_pTreeWindows) g_pTreeWindows->OnResultRegistered(lpszResult);
  // Source "DRUMSO03.WAV" and result "DRUMSO07.WAV" put entry 7 under 3. A result name without an
  // entry number leaves the tree alone.
  if (pTree && nEntry >= 0) {
    int nParent = GetTreeEntryNumber(lpszSource);
    pTree->AddEntry(nEntry, nParent >= 0 ? nParent : 0);
  }
  return TRUE;
}

BOOL RegisterInterruptedResult(LPCSTR lpszSource, ESourceTree tree, LPCSTR lpszResult, int nType,
                               const void* pParams, ERunSpan span)
{
  const BOOL bRegistered = tree == ESourceTree::registered, bWhole = span == ERunSpan::whole;
  {
    // The inner block limits the silence to this size query, so errors in the writes below can
    // still be shown.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    if (GetRawFileSize(lpszResult) <= 44) return FALSE;
  }
  const CString strInfo = Companion(InfoName(lpszResult));
  if (strInfo.IsEmpty()) return FALSE;
  if (bRegistered && !RegisterProcessResult(lpszSource, lpszResult, nType, pParams, bWhole, nullptr))
    return FALSE;
  CInfoFile info;
  if (bRegistered) {
    // The record just written by RegisterProcessResult is read back, so that setting the note
    // keeps all its other fields.
    if (info.Read(strInfo) != InfoReadResult::Ok) return FALSE;
  } else {
    info.InitFromWave(lpszResult);
    info.SetText(INFO_SOURCE, lpszSource);
    std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(nType));
    // The process is recorded only for a run over the whole source; for a part the record holds
    // just the file facts, the source and the note.
    if (pItem && bWhole) {
      pItem->Load(pParams);
      info.SetProcess(pItem->GetType(), pItem.get());
    }
  }
  info.SetI16(INFO_UNFINISHED_RUN, bRegistered ? UNFINISHED_RUN_UNTOLD : UNFINISHED_RUN_NOTE_ONLY);
  return info.Write(strInfo);
}

BOOL TakeUnfinishedRunNote(LPCSTR lpszWave)
{
  const CString strInfo = InfoName(lpszWave);
  CInfoFile info;
  if (strInfo.IsEmpty() || !CompanionExists(strInfo) || info.Read(Companion(strInfo)) != InfoReadResult::Ok)
    return FALSE;
  // The note is used up here: a registered result is marked as told and falls to the default case
  // next time, while a file made for the note alone is deleted.
  switch (info.GetI16(INFO_UNFINISHED_RUN)) {
    case UNFINISHED_RUN_UNTOLD:
      info.SetI16(INFO_UNFINISHED_RUN, UNFINISHED_RUN_TOLD);
      info.Write(Companion(strInfo));
      return TRUE;
    case UNFINISHED_RUN_NOTE_ONLY:
      DeleteCompanion(strInfo);
      return TRUE;
    default:
      return FALSE;
  }
}

void DeleteAudioTree(LPCSTR lpszTreePath)
{
  CSoundFileManager tree;
  if (tree.Open(lpszTreePath) != TreeOpenResult::Ok) return;
  // Runs from 99 down, so children with higher numbers go before their parents. A parent reached
  // while it still has a child becomes a placeholder, and RemoveEntry clears it once the last
  // child is gone.
  for (int k = TREE_ENTRY_COUNT - 1; k >= 0; --k) {
    CString strWave = Companion(tree.GetEntryFileName(k));
    if (FileExists(strWave)) {
      // Windows showing the file are closed before it is deleted.
      if (g_pTreeWindows) g_pTreeWindows->CloseWindowsShowing(strWave);
      ::DeleteFileA(strWave);
    }
    CString strDet = Companion(ChangeExtension(strWave, ".DET"));
    if (g_pTreeWindows) g_pTreeWindows->CloseWindowsShowing(strDet);
    tree.DeleteEntry(k);
  }
  // The path is copied first because Close empties it, and the file must be closed before it can
  // be deleted.
  CString strTree = tree.GetTreePath();
  tree.Close();
  if (FileExists(strTree)) ::DeleteFileA(strTree);
}

int CSoundFileManager::BuildTreeLines(std::vector<std::string>& lines, std::vector<int>& entries, int nStep,
                                      int nIndent) const
{
  lines.clear();
  entries.clear();
  // Children in increasing order; an entry whose parent is unused hangs under the root.
  std::vector<int> children[TREE_ENTRY_COUNT];
  for (int k = 1; k < TREE_ENTRY_COUNT; ++k) {
    if (!m_entries[k].bUsed) continue;
    int nParent = m_entries[k].nParent;
    // Each used entry lands in exactly one list. Entries whose parents form a loop are never
    // reached from the root and so get no line.
    children[IsValid(nParent) && m_entries[nParent].bUsed ? nParent : 0].push_back(k);
  }
  if (!m_entries[0].bUsed) return 0;
  CString strRootBase = BaseName(m_strRootPath);
  std::string stem = (LPCSTR)strRootBase.Left(std::max(0, strRootBase.GetLength() - 2));

  // Pre-order walk: (entry, depth, parent). Only entries reachable from the root are walked, each once.
  struct Node {
    int nEntry, nDepth, nParent;
  };
  std::vector<Node> order;
  std::vector<Node> stack{{0, 0, -1}};
  bool visited[TREE_ENTRY_COUNT] = {};
  while (!stack.empty()) {
    Node node = stack.back();
    stack.pop_back();
    if (visited[node.nEntry]) continue;
    visited[node.nEntry] = true;
    order.push_back(node);
    const std::vector<int>& list = children[node.nEntry];
    // Pushed in reverse so that the lowest number is popped first: children 2 and 5 go on as 5, 2
    // and come off as 2, 5.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      stack.push_back({*it, node.nDepth + 1, node.nEntry});
  }

  // Children of each parent still to be drawn.
  int remaining[TREE_ENTRY_COUNT] = {};
  for (const Node& node : order)
    if (node.nParent >= 0) ++remaining[node.nParent];
  // One flag per depth: a vertical line runs down at that level.
  int nMaxDepth = 0;
  for (const Node& node : order) nMaxDepth = std::max(nMaxDepth, node.nDepth);
  std::vector<bool> flags(size_t(nMaxDepth + 1), false);

  for (size_t i = 0; i < order.size(); ++i) {
    const Node& node = order[i];
    const CSoundFileEntry& e = m_entries[node.nEntry];
    std::string line(size_t(nIndent + nStep * node.nDepth), ' ');
    line += stem;
    line += char('0' + node.nEntry / 10);
    line += char('0' + node.nEntry % 10);
    if (e.bDeleted) {
      line += " (D)";
    } else if (e.nRating > 0) {
      line += ' ';
      for (int r = 0; r < e.nRating; ++r) line += "\x84\x85";
    }
    // Lines at this depth and below belong to the branch drawn before and must not run on into
    // this one.
    for (int d = node.nDepth; d < int(flags.size()); ++d) flags[d] = false;
    if (i > 0) {
      const int c = node.nDepth - 1;
      // Draws the lines of ancestors that still have children to come. With 1 and 2 under the root
      // and 3 under 1, the line of 3 gets 129 in the first column and 131 in the second.
      for (int x = 0; x < c; ++x)
        if (flags[x]) line[nIndent + nStep * x] = char(129);
      // Counts this child as drawn; what is left tells whether a branch or the closing corner is
      // needed.
      const bool bMoreSiblings = --remaining[node.nParent] > 0;
      if (flags[c]) {
        if (bMoreSiblings) {
          line[nIndent + nStep * c] = char(130);
        } else {
          line[nIndent + nStep * c] = char(131);
          // After the last child the vertical line ends, so its descendants' lines keep this
          // column blank.
          flags[c] = false;
        }
      }
      for (int col = nIndent + nStep * c + 1; col < nIndent + nStep * node.nDepth; ++col)
        line[col] = char(135);
    }
    // Starts the line that this entry's children will join; it stays on until the last of them is
    // drawn.
    if (!children[node.nEntry].empty()) flags[node.nDepth] = true;
    lines.push_back(line);
    entries.push_back(node.nEntry);
  }
  return int(lines.size());
}
