// COutputChooser: the choice of an output file through the Save dialog, which every dialog with a
// Change button for its output makes through Choose, and the source and destination names of a
// processing dialog (texts 1177 and 1178, shortened to fit) with its Change button 1167, for a dialog
// that embeds one and calls it from its handlers; and the check at OK before a destination is written.
#pragma once

#include "platform/afx/String.h"
#include "platform/afxwin/Wnd.h"
#include "ui/FitText.h"

#include <functional>

enum { IDC_SOURCE_NAME = 1177, IDC_DESTINATION_NAME = 1178, IDC_CHANGE_DESTINATION = 1167 };

// The item shows the prefix (when given) and the path's file name with its extension.
void SetDlgItemFileName(HWND hDlg, int nID, LPCSTR lpszPath, LPCSTR lpszPrefix = nullptr);
// What the Save dialog of an output file lists: wave files first (default extension "wav"), wave
// files alone (the same extension), or all files first, then RAW and WAVE files (no default extension).
enum class OutputFiles { wave, waveOnly, any };
// How the item shows the chosen file: its name, or "Destination file: " and its name.
enum class OutputLabel { name, destination };
// The Save dialog for an output file: on OK the path is stored in strName and the item nID (when not
// 0) shows the file's name.
BOOL BrowseOutputFile(CWnd* pDialog, int nID, UINT nTitleId, CString& strName,
                      OutputFiles files = OutputFiles::wave, OutputLabel label = OutputLabel::name);

// What a name the dialog's check refuses leads to: the Save dialog opens again, or the choice ends.
enum class OutputRefused { askAgain, end };

class COutputChooser {
 public:
  // The dialog's check of a chosen name; it shows its own message for a name it refuses.
  using Check = std::function<BOOL(const CString& strName)>;

  // The Save dialog titled nTitleId, starting from strName. A chosen name is put in strName and
  // handed to the check (none accepts any name); a refused name is put back, then the Save dialog
  // opens again from it or the choice ends. TRUE when a name was accepted; FALSE (strName as it
  // was) after Cancel or a refusal that ends the choice.
  static BOOL Choose(CWnd* pDialog, UINT nTitleId, CString& strName, OutputFiles files, OutputRefused refused,
                     const Check& check);
  // The frame's check of a destination against the source, with its message (no frame: accepted).
  static BOOL CheckAgainstSource(LPCSTR lpszSource, LPCSTR lpszDestination);
  // At OK: TRUE, after the dialog's message nMessageId, when the destination is the source's file
  // under any spelling of its path (the frame's own test of one file).
  static BOOL RefuseSource(LPCSTR lpszSource, LPCSTR lpszDestination, UINT nMessageId);
  // At OK: the source's file is refused (RefuseSource), then the frame asks before an existing file
  // is replaced. TRUE when the run may write the destination.
  static BOOL MayWrite(LPCSTR lpszSource, LPCSTR lpszDestination, UINT nSameNameId);

  // The dialog's window is created; the source's path and whether it is registered (the result's
  // name then comes from its audio tree, so Change is hidden).
  void Attach(CWnd* pDialog, LPCSTR lpszSource, BOOL bRegistered);
  void SetDestination(LPCSTR lpszPath);
  const CString& GetDestination() const { return m_strDestination; }
  const CString& GetSource() const { return m_strSource; }
  // Shows both names in the controls the template has.
  void Show();
  // Change: the Save dialog titled nTitleId, once, starting from the frame's default wave result
  // name; a name the frame's checks accept becomes the destination. TRUE when it changed.
  BOOL OnChange(UINT nTitleId);

 private:
  CWnd* m_pDialog = nullptr;
  CString m_strSource;
  CString m_strDestination;
};
