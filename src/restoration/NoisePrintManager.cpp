/*
 * Keeps a list of named noiseprints with its binary library file, and moves prints between that
 * list and the one current noiseprint, which lives outside the list. Select copies an entry out to
 * the current noiseprint; Add and Replace copy the current one in. These edits change memory, and
 * the library file follows when Save is called, while numbered sample files are copied or deleted
 * at once. The current index and the next sample number sit in one program-wide state shared by
 * the manager objects.
 */
#include "restoration/NoisePrintManager.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <cstdlib>

#include "core/WaveFile.h"
#include "dsp/WaveView.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Files.h"
#include "platform/base/ProgramFolder.h"
#include "platform/user/Controls.h"
#include "restoration/DeHissIO.h"
#include "restoration/NoisePrintEstimate.h"
#include "ui/RefusedFiles.h"

IMPLEMENT_DYNCREATE(CNoisePrintManager, CObject)

namespace {

// Writes the file beside pszPath under a new name of its own, then renames it over pszPath: a failure
// leaves the file it was to replace as it was, and no other file (another running copy's) is touched.
BOOL ReplaceFileBeside(const char* pszPath, const char* pszPrefix, const std::function<BOOL(CFile&)>& write)
{
  std::string strDir, strTemp;
  OrvaSplitPath(pszPath, &strDir, nullptr, nullptr);
  if (!OrvaCreateTempFile(strDir.empty() ? "." : strDir.c_str(), pszPrefix, 0, strTemp)) return FALSE;
  BOOL bOk = FALSE;
  try {
    CFile file;
    if (file.Open(strTemp.c_str(), CFile::modeCreate | CFile::modeWrite)) {
      // write may throw from the archive or file code; the catch turns that into FALSE, so the
      // rename is reached only after a complete write, flush and close.
      bOk = write(file);
      if (bOk) file.Flush();
      file.Close();
    }
  } catch (CException* e) {
    e->Delete();
    bOk = FALSE;
  }
  if (bOk) bOk = MoveFileExA(strTemp.c_str(), pszPath, MOVEFILE_REPLACE_EXISTING);
  if (!bOk) DeleteFileA(strTemp.c_str());
  return bOk;
}

std::atomic<NOISEPRINTNAMEPROC> g_pNameProc{nullptr};

bool PathExists(const char* pszPath)
{
  return GetFileAttributesA(pszPath) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void SetNoisePrintNameProc(NOISEPRINTNAMEPROC pProc)
{
  g_pNameProc.store(pProc);
}

// An instance with the flag set deletes the file, so a copy of this state would remove "0.nps"
// when it goes out of scope; hold it by reference.
CNoisePrintLibraryState::~CNoisePrintLibraryState()
{
  // The working copy "0.nps" belongs to this run of the program.
  if (m_bWorkingSampleMade) DeleteFileA(CNoisePrintManager::GetNoisePrintSamplePath(0));
}

CNoisePrintLibraryState& GetNoisePrintLibraryState()
{
  static CNoisePrintLibraryState state;
  return state;
}

CString CNoisePrintManager::GetNoisePrintLibraryPath()
{
  return CString((OrvaGetProgramFolder() + "orvawin.npl").c_str());
}

CString CNoisePrintManager::GetNoisePrintSamplePath(LONG n)
{
  CString s;
  // Number 0 is the working copy of the current noiseprint, and 3 gives "3.nps". The folder is
  // prefixed as it stands, so it has to end in a separator.
  s.Format("%s%d.nps", OrvaGetProgramFolder().c_str(), int(n));
  return s;
}

CNoisePrintManager::CNoisePrintManager(CDeHissProgress* pMessages) : m_pMessages(pMessages)
{
  Load();
}

CNoisePrintManager::~CNoisePrintManager() = default;

void CNoisePrintManager::Error(UINT nId)
{
  if (m_pMessages)
    m_pMessages->ErrorMessage(nId);
  else
    DeHissErrorBox(nId);
}

void CNoisePrintManager::FileError(UINT nId, LPCSTR lpszPath, LPCSTR lpszMore)
{
  if (m_pMessages) {
    m_pMessages->ErrorMessage(nId);
    return;
  }
  CString text;
  text.Format(DeHissLoadString(nId), lpszPath);
  if (lpszMore && *lpszMore) text += CString(" ") + lpszMore;
  DeHissErrorText(text);
}

// Reads a WORD count, that many prints and a LONG next sample number. Reading past the end of the
// file throws, and the catch keeps the entries finished so far. A missing file counts as an empty
// library and returns TRUE.
BOOL CNoisePrintManager::Load()
{
  m_prints.clear();
  m_bLeaveFile = FALSE;
  const CString path = GetNoisePrintLibraryPath();
  if (!PathExists(path)) return TRUE;
  BOOL bDamaged = FALSE;
  std::vector<CNoisePrint> prints;
  // Starts from the running value, so a file damaged before its last field leaves the sample
  // numbering where it was.
  LONG nextSample = GetNoisePrintLibraryState().m_nNextSample;
  try {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
      Error(IDS_NOISEPRINT_READ_FAILED);
      return FALSE;
    }
    CArchive ar(&file, CArchive::load, 4096);
    WORD count = 0;
    ar >> count;
    // Entries are added as they are read, so a count larger than the file allocates nothing.
    for (WORD i = 0; i < count && !bDamaged; ++i) {
      CNoisePrint print;
      if (print.Read(ar))
        prints.push_back(print);
      else
        bDamaged = TRUE;
    }
    if (!bDamaged) {
      LONG next = 0;
      ar >> next;
      // Stored samples count from 1, because 0 is the working copy.
      if (next < 1)
        bDamaged = TRUE;
      else
        nextSample = next;
    }
  } catch (CException* e) {
    e->Delete();
    bDamaged = TRUE;
  }
  m_prints = std::move(prints);
  GetNoisePrintLibraryState().m_nNextSample = nextSample;
  if (bDamaged) {
    // The damaged file is kept beside, and the library goes on with what was read: saving it never
    // replaces the only copy, and every later reader finds the same prints.
    const CKeptFile kept = KeepRefusedFile(path);
    m_bLeaveFile = !kept.bKept;
    if (kept.bKept) WriteLibrary();
    FileError(IDS_NOISEPRINT_LIBRARY_DAMAGED, path, kept.strSentence);
    return FALSE;
  }
  return TRUE;
}

BOOL CNoisePrintManager::Save()
{
  if (m_bLeaveFile) {
    Error(IDS_NOISEPRINT_WRITE_FAILED);
    return FALSE;
  }
  const BOOL bOk = WriteLibrary();
  if (!bOk) Error(IDS_NOISEPRINT_WRITE_FAILED);
  return bOk;
}

BOOL CNoisePrintManager::WriteLibrary()
{
  return ReplaceFileBeside(GetNoisePrintLibraryPath(), "npl", [this](CFile& file) {
    CArchive ar(&file, CArchive::store, 4096);
    ar << WORD(m_prints.size());
    for (CNoisePrint& p : m_prints)
      if (!p.Write(ar)) {
        // Abort drops the buffered bytes instead of flushing them, and FALSE makes
        // ReplaceFileBeside delete the temporary file.
        ar.Abort();
        return FALSE;
      }
    ar << LONG(GetNoisePrintLibraryState().m_nNextSample);
    // Closing here flushes the archive buffer while a write error can still reach the catch in
    // ReplaceFileBeside.
    ar.Close();
    return TRUE;
  });
}

// -1 stands for the current entry. An index outside the list yields the current noiseprint, so the
// result is not null. A pointer into the list can go stale once Add, Remove or Load changes the
// vector.
CNoisePrint* CNoisePrintManager::GetAt(int nIndex)
{
  if (nIndex == -1) nIndex = GetNoisePrintLibraryState().m_nCurrentIndex;
  if (nIndex >= 0 && nIndex < GetCount()) return &m_prints[size_t(nIndex)];
  return &GetCurrentNoisePrint();
}

std::vector<CString> CNoisePrintManager::GetNames() const
{
  std::vector<CString> names;
  for (const CNoisePrint& p : m_prints) names.push_back(p.GetName());
  return names;
}

void CNoisePrintManager::FillComboBox(HWND hCombo) const
{
  ::SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
  for (const CNoisePrint& p : m_prints) ::SendMessageA(hCombo, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)p.GetName());
}

