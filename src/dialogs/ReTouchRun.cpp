// Restore > ReTouch: the samples that the detection file marks are repaired again, from the source
// window's file into the result file, over the whole file or a range chosen in the ReTouch form.
#include "dialogs/DeClickDlg.h"
#include "dialogs/DeClickRun.h"
#include "dialogs/RunResult.h"
#include "core/WaveFile.h"
#include "platform/base/RunState.h"
#include "platform/user/MessageBox.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "shell/MainFrame.h"
#include "shell/files/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum {
  kTemporaryFileId = 5179,
  kMissingFileId = 5185,
  kHandBlocksTooLargeId = 5187,
  kBlocksTrimmedId = 5188,
  kWarningCaptionId = 5193,
  kNoMemoryId = 5194,
  kRangeNotWrittenId = 0x7E7E
};

// The program-wide ReTouch scope (0 All, 1 Window, 2 Block).
int g_nReTouchScope = 0;
[[maybe_unused]] const int kScopeReset = OrvaOnRunStart([] { g_nReTouchScope = 0; });

// The four candidate ranges of the source window: All, Window, Block and Auto (the range changed by
// hand in the detection window, widened by ten pixels each side and held within the file).
void CandidateRanges(CWaveWnd* pWnd, CChartWnd* pDetection, CReTouchRanges& ranges)
{
  const int nLength = pWnd->GetLength(), R = pWnd->GetResolution();
  ranges.first[1] = pWnd->GetFirstVisible();
  ranges.last[1] = std::min(ranges.first[1] + (pWnd->GetChartWidth() + 2) * R + 2, nLength - 1);
  if (pWnd->HasBlock()) {
    ranges.first[2] = pWnd->GetBlockStart();
    ranges.last[2] = pWnd->GetBlockEnd() + 2;
  }
  int nLow = 1, nHigh = 0;
  if (pDetection) pDetection->GetModifiedRange(nLow, nHigh);
  if (pDetection && nLow <= nHigh) {
    ranges.first[3] = std::clamp(nLow - 10 * R, 0, nLength - 1);
    ranges.last[3] = std::clamp(nHigh + 10 * R, 0, nLength - 1);
  }
}

// A file deleted when it goes out of scope.
struct CTemporaryFile {
  CString m_strPath;
  ~CTemporaryFile()
  {
    if (!m_strPath.IsEmpty()) ::DeleteFileA(m_strPath);
  }
};

// The repaired range, frames first..last of the result, from the engine's range file into the result
// itself; FALSE when the range file does not hold the range or it cannot be copied. The range file's
// header keeps the source's sizes, so its frames are counted from its length.
BOOL CopyRangeInto(LPCSTR lpszRange, LPCSTR lpszResult, int nFirst, int nLast)
{
  CDiskFile range;
  CWaveFile result;
  if (!range.Open(lpszRange, DISKFILE_MODE_READ)) return FALSE;
  BOOL bOk = result.Open(lpszResult, DISKFILE_MODE_READWRITE) && result.GetLength() > nLast;
  const int nAlign = bOk ? std::max<int>(result.Header().m_nBlockAlign, 1) : 1;
  int nLeft = nLast - nFirst + 1;
  bOk = bOk && (range.GetLength() - 44) / nAlign == nLeft && range.Seek(44, FILE_BEGIN) == 44 &&
        result.Seek(nFirst, FILE_BEGIN) != -1;
  std::vector<BYTE> buffer(size_t(nAlign) * 8192);
  while (bOk && nLeft > 0) {
    const int nFrames = std::min(nLeft, 8192);
    bOk = range.Read(buffer.data(), nFrames * nAlign) == nFrames * nAlign &&
          result.Write(buffer.data(), nFrames) == nFrames;
    nLeft -= nFrames;
  }
  if (!result.Close()) bOk = FALSE;
  range.Close();
  return bOk;
}

}  // namespace

