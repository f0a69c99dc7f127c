// Toolbox > Compare: the sample-by-sample difference of the source window's file and the destination
// window's file, written to a new file that opens in a window of its own.
#include "core/SubtractFiles.h"
#include "platform/base/Files.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "windows/ChartHost.h"
#include "windows/FilePrompts.h"
#include "windows/SaveNameChecks.h"
#include "windows/WaveWnd.h"

namespace {

enum { IDS_OUTPUT_IS_OPEN = 0x7D62 };

BOOL ShowProgress(int nDone, int nTotal, void* pContext)
{
  return static_cast<CProgressDlg*>(pContext)->SetPercent(int((long long)nDone * 100 / nTotal), TRUE);
}

}  // namespace

void CWaveWnd::ToolboxSubtract(CWaveWnd* pOther)
{
  if (!pOther || pOther == this) {
    ErrorBoxId(5077);
    return;
  }
  CWaveFile& a = m_file;
  CWaveFile& b = pOther->GetWaveFile();
  const CWaveHeader& ha = a.Header();
  const CWaveHeader& hb = b.Header();
  if (ha.m_nChannels != hb.m_nChannels) {
    ErrorBoxId(5099);
    return;
  }
  if (ha.m_wBitsPerSample != hb.m_wBitsPerSample) {
    ErrorBoxId(5100);
    return;
  }
  if (ha.m_nSamplesPerSec != hb.m_nSamplesPerSec) {
    ErrorBoxId(5101);
    return;
  }
  char path[260] = "result.wav";
  if (!PromptForSaveFile(nullptr, this, LoadProgramString(5285), path, "wav", nullptr,
                         "Wave files (*.WAV)|*.wav|", 1))
    return;
  // The output is never one of the inputs, nor a file a window shows.
  if (SamePath(path, m_strPath) || SamePath(path, pOther->GetPathName())) {
    ErrorBoxId(5184);
    return;
  }
  if (GetChartHost().FindChartByPath(path)) {
    CString text;
    text.Format(LoadProgramString(IDS_OUTPUT_IS_OPEN), path);
    ErrorBox(text);
    return;
  }
  if (!CheckNewSoundName(path) || !MayReplaceFile(path)) return;

  CWaveFile out;
  if (!out.Open(path, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return;
  CProgressDlg progress;
  progress.Create(this);
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  if (SubtractFiles(a, b, out, ShowProgress, &progress) == SubtractResult::WriteFailed)
    ErrorBoxId(IDS_DISK_FULL);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  out.Close();
  progress.Close();
  GetChartHost().OpenChart(path, FALSE);
}