// Makes entry n current: its settings, name, data and a copy of its sample. An index outside the
// list leaves the current data alone, marks it as no library entry and names it by whether models
// are loaded.
int CNoisePrintManager::Select(int n)
{
  CNoisePrintLibraryState& state = GetNoisePrintLibraryState();
  if (n < 0 || n >= GetCount()) {
    CurrentNoisePrintName() = DeHissLoadString(
      GetCurrentNoiseModels().m_bLoaded ? UINT(IDS_NOISEPRINT_ANONYMOUS) : IDS_NOISEPRINT_NONE);
    state.m_nCurrentIndex = -1;
    return -1;
  }
  const CNoisePrint& entry = m_prints[size_t(n)];
  entry.StoreSettings();
  CurrentNoisePrintName() = entry.GetName();
  state.m_nCurrentIndex = n;
  CNoisePrint& current = GetCurrentNoisePrint();
  current = entry;
  current.m_raw.nSampleNumber = 0;
  current.m_raw.bHasSample = entry.m_raw.bHasSample;
  if (entry.m_raw.bHasSample) {
    // FALSE lets the copy overwrite an earlier working sample. If it fails, the flag is cleared so
    // the current print does not claim a sample it lacks.
    if (CopyFileA(GetNoisePrintSamplePath(entry.m_raw.nSampleNumber), GetNoisePrintSamplePath(0), FALSE))
      state.m_bWorkingSampleMade = TRUE;
    else
      current.m_raw.bHasSample = 0;
  }
  return n;
}

