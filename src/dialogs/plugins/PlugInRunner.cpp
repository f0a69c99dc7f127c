/*
 * Runs 8-bit or 16-bit wave files through a plug-in in blocks, and carries the Toolbox command
 * from the choice of a plug-in to the display of its result. SelectAndProcess leads through the
 * list and the settings dialog, then hands the whole source to ProcessRange, which puts a progress
 * dialog round DirectXProcess; a preview enters at ProcessRange with a short range. DirectXProcess
 * checks the formats and looks after the files, while RunFrames converts, runs and writes the
 * samples. One plug-in object serves the previews and the final run, so a run activates it and
 * deactivates it again.
 */
#include "dialogs/plugins/PlugInRunner.h"

#include "core/WaveFile.h"
#include "core/WaveOut.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/plugins/DirectXListDlg.h"
#include "dialogs/plugins/DirectXPlugInDlg.h"
#include "dialogs/ProcessingChoices.h"
#include "dsp/Denormals.h"
#include "platform/base/Files.h"
#include "platform/plugins/PlugIns.h"
#include "shell/MainFrame.h"
#include "shell/OverviewStrip.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Bound to the field in ProcessingChoices, so a write here changes the shared setting. The call
// happens during static initialisation.
double& g_dPlugInPreviewTime = ProcessingChoices().dPlugInPreviewTime;

namespace {

enum { kBlockFrames = 4096 };

// Eight-bit samples are unsigned around 128, so 0 gives -1.0 and 255 gives 0.992. Sixteen-bit
// samples are signed with the low byte first, so the bytes 00 80 give -1.0.
float SampleToFloat(const BYTE* p, int nBits)
{
  if (nBits == 8) return float(int(*p) - 128) / 128.0f;
  return float(int16_t(p[0] | (p[1] << 8))) / 32768.0f;
}

// Uses the same scale as SampleToFloat, so an untouched sample returns exactly. Full scale does
// not fit: 1.0 becomes 32768 and is clipped to 32767.
void FloatToSample(float f, BYTE* p, int nBits)
{
  // Rounding an infinity or a NaN to an integer has no defined result, so such a sample becomes
  // silence.
  if (!std::isfinite(f)) f = 0;
  if (nBits == 8) {
    long v = std::lrint(double(f) * 128.0) + 128;
    *p = BYTE(std::clamp(v, 0L, 255L));
  } else {
    long v = std::clamp(std::lrint(double(f) * 32768.0), -32768L, 32767L);
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE((v >> 8) & 0xFF);
  }
}

// Runs the plug-in over the source frames into an open destination; FALSE on a read or write failure
// or when the progress function asks to stop.
BOOL RunFrames(COrvaPlugIn& plugIn, CWaveFile& source, CWaveFile& destination, int nFirst, int nEnd,
               PLUGINPROGRESSPROC pfnProgress, void* pContext)
{
  const CWaveHeader& header = source.Header();
  const int nChannels = header.m_nChannels;
  const int nBits = header.m_wBitsPerSample;
  const int nBytes = nBits / 8;
  const int nFrameSize = header.m_nBlockAlign;
  const long long nTotal = nEnd - nFirst;
  if (source.Seek(nFirst, 0) < 0) return FALSE;

  // One buffer serves both ways. The output may overwrite the input bytes because the whole block
  // has been converted to float by then.
  std::vector<BYTE> raw(size_t(kBlockFrames) * nFrameSize);
  std::vector<std::vector<float>> in(nChannels, std::vector<float>(kBlockFrames));
  std::vector<std::vector<float>> out(nChannels, std::vector<float>(kBlockFrames));
  std::vector<const float*> inPtrs;
  std::vector<float*> outPtrs;
  // The pointers stay valid because the channel vectors are not resized after this.
  for (int c = 0; c < nChannels; c++) inPtrs.push_back(in[c].data()), outPtrs.push_back(out[c].data());

  CDenormalGuard denormals;
  // The failure returns below leave the plug-in active; DirectXProcess deactivates it after either
  // outcome. After a full run Deactivate is therefore called twice.
  plugIn.Activate();
  long long nRead = 0, nWritten = 0;
  long long nSkip = -1;  // output frames still to drop for the latency (known after the first block)
  if (pfnProgress && pfnProgress(0.0, pContext)) return FALSE;
  while (nWritten < nTotal) {
    // With 10000 frames and a latency of 1000, the reads are 4096, 4096 and 1808. They yield 3096,
    // 4096 and 1808 output frames after the skip, and one block of silence then supplies the
    // missing 1000.
    int n = int(std::min<long long>(kBlockFrames, nTotal - nRead));
    if (n > 0) {
      if (source.Read(raw.data(), n) != n) return FALSE;
      for (int i = 0; i < n; i++)
        for (int c = 0; c < nChannels; c++)
          in[c][i] = SampleToFloat(&raw[size_t(i) * nFrameSize + size_t(c) * nBytes], nBits);
      nRead += n;
    } else {
      // The source has ended: silence pushes out what the plug-in still holds.
      n = kBlockFrames;
      for (int c = 0; c < nChannels; c++) std::fill(in[c].begin(), in[c].end(), 0.0f);
    }
    plugIn.Run(inPtrs.data(), outPtrs.data(), (unsigned long)n);
    if (nSkip < 0) nSkip = std::min<long long>(plugIn.GetLatency(), nTotal);
    // A latency longer than a block is dropped over several: 5000 takes all 4096 frames of the
    // first and 904 of the second.
    int nFrom = int(std::min<long long>(nSkip, n));
    nSkip -= nFrom;
    // The last block may hold more than is wanted, as a block of silence is always full length;
    // the result ends at nTotal frames.
    int nCount = int(std::min<long long>(n - nFrom, nTotal - nWritten));
    for (int i = 0; i < nCount; i++)
      for (int c = 0; c < nChannels; c++)
        FloatToSample(out[c][nFrom + i], &raw[size_t(i) * nFrameSize + size_t(c) * nBytes], nBits);
    if (nCount > 0 && destination.Write(raw.data(), nCount) != nCount) return FALSE;
    nWritten += nCount;
    if (pfnProgress && pfnProgress(double(nWritten) / double(nTotal), pContext)) return FALSE;
  }
  plugIn.Deactivate();
  return TRUE;
}

// Adapts the player's integer argument to the pointer that ProgressCallback takes.
int PlayProgress(double dFraction, DWORD_PTR dwUser)
{
  return ProgressCallback(dFraction, reinterpret_cast<void*>(dwUser));
}

}  // namespace

