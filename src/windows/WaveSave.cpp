// Save as, Rename and Save paste buffer of a wave window, with the checks of the new name: a file
// that exists is replaced only after the user agreed, a window that shows it is closed first (or the
// action refused), and a failed copy or rename leaves the window on its old file.
#include "platform/user/MessageBox.h"
#include "shell/files/InfoFile.h"
#include "shell/files/SoundFileManager.h"
#include "shell/files/UndoFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/files/FileCopies.h"
#include "windows/ChartHost.h"
#include "windows/FilePrompts.h"
#include "windows/SaveNameChecks.h"
#include "windows/WaveWnd.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

enum { IDS_WINDOW_STAYS_OPEN = 0x7D61 };
const char kWaveFilter[] = "Wave files (*.WAV)|*.wav|";

BOOL PathExists(LPCSTR lpszPath)
{
  return ::access(lpszPath, F_OK) == 0;
}

BOOL SamePath(LPCSTR lpszFirst, LPCSTR lpszSecond)
{
  return CompareNoCase(lpszFirst, lpszSecond) || OrvaSameFile(lpszFirst, lpszSecond);
}

// Closes the window other than pSelf that shows the file; FALSE (after a message) when it stays open.
BOOL CloseWindowShowing(LPCSTR lpszPath, CWnd* pSelf)
{
  CChartHost& host = GetChartHost();
  CChartWnd* pOther = host.FindChartByPath(lpszPath);
  if (!pOther || pOther == pSelf) return TRUE;
  HWND hOther = pOther->m_hWnd;
  pOther->SendMessage(WM_CLOSE);
  host.CheckArrangement();
  PumpMessages();
  if (!::IsWindow(hOther)) return TRUE;
  CString text;
  text.Format(LoadProgramString(IDS_WINDOW_STAYS_OPEN), lpszPath);
  ErrorBox(text);
  return FALSE;
}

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

// An existing file is replaced only when the user says so.
BOOL MayReplaceFile(LPCSTR lpszPath)
{
  return !PathExists(lpszPath) || QuestionBoxId(5027, 0) == IDYES;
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
  CString strNew(lpszNewPath);
  if (SamePath(strNew, m_strPath)) return TRUE;
  if (!CloseWindowShowing(strNew, this)) return FALSE;
  int nResult;
  const CWaveHeader layout = m_file.Header();
  if (m_bRaw) {
    // Headerless data becomes a WAVE file of the window's layout.
    {
      CStoredSamplesScope stored(&m_file);
      nResult = WriteWaveCopy(m_file, m_file.GetLength(), strNew);
    }
    m_file.Close();
  } else {
    m_file.Close();
    nResult = CopyFileWithProgress(m_strPath, strNew);
  }
  if (nResult != 0) {
    if (m_bRaw) ::unlink(strNew);
    OpenFile(m_strPath, m_bRaw ? &layout : nullptr, FALSE);
    Reload();
    return FALSE;
  }
  GetChartHost().RenameOpenFile(m_strPath, strNew);
  OpenFile(strNew, nullptr, FALSE);
  Reload();
  UpdateTitle();
  return TRUE;
}

BOOL CWaveWnd::RenameFile(LPCSTR lpszNewPath, BOOL bAsk)
{
  CString strOld = m_strPath;
  CString strInfo;
  std::string found;
  BOOL bInTree = MakeInfoFileName(strOld, strInfo) && OrvaFindCompanionFile(strInfo, found);
  if (lpszNewPath && SamePath(lpszNewPath, strOld)) return TRUE;
  if (bAsk && bInTree && QuestionBoxId(5305, 0) != IDYES) return FALSE;
  CString strNew = lpszNewPath ? CString(lpszNewPath) : CString();
  if (!lpszNewPath && !AskName(this, LoadProgramString(5306), strOld, strNew)) return FALSE;
  if (SamePath(strNew, strOld) || !CheckNewSoundName(strNew)) return FALSE;
  if (PathExists(strNew) && (!MayReplaceFile(strNew) || !CloseWindowShowing(strNew, this))) return FALSE;
  if (m_bRaw) {
    // Headerless data takes a WAVE header under its new name; the old file goes once that is written.
    if (!SaveAs(strNew)) return FALSE;
    ::unlink(strOld);
    return TRUE;
  }
  const CWaveHeader layout = m_file.Header();
  const BOOL bRaw = m_bRaw;
  m_file.Close();
  if (!ReplaceFile(strOld, strNew)) {
    OpenFile(strOld, bRaw ? &layout : nullptr, FALSE);
    Reload();
    return FALSE;
  }
  GetChartHost().RenameOpenFile(strOld, strNew);
  OpenFile(strNew, bRaw ? &layout : nullptr, FALSE);
  UpdateTitle();
  // The renamed file leaves its audio tree.
  if (bInTree && OrvaFindCompanionFile(GetSfmPath(strOld), found)) {
    CSoundFileManager tree;
    if (tree.Open(strOld) == TreeOpenResult::Ok) {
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
  if (!CheckNewSoundName(strPath) || !MayReplaceFile(strPath) || !CloseWindowShowing(strPath, this)) return;
  CStoredSamplesScope stored(pBuffer);
  WriteWaveCopy(*pBuffer, host.GetWavePasteFrames(), strPath);
}
