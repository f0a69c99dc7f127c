/*
 * Asks for an output file, checks the answer and shows the names in the dialog. Choose is the
 * core: it loops over BrowseOutputFile and a check supplied by the caller, and restores the old
 * name after a refusal. OnChange uses it with the frame's check against the source and commits the
 * destination only on success. The checks at OK are separate static calls, and without a main
 * frame the frame's part of them accepts.
 */
#include "dialogs/process/OutputChooser.h"

#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/FilePrompts.h"

#include <cstring>

namespace {

const char kWaveFilter[] = "Wave files (*.WAV)|*.wav|All files (*.*)|*.*|";
const char kWaveOnlyFilter[] = "Wave files (*.WAV)|*.wav|";
const char kAnyFilter[] = "All files (*.*)|*.*|RAW files (*.RAW)|*.raw|WAVE files (*.WAV)|*.wav|";

}  // namespace

void SetDlgItemFileName(HWND hDlg, int nID, LPCSTR lpszPath, LPCSTR lpszPrefix)
{
  CString strText = lpszPrefix ? CString(lpszPrefix) : CString();
  strText += GetFileName(lpszPath);
  ::SetDlgItemTextA(hDlg, nID, strText);
}

BOOL BrowseOutputFile(CWnd* pDialog, int nID, UINT nTitleId, CString& strName, OutputFiles files,
                      OutputLabel label)
{
  char szPath[MAX_PATH] = {0};
  // The zeroed buffer and the limit of MAX_PATH - 1 keep the text terminated; a name over 259
  // characters is cut.
  std::strncpy(szPath, strName, MAX_PATH - 1);
  CString strTitle = LoadProgramString(nTitleId);
  const BOOL bAll = files == OutputFiles::any;
  const char* lpszFilter = bAll ? kAnyFilter : files == OutputFiles::waveOnly ? kWaveOnlyFilter : kWaveFilter;
  if (!PromptForSaveFile(nullptr, pDialog, strTitle, szPath, bAll ? nullptr : "wav", nullptr, lpszFilter, 1))
    return FALSE;
  strName = szPath;
  if (pDialog && pDialog->m_hWnd && nID)
    SetDlgItemFileName(pDialog->m_hWnd, nID, strName,
                       label == OutputLabel::destination ? "Destination file: " : nullptr);
  return TRUE;
}

BOOL COutputChooser::Choose(CWnd* pDialog, UINT nTitleId, CString& strName, OutputFiles files,
                            OutputRefused refused, const Check& check)
{
  for (;;) {
    // A refusal puts this copy back, so each new round starts from the caller's original name and
    // a refused one never leaves the function.
    const CString strOld = strName;
    // Item 0 keeps the dialog's text untouched, because the name has not passed the check yet.
    if (!BrowseOutputFile(pDialog, 0, nTitleId, strName, files)) return FALSE;
    if (!check || check(strName)) return TRUE;
    strName = strOld;
    if (refused == OutputRefused::end) return FALSE;
  }
}

BOOL COutputChooser::CheckAgainstSource(LPCSTR lpszSource, LPCSTR lpszDestination)
{
  CMainFrame* pFrame = GetMainFrame();
  // The frame's check returns 0 for an acceptable pair; any other result refuses the destination.
  return !pFrame || pFrame->CheckSourceAndDestination(lpszSource, lpszDestination, TRUE, 0) == 0;
}

BOOL COutputChooser::RefuseSource(LPCSTR lpszSource, LPCSTR lpszDestination, UINT nMessageId)
{
  if (!SamePath(lpszSource, lpszDestination)) return FALSE;
  ErrorBoxId(nMessageId);
  return TRUE;
}

BOOL COutputChooser::MayWrite(LPCSTR lpszSource, LPCSTR lpszDestination, UINT nSameNameId)
{
  // The source is ruled out first, so the user is not asked whether to replace the very file being
  // read. RefuseSource returns TRUE for a refusal, the opposite sense of this method.
  if (RefuseSource(lpszSource, lpszDestination, nSameNameId)) return FALSE;
  CMainFrame* pFrame = GetMainFrame();
  return !pFrame || pFrame->CheckOverwrite(lpszDestination, TRUE) == 0;
}

void COutputChooser::Attach(CWnd* pDialog, LPCSTR lpszSource, BOOL bRegistered)
{
  // CProcessDlg attaches twice: with a null dialog in its constructor, to record the source, and
  // again in OnInitDialog, when the button can be found. Show does nothing until the second call.
  m_pDialog = pDialog;
  m_strSource = lpszSource ? lpszSource : "";
  // Before the dialog has a window there is no button to hide yet.
  if (bRegistered && pDialog)
    if (HWND hChange = ::GetDlgItem(pDialog->m_hWnd, IDC_CHANGE_DESTINATION)) ::ShowWindow(hChange, SW_HIDE);
}

void COutputChooser::SetDestination(LPCSTR lpszPath)
{
  m_strDestination = lpszPath ? lpszPath : "";
}

void COutputChooser::Show()
{
  if (!m_pDialog || !m_pDialog->m_hWnd) return;
  const int ids[2] = {IDC_SOURCE_NAME, IDC_DESTINATION_NAME};
  const CString* names[2] = {&m_strSource, &m_strDestination};
  for (int i = 0; i < 2; ++i)
    if (HWND hItem = ::GetDlgItem(m_pDialog->m_hWnd, ids[i]))
      ::SetWindowTextA(hItem, FitTextToWidth(GetFileName(*names[i]), hItem));
}

BOOL COutputChooser::OnChange(UINT nTitleId)
{
  CMainFrame* pFrame = GetMainFrame();
  // A local copy is edited, so Cancel or a refusal leaves m_strDestination as it was.
  CString strName = pFrame ? pFrame->m_strDefaultWaveName : m_strDestination;
  if (!Choose(m_pDialog, nTitleId, strName, OutputFiles::wave, OutputRefused::end,
              [this](const CString& strChosen) { return CheckAgainstSource(m_strSource, strChosen); }))
    return FALSE;
  m_strDestination = strName;
  Show();
  return TRUE;
}