int DirectXProcess(void* pFilter, LPCSTR lpszSource, LPCSTR lpszDestination, PLUGINPROGRESSPROC pfnProgress,
                   void* pContext, int nFirst, int nLast)
{
  auto* pPlugIn = static_cast<COrvaPlugIn*>(pFilter);
  if (!pPlugIn || !lpszSource || !lpszDestination) return 0;
  CWaveFile source;
  if (!source.Open(lpszSource, DISKFILE_MODE_READ)) return 0;
  source.SetConvert8Bit(FALSE);
  const CWaveHeader header = source.Header();
  // The plug-in's channel count is fixed when it is made, and the two sample converters handle 8
  // and 16 bits alone.
  if (header.m_nChannels != pPlugIn->GetChannels() ||
      (header.m_wBitsPerSample != 8 && header.m_wBitsPerSample != 16))
    return 0;
  const int nLength = source.GetLength();
  // The range is forced into the file. In a file of 300 frames a start of 500 becomes 300, and an
  // end before the start becomes the start, which makes the range empty.
  const int nStart = nFirst < 0 ? 0 : std::min(nFirst, nLength);
  const int nEnd = nLast < 0 ? nLength : std::clamp(nLast, nStart, nLength);

  // Written beside the destination under a name of its own; it becomes the destination at the end.
  std::string strFolder;
  OrvaSplitPath(lpszDestination, &strFolder, nullptr, nullptr);
  if (strFolder.empty()) strFolder.push_back('.');  // not = ".": gcc 12 warns wrongly on it
  char szPart[MAX_PATH] = "";
  // The part file shares the destination's folder because the final move has no permission to
  // copy, so it could not cross to another volume.
  if (!::GetTempFileNameA(strFolder.c_str(), "plg", 0, szPart)) return 0;
  BOOL bDone;
  {
    CWaveFile destination;
    bDone = destination.Open(szPart, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE);
    if (bDone) {
      destination.SetConvert8Bit(FALSE);
      bDone = destination.SetHeader(header) &&
              RunFrames(*pPlugIn, source, destination, nStart, nEnd, pfnProgress, pContext);
      // Covers the runs that RunFrames left early, so the plug-in can be activated again by the
      // next preview.
      pPlugIn->Deactivate();
      if (bDone) bDone = destination.FlushHeader() == 44;
      // Close stands first in the condition so that it runs even after a failure; an open part
      // file could be neither moved nor deleted.
      bDone = destination.Close() != 0 && bDone;
    }
  }
  source.Close();
  if (bDone) bDone = ::MoveFileExA(szPart, lpszDestination, MOVEFILE_REPLACE_EXISTING);
  if (!bDone) ::DeleteFileA(szPart);
  return bDone ? 1 : 0;
}

void MakePlugInRecord(LPCSTR lpszName, BYTE (&record)[PLUGIN_RECORD_SIZE])
{
  // The clearing supplies the terminator and the padding, and a null name leaves the record all
  // zeros.
  std::memset(record, 0, sizeof record);
  if (lpszName)
    std::memcpy(record, lpszName, std::min<size_t>(std::strlen(lpszName), PLUGIN_RECORD_SIZE - 1));
}

// ---------------------------------------------------------------- the runner