BOOL CNoisePrintManager::CheckName(const CString& name, int nOwnIndex)
{
  // These two texts describe a current noiseprint that has no entry, so an entry bearing one could
  // not be told apart from that state.
  if (name == DeHissLoadString(IDS_NOISEPRINT_ANONYMOUS) || name == DeHissLoadString(IDS_NOISEPRINT_NONE) ||
      name.IsEmpty()) {
    Error(IDS_NOISEPRINT_INVALID_NAME);
    return FALSE;
  }
  if (name.GetLength() > NOISEPRINT_NAME_MAX) {
    Error(IDS_NOISEPRINT_NAME_TOO_LONG);
    return FALSE;
  }
  for (const CNoisePrint& p : m_prints)
    if (p.GetName().CompareNoCase(name) == 0) {
      Error(IDS_NOISEPRINT_NAME_EXISTS);
      return FALSE;
    }
  (void)nOwnIndex;
  return TRUE;
}

// Returns the new index, or -1 when no models are loaded, the name dialog is missing or cancelled,
// or CheckName refuses. The new entry is not made current.
int CNoisePrintManager::Add(const char* pszName)
{
  if (!GetCurrentNoiseModels().m_bLoaded) return -1;
  CString name;
  if (pszName) {
    name = pszName;
  } else {
    NOISEPRINTNAMEPROC proc = g_pNameProc.load();
    if (!proc || !proc(FALSE, name)) return -1;
  }
  if (!CheckName(name, -1)) return -1;
  CNoisePrint print = GetCurrentNoisePrint();
  print.SetName(name);
  const CNoisePrint& current = GetCurrentNoisePrint();
  print.m_raw.bHasSample = current.m_raw.bHasSample;
  if (print.m_raw.bHasSample) {
    CNoisePrintLibraryState& state = GetNoisePrintLibraryState();
    // A number whose file exists belongs to another entry (a library from elsewhere): skip it.
    while (state.m_nNextSample < INT_MAX && PathExists(GetNoisePrintSamplePath(state.m_nNextSample)))
      state.m_nNextSample++;
    print.m_raw.nSampleNumber = state.m_nNextSample;
    if (CopyFileA(GetNoisePrintSamplePath(0), GetNoisePrintSamplePath(state.m_nNextSample), FALSE))
      state.m_nNextSample++;
    else
      print.m_raw.bHasSample = 0;
  }
  m_prints.push_back(print);
  return GetCount() - 1;
}

int CNoisePrintManager::Replace(int n)
{
  if (n == -1) n = GetNoisePrintLibraryState().m_nCurrentIndex;
  if (n < 0 || n >= GetCount() || !GetCurrentNoiseModels().m_bLoaded) return -1;
  CNoisePrint& entry = m_prints[size_t(n)];
  // Copied first, because the assignment below overwrites the entry.
  const CString name = entry.GetName();
  const auto bHasSample = entry.m_raw.bHasSample;
  const auto nSample = entry.m_raw.nSampleNumber;
  entry = GetCurrentNoisePrint();
  entry.SetName(name);
  entry.m_raw.bHasSample = bHasSample;
  entry.m_raw.nSampleNumber = nSample;
  return n;
}

int CNoisePrintManager::Rename(int n, const char* pszName)
{
  if (n == -1) n = GetNoisePrintLibraryState().m_nCurrentIndex;
  if (n < 0 || n >= GetCount()) return -1;
  CString name;
  if (pszName) {
    name = pszName;
  } else {
    NOISEPRINTNAMEPROC proc = g_pNameProc.load();
    if (!proc || !proc(TRUE, name)) return -1;
  }
  if (!CheckName(name, n)) return -1;
  m_prints[size_t(n)].SetName(name);
  return n;
}

