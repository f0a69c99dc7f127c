// The wave window's information file, File > File info and File > Register, and the two ways a
// window goes on with its file under a new name (a copy or a rename).
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "filerecords/UndoFiles.h"
#include "platform/user/MessageBox.h"
#include "resources/resource.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/FileInfoDlg.h"
#include "windows/SaveNameChecks.h"
#include "windows/ShortNameDlg.h"
#include "windows/WaveWnd.h"

#include "platform/afxwin/CmdUI.h"
#include "platform/base/Files.h"
#include "platform/base/TemporaryChange.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

CString CWaveWnd::GetInfoFileName()
{
  CString strInfo;
  MakeInfoFileName(m_strPath, strInfo);
  return strInfo;
}

BOOL CWaveWnd::HasInfo()
{
  CString strInfo = GetInfoFileName();
  return !strInfo.IsEmpty() && FileExists(strInfo);
}

BOOL CWaveWnd::ReadInfo(CInfoFile& info)
{
  if (info.Read(GetInfoFileName()) != InfoReadResult::Ok) return FALSE;
  if (m_bRaw) {
    info.SetText(INFO_FILENAME, m_strPath);
    info.SetI32(522, 0);
    info.SetI16(530, 0);
  }
  return TRUE;
}

BOOL CWaveWnd::WriteInfo(CInfoFile& info)
{
  if (m_bRaw) return FALSE;
  return info.Write(GetInfoFileName());
}

void CWaveWnd::OnUpdateFileRegister(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(!m_bRegistered);
}

void CWaveWnd::OnFileInfo()
{
  EditInfo(TRUE, FALSE);
}

void CWaveWnd::RegisterFile(BOOL bAsk)
{
  EditInfo(FALSE, bAsk);
}

void CWaveWnd::EditInfo(BOOL bFileInfo, BOOL bAsk)
{
  if (!m_bNamed) {
    if (QuestionBoxId(5152, 0) == IDYES) SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    if (!m_bNamed) return;
  }
  CInfoFile info;
  BOOL bNew = !HasInfo();
  if (bNew) {
    if (bFileInfo) {
      CFileInfoDlg dialog(this, m_file.Header(), m_strPath, TRUE);
      if (dialog.DoModal() != IDC_FILE_INFO_REGISTER) return;
    }
    if (!RegisterResult(bAsk)) return;
    // A root record has no processing date: it is marked root before its dates are taken.
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(m_strPath);
  } else if (!ReadInfo(info)) {
    CString text;
    text.Format(LoadProgramString(IDS_INFO_FILE_DAMAGED), (LPCSTR)GetInfoFileName());
    ErrorBox(text);
    return;
  }
  std::vector<BYTE> before(info.GetHeader(), info.GetHeader() + INFO_HEADER_SIZE);
  info.ShowDialog(this);
  // An unchanged record is left as it is on disk.
  if (bNew || !std::equal(before.begin(), before.end(), info.GetHeader())) WriteInfo(info);
  m_bHasInfo = HasInfo();
}

BOOL CWaveWnd::RegisterResult(BOOL bAsk)
{
  if (bAsk && QuestionBoxId(5154, 0) != IDYES) return FALSE;
  CString strNew = MakeTreeFileName(FALSE);
  CString strQuestion;
  strQuestion.Format(LoadProgramString(5155), (LPCSTR)strNew);
  int nAnswer =
    ::MessageBoxA(m_hWnd, strQuestion, "OrvaWin", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (nAnswer == IDCANCEL) return FALSE;
  if (nAnswer == IDYES) {
    CString strFolder = GetFolder(strNew, TRUE);
    CString strName = GetFileNameWithExt(strNew);
    CShortNameDlg dialog(this, strName.Left(6));
    for (;;) {
      if (dialog.DoModal() != IDOK) return FALSE;
      if (dialog.m_strName.CompareNoCase("RESULT") != 0) break;
      ErrorBoxId(5335);
    }
    CString strStem = dialog.m_strName;
    while (strStem.GetLength() < 6) strStem += '_';
    strNew = strFolder + strStem + strName.Mid(6);
  }
  // The tree lives beside its root file.
  if (FileExists(GetSfmPath(strNew))) {
    ErrorBoxId(5275);
    return FALSE;
  }
  COwnerDialog choice(IDD_REGISTER_FILE, this, TRUE, 0, nullptr);
  if (choice.DoModal() == IDOK) {
    if (!RenameFile(strNew, bAsk)) return FALSE;
  } else {
    // A copy never replaces a file unasked, least of all one that is open.
    if (FileExists(strNew) && !SamePath(strNew, m_strPath) && NamedQuestionBoxId(5027, strNew, 0) != IDYES)
      return FALSE;
    if (!SaveAs(strNew)) return FALSE;
  }
  if (SamePath(m_strPath, strNew)) {
    m_bRegistered = TRUE;
    CSoundFileManager tree;
    if (tree.Open(strNew) == TreeOpenResult::Ok) tree.Close();
    CInfoFile info;
    // A root record has no processing date: it is marked root before its dates are taken.
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(m_strPath);
    WriteInfo(info);
    m_bHasInfo = HasInfo();
  }
  GetChartHost().RefreshOpenFiles();
  return TRUE;
}

BOOL CWaveWnd::ReopenAs(LPCSTR lpszPath)
{
  CWaveHeader layout = m_file.Header();
  m_strPath = lpszPath;
  m_bRaw = EndsWithRaw(lpszPath);
  m_file.SetParking(TRUE);
  BOOL bOk;
  {
    // Read-write where the file allows it, else read-only without a word, as at its opening.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    bOk = m_file.OpenAs(lpszPath, DISKFILE_MODE_READWRITE, m_bRaw ? &layout : nullptr);
  }
  if (!bOk && !m_file.IsOpened())
    bOk = m_file.OpenAs(lpszPath, DISKFILE_MODE_READ, m_bRaw ? &layout : nullptr);
  m_bHasInfo = m_bRegistered = HasInfo();
  return bOk;
}