int CPlugInRunner::SelectAndProcess(LPCSTR lpszSource, LPCSTR lpszDestination)
{
  // A runner used twice must not report the earlier run's success.
  m_bProcessed = FALSE;
  CWaveHeader header;
  if (!ReadWaveFileHeader(lpszSource, header)) return 0;
  std::vector<OrvaPlugInInfo> list = OrvaEnumeratePlugIns(header.m_nChannels);
  // A later plug-in of the same name takes the name.
  std::map<std::string, size_t> byName;
  CDirectXListDlg listDlg(m_pOwner);
  for (size_t i = 0; i < list.size(); i++) {
    listDlg.m_names.push_back(list[i].strName.c_str());
    // With the same name at indexes 1 and 4 the list shows two rows, but either of them leads to
    // plug-in 4.
    byName[list[i].strName] = i;
  }
  if (byName.empty()) return 0;
  if (listDlg.DoModal() != IDOK) return 1;
  auto it = byName.find(std::string(listDlg.m_strChosen));
  if (it == byName.end()) return 0;
  std::unique_ptr<COrvaPlugIn> pPlugIn =
    COrvaPlugIn::Create(list[it->second], header.m_nSamplesPerSec, header.m_nChannels);
  if (!pPlugIn) {
    ErrorBoxId(5396);
    return 0;
  }
  m_strPlugInName = list[it->second].strName.c_str();
  CDirectXPlugInDlg plugInDlg(m_pOwner);
  plugInDlg.m_strSource = lpszSource;
  plugInDlg.m_strDestination = lpszDestination;
  plugInDlg.m_strPlugInName = m_strPlugInName;
  // The dialog borrows the plug-in and changes its settings in place; the run below uses that same
  // object.
  plugInDlg.m_pFilter = pPlugIn.get();
  if (plugInDlg.DoModal() == IDOK) {
    m_strDestination = plugInDlg.m_strDestination;
    // The result takes the destination's name only when it is complete; the windows showing the old
    // file close first (they open the new one afterwards).
    std::string strFolder;
    OrvaSplitPath(m_strDestination, &strFolder, nullptr, nullptr);
    char szPart[MAX_PATH] = "";
    if (::GetTempFileNameA(strFolder.empty() ? "." : strFolder.c_str(), "plg", 0, szPart)) {
      if (ProcessRange(pPlugIn.get(), lpszSource, szPart, -1, -1)) {
        // Windows are closed after the processing has succeeded, so a failed or cancelled run
        // leaves them open.
        if (CMainFrame* pFrame = GetMainFrame()) pFrame->CloseWindowsShowing(m_strDestination);
        m_bProcessed = ::MoveFileExA(szPart, m_strDestination, MOVEFILE_REPLACE_EXISTING);
      }
      if (!m_bProcessed) ::DeleteFileA(szPart);
    }
  }
  return 1;
}

int CPlugInRunner::ProcessRange(void* pFilter, LPCSTR lpszSource, LPCSTR lpszDestination, int nFirst,
                                int nLast)
{
  // ProgressCallback gets this dialog back as its context, so the dialog has to outlive the run.
  CCallbackProgressDlg progress(m_pOwner);
  int nResult =
    DirectXProcess(pFilter, lpszSource, lpszDestination, ProgressCallback, &progress, nFirst, nLast);
  progress.Close();
  return nResult;
}

void PlayPlugInPreview(LPCSTR lpszFile, CWnd* pOwner)
{
  CCallbackProgressDlg progress(pOwner);
  PlayWaveFileRange(lpszFile, pOwner, -1, -1, PlayProgress, reinterpret_cast<DWORD_PTR>(&progress), FALSE);
  progress.Close();
}

// ---------------------------------------------------------------- the command

void DoToolboxDirectX(CWaveWnd* pSource, LPCSTR lpszDestination)
{
  CString strSource = pSource->GetPathName();
  CPlugInRunner runner(pSource);
  // A result of 1 also covers Cancel and a failed run, hence the separate test of m_bProcessed.
  if (!runner.SelectAndProcess(strSource, lpszDestination) || !runner.m_bProcessed ||
      !FileExists(runner.m_strDestination))
    return;
  BYTE record[PLUGIN_RECORD_SIZE];
  MakePlugInRecord(runner.m_strPlugInName, record);
  if (pSource->HasInfo())
    RegisterProcessResult(strSource, runner.m_strDestination, HISTORY_DIRECTX, record, TRUE, nullptr);
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CChartWnd* pChart = pFrame->ShowRunResult(runner.m_strDestination, EChartKind::wave);
  // The result is made the destination when it opened as a wave window; otherwise the windows stay
  // as they are.
  if (auto* pWave = dynamic_cast<CWaveWnd*>(pChart)) {
    pFrame->SetDestinationWnd(pWave);
    pFrame->MDIActivate(pWave);
  }
}

void CDialogCommands::OnToolboxDirectX()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  CString strDestination;
  CWaveWnd* pSource = PrepareSourceAndDestination(pFrame, strDestination, 5259, RegisterPrompt::Ask);
  if (!pSource) return;
  DoToolboxDirectX(pSource, strDestination);
  // Reached after a cancelled run too, so the destination window is activated whatever the
  // outcome.
  pFrame->ActivateDestinationWnd();
}
