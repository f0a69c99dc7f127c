// The main frame's File > New and Record > CD-Recorder.
#include "core/WaveFile.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/FilePrompts.h"

#include <unistd.h>

namespace {

// Makes an empty wave file and shows it in a window, and starts the separate disc program for the
// current folder. OnFileNew repeats its dialog until the name passes the checks or the user gives
// up, and m_bNewFileCancelled records the giving up.
enum { IDS_SELECT_NEW_FILE = 5075, IDS_OUTPUT_OPEN_IN_WINDOW = 0x7D62, IDS_CD_WRITER_MISSING = 0x7DB0 };

}  // namespace

void CMainFrame::OnFileNew()
{
  char szPath[MAX_PATH] = "WAVE.WAV";
  const CString strTitle = LoadProgramString(IDS_SELECT_NEW_FILE);
  m_bNewFileCancelled = FALSE;
  for (;;) {
    if (!PromptForSaveFile(nullptr, this, strTitle, szPath, "wav", nullptr, "Wave files (*.WAV)|*.wav|", 1)) {
      m_bNewFileCancelled = TRUE;
      return;
    }
    // CheckDestination has already shown its message, so the dialog just comes back with the name
    // still in szPath.
    if (CheckDestination(szPath, TRUE, 0)) continue;
    // Creating the file anew would empty a file a window still shows.
    if (IsOpenFile(szPath)) {
      CString text;
      text.Format(LoadProgramString(IDS_OUTPUT_OPEN_IN_WINDOW), szPath);
      ErrorBox(text);
      continue;
    }
    break;
  }
  if (FileExists(szPath) && NamedQuestionBoxId(5027, szPath, 0) != IDYES) {
    m_bNewFileCancelled = TRUE;
    return;
  }
  CWaveFile file;
  // The file is created and closed at once, so that OpenFile finds it on disk. A failed creation
  // does not count as cancelled.
  if (!file.Open(szPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return;
  file.Close();
  if (OpenFile(szPath, FALSE)) ++m_nNewFileCount;
}

CString CMainFrame::GetCdWriterPath() const
{
  return m_strProgramFolder + "discwrite";
}

void CMainFrame::OnRecordCdWriter()
{
  char szFolder[MAX_PATH] = {};
  // If the folder cannot be found out, the program gets a bare "-P".
  if (!::getcwd(szFolder, sizeof szFolder)) szFolder[0] = '\0';
  const CString strProgram = GetCdWriterPath();
  // The folder is one argument of its own: no shell sees it.
  if (!OrvaStartProgram(strProgram, {std::string("-P") + szFolder})) {
    CString text;
    text.Format(LoadProgramString(IDS_CD_WRITER_MISSING), (LPCSTR)strProgram);
    ErrorBox(text);
  }
}
