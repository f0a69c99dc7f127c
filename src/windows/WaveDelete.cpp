// File > Delete of a wave window: the file goes with its own detection file and its audio-tree entry.
#include "platform/user/MessageBox.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <string>
#include <unistd.h>

namespace {

// A companion file's name as it is on disk (the names compare without case).
CString Companion(const CString& strPath)
{
  std::string found;
  return OrvaFindCompanionFile(strPath, found) ? CString(found.c_str()) : strPath;
}

}  // namespace

void CWaveWnd::DeleteFile()
{
  CString strPath = GetPathName();
  CString strInfo;
  BOOL bHasInfo = MakeInfoFileName(strPath, strInfo) && (strInfo = Companion(strInfo), FileExists(strInfo));
  if (bHasInfo) {
    CInfoFile info;
    if (info.Read(strInfo) == InfoReadResult::Ok && info.IsRoot() &&
        ::MessageBoxA(m_hWnd, LoadProgramString(5156), "OrvaWin",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
  }
  if (GetFileKind(strPath) != FILE_KIND_WAV) {
    CChartWnd::DeleteFile();
    return;
  }
  CString strDet = Companion(GetDetFileName(strPath));
  BOOL bHasDet = FileExists(strDet);
  CChartWnd::DeleteFile();
  if (FileExists(strPath)) return;
  if (bHasDet) {
    if (CChartWnd* pDet = GetChartHost().FindChartByPath(strDet)) pDet->SendMessage(WM_CLOSE);
    ::unlink(strDet);
  }
  // Only the tree this file belongs to loses the entry that names it.
  int nEntry = GetTreeEntryNumber(strPath);
  CString strTree = Companion(GetSfmPath(strPath));
  if (!bHasInfo || nEntry <= 0 || !FileExists(strTree)) return;
  CSoundFileManager tree;
  if (tree.Open(strPath) != TreeOpenResult::Ok) return;
  if (SamePath(tree.GetEntryFileName(nEntry), strPath)) tree.DeleteEntry(nEntry);
  tree.Close();
}
