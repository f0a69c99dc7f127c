// The noiseprint library: named prints kept in "orvawin.npl" in the program folder, the current
// entry, and the audition samples "<n>.nps" (half a second of the recording a print came from).
#pragma once

#include <vector>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "restoration/NoisePrint.h"

class CWaveView;
class CDeHissProgress;

// Asks the user for a name (the name dialog: bRename FALSE for "Add new", TRUE for "Rename");
// FALSE when cancelled. Installed by the dialogs; without one Add and Rename return -1.
typedef BOOL (*NOISEPRINTNAMEPROC)(BOOL bRename, CString& strName);
void SetNoisePrintNameProc(NOISEPRINTNAMEPROC pProc);

// Program-wide state of the library.
struct CNoisePrintLibraryState {
  int m_nCurrentIndex = -1;           // the entry last made current; -1 when none
  LONG m_nNextSample = 1;             // number of the next stored audition sample
  BOOL m_bWorkingSampleMade = FALSE;  // "0.nps" was written: deleted at exit

  CNoisePrintLibraryState() = default;
  CNoisePrintLibraryState& operator=(const CNoisePrintLibraryState&) = default;
  ~CNoisePrintLibraryState();
};
CNoisePrintLibraryState& GetNoisePrintLibraryState();

class CNoisePrintManager : public CObject {
  DECLARE_DYNCREATE(CNoisePrintManager)

 public:
  // Loads the library; messages go to the progress object's message calls (the default boxes
  // without one).
  explicit CNoisePrintManager(CDeHissProgress* pMessages = nullptr);
  ~CNoisePrintManager() override;

  // Reads the library. A damaged file keeps the whole entries before the damage, is renamed to
  // "orvawin.npl.bak" and says so, and those entries are written as the library; FALSE then.
  BOOL Load();
  // Writes the library beside the old one and replaces it; FALSE (and the old file kept) when
  // that failed, with a message.
  BOOL Save();

  int GetCount() const { return int(m_prints.size()); }
  CNoisePrint* GetAt(int nIndex);
  int Select(int nIndex);
  // Adds the current noiseprint under a name from the name dialog, or under pszName.
  int Add(const char* pszName = nullptr);
  int Rename(int nIndex, const char* pszName = nullptr);
  // Puts the current noiseprint in the place of entry nIndex (-1: the current entry); the entry
  // keeps its name and audition sample. The index, or -1 for an index outside the library.
  int Replace(int nIndex);
  int Remove(int nIndex);
  std::vector<CString> GetNames() const;
  // The names in order into a combo box, after emptying it.
  void FillComboBox(HWND hCombo) const;

  static BOOL SaveNoisePrintSample(CWaveView& view, int n);
  // The file work of the manager's Import and Export buttons. Import reads an ".npt" file into
  // the current noiseprint (and marks it loaded) only when the whole file is good; Export writes
  // the print and removes a partial file. Both say what went wrong; FALSE then.
  static BOOL ImportNoisePrint(const char* pszPath, CDeHissProgress& messages);
  static BOOL ExportNoisePrint(const char* pszPath, CNoisePrint& print, CDeHissProgress& messages);
  static CString GetNoisePrintLibraryPath();
  static CString GetNoisePrintSamplePath(LONG n);

 private:
  BOOL CheckName(const CString& strName, int nOwnIndex);
  // Save without its message.
  BOOL WriteLibrary();
  void Error(UINT nId);
  // A message whose text names the file (%s), and a sentence after it.
  void FileError(UINT nId, LPCSTR lpszPath, LPCSTR lpszMore = nullptr);

  std::vector<CNoisePrint> m_prints;
  CDeHissProgress* m_pMessages = nullptr;
  BOOL m_bLeaveFile = FALSE;  // a damaged file that could not be kept aside is never replaced
};
