// COutputChooser: the source and destination names of a processing dialog (texts 1177 and 1178,
// shortened to fit) and the Change button 1167 that picks another destination file through the Save
// dialog and the frame's name checks. A dialog embeds one and calls it from its handlers.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"
#include "ui/FitText.h"

enum { IDC_SOURCE_NAME = 1177, IDC_DESTINATION_NAME = 1178, IDC_CHANGE_DESTINATION = 1167 };

// The item shows the prefix (when given) and the path's file name with its extension.
void SetDlgItemFileName(HWND hDlg, int nID, LPCSTR lpszPath, LPCSTR lpszPrefix = nullptr);
// What the Save dialog of an output file lists: wave files first (default extension "wav"), or all
// files first, then RAW and WAVE files (no default extension).
enum class OutputFiles { wave, any };
// How the item shows the chosen file: its name, or "Destination file: " and its name.
enum class OutputLabel { name, destination };
// The Save dialog for an output file: on OK the path is stored in strName and the item nID (when not
// 0) shows the file's name.
BOOL BrowseOutputFile(CWnd* pDialog, int nID, UINT nTitleId, CString& strName,
                      OutputFiles files = OutputFiles::wave, OutputLabel label = OutputLabel::name);

class COutputChooser {
 public:
  // The dialog's window is created; the source's path and whether it is registered (the result's
  // name then comes from its audio tree, so Change is hidden).
  void Attach(CWnd* pDialog, LPCSTR lpszSource, BOOL bRegistered);
  void SetDestination(LPCSTR lpszPath);
  const CString& GetDestination() const { return m_strDestination; }
  const CString& GetSource() const { return m_strSource; }
  // Shows both names in the controls the template has.
  void Show();
  // Change: the Save dialog titled nTitleId, starting from the frame's default wave result name;
  // a name the frame's checks accept becomes the destination. TRUE when it changed.
  BOOL OnChange(UINT nTitleId);

 private:
  CWnd* m_pDialog = nullptr;
  CString m_strSource;
  CString m_strDestination;
};