// Returns the index the following entry has moved into: with three entries, removing index 1 gives
// 1, and removing index 2 gives 2, which then equals the count. -1 means refused, or that the list
// is now empty.
int CNoisePrintManager::Remove(int n)
{
  if (m_prints.empty()) return -1;
  if (n == -1) n = GetNoisePrintLibraryState().m_nCurrentIndex;
  if (n < 0 || n >= GetCount()) return -1;
  const CNoisePrint& p = m_prints[size_t(n)];
  // Number 0 is skipped because "0.nps" belongs to the current noiseprint, not to an entry.
  if (p.m_raw.bHasSample && p.m_raw.nSampleNumber > 0)
    DeleteFileA(GetNoisePrintSamplePath(p.m_raw.nSampleNumber));
  m_prints.erase(m_prints.begin() + n);
  if (m_prints.empty()) {
    GetCurrentNoiseModels().m_bLoaded = 0;
    return -1;
  }
  return n;
}

BOOL CNoisePrintManager::SaveNoisePrintSample(CWaveView& view, int n)
{
  LONG bs = -1, be = -1;
  view.GetBlock(bs, be);
  const int half = int(view.GetSampleRate() / 2);
  // The block may be marked from right to left, hence the absolute length. It must span half a
  // second, 22050 frames at 44100 Hz.
  if (bs < 0 || be < 0 || std::labs(long(be) - long(bs)) < half) return FALSE;
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = view.GetChannels();
  format.nSamplesPerSec = view.GetSampleRate();
  format.wBitsPerSample = view.GetBitsPerSample();
  format.nBlockAlign = WORD(format.nChannels * (format.wBitsPerSample / 8));
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  std::vector<BYTE> frames(size_t(half) * format.nBlockAlign);
  if (view.ReadFrames(std::min(bs, be), half, frames.data()) != half) return FALSE;
  const CString path = GetNoisePrintSamplePath(n);
  CWaveFile file;
  const BOOL bShow = g_bShowFileErrors;
  // Silences the file error boxes for the calls below; a return added before the flag is restored
  // would leave them off.
  g_bShowFileErrors = FALSE;
  BOOL bOk = file.Open(path, DISKFILE_MODE_READWRITE | DISKFILE_MODE_CREATE);
  if (bOk) {
    GetNoisePrintLibraryState().m_bWorkingSampleMade = TRUE;
    file.SetHeader(CWaveHeader(format));
    file.SetConvert8Bit(FALSE);
    bOk = file.Write(frames.data(), half) == half && file.FlushHeader() >= 44;
    // Close stands on the left of && so that it runs even after a failed write.
    bOk = file.Close() != 0 && bOk;
  }
  g_bShowFileErrors = bShow;
  if (!bOk) DeleteFileA(path);
  return bOk;
}

BOOL CNoisePrintManager::ImportNoisePrint(const char* pszPath, CDeHissProgress& messages)
{
  CNoisePrint print;
  // Starts as damaged, so a file that cannot be opened is reported as a read failure.
  CNoisePrint::EImport result = CNoisePrint::IMPORT_DAMAGED;
  CFile file;
  if (file.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite)) {
    result = print.ReadExportFile(file);
    file.Abort();
  }
  if (result == CNoisePrint::IMPORT_NOT_A_PRINT) {
    messages.ErrorMessage(IDS_NOISEPRINT_NOT_A_PRINT);
    return FALSE;
  }
  if (result != CNoisePrint::IMPORT_OK) {
    messages.ErrorMessage(IDS_NOISEPRINT_READ_FAILED);
    return FALSE;
  }
  // An export file carries no audition sample: "0.nps" belongs to the print it replaces.
  print.m_raw.bHasSample = 0;
  print.m_raw.nSampleNumber = 0;
  GetCurrentNoisePrint() = print;
  GetCurrentNoiseModels().m_bLoaded = 1;
  GetNoisePrintLibraryState().m_nCurrentIndex = -1;
  return TRUE;
}

BOOL CNoisePrintManager::ExportNoisePrint(const char* pszPath, CNoisePrint& print, CDeHissProgress& messages)
{
  if (!ReplaceFileBeside(pszPath, "npx", [&print](CFile& file) { return print.WriteExportFile(file); })) {
    messages.ErrorMessage(IDS_NOISEPRINT_WRITE_FAILED);
    return FALSE;
  }
  messages.InfoMessage(DeHissLoadString(IDS_NOISEPRINT_EXPORTED));
  return TRUE;
}
