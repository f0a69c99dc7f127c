// Whole-range edits of a wave window that rewrite samples in place (Reverse) and the undo-file
// commands of the File menu.
#include "windows/WaveWnd.h"

#include "core/DetFile.h"
#include "core/ReverseRange.h"
#include "core/ScaleRange.h"
#include "platform/base/Files.h"
#include "platform/user/MessageBox.h"
#include "filerecords/UndoFiles.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/BinaryWnd.h"
#include "windows/ScaleDlg.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A question about the whole of a file names the file, so the user knows which one is meant; it has
// the program's caption, as every other box.
BOOL AskWholeFile(UINT nStringId, LPCSTR lpszPath)
{
  CString text = LoadProgramString(nStringId);
  text += "\n";
  text += lpszPath;
  return QuestionBox(text, MB_DEFBUTTON2) == IDYES;
}

// Reverses the flag bytes nFirst .. nLast of a detection file, held to the file's length.
void ReverseDetRange(CDetFile& file, int nFirst, int nLast)
{
  nLast = std::min(nLast, file.GetLength() - 1);
  std::vector<BYTE> a(0x3000), b(0x3000);
  for (int left = nFirst, right = nLast; left < right;) {
    int e = std::min((right - left + 1) / 2, 0x3000);
    file.Seek(left, FILE_BEGIN);
    if (file.Read(a.data(), e) != e) return;
    file.Seek(right - e + 1, FILE_BEGIN);
    if (file.Read(b.data(), e) != e) return;
    std::reverse(a.begin(), a.begin() + e);
    std::reverse(b.begin(), b.begin() + e);
    file.Seek(left, FILE_BEGIN);
    if (file.Write(b.data(), e) != e) return;
    file.Seek(right - e + 1, FILE_BEGIN);
    if (file.Write(a.data(), e) != e) return;
    left += e;
    right -= e;
  }
}

}  // namespace

// The block, or the whole file after the question nAskId; FALSE when the command ends here.
BOOL CWaveWnd::GetEditRange(UINT nAskId, int& nFirst, int& nLast)
{
  if (m_bBlock) {
    nFirst = GetBlockStart();
    nLast = GetBlockEnd();
    return TRUE;
  }
  if (!AskWholeFile(nAskId, GetPathName())) return FALSE;
  nFirst = 0;
  nLast = GetLength() - 1;
  return TRUE;
}

void CWaveWnd::OnToolboxReverse()
{
  int nFirst, nLast;
  if (!GetEditRange(5097, nFirst, nLast) || nFirst >= nLast) return;
  if (PrepareNewUndo(nFirst, nLast, undoOverwrite) != 0) return;
  BOOL bReversed;
  {
    CInPlaceEditScope edit(&m_file);
    bReversed = ReverseRangeInPlace(nFirst, nLast, &m_file, this);
  }
  ExtendModifiedRange(nFirst, nLast);
  CString strDet;
  GetDetName(strDet);
  // The flags follow the sound only when it was reversed.
  if (bReversed && !strDet.IsEmpty() && FileExists(strDet) &&
      ::MessageBoxA(m_hWnd, LoadProgramString(5098), "OrvaPro 98", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // An open detection window's file is reversed through the window, whose undo record the edit's
    // end settles; no edit is made without its undo copy.
    if (auto* pDetWnd = dynamic_cast<CBinaryWnd*>(FindDetectionWnd())) {
      if (pDetWnd->PrepareNewUndo(nFirst, std::min(nLast, pDetWnd->GetLength() - 1), undoOverwrite) == 0) {
        {
          CInPlaceEditScope edit(pDetWnd->GetFile());
          ReverseDetRange(pDetWnd->GetDetFile(), nFirst, nLast);
        }
        pDetWnd->ExtendModifiedRange(nFirst, nLast);
      }
      pDetWnd->Reload();
    } else {
      CDetFile det;
      det.SetEditMark(TRUE);
      if (det.Open(strDet, DISKFILE_MODE_READWRITE)) {
        CInPlaceEditScope edit(&det);
        ReverseDetRange(det, nFirst, nLast);
        det.Close();
      }
    }
  }
  Reload();
}

void CWaveWnd::OnCreateUndoFile()
{
  CreateUndoFile(m_strPath, m_strPath);
}

void CWaveWnd::OnOpenUndoFile()
{
  // The file is put back under the window's name, so the window lets go of it meanwhile.
  CWaveHeader layout = m_file.Header();
  m_file.Close();
  OpenUndoFile(m_strPath, m_strPath);
  m_file.OpenAs(m_strPath, DISKFILE_MODE_READWRITE, m_bRaw ? &layout : nullptr);
  Reload();
}

int CWaveWnd::GetMarkerPosition(LPCSTR lpszName)
{
  CString strName = lpszName ? lpszName : "";
  if (strName.IsEmpty()) return -1;
  char c = strName[0];
  if (c >= 'a' && c <= 'h') return m_markerPos[c - 'a'] >= 0 ? m_markerPos[c - 'a'] : -1;
  int nNumber = std::atoi(strName);
  if (nNumber <= 0 || nNumber > int(m_numberedMarkers.size())) return -1;
  return m_numberedMarkers[size_t(nNumber - 1)];
}

void CWaveWnd::OnToolboxScale()
{
  int nFirst = 0, nLast = GetLength() - 1;
  if (m_bBlock) {
    nFirst = GetBlockStart();
    nLast = GetBlockEnd();
  }
  if (nFirst >= nLast) return;
  float fFactor = 1.0f;
  CScaleDlg dialog(this, nFirst, nLast + 1, &fFactor);
  if (dialog.DoModal() != IDOK) return;
  if (!m_bBlock && !AskWholeFile(5103, GetPathName())) return;
  if (PrepareNewUndo(nFirst, nLast, undoOverwrite) != 0) return;
  {
    CInPlaceEditScope edit(&m_file);
    ScaleRangeInPlace(nFirst, nLast + 1, &m_file, fFactor, nullptr, nullptr);
  }
  Reload();
}

void CWaveWnd::OnToolboxMaximize()
{
  int nFirst, nLast;
  if (!GetEditRange(5104, nFirst, nLast) || nFirst >= nLast) return;
  short nPeak = 0;
  if (!FindPeakInRange(nFirst, nLast + 1, &m_file, nPeak)) return;
  if (nPeak >= 32767 || nPeak == -32768) {
    ErrorBoxId(5105);
    Reload();
    return;
  }
  float fFactor = float(m_b8Bit ? 127 : 32767) / float(nPeak ? nPeak : 1);
  if (PrepareNewUndo(nFirst, nLast, undoOverwrite) != 0) return;
  {
    CInPlaceEditScope edit(&m_file);
    ScaleRangeInPlace(nFirst, nLast + 1, &m_file, fFactor, nullptr, nullptr);
  }
  Reload();
}
