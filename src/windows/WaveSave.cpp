// Save as, Rename and Save paste buffer of a wave window, with the checks of the new name: a file
// that exists is replaced only after the user agreed, a window that shows it is closed first (or the
// action refused), and a failed copy or rename leaves the window on its old file.
#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "filerecords/UndoFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/ChartHost.h"
#include "windows/FilePrompts.h"
#include "windows/SaveNameChecks.h"
#include "windows/WaveWnd.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char kWaveFilter[] = "Wave files (*.WAV)|*.wav|";

// The save dialog on an initial name; FALSE on Cancel.
BOOL AskName(CWnd* pOwner, LPCSTR lpszTitle, LPCSTR lpszInitial, CString& strPath)
{
  char path[260] = "";
  std::strncpy(path, lpszInitial ? lpszInitial : "", sizeof path - 1);
  if (!PromptForSaveFile(nullptr, pOwner, lpszTitle, path, "wav", nullptr, kWaveFilter, 1)) return FALSE;
  strPath = path;
  return TRUE;
}

// A WAVE file of the source's format holding its frames: 0 done, 1 failed (told).
int WriteWaveCopy(CWaveFile& source, int nFrames, LPCSTR lpszPath)
{
  CWaveFile destination;
  if (!destination.Open(lpszPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return 1;
  int nResult = 1;
  if (destination.SetHeader(source.Header()))
    nResult = CopySampleRangeAny(source, destination, 0, nFrames, 0, TRUE, 0, 100, nullptr);
  if (nResult == 0 && destination.FlushHeader() != 44) nResult = 1;
  if (!destination.Close()) nResult = 1;
  return nResult;
}

}  // namespace

// A new name for a sound file: the extension must be WAV; it must not be a file of an audio tree nor
// look like one. The message of the first problem is shown; TRUE when the name may be used.
BOOL CheckNewSoundName(LPCSTR lpszPath)
{
  UINT nMessage = 0;
  CString strInfo;
  std::string found;
  if (GetFileKind(lpszPath) != FILE_KIND_WAV)
    nMessage = 5134;
  else if (MakeInfoFileName(lpszPath, strInfo) && OrvaFindCompanionFile(strInfo, found))
    nMessage = 5219;
  else if (GetTreeEntryNumber(lpszPath) >= 0 && OrvaFindCompanionFile(GetSfmPath(lpszPath), found))
    nMessage = 5218;
  if (nMessage) ErrorBoxId(nMessage);
  return nMessage == 0;
}

BOOL EndsWithRaw(LPCSTR lpszPath)
{
  return CString(lpszPath).Right(3).CompareNoCase("RAW") == 0;
}

BOOL MayReplaceFile(LPCSTR lpszPath)
{
  if (IsFolder(lpszPath)) {
    CString text;
    text.Format(LoadProgramString(IDS_CANT_OPEN_FILE), lpszPath);
    ErrorBox(WithCause(text, ERROR_DIRECTORY));
    return FALSE;
  }
  if (!FileExists(lpszPath)) return TRUE;
  if (IsWriteProtectedFile(lpszPath)) return MayTouchProtectedFile(lpszPath, IDS_REPLACE_PROTECTED_FILE);
  return NamedQuestionBoxId(5027, lpszPath, 0) == IDYES;
}

BOOL MayTouchProtectedFile(LPCSTR lpszPath, UINT nQuestion)
{
  if (!IsWriteProtectedFile(lpszPath)) return TRUE;
  CString text;
  text.Format(LoadProgramString(nQuestion), lpszPath);
  return QuestionBox(text, MB_DEFBUTTON2) == IDYES;
}

void CWaveWnd::OnFileSaveAs()
{
  CString strPath;
  if (!AskName(this, nullptr, m_strPath, strPath)) return;
  if (SamePath(strPath, m_strPath) || !CheckNewSoundName(strPath) || !MayReplaceFile(strPath)) return;
  SaveAs(strPath);
}

BOOL CWaveWnd::SaveAs(LPCSTR lpszNewPath)
{
  CString strNew = lpszNewPath;
  if (SamePath(strNew, m_strPath)) return TRUE;
  CChartHost& host = GetChartHost();
  if (!CloseOtherChartShowing(strNew, this)) return FALSE;
  CString strOld = m_strPath;
  CWaveHeader layout = m_file.Header();
  int nResult = 1;
  if (m_bRaw && !EndsWithRaw(strNew)) {
    // A RAW file becomes a WAVE file: its samples under a header of their format, written beside
    // and put in place only when complete, so that a failure leaves the destination as it was.
    CString strPart;
    for (int n = 0; strPart.IsEmpty() || FileExists(strPart); ++n)
      strPart.Format("%s.%d.part", (LPCSTR)strNew, n);
    CWaveFile wave;
    if (wave.OpenAs(strPart, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE, nullptr)) {
      CWaveHeader header = layout;
      header.m_dwDataSize = 0;
      wave.SetHeader(header);
      nResult = CopySampleRangeWave(m_file, wave, 0, GetLength(), 0, TRUE, 0, 100, nullptr);
      if (wave.FlushHeader() < 0) nResult = 1;
      wave.Close();
    }
    if (nResult == 0 && !ReplaceFile(strPart, strNew)) nResult = 1;
    if (nResult != 0) ::unlink(strPart);
    if (m_bNamed) m_file.Close();
  } else {
    m_file.Close();
    nResult = CopyFileWithProgress(strOld, strNew);
  }
  if (nResult != 0) {
    if (!m_file.IsOpened()) ReopenAs(strOld);
    return FALSE;
  }
  // A file the program made for this window is its own temporary file: it goes with the copy made.
  if (!m_bNamed) {
    if (m_file.IsOpened())
      m_file.CloseAndDelete();
    else
      ::unlink(strOld);
  }
  host.OnFileRenamed(strOld, strNew);
  m_bNamed = TRUE;
  ReopenAs(strNew);
  m_destinationToggle.EnableToggle(!m_bSource);
  Reload();
  UpdateTitle();
  return TRUE;
}

BOOL CWaveWnd::RenameFile(LPCSTR lpszNewPath, BOOL bAsk)
{
  CString strOld = m_strPath;
  if (lpszNewPath && SamePath(lpszNewPath, strOld)) return TRUE;
  // A registered file leaves its audio tree: the user is asked first.
  const BOOL bInTree = m_bRegistered;
  if (bAsk && bInTree && QuestionBoxId(5305, 0) != IDYES) return FALSE;
  CString strNew = lpszNewPath ? CString(lpszNewPath) : CString();
  if (!lpszNewPath) {
    if (!AskName(this, LoadProgramString(5306), strOld, strNew)) return FALSE;
    if (SamePath(strNew, strOld) || !CheckNewSoundName(strNew)) return FALSE;
  }
  if (!MayReplaceFile(strNew)) return FALSE;
  if (!CloseOtherChartShowing(strNew, this)) return FALSE;
  if (m_bRaw && !EndsWithRaw(strNew)) {
    // Headerless data takes a WAVE header under its new name; the old file goes once that is written.
    if (!SaveAs(strNew)) return FALSE;
    ::unlink(strOld);
    return TRUE;
  }
  CChartHost& host = GetChartHost();
  m_file.Close();
  if (!ReplaceFile(strOld, strNew)) {
    ReopenAs(strOld);
    return FALSE;
  }
  host.OnFileRenamed(strOld, strNew);
  m_bNamed = TRUE;
  ReopenAs(strNew);
  UpdateTitle();
  if (bInTree && FileExists(GetSfmPath(strOld))) {
    CSoundFileManager tree;
    if (tree.Open(GetSfmPath(strOld)) == TreeOpenResult::Ok) {
      tree.Verify();
      tree.Close();
    }
  }
  Reload();
  return TRUE;
}

void CWaveWnd::OnSavePasteBuffer()
{
  CChartHost& host = GetChartHost();
  CWaveFile* pBuffer = host.GetWavePasteBuffer();
  if (!pBuffer || host.IsPasteBufferEmpty()) return;
  CString strPath;
  if (!AskName(this, nullptr, "", strPath)) return;
  // The window's own file is the input of the copy: it is never the output.
  if (SamePath(strPath, m_strPath)) {
    ErrorBoxId(5184);
    return;
  }
  if (!CheckNewSoundName(strPath) || !MayReplaceFile(strPath) || !CloseOtherChartShowing(strPath, this))
    return;
  CStoredSamplesScope stored(pBuffer);
  WriteWaveCopy(*pBuffer, host.GetWavePasteFrames(), strPath);
}