void OnRestoreReTouch(CWaveWnd* pWnd)
{
  g_nReTouchScope = 0;
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pWnd) return;
  if (!pWnd->IsNamed()) {
    ErrorBoxId(kTemporaryFileId);
    return;
  }
  const CString strResult = pFrame->m_strDefaultWaveName, strDetection = pFrame->m_strDefaultDetName;
  if (!FileExists(strResult) || !FileExists(strDetection)) {
    ErrorBoxId(kMissingFileId);
    return;
  }
  // FIXME: the result window's related-file view refuses the run here (5186) once it is built.
  CTemporaryFile rangeFile;  // outlives the engine's files, which are flushed once more on their way out
  CEngineRestoreIO io;
  io.SetProgressParent(pWnd);
  std::unique_ptr<CRestoreEngine> pEngine;
  if (pWnd->IsStereo())
    pEngine = std::make_unique<CReTouchStereoEngine>();
  else
    pEngine = std::make_unique<CReTouchEngine>();
  pEngine->SetIO(&io);

  CChartWnd* pDetection = pFrame->FindChildByPath(strDetection);
  CReTouchRanges ranges;
  ranges.pEngine = pEngine.get();
  ranges.pszDetection = strDetection;
  CandidateRanges(pWnd, pDetection, ranges);

  CDeClickParams& params = pFrame->GetDeClickParams();
  const SHORT nRememberedMode = params.m_nLargeBlockMode;
  pWnd->m_nRunKind = 2;
  CDeClickDlg dialog(&params, pWnd, 2, &g_nReTouchScope, !pWnd->HasBlock(), &pFrame->m_fLocalProcessingTime,
                     nullptr, nullptr, nullptr, nullptr, &ranges);
  if (dialog.DoModal() != IDOK) return;
  if (ranges.nCheckFlags & 2) {
    ErrorBoxId(kHandBlocksTooLargeId);
    return;
  }
  if ((ranges.nCheckFlags & 1) &&
      ::MessageBoxA(pWnd->m_hWnd, LoadProgramString(kBlocksTrimmedId), LoadProgramString(kWarningCaptionId),
                    MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
    return;
  const int nFirst = ranges.nChosenFirst, nLast = ranges.nChosenLast;
  const BOOL bWhole = nFirst < 0 && nLast < 0;
  const SHORT nChosenMode = params.m_nLargeBlockMode;

  // The result window's undo: a partial run can be taken back there; a whole run keeps none.
  CChartWnd* pResult = pFrame->FindChildByPath(strResult);
  if (pResult && pDetection) {
    pResult->DiscardUndo();
    if (!bWhole) pResult->PrepareUndo(nFirst, nLast, 0);
  }

  const BOOL bSavedAutoStrip = pFrame->m_bAutoStrip;
  pFrame->m_bAutoStrip = FALSE;
  params.m_bRangeGiven = bWhole ? 0 : 1;
  params.m_nRangeStart = nFirst;
  params.m_nRangeEnd = nLast;
  params.m_bDetectAnew = 0;
  params.m_bSecondOutput = 0;
  // FIXME: a partial run writes its range to a temporary file and copies it over the result's range
  // (under the window's undo) until the related-file view offers the passes side by side; "Both"
  // then runs its right pass too.
  if (params.m_nLargeBlockMode == 2) params.m_nLargeBlockMode = 0;
  const SHORT nSavedSpeech = params.m_bSpeechMusic;
  params.m_bSpeechMusic = 1;
  const CString strOutput = bWhole ? strResult : CDiskFile::MakeTempFileName("wav");
  int nResult = pEngine->Run(&params, nullptr, pWnd->GetPathName(), strOutput, strDetection);
  params.m_bSpeechMusic = nSavedSpeech;
  pEngine.reset();
  UINT nFailureId = CRunResult::RestoreFailureId(nResult, kNoMemoryId);
  if (!bWhole) {
    if (nResult == 0 && !CopyRangeInto(strOutput, strResult, nFirst, nLast)) {
      nResult = RESTORE_FAILED;
      nFailureId = kRangeNotWrittenId;
    }
    rangeFile.m_strPath = strOutput;
  }
  params.m_nLargeBlockMode = nChosenMode;
  if ((ranges.nCheckFlags & 8) || ((ranges.nCheckFlags & 4) && nChosenMode == -1))
    params.m_nLargeBlockMode = nRememberedMode;

  const CRunResult run = CRunResult::FromEngine(nResult, FALSE, nFailureId);
  const INT_PTR nRedraw = pFrame->GetRedrawToken();
  pFrame->SetRedraw(1);
  CChartWnd* pShown = run.Show(strResult, FALSE);
  run.Show(strDetection, TRUE);
  run.Register(pWnd, strResult, HISTORY_RETOUCH_NOTE, nullptr, FALSE);
  pFrame->m_bAutoStrip = bSavedAutoStrip;
  pFrame->EnsureActiveChild();
  if (pShown) pShown->SetFocus();
  pFrame->SetRedraw(nRedraw);
  run.Report();
}
