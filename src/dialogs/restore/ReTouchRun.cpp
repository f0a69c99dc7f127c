// Restore > ReTouch: the samples that the detection file marks are repaired again, from the source
// window's file into the result file, over the whole file or a range chosen in the ReTouch form. A
// range is repaired into temporary files and put on trial in the result window's related-file view.
#include "dialogs/restore/DeClickDlg.h"
#include "dialogs/restore/DeClickRun.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/process/RunResult.h"
#include "core/WaveFile.h"
#include "platform/user/MessageBox.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/PathNames.h"
#include "fileui/FileCopies.h"
#include "windows/BinaryWnd.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <memory>

namespace {

enum {
  kTemporaryFileId = 5179,
  kMissingFileId = 5185,
  kViewOpenId = 5186,
  kHandBlocksTooLargeId = 5187,
  kBlocksTrimmedId = 5188,
  kWarningCaptionId = 5193,
  kNoMemoryId = 5194,
  kRangeNotWrittenId = 0x7E7E
};

// The program-wide ReTouch scope (0 All, 1 Window, 2 Block).
int& g_nReTouchScope = ProcessingChoices().nReTouchScope;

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

// The temporary files of a partial run: the engine's outputs, then the source's and the result's
// copies of the range. They go to the result window's related-file view, or are deleted.
struct CPartialFiles {
  CString strOutput, strSecond, strSourceCopy, strBefore;
  ~CPartialFiles()
  {
    for (const CString* p : {&strOutput, &strSecond, &strSourceCopy, &strBefore})
      if (!p->IsEmpty()) ::DeleteFileA(*p);
  }
  void HandOver() { strOutput = strSecond = strSourceCopy = strBefore = CString(); }
};

// nCount frames from nFirst of a wave file into a new temporary wave file; empty when the copy failed.
CString CopyFramesToTemp(LPCSTR lpszPath, int nFirst, int nCount)
{
  CString strTemp = CDiskFile::MakeTempFileName("wav");
  CWaveFile from, to;
  BOOL bOk = nCount > 0 && from.Open(lpszPath, DISKFILE_MODE_READ) &&
             to.Open(strTemp, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) &&
             CopySampleRangeWave(from, to, nFirst, nCount, 0, FALSE, 0, 100, nullptr) == 0;
  if (to.IsOpened() && !to.Close()) bOk = FALSE;
  if (from.IsOpened()) from.Close();
  if (bOk) return strTemp;
  ::DeleteFileA(strTemp);
  return CString();
}

std::unique_ptr<CRestoreEngine> MakeReTouchEngine(CWaveWnd* pWnd)
{
  if (pWnd->IsStereo()) return std::make_unique<CReTouchStereoEngine>();
  return std::make_unique<CReTouchEngine>();
}

// One engine pass with the large-block mode given, the speech-and-music field 1 while it runs.
int RunPass(std::unique_ptr<CRestoreEngine> pEngine, CWaveWnd* pWnd, CDeClickParams& params, SHORT nMode,
            LPCSTR lpszOutput, LPCSTR lpszDetection)
{
  CEngineRestoreIO io;
  io.SetProgressParent(pWnd);
  pEngine->SetIO(&io);
  params.m_nLargeBlockMode = nMode;
  const SHORT nSavedSpeech = params.m_bSpeechMusic;
  params.m_bSpeechMusic = 1;
  const int nResult = pEngine->Run(&params, nullptr, pWnd->GetPathName(), lpszOutput, lpszDetection);
  params.m_bSpeechMusic = nSavedSpeech;
  return nResult;
}

// The result window's undo: a repeated run over a result still on trial starts again from the state
// before it; otherwise the range as it is now is kept so that a partial run can be taken back.
void PrepareResultUndo(CChartWnd* pResult, CChartWnd* pDetection, int nFirst, int nLast, BOOL bWhole)
{
  if (!pResult || !pDetection) return;
  auto* pBinary = dynamic_cast<CBinaryWnd*>(pDetection);
  if (pBinary && pBinary->IsPendingResult()) {
    pResult->RestoreUndo(nFirst, nLast, FALSE);
    pBinary->SetPendingResult(FALSE);
    return;
  }
  pResult->DiscardUndo();
  if (!bWhole) pResult->PrepareUndo(nFirst, nLast, CChartWnd::undoOverwrite);
}

// The passes of a run (a "Both" run: the left, then the right into its own file) and, for a partial
// run, the copies of the range that the related-file view compares. 0 done, -1 interrupted, positive
// failed (*pFailureId says why).
int RunPasses(CWaveWnd* pWnd, std::unique_ptr<CRestoreEngine> pEngine, CDeClickParams& params, SHORT nMode,
              int nFirst, int nLast, CPartialFiles& files, UINT* pFailureId)
{
  CMainFrame* pFrame = GetMainFrame();
  const CString strResult = pFrame->m_strDefaultWaveName, strDetection = pFrame->m_strDefaultDetName;
  const BOOL bWhole = nFirst < 0 && nLast < 0;
  if (!bWhole) files.strOutput = CDiskFile::MakeTempFileName("wav");
  const SHORT nFirstMode = nMode == 2 ? 0 : nMode;
  int nResult =
    RunPass(std::move(pEngine), pWnd, params, nFirstMode, bWhole ? strResult : files.strOutput, strDetection);
  if (nResult != 0 || bWhole) return nResult;
  const int nCount = nLast - nFirst - 1;
  files.strBefore = CopyFramesToTemp(strResult, nFirst, nCount);
  files.strSourceCopy = CopyFramesToTemp(pWnd->GetPathName(), nFirst, nCount);
  if (files.strBefore.IsEmpty() || files.strSourceCopy.IsEmpty()) {
    *pFailureId = kRangeNotWrittenId;
    return RESTORE_FAILED;
  }
  if (nMode != 2) return 0;
  files.strSecond = CDiskFile::MakeTempFileName("wav");
  return RunPass(MakeReTouchEngine(pWnd), pWnd, params, 1, files.strSecond, strDetection);
}

// A partial result on trial in the result window: the source's copy, the result before the repair and
// the passes' outputs by the large-block mode.
void OpenPartialView(CWaveWnd* pResult, int nFirst, SHORT nMode, CPartialFiles& files)
{
  if (!pResult) return;
  LPCSTR lpszLeft = nMode == 1 ? nullptr : (LPCSTR)files.strOutput;
  LPCSTR lpszRight = nMode == 1 ? (LPCSTR)files.strOutput : nMode == 2 ? (LPCSTR)files.strSecond : nullptr;
  pResult->OpenRelatedFiles(nFirst, files.strSourceCopy, files.strBefore, lpszLeft, lpszRight, nMode == -1);
  // The view owns its files from here (it deleted them when it could not open them).
  files.HandOver();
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
  if (auto* pShown = dynamic_cast<CWaveWnd*>(pFrame->FindChildByPath(strResult));
      pShown && pShown->HasRelatedFiles()) {
    ErrorBoxId(kViewOpenId);
    return;
  }
  std::unique_ptr<CRestoreEngine> pEngine = MakeReTouchEngine(pWnd);
  // The form's range changes check the detection file through the engine.
  CEngineRestoreIO checkIO;
  checkIO.SetProgressParent(pWnd);
  pEngine->SetIO(&checkIO);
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
  if (ranges.nCheckFlags & CRestoreEngine::CHECK_LONG_BLOCK) {
    ErrorBoxId(kHandBlocksTooLargeId);
    return;
  }
  if ((ranges.nCheckFlags & CRestoreEngine::CHECK_LONG_RUN) &&
      ::MessageBoxA(pWnd->m_hWnd, LoadProgramString(kBlocksTrimmedId), LoadProgramString(kWarningCaptionId),
                    MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
    return;
  const int nFirst = ranges.nChosenFirst, nLast = ranges.nChosenLast;
  const BOOL bWhole = nFirst < 0 && nLast < 0;
  const SHORT nChosenMode = params.m_nLargeBlockMode;
  PrepareResultUndo(pFrame->FindChildByPath(strResult), pDetection, nFirst, nLast, bWhole);

  const BOOL bSavedAutoStrip = pFrame->m_bAutoStrip;
  pFrame->m_bAutoStrip = FALSE;
  params.m_bRangeGiven = bWhole ? 0 : 1;
  params.m_nRangeStart = nFirst;
  params.m_nRangeEnd = nLast;
  params.m_bDetectAnew = 0;
  params.m_bSecondOutput = 0;
  CPartialFiles files;
  UINT nFailureId = 0;
  const int nResult =
    RunPasses(pWnd, std::move(pEngine), params, nChosenMode, nFirst, nLast, files, &nFailureId);
  if (nResult > 0 && !nFailureId) nFailureId = CRunResult::RestoreFailureId(nResult, kNoMemoryId);
  params.m_nLargeBlockMode = nChosenMode;
  if ((ranges.nCheckFlags & CRestoreEngine::CHECK_NO_BLOCK) ||
      ((ranges.nCheckFlags & CRestoreEngine::CHECK_CLOSE_BLOCKS) && nChosenMode == -1))
    params.m_nLargeBlockMode = nRememberedMode;

  const CRunResult run = CRunResult::FromEngine(nResult, FALSE, nFailureId);
  const INT_PTR nRedraw = pFrame->GetRedrawToken();
  pFrame->SetRedraw(1);
  CChartWnd* pShown = run.Show(strResult, EChartKind::wave);
  if (auto* pBinary = dynamic_cast<CBinaryWnd*>(pFrame->FindChildByPath(strDetection)))
    pBinary->OnNormalMode();
  run.Show(strDetection, EChartKind::detection);
  pFrame->m_bAutoStrip = bSavedAutoStrip;
  pFrame->EnsureActiveChild();
  if (run.IsDone() && !bWhole) OpenPartialView(dynamic_cast<CWaveWnd*>(pShown), nFirst, nChosenMode, files);
  run.Register(pWnd, strResult, HISTORY_RETOUCH_NOTE, nullptr, FALSE);
  if (pShown) pShown->SetFocus();
  pFrame->SetRedraw(nRedraw);
  PumpMessages();
  run.Report();
}
