// CSoundFileManager: the audio tree of a registered source, stored as one 1258-byte record in a ".SFM"
// file: the root path and up to 100 entries (00 the root), each a result made from its parent entry.
// Entry k's sound file is the root path's folder and stem followed by k as two digits and ".WAV".
// Trees live beside their root file; a tree is opened for one operation and closed again.
#pragma once

#include <string>
#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "core/DiskFile.h"

enum { TREE_ENTRY_COUNT = 100, TREE_RECORD_SIZE = 1258, TREE_ROOT_PATH_SIZE = 256 };

struct CSoundFileEntry {
  short nChildren = 0;
  short nParent = -1;
  short nRating = 0;
  short bUsed = 0;
  short bDeleted = 0;
};

// What the tree needs of the windows: the frame implements it and installs it with SetTreeWindows.
class CTreeWindows {
 public:
  virtual ~CTreeWindows() = default;
  // A window that shows the file marks itself registered.
  virtual void OnResultRegistered(LPCSTR lpszPath) = 0;
  // Windows that show the file close.
  virtual void CloseWindowsShowing(LPCSTR lpszPath) = 0;
};
void SetTreeWindows(CTreeWindows* pWindows);
CTreeWindows* GetTreeWindows();

enum class TreeOpenResult { Ok, CannotOpen, Damaged };

// Why a tree file was refused as damaged.
enum class TreeFileError {
  none,
  truncated,          // shorter than its record
  rootPathUnended,    // the root path fills its field without an end
  highestOutOfRange,  // the highest entry is not -1..99
  entryOutOfRange,    // an entry's children, parent, rating or flags are out of range
};

// Why a tree file was refused and the offset of the field (or the record, when it runs short).
struct TreeFileFault {
  TreeFileError error = TreeFileError::none;
  LONGLONG nOffset = 0;
};

class CSoundFileManager : public CObject {
 public:
  CSoundFileManager();
  ~CSoundFileManager() override;

  // Opens the tree named like lpszName (its folder, the first six characters of its name, ".SFM") or
  // creates it with entry 0 used. A damaged tree file is refused with a message and left as it is.
  TreeOpenResult Open(LPCSTR lpszName);
  void Close();
  BOOL IsOpen() const { return m_bOpen; }
  // Why the last Open found the tree file damaged (none when it did not).
  const TreeFileFault& GetOpenFault() const { return m_openFault; }

  // The first unused entry from 1 to 99; -1 when the tree is full.
  int FindFreeEntry() const;
  void AddEntry(int nEntry, int nParent);
  // 0 nothing changed, 1 not used or a placeholder removed, 2 kept as a deleted placeholder, 3 removed.
  int DeleteEntry(int nEntry);
  void DeleteDetFile(int nEntry);
  CString GetEntryFileName(int nEntry) const;
  void Verify();
  void CycleRating(int nEntry);
  BOOL IsBranchEnd(int nEntry) const;
  // The lines of the tree's picture, depth first from the root: indent + step x depth blanks, the
  // entry's name (stem and number), " (D)" for a deleted entry or a blank and a 132/133 pair per
  // rating point; each child joined to its parent with the glyph codes 129 (vertical line), 130
  // (branch), 131 (last branch) and 135 (horizontal line). The entry of each line goes into entries.
  // Returns the number of lines.
  int BuildTreeLines(std::vector<std::string>& lines, std::vector<int>& entries, int nStep,
                     int nIndent) const;

  const CSoundFileEntry& GetEntry(int nEntry) const { return m_entries[nEntry]; }
  int GetHighest() const { return m_nHighest; }
  CString GetRootPath() const { return m_strRootPath; }
  CString GetTreePath() const { return m_strTreePath; }

 private:
  void Clear();
  TreeFileFault Parse(const BYTE* pRecord);
  void Format(BYTE* pRecord) const;
  void WriteRecord();
  // Clears a childless entry with its information and detection files, then its deleted ancestors.
  void RemoveEntry(int nEntry);
  static BOOL IsValid(int nEntry) { return nEntry >= 0 && nEntry < TREE_ENTRY_COUNT; }

  CString m_strRootPath;
  int m_nHighest = -1;
  CSoundFileEntry m_entries[TREE_ENTRY_COUNT];
  CDiskFile m_file;
  BOOL m_bOpen = FALSE;
  CString m_strTreePath;
  TreeFileFault m_openFault;
};

// The bare name of a sound file's tree: six characters of its name ('.' and what follows as '_'), ".SFM".
CString GetSfmFileName(LPCSTR lpszPath);
// The tree file beside the sound file: its folder joined with GetSfmFileName.
CString GetSfmPath(LPCSTR lpszPath);
// The entry number of a tree file name: an eight-character name ending in two digits, with any
// extension; -1 for any other name.
int GetTreeEntryNumber(LPCSTR lpszPath);
// The default result name of a source: the next free entry of its tree (with bUseTree), else RESULT.WAV,
// RESULT1.WAV... Empty when the tree is full or damaged (the user has been told).
CString MakeResultFileName(LPCSTR lpszSource, BOOL bUseTree);
// Records a result in its information file and the tree (pTree, or the source's tree beside it).
// bWhole: the process wrote the whole result. FALSE when the information file was not written.
BOOL RegisterProcessResult(LPCSTR lpszSource, LPCSTR lpszResult, int nType, const void* pParams, BOOL bWhole,
                           CSoundFileManager* pTree);
// Whether a run's source has an audio tree that its results enter.
enum class ESourceTree { registered, unregistered };
// What a run was set to process: its whole source (its record then goes with the result), or a part.
enum class ERunSpan { whole, part };
// A run stopped before its end by the program's end left part of its result, which is kept: its
// information file records the run as interrupted, written as RegisterProcessResult writes it when the
// source is registered, else made for that note alone. Nothing for a result without frames.
BOOL RegisterInterruptedResult(LPCSTR lpszSource, ESourceTree tree, LPCSTR lpszResult, int nType,
                               const void* pParams, ERunSpan span);
// TRUE once for a sound file whose information file records an interrupted run not yet told: the
// record then says it was told (a file made for that note alone goes).
BOOL TakeUnfinishedRunNote(LPCSTR lpszWave);
// Deletes every file of the tree and the tree file.
void DeleteAudioTree(LPCSTR lpszTreePath);
