// Record > Record: a file is chosen (a new one, or an existing one to overwrite or modify), opened in
// a wave window and recorded into through the recording dialog.
#include "platform/mm/WaveApi.h"
#include "shell/MainFrame.h"
#include "shell/RecordDlg.h"
#include "filerecords/InfoFile.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "ui/ProgramState.h"
#include "fileui/FileCopies.h"
#include "windows/FilePrompts.h"
#include "windows/WaveWnd.h"
#include "platform/base/TemporaryChange.h"

#include <cstring>

namespace {

// A file whose loss matters: anything but a missing file, an empty one or a PCM wave file without
// frames (an unreadable wave file counts, so that it is never replaced without a question).
BOOL HoldsSomething(LPCSTR lpszPath)
{
  if (!FileExists(lpszPath) || GetRawFileSize(lpszPath) <= 0) return FALSE;
  TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
  CWaveHeader header;
  BOOL bReadable = ReadWaveFileHeader(lpszPath, header);
  int nFrames = bReadable ? GetWaveFileSampleCount(lpszPath) : 0;
  return !bReadable || nFrames > 0;
}

void SetHelpState(int nId)
{
  g_nHelpKind = nId ? 1 : 0;
  g_nHelpId = nId;
}

}  // namespace

void CMainFrame::OnRecord()
{
  char path[260] = "WAVE.WAV";
  m_bNewFileCancelled = FALSE;
  for (;;) {
    SetHelpState(20049);
    BOOL bChosen = PromptForSaveFile(nullptr, this, LoadProgramString(5151), path, "wav", nullptr,
                                     "Wave files (*.WAV)|*.wav|", 1);
    SetHelpState(0);
    if (!bChosen) return;
    if (CheckDestination(path, TRUE, 0) == 0) break;
  }
  BOOL bNewFile = TRUE;
  if (HoldsSomething(path)) {
    COwnerDialog question(IDD_RECORD_EXISTS, this, TRUE, 0, nullptr);
    SetHelpState(20050);
    INT_PTR nAnswer = question.DoModal();
    SetHelpState(0);
    if (nAnswer == IDC_RECORD_MODIFY)
      bNewFile = FALSE;
    else if (nAnswer != IDOK)
      return;
  }
  if (bNewFile) {
    // A window showing the file lets it go before it is emptied.
    if (CChartWnd* pOld = FindChildByPath(path)) {
      HWND hOld = pOld->m_hWnd;
      pOld->SendMessage(WM_CLOSE);
      PumpMessages();
      if (::IsWindow(hOld)) return;
    }
    CWaveFile file;
    if (!file.Open(path, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return;
    file.Close();
  }
  LockButtonBar(TRUE);
  const WORD wSync = m_wSyncFlags;
  m_wSyncFlags = 0;
  CChartWnd* pChart = OpenFile(path, FALSE);
  m_wSyncFlags = wSync;
  ++m_nNewFileCount;
  // Only the window of the chosen file is recorded into: a failed open records into nothing.
  auto* pWave = dynamic_cast<CWaveWnd*>(pChart);
  if (pWave && SamePath(pWave->GetPathName(), path)) RecordIntoWaveWnd(pWave, bNewFile);
  LockButtonBar(FALSE);
}

void CMainFrame::RecordIntoWaveWnd(CWaveWnd* pWnd, BOOL bNewFile)
{
  LockButtonBar(TRUE);
  BOOL bNotify = pWnd->EnableNotifications(FALSE);
  // The window keeps its file open while the dialog writes it, so that it takes the new contents
  // (a parked file changed by another handle is refused on reopening).
  CWaveFile& windowFile = pWnd->GetWaveFile();
  BOOL bParking = windowFile.SetParking(FALSE);
  BOOL bSummary = windowFile.GetPeakSummary() != nullptr;
  CRecordSettings settings;
  settings.nRecordDevice = m_nRecordDevice;
  settings.nPlayDevice = m_nPlayDevice;
  settings.nRecordBuffersPerSecond = m_nRecordBuffersPerSecond;
  settings.nPlayBuffersPerSecond = m_nPlayBuffersPerSecond;
  settings.bFakeVU = m_bFakeVU;
  settings.bPeakHold = m_bPeakHold;
  settings.bClippingLock = m_bClippingLock;
  {
    CRecordDlg dialog(pWnd->GetPathName(), pWnd, bNewFile, m_bFullPathNames, settings);
    if (dialog.IsFileOpen()) dialog.DoModal();
    PumpMessages();
  }
  if (bSummary) windowFile.KeepPeakSummary(FALSE);
  windowFile.SetParking(bParking);
  if (bSummary) windowFile.KeepPeakSummary(TRUE);
  pWnd->MarkModified();
  pWnd->UpdateInfoField(2);
  pWnd->Reload();
  SetSourceWnd(pWnd);
  WAVEINCAPSA caps{};
  if (waveInGetDevCaps(UINT_PTR(UINT(m_nRecordDevice)), &caps, sizeof caps) == MMSYSERR_NOERROR)
    g_strRecordingSoundCard = caps.szPname;
  pWnd->RegisterFile(TRUE);
  g_strRecordingSoundCard.Empty();
  if (m_nWaveWindows > 1)
    for (CWaveWnd* pOther : GetWaveCharts())
      if (pOther != pWnd) {
        Synchronize(pOther, syncAll);
        break;
      }
  PumpMessages();
  pWnd->EnableNotifications(bNotify);
  LockButtonBar(FALSE);
}
